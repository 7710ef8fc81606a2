/*
 * Feeds hand-written XML replies to TResponseManager and compares the parsed fields, or the exact
 * error text, with expected values. Response wraps a body in a typed root element and Certificate
 * supplies a certificate to put in it; List and Sign run one parse and hand back its outputs as a
 * struct. Tables with an error column treat an empty text as success, so that column decides both
 * the return value and the message. The parser is a temporary made per call, so rows share no
 * parser object.
 */
#include "signature/dvnResponseManager.h"

#include <gtest/gtest.h>

namespace {

// The parser insists on it: the "no declaration" row below differs from a good reply just by
// lacking this text and fails with the root element error.
const QByteArray Decl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// Both arguments go in verbatim. A body can therefore carry child elements and references such as
// &#13;, but a literal < or & meant as text must be escaped by the caller.
QByteArray Response(const QByteArray& type, const QByteArray& body)
{
    return Decl + "<OperationResponse Type=\"" + type + "\">" + body + "</OperationResponse>";
}

// Several tests lean on the irregular details here. The Oid attribute is spelled Oid, OID and oid,
// NotAfter has no zero padding, and an empty PublicKey stands before SignPublicKey, which must
// still supply AB01. The extensions go between Issuer and SubjectPublicKeyInfo; with the default
// argument the certificate has no Extensions element at all.
QByteArray Certificate(const QByteArray& cn, const QByteArray& extensions = {})
{
    return "<Certificate><CertificateValidity><NotBefore>2024-02-01T08:00:00Z</NotBefore>"
           "<NotAfter>2025-2-1T8:0:0Z</NotAfter></CertificateValidity>"
           "<Subject><A Oid=\"2.5.4.3\">" + cn + "</A><A OID=\"2.5.4.10\">ООО Лесоруб</A>"
           "<A oid=\"2.5.4.7\">Минск</A></Subject>"
           "<Issuer><A Oid=\"2.5.4.3\">Тестовый УЦ</A></Issuer>" + extensions +
           "<SubjectPublicKeyInfo><PublicKey/><SignPublicKey>AB01</SignPublicKey></SubjectPublicKeyInfo>"
           "</Certificate>";
}

struct TList {
    bool Ok;
    QString Error;
    TArrayCertificateInfo Certificates;
};

TList List(const QByteArray& xml)
{
    TList r;
    // Because the list starts with one entry, the Count column also checks the clearing: "amount
    // 0" expects 0 entries, not 1, and the failing rows expect 0 as well.
    r.Certificates.push_back(std::make_unique<TCertificateInfo>());   // a stale entry is dropped
    // The length is a separate int32_t argument, hence the narrowing cast from the byte array's
    // own size type. It counts UTF-8 bytes, not characters.
    r.Ok = TResponseManager().XmlBufWithCertificatesToCertificateList(xml, int32_t(xml.size()), r.Certificates,
                                                                      r.Error);
    return r;
}

// Covers the checks a reply passes before its certificates are used: declaration, root name, Type
// attribute, error report, the Certificates element and its ValidAmount. An error report is taken
// by its Type, and the message comes from the child element whatever its name.
TEST(CryptoReplies, ReplyCheckAndList)
{
    const QByteArray c = Certificate("Иванов Иван");
    const struct {
        const char* Name;
        // In the error report row the text "\n\tКлюч не найден \n" loses its line feeds and tab
        // but keeps the blank at the end, so the expected message ends in a space.
        QByteArray Xml;
        QString Error;   // empty: success
        // ValidAmount is an upper limit, not a promise. With 2 of 3 the parser stops after two
        // certificates and does not count the <Other/> between them; with 3 of 2 it returns the
        // two it finds, without an error. A bad date in the second certificate discards the good
        // first one too, so a failed parse yields 0 entries.
        size_t Count;
    } cases[] = {
        {"no declaration", "<OperationResponse Type=\"x\"><Certificates ValidAmount=\"1\">" + c +
                               "</Certificates></OperationResponse>",
         QStringLiteral("НЕ удалось получить корневой элемент из xml: "), 0},
        {"other root", Decl + "<Response Type=\"x\"/>", QStringLiteral("НЕ удалось найти тэг: OperationResponse"), 0},
        {"no type", Decl + "<OperationResponse/>", QStringLiteral("НЕ удалось определить тип ответа от CryptoService"),
         0},
        {"error report, any child name", Response("errorReport", "<Whatever>\n\tКлюч не найден \n</Whatever>"),
         QStringLiteral("Ключ не найден "), 0},
        {"empty error report", Response("errorReport", "<Error/>"),
         QStringLiteral("НЕ удалось прочесть ошибку от CryptoService"), 0},
        {"error report without a child", Response("errorReport", ""),
         QStringLiteral("НЕ удалось прочесть ошибку от CryptoService"), 0},
        {"no collection", Response("x", ""), QStringLiteral("НЕ удалось найти тэг: Certificates"), 0},
        {"no amount", Response("x", "<Certificates/>"),
         QStringLiteral("НЕ удалось найти aтрибут: ValidAmountв тэге: Certificates"), 0},
        {"amount not a number", Response("x", "<Certificates ValidAmount=\"two\">" + c + "</Certificates>"),
         QStringLiteral("Ошибка при получении списка сертификатов из xml-буфера. "), 0},
        {"negative amount", Response("x", "<Certificates ValidAmount=\"-1\"/>"),
         QStringLiteral("Ошибка при получении списка сертификатов из xml-буфера. "), 0},
        {"not XML", "garbage", QStringLiteral("Ошибка при получении списка сертификатов из xml-буфера. "), 0},
        {"bad date inside a certificate",
         Response("x", "<Certificates ValidAmount=\"2\">" + c +
                           "<Certificate><CertificateValidity><NotBefore>01.02.2024</NotBefore>"
                           "</CertificateValidity></Certificate></Certificates>"),
         QStringLiteral("Ошибка при заполнении списка сертификатов"), 0},
        {"amount 2 of 3", Response("sign", "<Certificates ValidAmount=\"2\">" + c + "<Other/>" + c + c + "</Certificates>"),
         {}, 2},
        {"amount 3 of 2", Response("x", "<Certificates ValidAmount=\"3\">" + c + c + "</Certificates>"), {}, 2},
        {"amount 0", Response("x", "<Certificates ValidAmount=\"0\">" + c + "</Certificates>"), {}, 0},
    };
    for (const auto& k : cases) {
        // Names the row in a failure message, since the expectations below are the same lines for
        // every case.
        SCOPED_TRACE(k.Name);
        const TList r = List(k.Xml);
        EXPECT_EQ(r.Ok, k.Error.isEmpty());
        // Compared as std::string because GoogleTest prints that as text, which keeps a mismatch
        // between Cyrillic messages readable.
        EXPECT_EQ(r.Error.toStdString(), k.Error.toStdString());
        EXPECT_EQ(r.Certificates.size(), k.Count);
    }
}

// One certificate offers competing sources for the same field, so the expectations fix the order
// of precedence as well as the mapping from OID to field.
TEST(CryptoReplies, CertificateFields)
{
    // The credential date appears as 31-12-2024 under an OID and as 2024-01-01 in
    // ProcurationIssueDate; the number as № 7 inside contact-Procuration and № 1 in Procuration.
    // The OID date is written day first, unlike the named elements, so it needs its own format
    // when read.
    const QByteArray ext =
        "<Extensions><E Oid=\"2.5.29.14\">0A1B</E><E Oid=\"2.5.29.35\">FF00</E><E Oid=\"2.5.29.15\">digitalSignature</E>"
        "<E Oid=\"1.2.112.1.2.1.1.1.1.1\">MP1234567</E>"
        "<E Oid=\"1.3.6.1.4.1.12656.104.3\"></E><E Oid=\"1.2.112.1.3.1.1.1.4.1\">190000001</E>"
        "<E Oid=\"1.3.6.1.4.1.12156.2.2.2.3\">31-12-2024</E>"
        "<contact-Procuration><E Oid=\"1.3.6.1.4.1.12156.2.2.2.2\">№ 7</E></contact-Procuration>"
        "<Procuration><ProcurationType>доверенность</ProcurationType><ProcurationNumber>№ 1</ProcurationNumber>"
        "<ProcurationIssueDate>2024-01-01</ProcurationIssueDate><PrivilegesEndTime>2025-06-30</PrivilegesEndTime>"
        "</Procuration>"
        "<ExtKeyUsage><PrivatePerson Description=\"ИП\"/><ArtificalPerson Description=\"ЮЛ\"/></ExtKeyUsage>"
        "<KORX-TradePermissions><KORX-VisitorPermission/></KORX-TradePermissions></Extensions>";
    const TList r = List(Response("x", "<Certificates ValidAmount=\"1\">" + Certificate("Иванов Иван", ext) +
                                           "</Certificates>"));
    // Fatal checks, because the code after them dereferences the first entry and would crash on an
    // empty list.
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    ASSERT_EQ(r.Certificates.size(), 1u);
    const TCertificateInfo& i = *r.Certificates[0];
    EXPECT_EQ(i.IDCertificate, QStringLiteral("0A1B"));
    EXPECT_EQ(i.Keyldentifier, QStringLiteral("0A1B"));
    EXPECT_EQ(i.IssuerKeyldentifier, QStringLiteral("FF00"));
    EXPECT_EQ(i.KeyUsage, QStringLiteral("digitalSignature"));
    EXPECT_EQ(i.PassportSerial, QStringLiteral("MP1234567"));
    EXPECT_EQ(i.UNP, QStringLiteral("190000001"));   // the first non-empty
    // Both PrivatePerson and ArtificalPerson are present in the reply; the latter's Description
    // wins.
    EXPECT_EQ(i.IncorporationForm, QStringLiteral("ЮЛ"));
    // KORX-VisitorPermission is an empty element here: its presence is enough, no text or
    // attribute is needed.
    EXPECT_TRUE(i.IsCanBeVisitor);
    // Power of attorney: the extension wins, then the contact's copy, then the named elements.
    EXPECT_EQ(i.SubjectCredentialDate, EncodeDate(2024, 12, 31));
    EXPECT_EQ(i.SubjectCredentialNum, QStringLiteral("№ 7"));
    EXPECT_EQ(i.SubjectCredentialDocum, QStringLiteral("доверенность"));
    EXPECT_EQ(i.SubjectCredentialDateEnd, EncodeDate(2025, 6, 30));
    // No source in the reply gives a start date, and an unset date reads as 0.
    EXPECT_EQ(i.SubjectCredentialDateBegin, 0);
    // Oid attribute found in any case.
    EXPECT_EQ(i.SubjectOrganizationName, QStringLiteral("ООО Лесоруб"));
    EXPECT_EQ(i.SubjectCity, QStringLiteral("Минск"));
    EXPECT_EQ(i.PublicKey, QStringLiteral("AB01"));
    EXPECT_EQ(i.ValidFrom, EncodeDateTime(2024, 2, 1, 8, 0, 0));
    // Parsed from "2025-2-1T8:0:0Z", so single-digit parts must be accepted.
    EXPECT_EQ(i.ValidTo, EncodeDateTime(2025, 2, 1, 8, 0, 0));
    EXPECT_EQ(i.CertSubjectName(),
              QStringLiteral("Иванов Иван (ООО Лесоруб) на период с 01.02.2024 по 01.02.2025 Тестовый УЦ"));

    // Without an organization the brackets disappear from the name. The blank before the issuer
    // stays even when the issuer is empty, which is why the expected text ends in a space.
    TCertificateInfo bare;
    bare.SubjectCommonName = QStringLiteral("Петров");
    bare.ValidFrom = EncodeDate(2024, 2, 1);
    bare.ValidTo = EncodeDate(2025, 2, 1);
    EXPECT_EQ(bare.CertSubjectName(), QStringLiteral("Петров на период с 01.02.2024 по 01.02.2025 "));
}

TEST(CryptoReplies, OidValueMatchesExactlyAndNoExtensionsMeansNoId)
{
    const TList r = List(Response(
        "x", "<Certificates ValidAmount=\"1\"><Certificate><Subject><A Oid=\"2.5.4.3 \">x</A><A Oid=\"2.5.4.30\">y</A>"
             "</Subject></Certificate></Certificates>"));
    ASSERT_TRUE(r.Ok);
    // Qt treats a null and an empty QString as equal, so this does not tell the two apart.
    EXPECT_EQ(r.Certificates[0]->SubjectCommonName, QString());
    EXPECT_EQ(r.Certificates[0]->IDCertificate, QString());
}

struct TSign {
    bool Ok;
    QString Error;
    QByteArray Signature;
};

// The certificate information is parsed into a local and dropped; the callers compare just the
// result, the message and the signature.
TSign Sign(const QByteArray& xml)
{
    TSign r;
    TCertificateInfo info;
    r.Ok = TResponseManager().GetSignatureAndCertificateInfoFromXmlBuff(xml, int32_t(xml.size()), r.Signature, info,
                                                                        r.Error);
    return r;
}

TEST(CryptoReplies, SignReplies)
{
    const QByteArray c = Certificate("Иванов");
    // A signature is accepted only next to a certificate, and on failure the output stays empty.
    // Line feeds and tabs are trimmed from its ends, carriage returns are not. An XML reader turns
    // a literal CR LF into LF, so that row trims to "MIIB", while &#13; reaches the parser as a
    // real CR and survives.
    const struct {
        const char* Name;
        QByteArray Xml;
        QString Error;
        QByteArray Signature;
    } cases[] = {
        {"plain", Response("sign", c + "<Signature>MIIB</Signature>"), {}, "MIIB"},
        {"line feeds and tabs trimmed", Response("sign", c + "<Signature>\n\tMIIB\t\n</Signature>"), {}, "MIIB"},
        {"carriage returns kept", Response("sign", c + "<Signature>MIIB&#13;&#13;</Signature>"), {}, "MIIB\r\r"},
        {"a literal CR LF is a line feed", Response("sign", c + "<Signature>MIIB\r\n</Signature>"), {}, "MIIB"},
        {"no certificate", Response("sign", "<Signature>MIIB</Signature>"),
         QStringLiteral("НЕ удалось найти тэг: Certificate"), {}},
        {"no signature", Response("sign", c + "<Signature/>"),
         QStringLiteral("НЕ удалось извлечь подпись из ответа CryptoService "), {}},
        {"not XML", "<<<", QStringLiteral("Ошибка при получении подписи и информации о сертификате из xml-буфера"), {}},
        {"error report", Response("errorReport", "<E>Неверный пароль</E>"), QStringLiteral("Неверный пароль"), {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        const TSign r = Sign(k.Xml);
        EXPECT_EQ(r.Ok, k.Error.isEmpty());
        EXPECT_EQ(r.Error.toStdString(), k.Error.toStdString());
        EXPECT_EQ(r.Signature, k.Signature);
    }
}

// The return value says that the reply could be read, not that the signature is good: the "no"
// rows also return true, and the verdict is in v.
TEST(CryptoReplies, VerifyVerdicts)
{
    const QByteArray c = Certificate("Иванов");
    const struct {
        // Compared without regard to case. For "no" the reason is the description; for an
        // unrecognized flag with an empty description the flag itself becomes the reason, so
        // "unknown" yields false and "unknown".
        QByteArray Flag;
        QByteArray Description;
        bool Valid;
        QString Reason;
    } cases[] = {
        {"yes", "", true, {}},
        {"YES", "", true, {}},
        {"no", "Отозван", false, QStringLiteral("Отозван")},
        {"No", "Отозван", false, QStringLiteral("Отозван")},
        {"unknown", "", false, QStringLiteral("unknown")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Flag.toStdString());
        // The same flag and description are used for the certificate and the signature, so one row
        // exercises both pairs of fields.
        const QByteArray xml =
            Response("verify", c + "<CertificateValid>" + k.Flag + "</CertificateValid><CertificateValidDescription>" +
                                   k.Description + "</CertificateValidDescription><SignatureValid>" + k.Flag +
                                   "</SignatureValid><SignatureValidDescription>" + k.Description +
                                   "</SignatureValidDescription><SigningTime>2024-3-5T9:7:4Z</SigningTime>");
        TVerifyInfo v;
        TCertificateInfo info;
        QString error;
        EXPECT_TRUE(TResponseManager().GetVerifyInfoAndCertificateInfoFromXmlBuff(xml, int32_t(xml.size()), v, info,
                                                                                  error));
        EXPECT_EQ(v.CertificateValid, k.Valid);
        EXPECT_EQ(v.SignatureValid, k.Valid);
        EXPECT_EQ(v.CertificateValidDescription, k.Reason);
        EXPECT_EQ(v.SignatureValidDescription, k.Reason);
        EXPECT_EQ(v.SigningDate, EncodeDateTime(2024, 3, 5, 9, 7, 4));
        EXPECT_EQ(info.SubjectCommonName, QStringLiteral("Иванов"));
    }
    // Each reply leaves out one of the two flags. A missing verdict fails the whole call instead
    // of counting as "not valid". The pairs form one initializer list, so their types must match
    // exactly.
    for (const auto& [xml, text] :
         {std::pair{Response("verify", c + "<SignatureValid>yes</SignatureValid>"),
                    QStringLiteral("НЕ удалось извлечь валидность сертификата из ответа CryptoService ")},
          std::pair{Response("verify", c + "<CertificateValid>yes</CertificateValid>"),
                    QStringLiteral("НЕ удалось извлечь валидность подписи из ответа CryptoService ")}}) {
        TVerifyInfo v;
        TCertificateInfo info;
        QString error;
        EXPECT_FALSE(TResponseManager().GetVerifyInfoAndCertificateInfoFromXmlBuff(xml, int32_t(xml.size()), v, info,
                                                                                   error));
        EXPECT_EQ(error, text);
    }
}

TEST(CryptoReplies, IapAndSoap)
{
    // PublicKey alone fills the sign key, and CrptPublicKey is then ignored; with SignPublicKey
    // both keys are filled. The Encoding value is case-sensitive, so "base64" is refused, and both
    // keys stay empty although PublicKey is there. An empty IAP gives the same error as a missing
    // one.
    const struct {
        const char* Name;
        QByteArray Body;
        QString Error;
        QString Sign, Crypt;
    } cases[] = {
        {"public key", "<IAP Encoding=\"Base64\">SUFQ</IAP><PublicKey>P</PublicKey><CrptPublicKey>C</CrptPublicKey>",
         {}, QStringLiteral("P"), {}},
        {"sign and crypt keys", "<IAP Encoding=\"Base64\">SUFQ</IAP><SignPublicKey>S</SignPublicKey><CrptPublicKey>C</CrptPublicKey>",
         {}, QStringLiteral("S"), QStringLiteral("C")},
        {"no key", "<IAP Encoding=\"Base64\">SUFQ</IAP>",
         QStringLiteral("НЕ удалось извлечь SignPublicKey из ответа CryptoService "), {}, {}},
        {"other encoding", "<IAP Encoding=\"base64\">SUFQ</IAP><PublicKey>P</PublicKey>",
         QStringLiteral("НЕизвестная кодировка контента"), {}, {}},
        {"no IAP", "<PublicKey>P</PublicKey>", QStringLiteral("НЕ удалось извлечь iap из ответа CryptoService "), {},
         {}},
        {"empty IAP", "<IAP Encoding=\"Base64\"/>", QStringLiteral("НЕ удалось извлечь iap из ответа CryptoService "),
         {}, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        const QByteArray xml = Response("createIAP", k.Body);
        QByteArray iap;
        QString sign, crypt, error;
        EXPECT_EQ(TResponseManager().GetIapFromXmlBuff(xml, int32_t(xml.size()), iap, sign, crypt, error),
                  k.Error.isEmpty());
        EXPECT_EQ(error.toStdString(), k.Error.toStdString());
        EXPECT_EQ(sign, k.Sign);
        EXPECT_EQ(crypt, k.Crypt);
    }

    // The payload comes back still in Base64: the expected output is the element's text, not the
    // decoded bytes.
    const QByteArray soap = Response("envelopSubscriber", "<SOAP Encoding=\"Base64\">U09BUA==</SOAP>");
    QByteArray out;
    QString error;
    EXPECT_TRUE(TResponseManager().GetSoapFromXmlBuff(soap, int32_t(soap.size()), &out, error));
    EXPECT_EQ(out, QByteArray("U09BUA=="));
    // A null output pointer is reported as an internal error, even though the reply itself is
    // good.
    EXPECT_FALSE(TResponseManager().GetSoapFromXmlBuff(soap, int32_t(soap.size()), nullptr, error));
    EXPECT_EQ(error, QStringLiteral("Внутренняя ошибка"));
    EXPECT_FALSE(TResponseManager().GetSoapFromXmlBuff("x", 1, &out, error));
    EXPECT_EQ(error, QStringLiteral("Ошибка при получении Soap из xml-буфера"));
}

} // namespace
