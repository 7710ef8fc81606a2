// The login service client and the three login threads, against the fake exchange.
#include "LoginTestSupport.h"

#include "components/LoginIntf.h"
#include "soap/SoapClient.h"
#include "components/krxClientLoginThread.h"
#include "components/krxClientLoginThreadDS.h"
#include "components/krxClientLoginThreadIDCard.h"

#include <gmock/gmock.h>

using namespace logintest;
using ::testing::ElementsAre;

namespace {

// What a login thread handed back.
struct TOutcome {
    // Counted rather than flagged, so that a thread calling back twice, or calling both callbacks,
    // shows as a sum other than 1.
    int Sends = 0;
    int Errors = 0;
    QString SessionKey;
    int TraderID = 0, FirmID = 0, Role = 0;
    QString ErrorText;
    // Starts at a value that no test expects. Several cases expect code 0, so a zero here would
    // let an error callback that never ran pass for one that reported 0.
    int ErrorCode = -99;
    bool Done() const { return Sends + Errors > 0; }
};

// What the tests hand to a thread through its input callback. The defaults form a sign-in that the
// fake accepts, so a case changes just the field it is about.
struct TInputs {
    QString Login = QStringLiteral("trader5");
    QString Password = QStringLiteral("demo");
    QString SoftwareID = QStringLiteral("{8F2C1D7E-4A3B-4C5D-9E6F-112233445566}");
    QString Version = QStringLiteral("2.3.4.5");
    // Empty until SetUp fills it. Assigning `In = {}` empties it again, so a test that resets the
    // inputs must set the address anew.
    QString LoginURL;
    TContainerInfoPtr Container;
};

class LoginThreadTest : public LoginFakeTest {
public:
    void SetUp() override
    {
        // The base starts the fake exchange, so it runs before the address is read.
        LoginFakeTest::SetUp();
        In.LoginURL = Fake.LoginAddress();
    }

    // The callback writes into the fixture through `this`, so the fixture must outlive the thread.
    // Finish and the base's TearDown wait for the workers for that reason.
    TSendDataToLoginComponenent Send()
    {
        return [this](const QString& key, int trader, int firm, int role) {
            ++Out.Sends;
            Out.SessionKey = key;
            Out.TraderID = trader;
            Out.FirmID = firm;
            Out.Role = role;
        };
    }
    TSendErrorToLoginComponent Error()
    {
        // Keeps the text and the code apart: the tests compare both, since different failures may
        // share code 0 and differ in their text alone.
        return [this](const Exception& e, int code) {
            ++Out.Errors;
            Out.ErrorText = e.Message();
            Out.ErrorCode = code;
        };
    }

    void RunPassword()
    {
        // The pointer is not kept. The end of the thread is seen through its callbacks and through
        // TWorkerThread's own count of workers, not through the object.
        new TClienLoginThread(
            nullptr, Attempt,
            [this](QString& l, QString& p, QString& s, QString& v, QString& u, QString& px, QString& pu, QString& pp) {
                // The inputs are returned by writing to the references. The last three are
                // cleared, so this sign-in runs with them empty.
                l = In.Login, p = In.Password, s = In.SoftwareID, v = In.Version, u = In.LoginURL;
                px.clear(), pu.clear(), pp.clear();
            },
            Send(), Error());
        Finish();
    }

    // Needs In.Container set beforehand; a null one makes the thread report an error before it
    // calls the service. An empty factory is allowed too and leaves the thread with the library's
    // own signing component.
    void RunDS(const TSignVerifyFactory& signer)
    {
        new TClienLoginThreadDS(
            nullptr, Attempt,
            [this](TContainerInfoPtr& c, QString& p, QString& s, QString& v, QString& u, QString&, QString&,
                   QString&) { c = In.Container, p = In.Password, s = In.SoftwareID, v = In.Version, u = In.LoginURL; },
            Send(), Error(), signer);
        Finish();
    }

    // Takes neither login, password nor container from In: the input callback of this thread has
    // no place for them.
    void RunIDCard(const TSignVerifyFactory& signer)
    {
        new TClienLoginThreadIDCard(
            nullptr, Attempt,
            [this](QString& s, QString& v, QString& u, QString&, QString&, QString&) {
                s = In.SoftwareID, v = In.Version, u = In.LoginURL;
            },
            Send(), Error(), signer);
        Finish();
    }

    // The ASSERT lines return from Finish alone, not from the test that called it. Tests therefore
    // check Out.Sends again before they rely on the results.
    void Finish()
    {
        ASSERT_TRUE(WaitFor([this] { return Out.Done(); }));
        // A callback may come before its thread has ended. Waiting for the thread as well means a
        // following run, or the reading of data the worker wrote, does not overlap with it.
        ASSERT_TRUE(TWorkerThread::WaitForAll(10000));
        EXPECT_EQ(Out.Sends + Out.Errors, 1);
    }

    // Text of one member of the AuthorisationData part in the latest call of the operation. The
    // two markers in angle brackets keep "never called" and "called without this member" apart in
    // a failure message, and neither can be mistaken for an empty value.
    QString SentMember(const QString& operation, const QString& member) const
    {
        // The list stays in a local while the pointers taken from its last message are in use.
        const QList<fake::TCall> calls = Fake.CallsOf(operation);
        if (calls.isEmpty())
            return QStringLiteral("<no call>");
        const TSoapNode* auth = calls.last().Message.Part(QStringLiteral("AuthorisationData"));
        const TSoapNode* m = auth ? auth->Child(member) : nullptr;
        return m ? m->Text() : QStringLiteral("<missing>");
    }

    TInputs In;
    TOutcome Out;
    // A test that runs a second thread gives it a new attempt, together with a cleared Out.
    TWorkerAttemptPtr Attempt = TWorkerAttempt::Create();
};

} // namespace

TEST(LoginPasswordDigest, IsMD5OfTheWindows1251Bytes)
{
    const struct {
        QString Password;
        // Upper-case hexadecimal. The comparison is case-sensitive, so a digest in lower case
        // would fail here.
        const char* Digest;
    } cases[] = {
        {QStringLiteral("demo"), "FE01CE2A7FBAC8FAFAED7C982A04E229"},
        {QStringLiteral("Password123"), "427E45006A9E0D097A7924A110151B92"},
        // One byte per Cyrillic letter, not the two of UTF-8.
        {QStringLiteral("пароль"), "749789E4982B0C563F6729AAC100A614"},
        {QStringLiteral("ПарольЁё"), "8F23E72DA026ABCBC76E5C42CD1B13E0"},
        {QStringLiteral("Пароль 2024!"), "EE4CA7F94157FFD98C02D3DEB080DA58"},
        {QString(), "D41D8CD98F00B204E9800998ECF8427E"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoginPasswordDigest(c.Password), QLatin1String(c.Digest)) << c.Password.toStdString();
    // Two letters give two bytes. "Ё" is worth its own check because 0xA8 lies outside the
    // unbroken run of the other Russian letters. In the next check five characters give five
    // bytes: the euro sign is in the code page as 0x88, while the emoji, two UTF-16 units in a
    // QString, must become one question mark and not two.
    EXPECT_EQ(AnsiBytes(QStringLiteral("Ёж")), QByteArray("\xA8\xE6"));
    // A character the code page lacks is "?", as Windows converts it (not the converter's SUB).
    EXPECT_EQ(AnsiBytes(QStringLiteral("aü中€") + QString::fromUtf8("\xF0\x9F\x98\x80")), QByteArray("a??\x88?"));
    // "ä" has no place in the code page, so both passwords become the bytes "p?" and share a
    // digest. Passwords that differ just in such characters are the same to the service.
    EXPECT_EQ(LoginPasswordDigest(QStringLiteral("pä")), LoginPasswordDigest(QStringLiteral("p?")));
}

TEST_F(LoginThreadTest, PasswordLoginSendsTheGoldenEnvelope)
{
    In.LoginURL = QStringLiteral("  ") + Fake.LoginAddress() + QStringLiteral(" \t");   // trimmed before the path
    RunPassword();
    ASSERT_EQ(Out.Sends, 1) << Out.ErrorText.toStdString();

    const QList<fake::TCall> calls = Fake.CallsOf(QStringLiteral("LoginByPassword"));
    // Stops the test before calls[0] is read from an empty list, and shows that one sign-in makes
    // one request.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].Prefix, QLatin1String(fake::LoginPrefix));
    // The double quotes are part of the header's value, hence the escaped pair inside the literal.
    EXPECT_EQ(calls[0].SoapAction, QStringLiteral("\"urn:LoginIntf-ILogin#LoginByPassword\""));
    // The service's structures go inline, each in "urn:LoginClasses"; the empty out
    // structure travels with its defaults. The password goes only as its digest.
    const char* golden =
        R"(<?xml version="1.0" encoding="utf-8"?>)"
        R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/")"
        R"( xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance")"
        R"( xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/">)"
        R"(<SOAP-ENV:Body SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/">)"
        R"(<NS1:LoginByPassword xmlns:NS1="urn:LoginIntf-ILogin">)"
        R"(<AuthorisationData xmlns:NS2="urn:LoginClasses" xsi:type="NS2:TAuthorisationData">)"
        R"(<Login xsi:type="xsd:string">trader5</Login>)"
        R"(<Password xsi:type="xsd:string">FE01CE2A7FBAC8FAFAED7C982A04E229</Password>)"
        R"(<IDApplication xsi:type="xsd:string">{8F2C1D7E-4A3B-4C5D-9E6F-112233445566}</IDApplication>)"
        R"(<ApplicationVersion xsi:type="xsd:string">2.3.4.5</ApplicationVersion>)"
        R"(</AuthorisationData>)"
        R"(<AuthorizedUserData xmlns:NS3="urn:LoginClasses" xsi:type="NS3:TAuthorizedUserData">)"
        R"(<SessionKey xsi:type="xsd:string"/><IDTrader xsi:type="xsd:int">0</IDTrader>)"
        R"(<IDFirm xsi:type="xsd:int">0</IDFirm><IDRole xsi:type="xsd:int">0</IDRole>)"
        R"(<ErrorCode xsi:type="xsd:int">0</ErrorCode><WarningMessage xsi:type="xsd:string"/>)"
        R"(<IDLanguage xsi:type="xsd:string"/></AuthorizedUserData>)"
        R"(</NS1:LoginByPassword></SOAP-ENV:Body></SOAP-ENV:Envelope>)"
        "\n";
    // Compares the whole body, so the order of the members, the numbering of the NS prefixes, the
    // self-closed empty elements and the final line feed all count. A change to the SOAP writer
    // that keeps the meaning but alters any of these fails here. Both sides are converted to
    // QString so that a mismatch prints as readable text.
    EXPECT_EQ(QString::fromUtf8(calls[0].Body), QString::fromUtf8(golden));
    EXPECT_FALSE(calls[0].Body.contains(">demo<"));

    // The demo user "trader5" came back.
    EXPECT_FALSE(Out.SessionKey.isEmpty());
    // Looks the key up in the users model, which proves that the thread handed on the key the
    // service issued and not just some non-empty text.
    EXPECT_EQ(Users->FindSession(Out.SessionKey).Login, QStringLiteral("trader5"));
    EXPECT_EQ(Out.TraderID, 501);
    EXPECT_EQ(Out.FirmID, 50);
    EXPECT_EQ(Out.Role, 5);
}

TEST_F(LoginThreadTest, PasswordLoginFailuresReachTheErrorCallback)
{
    struct TCase {
        const char* Name;
        // Changes the fixture for one case. It runs after the loop has restored the defaults, so a
        // case states just its difference from a good sign-in.
        std::function<void(LoginThreadTest&)> Arrange;
        QString Text;
        // The HTTP status where the service answered with one; 0 where the reply arrived but the
        // sign-in was refused or the reply was unusable.
        int Code;
    };
    const TCase cases[] = {
        {"wrong password", [](LoginThreadTest& t) { t.In.Password = QStringLiteral("wrong"); },
         QStringLiteral("Неверное имя пользователя или пароль"), 0},
        {"HTTP 503",
         [](LoginThreadTest& t) {
             t.Fake.ScriptNext(fake::TService::Login, QStringLiteral("LoginByPassword"),
                               fake::TScriptedReply::HttpStatus(503));
         },
         QStringLiteral("Сервис недоступен"), 503},
        {"HTTP 404",
         [](LoginThreadTest& t) {
             t.Fake.ScriptNext(fake::TService::Login, QStringLiteral("LoginByPassword"),
                               fake::TScriptedReply::HttpStatus(404));
         },
         QStringLiteral("Ресурс не найден"), 404},
        // A reply that names no session is no sign-in.
        {"empty session key", [](LoginThreadTest& t) { t.Users->SetSessionKeyGenerator([] { return QString(); }); },
         NoSessionKeyText, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Out = {};
        Attempt = TWorkerAttempt::Create();
        // Undoes what an earlier case changed, such as the wrong password; without it the later
        // cases would fail for that reason instead of their own.
        In = {};
        In.LoginURL = Fake.LoginAddress();
        // Removes a generator that a case installed, so the cases do not depend on their order. It
        // must come before Arrange, which may install one.
        Users->SetSessionKeyGenerator({});
        c.Arrange(*this);
        RunPassword();
        // Finish has already checked that there was one callback in total, so no send means
        // exactly one error.
        EXPECT_EQ(Out.Sends, 0);
        EXPECT_EQ(Out.ErrorText, c.Text);
        EXPECT_EQ(Out.ErrorCode, c.Code);
    }
}

TEST_F(LoginThreadTest, RefusedConnectionIsReportedWithItsText)
{
    // In.LoginURL was filled in SetUp and still names the address the fake has just left, so the
    // connection is tried where nothing answers.
    Fake.Stop();
    RunPassword();
    EXPECT_EQ(Out.ErrorText, QStringLiteral("Невозможно установить соединение с сервером"));
    EXPECT_GT(Out.ErrorCode, 0);   // the transport's own code
}

TEST_F(LoginThreadTest, AbandonedAttemptCallsNothingBack)
{
    // A hanging service: the abandoned attempt ends with its call cut short.
    Fake.ScriptNext(fake::TService::Login, QStringLiteral("LoginByPassword"),
                    fake::TScriptedReply::Default().WithDelay(30000));
    // Started by hand because RunPassword ends in Finish, which waits for a callback, and here
    // none may come.
    new TClienLoginThread(
        nullptr, Attempt,
        [&](QString& l, QString& p, QString&, QString&, QString& u, QString&, QString&, QString&) {
            l = In.Login, p = In.Password, u = In.LoginURL;
        },
        Send(), Error());
    // The call must have reached the service before the attempt is abandoned. Abandoning sooner
    // could end the thread before it sends anything, and the cutting short of a running call would
    // go untested.
    ASSERT_TRUE(WaitFor([&] { return Fake.CallsOf(QStringLiteral("LoginByPassword")).size() == 1; }));
    Attempt->Abandon();
    // The reply is held back for 30 seconds and the worker gets 3, so this passes only if
    // abandoning interrupts the call instead of waiting for its answer.
    ASSERT_TRUE(WaitFor([] { return TWorkerThread::LiveCount() == 0; }, 3000));
    // WaitFor has been running the event loop, so a callback queued to this thread had its chance
    // to run before the check.
    EXPECT_FALSE(Out.Done());
}

TEST_F(LoginFakeTest, LoginReadsMultiReferenceReplies)
{
    soap::TReplyStyle style;
    // Makes the fake write its own replies in the multi-reference form as well; the scripted reply
    // further down is sent as it stands.
    style.MultiRef = true;
    Fake.SetReplyStyle(style);
    // A fixed offset of three hours. The expected values are converted to local time before
    // comparing, so the test does not depend on the time zone of the machine.
    const QDateTime server(QDate(2024, 5, 1), QTime(12, 30, 15), Qt::OffsetFromUTC, 3 * 3600);
    Fake.EditModel([&](fake::TFakeModel& m) { m.ServerTime = server; });

    TSoapClient client;
    client.SetURL(Fake.LoginAddress() + ILogin::EndpointPath);
    ILogin login(client);
    QString tempKey;
    login.GetTempKey(tempKey);
    // The key read from the reply is the one the service holds as issued and not yet used.
    EXPECT_EQ(Users->OutstandingTempKeys(), QStringList{tempKey});
    // The value is a count of days, so a tolerance of 1e-8 is a little under one millisecond.
    EXPECT_NEAR(login.GetServerDateTime(), QDateTimeToDateTime(server.toLocalTime()), 1e-8);

    // The old server's form: every structure and array a reference to a value after the
    // operation's element, the arrays' items references too, in no particular order.
    const QByteArray reply = R"(<?xml version="1.0" encoding="utf-8"?>
<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"
    xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
    xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/">
<SOAP-ENV:Body SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/">
<NS1:LoginByElectronicSignatureResponse xmlns:NS1="urn:LoginIntf-ILogin">
  <AuthorizedUserData href="#1"/>
  <SignerCertificateData href="#2"/>
</NS1:LoginByElectronicSignatureResponse>
<NS3:TSignerCertificateData id="2" xsi:type="NS3:TSignerCertificateData" xmlns:NS3="urn:CryptoClasses">
  <SerialNumber xsi:type="xsd:string">01A2B3</SerialNumber>
  <PublicKey xsi:type="xsd:string">04AB</PublicKey>
  <ValidFrom xsi:type="xsd:dateTime">2023-05-01T00:00:00.000+03:00</ValidFrom>
  <ValidTo xsi:type="xsd:dateTime">2025-05-01T00:00:00.000+03:00</ValidTo>
  <ProviderType xsi:type="xsd:int">99999</ProviderType>
  <SubjectInfo href="#3"/>
  <IssuerInfo href="#4"/>
</NS3:TSignerCertificateData>
<NS2:TAuthorizedUserData id="1" xsi:type="NS2:TAuthorizedUserData" xmlns:NS2="urn:LoginClasses">
  <SessionKey xsi:type="xsd:string">SK-1</SessionKey>
  <IDTrader xsi:type="xsd:int">501</IDTrader>
  <IDFirm xsi:type="xsd:int">50</IDFirm>
  <IDRole xsi:type="xsd:int">5</IDRole>
  <ErrorCode xsi:type="xsd:int">0</ErrorCode>
  <WarningMessage xsi:type="xsd:string"></WarningMessage>
  <IDLanguage xsi:type="xsd:string">ru</IDLanguage>
</NS2:TAuthorizedUserData>
<SOAP-ENC:Array id="3" xsi:type="NS4:TArrayOfCertificateOIDs" SOAP-ENC:arrayType="NS4:TCertificateOIDRec[2]"
    xmlns:NS4="urn:CryptoClasses">
  <item href="#5"/><item href="#6"/>
</SOAP-ENC:Array>
<SOAP-ENC:Array id="4" xsi:type="NS5:TArrayOfCertificateOIDs" SOAP-ENC:arrayType="NS5:TCertificateOIDRec[1]"
    xmlns:NS5="urn:CryptoClasses">
  <item href="#7"/>
</SOAP-ENC:Array>
<NS6:TCertificateOIDRec id="6" xsi:type="NS6:TCertificateOIDRec" xmlns:NS6="urn:CryptoClasses">
  <OIDName xsi:type="xsd:string">2.5.4.6</OIDName><OIDValue xsi:type="xsd:string">BY</OIDValue>
</NS6:TCertificateOIDRec>
<NS7:TCertificateOIDRec id="5" xsi:type="NS7:TCertificateOIDRec" xmlns:NS7="urn:CryptoClasses">
  <OIDName xsi:type="xsd:string">2.5.4.3</OIDName><OIDValue xsi:type="xsd:string">Иванов</OIDValue>
</NS7:TCertificateOIDRec>
<NS8:TCertificateOIDRec id="7" xsi:type="NS8:TCertificateOIDRec" xmlns:NS8="urn:CryptoClasses">
  <OIDName xsi:type="xsd:string">2.5.4.3</OIDName><OIDValue xsi:type="xsd:string">Fake CA</OIDValue>
</NS8:TCertificateOIDRec>
</SOAP-ENV:Body>
</SOAP-ENV:Envelope>
)";
    // Replaces the answer to the next call of this operation and no other. The second sign-in
    // below is answered by the users model again.
    Fake.ScriptNext(fake::TService::Login, QStringLiteral("LoginByElectronicSignature"),
                    fake::TScriptedReply::Content(QStringLiteral("text/xml; charset=utf-8"), reply));
    TAuthorisationDataEDS auth{tempKey, QStringLiteral("99999!!!U0lH"), QStringLiteral("app"), QStringLiteral("1")};
    TAuthorizedUserData user;
    TSignerCertificateData certificate;
    login.LoginByElectronicSignature(auth, user, certificate);

    EXPECT_EQ(user.SessionKey, QStringLiteral("SK-1"));
    EXPECT_EQ(user.IDTrader, 501);
    EXPECT_EQ(user.IDFirm, 50);
    EXPECT_EQ(user.IDRole, 5);
    EXPECT_EQ(user.IDLanguage, QStringLiteral("ru"));
    EXPECT_EQ(certificate.ProviderType, 99999);
    EXPECT_EQ(certificate.SerialNumber, QStringLiteral("01A2B3"));
    EXPECT_EQ(certificate.PublicKey, QStringLiteral("04AB"));
    // Midnight at +03:00 in the reply, expected as the same moment in local time: the offset must
    // be applied, not dropped.
    EXPECT_NEAR(certificate.ValidFrom,
                QDateTimeToDateTime(QDateTime(QDate(2023, 5, 1), QTime(0, 0), Qt::OffsetFromUTC, 3 * 3600).toLocalTime()),
                1e-8);
    // The order is that of the array's items, not of the values in the body. Array 3 lists #5 and
    // then #6, while the value with id 6 stands before the one with id 5. A reader that took the
    // values as they come would put "BY" first.
    EXPECT_THAT(certificate.SubjectInfo,
                ElementsAre(TCertificateOIDRec{"2.5.4.3", "Иванов"}, TCertificateOIDRec{"2.5.4.6", "BY"}));
    EXPECT_THAT(certificate.IssuerInfo, ElementsAre(TCertificateOIDRec{"2.5.4.3", "Fake CA"}));

    // The fake's own multi-reference replies read the same way.
    login.GetTempKey(tempKey);
    auth.TempKey = tempKey;
    // Reads into the same structures as the first sign-in. SubjectInfo must then hold two entries
    // and not four, so a reader that appended to the caller's list would fail.
    login.LoginByElectronicSignature(auth, user, certificate);
    EXPECT_EQ(Users->FindSession(user.SessionKey).Login, QStringLiteral("trader5"));
    EXPECT_THAT(certificate.SubjectInfo,
                ElementsAre(TCertificateOIDRec{"2.5.4.3", "trader5"}, TCertificateOIDRec{"2.5.4.6", "BY"}));
}

TEST_F(LoginThreadTest, SignatureLoginSignsTheTempKeyBetweenTimeAndLogin)
{
    const QDateTime server(QDate(2024, 5, 1), QTime(9, 0, 0), Qt::OffsetFromUTC, 3 * 3600);
    Fake.EditModel([&](fake::TFakeModel& m) { m.ServerTime = server; });
    // Shared between the test and the signer that the factory makes inside the thread. The test
    // reads what was recorded after the thread has gone.
    auto script = std::make_shared<TSignerScript>();
    // What the service had been asked when the signer is called.
    QStringList seenAtSigning;
    // Runs while the signer is being called and writes to a local of this test. Reading that local
    // is sound once RunDS has returned, because Finish waits for the workers.
    script->OnEvent = [&](const QString&) { seenAtSigning = LoginOperations(); };
    // The third argument differs from the display name on purpose, so the check of ContainerFQCN
    // below tells which of the two the thread passed to the signer.
    In.Container = Container(QStringLiteral("Иванов И.И."), ProviderTypeCryptoService, QStringLiteral("cert-17")).Object;
    In.Password = QStringLiteral("key-pass");

    RunDS(FactoryFor(script));
    ASSERT_EQ(Out.Sends, 1) << Out.ErrorText.toStdString();

    // A snapshot from the moment of signing: the key and the time had been fetched and the login
    // had not been sent. The full list checked next could not show where the signing fell.
    EXPECT_THAT(seenAtSigning, ElementsAre("GetTempKey", "GetServerDateTime"));
    EXPECT_THAT(LoginOperations(), ElementsAre("GetTempKey", "GetServerDateTime", "LoginByElectronicSignature"));
    EXPECT_THAT(script->Events, ElementsAre("signByCont"));
    const QString tempKey = SentMember(QStringLiteral("LoginByElectronicSignature"), QStringLiteral("TempKey"));
    // The signed bytes are the key's characters, one byte each, so the service can check the
    // signature against the key it issued.
    EXPECT_EQ(script->SignedText, tempKey.toLatin1());
    EXPECT_EQ(script->ContainerFQCN, QStringLiteral("cert-17"));
    EXPECT_EQ(script->KeyPassword, QStringLiteral("key-pass"));
    // The signing time is the service's clock, here a fixed day in 2024, and not the clock of the
    // machine running the test.
    EXPECT_NEAR(script->SigningTime, QDateTimeToDateTime(server.toLocalTime()), 1e-8);
    // The member is built from the provider type in decimal, the separator "!!!" and the signature
    // in Base64. The signer returns raw bytes, so the encoding is the login's work.
    EXPECT_EQ(SentMember(QStringLiteral("LoginByElectronicSignature"), QStringLiteral("TempKeySignature")),
              QStringLiteral("99999!!!") + QString::fromLatin1(QByteArray("SIGNATURE-BYTES").toBase64()));
    EXPECT_EQ(SentMember(QStringLiteral("LoginByElectronicSignature"), QStringLiteral("IDApplication")), In.SoftwareID);
    EXPECT_EQ(SentMember(QStringLiteral("LoginByElectronicSignature"), QStringLiteral("ApplicationVersion")),
              In.Version);
    EXPECT_EQ(Out.Role, 5);

    // An installed provider's container signs under its own type.
    Out = {};
    Attempt = TWorkerAttempt::Create();
    In.Container = Container(QStringLiteral("container"), 75).Object;
    RunDS(FactoryFor(script));
    // The calls of the first sign-in are still recorded, but SentMember reads the latest one.
    // Provider type 75 must therefore show as the prefix "75!!!".
    EXPECT_TRUE(SentMember(QStringLiteral("LoginByElectronicSignature"), QStringLiteral("TempKeySignature"))
                    .startsWith(QStringLiteral("75!!!")));
}

TEST_F(LoginThreadTest, IDCardLoginSendsTheCardsSignatureUnderType424)
{
    auto script = std::make_shared<TSignerScript>();
    QStringList seenAtSigning;
    // As in the test above, notes what the service had been asked by the time of signing.
    script->OnEvent = [&](const QString&) { seenAtSigning = LoginOperations(); };

    RunIDCard(FactoryFor(script));
    ASSERT_EQ(Out.Sends, 1) << Out.ErrorText.toStdString();

    EXPECT_THAT(seenAtSigning, ElementsAre("GetTempKey", "GetServerDateTime"));
    EXPECT_THAT(LoginOperations(), ElementsAre("GetTempKey", "GetServerDateTime", "LoginByElectronicSignature"));
    EXPECT_THAT(script->Events, ElementsAre("signByIDCard"));
    EXPECT_EQ(script->SignedText,
              SentMember(QStringLiteral("LoginByElectronicSignature"), QStringLiteral("TempKey")).toLatin1());
    // Already Base64: sent as the card service gave it.
    EXPECT_EQ(SentMember(QStringLiteral("LoginByElectronicSignature"), QStringLiteral("TempKeySignature")),
              QStringLiteral("424!!!SUQtQ0FSRC1TSUc="));
}

TEST_F(LoginThreadTest, SigningFailureStopsBeforeTheLoginCall)
{
    auto failing = std::make_shared<TSignerScript>();
    failing->SignFailure = QStringLiteral("Неверный пароль доступа к личному ключу");
    // Serves the first case. The loop does not reset In, but the case that needs another container
    // sets its own, and the ID-card cases read none.
    In.Container = Container(QStringLiteral("c"), ProviderTypeCryptoService).Object;
    const struct {
        const char* Name;
        std::function<void(LoginThreadTest&)> Run;
        QString Text;
        // Zero unless a case says otherwise; the last one expects the code of a failed connection.
        int Code = 0;
    } cases[] = {
        {"signature, signer refuses", [&](LoginThreadTest& t) { t.RunDS(FactoryFor(failing)); }, failing->SignFailure},
        {"ID card, signer refuses", [&](LoginThreadTest& t) { t.RunIDCard(FactoryFor(failing)); }, failing->SignFailure},
        // The library's own component: a token container without a certificate is refused
        // before any token is opened.
        {"signature, library's component",
         [](LoginThreadTest& t) {
             t.In.Container = Container(QStringLiteral("c"), ProviderTypePkcs11Token).Object;
             // An empty factory selects the library's own component, so this refusal comes from
             // the real code and not from a scripted signer.
             t.RunDS({});
         },
         QStringLiteral("Объект или свойство не найдено.")},
        // The library's own ID-card signer, with no service at its address.
        {"ID card, library's component",
         [](LoginThreadTest& t) {
             // The factory may return the plain component with a changed setting. The address
             // holds only if the thread leaves the settings of a factory's component alone.
             t.RunIDCard([] {
                 auto signer = std::make_unique<TSimpleSignVerify>();
                 signer->IdCardReaderURL = QStringLiteral("http://127.0.0.1:1/sign_kta_cms");
                 return signer;
             });
         },
         QStringLiteral("Невозможно установить соединение с сервером"), 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // LoginOperations lists what was recorded since the last clearing. Without this the second
        // case would see four operations instead of two.
        Fake.ClearCalls();
        Out = {};
        Attempt = TWorkerAttempt::Create();
        c.Run(*this);
        EXPECT_EQ(Out.Sends, 0);
        EXPECT_EQ(Out.ErrorText, c.Text);
        EXPECT_EQ(Out.ErrorCode, c.Code);
        // The key and the time were fetched, and the login itself was never sent.
        EXPECT_THAT(LoginOperations(), ElementsAre("GetTempKey", "GetServerDateTime"));
    }
}

namespace {

// A sign-in reply's user data with the given members (name, scalar text or a struct).
TSoapNode UserData(const QList<TSoapNode>& members)
{
    return TSoapNode::Struct(QStringLiteral("AuthorizedUserData"), LoginClasses::Namespace,
                             QStringLiteral("TAuthorizedUserData"), members);
}

// The four values a sign-in hands to its callback. The order matters to the callers: one drops the
// role with removeLast, another replaces the trader at index 1.
QList<TSoapNode> FullUserMembers()
{
    return {TSoapNode::String(QStringLiteral("SessionKey"), QStringLiteral("KEY-1")),
            TSoapNode::Int(QStringLiteral("IDTrader"), 5), TSoapNode::Int(QStringLiteral("IDFirm"), 7),
            TSoapNode::Int(QStringLiteral("IDRole"), 6)};
}

} // namespace

TEST_F(LoginThreadTest, RepliesAreReadStrictlyWhereTheSignInActsOnThem)
{
    QList<TSoapNode> noRole = FullUserMembers();
    noRole.removeLast();
    QList<TSoapNode> wideTrader = FullUserMembers();
    // This is 2^32 + 2. Cut to 32 bits it would read as trader 2, a believable number of someone
    // else, so it has to be refused and not narrowed.
    wideTrader[1] = TSoapNode::Int(QStringLiteral("IDTrader"), 4294967298LL);
    const struct {
        const char* Name;
        // The parts of the response, sent with nothing added by the fake. An empty list gives a
        // response without any user data.
        QList<TSoapNode> Reply;
        QString Text;
    } cases[] = {
        {"no user data", {}, QStringLiteral("Ответ сервера на запрос LoginByPassword не содержит значения \"AuthorizedUserData\"")},
        {"no role", {UserData(noRole)}, QStringLiteral("Ответ сервера на запрос LoginByPassword не содержит значения \"IDRole\"")},
        {"trader wider than 32 bits", {UserData(wideTrader)},
         QStringLiteral("Значение \"IDTrader\" в ответе сервера не умещается в 32-битное целое")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Out = {};
        Attempt = TWorkerAttempt::Create();
        Fake.ScriptNext(fake::TService::Login, QStringLiteral("LoginByPassword"), fake::TScriptedReply::Exactly(c.Reply));
        RunPassword();
        EXPECT_EQ(Out.Sends, 0);
        EXPECT_EQ(Out.ErrorText, c.Text);
        EXPECT_EQ(Out.ErrorCode, 0);
    }

    // What the sign-in does not act on cannot fail it.
    QList<TSoapNode> odd = FullUserMembers();
    // Three members of the wrong shape: text where a number belongs, and structures where text
    // belongs. They are appended to a complete set, so nothing else could make the sign-in fail.
    odd << TSoapNode::String(QStringLiteral("ErrorCode"), QStringLiteral("not a number"))
        << TSoapNode::Struct(QStringLiteral("WarningMessage"), {}, {}, {TSoapNode::String("x", "y")})
        << TSoapNode::Struct(QStringLiteral("IDLanguage"), {}, {}, {});
    Out = {};
    Attempt = TWorkerAttempt::Create();
    Fake.ScriptNext(fake::TService::Login, QStringLiteral("LoginByPassword"), fake::TScriptedReply::Exactly({UserData(odd)}));
    RunPassword();
    ASSERT_EQ(Out.Sends, 1) << Out.ErrorText.toStdString();
    // The valid members must come through unchanged beside the malformed ones.
    EXPECT_EQ(Out.SessionKey, QStringLiteral("KEY-1"));
    EXPECT_EQ(Out.TraderID, 5);
    EXPECT_EQ(Out.FirmID, 7);
    EXPECT_EQ(Out.Role, 6);
}

TEST_F(LoginThreadTest, SignatureLoginReadsTheKeyStrictlyAndTheCertificateDataLeniently)
{
    auto script = std::make_shared<TSignerScript>();
    In.Container = Container(QStringLiteral("c"), ProviderTypeCryptoService).Object;

    // No temporary key: nothing is signed.
    Fake.ScriptNext(fake::TService::Login, QStringLiteral("GetTempKey"), fake::TScriptedReply::Exactly({}));
    RunDS(FactoryFor(script));
    EXPECT_EQ(Out.Sends, 0);
    EXPECT_EQ(Out.ErrorText, QStringLiteral("Ответ сервера на запрос GetTempKey не содержит значения \"TempKey\""));
    // Without a key the signer is not called at all, so a user would not have a private key used
    // for a sign-in that cannot succeed.
    EXPECT_TRUE(script->Events.isEmpty());

    // Certificate data the program does not read, malformed: the sign-in still succeeds.
    Out = {};
    Attempt = TWorkerAttempt::Create();
    // A date that is no date and a number too wide for 32 bits, with the remaining members left
    // out. The same number as IDTrader fails the sign-in in the test above; here it must not.
    const TSoapNode badCertificate = TSoapNode::Struct(
        QStringLiteral("SignerCertificateData"), CryptoClasses::Namespace, QStringLiteral("TSignerCertificateData"),
        {TSoapNode::String(QStringLiteral("ValidFrom"), QStringLiteral("yesterday")),
         TSoapNode::String(QStringLiteral("ProviderType"), QStringLiteral("4294967298"))});
    Fake.ScriptNext(fake::TService::Login, QStringLiteral("LoginByElectronicSignature"),
                    fake::TScriptedReply::Exactly({UserData(FullUserMembers()), badCertificate}));
    RunDS(FactoryFor(script));
    ASSERT_EQ(Out.Sends, 1) << Out.ErrorText.toStdString();
    EXPECT_EQ(Out.Role, 6);

    // No container chosen: nothing is asked of the service.
    Out = {};
    Attempt = TWorkerAttempt::Create();
    // Both earlier sign-ins left calls behind, and the last check of this test requires that there
    // be none.
    Fake.ClearCalls();
    In.Container = nullptr;
    RunDS(FactoryFor(script));
    EXPECT_EQ(Out.ErrorText, QStringLiteral("Не выбран сертификат для входа"));
    EXPECT_EQ(Out.ErrorCode, 0);
    EXPECT_TRUE(Fake.Calls().isEmpty());
}

TEST(LoginThreadDataModuleTest, AFactorysComponentKeepsItsSettings)
{
    // Gives a new component at each call, with settings that differ from those checked on `own`
    // below, so a setting that was overwritten can be told from one that was kept.
    const TSignVerifyFactory factory = [] {
        auto s = std::make_unique<TSimpleSignVerify>();
        s->CryptoPort = 4321;
        s->CryptoSendTimeOut = 5;
        s->IdCardReaderURL = QStringLiteral("http://127.0.0.1:1/card");
        return s;
    };
    // With an empty factory the data module makes the component itself; the four checks that
    // follow fix the settings it then has.
    TdmClientLoginThreadIDCard own({});
    EXPECT_EQ(own.SimpleSignVerify->CryptoPort, 49018);
    EXPECT_EQ(own.SimpleSignVerify->CryptoSendTimeOut, 300);
    EXPECT_EQ(own.SimpleSignVerify->CryptoReciveTimeOut, 600);
    EXPECT_EQ(own.SimpleSignVerify->IdCardReaderURL, QStringLiteral("http://127.0.0.1:8084/sign_kta_cms"));
    // With a factory, the data module must take the component as it comes. Applying its usual
    // settings to it would bring back port 49018 in place of 4321.
    TdmClientLoginThreadIDCard card(factory);
    EXPECT_EQ(card.SimpleSignVerify->CryptoPort, 4321);
    EXPECT_EQ(card.SimpleSignVerify->CryptoSendTimeOut, 5);
    EXPECT_EQ(card.SimpleSignVerify->IdCardReaderURL, QStringLiteral("http://127.0.0.1:1/card"));
    // The same rule for the helper function, called without a data module around it.
    EXPECT_EQ(MakeThreadSignVerify(factory)->CryptoPort, 4321);
}
