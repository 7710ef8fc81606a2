/*
 * Signs, verifies and imports through the function table of the Avest CSP library, which the
 * caller must already hold. Each public sequence checks sizes, logs in with a TSession, opens
 * THandle objects inside it and passes result codes to CheckAvestResult, which throws on failure;
 * leaving the scope closes the handles before the logout. Signing and verification both give
 * attribute certificates to FillCertInfoFromAvest, which merges their values into the subject text
 * of one TCertInfo.
 */
#include "signature/AvestCSP.h"

#include "platform/Exception.h"
#include "platform/Formats.h"
#include "signature/AvestLoader.h"
#include "signature/Pkcs11Tokens.h"
#include "signature/krxSSVCore.h"
#include "signature/X509Der.h"

#include <openssl/err.h>
#include <openssl/x509.h>

#include <memory>

namespace {

constexpr uint32_t KNteBadLen = 0x80090004;
constexpr uint32_t KCryptEBadEncode = 0x80092002;
// The largest result the program takes from the library: a signed message of a large text.
constexpr uint32_t KMaxResult = 1u << 30;

const QString KCRLF = QStringLiteral("\r\n");

// The table is shared by the whole process and read without a lock. The last holder's unload
// clears it, so calls through it need the library held for their whole duration.
const TAvestEntryPoints& E()
{
    return AvestEntryPoints();
}

// A message, enumeration, certificate or signature handle, closed on the way out.
class THandle {
public:
    THandle() = default;
    ~THandle() { Close(); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    // Meant for one fill per object: a second handle written through this pointer would replace
    // the first without closing it.
    AVCM_HANDLE* Out() { return &FHandle; }
    AVCM_HANDLE Get() const { return FHandle; }
    const AVCM_HANDLE* Address() const { return &FHandle; }
    void Close()
    {
        if (FHandle != 0 && E().AvCmCloseHandle)
            E().AvCmCloseHandle(FHandle, 0);
        // Zero marks the object as empty, so the destructor does not close the handle again after
        // an explicit Close.
        FHandle = 0;
    }

private:
    AVCM_HANDLE FHandle = 0;
};

// A library session: AvCmLogin with the flags, AvCmLogout on the way out.
class TSession {
public:
    explicit TSession(uint32_t flags)
    {
        // No session exists yet, so the error text is requested with handle 0. A throw here leaves
        // the object unconstructed, its destructor does not run, and a failed login gets no
        // logout.
        CheckAvestResult(QStringLiteral("AvCmLogin"), E().AvCmLogin(nullptr, 0, &FSession, flags), 0);
    }
    ~TSession()
    {
        if (FSession != 0 && E().AvCmLogout)
            E().AvCmLogout(FSession, 0);
    }
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;
    AVCM_HANDLE Get() const { return FSession; }

private:
    AVCM_HANDLE FSession = 0;
};

// The two-call reading of a result: its size, then the bytes. A second call that claims more
// than the buffer it was given raises NTE_BAD_LEN.
template <typename Call>
QByteArray ReadResult(Call call, const QString& label1, const QString& label2, AVCM_HANDLE session)
{
    uint32_t length = 0;
    CheckAvestResult(label1, call(nullptr, &length), session);
    if (length == 0)
        return {};
    // Checked before the allocation, so a size reported by the library cannot demand a buffer
    // above 1 GiB.
    if (length > KMaxResult)
        RaiseCryptoError(KNteBadLen);
    QByteArray buffer(qsizetype(length), '\0');
    uint32_t written = length;
    CheckAvestResult(label2, call(buffer.data(), &written), session);
    if (written > length)
        RaiseCryptoError(KNteBadLen);
    // The second call may write less than the first announced: with length 100 and written 60, the
    // result is 60 bytes without the zero padding.
    buffer.truncate(qsizetype(written));
    return buffer;
}

// A single-byte text with its terminating zero; a length of 0 is an empty text.
QString TextOf(const QByteArray& bytes)
{
    // The reported length counts the terminator, so a two-letter text arrives as 3 bytes and 2 are
    // decoded.
    return bytes.isEmpty() ? QString() : AvestText(bytes.left(bytes.size() - 1));
}

QByteArray CertAttr(AVCM_HANDLE certificate, uint32_t id, const void* parameter, const QString& label1,
                    const QString& label2, AVCM_HANDLE session)
{
    return ReadResult(
        [&](void* buffer, uint32_t* length) { return E().AvCmGetCertAttr(certificate, id, parameter, buffer, length, 0); },
        label1, label2, session);
}

// One signed message of a session: steps open, attributes (first only), sign, read.
QByteArray SignOne(AVCM_HANDLE session, const QByteArray& text, bool withAttributes, TCertInfo* info)
{
    const uint32_t length = AvestLength(text.size());
    THandle message;
    CheckAvestResult(QStringLiteral("AvCmOpenMsg"),
                     E().AvCmOpenMsg(session, text.constData(), length, message.Out(), AVCM_MSG_SIGN), session);
    if (withAttributes) {
        const AVCM_CERT_CRITERIA criteria{AVCM_ATTR_CERT, 0, nullptr};
        THandle enumeration;
        const uint32_t opened = E().AvCmOpenCertEnum(session, 1, &criteria, enumeration.Out(), AVCM_ENUM_FOR_SIGN);
        // Having no attribute certificate is a normal case: the message is then signed without
        // them. Other failures raise.
        if (opened != AVCM_E_NOT_FOUND) {
            CheckAvestResult(QStringLiteral("AvCmOpenCertEnumAttr"), opened, session);
            for (uint32_t flags = AVCM_ENUM_FIRST;; flags = AVCM_ENUM_NEXT) {
                // Declared inside the loop so that each certificate is closed before the next one
                // is fetched.
                THandle certificate;
                const uint32_t got = E().AvCmEnumGet(enumeration.Get(), certificate.Out(), flags);
                if (got == AVCM_E_NO_MORE_ITEMS)
                    break;
                CheckAvestResult(QStringLiteral("AvCmEnumGetAttr"), got, session);
                CheckAvestResult(QStringLiteral("AvCmMsgSetAttribute"),
                                 E().AvCmMsgSetAttribute(message.Get(), AVCM_ATTR_CERT, certificate.Address(), 0, 0, 0),
                                 session);
                // Several certificates add to the same info, so values of a later one can replace
                // those of an earlier one.
                if (info)
                    FillCertInfoFromAvest(session, certificate.Get(), info);
            }
        }
    }
    // The attributes must be set on the message before this call, as it produces the signed
    // message read below.
    CheckAvestResult(QStringLiteral("AvCmMsgSign"), E().AvCmMsgSign(message.Get(), AVCM_SIGN_FLAGS), session);
    return ReadResult(
        [&](void* buffer, uint32_t* size) { return E().AvCmGetMsg(message.Get(), buffer, size, AVCM_GET_MSG_FLAGS); },
        QStringLiteral("AvCmGetMsg1"), QStringLiteral("AvCmGetMsg2"), session);
}

// Removes the first line of SubjectString that names oid, when the subject has a value for it.
// Only a whole line counts: "2.5.4.6=" must not cut into a line of "1.2.5.4.6=".
void RemoveSubjectLine(TCertInfo& info, const QString& oid, const QString& value)
{
    // An empty value means the lookup found nothing to replace; a line that is present with an
    // empty value therefore stays.
    if (value.isEmpty())
        return;
    const QString head = oid + QLatin1Char('=');
    QString& subject = info.SubjectString;
    qsizetype at = subject.startsWith(head) ? 0 : -1;
    if (at < 0) {
        const qsizetype found = subject.indexOf(KCRLF + head);
        if (found >= 0)
            at = found + KCRLF.size();
    }
    if (at < 0)
        return;
    // The line goes together with its own CRLF: in the example above end is 23 and 12 characters
    // are removed. A last line without CRLF is cut to the end of the text.
    const qsizetype end = subject.indexOf(KCRLF, at);
    subject.remove(at, end < 0 ? subject.size() - at : end + KCRLF.size() - at);
}

} // namespace

// Merges one attribute certificate into the info. It works in two passes over the attributes: the
// first looks for a marker OID and leaves info untouched without it, the second replaces or
// appends one "oid=value" line per attribute. The info should already hold the subject it is to
// update.
void FillCertInfoFromAvest(AVCM_HANDLE Session, AVCM_HANDLE Certificate, TCertInfo* CertInfo)
{
    if (!CertInfo)
        return;
    TCertInfo& info = *CertInfo;

    const QByteArray countBytes =
        CertAttr(Certificate, AVCM_ATTR_COUNT, nullptr, QStringLiteral("AvCmGetCertAttrAVCM_ATTR_COUNT1"),
                 QStringLiteral("AvCmGetCertAttrAVCM_ATTR_COUNT2"), Session);
    uint32_t count = 0;
    // Assembles the count from the lowest byte up, whatever the byte order of the machine: bytes
    // 3, 1 give 3 + 256 = 259. A result shorter than four bytes is accepted, and an empty one
    // gives 0.
    for (qsizetype i = 0; i < std::min<qsizetype>(countBytes.size(), 4); ++i)
        count |= uint32_t(uint8_t(countBytes[i])) << (8 * i);

    auto oidAt = [&](const uint32_t& index) {
        return TextOf(CertAttr(Certificate, AVCM_ATTR_OID, &index, QStringLiteral("AvCmGetCertAttrAVCM_ATTR_OID1"),
                               QStringLiteral("AvCmGetCertAttrAVCM_ATTR_OID2"), Session));
    };
    bool ours = false;
    for (uint32_t index = 0; index < count && !ours; ++index)
        ours = oidAt(index) == QLatin1String("1.3.6.1.4.1.40346.1");
    if (!ours)
        return;

    static const char* const addressOids[] = {"2.5.4.17", "2.5.4.6", "2.5.4.8", "2.5.4.7", "2.5.4.9"};
    static const std::pair<const char*, const char*> legalForms[] = {
        {"1.2.643.6.3.1.2.1", "Юридическое лицо"},
        {"1.2.643.6.3.1.2.2", "Физическое лицо"},
        {"1.2.643.6.3.1.2.3", "Индивидуальный предприниматель"}};
    bool addressRemoved = false;
    for (uint32_t index = 0; index < count; ++index) {
        QString oid = oidAt(index);
        QString value = TextOf(CertAttr(Certificate, AVCM_ATTR_AS_STRING, &index,
                                        QStringLiteral("AvCmGetCertAttrAVCM_ATTR_AS_STRING1"),
                                        QStringLiteral("AvCmGetCertAttrAVCM_ATTR_AS_STRING2"), Session));
        if (!addressRemoved)
            for (const char* a : addressOids)
                if (oid == QLatin1String(a)) {
                    addressRemoved = true;
                    for (const char* r : addressOids)
                        RemoveSubjectLine(info, QLatin1String(r), info.GetSubjectFieldByOIDName(QLatin1String(r)));
                    break;
                }
        // The legal form is carried inside the value text: one containing "1.2.643.6.3.1.2.2="
        // becomes that OID with its fixed text. The equals sign keeps a longer OID from matching;
        // with no match the attribute stays as it was.
        if (oid == QLatin1String("2.5.29.37"))
            for (const auto& [formOid, formText] : legalForms)
                if (value.contains(QLatin1String(formOid) + QLatin1Char('='))) {
                    oid = QLatin1String(formOid);
                    value = QString::fromUtf8(formText);
                    break;
                }
        // Must come before the comparisons and the removal below, which work with the translated
        // OID.
        oid = TranslateCertOID(oid);
        // For these three OIDs the date text is stored as a whole day number, any time of day cut
        // off. An empty value is left alone, as there is no date to parse.
        if (!value.isEmpty() && (oid == QLatin1String("1.3.6.1.4.1.12156.2.2.2.3") ||
                                 oid == QLatin1String("1.3.6.1.4.1.12156.2.2.2.4") ||
                                 oid == QLatin1String("1.3.6.1.4.1.12156.2.2.2.5")))
            value = FloatToStr(double(int64_t(StrToDate(value))));
        RemoveSubjectLine(info, oid, info.GetSubjectFieldByOIDName(oid));
        // The closing CRLF lets the next appended line start on its own, which RemoveSubjectLine
        // relies on.
        info.SubjectString += oid + QLatin1Char('=') + value + KCRLF;
        info.SetSubjectOIDString(info.SubjectString);
    }
}

// The size is checked before the login, so an oversized text opens no session. A failed login
// leaves signature unchanged, a later failure leaves it empty; text must not be the same object as
// signature.
void AvestSignSequence(const QByteArray& text, QByteArray& signature, TCertInfo* info)
{
    AvestLength(text.size());
    TSession session(AVCM_LOGIN_SIGN);
    signature.clear();
    signature = SignOne(session.Get(), text, true, info);
}

// All sizes are checked first, so one oversized piece stops the batch before anything is
// delivered. The callback runs while the session is open, and an exception from it ends the batch.
// Only the first piece can fill info.
void AvestSignBatch(const QList<QByteArray>& pieces, const std::function<void(const QByteArray&)>& onSigned,
                    TCertInfo* info)
{
    for (const QByteArray& piece : pieces)
        AvestLength(piece.size());
    TSession session(AVCM_LOGIN_SIGN);
    for (qsizetype i = 0; i < pieces.size(); ++i)
        onSigned(SignOne(session.Get(), pieces[i], i == 0, info));
}

void AvestVerifySequence(const QByteArray& text, const QByteArray& signature, TEDInfo& EDInfo, TCertInfo* info,
                         bool withAttributeCertificates, TDateTime RevocationCheckingTime)
{
    const uint32_t signatureLength = AvestLength(signature.size());
    const uint32_t textLength = AvestLength(text.size());
    TSession session(AVCM_LOGIN_VERIFY);
    const AVCM_HANDLE s = session.Get();
    // Destroyed in reverse order: certificate, signature, message, and then the session declared
    // above them.
    THandle message, sign, certificate;
    CheckAvestResult(QStringLiteral("AvCmOpenMsg"),
                     E().AvCmOpenMsg(s, signature.constData(), signatureLength, message.Out(), AVCM_MSG_VERIFY), s);
    CheckAvestResult(QStringLiteral("AvCmSetMsgContent"),
                     E().AvCmSetMsgContent(message.Get(), text.constData(), textLength, 0), s);
    CheckAvestResult(QStringLiteral("AvCmGetMsgSign"), E().AvCmGetMsgSign(message.Get(), 0, sign.Out(), 0), s);
    CheckAvestResult(QStringLiteral("AvCmFindCertBySign"), E().AvCmFindCertBySign(sign.Get(), certificate.Out(), 0), s);
    EDInfo.CertValid = true;
    CheckAvestResult(QStringLiteral("AvCmMsgVerifySign"),
                     E().AvCmMsgVerifySign(message.Get(), certificate.Get(),
                                           RevocationCheckingTime > 0 ? AVCM_VERIFY_AT_TIME : 0),
                     s);
    EDInfo.SignValid = true;
    // Read before the check of info, so EDInfo receives the signature value even when no
    // certificate details are wanted.
    const QByteArray value = ReadResult(
        [&](void* buffer, uint32_t* length) {
            return E().AvCmGetSignAttr(sign.Get(), AVCM_SIGN_VALUE, nullptr, buffer, length, 0);
        },
        QStringLiteral("AvCmGetSignAttr1"), QStringLiteral("AvCmGetSignAttr2"), s);
    EDInfo.SignatureValue = QString::fromLatin1(value.toBase64());
    if (!info)
        return;

    const QByteArray der = CertAttr(certificate.Get(), AVCM_CERT_DER, nullptr, QStringLiteral("AvCmGetCertAttr1"),
                                    QStringLiteral("AvCmGetCertAttr2"), s);
    const TX509Ptr x509 = X509FromDer(der);
    if (!x509)
        RaiseCryptoError(KCryptEBadEncode);
    // The signer's certificate must fill info first, since the attribute certificates below edit
    // the subject text it leaves.
    FillCertInfoFromContext(x509.get(), info);
    if (RevocationCheckingTime > 0)
        info->SigningTime = RevocationCheckingTime;

    if (!withAttributeCertificates)
        return;
    const AVCM_CERT_CRITERIA criteria{AVCM_ATTR_CERT, 0, message.Address()};
    THandle enumeration;
    const uint32_t opened = E().AvCmOpenCertEnum(s, 1, &criteria, enumeration.Out(), 0);
    if (opened == AVCM_E_NOT_FOUND)
        return;
    CheckAvestResult(QStringLiteral("AvCmOpenCertEnumAttr"), opened, s);
    // A named variable because the parameter record stores its address, which must stay valid
    // throughout the loop.
    const uint32_t statusValue = AVCM_STATUS_VALUE;
    const AVCM_STATUS_PARAMS parameter{AVCM_STATUS_PARAM, &statusValue};
    for (uint32_t flags = AVCM_ENUM_FIRST;; flags = AVCM_ENUM_NEXT) {
        THandle attribute;
        const uint32_t got = E().AvCmEnumGet(enumeration.Get(), attribute.Out(), flags);
        if (got == AVCM_E_NO_MORE_ITEMS)
            break;
        CheckAvestResult(QStringLiteral("AvCmEnumGetAttr"), got, s);
        uint32_t status = 0, second = 0;
        CheckAvestResult(QStringLiteral("AvCmVerifyCertStatus"),
                         E().AvCmVerifyCertStatus(attribute.Get(), 1, &parameter, &status, &second, 0), s);
        // A certificate with status 0 is skipped without an error and contributes nothing to info.
        if (status != 0)
            FillCertInfoFromAvest(s, attribute.Get(), info);
    }
}

// Uses the verification login, not the signing one; the certificate's size is checked before the
// session opens.
void AvestImportSequence(const QByteArray& certificate)
{
    const uint32_t length = AvestLength(certificate.size());
    TSession session(AVCM_LOGIN_VERIFY);
    CheckAvestResult(QStringLiteral("AvCmImport"),
                     E().AvCmImport(session.Get(), AVCM_IMPORT_ATTR_CERT, certificate.constData(), length, 0, 0, 0),
                     session.Get());
}
