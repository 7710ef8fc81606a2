// Certificate descriptions of certificates made with OpenSSL at test time.
#include "platform/DateTime.h"
#include "signature/Wcrypt2Errors.h"
#include "signature/krxSSVCore.h"
#include "tests/signature/SignatureTestSupport.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>

using namespace sigtest;
using ::testing::HasSubstr;

namespace {

// gtest builds a new fixture object for each test, so Signer starts fresh every time while the key
// pair is reused through SharedKey().
class CertInfoTest : public ::testing::Test {
protected:
    // Makes a certificate from the template with the shared key and reads it back through the code
    // under test. An exception from the reader passes through to the caller, which the bad
    // extension case below relies on.
    TCertInfo Describe(const TCertTemplate& cert)
    {
        TCertInfo info;
        Signer.GetCertificateInfoFromStream(MakeCertificate(cert, Key.get()), info);
        return info;
    }

    // The local static is made on the first call and kept until the process ends, so key
    // generation is paid for once and the tests of this fixture share one key. A test must not
    // alter it.
    static TKey SharedKey()
    {
        static TKey key = NewKey();
        return key;
    }

    TKey Key = SharedKey();
    TSimpleSignVerify Signer;
};

TEST_F(CertInfoTest, CertNameTakesOwnerSurnameAndIssuer)
{
    // The rows set no validity, so these dates are the defaults of TCertTemplate. Changing those
    // defaults changes this text.
    const QString period = " на период с 01.01.2026 по 31.12.2027 выдан ";
    const struct {
        QList<TNamePart> Subject;
        QList<TNamePart> Issuer;
        QString Expected;
    } rows[] = {
        // An organisation is the owner; the person goes before it.
        {{{"CN", "Иванов Иван"}, {"O", "ООО Лес"}, {"SN", "Иванов"}, {"name", "Иван"}},
         {{"CN", "УЦ"}, {"O", "Удостоверяющий центр"}},
         "Иванов Иван (ООО Лес)" + period + "Удостоверяющий центр"},
        // The common name equals surname and name, case and outer blanks aside.
        {{{"CN", " иванов ИВАН "}, {"SN", "Иванов "}, {"name", " Иван"}}, {{"CN", "УЦ"}},
         " иванов ИВАН " + period + "УЦ"},
        // Without a surname the common name stands in for it.
        {{{"CN", "Иванов Иван"}, {"name", "Иван"}}, {{"CN", "УЦ"}}, "Иванов Иван Иван (Иванов Иван)" + period + "УЦ"},
        {{{"CN", "Петров"}}, {{"CN", "УЦ"}}, "Петров  (Петров)" + period + "УЦ"},
    };
    // The rows also fix the issuer part: the first issuer has both CN and O and the O is shown,
    // while the others have a CN alone and that is used. In the last row the empty name still
    // leaves its separating blank, hence the two blanks in "Петров  (Петров)".
    for (const auto& row : rows) {
        TCertTemplate cert;
        cert.Subject = row.Subject;
        cert.Issuer = row.Issuer;
        EXPECT_EQ(Describe(cert).CertName, row.Expected);
    }
}

TEST_F(CertInfoTest, DescribesNamesExtensionsKeyAndValidity)
{
    TCertTemplate cert;
    // The order here is the order expected in the texts below. The short names differ from
    // OpenSSL's in places: ST comes out as S, GN as G, title as T, and name appears as its bare
    // OID 2.5.4.41.
    cert.Subject = {{"C", "BY"},         {"ST", "Минская"}, {"L", "Минск"},   {"street", "ул. Лесная, 1"},
                    {"O", "ООО Лес"},    {"OU", "Отдел"},   {"title", "Директор"}, {"SN", "Иванов"},
                    {"GN", "Иван"},      {"name", "Иван"},  {"CN", "Иванов Иван"},
                    {"emailAddress", "ivanov@example.org"}};
    cert.Issuer = {{"C", "BY"}, {"CN", "Корневой УЦ"}};
    cert.Serial = QByteArray("\x02\x01", 2);
    // The first two extensions are expected among the subject's lines, the other two among the
    // extensions. The second also changes its OID and is shown as the hex of its whole DER value:
    // 0c is the UTF8String tag and 18 the length, 24 bytes for 12 Cyrillic letters.
    cert.Extensions = {{"1.3.6.1.4.1.12656.104.3", Utf8StringDer("190000001")},
                       {"1.3.6.1.4.1.12656.113.1", Utf8StringDer("Доверенность")},
                       {"2.5.29.15", KeyUsageDer()},
                       {"1.2.3.4.5", QByteArray("\x04\x01\xff", 3)}};
    const TCertInfo info = Describe(cert);

    EXPECT_EQ(info.SubjectX500String(), "C=BY\r\nS=Минская\r\nL=Минск\r\nSTREET=ул. Лесная, 1\r\nO=ООО Лес\r\n"
                                        "OU=Отдел\r\nT=Директор\r\nSN=Иванов\r\nG=Иван\r\n2.5.4.41=Иван\r\n"
                                        "CN=Иванов Иван\r\nE=ivanov@example.org\r\n");
    EXPECT_EQ(info.SubjectOIDString(),
              "2.5.4.6=BY\r\n2.5.4.8=Минская\r\n2.5.4.7=Минск\r\n2.5.4.9=ул. Лесная, 1\r\n2.5.4.10=ООО Лес\r\n"
              "2.5.4.11=Отдел\r\n2.5.4.12=Директор\r\n2.5.4.4=Иванов\r\n2.5.4.42=Иван\r\n2.5.4.41=Иван\r\n"
              "2.5.4.3=Иванов Иван\r\n1.2.840.113549.1.9.1=ivanov@example.org\r\n"
              "1.3.6.1.4.1.12656.104.3=190000001\r\n"
              "1.3.6.1.4.1.12156.2.2.2.1=0c 18 d0 94 d0 be d0 b2 d0 b5 d1 80 d0 b5 d0 bd d0 bd d0 be d1 81 d1 82 d1 8c\r\n");
    EXPECT_EQ(info.SubjectString, info.SubjectOIDString());
    EXPECT_EQ(info.ExtensionsOIDString(), "2.5.29.15=Digital Signature, Non Repudiation\r\n1.2.3.4.5=04 01 ff\r\n");
    EXPECT_EQ(info.IssuerOIDString(), "2.5.4.6=BY\r\n2.5.4.3=Корневой УЦ\r\n");
    // Unlike IssuerOIDString(), this field has no CRLF after its last line, whereas SubjectString
    // above keeps it.
    EXPECT_EQ(info.IssuerString, "2.5.4.6=BY\r\n2.5.4.3=Корневой УЦ");
    EXPECT_EQ(info.IssuerX500String(), "C=BY\r\nCN=Корневой УЦ\r\n");
    EXPECT_EQ(info.SerialNumber, "0102"); // least significant byte first
    EXPECT_DOUBLE_EQ(info.ValidFrom, EncodeDateTime(2026, 1, 1, 8, 30, 0));
    EXPECT_DOUBLE_EQ(info.ValidTo, EncodeDateTime(2027, 12, 31, 23, 59, 59));
    EXPECT_EQ(info.PublicKey.size(), 2 * info.PublicKeyLength);
    EXPECT_GT(info.PublicKeyLength, 128);
}

TEST_F(CertInfoTest, SerialKeepsTheSignOctetAndDigestCoversTheWholeKeyInfo)
{
    TCertTemplate cert;
    // The top bit of 80 is set, so DER puts 00 in front to keep the number positive. The content
    // octets 00 80 01 read backwards give "018000".
    cert.Serial = QByteArray("\x80\x01", 2); // encoded with a leading 00
    const TCertInfo info = Describe(cert);
    EXPECT_EQ(info.SerialNumber, "018000");

    // The digest a reader nobody here wrote gives for the DER SubjectPublicKeyInfo.
    QTemporaryDir dir;
    ASSERT_TRUE(WriteFile(dir.path() + "/key.pem", PublicKeyPem(Key.get())));
    QProcess sh;
    // With sh -c the first argument after the script becomes $0, so the path is passed as data and
    // needs no quoting of its own inside the script text.
    sh.start("sh", {"-c", "openssl pkey -pubin -in \"$0\" -outform DER | openssl sha1 -r", dir.path() + "/key.pem"});
    ASSERT_TRUE(sh.waitForFinished(30000));
    // The -r form prints the digest first and a blank after it, so section 0 is the digest. It is
    // raised to upper case to match the form of PublicKeySHA1.
    const QString digest = QString::fromLatin1(sh.readAllStandardOutput()).section(' ', 0, 0).toUpper();
    // Guards the comparison below: if openssl printed nothing, two empty strings would count as
    // equal.
    EXPECT_EQ(digest.size(), 40);
    EXPECT_EQ(info.PublicKeySHA1, digest);
}

TEST_F(CertInfoTest, ClearKeepsSubjectIssuerSigningTimeAndProviderType)
{
    TCertInfo info = Describe({});
    // Both fields get values other than zero, so that surviving Clear() can be told from being
    // reset.
    info.SigningTime = 46000.5;
    info.ProviderType = 1011;
    const QString subject = info.SubjectString, issuer = info.IssuerString;
    info.Clear();
    EXPECT_EQ(info.SubjectString, subject);
    EXPECT_EQ(info.IssuerString, issuer);
    EXPECT_EQ(info.SigningTime, 46000.5);
    EXPECT_EQ(info.ProviderType, 1011u);
    EXPECT_TRUE(info.CertRawData().isEmpty());
    EXPECT_TRUE(info.CertName.isEmpty());
    EXPECT_TRUE(info.SubjectOIDString().isEmpty());
    EXPECT_EQ(info.ValidFrom, 0);
}

TEST_F(CertInfoTest, ListBackedTextsReadLinesEndedByCrLf)
{
    TCertInfo info;
    // A last line without CRLF gains one, a text already ended by CRLF gets no second one, and an
    // empty text stays empty instead of turning into a blank line.
    info.SetExtensionsOIDString("a=1\r\nb=2");
    EXPECT_EQ(info.ExtensionsOIDString(), "a=1\r\nb=2\r\n");
    info.SetExtensionsOIDString("a=1\r\n");
    EXPECT_EQ(info.ExtensionsOIDString(), "a=1\r\n");
    info.SetExtensionsOIDString("");
    EXPECT_EQ(info.ExtensionsOIDString(), "");
}

TEST_F(CertInfoTest, OIDTranslation)
{
    EXPECT_EQ(TranslateCertOID("1.3.6.1.4.1.12656.113.4.2"), "1.3.6.1.4.1.12156.2.2.2.5");
    EXPECT_EQ(TranslateCertOID("1.2.643.6.3.1.2.3"), "1.2.643.6.3.1.2.1");
    // An OID without a translation comes back unchanged. This one begins with the characters of
    // "...113.4", so it also shows that a shared beginning is not enough for a match.
    EXPECT_EQ(TranslateCertOID("1.3.6.1.4.1.12656.113.44"), "1.3.6.1.4.1.12656.113.44");
}

TEST_F(CertInfoTest, BadDerAndMissingFilesRaise)
{
    TCertInfo info;
    // Three ways to fail: no bytes at all, a SEQUENCE that announces three content bytes but has
    // two, and plain text. All of them must end in the same error code.
    for (const QByteArray& bad : {QByteArray(), QByteArray("\x30\x03\x02\x01", 4), QByteArray("garbage")}) {
        try {
            Signer.GetCertificateInfoFromStream(bad, info);
            ADD_FAILURE() << "no error";
        } catch (const ECryptoError& e) {
            EXPECT_EQ(e.ErrorCode, 0x80092002u);
            EXPECT_EQ(e.ErrorMessage, "CRYPT_E_BAD_ENCODE");
        }
    }
    // A text extension whose value is no string.
    TCertTemplate cert;
    // The value is a well-formed OCTET STRING, so the error must come from turning it into text
    // and not from broken DER.
    cert.Extensions = {{"1.3.6.1.4.1.12656.5.3", QByteArray("\x04\x01\x00", 3)}};
    EXPECT_THROW(Describe(cert), ECryptoError);

    const QString missing = "/nonexistent/сертификат.cer";
    try {
        Signer.GetCertificateInfoFromFile(missing, info);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        // The message carries the path as it was passed, Cyrillic letters included.
        EXPECT_EQ(e.Message(),
                  "Выполнение операции невозможно, т.к. файл /nonexistent/сертификат.cer используется другим процессом.");
    }

    QTemporaryDir dir;
    // The bytes are kept so that the file read can be compared with them exactly. The same info
    // object has been through the failed calls above and must still be filled correctly.
    const QByteArray der = MakeCertificate({}, Key.get());
    ASSERT_TRUE(WriteFile(dir.path() + "/c.cer", der));
    Signer.GetCertificateInfoFromFile(dir.path() + "/c.cer", info);
    EXPECT_EQ(info.CertRawData(), der);
}

} // namespace
