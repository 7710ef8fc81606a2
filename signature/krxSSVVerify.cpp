// Verification of a detached signature on every back end: the local crypto service, the
// Avest library, and OpenSSL for every other provider type (CMS, chain, revocation lists).
#include "signature/krxSSVCore.h"

#include "platform/Clock.h"
#include "platform/Exception.h"
#include "platform/Formats.h"
#include "signature/AvestCSP.h"
#include "signature/AvestLoader.h"
#include "signature/PersonalCertStore.h"
#include "signature/Pkcs11Tokens.h"
#include "signature/Wcrypt2Errors.h"
#include "signature/X509Der.h"
#include "signature/dvnCryptoIMPL.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <cmath>
#include <memory>

namespace {

constexpr uint32_t KNteBadSignature = 0x80090006;
constexpr uint32_t KCryptEUnknownAlgo = 0x80091002;
constexpr uint32_t KCryptEAuthAttrMissing = 0x80091006;
constexpr uint32_t KCryptEHashValue = 0x80091007;
constexpr uint32_t KCryptESignerNotFound = 0x8009100E;
constexpr uint32_t KCryptEBadMsg = 0x8009200D;

// Trust status bits of a chain.
constexpr uint32_t KTrustIsNotTimeValid = 0x00000001;
constexpr uint32_t KTrustIsRevoked = 0x00000004;
constexpr uint32_t KTrustIsNotSignatureValid = 0x00000008;
constexpr uint32_t KTrustIsUntrustedRoot = 0x00000020;
constexpr uint32_t KTrustRevocationStatusUnknown = 0x00000040;
constexpr uint32_t KTrustInvalidBasicConstraints = 0x00000400;
constexpr uint32_t KTrustIsPartialChain = 0x00010000;
constexpr uint32_t KTrustIsOfflineRevocation = 0x01000000;
constexpr uint32_t KTrustHasNotSupportedCriticalExt = 0x08000000;
// An information bit, not an error bit: it is passed to CertTrustInfoDescription alone and must
// not be mixed into TChainErrors::Status, whose bits are read as faults.
constexpr uint32_t KTrustHasPreferredIssuer = 0x00000100;

constexpr qint64 KMaxCrlFileSize = 64 << 20;
constexpr int KMaxCrlFolderDepth = 16;

const QString KCRLF = QStringLiteral("\r\n");
const QString KPreferredIssuer = QStringLiteral("Сертификат или цепочка сертификатов имеет предпочитаемого издателя");

template <typename T, void (*F)(T*)>
struct TFree {
    void operator()(T* p) const { F(p); }
};
using TCmsPtr = std::unique_ptr<CMS_ContentInfo, TFree<CMS_ContentInfo, CMS_ContentInfo_free>>;
using TCrlPtr = std::unique_ptr<X509_CRL, TFree<X509_CRL, X509_CRL_free>>;
using TStorePtr = std::unique_ptr<X509_STORE, TFree<X509_STORE, X509_STORE_free>>;
using TStoreCtxPtr = std::unique_ptr<X509_STORE_CTX, TFree<X509_STORE_CTX, X509_STORE_CTX_free>>;
using TBioPtr = std::unique_ptr<BIO, TFree<BIO, BIO_free_all>>;

void FreeCerts(STACK_OF(X509)* certs)
{
    sk_X509_pop_free(certs, X509_free);
}
void FreeCrls(STACK_OF(X509_CRL)* crls)
{
    sk_X509_CRL_pop_free(crls, X509_CRL_free);
}
using TCertsPtr = std::unique_ptr<STACK_OF(X509), TFree<STACK_OF(X509), FreeCerts>>;
using TCrlsPtr = std::unique_ptr<STACK_OF(X509_CRL), TFree<STACK_OF(X509_CRL), FreeCrls>>;

[[noreturn]] void Fail(uint32_t code)
{
    ERR_clear_error();
    RaiseCryptoError(code);
}

TCrlPtr RevocationListOf(const QByteArray& der)
{
    // d2i_X509_CRL moves the pointer it is given, hence the local copy. Bytes that do not parse
    // give null; callers skip such a list, so its parse error is removed from OpenSSL's queue and
    // cannot be mistaken for the cause of a later failure.
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    TCrlPtr crl(d2i_X509_CRL(nullptr, &p, long(der.size())));
    ERR_clear_error();
    return crl;
}

// The current moment as a UTC wall-clock date-time.
TDateTime NowUTC()
{
    const QDateTime utc = TClock::Now().toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    return EncodeDate(d.year(), d.month(), d.day()) + EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

// A UTC wall-clock date-time as seconds since 1970.
time_t ToTimeT(TDateTime utc)
{
    constexpr double KUnixEpoch = 25569.0; // 01.01.1970
    // Rounding is needed because a second is not an exact fraction of a day in a double, and
    // truncation could lose one. 45292.5 (1 January 2024, noon) gives (45292.5 - 25569) * 86400 =
    // 1704110400.
    return time_t(std::llround((utc - KUnixEpoch) * 86400.0));
}

// The signing time of a signer: the first value of its last signing-time attribute, as it
// stands; 0 without one.
TDateTime SigningTimeOf(CMS_SignerInfo* si)
{
    TDateTime time = 0;
    const ASN1_OBJECT* signingTime = OBJ_nid2obj(NID_pkcs9_signingTime);
    for (int i = 0; i < CMS_signed_get_attr_count(si); ++i) {
        X509_ATTRIBUTE* attribute = CMS_signed_get_attr(si, i);
        if (OBJ_cmp(X509_ATTRIBUTE_get0_object(attribute), signingTime) != 0 || X509_ATTRIBUTE_count(attribute) < 1)
            continue;
        const ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(attribute, 0);
        // Each matching attribute overwrites the result of the one before it, so a last one
        // holding another type resets the time to 0, and VerifyCMS then checks the chain at the
        // current moment.
        if (value && (value->type == V_ASN1_UTCTIME || value->type == V_ASN1_GENERALIZEDTIME))
            time = CertTime(value->value.utctime);
        else
            time = 0;
    }
    return time;
}

bool IsUnknownAlgorithm(unsigned long error)
{
    // The reason only selects which code is raised; the verification has failed in either case.
    const int reason = ERR_GET_REASON(error);
    return reason == CMS_R_UNKNOWN_DIGEST_ALGORITHM || reason == CMS_R_UNSUPPORTED_TYPE ||
           reason == EVP_R_UNSUPPORTED_ALGORITHM || reason == ERR_R_UNSUPPORTED ||
           reason == EVP_R_UNKNOWN_DIGEST;
}

// Checks signer 0's signature over text; raises the code of the first fault.
void CheckSignature(CMS_SignerInfo* si, X509* signer, const QByteArray& text)
{
    X509_ALGOR* digestAlgorithm = nullptr;
    X509_ALGOR* signatureAlgorithm = nullptr;
    CMS_SignerInfo_get0_algs(si, nullptr, nullptr, &digestAlgorithm, &signatureAlgorithm);
    const EVP_MD* md = digestAlgorithm ? EVP_get_digestbyobj(digestAlgorithm->algorithm) : nullptr;
    if (!md)
        Fail(KCryptEUnknownAlgo);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    if (EVP_Digest(text.constData(), size_t(text.size()), digest, &digestSize, md, nullptr) != 1)
        Fail(KCryptEUnknownAlgo);

    // With signed attributes two links must both hold: the text's digest equals the messageDigest
    // attribute, and the signature covers the attributes. CMS_SignerInfo_verify checks the second
    // alone, so without the comparison a different text would pass with the same signature.
    if (CMS_signed_get_attr_count(si) > 0) {
        // The position -3 makes the lookup return null unless there is exactly one messageDigest
        // attribute with exactly one value, so a duplicate is reported like a missing one.
        const auto* messageDigest = static_cast<const ASN1_OCTET_STRING*>(CMS_signed_get0_data_by_OBJ(
            si, OBJ_nid2obj(NID_pkcs9_messageDigest), -3, V_ASN1_OCTET_STRING));
        if (!messageDigest)
            Fail(KCryptEAuthAttrMissing);
        if (ASN1_STRING_length(messageDigest) != int(digestSize) ||
            memcmp(ASN1_STRING_get0_data(messageDigest), digest, digestSize) != 0)
            Fail(KCryptEHashValue);
        // CMS_SignerInfo_verify takes the public key from the certificate set here. On failure the
        // error queue is read while the argument of Fail is evaluated, which is before Fail clears
        // it.
        CMS_SignerInfo_set1_signer_cert(si, signer);
        if (CMS_SignerInfo_verify(si) != 1)
            Fail(IsUnknownAlgorithm(ERR_peek_last_error()) ? KCryptEUnknownAlgo : KNteBadSignature);
        return;
    }
    // Without signed attributes the signature covers the text's digest itself.
    EVP_PKEY* key = X509_get0_pubkey(signer);
    std::unique_ptr<EVP_PKEY_CTX, TFree<EVP_PKEY_CTX, EVP_PKEY_CTX_free>> ctx(key ? EVP_PKEY_CTX_new(key, nullptr)
                                                                                  : nullptr);
    // EVP_PKEY_verify receives the finished digest, not the text, and setting md tells it which
    // digest that is. A certificate whose key cannot be read leaves ctx null and ends as an
    // unknown algorithm.
    if (!ctx || EVP_PKEY_verify_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_signature_md(ctx.get(), md) != 1)
        Fail(KCryptEUnknownAlgo);
    const ASN1_OCTET_STRING* signature = CMS_SignerInfo_get0_signature(si);
    if (EVP_PKEY_verify(ctx.get(), ASN1_STRING_get0_data(signature), size_t(ASN1_STRING_length(signature)), digest,
                        digestSize) != 1)
        Fail(KNteBadSignature);
}

// The status bit of an OpenSSL verification error; 0 for one without a bit (it still fails).
uint32_t TrustBitOf(int error)
{
    switch (error) {
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
        return KTrustIsNotTimeValid;
    case X509_V_ERR_CERT_REVOKED:
        return KTrustIsRevoked;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
        return KTrustIsNotSignatureValid;
    // A chain ending in a self-signed certificate outside the trusted set counts as an untrusted
    // root; one whose next issuer cannot be found counts as partial.
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_REJECTED:
        return KTrustIsUntrustedRoot;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return KTrustIsPartialChain;
    case X509_V_ERR_INVALID_CA:
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
        return KTrustInvalidBasicConstraints;
    case X509_V_ERR_UNHANDLED_CRITICAL_EXTENSION:
        return KTrustHasNotSupportedCriticalExt;
    default:
        return 0;
    }
}

// Collected over one X509_verify_cert call. Failed is kept apart from Status because TrustBitOf
// gives 0 for some errors, and a zero status alone would look like success.
struct TChainErrors {
    uint32_t Status = 0;
    bool Failed = false;
};

// OpenSSL calls this during the chain check, with ok 0 for a fault. Because it returns 1
// regardless, X509_verify_cert can report success for a faulty chain, and the verdict has to be
// read from the TChainErrors set as app data.
int CollectError(int ok, X509_STORE_CTX* ctx)
{
    if (!ok) {
        auto* errors = static_cast<TChainErrors*>(X509_STORE_CTX_get_app_data(ctx));
        errors->Status |= TrustBitOf(X509_STORE_CTX_get_error(ctx));
        errors->Failed = true;
    }
    return 1; // go on: every depth's faults count
}

void AddCertificates(STACK_OF(X509)* stack, const QList<QByteArray>& ders)
{
    // Entries that do not parse are left out. release() hands the certificate's reference to the
    // stack, which frees it later.
    for (const QByteArray& der : ders)
        if (TX509Ptr x509 = X509FromDer(der))
            sk_X509_push(stack, x509.release());
}

bool IsCurrent(const X509_CRL* crl, time_t now)
{
    // X509_cmp_time gives -1 for a date at or before the moment and 1 for a later one. A list
    // issued this very second is therefore current, while one whose next update falls on this
    // second is not. The copy is needed because the call takes a non-const pointer.
    time_t at = now;
    const ASN1_TIME* thisUpdate = X509_CRL_get0_lastUpdate(crl);
    const ASN1_TIME* nextUpdate = X509_CRL_get0_nextUpdate(crl);
    // A list without a next update is not current, as a zero next-update time is not.
    return thisUpdate && nextUpdate && X509_cmp_time(thisUpdate, &at) <= 0 && X509_cmp_time(nextUpdate, &at) >= 0;
}

// The revocation status of every certificate of the chain, root included, from the lists of
// the store: a list counts when it is its issuer's, signed by it and current now; an entry
// counts when it was revoked by checkTime.
uint32_t RevocationStatus(X509_STORE_CTX* ctx, STACK_OF(X509)* chain, time_t now, time_t checkTime)
{
    uint32_t status = 0;
    const int n = sk_X509_num(chain);
    for (int i = 0; i < n; ++i) {
        X509* cert = sk_X509_value(chain, i);
        // Each certificate is checked against the next one up. In a chain of leaf, CA and root the
        // root answers for itself, so a list issued by the root is looked up for the root too. A
        // last certificate that did not issue itself has no issuer here, and its status stays
        // unknown.
        X509* issuer = i + 1 < n ? sk_X509_value(chain, i + 1)
                                 : (X509_check_issued(cert, cert) == X509_V_OK ? cert : nullptr);
        bool known = false;
        bool revoked = false;
        if (issuer) {
            TCrlsPtr crls(X509_STORE_CTX_get1_crls(ctx, X509_get_issuer_name(cert)));
            for (int j = 0; crls && j < sk_X509_CRL_num(crls.get()); ++j) {
                X509_CRL* crl = sk_X509_CRL_value(crls.get(), j);
                if (X509_NAME_cmp(X509_CRL_get_issuer(crl), X509_get_subject_name(issuer)) != 0 ||
                    X509_CRL_verify(crl, X509_get0_pubkey(issuer)) != 1 || !IsCurrent(crl, now))
                    continue;
                known = true;
                X509_REVOKED* entry = nullptr;
                // The lookup gives 1 for a revoked certificate and 2 for an entry with the reason
                // removeFromCRL, which is thus not counted.
                if (X509_CRL_get0_by_cert(crl, &entry, cert) == 1 && entry) {
                    time_t at = checkTime;
                    // The list must be current now, but the entry is measured against checkTime:
                    // for a text signed on 10 March, a revocation dated 12 March does not count,
                    // while one dated 9 March does.
                    if (X509_cmp_time(X509_REVOKED_get0_revocationDate(entry), &at) <= 0)
                        revoked = true;
                }
            }
            ERR_clear_error();
        }
        // Without an accepted list both bits are set, 0x01000040 together, and VerifyCMS treats a
        // non-zero status as a failed chain.
        if (!known)
            status |= KTrustRevocationStatusUnknown | KTrustIsOfflineRevocation;
        if (revoked)
            status |= KTrustIsRevoked;
    }
    return status;
}

// The "*.crl" entries of a folder (any case), in name order; a folder among them is searched
// in place, a linked folder is not.
void CollectRevocationFiles(const QString& folder, QStringList& files, int depth)
{
    // The first call passes 0, so the starting folder and up to 16 nested levels are read;
    // anything deeper is left out without an error.
    if (depth > KMaxCrlFolderDepth)
        return;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        // The name filter applies to folders too: one named archive.crl is entered, one named
        // archive is not.
        if (!entry.fileName().endsWith(QLatin1String(".crl"), Qt::CaseInsensitive))
            continue;
        if (entry.isDir()) {
            if (!entry.isSymLink())
                CollectRevocationFiles(entry.filePath(), files, depth + 1);
        } else {
            files.append(entry.filePath());
        }
    }
}

} // namespace

void TSimpleSignVerify::Verify(const QByteArray& msText, const QByteArray& msSignature, TEDInfo& EDInfo,
                               TCertInfo* CertificateInfo, TDateTime RevocationCheckingTime)
{
    Verify(msText, msSignature, EDInfo, CertificateInfo, 421, RevocationCheckingTime);
}

void TSimpleSignVerify::Verify(const QByteArray& msText, const QByteArray& msSignature, TEDInfo& EDInfo,
                               TCertInfo* CertificateInfo, int iProviderType, TDateTime RevocationCheckingTime)
{
    Verify(msText, msSignature, EDInfo, CertificateInfo, iProviderType, CryptoServer, CryptoPort, CryptoSendTimeOut,
           CryptoReciveTimeOut, RevocationCheckingTime);
}

// Picks the back end by provider type and fills EDInfo. An Avest type goes to VerifyCMS when the
// library is not loaded. A signature that does not verify is reported through EDInfo by the crypto
// service branch but raised as an exception by VerifyCMS, so callers need to handle both.
void TSimpleSignVerify::Verify(const QByteArray& msText, const QByteArray& msSignature, TEDInfo& EDInfo,
                               TCertInfo* CertificateInfo, int iProviderType, const QString& ipAddressCS, int portCS,
                               int sendTimeoutCS, int reciveTimeoutCS, TDateTime RevocationCheckingTime)
{
    // Reset first, so no field of an earlier verdict survives if a later step throws.
    EDInfo = TEDInfo();
    if (CertificateInfo)
        CertificateInfo->ProviderType = uint32_t(iProviderType);
    if (!FIsAvestChecked)
        GetCryptoProvidersType();

    if (iProviderType == ProviderTypeCryptoService) {
        TVerifyInfo verdict;
        TCertificateInfo certificate;
        QString error;
        if (CSVerifySignature(msText, msSignature, verdict, certificate, error, ipAddressCS, portCS, sendTimeoutCS,
                              reciveTimeoutCS) &&
            CertificateInfo)
            FillCertInfoFromCertificateInfo(CertificateInfo, &certificate, &verdict);
        if (!error.isEmpty())
            throw Exception(error);
        EDInfo.SignValid = verdict.SignatureValid;
        EDInfo.CertValid = verdict.CertificateValid;
        if (!EDInfo.SignValid)
            EDInfo.CertTrustStatusErrorDescription = verdict.SignatureValidDescription;
        // Written after the signature's text, so when both are invalid the certificate's
        // description is the one that remains.
        if (!EDInfo.CertValid)
            EDInfo.CertTrustStatusErrorDescription = verdict.CertificateValidDescription;
    } else if (IsAvestProviderType(iProviderType) && AvestLibraryLoaded()) {
        AvestVerifySequence(msText, msSignature, EDInfo, CertificateInfo, FIsAvestBelProExists, RevocationCheckingTime);
    } else {
        // VerifyCMS sets Valid and the descriptions itself, hence the return before the shared
        // ending. It gets no RevocationCheckingTime and derives its check time from the message.
        VerifyCMS(msText, msSignature, EDInfo, CertificateInfo);
        return;
    }
    EDInfo.Valid = EDInfo.SignValid && EDInfo.CertValid;
    if (EDInfo.Valid)
        EDInfo.CertTrustStatusInfoDescription = KPreferredIssuer;
}

// Works in stages: parse the message, find the first signer's certificate in it, check the
// signature, build the chain, then look at revocation. A signature fault is raised as an
// exception, while faults found in the chain or by revocation only set CertValid to false, so a
// normal return means that the signature itself matched. SiteCRL selects the revocation source:
// scStore uses the lists of the X509 store for the whole chain, scFile the files under
// DirectoryCRL for the signer's certificate.
void TSimpleSignVerify::VerifyCMS(const QByteArray& msText, const QByteArray& msSignature, TEDInfo& EDInfo,
                                  TCertInfo* CertificateInfo)
{
    if (SiteCRL == scFile && DirectoryCRL.isEmpty())
        throw Exception(objectName() + QStringLiteral(": Не задано свойство DirectoryCRL "));

    TBioPtr in(BIO_new_mem_buf(msSignature.constData(), int(msSignature.size())));
    TCmsPtr cms(in && msSignature.size() <= INT32_MAX ? d2i_CMS_bio(in.get(), nullptr) : nullptr);
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed)
        Fail(KCryptEBadMsg);
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
    if (!signers || sk_CMS_SignerInfo_num(signers) == 0)
        throw Exception(QStringLiteral("Нет ни одного подписчика"));
    // The first signer alone counts, as the message's check of signer 0 does.
    CMS_SignerInfo* si = sk_CMS_SignerInfo_value(signers, 0);
    const TDateTime signingTime = SigningTimeOf(si);

    TCertsPtr messageCerts(CMS_get1_certs(cms.get()));
    X509* signer = nullptr;
    // The search covers the certificates carried in the message, so a signature without its
    // certificate ends in CRYPT_E_SIGNER_NOT_FOUND. signer is borrowed from messageCerts, which
    // must outlive its use.
    for (int i = 0; messageCerts && i < sk_X509_num(messageCerts.get()); ++i)
        if (CMS_SignerInfo_cert_cmp(si, sk_X509_value(messageCerts.get(), i)) == 0) {
            signer = sk_X509_value(messageCerts.get(), i);
            break;
        }
    if (!signer)
        Fail(KCryptESignerNotFound);
    CheckSignature(si, signer, msText);
    ERR_clear_error();

    EDInfo.SignValid = true;
    if (CertificateInfo) {
        FillCertInfoFromContext(signer, CertificateInfo);
        CertificateInfo->SigningTime = signingTime;
    }

    // The chain, at the signing time (now when the message has none).
    const TDateTime nowUTC = NowUTC();
    const time_t now = ToTimeT(nowUTC);
    // The chain is judged at the signing time, so a signature made while the certificate was in
    // its validity period stays acceptable after the certificate expires.
    const time_t checkTime = signingTime != 0 ? ToTimeT(signingTime) : now;
    TStorePtr store(X509_STORE_new());
    TCertsPtr untrusted(sk_X509_new_null());
    TStoreCtxPtr ctx(X509_STORE_CTX_new());
    if (!store || !untrusted || !ctx)
        Fail(KCryptEBadMsg);
    X509_STORE_set_default_paths(store.get());
    // untrusted frees its elements just as messageCerts does, so each shared certificate needs a
    // second reference; without it both stacks would free the same one.
    for (int i = 0; messageCerts && i < sk_X509_num(messageCerts.get()); ++i)
        if (X509_up_ref(sk_X509_value(messageCerts.get(), i)) == 1)
            sk_X509_push(untrusted.get(), sk_X509_value(messageCerts.get(), i));
    if (ChainEngine == ceCurrentUser) {
        // Certificates of the root folder become trust anchors in store. Those added to untrusted
        // merely help to build the path and give no trust. X509_STORE_add_cert takes its own
        // reference, so root can free the one it holds.
        for (const QByteArray& der : TPersonalCertStore::CertificatesIn(TPersonalCertStore::RootFolder()))
            if (TX509Ptr root = X509FromDer(der))
                X509_STORE_add_cert(store.get(), root.get());
        AddCertificates(untrusted.get(), TPersonalCertStore::Certificates());
        AddCertificates(untrusted.get(), TPersonalCertStore::CertificatesIn(TPersonalCertStore::CAFolder()));
        // No CRL flag is set on the store or the context, so X509_verify_cert does not consult
        // these lists; RevocationStatus reads them afterwards.
        if (SiteCRL == scStore)
            for (const QByteArray& der : TPersonalCertStore::RevocationListsIn(TPersonalCertStore::CAFolder()))
                if (TCrlPtr crl = RevocationListOf(der))
                    X509_STORE_add_crl(store.get(), crl.get());
    }
    ERR_clear_error();

    TChainErrors errors;
    if (X509_STORE_CTX_init(ctx.get(), store.get(), signer, untrusted.get()) != 1)
        Fail(KCryptEBadMsg);
    // The app data, the callback and the time must be set after X509_STORE_CTX_init, which sets up
    // the context afresh, and before X509_verify_cert, whose callback reads errors.
    X509_STORE_CTX_set_app_data(ctx.get(), &errors);
    X509_STORE_CTX_set_verify_cb(ctx.get(), CollectError);
    X509_VERIFY_PARAM_set_time(X509_STORE_CTX_get0_param(ctx.get()), checkTime);
    // Covers failures that end the check without going through the callback.
    if (X509_verify_cert(ctx.get()) != 1)
        errors.Failed = true;
    if (SiteCRL == scStore) {
        TCertsPtr chain(X509_STORE_CTX_get1_chain(ctx.get()));
        if (chain) {
            const uint32_t revocation = RevocationStatus(ctx.get(), chain.get(), now, checkTime);
            errors.Status |= revocation;
            errors.Failed = errors.Failed || revocation != 0;
        } else {
            errors.Failed = true;
        }
    }
    ERR_clear_error();

    if (errors.Failed) {
        EDInfo.CertValid = false;
        EDInfo.CertTrustStatusErrorDescription = CertTrustErrorDescription(errors.Status);
    } else {
        EDInfo.CertValid = true;
        EDInfo.CertTrustStatusInfoDescription += KCRLF + CertTrustInfoDescription(KTrustHasPreferredIssuer);
        // Reached only with a chain that has passed. The lists are matched to the signer's
        // certificate by issuer name and serial number; CA certificates are not looked up here.
        if (SiteCRL == scFile) {
            QString folder = DirectoryCRL;
            QStringList files;
            CollectRevocationFiles(folder, files, 0);
            for (const QString& path : files) {
                QFile file(path);
                if (file.size() > KMaxCrlFileSize || !file.open(QIODevice::ReadOnly))
                    continue;
                TCrlPtr crl = RevocationListOf(RevocationListDer(file.readAll()));
                if (!crl || !IsCurrent(crl.get(), now) ||
                    X509_NAME_cmp(X509_CRL_get_issuer(crl.get()), X509_get_issuer_name(signer)) != 0)
                    continue;
                X509_REVOKED* entry = nullptr;
                if (X509_CRL_get0_by_serial(crl.get(), &entry, X509_get0_serialNumber(signer)) != 1 || !entry)
                    continue;
                // Compared with the current moment, whereas RevocationStatus uses the signing
                // time: under scFile a certificate that signed on 10 March and was revoked on 12
                // March is invalid from the 12th on.
                time_t at = now;
                const ASN1_TIME* revokedAt = X509_REVOKED_get0_revocationDate(entry);
                if (X509_cmp_time(revokedAt, &at) > 0)
                    continue;
                // Stays unspecified when the entry has no reason extension. The decoded extension
                // is a new object and has to be freed here.
                int reason = unspecified;
                if (auto* code = static_cast<ASN1_ENUMERATED*>(
                        X509_REVOKED_get_ext_d2i(entry, NID_crl_reason, nullptr, nullptr))) {
                    reason = int(ASN1_ENUMERATED_get(code));
                    ASN1_ENUMERATED_free(code);
                }
                ERR_clear_error();
                // The loop goes on after a hit, so a certificate found in two lists gets both
                // reasons and times appended.
                EDInfo.CertValid = false;
                EDInfo.CertTrustStatusInfoDescription +=
                    KCRLF + CRLReasonDescription(reason) + KCRLF + QStringLiteral("Время : ") +
                    FormatDateTime(QStringLiteral("dd.mm.yyyy h:nn:ss"), CertTime(revokedAt)) +
                    QStringLiteral(" (UTC)");
            }
        }
    }
    EDInfo.Valid = EDInfo.SignValid && EDInfo.CertValid;
}
