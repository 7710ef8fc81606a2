#pragma once
// A certificate's DER bytes, as the stores hand certificates on.
#include <QByteArray>

#include <openssl/types.h>

// The DER encoding of the certificate; empty for none or when it cannot be encoded.
QByteArray X509Der(X509* x509);
