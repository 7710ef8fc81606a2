#include "signature/dvnResponseManager.h"

#include "platform/Exception.h"
#include "platform/Ansi.h"
#include "platform/Formats.h"


#include <pugixml.hpp>

#include <cstring>

namespace {

const QString KYearFirst = QStringLiteral("yyyy-mm-dd");
const QString KDayFirst = QStringLiteral("dd-mm-yyyy");
const char* const KOid = "Oid";

QString Text(const pugi::char_t* s)
{
    return QString::fromUtf8(s);
}

pugi::xml_node FindChildNode(pugi::xml_node node, const char* name)
{
    return node.child(name);
}

// The attribute's name in any case of its ASCII letters, its value exactly.
pugi::xml_node FindChildNodeByAttribute(pugi::xml_node node, const char* attribute, const char* value)
{
    for (pugi::xml_node child : node.children())
        for (pugi::xml_attribute a : child.attributes())
            if (qstricmp(a.name(), attribute) == 0 && std::strcmp(a.value(), value) == 0)
                return child;
    return {};
}

// The element's text without the line feeds and tabs around it; carriage returns and
// blanks stay.
QString GetNodeText(pugi::xml_node element)
{
    const pugi::xml_node first = element.first_child();
    if (first.type() != pugi::node_pcdata && first.type() != pugi::node_cdata)
        return {};
    const QString text = Text(first.value());
    auto trimmed = [](QChar c) { return c == u'\n' || c == u'\t'; };
    qsizetype b = 0, e = text.size();
    while (b < e && trimmed(text.at(b)))
        ++b;
    if (b == e)
        return text;
    while (e > b && trimmed(text.at(e - 1)))
        --e;
    return text.mid(b, e - b);
}

QString GetChildText(pugi::xml_node node, const char* name)
{
    const pugi::xml_node n = FindChildNode(node, name);
    return n ? GetNodeText(n) : QString();
}

QString GetChildTextByAttribute(pugi::xml_node node, const char* attribute, const char* value)
{
    const pugi::xml_node n = FindChildNodeByAttribute(node, attribute, value);
    return n ? GetNodeText(n) : QString();
}

TDateTime ReadDate(const QString& text, const QString& format)
{
    return TTimeManager().ConvertDateTimeStringToTDateTime(text, format);
}

// Raises on a document that is not well-formed.
void Load(pugi::xml_document& doc, const ByteArray& buffer, int32_t size)
{
    const size_t n = size < 0 ? 0 : std::min<size_t>(size_t(size), size_t(buffer.size()));
    // parse_declaration keeps the declaration as the first node: a reply must begin with it.
    const pugi::xml_parse_result r =
        doc.load_buffer(buffer.constData(), n, pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
    if (!r)
        throw Exception(QString::fromUtf8(r.description()));
}

// The root is the node after the declaration.
pugi::xml_node Root(const pugi::xml_document& doc)
{
    return doc.first_child().next_sibling();
}

// False with the text when the reply is no usable response or is an error report.
bool CheckResponseType(const pugi::xml_document& doc, QString& AErrorMessage)
{
    const pugi::xml_node root = Root(doc);
    if (!root) {
        AErrorMessage = QStringLiteral("НЕ удалось получить корневой элемент из xml: ");
        return false;
    }
    if (root.type() != pugi::node_element || std::strcmp(root.name(), "OperationResponse") != 0) {
        AErrorMessage = QStringLiteral("НЕ удалось найти тэг: OperationResponse");
        return false;
    }
    const pugi::xml_attribute type = root.attribute("Type");
    if (!type) {
        AErrorMessage = QStringLiteral("НЕ удалось определить тип ответа от CryptoService");
        return false;
    }
    if (std::strcmp(type.value(), "errorReport") == 0) {
        AErrorMessage = GetNodeText(root.first_child());
        // An empty report must not end as a blank message box.
        if (AErrorMessage.isEmpty())
            AErrorMessage = QStringLiteral("НЕ удалось прочесть ошибку от CryptoService");
        return false;
    }
    return true;
}

void ParseCertificateNode(pugi::xml_node cert, TCertificateInfo& info)
{
    if (const pugi::xml_node validity = FindChildNode(cert, "CertificateValidity")) {
        info.ValidFrom = ReadDate(GetChildText(validity, "NotBefore"), KYearFirst);
        info.ValidTo = ReadDate(GetChildText(validity, "NotAfter"), KYearFirst);
    }
    if (const pugi::xml_node subject = FindChildNode(cert, "Subject")) {
        auto oid = [&](const char* o) { return GetChildTextByAttribute(subject, KOid, o); };
        info.SubjectCommonName = oid("2.5.4.3");
        info.SubjectOrganizationName = oid("2.5.4.10");
        info.SubjectCountryName = oid("2.5.4.6");
        info.SubjectRegion = oid("2.5.4.8");
        info.SubjectDistrict = oid("1.3.6.1.4.1.12156.2.2.5");
        info.SubjectCity = oid("2.5.4.7");
        info.SubjectStreet = oid("2.5.4.9");
        info.SubjectZip = oid("2.5.4.17");
        info.SubjectTitle = oid("2.5.4.12");
        info.SubjectOrganizationUnit = oid("2.5.4.11");
        info.SubjectSurName = oid("2.5.4.4");
        info.SubjectSubjectName = oid("2.5.4.41");
        info.PassportInfo = oid("1.3.6.1.4.1.12156.2.2.17");
    }
    if (const pugi::xml_node issuer = FindChildNode(cert, "Issuer")) {
        auto oid = [&](const char* o) { return GetChildTextByAttribute(issuer, KOid, o); };
        info.IssuerCommonName = oid("2.5.4.3");
        info.IssuerOrganizationName = oid("2.5.4.10");
        info.IssuerCountryName = oid("2.5.4.6");
        info.IssuerRegion = oid("2.5.4.8");
        info.IssuerCity = oid("2.5.4.7");
        info.IssuerStreet = oid("2.5.4.9");
        info.IssuerMail = oid("1.2.840.113549.1.9.1");
    }
    if (const pugi::xml_node ext = FindChildNode(cert, "Extensions")) {
        auto oid = [&](const char* o) { return GetChildTextByAttribute(ext, KOid, o); };
        info.IDCertificate = oid("2.5.29.14");
        info.Keyldentifier = info.IDCertificate;
        info.IssuerKeyldentifier = oid("2.5.29.35");
        info.KeyUsage = oid("2.5.29.15");

        info.PassportSerial = oid("1.3.6.1.4.1.12656.5.3");
        if (info.PassportSerial.isEmpty())
            info.PassportSerial = oid("1.2.112.1.2.1.1.1.1.1");

        info.IncorporationForm = oid("1.2.643.6.3.1.2.1");
        if (info.IncorporationForm.isEmpty()) {
            pugi::xml_node status = FindChildNode(ext, "LegalStatus");
            if (!status)
                status = FindChildNode(ext, "ExtKeyUsage");
            if (status) {
                pugi::xml_node kind = FindChildNode(status, "ArtificalPerson");
                if (!kind)
                    kind = FindChildNode(status, "PrivatePerson");
                if (!kind)
                    kind = FindChildNode(status, "SmallUndertaker");
                if (kind)
                    info.IncorporationForm = Text(kind.attribute("Description").value());
            }
        }

        for (const char* o : {"1.3.6.1.4.1.12156.2.2.18", "1.3.6.1.4.1.12656.104.3", "1.2.112.1.3.1.1.1.4.1",
                              "1.2.112.1.2.1.1.1.1.2"}) {
            info.UNP = oid(o);
            if (!info.UNP.isEmpty())
                break;
        }

        info.SubjectType = oid("2.5.29.19");
        info.ExtendedKeyUsage = oid("2.5.29.37");

        info.IsCanBeVisitor = false;
        if (const pugi::xml_node trade = FindChildNode(ext, "KORX-TradePermissions"))
            info.IsCanBeVisitor = bool(FindChildNode(trade, "KORX-VisitorPermission"));

        // Power of attorney: the extension itself, else the contact's copy, else the
        // named elements.
        const pugi::xml_node contact = FindChildNode(ext, "contact-Procuration");
        const pugi::xml_node procuration = FindChildNode(ext, "Procuration");
        auto text = [&](const char* o, const char* element) {
            QString v = oid(o);
            if (v.isEmpty() && contact)
                v = GetChildTextByAttribute(contact, KOid, o);
            if (v.isEmpty() && procuration)
                v = GetChildText(procuration, element);
            return v;
        };
        auto date = [&](const char* o, const char* element) {
            TDateTime v = ReadDate(oid(o), KDayFirst);
            if (v == 0 && contact)
                v = ReadDate(GetChildTextByAttribute(contact, KOid, o), KDayFirst);
            if (v == 0 && procuration)
                v = ReadDate(GetChildText(procuration, element), KYearFirst);
            return v;
        };
        info.SubjectCredentialDocum = text("1.3.6.1.4.1.12156.2.2.2.1", "ProcurationType");
        info.SubjectCredentialNum = text("1.3.6.1.4.1.12156.2.2.2.2", "ProcurationNumber");
        info.SubjectCredentialDate = date("1.3.6.1.4.1.12156.2.2.2.3", "ProcurationIssueDate");
        info.SubjectCredentialDateBegin = date("1.3.6.1.4.1.12156.2.2.2.4", "PrivilegesStartTime");
        info.SubjectCredentialDateEnd = date("1.3.6.1.4.1.12156.2.2.2.5", "PrivilegesEndTime");
    }
    if (const pugi::xml_node key = FindChildNode(cert, "SubjectPublicKeyInfo")) {
        info.PublicKey = GetChildText(key, "PublicKey");
        if (info.PublicKey.isEmpty())
            info.PublicKey = GetChildText(key, "SignPublicKey");
    }
}

// Runs a parser on the loaded document; anything that raises gives the operation's text.
template <typename F>
bool Parse(const ByteArray& buffer, int32_t size, const QString& failureText, QString& AErrorMessage, F parser)
{
    AErrorMessage.clear();
    try {
        pugi::xml_document doc;
        Load(doc, buffer, size);
        return parser(doc);
    } catch (...) {
        AErrorMessage = failureText;
        return false;
    }
}

const QString KRootMissing = QStringLiteral("НЕ удалось получить корневой элемент ");

// The root of a reply of the expected type; null, with the error text, otherwise.
pugi::xml_node CheckedRoot(const pugi::xml_document& doc, const QString& missingText, QString& AErrorMessage)
{
    if (!CheckResponseType(doc, AErrorMessage))
        return {};
    const pugi::xml_node root = Root(doc);
    if (!root)
        AErrorMessage = missingText;
    return root;
}

// The reply's certificate into info; false, with the error text, when the reply has none.
bool ReadCertificate(pugi::xml_node root, TCertificateInfo& info, QString& AErrorMessage)
{
    const pugi::xml_node cert = FindChildNode(root, "Certificate");
    if (!cert) {
        AErrorMessage = QStringLiteral("НЕ удалось найти тэг: Certificate");
        return false;
    }
    ParseCertificateNode(cert, info);
    return true;
}
const QString KSignFailure = QStringLiteral("Ошибка при получении подписи и информации о сертификате из xml-буфера");

// Parse for a reply of the expected type with a root; parser(root) reads the rest.
template <typename F>
bool ParseRoot(const ByteArray& buffer, int32_t size, const QString& failureText, QString& AErrorMessage, F parser)
{
    return Parse(buffer, size, failureText, AErrorMessage, [&](const pugi::xml_document& doc) {
        const pugi::xml_node root = CheckedRoot(doc, KRootMissing, AErrorMessage);
        return root && parser(root);
    });
}

// A signing or verifying reply: its certificate into info, then parser(root) reads the rest.
template <typename F>
bool ParseSigned(const ByteArray& buffer, int32_t size, TCertificateInfo& info, QString& AErrorMessage, F parser)
{
    return ParseRoot(buffer, size, KSignFailure, AErrorMessage, [&](pugi::xml_node root) {
        return ReadCertificate(root, info, AErrorMessage) && parser(root);
    });
}

// Validity flag of a verdict: only "yes" counts as valid. An invalid one keeps a reason:
// its description, or the flag's own text when the service gave none.
bool ReadValidity(pugi::xml_node root, const char* flag, const char* description, bool& valid,
                  QString& validDescription)
{
    const QString text = GetChildText(root, flag);
    if (text.isEmpty())
        return false;
    valid = text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
    if (!valid) {
        validDescription = GetChildText(root, description);
        if (validDescription.isEmpty())
            validDescription = text;
    }
    return true;
}

// The Base64 text of the SOAP or IAP element into the stream.
bool ReadEncodedElement(pugi::xml_node root, const char* name, const QString& missingText, QByteArray* out,
                        QString& AErrorMessage)
{
    const pugi::xml_node node = FindChildNode(root, name);
    if (!node) {
        AErrorMessage = missingText;
        return false;
    }
    if (std::strcmp(node.attribute("Encoding").value(), "Base64") != 0) {
        AErrorMessage = QStringLiteral("НЕизвестная кодировка контента");
        return false;
    }
    const QString text = GetNodeText(node);
    if (text.isEmpty()) {
        AErrorMessage = missingText;
        return false;
    }
    if (!out) {
        AErrorMessage = QStringLiteral("Внутренняя ошибка");
        return false;
    }
    *out = AnsiBytes(text, TAnsiUnmappable::Keep);
    return true;
}

} // namespace

QString TCertificateInfo::CertSubjectName() const
{
    QString s = SubjectCommonName;
    if (!SubjectOrganizationName.isEmpty())
        s += QStringLiteral(" (") + SubjectOrganizationName + u')';
    return s + QStringLiteral(" на период с ") + DateToStr(ValidFrom) + QStringLiteral(" по ") + DateToStr(ValidTo) +
           u' ' + IssuerCommonName;
}

bool TResponseManager::XmlBufWithCertificatesToCertificateList(const ByteArray& xmlBufferWithCertificates,
                                                               int32_t sizeXmlBuffer,
                                                               TArrayCertificateInfo& ACetificateList,
                                                               QString& AErrorMessage)
{
    ACetificateList.clear();
    const bool ok = Parse(
        xmlBufferWithCertificates, sizeXmlBuffer,
        QStringLiteral("Ошибка при получении списка сертификатов из xml-буфера. "), AErrorMessage,
        [&](const pugi::xml_document& doc) {
            const pugi::xml_node root = CheckedRoot(doc, QStringLiteral("НЕ удалось получить корневой элемент дерева"), AErrorMessage);
            if (!root)
                return false;
            const pugi::xml_node collection = root.first_child();
            if (!collection) {
                AErrorMessage = QStringLiteral("НЕ удалось найти тэг: Certificates");
                return false;
            }
            const pugi::xml_attribute amount = collection.attribute("ValidAmount");
            if (!amount) {
                AErrorMessage = QStringLiteral("НЕ удалось найти aтрибут: ValidAmountв тэге: Certificates");
                return false;
            }
            const int n = StrToInt(Text(amount.value()));
            if (n < 0)
                throw Exception(QStringLiteral("Отрицательное число сертификатов"));
            try {
                for (pugi::xml_node child = collection.first_child();
                     child && ACetificateList.size() < size_t(n); child = child.next_sibling()) {
                    if (child.type() != pugi::node_element || std::strcmp(child.name(), "Certificate") != 0)
                        continue;
                    auto info = std::make_unique<TCertificateInfo>();
                    ParseCertificateNode(child, *info);
                    ACetificateList.push_back(std::move(info));
                }
            } catch (...) {
                ACetificateList.clear();
                AErrorMessage = QStringLiteral("Ошибка при заполнении списка сертификатов");
                return false;
            }
            return true;
        });
    if (!ok)
        ACetificateList.clear();
    return ok;
}

bool TResponseManager::GetSignatureAndCertificateInfoFromXmlBuff(const ByteArray& xmlBufferWithSignature,
                                                                 int32_t sizeXmlBuffer, QByteArray& ASignature,
                                                                 TCertificateInfo& ACertificateInfo,
                                                                 QString& AErrorMessage)
{
    return ParseSigned(xmlBufferWithSignature, sizeXmlBuffer, ACertificateInfo, AErrorMessage,
                       [&](pugi::xml_node root) {
                           const QString signature = GetChildText(root, "Signature");
                           if (signature.isEmpty()) {
                               AErrorMessage = QStringLiteral("НЕ удалось извлечь подпись из ответа CryptoService ");
                               return false;
                           }
                           // Kept as the service wrote it: it goes back to the service unchanged.
                           ASignature = AnsiBytes(signature, TAnsiUnmappable::Keep);
                           return true;
                       });
}

bool TResponseManager::GetVerifyInfoAndCertificateInfoFromXmlBuff(const ByteArray& xmlBufferWithVerifyData,
                                                                  int32_t sizeXmlBuffer, TVerifyInfo& AVerifyInfo,
                                                                  TCertificateInfo& ACertificateInfo,
                                                                  QString& AErrorMessage)
{
    return ParseSigned(
        xmlBufferWithVerifyData, sizeXmlBuffer, ACertificateInfo, AErrorMessage, [&](pugi::xml_node root) {
            if (!ReadValidity(root, "CertificateValid", "CertificateValidDescription", AVerifyInfo.CertificateValid,
                              AVerifyInfo.CertificateValidDescription)) {
                AErrorMessage = QStringLiteral("НЕ удалось извлечь валидность сертификата из ответа CryptoService ");
                return false;
            }
            if (!ReadValidity(root, "SignatureValid", "SignatureValidDescription", AVerifyInfo.SignatureValid,
                              AVerifyInfo.SignatureValidDescription)) {
                AErrorMessage = QStringLiteral("НЕ удалось извлечь валидность подписи из ответа CryptoService ");
                return false;
            }
            AVerifyInfo.SigningDate = ReadDate(GetChildText(root, "SigningTime"), KYearFirst);
            return true;
        });
}

bool TResponseManager::GetSoapFromXmlBuff(const ByteArray& xmlBufferWithSoap, int32_t sizeXmlBuffer,
                                          QByteArray* ASoap, QString& AErrorMessage)
{
    return ParseRoot(xmlBufferWithSoap, sizeXmlBuffer, QStringLiteral("Ошибка при получении Soap из xml-буфера"),
                     AErrorMessage, [&](pugi::xml_node root) {
                         return ReadEncodedElement(root, "SOAP",
                                                   QStringLiteral("НЕ удалось извлечь soap из ответа CryptoService "),
                                                   ASoap, AErrorMessage);
                     });
}

bool TResponseManager::GetIapFromXmlBuff(const ByteArray& xmlBufferWithIap, int32_t sizeXmlBuffer, QByteArray& AIap,
                                         QString& ASignPublicKey, QString& ACrptPublicKey, QString& AErrorMessage)
{
    return ParseRoot(
        xmlBufferWithIap, sizeXmlBuffer, QStringLiteral("Ошибка при получении Iap из xml-буфера"), AErrorMessage,
        [&](pugi::xml_node root) {
            if (!ReadEncodedElement(root, "IAP", QStringLiteral("НЕ удалось извлечь iap из ответа CryptoService "),
                                    &AIap, AErrorMessage))
                return false;
            ASignPublicKey = GetChildText(root, "PublicKey");
            if (ASignPublicKey.isEmpty()) {
                ASignPublicKey = GetChildText(root, "SignPublicKey");
                if (ASignPublicKey.isEmpty()) {
                    AErrorMessage = QStringLiteral("НЕ удалось извлечь SignPublicKey из ответа CryptoService ");
                    return false;
                }
                ACrptPublicKey = GetChildText(root, "CrptPublicKey");
            }
            return true;
        });
}
