/*
 * Lists the signing containers of PKCS#11 tokens and of the crypto service, describes certificates
 * and signs with an ID card. Two routes fill the same TCertInfo: FillCertInfoFromContext from a
 * parsed X.509 certificate, FillCertInfoFromCertificateInfo from the texts of a service reply;
 * both write "OID=value" lines, so a field can be looked up by OID whichever route was taken.
 * GetContainerList works in a fixed order: token key pairs, store certificates matched by public
 * key, the filter, then the service's lines. The Avest flags and the library handle are state of
 * the object: NoteProviders updates them whenever provider types or containers are listed, and the
 * destructor hands the handle to AvestUnload.
 */
#include "signature/krxSSVCore.h"

#include "platform/Exception.h"
#include "platform/Formats.h"
#include "signature/AvestLoader.h"
#include "signature/PersonalCertStore.h"
#include "signature/dvnCryptoIMPL.h"
#include "signature/Pkcs11Tokens.h"
#include "signature/uIdCardStringSignIMPL.h"
#include "signature/X509Der.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

// Codes given to RaiseCryptoError: the first when no key pair answers to a container name, the
// second when certificate data cannot be read or encoded.
constexpr uint32_t KNteBadKeyset = 0x80090016;
constexpr uint32_t KCryptEBadEncode = 0x80092002;

const QString KEmptyText = QStringLiteral("Нельзя подписывать пустые файлы");
// Separator of the multi-line name and extension texts. TCertInfo::Lines also accepts a lone CR or
// LF when it splits them again.
const QString KCRLF = QStringLiteral("\r\n");

// The texts keep their "%s" places; each is filled in order, in one pass, so a value that
// holds "%s" itself stays as it is.
QString FormatS(const QString& pattern, const QStringList& values)
{
    // Example: "a %s b %s" with the single value "x" gives "a x b %s", because a place with no
    // value left is copied unchanged. Inserted values are never scanned, which matters here since
    // they come from certificate names.
    QString text;
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == QLatin1Char('%') && i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('s') &&
            next < values.size()) {
            text += values[next++];
            // Steps over the "s"; the loop's own increment has only the "%" to pass.
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

struct TPKeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using TPKeyPtr = std::unique_ptr<EVP_PKEY, TPKeyFree>;

TPKeyPtr ParsePublicKey(const QByteArray& der)
{
    // d2i_PUBKEY advances the pointer it is given, so it gets a local one. Bytes that are not a
    // public key give a null result, and the OpenSSL error queue is emptied so that no later call
    // finds a stale error.
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    TPKeyPtr key(d2i_PUBKEY(nullptr, &p, long(der.size())));
    ERR_clear_error();
    return key;
}

QString Hex(const unsigned char* data, int size)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(data), size).toHex().toUpper());
}

QString Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString OidText(const ASN1_OBJECT* object)
{
    char buffer[256];
    // The last argument 1 asks for the dotted digits even when OpenSSL knows a name for the
    // object. The result is the length the full text needs, which can exceed the buffer; such a
    // cut text is dropped and an empty one returned.
    const int size = OBJ_obj2txt(buffer, sizeof buffer, object, 1);
    return size > 0 && size < int(sizeof buffer) ? QString::fromLatin1(buffer, size) : QString();
}

QString StringValue(const ASN1_STRING* value)
{
    unsigned char* utf8 = nullptr;
    // Converts from whichever ASN.1 string type the value has and allocates the result, which must
    // go back through OPENSSL_free. A negative size means that nothing was allocated.
    const int size = ASN1_STRING_to_UTF8(&utf8, value);
    if (size < 0) {
        ERR_clear_error();
        RaiseCryptoError(KCryptEBadEncode);
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(utf8), size);
    OPENSSL_free(utf8);
    return text;
}

// The short names a name text uses; attributes without one are written under their OID.
QString X500Name(const QString& oid)
{
    static const std::pair<const char*, const char*> names[] = {
        {"2.5.4.3", "CN"}, {"2.5.4.10", "O"},  {"2.5.4.11", "OU"}, {"2.5.4.6", "C"},
        {"2.5.4.8", "S"},  {"2.5.4.7", "L"},   {"2.5.4.9", "STREET"}, {"2.5.4.12", "T"},
        {"2.5.4.4", "SN"}, {"2.5.4.42", "G"},  {"1.2.840.113549.1.9.1", "E"}};
    for (const auto& [o, name] : names)
        if (oid == QLatin1String(o))
            return QString::fromLatin1(name);
    return oid;
}

// One line per relative name, in encoded order; the attributes of a multi-valued one
// share its line, joined by " + ".
QStringList NameLines(const X509_NAME* name, bool x500Names)
{
    QStringList lines;
    // OpenSSL numbers the relative names from 0, so -1 matches none of them. Example: CN=A in set
    // 0, then O=B and OU=C both in set 1, give the two lines "CN=A" and "O=B + OU=C".
    int lastSet = -1;
    for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
        const QString oid = OidText(X509_NAME_ENTRY_get_object(entry));
        const QString part = (x500Names ? X500Name(oid) : oid) + QLatin1Char('=') +
                             StringValue(X509_NAME_ENTRY_get_data(entry));
        const int set = X509_NAME_ENTRY_set(entry);
        if (!lines.isEmpty() && set == lastSet)
            lines.last() += QStringLiteral(" + ") + part;
        else
            lines.append(part);
        lastSet = set;
    }
    return lines;
}

QString SimpleName(const X509_NAME* name)
{
    // Unlike NameLines this keeps the values alone, on one line: CN=A followed by O=B and OU=C in
    // one set reads "A, B + C".
    QString text;
    int lastSet = -1;
    for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
        const int set = X509_NAME_ENTRY_set(entry);
        if (i > 0)
            text += set == lastSet ? QStringLiteral(" + ") : QStringLiteral(", ");
        text += StringValue(X509_NAME_ENTRY_get_data(entry));
        lastSet = set;
    }
    return text;
}

bool IsTextExtension(const QString& oid)
{
    // Compared as whole OIDs. A match means that the extension's value is decoded as a string and
    // placed among the subject's lines; see the loop in FillCertInfoFromContext.
    static const char* const oids[] = {"1.3.6.1.4.1.12656.104.3", "1.2.112.1.2.1.1.1.1.2", "1.3.6.1.4.1.12656.106.101",
                                       "1.3.6.1.4.1.12656.5.3",   "1.2.112.1.2.1.1.1.1.1", "1.3.6.1.4.1.12656.5.1",
                                       "1.2.112.1.2.1.1.5.1"};
    for (const char* o : oids)
        if (oid == QLatin1String(o))
            return true;
    return false;
}

// The value of a text extension: a DER string of any character-string type.
QString TextExtensionValue(const ASN1_OCTET_STRING* value)
{
    const unsigned char* p = ASN1_STRING_get0_data(value);
    ASN1_TYPE* type = d2i_ASN1_TYPE(nullptr, &p, ASN1_STRING_length(value));
    if (!type) {
        ERR_clear_error();
        RaiseCryptoError(KCryptEBadEncode);
    }
    // The value is a union, and asn1_string may be read as text only for the string types. Any
    // other type, such as a SEQUENCE, is refused as a bad encoding.
    switch (type->type) {
    case V_ASN1_UTF8STRING: case V_ASN1_NUMERICSTRING: case V_ASN1_PRINTABLESTRING: case V_ASN1_T61STRING:
    case V_ASN1_VIDEOTEXSTRING: case V_ASN1_IA5STRING: case V_ASN1_GRAPHICSTRING: case V_ASN1_VISIBLESTRING:
    case V_ASN1_GENERALSTRING: case V_ASN1_UNIVERSALSTRING: case V_ASN1_BMPSTRING:
        break;
    default:
        ASN1_TYPE_free(type);
        RaiseCryptoError(KCryptEBadEncode);
    }
    QString text;
    // StringValue can raise, and the ASN1_TYPE is a plain pointer, so it has to be freed on that
    // path too before the exception goes on.
    try {
        text = StringValue(type->value.asn1_string);
    } catch (...) {
        ASN1_TYPE_free(type);
        throw;
    }
    ASN1_TYPE_free(type);
    return text;
}

// An extension on one line, as OpenSSL prints it; one OpenSSL cannot print as its bytes
// in hexadecimal.
QString ExtensionText(X509_EXTENSION* extension)
{
    QString text;
    if (BIO* bio = BIO_new(BIO_s_mem())) {
        // With X509V3_EXT_DEFAULT OpenSSL reports failure for an extension it does not know, and
        // that is what leads to the hexadecimal form below.
        if (X509V3_EXT_print(bio, extension, X509V3_EXT_DEFAULT, 0) == 1) {
            char* data = nullptr;
            // The data still belongs to the BIO, so the text is copied out before BIO_free.
            // OpenSSL may print several indented lines; they are trimmed, blank ones dropped and
            // the rest joined with ", ".
            const long size = BIO_get_mem_data(bio, &data);
            QStringList parts;
            for (const QString& line : QString::fromUtf8(data, int(size)).split(QLatin1Char('\n')))
                if (!line.trimmed().isEmpty())
                    parts.append(line.trimmed());
            text = parts.join(QStringLiteral(", "));
            BIO_free(bio);
            return text;
        }
        BIO_free(bio);
    }
    // Reached when there is no BIO or the print failed. The bytes come out in lower case with
    // blanks between them, for example "04 1f", unlike the unbroken upper-case text of Hex.
    ERR_clear_error();
    const ASN1_OCTET_STRING* value = X509_EXTENSION_get_data(extension);
    const QByteArray bytes(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)), ASN1_STRING_length(value));
    return QString::fromLatin1(bytes.toHex(' '));
}

QString DateText(TDateTime value)
{
    // 0 stands for "no date" and must not be shown as a calendar day.
    return value == 0 ? QString() : DateToStr(value);
}

// The content octets of the serial number's INTEGER, least significant first.
QString SerialText(const ASN1_INTEGER* serial)
{
    // A null pointer makes OpenSSL allocate the DER, which is freed below once the content octets
    // are copied. Example: serial 0x01A2 is encoded with the content 01 A2 and becomes "A201";
    // 0x80 has the content 00 80, the leading zero keeping it positive, and becomes "8000".
    unsigned char* der = nullptr;
    const int size = i2d_ASN1_INTEGER(serial, &der);
    if (size <= 0)
        return {};
    const unsigned char* p = der;
    long length = 0;
    int tag = 0, cls = 0;
    QByteArray content;
    // ASN1_get_object moves p past the tag and length to the content, and sets bit 0x80 in its
    // result when the header is malformed; the content then stays empty.
    if (!(ASN1_get_object(&p, &length, &tag, &cls, size) & 0x80))
        content = QByteArray(reinterpret_cast<const char*>(p), qsizetype(length));
    OPENSSL_free(der);
    std::reverse(content.begin(), content.end());
    return Hex(content);
}

QString ProviderNameOf(const TTokenProvider& token)
{
    return TokenProviderName(token);
}

// A token of the Avest CSP carries the library's type, so that its signatures are checked
// by the library.
uint32_t ProviderTypeOf(const QString& providerName)
{
    return IsAvestProviderName(providerName) ? AvestSettings().ProviderType : ProviderTypePkcs11Token;
}

// The display name of a certificate; empty when it cannot be described.
QString CertNameOf(const QByteArray& der)
{
    // Every exception ends here, so one certificate that cannot be described leaves its container
    // without a certificate name instead of ending the whole listing.
    try {
        TX509Ptr x509 = X509FromDer(der);
        if (!x509)
            return {};
        TCertInfo info;
        FillCertInfoFromContext(x509.get(), &info);
        return info.CertName;
    } catch (...) {
        return {};
    }
}

// Fills what the token and the key pair tell. FQCN and ProviderType are not set here: both callers
// assign them before the call.
void DescribeKeyPair(const TTokenProvider& token, const TTokenKeyPair& key, TContainerInfo& info)
{
    info.ContainerName = token.Label + QLatin1Char('\\') + key.KeyLabel;
    info.ProviderName = ProviderNameOf(token);
    // The PIN is asked for unless the token has a PIN pad of its own.
    info.IsPasswordSet = token.LoginRequired && !token.SecureLogin;
    // libp11 does not tell a signing key from another: a key pair counts as a signature key.
    info.KeySpecification = 2;
    // The certificate stored beside the key goes into the container copy, which CertData prefers
    // to one found in the personal store. A key pair without a certificate leaves both copies as
    // they are.
    if (!key.Certificate.isEmpty()) {
        info.LoadCertAsCertCont(key.Certificate);
        info.CertContName = CertNameOf(key.Certificate);
    }
}

} // namespace

// ---- TContainerInfo

TCertEncodedData TContainerInfo::CertData() const
{
    TCertEncodedData d;
    const QByteArray* copy = nullptr;
    // The container's own certificate wins over the one from the store, and the name is taken from
    // the same source as the bytes so that the two belong together.
    if (!FCertContData.isEmpty()) {
        copy = &FCertContData;
        d.CertName = CertContName;
    } else if (!FCertStorData.isEmpty()) {
        copy = &FCertStorData;
        d.CertName = CertStorName;
    }
    if (copy) {
        d.IsAvailable = true;
        d.CertEncodedData = *copy;
        d.CertEncodedSize = uint32_t(copy->size());
    }
    return d;
}

// An empty buffer is ignored rather than erasing a certificate loaded earlier; the store variant
// below keeps the same rule.
void TContainerInfo::LoadCertAsCertCont(const QByteArray& buffer)
{
    if (!buffer.isEmpty())
        FCertContData = buffer;
}

void TContainerInfo::LoadCertAsCertStor(const QByteArray& buffer)
{
    if (!buffer.isEmpty())
        FCertStorData = buffer;
}

// ---- TCertInfo

void TCertInfo::Clear()
{
    // Resets what is derived from an encoded certificate. SubjectString, IssuerString,
    // ProviderType and SigningTime are not touched; FillCertInfoFromContext assigns the first two
    // itself.
    FCertRawData.clear();
    FSubjectOID.clear();
    FSubjectX500.clear();
    FIssuerOID.clear();
    FIssuerX500.clear();
    FExtensionsOID.clear();
    CertName.clear();
    SerialNumber.clear();
    PublicKey.clear();
    PublicKeySHA1.clear();
    PublicKeyLength = 0;
    ValidFrom = 0;
    ValidTo = 0;
}

// Takes its own copy, so the source buffer may be freed afterwards. A null or empty source leaves
// the earlier bytes in place.
void TCertInfo::GetCertificateRawDataFromCertContext(const void* SourceBuffer, uint32_t iSourceBufferSize)
{
    if (SourceBuffer && iSourceBufferSize > 0)
        FCertRawData = QByteArray(static_cast<const char*>(SourceBuffer), qsizetype(iSourceBufferSize));
}

// Ends every line with a line break, the last one included: "a" and "b" give "a\r\nb\r\n". Lines
// drops that final break again, so the two undo each other.
QString TCertInfo::Joined(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + KCRLF;
    return text;
}

QStringList TCertInfo::Lines(const QString& text)
{
    QString t = text;
    // The pair has to be replaced before the lone CR; the other way round each CRLF would turn
    // into two breaks and add an empty line. Example: "A\r\nB\r\n" becomes "A\nB\n", splits into
    // "A", "B" and an empty part, and the empty part is removed. An empty text gives an empty
    // list.
    t.replace(KCRLF, QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // a final line break ends the last line, it adds none
    return lines;
}

QString TCertInfo::FieldOf(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString lineName = eq < 0 ? line : line.left(eq);
        if (lineName.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : line.mid(eq + 1);
    }
    return {};
}

QString TranslateCertOID(const QString& oid)
{
    // Brings the extension OIDs of certificates to the ones FillCertInfoFromCertificateInfo writes
    // for service data, so one lookup serves both sources. The last two rows lead to the same OID;
    // an OID not listed is returned unchanged.
    static const std::pair<const char*, const char*> table[] = {
        {"1.3.6.1.4.1.12656.113.1", "1.3.6.1.4.1.12156.2.2.2.1"},
        {"1.3.6.1.4.1.12656.113.2", "1.3.6.1.4.1.12156.2.2.2.2"},
        {"1.3.6.1.4.1.12656.113.3", "1.3.6.1.4.1.12156.2.2.2.3"},
        {"1.3.6.1.4.1.12656.113.4.1", "1.3.6.1.4.1.12156.2.2.2.4"},
        {"1.3.6.1.4.1.12656.113.4.2", "1.3.6.1.4.1.12156.2.2.2.5"},
        {"1.3.6.1.4.1.12656.113.6", "1.3.6.1.4.1.12156.2.2.17"},
        {"1.3.6.1.4.1.12656.113.5", "1.3.6.1.4.1.12156.2.2.5"},
        {"1.2.643.6.3.1.2.2", "1.2.643.6.3.1.2.1"},
        {"1.2.643.6.3.1.2.3", "1.2.643.6.3.1.2.1"}};
    for (const auto& [found, written] : table)
        if (oid == QLatin1String(found))
            return QString::fromLatin1(written);
    return oid;
}

void FillCertInfoFromContext(X509* Context, TCertInfo* CertInfo)
{
    if (!Context || !CertInfo)
        throw Exception(QStringLiteral("Не задан сертификат или его описание"));
    TCertInfo& info = *CertInfo;
    // Clearing comes first because one TCertInfo may be filled repeatedly. If a later step raises,
    // the object is left partly filled.
    info.Clear();

    const QByteArray der = X509Der(Context);
    if (der.isEmpty())
        RaiseCryptoError(KCryptEBadEncode);
    info.GetCertificateRawDataFromCertContext(der.constData(), uint32_t(der.size()));

    info.SerialNumber = SerialText(X509_get0_serialNumber(Context));

    // PublicKey is the content of the key's bit string alone, two hexadecimal digits for each
    // byte, while PublicKeyLength counts the bytes.
    const ASN1_BIT_STRING* key = X509_get0_pubkey_bitstr(Context);
    info.PublicKeyLength = key ? ASN1_STRING_length(key) : 0;
    info.PublicKey = key ? Hex(ASN1_STRING_get0_data(key), ASN1_STRING_length(key)) : QString();
    // The digest covers the whole SubjectPublicKeyInfo, algorithm included.
    unsigned char* keyInfo = nullptr;
    const int keyInfoSize = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(Context), &keyInfo);
    if (keyInfoSize <= 0) {
        ERR_clear_error();
        RaiseCryptoError(KCryptEBadEncode);
    }
    info.PublicKeySHA1 = Hex(QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(keyInfo), keyInfoSize), QCryptographicHash::Sha1));
    OPENSSL_free(keyInfo);

    info.ValidFrom = CertTime(X509_get0_notBefore(Context));
    info.ValidTo = CertTime(X509_get0_notAfter(Context));

    const X509_NAME* subject = X509_get_subject_name(Context);
    const X509_NAME* issuer = X509_get_issuer_name(Context);
    // The X.500 lines hold the certificate's names only. The OID lines of the subject are extended
    // by the loop below, so the two lists can differ in length.
    info.FSubjectX500 = NameLines(subject, true);
    info.FIssuerX500 = NameLines(issuer, true);
    info.FSubjectOID = NameLines(subject, false);
    info.FIssuerOID = NameLines(issuer, false);
    info.IssuerString = info.FIssuerOID.join(KCRLF);

    QStringList extensions;
    for (int i = 0; i < X509_get_ext_count(Context); ++i) {
        X509_EXTENSION* extension = X509_get_ext(Context, i);
        const QString oid = OidText(X509_EXTENSION_get_object(extension));
        if (IsTextExtension(oid)) {
            info.FSubjectOID.append(TranslateCertOID(oid) + QLatin1Char('=') +
                                    TextExtensionValue(X509_EXTENSION_get_data(extension)));
        } else if (oid.contains(QLatin1String("1.3.6.1.4.1.12"))) {
            info.FSubjectOID.append(TranslateCertOID(oid) + QLatin1Char('=') + ExtensionText(extension));
        } else {
            extensions.append(oid + QLatin1Char('=') + ExtensionText(extension));
        }
    }
    info.SetExtensionsOIDString(extensions.join(KCRLF));
    // Taken only after the loop, which still appends extension lines to the subject.
    info.SubjectString = info.SubjectOIDString();

    QString owner = info.GetSubjectFieldByOIDName(QStringLiteral("2.5.4.10"));
    if (owner.isEmpty())
        owner = info.GetSubjectFieldByOIDName(QStringLiteral("2.5.4.3"));
    const QString surname = info.GetSubjectFieldByOIDName(QStringLiteral("2.5.4.4"));
    const QString name = info.GetSubjectFieldByOIDName(QStringLiteral("2.5.4.41")).trimmed();
    // Avoids writing a person's name twice. With surname "S", name "N" and organisation "Org" the
    // owner becomes "S N (Org)"; with no organisation and the common name "S N" both sides are
    // equal, ignoring case, and it stays "S N".
    if (owner.trimmed().toUpper() != (surname.trimmed() + QLatin1Char(' ') + name).toUpper()) {
        const QString first =
            surname.isEmpty() ? info.GetSubjectFieldByOIDName(QStringLiteral("2.5.4.3")).trimmed() : surname.trimmed();
        owner = FormatS(QStringLiteral("%s %s (%s)"), {first, name, owner});
    }
    QString issuerName = info.GetIssuerFieldByOIDName(QStringLiteral("2.5.4.10"));
    if (issuerName.isEmpty())
        issuerName = info.GetIssuerFieldByOIDName(QStringLiteral("2.5.4.3"));
    info.CertName = FormatS(QStringLiteral("%s на период с %s по %s выдан %s"),
                            {owner, DateText(info.ValidFrom), DateText(info.ValidTo), issuerName});
}

// The service describes a certificate in texts and sends no encoded form through TCertificateInfo,
// so the raw bytes and the key's SHA-1 in CertInfo are not assigned here. VerifyInfo may be null;
// the other two pointers may not.
void FillCertInfoFromCertificateInfo(TCertInfo* CertInfo, const TCertificateInfo* CertificateInfo,
                                     const TVerifyInfo* VerifyInfo)
{
    if (!CertInfo || !CertificateInfo)
        throw Exception(QStringLiteral("Не задан сертификат или его описание"));
    TCertInfo& info = *CertInfo;
    const TCertificateInfo& c = *CertificateInfo;
    info.ValidFrom = c.ValidFrom;
    info.ValidTo = c.ValidTo;
    info.ProviderType = uint32_t(ProviderTypeCryptoService);
    info.PublicKey = c.PublicKey;
    // Counts the characters of the service's text, whereas FillCertInfoFromContext counts the
    // bytes of the key.
    info.PublicKeyLength = int32_t(c.PublicKey.size());
    info.SerialNumber = c.IDCertificate;

    auto lines = [](std::initializer_list<std::pair<const char*, const QString*>> parts) {
        QStringList result;
        for (const auto& [name, value] : parts)
            result.append(QLatin1String(name) + *value);
        return result.join(KCRLF);
    };
    QString subject = lines({{"2.5.4.3=", &c.SubjectCommonName},
                             {"2.5.4.10=", &c.SubjectOrganizationName},
                             {"2.5.4.6=", &c.SubjectCountryName},
                             {"2.5.4.8=", &c.SubjectRegion},
                             {"2.5.4.7=", &c.SubjectCity},
                             {"2.5.4.9=", &c.SubjectStreet},
                             {"2.5.4.4=", &c.SubjectSurName},
                             {"2.5.4.11=", &c.SubjectOrganizationUnit},
                             {"2.5.4.12=", &c.SubjectTitle},
                             {"2.5.4.41=", &c.SubjectSubjectName},
                             {"2.5.4.17=", &c.SubjectZip},
                             {"1.3.6.1.4.1.12156.2.2.5=", &c.SubjectDistrict},
                             {"1.2.840.113549.1.9.1=", &c.IssuerMail},
                             {"1.3.6.1.4.1.12656.104.3=", &c.UNP},
                             {"1.3.6.1.4.1.12656.5.3=", &c.PassportSerial},
                             {"1.3.6.1.4.1.12156.2.2.17=", &c.PassportInfo},
                             {"1.3.6.1.4.1.12156.2.2.2.1=", &c.SubjectCredentialDocum},
                             {"1.3.6.1.4.1.12156.2.2.2.2=", &c.SubjectCredentialNum},
                             {"1.2.643.6.3.1.2.1=", &c.IncorporationForm}});
    const std::pair<const char*, TDateTime> dates[] = {{"1.3.6.1.4.1.12156.2.2.2.3=", c.SubjectCredentialDate},
                                                       {"1.3.6.1.4.1.12156.2.2.2.4=", c.SubjectCredentialDateBegin},
                                                       {"1.3.6.1.4.1.12156.2.2.2.5=", c.SubjectCredentialDateEnd}};
    // The cast cuts off the time of day, so 0 and anything below one whole day count as "no date"
    // and get no line. A date that is present is written as its number, not as a calendar text.
    for (const auto& [name, date] : dates)
        if (int64_t(date) > 0)
            subject += KCRLF + QLatin1String(name) + FloatToStr(date);
    subject += KCRLF + QStringLiteral("1.3.6.1.4.1.40346.1=") + (c.IsCanBeVisitor ? QStringLiteral("99") : QStringLiteral("11"));
    info.SubjectString = subject;
    info.SetSubjectOIDString(subject);

    const QString surnameAndName = c.SubjectSurName + QLatin1Char(' ') + c.SubjectSubjectName;
    info.SetSubjectX500String(lines({{"CN=", &c.SubjectCommonName},
                                     {"O=", &c.SubjectOrganizationName},
                                     {"C=", &c.SubjectCountryName},
                                     {"S=", &c.SubjectRegion},
                                     {"L=", &c.SubjectCity},
                                     {"STREET=", &c.SubjectStreet},
                                     {"OU=", &c.SubjectOrganizationUnit},
                                     {"T=", &c.SubjectTitle},
                                     {"SN=", &surnameAndName},
                                     {"E=", &c.IssuerMail}}));

    info.IssuerString = lines({{"2.5.4.3=", &c.IssuerCommonName},
                               {"2.5.4.10=", &c.IssuerOrganizationName},
                               {"2.5.4.6=", &c.IssuerCountryName},
                               {"2.5.4.8=", &c.IssuerRegion},
                               {"2.5.4.7=", &c.IssuerCity},
                               {"2.5.4.9=", &c.IssuerStreet},
                               {"1.2.840.113549.1.9.1=", &c.IssuerMail}});
    info.SetIssuerOIDString(info.IssuerString);
    info.SetIssuerX500String(lines({{"CN=", &c.IssuerCommonName},
                                    {"O=", &c.IssuerOrganizationName},
                                    {"C=", &c.IssuerCountryName},
                                    {"S=", &c.IssuerRegion},
                                    {"L=", &c.IssuerCity},
                                    {"STREET=", &c.IssuerStreet},
                                    {"E=", &c.IssuerMail}}));
    info.SetExtensionsOIDString(lines({{"2.5.29.35=", &c.IssuerKeyldentifier},
                                       {"2.5.29.19=", &c.SubjectType},
                                       {"2.5.29.15=", &c.KeyUsage},
                                       {"2.5.29.14=", &c.Keyldentifier},
                                       {"2.5.29.37=", &c.ExtendedKeyUsage}}));
    info.CertName = c.CertSubjectName();
    // The signing time is known only from a signature check; without one the field keeps its
    // value.
    if (VerifyInfo)
        info.SigningTime = VerifyInfo->SigningDate;
}

// ---- TSimpleSignVerify

TSimpleSignVerify::TSimpleSignVerify(QObject* owner) : QObject(owner) {}

TSimpleSignVerify::~TSimpleSignVerify()
{
    AvestUnload(FAvestDLLHandle);
}

QString TSimpleSignVerify::About() const
{
    return QStringLiteral("KORX ClientDSLogin v0.8");
}

// Learns from the provider names and the settings whether Avest is present. The flags are only
// ever raised here, so a token that has since been removed does not lower them.
void TSimpleSignVerify::NoteProviders(const QStringList& providerNames)
{
    for (const QString& name : providerNames)
        if (!FIsAvestExists && IsAvestProviderName(name))
            FIsAvestExists = true;
    // A configured library is an installed Avest provider of its own type.
    const TAvestSettings avest = AvestSettings();
    if (!avest.Library.isEmpty())
        FIsAvestExists = true;
    if (FIsAvestExists && avest.ProviderType == 423)
        FIsAvestBelProExists = true;
    FIsAvestChecked = true;
    // Has to come last, as LoadAvest acts on FIsAvestExists. It does nothing once a handle is
    // held, so repeated listings do not load the library again; while the handle is null each
    // listing tries anew.
    LoadAvest();
}

// Gives one entry for each token, so the same type can appear several times.
ArrayofProvidersType TSimpleSignVerify::GetCryptoProvidersType()
{
    ArrayofProvidersType types;
    QStringList names;
    for (const TTokenProvider& token : TPkcs11Module::Shared().Tokens(false)) {
        names.append(ProviderNameOf(token));
        types.append(ProviderTypeOf(names.last()));
    }
    NoteProviders(names);
    // The library lists no containers of its own; its type comes once, after the tokens.
    if (!AvestSettings().Library.isEmpty())
        types.append(AvestSettings().ProviderType);
    return types;
}

void TSimpleSignVerify::GetContainerList(TContainerList& slContainerList, TSignContainerList signCont)
{
    slContainerList.clear();

    // Every token is its own provider, so each key pair is listed once.
    const QList<TTokenProvider> tokens = TPkcs11Module::Shared().Tokens(true);
    QStringList names;
    // Runs parallel to slContainerList: entry i is the key of line i. No line may be added or
    // removed on one side only until the store pass is over, which is why the filter comes after
    // it.
    QList<QByteArray> keyInfos; // the public key of each line, for the store pass
    for (const TTokenProvider& token : tokens) {
        names.append(ProviderNameOf(token));
        for (const TTokenKeyPair& key : token.KeyPairs) {
            auto info = std::make_shared<TContainerInfo>();
            info->FQCN = key.URI;
            info->ProviderType = ProviderTypeOf(ProviderNameOf(token));
            DescribeKeyPair(token, key, *info);
            slContainerList.append({info->ContainerName, info});
            keyInfos.append(key.PublicKeyInfo);
        }
    }
    NoteProviders(names);

    // For coListOnlyContainerCert the store is left out, so that CertData can answer only from the
    // certificate on the token. This is what separates that mode from coListWithCert, although the
    // filter below tests both alike.
    if (!slContainerList.isEmpty() && signCont != coListOnlyContainerCert) {
        // Each key is parsed once rather than for every certificate. One that cannot be parsed
        // stays in the list as null to keep the indexes aligned, and is skipped in the comparison.
        std::vector<TPKeyPtr> lineKeys;
        for (const QByteArray& keyInfo : keyInfos)
            lineKeys.push_back(ParsePublicKey(keyInfo));
        for (const QByteArray& der : TPersonalCertStore::Certificates()) {
            TX509Ptr x509 = X509FromDer(der);
            EVP_PKEY* certKey = x509 ? X509_get0_pubkey(x509.get()) : nullptr;
            if (!certKey)
                continue;
            // Every line is checked, since several may hold the same key. If several store
            // certificates fit one line, the last of them stays. EVP_PKEY_eq returns 0 or a
            // negative number for keys that differ or cannot be compared, so only 1 counts as a
            // match.
            for (qsizetype i = 0; i < slContainerList.size(); ++i)
                if (lineKeys[size_t(i)] && EVP_PKEY_eq(lineKeys[size_t(i)].get(), certKey) == 1) {
                    TContainerInfo& info = *slContainerList[i].Object;
                    info.LoadCertAsCertStor(der);
                    info.CertStorName = CertNameOf(der);
                }
            // Comparing keys of different kinds may leave errors in the OpenSSL queue; they mean
            // nothing here.
            ERR_clear_error();
        }
    }

    for (qsizetype i = slContainerList.size() - 1; i >= 0; --i) {
        const TContainerInfo& info = *slContainerList.at(i).Object;
        bool remove = false;
        switch (signCont) {
        case coListWithCert:
        case coListOnlyContainerCert:
            remove = !info.CertData().IsAvailable;
            break;
        case coListWithoutCert:
            remove = info.IsCertInCont();
            break;
        case coListAll:
            break;
        }
        if (remove)
            slContainerList.removeAt(i);
    }

    // The crypto service's certificates: never filtered; a service that does not answer
    // costs only its lines.
    TArrayCertificateInfo certificates;
    // The failure text is dropped here; CheckIsCryptoServiceLive makes the same request and passes
    // the text to its caller.
    QString error;
    if (CSGetCertificateList(certificates, error, CryptoServer, CryptoPort, CryptoSendTimeOut, CryptoReciveTimeOut))
        for (const std::unique_ptr<TCertificateInfo>& certificate : certificates) {
            if (!certificate)
                continue;
            auto info = std::make_shared<TContainerInfo>();
            info->ContainerName = certificate->CertSubjectName();
            info->ProviderType = uint32_t(ProviderTypeCryptoService);
            info->ProviderName = QStringLiteral("Contact");
            info->IsPasswordSet = true;
            // For these lines FQCN is the service's certificate identifier, while for tokens it is
            // the key's PKCS#11 URI. ProviderType tells which of the two it is.
            info->FQCN = certificate->IDCertificate;
            slContainerList.append({info->ContainerName, info});
        }
}

// Judges the service by a complete certificate-list request, within the same time-outs as the
// listing, and throws the received list away. On failure ACheckMessage holds the text of that
// request.
void TSimpleSignVerify::CheckIsCryptoServiceLive(bool& AIsCryptoSErviceLive, QString& ACheckMessage)
{
    AIsCryptoSErviceLive = false;
    ACheckMessage.clear();
    TArrayCertificateInfo certificates;
    AIsCryptoSErviceLive =
        CSGetCertificateList(certificates, ACheckMessage, CryptoServer, CryptoPort, CryptoSendTimeOut, CryptoReciveTimeOut);
}

void TSimpleSignVerify::GetContainerInfo(const QString& sContainerNameUnique, TContainerInfo& ContainerInfo,
                                         uint32_t iProviderType)
{
    // Both are stored before the search, so they stay set even when it raises. The provider type
    // is taken from the caller and not compared with the token that is found.
    ContainerInfo.FQCN = sContainerNameUnique;
    ContainerInfo.ProviderType = iProviderType;
    const TPkcs11URI uri = ParsePkcs11URI(sContainerNameUnique);
    if (uri.Valid)
        for (const TTokenProvider& token : TPkcs11Module::Shared().Tokens(true))
            for (const TTokenKeyPair& key : token.KeyPairs)
                if (Pkcs11URIMatches(uri, token, key)) {
                    // The first key pair that fits the URI is used, so a URI that leaves parts
                    // open gives the first fit in token order.
                    DescribeKeyPair(token, key, ContainerInfo);
                    return;
                }
    // Reached both when the name is no valid PKCS#11 URI and when no present key pair fits it.
    RaiseCryptoError(KNteBadKeyset);
}

// A certificate that cannot be parsed or named adds no line, so a position in this list need not
// be the position in the store.
void TSimpleSignVerify::GetCertificateList(QStringList& slCertificateList)
{
    slCertificateList.clear();
    for (const QByteArray& der : TPersonalCertStore::Certificates())
        if (TX509Ptr x509 = X509FromDer(der)) {
            try {
                slCertificateList.append(SimpleName(X509_get_subject_name(x509.get())));
            } catch (const Exception&) {
                // a name that cannot be read costs only its line
            }
        }
}

void TSimpleSignVerify::GetCertificateInfoFromStream(const QByteArray& msCertificate, TCertInfo& CertificateInfo)
{
    TX509Ptr x509 = X509FromDer(msCertificate);
    if (!x509)
        RaiseCryptoError(KCryptEBadEncode);
    // Everything is copied into CertificateInfo, which therefore stays valid after the parsed
    // certificate is freed on return.
    FillCertInfoFromContext(x509.get(), &CertificateInfo);
}

// Reads the whole file and leaves the rest to GetCertificateInfoFromStream, so content that is no
// certificate raises the same error as there.
void TSimpleSignVerify::GetCertificateInfoFromFile(const QString& sCertFileName, TCertInfo& CertificateInfo)
{
    QFile file(sCertFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(FormatS(
            QStringLiteral("Выполнение операции невозможно, т.к. файл %s используется другим процессом."), {sCertFileName}));
    GetCertificateInfoFromStream(file.readAll(), CertificateInfo);
}

void TSimpleSignVerify::SignByIDCard(const QByteArray& ATextStream, QString& AEncodedSignature, int& AProviderType,
                                     TDateTime)
{
    // Emptied before any check, so that a caller who catches an exception does not find an earlier
    // signature in it.
    AEncodedSignature.clear();
    if (ATextStream.isEmpty())
        throw Exception(KEmptyText);
    AProviderType = ProviderTypeIDCard;
    QString data;
    // The card signs the Base64 text of the data, not its raw bytes.
    EncodeMIME(ATextStream, data);
    SignStringByIdCard(data, AEncodedSignature, IdCardReaderURL);
}

// Writes Base64 without line breaks, for example "YWJj" for the bytes of "abc". An empty input
// gives an empty text, and the result is true in every case.
bool TSimpleSignVerify::EncodeMIME(const QByteArray& InStream, QString& Str64)
{
    Str64 = QString::fromLatin1(InStream.toBase64());
    return true;
}

// Changes the text in place: type 5 and "abc" give "5!!!abc". A second call would put another
// prefix in front of the first.
void AddProviderTypePrefix(QString& text, int providerType)
{
    text.prepend(QString::number(providerType) + QStringLiteral("!!!"));
}
