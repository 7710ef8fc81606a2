/*
 * Converts certificates to and from DER and ASN.1 times to date-times, giving null, empty or 0 on
 * failure.
 */
#include "signature/X509Der.h"

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/x509.h>

#include <ctime>

void TX509Free::operator()(X509* x509) const
{
    X509_free(x509);
}

TX509Ptr X509FromDer(const QByteArray& der)
{
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    TX509Ptr x509(d2i_X509(nullptr, &p, long(der.size())));
    ERR_clear_error();
    return x509;
}

QByteArray X509Der(X509* x509)
{
    return DerOf(x509, i2d_X509);
}

TDateTime CertTime(const ASN1_TIME* time)
{
    struct tm tm {};
    // OpenSSL would take a null time for the current one.
    if (!time || ASN1_TIME_to_tm(time, &tm) != 1)
        return 0;
    TDateTime date = 0, dayTime = 0;
    // tm counts years from 1900 and months from 0: 126 and 0 mean January 2026.
    if (!TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, date) ||
        !TryEncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec, 0, dayTime))
        return 0;
    return date + dayTime;
}
