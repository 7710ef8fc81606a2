/*
 * Makes a detached signature with OpenSSL's CMS_sign and returns its DER, with every failure
 * ending as an empty array.
 */
#include "fakes/common/FakeCms.h"

#include <openssl/bio.h>
#include <openssl/cms.h>

namespace fake {

QByteArray SignDetachedCms(X509* certificate, EVP_PKEY* key, STACK_OF(X509)* chain, const QByteArray& data)
{
    BIO* in = BIO_new_mem_buf(data.constData(), int(data.size()));
    CMS_ContentInfo* cms = in ? CMS_sign(certificate, key, chain, in, CMS_DETACHED | CMS_BINARY) : nullptr;
    BIO_free(in);
    // With der null, i2d allocates the buffer itself, so it is released below, after the copy.
    unsigned char* der = nullptr;
    const int size = cms ? i2d_CMS_ContentInfo(cms, &der) : -1;
    CMS_ContentInfo_free(cms);
    QByteArray signature = size > 0 ? QByteArray(reinterpret_cast<const char*>(der), size) : QByteArray();
    OPENSSL_free(der);
    return signature;
}

} // namespace fake
