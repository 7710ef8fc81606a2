// The signing operations of the signature component: by a container (crypto service, Avest,
// PKCS#11 token), by a personal-store certificate, the batches, and the stream helpers.
#include "signature/krxSSVCore.h"

#include "platform/Ansi.h"
#include "platform/Clock.h"
#include "platform/Exception.h"
#include "signature/AvestLoader.h"
#include "signature/PersonalCertStore.h"
#include "signature/X509Der.h"
#include "signature/Pkcs11Tokens.h"
#include "signature/dvnCryptoIMPL.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <cmath>
#include <memory>

namespace {

constexpr uint32_t KNteBadData = 0x80090005;
constexpr uint32_t KNteBadAlgid = 0x80090008;
constexpr uint32_t KCryptENotFound = 0x80092004;
constexpr uint32_t KCryptEBadEncode = 0x80092002;

// Batch input is split and batch output joined with this mark. Neither @ nor ! belongs to the
// Base64 alphabet, so a Base64 piece or signature cannot contain it; a plain-text piece must not
// contain it either, or BatchPieces cuts that text in two.
const QString KSeparator = QStringLiteral("@!@!@!");
const QString KEmptyText = QStringLiteral("Нельзя подписывать пустые файлы");
const QString KNoBatchInput = QStringLiteral("Не передан объект для подписания");
const QString KBatchRefused = QStringLiteral(
    "Пакетное подписание доступно только для криптографического ПО ЗАО \"НТЦ Контакт\" и ЗАО \"Авест\"");
const QString KNoAvest = QStringLiteral("Для импорта атрибутного сертификата необходимо установить криптопровайдер "
                                        "Avest CSP соответствующей версии.");
const QString KBadBase64 = QStringLiteral("Данные для подписания не являются текстом в кодировке Base64");

// Stateless deleters for std::unique_ptr: the helpers below leave by exception at many points, and
// the OpenSSL objects held so far are freed on the way out.
struct TBioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct TCmsFree {
    void operator()(CMS_ContentInfo* c) const { CMS_ContentInfo_free(c); }
};
struct TTimeFree {
    void operator()(ASN1_TIME* t) const { ASN1_TIME_free(t); }
};

// The certificate a container signs with: its CertData, parsed.
TX509Ptr SignerCertificate(const TContainerInfo& container)
{
    // Two faults are kept apart: a container without certificate data raises CRYPT_E_NOT_FOUND,
    // data that does not parse raises CRYPT_E_BAD_ENCODE. The caller therefore receives a non-null
    // certificate, which it owns.
    const TCertEncodedData data = container.CertData();
    if (!data.IsAvailable)
        RaiseCryptoError(KCryptENotFound);
    TX509Ptr x509 = X509FromDer(data.CertEncodedData);
    if (!x509)
        RaiseCryptoError(KCryptEBadEncode);
    return x509;
}

// The digest of the certificate's own signature algorithm; none (Ed25519 signs without a
// separate one) is NTE_BAD_ALGID.
const EVP_MD* DigestOf(X509* certificate)
{
    int digest = NID_undef, key = NID_undef;
    const EVP_MD* md = nullptr;
    // The signature algorithm is split into digest and key type: sha256WithRSAEncryption, for
    // example, gives the NIDs of SHA-256 and RSA, and the message is then digested with SHA-256.
    // The key type is not used.
    if (OBJ_find_sigid_algs(X509_get_signature_nid(certificate), &digest, &key) == 1 && digest != NID_undef)
        md = EVP_get_digestbynid(digest);
    if (!md)
        RaiseCryptoError(KNteBadAlgid);
    return md;
}

// The signing time as its wall-clock digits, no zone conversion: the given value, or the
// local clock's when 0. The system time type holds the years 1601 to 9999 only.
std::unique_ptr<ASN1_TIME, TTimeFree> SigningTimeOf(TDateTime value)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    if (value == 0) {
        const QDateTime now = TClock::Now();
        const QDate d = now.date();
        const QTime t = now.time();
        year = d.year(), month = d.month(), day = d.day();
        hour = t.hour(), minute = t.minute(), second = t.second();
    } else {
        // Runs before the decoding so that NaN, infinity and huge numbers do not reach DecodeDate.
        // The value counts days, and 31.12.9999 is day 2958465, so 3.0e6 lets the whole usable
        // range through; the exact year limits are checked after decoding.
        if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
            RaiseCryptoError(KNteBadData);
        DecodeDate(value, year, month, day);
        DecodeTime(value, hour, minute, second, msec);
    }
    if (year < 1601 || year > 9999)
        RaiseCryptoError(KNteBadData);
    // Zero padding keeps each field at its fixed width: 5 January 2024, 07:08:09 becomes
    // 20240105070809Z. Without it the parser could not tell the fields apart.
    const QByteArray text = QStringLiteral("%1%2%3%4%5%6Z")
                                .arg(year, 4, 10, QLatin1Char('0'))
                                .arg(month, 2, 10, QLatin1Char('0'))
                                .arg(day, 2, 10, QLatin1Char('0'))
                                .arg(hour, 2, 10, QLatin1Char('0'))
                                .arg(minute, 2, 10, QLatin1Char('0'))
                                .arg(second, 2, 10, QLatin1Char('0'))
                                .toLatin1();
    std::unique_ptr<ASN1_TIME, TTimeFree> time(ASN1_TIME_new());
    // UTCTime for 1950 to 2049, GeneralizedTime outside, as the DER rules ask.
    if (!time || ASN1_TIME_set_string_X509(time.get(), text.constData()) != 1)
        RaiseCryptoError(KNteBadData);
    return time;
}

// 0 means now for the crypto service too (it would read 0 as its earliest time, 2000-01-01).
TDateTime ServiceSigningTime(TDateTime value)
{
    return value == 0 ? Now() : value;
}

[[noreturn]] void RaiseSigningError()
{
    // The private key used by the CMS calls comes from the PKCS#11 token, so the cause of a failed
    // signature is looked up in the last token return code (CKR) and not in OpenSSL's error queue.
    RaiseCryptoError(CryptErrorOfCKR(TakeLastCKR()));
}

// A detached CMS SignedData in DER over text: the signer's certificate only, and the signed
// attributes content type, message digest and signing time.
QByteArray DetachedCms(X509* certificate, EVP_PKEY* key, const EVP_MD* md, const ASN1_TIME* signingTime,
                       const QByteArray& text)
{
    // CMS_DETACHED keeps the text out of the message, and CMS_BINARY has its bytes digested as
    // they are; without it OpenSSL would convert line ends to CRLF and the digest would no longer
    // match the caller's bytes.
    constexpr unsigned flags = CMS_DETACHED | CMS_BINARY;
    // CMS_PARTIAL leaves the structure open, with no signer and nothing signed, until CMS_final;
    // that gap is where the signer and its signing time are added.
    std::unique_ptr<CMS_ContentInfo, TCmsFree> cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, flags | CMS_PARTIAL));
    if (!cms)
        RaiseSigningError();
    CMS_SignerInfo* signer = CMS_add1_signer(cms.get(), certificate, key, md, CMS_BINARY | CMS_NOSMIMECAP);
    // The signing time has to be in place before CMS_final, which signs the attributes. OpenSSL
    // adds the current time itself if it finds no such attribute by then, and an attribute added
    // later would not be covered by the signature.
    if (!signer ||
        CMS_signed_add1_attr_by_NID(signer, NID_pkcs9_signingTime, ASN1_STRING_type(signingTime), signingTime, -1) != 1)
        RaiseSigningError();
    // A read-only memory BIO refers to the buffer without copying it, so text must stay unchanged
    // until CMS_final has read it.
    std::unique_ptr<BIO, TBioFree> in(BIO_new_mem_buf(text.constData(), int(text.size())));
    if (!in || CMS_final(cms.get(), in.get(), nullptr, flags) != 1)
        RaiseSigningError();
    const QByteArray signature = DerOf(cms.get(), i2d_CMS_ContentInfo);
    if (signature.isEmpty())
        RaiseSigningError();
    return signature;
}

// Splits the batch input at every separator: a trailing one leaves an empty last piece.
QStringList BatchPieces(const QString& input)
{
    // QString::split keeps empty parts by default, and the check below depends on that: a@!@!@!b
    // gives two pieces, while a doubled or leading separator gives an empty one and refuses the
    // whole batch.
    const QStringList pieces = input.split(KSeparator);
    for (const QString& piece : pieces)
        if (piece.isEmpty())
            throw Exception(KEmptyText);
    return pieces;
}

// Adds one signature to the result list, with the separator written before each entry but the
// first, so the list has no trailing separator and can be split again. The prefix is applied to a
// copy, and the caller's Base64 string keeps its value.
void AppendSignature(QString& list, const QString& base64, int providerType)
{
    QString text = base64;
    AddProviderTypePrefix(text, providerType);
    if (!list.isEmpty())
        list += KSeparator;
    list += text;
}

} // namespace

// The bytes of every piece, all decoded before any is signed: Base64, or the piece's
// single-byte text.
QList<QByteArray> TSimpleSignVerify::BatchTexts(const QStringList& pieces, bool ISStringInBASE64)
{
    QList<QByteArray> texts;
    for (const QString& piece : pieces) {
        QByteArray bytes;
        if (ISStringInBASE64)
            DecodeMIME(piece, bytes);
        else
            bytes = AnsiBytes(piece);
        texts.append(bytes);
    }
    return texts;
}

// Signs one text, choosing the back end in a fixed order: the crypto service by provider type,
// then the Avest library by provider name if it is loaded, then the PKCS#11 token for everything
// else. An Avest container therefore takes the token path when the library is not loaded.
// ACertificateInfo may be null, in which case no certificate details are filled in.
void TSimpleSignVerify::SignByCont(const TContainerInfo* AContainerInfo, const QString& APassword,
                                   const QByteArray& ATextStream, QByteArray& ASignatureStream,
                                   TCertInfo* ACertificateInfo, TDateTime ASigningTime)
{
    if (!AContainerInfo)
        throw Exception(QStringLiteral("Не задан контейнер ключа для подписания"));
    if (ATextStream.isEmpty())
        throw Exception(KEmptyText);
    if (!FIsAvestChecked)
        GetCryptoProvidersType();
    const TContainerInfo& container = *AContainerInfo;

    if (container.ProviderType == uint32_t(ProviderTypeCryptoService)) {
        TCertificateInfo certificate;
        QByteArray signature;
        // The result goes into locals first, so a failed request leaves ASignatureStream and
        // ACertificateInfo as the caller had them. Failure is signalled by a false return, with
        // the message in error.
        QString error;
        // The request writer puts the password into the service's code page.
        if (!CSSignStream(container.FQCN, APassword, ATextStream, ServiceSigningTime(ASigningTime), signature,
                          certificate, error, CryptoServer, CryptoPort, CryptoSendTimeOut, CryptoReciveTimeOut))
            throw Exception(error);
        ASignatureStream = signature;
        if (ACertificateInfo)
            FillCertInfoFromCertificateInfo(ACertificateInfo, &certificate);
        return;
    }
    if (IsAvestProviderName(container.ProviderName) && AvestLibraryLoaded()) {
        // The certificate is parsed only on request; without ACertificateInfo a container lacking
        // certificate data raises nothing here. APassword and ASigningTime are not handed to the
        // Avest call.
        if (ACertificateInfo) {
            TX509Ptr certificate = SignerCertificate(container);
            FillCertInfoFromContext(certificate.get(), ACertificateInfo);
            ACertificateInfo->ProviderType = container.ProviderType;
        }
        SignByContAvest(container, ATextStream, ASignatureStream, ACertificateInfo);
        return;
    }
    SignByContToken(container, APassword, ATextStream, ASignatureStream, ACertificateInfo, ASigningTime);
}

void TSimpleSignVerify::SignByContToken(const TContainerInfo& AContainerInfo, const QString& APassword,
                                        const QByteArray& ATextStream, QByteArray& ASignatureStream,
                                        TCertInfo* ACertificateInfo, TDateTime ASigningTime)
{
    // Everything that can be refused without the token is refused before it is opened.
    TX509Ptr certificate = SignerCertificate(AContainerInfo);
    const EVP_MD* md = DigestOf(certificate.get());
    const auto signingTime = SigningTimeOf(ASigningTime);

    QByteArray signature;
    // The signature reaches ASignatureStream after WithPrivateKey has returned, so an exception
    // while the token is in use leaves the output unchanged.
    TPkcs11Module::Shared().WithPrivateKey(AContainerInfo.FQCN, APassword, [&](EVP_PKEY* key) {
        signature = DetachedCms(certificate.get(), key, md, signingTime.get(), ATextStream);
    });
    ASignatureStream = signature;
    if (ACertificateInfo) {
        ACertificateInfo->ProviderType = AContainerInfo.ProviderType;
        FillCertInfoFromContext(certificate.get(), ACertificateInfo);
    }
}

// Ends in an exception on each path and leaves the output parameters untouched: NTE_BAD_ALGID when
// a subject of the certificate list contains the given name, ignoring case, and CRYPT_E_NOT_FOUND
// when none does.
void TSimpleSignVerify::SignByCert(const QString& sSignerNameAsCertId, const QString&, const QByteArray&,
                                   QByteArray&, TCertInfo*)
{
    QStringList subjects;
    GetCertificateList(subjects);
    for (const QString& subject : std::as_const(subjects))
        if (subject.contains(sSignerNameAsCertId, Qt::CaseInsensitive))
            // The fixed digest 1.3.6.1.4.1.12656.1.42 of this operation is known to no
            // library on this platform.
            RaiseCryptoError(KNteBadAlgid);
    RaiseCryptoError(KCryptENotFound);
}

void TSimpleSignVerify::SignStringArrayByCont(const TContainerInfo* AContainerInfo, const QString& APassword,
                                              const QString& AEncodedFilesList, QString& AEncodedSignaturesList,
                                              TCertInfo* ACertificateInfo, TDateTime ASigningTime,
                                              bool ISStringInBASE64)
{
    // Cleared before the input is read, so the two list parameters must be different strings;
    // passing the same one twice would empty the input. Clearing first also keeps a refused batch
    // from leaving an earlier result behind.
    AEncodedSignaturesList.clear();
    if (!AContainerInfo)
        throw Exception(QStringLiteral("Не задан контейнер ключа для подписания"));
    if (AEncodedFilesList.isEmpty())
        throw Exception(KNoBatchInput);
    if (!FIsAvestChecked)
        GetCryptoProvidersType();
    const QStringList pieces = BatchPieces(AEncodedFilesList);
    const TContainerInfo& container = *AContainerInfo;

    const QList<QByteArray> texts = BatchTexts(pieces, ISStringInBASE64);

    if (container.ProviderType == uint32_t(ProviderTypeCryptoService)) {
        for (qsizetype i = 0; i < texts.size(); ++i) {
            TCertificateInfo certificate;
            QByteArray signature;
            QString error;
            // Signatures are appended one by one: if the third of five requests fails, the
            // exception leaves the first two in the list. After an exception the list must not be
            // taken for a full result.
            if (!CSSignStream(container.FQCN, APassword, texts[i], ServiceSigningTime(ASigningTime), signature,
                              certificate, error, CryptoServer, CryptoPort, CryptoSendTimeOut, CryptoReciveTimeOut))
                throw Exception(error);
            // The pieces are all signed with the same container, so the certificate details of the
            // first reply are enough.
            if (i == 0 && ACertificateInfo)
                FillCertInfoFromCertificateInfo(ACertificateInfo, &certificate);
            QString base64;
            EncodeMIME(signature, base64);
            AppendSignature(AEncodedSignaturesList, base64, int(container.ProviderType));
        }
        return;
    }
    // The crypto service branch has returned by now, so this refuses token containers as well as
    // Avest ones whose library is not loaded.
    if (!IsAvestProviderName(container.ProviderName) || !AvestLibraryLoaded())
        throw Exception(KBatchRefused);
    if (ACertificateInfo) {
        TX509Ptr certificate = SignerCertificate(container);
        FillCertInfoFromContext(certificate.get(), ACertificateInfo);
    }
    SignStringArrayByAvest(container, texts, ACertificateInfo, [&](const QByteArray& signedMessage) {
        QString base64;
        EncodeMIME(signedMessage, base64);
        AppendSignature(AEncodedSignaturesList, base64, int(container.ProviderType));
    });
}

void TSimpleSignVerify::SignStringArrayByIDCRD(const QString& aEncodedFilesList, QString& aEncodedSignaturesList,
                                               bool ISStringInBASE64)
{
    aEncodedSignaturesList.clear();
    if (aEncodedFilesList.isEmpty())
        throw Exception(KNoBatchInput);
    const QList<QByteArray> texts = BatchTexts(BatchPieces(aEncodedFilesList), ISStringInBASE64);
    // The card signs the Base64 of each piece's bytes: the piece itself, or the Base64 of
    // its single-byte text.
    for (const QByteArray& text : std::as_const(texts)) {
        QString signature;
        int providerType = ProviderTypeIDCard;
        SignByIDCard(text, signature, providerType, 0);
        // The prefix comes from the constant and not from the local passed to SignByIDCard, so
        // nothing that call does to the local can change it.
        AppendSignature(aEncodedSignaturesList, signature, ProviderTypeIDCard);
    }
}

void TSimpleSignVerify::GenerateContactKeys(const QByteArray& ASubscriberInfo, QByteArray& ACertificateRequest,
                                            QString& ASignPublicKey, QString& ACrptPublicKey)
{
    ASignPublicKey.clear();
    ACrptPublicKey.clear();
    QString error;
    if (!CSCreateIAP(ASubscriberInfo, ACertificateRequest, ASignPublicKey, ACrptPublicKey, error, CryptoServer,
                     CryptoPort, CryptoSendTimeOut, CryptoReciveTimeOut))
        throw Exception(error);
}

void TSimpleSignVerify::ImportAvestAttrCertifite(const QByteArray* ACertificate)
{
    if (!ACertificate)
        throw Exception(QStringLiteral("Не задан атрибутный сертификат"));
    // Detection has to come before the next test, which reads FIsAvestExists.
    if (!FIsAvestChecked)
        GetCryptoProvidersType();
    if (!FIsAvestExists || !AvestLibraryLoaded())
        throw Exception(KNoAvest);
    ImportAvestAttrCertifiteByAvest(*ACertificate);
}

bool TSimpleSignVerify::DecodeMIME(const QString& Str64, QByteArray& OutStream)
{
    // Padded, and nothing outside the alphabet (toLatin1 turns a character beyond Latin-1
    // into "?", which is outside it too).
    const auto decoded = QByteArray::fromBase64Encoding(
        Str64.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Qt decodes Base64 without padding too, hence the length test: QUI= gives the two bytes AB,
    // while QUI, three characters long, is refused. Line breaks are outside the alphabet and
    // refused as well. OutStream is assigned after the check and keeps its old content on failure.
    if (Str64.size() % 4 != 0 || !decoded)
        throw Exception(KBadBase64);
    OutStream = *decoded;
    return true;
}

void TSimpleSignVerify::AnsiStringToMemoryStream(const QByteArray& InStr, QByteArray& OutStream)
{
    OutStream = InStr;
}

void TSimpleSignVerify::LoadMemoryStreamFromFile(QByteArray& PMStream, const QString& FileName)
{
    if (!QFileInfo::exists(FileName))
        throw Exception(QStringLiteral("Файл ") + FileName + QStringLiteral(" не найден"));
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(
            QStringLiteral("Выполнение операции невозможно, т.к. файл %1 используется другим процессом.").arg(FileName));
    QByteArray content = file.readAll();
    // readAll cannot report an error through its result, so a read that broke off midway is
    // recognised by the file's error state. PMStream is set after that and does not receive
    // partial content.
    if (file.error() != QFileDevice::NoError)
        throw Exception(
            QStringLiteral("Выполнение операции невозможно, т.к. файл %1 используется другим процессом.").arg(FileName));
    PMStream = content;
}

