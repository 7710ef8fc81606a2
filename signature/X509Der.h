#pragma once
// A certificate's DER bytes, as the stores hand certificates on, and certificate times as
// date-times.
#include "platform/DateTime.h"

#include <QByteArray>

#include <openssl/types.h>

#include <memory>

struct TX509Free {
    void operator()(X509* x509) const;
};
using TX509Ptr = std::unique_ptr<X509, TX509Free>;

// The certificate the DER bytes encode; null when they encode none. Leaves OpenSSL's error
// queue empty, so a failed parse does not show up in a later call's error.
TX509Ptr X509FromDer(const QByteArray& der);

// The DER encoding of an OpenSSL object through its i2d function; empty for none or when it
// cannot be encoded.
template <class T>
QByteArray DerOf(const T* object, int (*i2d)(const T*, unsigned char**))
{
    if (!object)
        return {};
    const int size = i2d(object, nullptr);
    if (size <= 0)
        return {};
    QByteArray der(size, '\0');
    auto* p = reinterpret_cast<unsigned char*>(der.data());
    return i2d(object, &p) == size ? der : QByteArray();
}

// The DER encoding of the certificate; empty for none or when it cannot be encoded.
QByteArray X509Der(X509* x509);

// A certificate, list or attribute time as it stands (UTC); 0 when it does not convert.
TDateTime CertTime(const ASN1_TIME* time);
