#include "signature/X509Der.h"

#include <openssl/x509.h>

QByteArray X509Der(X509* x509)
{
    if (!x509)
        return {};
    const int size = i2d_X509(x509, nullptr);
    if (size <= 0)
        return {};
    QByteArray der(size, '\0');
    auto* p = reinterpret_cast<unsigned char*>(der.data());
    return i2d_X509(x509, &p) == size ? der : QByteArray();
}
