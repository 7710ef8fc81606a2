#pragma once
// A certificate's DER bytes, as the stores hand certificates on, and certificate times as
// date-times.
#include "platform/DateTime.h"

#include <QByteArray>

#include <openssl/types.h>

// The DER encoding of the certificate; empty for none or when it cannot be encoded.
QByteArray X509Der(X509* x509);

// A certificate, list or attribute time as it stands (UTC); 0 when it does not convert.
TDateTime CertTime(const ASN1_TIME* time);
