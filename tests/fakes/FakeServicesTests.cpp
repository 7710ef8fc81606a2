// The connection-path, login, update and message-board services of the fake exchange.
#include "tests/fakes/FakeSupport.h"

#include "soap/SoapErrors.h"

#include <QCryptographicHash>
#include <QDateTime>

using namespace fakestest;
using fake::TScriptedReply;
using ::testing::HasSubstr;

namespace {

// Calls four services of the fake exchange through SOAP clients, each made for its service's own
// address, and checks the reply parts. A test changes what is served in two ways: EditModel alters
// the model that later calls answer from, and ScriptNext sets the reply to the next call of one
// operation. PasswordData and SignatureData build the two kinds of login request, and Member reads
// one field out of a structured reply part. Recorded calls show what the fake received.
soap::TSoapMessage GetDllPathAndMenu(const QString& address) {
    return ClientFor(address, TService::PathLoader)
        .Invoke("GetDllPathAndMenu", {TSoapNode::String("SoftwareID", "{1}"), TSoapNode::String("MenuID", "")});
}

// Takes the digest, not the plain password, so callers pass the password through PasswordDigest
// first.
TSoapNode PasswordData(const QString& login, const QString& digest) {
    return TSoapNode::Struct("AuthorisationData", "urn:LoginClasses", "TAuthorisationData",
                             {TSoapNode::String("Login", login), TSoapNode::String("Password", digest),
                              TSoapNode::String("IDApplication", "{1}"),
                              TSoapNode::String("ApplicationVersion", "1.0.0.1")});
}

TSoapNode SignatureData(const QString& tempKey, const QString& signature) {
    // The part name is the same as for the password login; the type name and the members tell the
    // two apart.
    return TSoapNode::Struct("AuthorisationData", "urn:LoginClasses", "TAuthorisationDataEDS",
                             {TSoapNode::String("TempKey", tempKey), TSoapNode::String("TempKeySignature", signature),
                              TSoapNode::String("IDApplication", "{1}"),
                              TSoapNode::String("ApplicationVersion", "1.0.0.1")});
}

QString Member(const soap::TSoapMessage& m, const QString& part, const QString& member) {
    const TSoapNode* p = m.Part(part);
    // The part and its member may each be absent. The marker keeps that apart from a member that
    // is there but empty.
    const TSoapNode* c = p ? p->Child(member) : nullptr;
    return c ? c->Text() : QStringLiteral("<missing>");
}

} // namespace

TEST_F(FakeTest, PathLoaderHandsOutTheConnectionLine) {
    soap::TSoapMessage r = GetDllPathAndMenu(Fake.PathLoaderAddress());
    EXPECT_TRUE(r.Part("return")->AsBool());
    EXPECT_EQ(Str(r, "Menu"), fake::DefaultConnectionCaption);
    // One connection is one line: its addresses joined by tabs, in the order trade, update, login,
    // board.
    EXPECT_EQ(Str(r, "Paths"), Fake.ConnectionLine().join('\t'));
    EXPECT_EQ(Fake.ConnectionLine(), (QStringList{Fake.BaseURL() + "/trade", Fake.BaseURL() + "/update",
                                                  Fake.BaseURL() + "/login", Fake.BaseURL() + "/board"}));
    EXPECT_EQ(Str(r, "Msg"), "");

    // Several connections: captions and lines by LF, "${BASE}" filled in.
    Fake.EditModel([](fake::TFakeModel& m) {
        m.Connections = {{"Основная", {"${BASE}/a", "${BASE}/b"}}, {"Резерв", {"http://10.0.0.1/x"}}};
    });
    r = GetDllPathAndMenu(Fake.PathLoaderAddress("pl2"));
    EXPECT_EQ(Str(r, "Menu"), "Основная\nРезерв");
    // Tabs part the addresses of one connection and LF parts the connections, in the same order as
    // the captions in Menu. The address without the placeholder comes through unchanged.
    EXPECT_EQ(Str(r, "Paths"), Fake.BaseURL() + "/a\t" + Fake.BaseURL() + "/b\nhttp://10.0.0.1/x");
    // Calls are kept in order of arrival, so index 1 is the second request of this test.
    EXPECT_EQ(Fake.Calls()[1].Message.Part("SoftwareID")->Text(), "{1}");

    // A refusal carries its reason in Msg.
    Fake.ScriptNext(TService::PathLoader, "GetDllPathAndMenu", TScriptedReply::Result(false, "Доступ закрыт"));
    // The scripted reply goes before the model, which still holds the two connections.
    r = GetDllPathAndMenu(Fake.PathLoaderAddress());
    EXPECT_FALSE(r.Part("return")->AsBool());
    EXPECT_EQ(Str(r, "Msg"), "Доступ закрыт");
}

TEST_F(FakeTest, PasswordLoginOpensASession) {
    TSoapClient login = ClientFor(Fake.LoginAddress(), TService::Login);
    // Added beside the default user. The numbers are the trader, the firm and the role, as the
    // reply below returns them.
    Fake.EditModel([](fake::TFakeModel& m) { m.Users.append({"Трейдер", "пароль", 7, 8, 5}); });

    // The stored login begins with a capital and the sent one does not, so logins are matched
    // without regard to case. Passwords are not: the loop below has "Пароль" refused.
    const soap::TSoapMessage r =
        login.Invoke("LoginByPassword", {PasswordData("трейдер", fake::PasswordDigest("пароль"))});
    // This operation answers without a return value; the user comes in an output part.
    EXPECT_EQ(r.Part("return"), nullptr);
    const TSoapNode* user = r.Part("AuthorizedUserData");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->TypeName(), "TAuthorizedUserData");
    EXPECT_EQ(user->TypeNamespace(), "urn:LoginClasses");
    EXPECT_EQ(Member(r, "AuthorizedUserData", "IDTrader"), "7");
    EXPECT_EQ(Member(r, "AuthorizedUserData", "IDFirm"), "8");
    EXPECT_EQ(Member(r, "AuthorizedUserData", "IDRole"), "5");
    const QString key = Member(r, "AuthorizedUserData", "SessionKey");
    ASSERT_FALSE(key.isEmpty());
    // The copy is kept in a variable because FindSession returns a pointer, which should not be
    // used after the model it was asked of is gone.
    const fake::TFakeModel model = Fake.Model();
    const fake::TFakeSession* s = model.FindSession(key);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->TraderID, 7);

    // A wrong password or an unknown user is a fault with the reason.
    for (const auto& [name, password] : {std::pair<QString, QString>{"Трейдер", "Пароль"}, {"nobody", "пароль"}}) {
        try {
            login.Invoke("LoginByPassword", {PasswordData(name, fake::PasswordDigest(password))});
            ADD_FAILURE() << "no fault";
        } catch (const ERemotableException& e) {
            EXPECT_FALSE(e.FaultString().isEmpty());
        }
    }
    // The first login opened the one session; the two refused ones added none.
    EXPECT_EQ(Fake.Model().Sessions.size(), 1);
}

TEST(FakeModelTest, PasswordDigestIsMd5OfWindows1251UpperHex) {
    // ASCII letters have the same bytes in Windows-1251 and UTF-8, so this case can't show which
    // encoding is hashed. The Cyrillic one can: its six letters are 6 bytes in Windows-1251 and
    // would be 12 in UTF-8.
    EXPECT_EQ(fake::PasswordDigest("demo"), "FEF19BB75F0B0FA01EE56F7DF47E9BB7");
    // One byte per Cyrillic letter: "пароль" in Windows-1251 is EF E0 F0 EE EB FC.
    EXPECT_EQ(fake::PasswordDigest("пароль"),
              QString::fromLatin1(QCryptographicHash::hash(QByteArray::fromHex("efe0f0eeebfc"), QCryptographicHash::Md5)
                                      .toHex()
                                      .toUpper()));
}

TEST_F(FakeTest, SignatureLoginTakesEachTempKeyOnce) {
    TSoapClient login = ClientFor(Fake.LoginAddress(), TService::Login);
    const QString tempKey = Str(login.Invoke("GetTempKey", {TSoapNode::String("TempKey", "")}), "TempKey");
    ASSERT_FALSE(tempKey.isEmpty());
    const soap::TSoapMessage time = login.Invoke("GetServerDateTime", {});
    EXPECT_EQ(time.Part("return")->TypeName(), "dateTime");
    EXPECT_TRUE(QDateTime::fromString(Str(time, "return"), Qt::ISODateWithMs).isValid());

    // The text before !!! names the provider and comes back as ProviderType, here 99999.
    const soap::TSoapMessage r = login.Invoke("LoginByElectronicSignature", {SignatureData(tempKey, "99999!!!QUJD")});
    // The request carries no login name, and the fake answers with trader 1.
    EXPECT_EQ(Member(r, "AuthorizedUserData", "IDTrader"), "1");
    EXPECT_FALSE(Member(r, "AuthorizedUserData", "SessionKey").isEmpty());
    EXPECT_EQ(Member(r, "SignerCertificateData", "ProviderType"), "99999");
    EXPECT_EQ(r.Part("SignerCertificateData")->TypeNamespace(), "urn:CryptoClasses");

    // Used already; a signature without the provider prefix; an unknown key.
    const QString fresh = Str(login.Invoke("GetTempKey", {}), "TempKey");
    // Each pair breaks one rule. The first repeats a signature that was accepted, so the spent key
    // alone causes the refusal; the second has an unused key, so the missing prefix does.
    const std::pair<QString, QString> bad[] = {{tempKey, "99999!!!QUJD"}, {fresh, "QUJD"}, {"XYZ", "424!!!QUJD"}};
    for (const auto& [key, signature] : bad) {
        SCOPED_TRACE(signature.toStdString());
        EXPECT_THROW(login.Invoke("LoginByElectronicSignature", {SignatureData(key, signature)}), ERemotableException);
    }
    // An operation name the service does not have is a fault, not an empty reply.
    EXPECT_THROW(login.Invoke("GetTempCode", {}), ERemotableException);
}

TEST_F(FakeTest, UpdateServiceChecksTheVersion) {
    TSoapClient update = ClientFor(Fake.UpdateAddress(), TService::Update);
    auto check = [&](const QString& version) {
        return update.Invoke("CheckVersionNew",
                             {TSoapNode::String("strSoftwareID", "{1}"), TSoapNode::String("strVersion", version),
                              TSoapNode::String("strErrMsg", ""), TSoapNode::Int("iErrCode", 0)});
    };
    EXPECT_EQ(Int(check("1.0.0.1"), "iErrCode"), 0);

    Fake.EditModel([](fake::TFakeModel& m) {
        m.CurrentVersion = "1.2.0.0";
        m.DownloadLink = "http://127.0.0.1/dl/Varnelgrove.zip";
    });
    soap::TSoapMessage r = check("1.0.0.1");
    // Code 2 reports that another version is current, and strErrMsg then carries its number rather
    // than an error text.
    EXPECT_EQ(Int(r, "iErrCode"), 2);
    EXPECT_EQ(Str(r, "strErrMsg"), "1.2.0.0");
    // Equal versions give code 0, so a client that has updated is not told to do so again.
    EXPECT_EQ(Int(check("1.2.0.0"), "iErrCode"), 0);

    r = update.Invoke("GetDownloadLinkNew", {TSoapNode::String("strSoftwareID", "{1}")});
    EXPECT_EQ(Str(r, "return"), "http://127.0.0.1/dl/Varnelgrove.zip");
    EXPECT_EQ(Int(r, "iErrCode"), 0);

    Fake.ScriptNext(TService::Update, "CheckVersionNew", TScriptedReply::Result(true, "Сервис обновлений закрыт", 1));
    // By the model this version would again give code 2. Code 1 with the scripted text shows that
    // the script was used instead.
    r = check("1.0.0.1");
    EXPECT_EQ(Int(r, "iErrCode"), 1);
    EXPECT_EQ(Str(r, "strErrMsg"), "Сервис обновлений закрыт");
}

TEST_F(FakeTest, MessageBoardGivesTheNotices) {
    TSoapClient board = ClientFor(Fake.BoardAddress(), TService::MessageBoard);
    Fake.EditModel([](fake::TFakeModel& m) { m.Notices = "Первое\nВторое"; });
    soap::TSoapMessage r = board.Invoke("GetNotices", {TSoapNode::String("Request", "{1}")});
    EXPECT_TRUE(r.Part("return")->AsBool());
    EXPECT_EQ(Str(r, "Response"), "Первое\nВторое");
    // CallsOf picks the calls of one operation, so index 0 is the first GetNotices request.
    EXPECT_EQ(Fake.CallsOf("GetNotices")[0].Message.Part("Request")->Text(), "{1}");

    Fake.ScriptNext(TService::MessageBoard, "GetNotices", TScriptedReply::Result(false, {}, 0, "Нет доступа"));
    r = board.Invoke("GetNotices", {TSoapNode::String("Request", "{1}")});
    EXPECT_FALSE(r.Part("return")->AsBool());
    // This service gives the reason for a refusal in Response, the part that otherwise holds the
    // notices, so the return value must be read first.
    EXPECT_EQ(Str(r, "Response"), "Нет доступа");
}
