// Sign-in by signature end to end: the real login dialog offscreen, the real signature
// component and SOAP client, the fake exchange whose login service checks signatures for
// real, and the fake crypto and ID-card services.
#include "components/LoginIntf.h"
#include "components/krxClientLoginFm.h"
#include "components/krxWorkerThread.h"
#include "fakes/cryptoservice/FakeCryptoService.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/FakeUsers.h"
#include "fakes/idcard/FakeIdCard.h"
#include "platform/MessageBox.h"
#include "signature/krxSSVCore.h"
#include "soap/SoapClient.h"
#include "soap/SoapErrors.h"
#include "tests/signature/SignatureTestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>

#include <gmock/gmock.h>

using namespace sigtest;

namespace {

// Both ways in use this one value: LoginWith sends it as IDApplication, and Open hands it to the
// dialog.
const QString KSoftwareID = QStringLiteral("{8F2C1D7E-4A3B-4C5D-9E6F-112233445566}");
// The refusals of the exchange's login service. LoginWith returns them after "refused: ", while
// the sign-ins through the dialog compare them with the bare text of the message box.
const QString KBadSignature = QStringLiteral("Неверная подпись временного ключа");
const QString KNotRegistered = QStringLiteral("Сертификат не зарегистрирован");

// Checks cond before the deadline, so a condition that already holds returns true without
// processing any event. A timeout only returns false, so callers wrap the call in EXPECT_TRUE to
// have it recorded as a failure.
bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        // The dialog lives in this thread, so its queued signals and timers are delivered only
        // while events are processed here. The short sleep afterwards leaves the processor to the
        // worker threads.
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

QString Base64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// The crypto service's signature text of data by its first identity.
QByteArray CryptoServiceSignature(fakecs::TFakeCryptoService& service, const QByteArray& data)
{
    // Asks the service object directly through Answer instead of over a connection, so the service
    // need not be started. The identity's own password goes along with the request.
    const fakecs::TIdentity id = service.Identities().at(0);
    fakecs::TRecordedRequest request;
    request.Type = QStringLiteral("sign");
    request.Children = {{QStringLiteral("CertificateId"), id.Id},
                        {QStringLiteral("Password"), id.Password},
                        {QStringLiteral("Content"), Base64(data)}};
    uint8_t code = 0;
    const QByteArray xml = service.Answer(request, code);
    // 11 is the length of "<Signature>". With the tag at offset 40 the text starts at 51, and a
    // closing tag at 151 gives 100 bytes.
    const qsizetype from = xml.indexOf("<Signature>") + 11;
    return xml.mid(from, xml.indexOf("</Signature>") - from);
}

// The exchange, its users, a CA it trusts and an ID card issued by it to trader6.
class SignInTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_GT(Exchange.Start(), 0);
        fake::InstallLoginHandlers(Exchange, Users);
        // Two CAs are trusted because the tests' certificates come from two issuers: Pki for the
        // ID card and the crypto service's own CA for its identities.
        Users->SetTrustedCAs({Pki.CaCertificate, CryptoService.CaCertificateDer()});
        ASSERT_TRUE(Users->AddUserCertificate(QStringLiteral("trader6"), CardCertificate));
        // Only identity 0 gets a user. Identity 1 stays unregistered on purpose, as
        // CryptoServiceCertificateSignsInWithItsPassword relies on it being refused.
        ASSERT_TRUE(Users->AddUserCertificate(QStringLiteral("trader10"),
                                              CryptoService.Identities().at(0).CertificateDer));
        ASSERT_TRUE(Card.SetSigner(PrivateKeyPem(CardKey.get()), Pem(CardCertificate)));
        ASSERT_GT(Card.Start(), 0);
    }
    void TearDown() override
    {
        // The order matters: the dialog goes first so that it starts no more work, then the worker
        // threads finish, and only then do the servers they may still be talking to stop. The wait
        // is an EXPECT, so the servers are stopped even when it times out.
        Dialog.reset();
        EXPECT_TRUE(TWorkerThread::WaitForAll(20000));
        Card.Stop();
        Exchange.Stop();
    }

    // The outcome of LoginByElectronicSignature with this signature text over a fresh
    // temporary key (or over the key signFor gives): the login signed in, or the refusal.
    QString LoginWith(const std::function<QString(const QByteArray& tempKey)>& signatureOf)
    {
        TSoapClient client;
        client.SetURL(Exchange.LoginAddress() + ILogin::EndpointPath);
        ILogin login(client);
        QString tempKey;
        // Stands outside the try block, so a fault while fetching the key fails the test instead
        // of passing for a refused signature.
        login.GetTempKey(tempKey);
        TAuthorisationDataEDS data;
        data.TempKey = tempKey;
        data.TempKeySignature = signatureOf(tempKey.toLatin1());
        data.IDApplication = KSoftwareID;
        TAuthorizedUserData user;
        TSignerCertificateData signer;
        try {
            login.LoginByElectronicSignature(data, user, signer);
        } catch (const ERemotableException& e) {
            return QStringLiteral("refused: ") + e.FaultString();
        }
        // Looks the session up on the server's side by the returned key, so the result is the user
        // the exchange really signed in and not just what the reply claims.
        return Users->FindSession(user.SessionKey).Login;
    }

    // Opens the real dialog with a signature component that reaches the fakes.
    TfmClientLogin& Open()
    {
        StandardWorld().Folders.Enter();
        // Replaces the dialog of an earlier call, so one test can sign in several times.
        // References to the previous dialog or its widgets are invalid from here on.
        Dialog = std::make_unique<TfmClientLogin>();
        Dialog->setWindowTitle(QStringLiteral("Varnelgrove"));
        Dialog->SetLoginData(KSoftwareID, Exchange.LoginAddress(), {}, {}, {});
        // The lambda reads the port and CardURL when the dialog calls it, not when it is set. It
        // captures the fixture, which outlives the dialog.
        Dialog->SetSignVerifyFactory([this] {
            auto signer = std::make_unique<TSimpleSignVerify>();
            signer->CryptoPort = CryptoService.Port();
            signer->IdCardReaderURL = CardURL;
            return signer;
        });
        Dialog->show();
        // Tests may touch the controls only after this: the dialog has to be in signature mode
        // with its certificate list enabled.
        EXPECT_TRUE(WaitFor([this] { return Dialog->LoginMode() == lmEDS && Dialog->ComboBoxLoginByEDSCertificateID->isEnabled(); }));
        return *Dialog;
    }

    // Signs in with the ID card; the text of the box shown, or "" when the dialog closed
    // with the session.
    QString SignInByIDCard()
    {
        TfmClientLogin& d = Open();
        d.RadioButtonLoginByIDCard->click();
        EXPECT_TRUE(d.ButtonLogin->isEnabled());
        // Boxes keeps counting over the whole test, so the count is taken before the click. In a
        // second failing sign-in it is 1, and only a count of 2 ends the wait; without it the
        // earlier box would be taken for the new one.
        const int before = Boxes.Count();
        d.ButtonLogin->click();
        EXPECT_TRUE(WaitFor([&] { return d.result() == QDialog::Accepted || Boxes.Count() > before; }));
        // The box or the accepted result can come before the worker has ended. Waiting for it
        // keeps a later sign-in or check from running beside it.
        EXPECT_TRUE(WaitFor([] { return TWorkerThread::LiveCount() == 0; }));
        return Boxes.Count() > before ? Boxes.Last().Text : QString();
    }

    TMessageBoxAnswerer Boxes;
    fake::TFakeExchange Exchange;
    // Shared with the handlers installed in SetUp, so CAs and certificates that a test changes
    // later take effect at the next login.
    std::shared_ptr<fake::TFakeUsers> Users = std::make_shared<fake::TFakeUsers>();
    TSmallPki Pki{QStringLiteral("Биржевой УЦ")};
    TKey CardKey = NewKey();
    // Built from Pki and CardKey in its initializer, so it must stay declared after both.
    QByteArray CardCertificate = Pki.Issue(QStringLiteral("Шестой Трейдер"), CardKey.get(), QByteArray("\x06", 1));
    fake::TFakeIdCard Card;
    // Deliberately not the fake card's address: a test that signs in by ID card must assign
    // Card.URL() before it opens the dialog.
    QString CardURL = QStringLiteral("http://127.0.0.1:1/sign_kta_cms");
    fakecs::TFakeCryptoService CryptoService;
    std::unique_ptr<TfmClientLogin> Dialog;
};

TEST_F(SignInTest, LoginServiceChecksTheSignatureItsChainAndItsHolder)
{
    TSmallPki other(QStringLiteral("Чужой УЦ"));
    TKey otherKey = NewKey();
    // Neither this card nor the next is started, since the cases call Sign directly. This one's
    // certificate bears the registered holder's name but comes from another CA; the next one's
    // comes from the trusted CA but belongs to no user.
    fake::TFakeIdCard untrusted;
    ASSERT_TRUE(untrusted.SetSigner(PrivateKeyPem(otherKey.get()),
                                    Pem(other.Issue(QStringLiteral("Шестой Трейдер"), otherKey.get(), "\x06"))));
    fake::TFakeIdCard unregistered;
    TKey strayKey = NewKey();
    ASSERT_TRUE(unregistered.SetSigner(PrivateKeyPem(strayKey.get()),
                                       Pem(Pki.Issue(QStringLiteral("Никто"), strayKey.get(), "\x07"))));

    // Each signature text is a type number, "!!!" and Base64. LoginWith fetches a temporary key
    // for each case and passes it to Signature, so no case depends on the one before.
    const struct {
        const char* Name;
        std::function<QString(const QByteArray&)> Signature;
        QString Outcome;
    } cases[] = {
        {"the card's signature", [&](const QByteArray& k) { return "424!!!" + Base64(Card.Sign(k)); }, "trader6"},
        {"the crypto service's, Base64 twice",
         [&](const QByteArray& k) { return "99999!!!" + Base64(CryptoServiceSignature(CryptoService, k)); }, "trader10"},
        {"the crypto service's decoded once only",
         [&](const QByteArray& k) { return "99999!!!" + QString::fromLatin1(CryptoServiceSignature(CryptoService, k)); },
         "refused: " + KBadSignature},
        {"over another text", [&](const QByteArray& k) { return "424!!!" + Base64(Card.Sign(k + "x")); },
         "refused: " + KBadSignature},
        {"tampered",
         [&](const QByteArray& k) {
             QByteArray der = Card.Sign(k);
             // Flips one bit and keeps the length, so the structure around the value is unchanged
             // and only the signature check can fail.
             der[der.size() - 3] = char(der[der.size() - 3] ^ 0x01);   // inside the signature value
             return "424!!!" + Base64(der);
         },
         "refused: " + KBadSignature},
        {"no Base64", [](const QByteArray&) { return QStringLiteral("424!!!QQ=*"); }, "refused: " + KBadSignature},
        {"no CMS", [](const QByteArray&) { return QStringLiteral("424!!!QUJD"); }, "refused: " + KBadSignature},
        {"no type", [&](const QByteArray& k) { return "!!!" + Base64(Card.Sign(k)); }, "refused: " + KBadSignature},
        {"an untrusted CA's", [&](const QByteArray& k) { return "424!!!" + Base64(untrusted.Sign(k)); },
         "refused: " + KNotRegistered},
        {"nobody's certificate", [&](const QByteArray& k) { return "424!!!" + Base64(unregistered.Sign(k)); },
         "refused: " + KNotRegistered},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(LoginWith(c.Signature), c.Outcome);
    }

    // Without trusted CAs only the form is checked, and the signature login's user signs in.
    Users->SetTrustedCAs({});
    // The same text that was refused above as no CMS now signs in. An empty signature after the
    // separator is still refused.
    EXPECT_EQ(LoginWith([](const QByteArray&) { return QStringLiteral("424!!!QUJD"); }), "trader5");
    EXPECT_EQ(LoginWith([](const QByteArray&) { return QStringLiteral("424!!!"); }), "refused: " + KBadSignature);
}

TEST_F(SignInTest, IDCardSignsInAsItsCertificatesUser)
{
    CardURL = Card.URL();
    EXPECT_EQ(SignInByIDCard(), QString());
    ASSERT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Users->FindSession(Dialog->SessionKey()).Login, QStringLiteral("trader6"));
    EXPECT_EQ(Dialog->Role(), 6);
    const QList<fake::TCall> logins = Exchange.CallsOf(QStringLiteral("LoginByElectronicSignature"));
    ASSERT_EQ(logins.size(), 1);
    ASSERT_EQ(Card.Requests().size(), 1);
    const TSoapNode* auth = logins[0].Message.Part(QStringLiteral("AuthorisationData"));
    ASSERT_NE(auth, nullptr);
    const QString tempKey = auth->Child(QStringLiteral("TempKey"))->Text();
    // Ties the two ends together: the card was asked to sign exactly the temporary key that the
    // login then sent, as Base64 of its Latin-1 bytes.
    EXPECT_EQ(Card.Requests()[0].Data, Base64(tempKey.toLatin1()));
    EXPECT_TRUE(auth->Child(QStringLiteral("TempKeySignature"))->Text().startsWith(QStringLiteral("424!!!")));
}

TEST_F(SignInTest, IDCardFailuresShowTheirTexts)
{
    const QString down = Card.URL();
    {
        SCOPED_TRACE("service down");
        Card.Stop();
        CardURL = down;
        EXPECT_EQ(SignInByIDCard(), QStringLiteral("(7) Невозможно установить соединение с сервером"));
        // The failure came before the exchange was asked to log in, so the text is the signature
        // component's and not a refusal by the server.
        EXPECT_TRUE(Exchange.CallsOf(QStringLiteral("LoginByElectronicSignature")).isEmpty());
        ASSERT_GT(Card.Start(), 0);
        // Read again because the restarted service may listen at another address.
        CardURL = Card.URL();
    }
    {
        SCOPED_TRACE("tampered");
        fake::TIdCardScript tampered;
        // A genuine signature by the registered card, but over other data, so the exchange refuses
        // it as a bad signature and not for its certificate.
        tampered.Sig = Base64(Card.Sign("another text"));
        Card.ScriptNext(tampered);
        EXPECT_EQ(SignInByIDCard(), KBadSignature);
    }
    {
        SCOPED_TRACE("untrusted");
        TSmallPki other(QStringLiteral("Чужой УЦ"));
        TKey key = NewKey();
        // The new signer stays in place after this block, so the next one sets its own.
        ASSERT_TRUE(Card.SetSigner(PrivateKeyPem(key.get()), Pem(other.Issue("Шестой Трейдер", key.get(), "\x06"))));
        EXPECT_EQ(SignInByIDCard(), KNotRegistered);
    }
    {
        SCOPED_TRACE("unregistered");
        TKey key = NewKey();
        ASSERT_TRUE(Card.SetSigner(PrivateKeyPem(key.get()), Pem(Pki.Issue("Никто", key.get(), "\x09"))));
        EXPECT_EQ(SignInByIDCard(), KNotRegistered);
    }
    {
        SCOPED_TRACE("wrong PIN at the card");
        Card.ScriptNext(fake::TIdCardScript::Code(25538));
        EXPECT_EQ(SignInByIDCard(), QStringLiteral("Неверный PIN 1"));
    }
    // Covers all the blocks above: none of the failed attempts left a session behind.
    EXPECT_EQ(Users->Sessions().size(), 0);
}

// Signs in with a certificate of the list and its password; the text of the box shown, or
// "" when the dialog closed with the session.
QString SignInByCertificate(SignInTest& t, const QString& itemStart, const QString& password)
{
    // Opens a fresh dialog, whose list is then searched by the start of the item's text. If
    // several items match, the last one is taken.
    TfmClientLogin& d = t.Open();
    auto* combo = d.ComboBoxLoginByEDSCertificateID;
    int index = -1;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(itemStart))
            index = i;
    // Returned as the outcome, so the caller's comparison fails and names the missing item.
    if (index < 0)
        return QStringLiteral("no item ") + itemStart;
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt sends only for a choice made by the user,
    // so the signal is emitted by hand.
    emit combo->activated(index);
    d.EditLoginByEDSCertificatePassword->setText(password);
    EXPECT_TRUE(d.ButtonLogin->isEnabled());
    const int before = t.Boxes.Count();
    d.ButtonLogin->click();
    EXPECT_TRUE(WaitFor([&] { return d.result() == QDialog::Accepted || t.Boxes.Count() > before; }));
    EXPECT_TRUE(WaitFor([] { return TWorkerThread::LiveCount() == 0; }));
    return t.Boxes.Count() > before ? t.Boxes.Last().Text : QString();
}

TEST_F(SignInTest, CryptoServiceCertificateSignsInWithItsPassword)
{
    const fakecs::TIdentity id = CryptoService.Identities().at(0);
    // Must run before the sign-in opens the dialog, as SetUp leaves this service stopped.
    ASSERT_GT(CryptoService.Start(), 0);
    EXPECT_EQ(SignInByCertificate(*this, id.CommonName, QStringLiteral("wrong")), QStringLiteral("Неверный пароль"));
    // A wrong password is caught while signing, so no login call reaches the exchange. That is why
    // exactly one call is expected after the next sign-in.
    EXPECT_TRUE(Exchange.CallsOf(QStringLiteral("LoginByElectronicSignature")).isEmpty());

    EXPECT_EQ(SignInByCertificate(*this, id.CommonName, id.Password), QString());
    EXPECT_EQ(Users->FindSession(Dialog->SessionKey()).Login, QStringLiteral("trader10"));
    const QList<fake::TCall> logins = Exchange.CallsOf(QStringLiteral("LoginByElectronicSignature"));
    ASSERT_EQ(logins.size(), 1);
    EXPECT_TRUE(logins[0].Message.Part(QStringLiteral("AuthorisationData"))
                    ->Child(QStringLiteral("TempKeySignature"))
                    ->Text()
                    .startsWith(QStringLiteral("99999!!!")));

    // The other identity is the service's too, but nobody's at the exchange.
    const fakecs::TIdentity other = CryptoService.Identities().at(1);
    EXPECT_EQ(SignInByCertificate(*this, other.CommonName, other.Password), KNotRegistered);
}

TEST_F(SignInTest, TokenContainerSignsInWithItsPin)
{
    const TStandardWorld& world = StandardWorld();
    ASSERT_TRUE(world.Ready) << world.Failure.toStdString();
    const QString item = TokenLabel + QStringLiteral("\\ключ A");
    // Its certificate is registered as it is, without a CA.
    Users->SetTrustedCAs({world.CertAOnToken});
    EXPECT_EQ(SignInByCertificate(*this, item, QStringLiteral("0000")),
              QStringLiteral("Смарт-карта недоступна - указан неверный PIN-код."));
    // The right PIN gives a signature the exchange accepts, but the certificate has no user yet.
    // Registering it on the next line is all that changes before the same sign-in succeeds.
    EXPECT_EQ(SignInByCertificate(*this, item, QLatin1String(UserPin)), KNotRegistered);
    ASSERT_TRUE(Users->AddUserCertificate(QStringLiteral("broker"), world.CertAOnToken));
    EXPECT_EQ(SignInByCertificate(*this, item, QLatin1String(UserPin)), QString());
    EXPECT_EQ(Users->FindSession(Dialog->SessionKey()).Login, QStringLiteral("broker"));
    EXPECT_EQ(Dialog->Role(), 3);
    const QList<fake::TCall> logins = Exchange.CallsOf(QStringLiteral("LoginByElectronicSignature"));
    // The wrong PIN sent no call, the unregistered attempt sent one and the successful attempt
    // another, so index 1 is the successful login.
    ASSERT_EQ(logins.size(), 2);
    EXPECT_TRUE(logins[1].Message.Part(QStringLiteral("AuthorisationData"))
                    ->Child(QStringLiteral("TempKeySignature"))
                    ->Text()
                    .startsWith(QString::number(ProviderTypePkcs11Token) + QStringLiteral("!!!")));
}

} // namespace
