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

// The DER encoding of the certificate; empty for none or when it cannot be encoded.
QByteArray X509Der(X509* x509);

// A certificate, list or attribute time as it stands (UTC); 0 when it does not convert.
TDateTime CertTime(const ASN1_TIME* time);
