#pragma once
// The signatures the signing fakes make.
#include <QByteArray>

#include <openssl/types.h>
#include <openssl/x509.h>

namespace fake {

// A detached CMS signature (DER) over data by certificate and key, carrying the certificate
// and chain (which may be null); empty when OpenSSL cannot make one.
QByteArray SignDetachedCms(X509* certificate, EVP_PKEY* key, STACK_OF(X509)* chain, const QByteArray& data);

} // namespace fake
