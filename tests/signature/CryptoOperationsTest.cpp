/*
 * Runs the client's calls for listing, signing, verifying, attribute requests and envelopes
 * against a fake crypto service, and compares what the caller gets back with what the service
 * recorded. The fixture starts the service for each test, and its Host() and Port() are handed to
 * the calls. A test that needs an unusual reply queues it with ScriptNext before the call and
 * reads Requests() afterwards. An unchanged Connections() count proves that bad input was stopped
 * before the network. The last two tests do without the fixture: one dials a port nobody listens
 * on, the other starts the fake as a program of its own.
 */
#include "signature/dvnCryptoIMPL.h"
#include "tests/signature/CryptoTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>

namespace {

using fakecs::TReplyScript;

class CryptoOperations : public vgtest::TCryptoServiceTest {
protected:
    // The first identity: "Иванов Иван" of "ООО Лесоруб", password "1234".
    fakecs::TIdentity Ivanov() const { return Service.Identities().at(0); }

    // Signs with a fixed time, so the SigningTime in the request can be compared as text. Tests
    // that do not care about the signer's certificate leave info null, and a local object takes it
    // instead.
    bool Sign(const QString& id, const QString& password, const QByteArray& content, QByteArray& signature,
              QString& error, TCertificateInfo* info = nullptr)
    {
        TCertificateInfo local;
        return CSSignStream(id, password, content, EncodeDateTime(2024, 3, 5, 9, 7, 4), signature, info ? *info : local,
                            error, Host(), Port(), 10, 10);
    }
};

TEST_F(CryptoOperations, ListsTheCertificates)
{
    TArrayCertificateInfo list;
    QString error;
    ASSERT_TRUE(CSGetCertificateList(list, error, Host(), Port(), 10, 10)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    // A fatal check, because list[0] and list[1] are read below.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->IDCertificate, Ivanov().Id);
    EXPECT_EQ(list[0]->SubjectCountryName, QStringLiteral("BY"));
    // The dates are matched by form only, two digits, two digits and four, while the rest of the
    // text is fixed and anchored at both ends.
    const QRegularExpression display(
        QStringLiteral("^Иванов Иван \\(ООО Лесоруб\\) на период с \\d\\d\\.\\d\\d\\.\\d{4} по \\d\\d\\.\\d\\d\\.\\d{4} Тестовый УЦ$"));
    EXPECT_TRUE(display.match(list[0]->CertSubjectName()).hasMatch()) << list[0]->CertSubjectName().toStdString();
    // This certificate shows no organisation, so the period follows the name directly, without
    // empty brackets.
    EXPECT_TRUE(list[1]->CertSubjectName().startsWith(QStringLiteral("Петров Пётр на период с ")));
    const QList<fakecs::TRecordedRequest> requests = Service.Requests();
    // The whole listing takes a single request, however many certificates come back.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].Code, 0x61);
    EXPECT_EQ(requests[0].Type, QStringLiteral("privateKeysEnumeration"));
    EXPECT_EQ(requests[0].Children.value(QStringLiteral("KeyUsageMask")), QStringLiteral("0x80"));
}

TEST_F(CryptoOperations, SignThenVerifyTheSignatureUnchanged)
{
    const QByteArray content = "Ключ сессии 0123456789";
    QByteArray signature;
    QString error;
    TCertificateInfo signer;
    ASSERT_TRUE(Sign(Ivanov().Id, QStringLiteral("1234"), content, signature, error, &signer)) << error.toStdString();
    EXPECT_EQ(signer.SubjectCommonName, QStringLiteral("Иванов Иван"));
    EXPECT_FALSE(signature.isEmpty());
    const fakecs::TRecordedRequest sign = Service.Requests().last();
    EXPECT_EQ(sign.Children.value(QStringLiteral("Password")), QStringLiteral("1234"));
    // The parts of the time are written without leading zeros: 09:07:04 on 5 March becomes
    // 2024-3-5T9:7:4Z. The hour is not shifted either.
    EXPECT_EQ(sign.Children.value(QStringLiteral("SigningTime")), QStringLiteral("2024-3-5T9:7:4Z"));
    // The content travels as base64 inside the XML, and decoding it must give back the same bytes,
    // Cyrillic ones included.
    EXPECT_EQ(QByteArray::fromBase64(sign.Children.value(QStringLiteral("Content")).toLatin1()), content);

    TVerifyInfo verdict;
    TCertificateInfo info;
    ASSERT_TRUE(CSVerifySignature(content, signature, verdict, info, error, Host(), Port(), 10, 10))
        << error.toStdString();
    // The signature is sent exactly as Sign returned it. Encoding it a second time would make this
    // comparison fail.
    EXPECT_EQ(Service.Requests().last().Children.value(QStringLiteral("Signature")).toLatin1(), signature);
    EXPECT_TRUE(verdict.SignatureValid);
    EXPECT_TRUE(verdict.CertificateValid);
    EXPECT_GT(verdict.SigningDate, 0);
    EXPECT_EQ(info.IDCertificate, Ivanov().Id);

    // The call still returns true for a changed content: the result says that the exchange worked,
    // and the verdict says whether the signature holds. The verdict object is reused, so the false
    // below also shows that the earlier true was overwritten.
    ASSERT_TRUE(CSVerifySignature("changed", signature, verdict, info, error, Host(), Port(), 10, 10));
    EXPECT_FALSE(verdict.SignatureValid);
    EXPECT_EQ(verdict.SignatureValidDescription, QStringLiteral("Подпись не верна"));
}

TEST_F(CryptoOperations, FailuresKeepTheirOwnTexts)
{
    QByteArray signature;
    // The same string is reused for all the failures, so each comparison also shows that the
    // previous text was replaced and not extended.
    QString error;
    // The service's own text, without a prefix.
    EXPECT_FALSE(Sign(Ivanov().Id, QStringLiteral("4321"), "data", signature, error));
    EXPECT_EQ(error, QStringLiteral("Неверный пароль"));

    // An empty stream never reaches the service.
    const int before = Service.Connections();
    EXPECT_FALSE(Sign(Ivanov().Id, QStringLiteral("1234"), QByteArray(), signature, error));
    EXPECT_EQ(error, QStringLiteral("Ошибка при считывании потока"));
    TVerifyInfo verdict;
    TCertificateInfo info;
    EXPECT_FALSE(CSVerifySignature(QByteArray(), "MIIB", verdict, info, error, Host(), Port(), 10, 10));
    EXPECT_EQ(error, QStringLiteral("Ошибка при считывании потока"));
    // Nor does a password the writer cannot carry.
    EXPECT_FALSE(Sign(Ivanov().Id, QStringLiteral("12\x02" "34"), "data", signature, error));
    EXPECT_EQ(error, QStringLiteral("Ошибка подписи. "));
    EXPECT_EQ(Service.Connections(), before);

    // The reply arrives complete but cannot be parsed, so the error is about reading the XML and
    // not about the connection.
    Service.ScriptNext(TReplyScript::Document("not xml at all"));
    EXPECT_FALSE(Sign(Ivanov().Id, QStringLiteral("1234"), "data", signature, error));
    EXPECT_EQ(error, QStringLiteral("Ошибка при получении подписи и информации о сертификате из xml-буфера"));

    // An error report that carries no text gets the client's own message, so the user never sees
    // an empty error.
    Service.ScriptNext(TReplyScript::ErrorReport(QString()));
    EXPECT_FALSE(Sign(Ivanov().Id, QStringLiteral("1234"), "data", signature, error));
    EXPECT_EQ(error, QStringLiteral("НЕ удалось прочесть ошибку от CryptoService"));
}

TEST_F(CryptoOperations, ACarriageReturnOfTheServiceSurvives)
{
    // A signature ending in CR, written as a reference.
    Service.ScriptNext(TReplyScript::Document("<?xml version=\"1.0\"?><OperationResponse Type=\"sign\"><Certificate/>"
                                              "<Signature>TUlJQg==&#13;</Signature></OperationResponse>"));
    QString error;
    QByteArray signature;
    ASSERT_TRUE(Sign(Ivanov().Id, QStringLiteral("1234"), "data", signature, error)) << error.toStdString();
    EXPECT_EQ(signature, QByteArray("TUlJQg==\r"));
    // The service reads the request and closes without a reply. The verification fails, but the
    // request is recorded, which is all the check below needs.
    Service.ScriptNext(TReplyScript::Close());
    TVerifyInfo verdict;
    TCertificateInfo info;
    EXPECT_FALSE(CSVerifySignature("data", signature, verdict, info, error, Host(), Port(), 10, 10));
    EXPECT_EQ(error, QStringLiteral("НЕ удалось получить пакет от CryptoServise"));
    // It went back with its CR, not turned into a line feed.
    EXPECT_TRUE(Service.Requests().last().Xml.contains("<Signature>TUlJQg==&#13;</Signature>"));
}

TEST_F(CryptoOperations, CreatesAnAttributeCertificateRequest)
{
    for (bool withPublicKey : {false, true}) {
        SCOPED_TRACE(withPublicKey);
        Service.SetIapWithPublicKey(withPublicKey);
        QByteArray iap;
        // The old values show that both outputs are overwritten, including the one that has to end
        // up empty.
        QString sign = QStringLiteral("old"), crypt = QStringLiteral("old"), error;
        ASSERT_TRUE(CSCreateIAP("<soap/>", iap, sign, crypt, error, Host(), Port(), 10, 10)) << error.toStdString();
        EXPECT_EQ(iap, QByteArray("IAP:<soap/>"));
        EXPECT_FALSE(sign.isEmpty());
        // The second text is empty exactly when the service sends the public key: filled in the
        // first round, empty in the second.
        EXPECT_EQ(crypt.isEmpty(), withPublicKey);
        EXPECT_TRUE(error.isEmpty());
    }
    QByteArray iap;
    QString sign, crypt, error;
    EXPECT_FALSE(CSCreateIAP(QByteArray(), iap, sign, crypt, error, Host(), Port(), 10, 10));
    EXPECT_EQ(error, QStringLiteral("Ошибка при считывании потока"));
}

// The file operations read the whole file; a missing one fails before any connection.
TEST_F(CryptoOperations, FileVariantsSendTheFilesContent)
{
    QTemporaryDir dir;
    // The Cyrillic file name also checks that the path survives its conversion for the file
    // system.
    const QString file = dir.path() + QStringLiteral("/данные.xml");
    QFile f(file);
    // write() returns the number of bytes taken, and "<subscriber/>" has 13, so a short write
    // stops the test here.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("<subscriber/>") == 13);
    // Closing flushes QFile's buffer; until then the operations could read an empty file.
    f.close();
    const QString missing = dir.path() + QStringLiteral("/нет.xml");
    const TDateTime now = EncodeDateTime(2024, 3, 5, 9, 7, 4);

    QByteArray signature;
    TCertificateInfo signer;
    QString error;
    ASSERT_TRUE(TCryptoOperation(Host(), Port(), 10, 10)
                    .SignFile(Ivanov().Id, QStringLiteral("1234"), now, file, signature, signer, error))
        << error.toStdString();
    EXPECT_EQ(QByteArray::fromBase64(Service.Requests().last().Children.value(QStringLiteral("Content")).toLatin1()),
              QByteArray("<subscriber/>"));
    EXPECT_EQ(signer.IDCertificate, Ivanov().Id);

    QByteArray iap;
    QString sign, crypt;
    ASSERT_TRUE(TCryptoOperation(Host(), Port(), 10, 10).CreateIAPFromFile(file, iap, sign, crypt, error))
        << error.toStdString();
    EXPECT_EQ(iap, QByteArray("IAP:<subscriber/>"));
    EXPECT_FALSE(sign.isEmpty());

    // Counted after the two successful calls, so the three calls with the missing file must add
    // nothing.
    const int before = Service.Connections();
    QByteArray soap;
    const QString notFound = QStringLiteral("Файл ") + missing + QStringLiteral(" не найден");
    EXPECT_FALSE(TCryptoOperation(Host(), Port(), 10, 10)
                     .SignFile(Ivanov().Id, QStringLiteral("1234"), now, missing, signature, signer, error));
    EXPECT_EQ(error, notFound);
    EXPECT_FALSE(TCryptoOperation(Host(), Port(), 10, 10).CreateIAPFromFile(missing, iap, sign, crypt, error));
    EXPECT_EQ(error, notFound);
    EXPECT_FALSE(TCryptoOperation(Host(), Port(), 10, 10)
                     .EnvelopSubscriberFile(Ivanov().Id, QStringLiteral("1234"), now, missing, soap, error));
    EXPECT_EQ(error, notFound);
    EXPECT_EQ(Service.Connections(), before);

    ASSERT_TRUE(TCryptoOperation(Host(), Port(), 10, 10)
                    .EnvelopSubscriberFile(Ivanov().Id, QStringLiteral("1234"), now, file, soap, error))
        << error.toStdString();
    // The sender is the id of the signing certificate, and the file's content sits in the envelope
    // unchanged.
    EXPECT_EQ(soap, "<Envelope Sender=\"" + Ivanov().Id.toLatin1() + "\"><subscriber/></Envelope>");
}

TEST_F(CryptoOperations, EnvelopesTheSubscriberData)
{
    const TDateTime now = EncodeDateTime(2024, 3, 5, 9, 7, 4);
    QByteArray soap;
    // A successful call has to clear the text left by an earlier failure.
    QString error = QStringLiteral("old");
    ASSERT_TRUE(TCryptoOperation(Host(), Port(), 10, 10)
                    .EnvelopSubscriberStream(Ivanov().Id, QStringLiteral("1234"), now, "<s/>", soap, error))
        << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(soap, "<Envelope Sender=\"" + Ivanov().Id.toLatin1() + "\"><s/></Envelope>");
    const fakecs::TRecordedRequest request = Service.Requests().last();
    EXPECT_EQ(request.Code, 0x64);
    EXPECT_EQ(request.Type, QStringLiteral("envelopSubscriber"));
    // The lists are compared in order, so the elements must not only be present but also follow
    // each other in this sequence.
    EXPECT_EQ(request.ChildNames, QList<QString>({QStringLiteral("CertificateId"), QStringLiteral("Password"),
                                                  QStringLiteral("SigningTime"), QStringLiteral("Subscriber")}));
    EXPECT_EQ(request.Children.value(QStringLiteral("SigningTime")), QStringLiteral("2024-3-5T9:7:4Z"));

    const struct {
        const char* Name;
        QString Password;
        QByteArray Data;
        QString Text;
    } failures[] = {
        {"the service's refusal, unprefixed", QStringLiteral("4321"), "<s/>", QStringLiteral("Неверный пароль")},
        {"an empty stream", QStringLiteral("1234"), QByteArray(), QStringLiteral("Ошибка при считывании потока")},
        // The request writer refuses a character XML cannot carry: the operation's prefix.
        {"a request that cannot be written", QStringLiteral("12\x02"), "<s/>", QStringLiteral("Ошибка envelop subscriber. ")},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.Name);
        // Set again before each case, so the check after the call shows that a failure leaves the
        // caller's buffer untouched.
        soap = "kept";
        EXPECT_FALSE(TCryptoOperation(Host(), Port(), 10, 10)
                         .EnvelopSubscriberStream(Ivanov().Id, c.Password, now, c.Data, soap, error));
        EXPECT_EQ(error, c.Text);
        EXPECT_EQ(soap, "kept");
    }
}

TEST(CryptoOperationsDown, AServiceThatIsNotRunning)
{
    // Has to live until the call is over: its bound socket keeps another server from taking the
    // port.
    const vgtest::TRefusingPort refusing;
    const int port = refusing.Port();
    // The port stays 0 when no socket could be bound, and the call would then test nothing useful.
    ASSERT_GT(port, 0);
    TArrayCertificateInfo list;
    QString error;
    EXPECT_FALSE(CSGetCertificateList(list, error, QStringLiteral("127.0.0.1"), port, 10, 10));
    EXPECT_EQ(error, QStringLiteral("Winsock НЕ удалось установить связь с CryptoServise"));
    EXPECT_TRUE(list.empty());
}

TEST(CryptoServiceProgram, ListsOverItsPort)
{
    QProcess program;
    // Port 0 lets the system choose a free port, so parallel runs do not collide. The program
    // reports the chosen one in its first line.
    program.start(qEnvironmentVariable("VG_BINARY_DIR") + QStringLiteral("/fakes/cryptoservice/fake-cryptoservice"),
                  {QStringLiteral("--port"), QStringLiteral("0")});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Output may arrive in pieces, and waitForReadyRead() returns on any of them. The loop goes on
    // until a whole line is there, since half a line could cut the port number short.
    while (!program.canReadLine())
        ASSERT_TRUE(program.waitForReadyRead(20000)) << program.readAllStandardError().toStdString();
    const QString line = QString::fromUtf8(program.readLine()).trimmed();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^fake-cryptoservice listening on 127\\.0\\.0\\.1:(\\d+)$")).match(line);
    ASSERT_TRUE(m.hasMatch()) << line.toStdString();
    TArrayCertificateInfo list;
    QString error;
    // Not a fatal check, so that the program is still stopped below when the listing fails.
    EXPECT_TRUE(CSGetCertificateList(list, error, QStringLiteral("127.0.0.1"), m.captured(1).toInt(), 10, 10))
        << error.toStdString();
    EXPECT_EQ(list.size(), 2u);
    program.terminate();
    // Waiting for the end first means that readAll() also gets what the program prints while it
    // shuts down.
    EXPECT_TRUE(program.waitForFinished(10000));
    const QByteArray output = program.readAll();
    EXPECT_FALSE(output.contains("1234"));   // no password on the console
}

} // namespace
