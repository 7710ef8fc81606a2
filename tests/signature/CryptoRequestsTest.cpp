/*
 * Checks what the program sends to the crypto service and the helpers behind it: framed XML
 * requests, date texts and Base64. A TRequestsCreatorForCS builds one request into its buffer;
 * Document checks the 5-byte header and strips it, and Golden produces the text the rest must
 * equal byte for byte. The expectations therefore fix element order, escaping and the final line
 * break, not just the meaning of the XML.
 */
#include "platform/Exception.h"
#include "signature/dvnRequestsCreator.h"
#include "signature/dvnWinsockNetworkManager.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QByteArray Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The document of a frame, after checking that the length field describes it.
std::string Document(const TRequestsCreatorForCS& creator, uint8_t code)
{
    const QByteArray frame = creator.BufferForPackage();
    EXPECT_EQ(creator.SizeBufferForPackage(), frame.size());
    EXPECT_GE(frame.size(), 5);
    EXPECT_EQ(uint8_t(frame[0]), code);
    // The length is little-endian in bytes 1 to 4 and excludes the header: 2C 01 00 00 gives 0x2C
    // + 0x01 * 256 = 300, for a frame of 305 bytes. The uint8_t casts stop bytes above 0x7F from
    // being sign-extended, and the top byte is widened first because shifting it as an int could
    // overflow.
    const uint32_t n = uint8_t(frame[1]) | uint8_t(frame[2]) << 8 | uint8_t(frame[3]) << 16 |
                       uint32_t(uint8_t(frame[4])) << 24;
    // Widened before adding, so a length near the 32-bit limit cannot wrap round and match by
    // accident.
    EXPECT_EQ(int64_t(n) + 5, frame.size());
    return frame.mid(5).toStdString();
}

// The writer ends the document with a line break.
std::string Golden(const QByteArray& body)
{
    return (Declaration + body + "\n").toStdString();
}

TEST(CryptoRequests, CertificateListsInOrder)
{
    const struct {
        // Pointers to members let one loop drive the three builders. They share code 0x61 and the
        // document, and differ in the key usage mask.
        void (TRequestsCreatorForCS::*Build)();
        const char* Mask;
    } lists[] = {{&TRequestsCreatorForCS::CreateBufForSignCertificateList, "0x80"},
                 {&TRequestsCreatorForCS::CreateBufForAllCertificateList, "0xFF"},
                 {&TRequestsCreatorForCS::CreateBufForCryptCertificateList, "0x08"}};
    for (const auto& l : lists) {
        TRequestsCreatorForCS creator;
        (creator.*l.Build)();
        EXPECT_EQ(Document(creator, 0x61),
                  Golden("<OperationRequest Type=\"privateKeysEnumeration\"><KeyUsageMask>" + QByteArray(l.Mask) +
                         "</KeyUsageMask><Restrictions>valid</Restrictions><ReturnCertType>xml</ReturnCertType>"
                         "</OperationRequest>"));
    }
}

TEST(CryptoRequests, SignEscapesAndKeepsThePassword)
{
    const TDateTime at = EncodeDateTime(2024, 3, 5, 9, 7, 4);
    // An empty password still writes its element, as <Password/>. A carriage return must go out as
    // &#13;, since an XML reader would turn a bare one into a line feed and the password would
    // change.
    const struct {
        QString Password;
        QByteArray Written;
    } cases[] = {
        {QStringLiteral("a<b&c"), "<Password>a&lt;b&amp;c</Password>"},
        {QString(), "<Password/>"},
        {QStringLiteral("пароль"), "<Password>пароль</Password>"},
        // A character the code page lacks becomes "?", as it does for the key's ANSI password.
        {QStringLiteral("ключ✓"), "<Password>ключ?</Password>"},
        {QStringLiteral("a\rb"), "<Password>a&#13;b</Password>"},
    };
    for (const auto& c : cases) {
        TRequestsCreatorForCS creator;
        EXPECT_TRUE(creator.CreateBufForSignString(QStringLiteral("A&B"), c.Password, at, QStringLiteral("QUJD")));
        EXPECT_EQ(Document(creator, 0x62),
                  Golden("<OperationRequest Type=\"sign\"><CertificateId>A&amp;B</CertificateId>" + c.Written +
                         "<SigningTime>2024-3-5T9:7:4Z</SigningTime><Content>QUJD</Content>"
                         "<ReturnCertType>xml</ReturnCertType></OperationRequest>"));
    }
}

TEST(CryptoRequests, AControlCharacterIsRefusedNotDropped)
{
    TRequestsCreatorForCS creator;
    // The \x escape ends at "s", which is no hex digit, so the password is "pa", U+0001, "ss". XML
    // 1.0 cannot express that character even as a reference; dropping it would send a different
    // password, hence the exception.
    EXPECT_THROW(creator.CreateBufForSignString(QStringLiteral("id"), QStringLiteral("pa\x01ss"), 0, QStringLiteral("QQ==")),
                 Exception);
    // After the exception no partly built frame is left to be sent.
    EXPECT_EQ(creator.SizeBufferForPackage(), 0);
}

TEST(CryptoRequests, VerifySendsTheSignatureWhole)
{
    TRequestsCreatorForCS creator;
    // The line break inside must survive: CR is written as a reference and LF as itself, and
    // nothing is trimmed.
    const QByteArray signature = "MIIB+/==\r\nAB";
    EXPECT_TRUE(creator.CreateBufForVerifySignature(QStringLiteral("QUJD"), signature));
    EXPECT_EQ(Document(creator, 0x63),
              Golden("<OperationRequest Type=\"verify\"><Content>QUJD</Content>"
                     "<Signature>MIIB+/==&#13;\nAB</Signature><ReturnCertType>xml</ReturnCertType>"
                     "</OperationRequest>"));
}

TEST(CryptoRequests, EnvelopeAndIapCarryTheirEncoding)
{
    TRequestsCreatorForCS iap;
    EXPECT_TRUE(iap.CreateBufForCreateIapString(QStringLiteral("U09BUA==")));
    EXPECT_EQ(Document(iap, 0x65), Golden("<OperationRequest Type=\"createIAP\">"
                                    "<SOAP Encoding=\"Base64\">U09BUA==</SOAP></OperationRequest>"));
    // The envelope request carries the subscriber data under the same Encoding attribute, plus the
    // id, password and time that the IAP request does without.
    TRequestsCreatorForCS envelope;
    EXPECT_TRUE(envelope.CreateBufForEnvelopSubscriberString(QStringLiteral("id"), QStringLiteral("p"),
                                                             EncodeDateTime(2030, 12, 31, 23, 59, 58),
                                                             QStringLiteral("U1VC")));
    EXPECT_EQ(Document(envelope, 0x64),
              Golden("<OperationRequest Type=\"envelopSubscriber\"><CertificateId>id</CertificateId>"
                     "<Password>p</Password><SigningTime>2030-12-31T23:59:58Z</SigningTime>"
                     "<Subscriber Encoding=\"Base64\">U1VC</Subscriber></OperationRequest>"));
}

TEST(CryptoTime, SigningTimeTexts)
{
    TTimeManager t;
    // The 900 milliseconds are cut off, not rounded up to second 5.
    EXPECT_EQ(t.FormattedTimeForCS(EncodeDateTime(2024, 3, 5, 9, 7, 4, 900)), QStringLiteral("2024-3-5T9:7:4Z"));
    // Times outside 2000-1-1T0:0:0 to 2127-12-31T23:59:59 are moved to the nearer limit; here one
    // second too early becomes the lower one. The upper limit itself passes unchanged.
    EXPECT_EQ(t.FormattedTimeForCS(EncodeDateTime(1999, 12, 31, 23, 59, 59)), QStringLiteral("2000-1-1T0:0:0Z"));
    EXPECT_EQ(t.FormattedTimeForCS(EncodeDateTime(2130, 6, 1, 12, 0, 0)), QStringLiteral("2127-12-31T23:59:59Z"));
    EXPECT_EQ(t.FormattedTimeForCS(EncodeDateTime(2127, 12, 31, 23, 59, 59)), QStringLiteral("2127-12-31T23:59:59Z"));
    EXPECT_EQ(t.ConvertWithoutColon(EncodeDateTime(2024, 3, 5, 9, 7, 4)), QStringLiteral("2024-3-5T9_7_4Z"));
    // This variant does not apply the limits, so 1999 stays 1999.
    EXPECT_EQ(t.ConvertWithoutColon(EncodeDateTime(1999, 1, 2, 3, 4, 5)), QStringLiteral("1999-1-2T3_4_5Z"));
}

TEST(CryptoTime, ReplyDateTexts)
{
    TTimeManager t;
    const struct {
        const char* Text;
        // Describes the date part alone: a time after "T" is read when present, without being
        // named in the format. Padding is optional, and an empty text gives 0, not an exception.
        const char* Format;
        TDateTime Expected;
    } cases[] = {
        {"2024-03-05T10:20:30Z", "yyyy-mm-dd", EncodeDateTime(2024, 3, 5, 10, 20, 30)},
        {"2024-3-5T9:7:4Z", "yyyy-mm-dd", EncodeDateTime(2024, 3, 5, 9, 7, 4)},
        {"2024-03-05", "yyyy-mm-dd", EncodeDate(2024, 3, 5)},
        {"05-03-2024", "dd-mm-yyyy", EncodeDate(2024, 3, 5)},
        {"31-12-2024", "dd-mm-yyyy", EncodeDate(2024, 12, 31)},
        {"", "yyyy-mm-dd", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(t.ConvertDateTimeStringToTDateTime(QString::fromLatin1(c.Text), QString::fromLatin1(c.Format)),
                         c.Expected)
            << c.Text;
    // "05-03-2024" is a good date under dd-mm-yyyy above; here it fails because the format puts
    // the year first. The last entry has a correct date and fails on hour 25.
    for (const char* bad : {"2024-13-01", "05-03-2024", "2024/03/05", "yesterday", "2024-03-05T25:00:00Z"})
        EXPECT_THROW(t.ConvertDateTimeStringToTDateTime(QString::fromLatin1(bad), QStringLiteral("yyyy-mm-dd")),
                     Exception)
            << bad;
}

TEST(CryptoBase64, EncodesAndDecodes)
{
    TBase64Converter b;
    QString text, error;
    // The explicit length 3 keeps the zero byte, at which a plain C string would end. FF FE 00
    // splits into the 6-bit values 63, 63, 56, 0, which are "//4A".
    const struct {
        QByteArray In;
        const char* Out;
    } cases[] = {{"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {QByteArray("\xff\xfe\x00", 3), "//4A"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(b.EncodeMemoryStreamToBase64(c.In, text, error));
        EXPECT_EQ(text, QString::fromLatin1(c.Out));
        EXPECT_TRUE(error.isEmpty());
        QByteArray back;
        EXPECT_TRUE(b.DecodeMemoryStreamFromBase64(c.Out, back, error));
        EXPECT_EQ(back, c.In);
    }
    // This overload returns UTF-16 units with a terminating zero, so two input bytes give five
    // elements.
    QList<char16_t> z;
    EXPECT_TRUE(b.EncodePointerToBase64("ab", 2, z, error));
    EXPECT_EQ(z, (QList<char16_t>{u'Y', u'W', u'I', u'=', u'\0'}));

    // Empty input counts as a failure, not as an empty text.
    EXPECT_FALSE(b.EncodeMemoryStreamToBase64(QByteArray(), text, error));
    EXPECT_EQ(error, QStringLiteral("Ошибка при считывании потока"));

    // Line breaks, blanks and other strangers are skipped.
    QByteArray back;
    // Without the strangers this is "YWJj" followed by "YQ==", that is "abc" and "a".
    EXPECT_TRUE(b.DecodeMemoryStreamFromBase64("YW\r\nJj Y\tQ==", back, error));
    EXPECT_EQ(back, QByteArray("abca"));
}

TEST(CryptoBase64, Files)
{
    QTemporaryDir dir;
    TBase64Converter b;
    QString text, error;
    const QString missing = dir.filePath(QStringLiteral("нет.bin"));
    EXPECT_FALSE(b.EncodeFileToBase64(missing, text, error));
    EXPECT_EQ(error, QStringLiteral("Файл ") + missing + QStringLiteral(" не найден"));
    QFile f(dir.filePath(QStringLiteral("a.bin")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
    // Closing flushes QFile's buffer; until then the encoder might find the file empty.
    f.close();
    EXPECT_TRUE(b.EncodeFileToBase64(f.fileName(), text, error));
    EXPECT_EQ(text, QStringLiteral("YWJj"));
}

} // namespace
