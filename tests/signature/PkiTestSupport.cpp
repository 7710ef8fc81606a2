/*
 * Builds certificates, revocation lists and CMS messages with OpenSSL and hands them out as DER,
 * so callers hold plain bytes and no OpenSSL objects. Each function creates its objects, fills
 * them, signs or finalizes, encodes the result and then frees what it still owns. TPki makes a
 * chain of three certificates whose keys and names can then be passed to MakeCrl and SignDetached.
 * Results of the OpenSSL calls are not checked, so the inputs must be valid.
 */
#include "tests/signature/PkiTestSupport.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace sigtest {

QByteArray MakeCrl(EVP_PKEY* key, const QList<TNamePart>& issuer, const QDateTime& thisUpdate,
                   const QDateTime& nextUpdate, const QList<TRevokedEntry>& revoked)
{
    X509_CRL* crl = X509_CRL_new();
    // The encoded value 1 means version 2, which a list needs in order to carry entry extensions
    // such as the reason code.
    X509_CRL_set_version(crl, 1);
    X509_NAME* name = X509_NAME_new();
    AddName(name, issuer);
    X509_CRL_set_issuer_name(crl, name);
    X509_NAME_free(name);
    ASN1_TIME* t = ASN1_TIME_set(nullptr, time_t(thisUpdate.toSecsSinceEpoch()));
    X509_CRL_set1_lastUpdate(crl, t);
    // Reuses the same time object; the set1 call above has already copied the first value.
    ASN1_TIME_set(t, time_t(nextUpdate.toSecsSinceEpoch()));
    X509_CRL_set1_nextUpdate(crl, t);
    ASN1_TIME_free(t);
    for (const TRevokedEntry& r : revoked) {
        X509_REVOKED* entry = X509_REVOKED_new();
        ASN1_INTEGER* serial = NewSerial(r.Serial);
        X509_REVOKED_set_serialNumber(entry, serial);
        ASN1_INTEGER_free(serial);
        ASN1_TIME* when = ASN1_TIME_set(nullptr, time_t(r.When.toSecsSinceEpoch()));
        X509_REVOKED_set_revocationDate(entry, when);
        ASN1_TIME_free(when);
        // A negative reason leaves the extension out. Zero is a real reason code and is written.
        if (r.Reason >= 0) {
            ASN1_ENUMERATED* reason = ASN1_ENUMERATED_new();
            ASN1_ENUMERATED_set(reason, r.Reason);
            X509_REVOKED_add1_ext_i2d(entry, NID_crl_reason, reason, 0, 0);
            ASN1_ENUMERATED_free(reason);
        }
        // The list takes ownership of the entry here, so it is not freed in this loop.
        X509_CRL_add0_revoked(crl, entry);
    }
    // Entries are put in order before signing, because the signature covers their encoding.
    X509_CRL_sort(crl);
    X509_CRL_sign(crl, key, EVP_sha256());
    const QByteArray result = DerOf(crl, i2d_X509_CRL);
    X509_CRL_free(crl);
    return result;
}

QByteArray SignDetached(const QByteArray& text, const QByteArray& certificate, EVP_PKEY* key,
                        const TSignOptions& options)
{
    // CMS_PARTIAL keeps the message open, so the signer and the signing time can be added before
    // CMS_final computes the digest and signature.
    unsigned flags = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL;
    // Without a valid time there are no signed attributes, and the signature is made directly over
    // the content.
    if (!options.SigningTime.isValid())
        flags |= CMS_NOATTR;
    if (!options.WithSignerCertificate)
        flags |= CMS_NOCERTS;
    STACK_OF(X509)* extra = sk_X509_new_null();
    for (const QByteArray& der : options.Certificates)
        sk_X509_push(extra, ParseX509(der));
    CMS_ContentInfo* cms = CMS_sign(nullptr, nullptr, extra, nullptr, flags);
    X509* signer = ParseX509(certificate);
    CMS_SignerInfo* si = CMS_add1_signer(cms, signer, key, EVP_sha256(), flags);
    if (options.SigningTime.isValid()) {
        ASN1_TIME* when = ASN1_TIME_set(nullptr, time_t(options.SigningTime.toSecsSinceEpoch()));
        // Must come before CMS_final, which signs the attributes; a time added later would not be
        // covered.
        CMS_signed_add1_attr_by_NID(si, NID_pkcs9_signingTime, when->type, when, -1);
        ASN1_TIME_free(when);
    }
    BIO* in = BIO_new_mem_buf(text.constData(), int(text.size()));
    CMS_final(cms, in, nullptr, flags);
    BIO_free(in);
    if (options.BreakSignature) {
        ASN1_OCTET_STRING* value = CMS_SignerInfo_get0_signature(si);
        QByteArray bytes(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)), ASN1_STRING_length(value));
        // Alters the eighth byte from the end after signing. XOR with a nonzero value is sure to
        // change it, while the length stays the same, so the message still decodes but does not
        // verify.
        bytes[bytes.size() - 8] = char(bytes[bytes.size() - 8] ^ 0x5A);
        ASN1_STRING_set(value, bytes.constData(), int(bytes.size()));
    }
    const QByteArray der = DerOf(cms, i2d_CMS_ContentInfo);
    CMS_ContentInfo_free(cms);
    X509_free(signer);
    // Frees the stack together with the certificates parsed into it; the message held its own
    // references.
    sk_X509_pop_free(extra, X509_free);
    return der;
}

QByteArray CertificatesOnly(const QList<QByteArray>& certificates)
{
    STACK_OF(X509)* certs = sk_X509_new_null();
    for (const QByteArray& der : certificates)
        sk_X509_push(certs, ParseX509(der));
    CMS_ContentInfo* cms = CMS_sign(nullptr, nullptr, certs, nullptr, CMS_PARTIAL);
    CMS_final(cms, nullptr, nullptr, 0);
    const QByteArray der = DerOf(cms, i2d_CMS_ContentInfo);
    CMS_ContentInfo_free(cms);
    sk_X509_pop_free(certs, X509_free);
    return der;
}

// The root is signed with its own key, the authority with the root's and the leaf with the
// authority's. The keys and names come from the member initializers, so they exist before this
// body runs.
TPki::TPki(const QString& leafNotBefore, const QString& leafNotAfter)
{
    TCertTemplate root = AuthorityTemplate(RootName);
    root.Serial = "\x01";
    root.NotBefore = "20200101000000Z";
    root.NotAfter = "20351231000000Z";
    Root = MakeCertificate(root, RootKey.get());
    // A copy of the root's template: everything except subject and serial, the validity dates
    // included, carries over.
    TCertTemplate authority = root;
    authority.Subject = CAName;
    authority.Serial = "\x02";
    CA = MakeCertificate(authority, CAKey.get(), RootKey.get());
    TCertTemplate leaf;
    leaf.Subject = LeafName;
    leaf.Issuer = CAName;
    leaf.Serial = LeafSerial;
    leaf.NotBefore = leafNotBefore;
    leaf.NotAfter = leafNotAfter;
    Leaf = MakeCertificate(leaf, LeafKey.get(), CAKey.get());
}

} // namespace sigtest
