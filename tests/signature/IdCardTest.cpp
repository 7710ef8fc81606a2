// The ID-card client against the fake ID-card service on the loopback address.
#include "fakes/idcard/FakeIdCard.h"
#include "signature/krxSSVCore.h"
#include "signature/uIdCardPostRequestManager.h"
#include "signature/uIdCardStringSignIMPL.h"
#include "soap/SoapErrors.h"
#include "tests/common/TestSupport.h"
#include "tests/signature/SignatureTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/cms.h>
#include <openssl/x509.h>

#include <gmock/gmock.h>

using namespace sigtest;

namespace {

// Expected text for each reply that yields neither a signature nor a code the client can turn into
// an error text: a success code without a usable sig, a body that is no JSON object, or a status
// such as 404 or 500.
const QString KNoSignature = QStringLiteral("Не удалось получить выработанную подпись");

// The outcome of one signing: the signature, or the failure's text.
struct TOutcome {
    QString Signature;
    QString Failure;
};

// Turns the thrown Exception into data, so that one table row can state both the signature and the
// failure text it expects. The signature starts empty, so a call that throws before writing to it
// reads as an empty one. An exception of another type passes through and fails the test.
TOutcome SignAt(const QString& url, const QString& data = QStringLiteral("VEVNUC1LRVk="))
{
    TOutcome out;
    try {
        SignStringByIdCard(data, out.Signature, url);
    } catch (const Exception& e) {
        out.Failure = e.Message();
    }
    return out;
}

// True when der is a detached CMS signature over content by a signer whose certificate it
// carries and the CA issued.
bool VerifiesOver(const QByteArray& der, const QByteArray& content, const QByteArray& caDer)
{
    // d2i_CMS_ContentInfo advances the pointer it is given, so it gets this local one; der itself
    // stays untouched.
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    CMS_ContentInfo* cms = d2i_CMS_ContentInfo(nullptr, &p, long(der.size()));
    X509* ca = ParseX509(caDer);
    X509_STORE* store = X509_STORE_new();
    // The store takes its own reference to the CA certificate, which is why ca is still freed
    // separately below.
    X509_STORE_add_cert(store, ca);
    BIO* in = BIO_new_mem_buf(content.constData(), int(content.size()));
    // A null cms, the result of undecodable DER, counts as not verified and must not reach
    // CMS_verify. The second argument is null, so the signer's certificate can come only from the
    // message itself, and it must chain to the one CA in the store. CMS_BINARY keeps OpenSSL from
    // translating line ends in the content before hashing.
    const bool ok = cms && CMS_verify(cms, nullptr, store, in, nullptr, CMS_BINARY) == 1;
    BIO_free(in);
    X509_STORE_free(store);
    X509_free(ca);
    CMS_ContentInfo_free(cms);
    return ok;
}

// Each test gets its own authority, card key and running service, so scripts and recorded requests
// do not pass from one test to the next.
class IdCardTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The signer is in place before the service starts to answer. A fatal failure here keeps
        // the test body from running against a half-prepared service.
        ASSERT_TRUE(Card.SetSigner(PrivateKeyPem(CardKey.get()), Pem(CardCertificate)));
        ASSERT_GT(Card.Start(), 0);
    }

    TSmallPki Pki;
    TKey CardKey = NewKey();
    // Built from Pki and CardKey while the fixture is constructed. Members are initialized in
    // declaration order, so this one must stay below both.
    QByteArray CardCertificate = Pki.Issue(QStringLiteral("Сидоров Сидор"), CardKey.get(), QByteArray("\x42", 1));
    fake::TFakeIdCard Card;
};

// The table fixes how a reply is read. The code may be a number or a whole-number text; an absent
// or null code becomes -99. Texts like 12a, fractions, Booleans and 2^32 are no codes at all. The
// last matters because 4294967296 cut to 32 bits would be 0 and would give the text for code 0
// instead. Status 201 still delivers a signature and 400 still delivers its code, while with 500
// and 404 the code in the body is ignored.
TEST_F(IdCardTest, RepliesAndTheirOutcomes)
{
    // Stands for a member that is not there at all, as distinct from one that holds null; the rows
    // test both for sig and for error.
    const QJsonValue undefined(QJsonValue::Undefined);
    const auto withSig = [](QJsonValue error, QJsonValue sig) {
        fake::TIdCardScript s = fake::TIdCardScript::Code(error);
        s.Sig = sig;
        return s;
    };
    // In each row exactly one of Signature and Failure is set. The oversized row carries a sig of
    // 1048576 letters, so the JSON around it takes the body past 1 MiB although its content would
    // otherwise be a success.
    const struct {
        const char* Name;
        fake::TIdCardScript Script;
        QString Signature;
        QString Failure;
    } cases[] = {
        {"success as a number", withSig(36864, QStringLiteral("U0lH+/8=")), QStringLiteral("U0lH+/8="), {}},
        {"success as a text", withSig(QStringLiteral("36864"), QStringLiteral("U0lH")), QStringLiteral("U0lH"), {}},
        {"success without sig", withSig(36864, undefined), {}, KNoSignature},
        {"success with an empty sig", withSig(36864, QString()), {}, KNoSignature},
        {"success with a null sig", withSig(36864, QJsonValue::Null), {}, KNoSignature},
        {"success with a numeric sig", withSig(36864, 12), {}, KNoSignature},
        {"no error member", fake::TIdCardScript::Code(undefined), {}, QStringLiteral("Неизвестная ошибка, код -99")},
        {"error null", fake::TIdCardScript::Code(QJsonValue::Null), {}, QStringLiteral("Неизвестная ошибка, код -99")},
        {"error no integer", fake::TIdCardScript::Code(QStringLiteral("12a")), {}, KNoSignature},
        {"error 2^32 as text", fake::TIdCardScript::Code(QStringLiteral("4294967296")), {}, KNoSignature},
        {"error 2^32 as number", fake::TIdCardScript::Code(4294967296.0), {}, KNoSignature},
        {"error a fraction", fake::TIdCardScript::Code(931.5), {}, KNoSignature},
        {"error a Boolean", fake::TIdCardScript::Code(true), {}, KNoSignature},
        {"code 0", fake::TIdCardScript::Code(0), {}, QStringLiteral("Неизвестная ошибка, код 0")},
        {"code 931", fake::TIdCardScript::Code(931), {}, QStringLiteral("Некорректный пароль")},
        {"code 919", fake::TIdCardScript::Code(919), {}, QStringLiteral("Не удалось загрузить CRL")},
        {"code 926 as text", fake::TIdCardScript::Code(QStringLiteral("926")), {}, QStringLiteral("Не удалось загрузить CRL")},
        {"code 927", fake::TIdCardScript::Code(927), {}, QStringLiteral("Отменено подтверждение отсутствия роли в СОК")},
        {"code 25538", fake::TIdCardScript::Code(25538), {}, QStringLiteral("Неверный PIN 1")},
        {"code -1", fake::TIdCardScript::Code(-1), {}, QStringLiteral("Неверный PIN 2")},
        {"code -1 as text", fake::TIdCardScript::Code(QStringLiteral("-1")), {}, QStringLiteral("Неверный PIN 2")},
        {"code 1234", fake::TIdCardScript::Code(1234), {}, QStringLiteral("Неизвестная ошибка, код 1234")},
        {"a 400 with a code", fake::TIdCardScript::Code(804, 400), {}, QStringLiteral("Отменен ввод пароля")},
        {"a 500 with a code", fake::TIdCardScript::Code(931, 500), {}, KNoSignature},
        {"a 404", fake::TIdCardScript::Raw("{\"error\":931}", 404), {}, KNoSignature},
        {"a 201 with a signature", withSig(36864, QStringLiteral("QQ==")).WithStatus(201), QStringLiteral("QQ=="), {}},
        {"not JSON", fake::TIdCardScript::Raw("<html>error</html>"), {}, KNoSignature},
        {"an empty body", fake::TIdCardScript::Raw(""), {}, KNoSignature},
        {"an array", fake::TIdCardScript::Raw("[{\"error\":36864,\"sig\":\"QQ==\"}]"), {}, KNoSignature},
        {"over 1 MiB", fake::TIdCardScript::Raw("{\"error\":36864,\"sig\":\"" + QByteArray(1024 * 1024, 'A') + "\"}"),
         {}, KNoSignature},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // All rows share one service, and each queues one reply just before the one signing that
        // is to receive it.
        Card.ScriptNext(c.Script);
        const TOutcome out = SignAt(Card.URL());
        EXPECT_EQ(out.Failure, c.Failure);
        EXPECT_EQ(out.Signature, c.Signature);
    }
}

TEST_F(IdCardTest, ServiceDownPassesTheTransportFailureUnchanged)
{
    // The address is taken while the service still runs. After Stop the same port has no listener,
    // so the connection is refused.
    const QString url = Card.URL();
    Card.Stop();
    // Starts with a stale value to show that a failed signing clears the caller's string.
    QString signature = QStringLiteral("old");
    try {
        // Only ESOAPHTTPException is caught here. If the client wrapped the transport failure in a
        // plain Exception, it would escape the handler and fail the test, so the type is checked
        // along with the text.
        SignStringByIdCard(QStringLiteral("QQ=="), signature, url);
        FAIL() << "no failure";
    } catch (const ESOAPHTTPException& e) {
        EXPECT_THAT(e.Message().toStdString(), ::testing::HasSubstr("could not be established"));
        EXPECT_EQ(e.StatusCode(), 7);   // the connection was refused
        EXPECT_FALSE(e.IsHttpStatus());
    }
    EXPECT_TRUE(signature.isEmpty());
}

TEST_F(IdCardTest, ADroppedConnectionPassesTheTransportFailureAndADelayIsWaitedFor)
{
    Card.ScriptNext(fake::TIdCardScript::Dropped());
    try {
        QString signature;
        SignStringByIdCard(QStringLiteral("QQ=="), signature, Card.URL());
        // Records the failure without leaving the function, so the delay half below still runs.
        ADD_FAILURE() << "no failure";
    } catch (const ESOAPHTTPException& e) {
        EXPECT_THAT(e.Message().toStdString(), ::testing::HasSubstr("was reset"));
    }
    // The reply comes late but is a good one. A client that gave up too early would leave SignAt
    // with a failure text and an empty signature.
    fake::TIdCardScript slow = fake::TIdCardScript::Code(36864).WithDelay(300);
    slow.Sig = QStringLiteral("U0xPVw==");
    Card.ScriptNext(slow);
    EXPECT_EQ(SignAt(Card.URL()).Signature, QStringLiteral("U0xPVw=="));
}

TEST_F(IdCardTest, OnePostOfHttp11WithTheJsonTypeAndNoProxy)
{
    // A proxy in the environment is no way to the local service.
    vgtest::TEnv proxy("http_proxy", "http://127.0.0.1:9");
    vgtest::TEnv proxyAll("ALL_PROXY", "http://127.0.0.1:9");
    // An inherited no_proxy that named the loopback address would bypass both proxies, and the
    // test would then pass without proving anything about the client.
    vgtest::TEnv noProxy("no_proxy", nullptr);
    // The data holds a slash and a plus sign, characters that some encoders escape; the body check
    // at the end expects both as they are.
    const TOutcome out = SignAt(Card.URL(), QStringLiteral("a/b+cw=="));
    EXPECT_TRUE(out.Failure.isEmpty()) << out.Failure.toStdString();

    const QList<fake::TIdCardRequest> requests = Card.Requests();
    // Fatal, because the reference below needs an element to exist. It also shows that one signing
    // sends one request, without a retry.
    ASSERT_EQ(requests.size(), 1);
    const fake::TIdCardRequest& r = requests[0];
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Path, "/sign_kta_cms");
    EXPECT_EQ(r.Version, "HTTP/1.1");
    EXPECT_EQ(r.ContentType, "application/json; charset=utf-8");
    EXPECT_FALSE(r.HasSoapAction);
    // Compared byte for byte: compact JSON without spaces, and the slash not written as an escaped
    // one.
    EXPECT_EQ(r.Body, QByteArray(R"({"data":"a/b+cw=="})"));
}

// The member text is split at its first colon into name and value: data:a:b:c gives the name data
// and the value a:b:c. Nothing after the colon gives an empty value, and no colon at all gives an
// object without members. Quotes in the value are escaped, and Cyrillic letters go out as UTF-8.
TEST_F(IdCardTest, RequestBodyFromTheMemberText)
{
    const struct {
        QString Request;
        QString Body;
    } cases[] = {
        {QStringLiteral("data:QQ=="), QStringLiteral(R"({"data":"QQ=="})")},
        {QStringLiteral("data:a:b:c"), QStringLiteral(R"({"data":"a:b:c"})")},
        {QStringLiteral("data:"), QStringLiteral(R"({"data":""})")},
        {QStringLiteral("no colon"), QStringLiteral("{}")},
        {QStringLiteral("имя:\"значение\""), QStringLiteral(R"({"имя":"\"значение\""})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Request.toStdString());
        // The rows share one service, and the count of one below is meant for this row alone.
        Card.ClearRequests();
        TIdCardPostRequestManager manager(Card.URL());
        QString response = QStringLiteral("old");
        manager.SendRequestAndReceiveResponse(c.Request, response);
        // Checks the body the manager reports; the line after next checks the body the service
        // received. Both must be the same text.
        EXPECT_EQ(manager.JSON(), c.Body);
        ASSERT_EQ(Card.Requests().size(), 1);
        EXPECT_EQ(QString::fromUtf8(Card.Requests()[0].Body), c.Body);
        EXPECT_TRUE(QJsonDocument::fromJson(response.toUtf8()).isObject());   // the fake's refusal or signature
    }
}

TEST_F(IdCardTest, SignByIDCardSendsTheTextsBase64AndGetsARealSignature)
{
    TSimpleSignVerify signer;
    signer.IdCardReaderURL = Card.URL();
    const QByteArray text("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    QString encoded;
    int providerType = 0;
    // No reply is scripted here, so the fake signs with the card key from SetUp and the result can
    // be verified cryptographically.
    signer.SignByIDCard(text, encoded, providerType, 0);
    EXPECT_EQ(providerType, 424);
    ASSERT_EQ(Card.Requests().size(), 1);
    EXPECT_EQ(Card.Requests()[0].Data, QString::fromLatin1(text.toBase64()));
    EXPECT_TRUE(VerifiesOver(QByteArray::fromBase64(encoded.toLatin1()), text, Pki.CaCertificate));
    // The same signature must fail over a text one byte longer; otherwise the check above would
    // not show that the signature depends on the content.
    EXPECT_FALSE(VerifiesOver(QByteArray::fromBase64(encoded.toLatin1()), text + "x", Pki.CaCertificate));

    QString prefixed = encoded;
    AddProviderTypePrefix(prefixed, providerType);
    EXPECT_EQ(prefixed, QStringLiteral("424!!!") + encoded);

    // An empty text reaches no service; a failure leaves no signature behind.
    encoded = QStringLiteral("old");
    // The request count stays at 1 afterwards, so the empty text was refused before anything was
    // sent.
    EXPECT_THROW(signer.SignByIDCard(QByteArray(), encoded, providerType, 0), Exception);
    EXPECT_TRUE(encoded.isEmpty());
    EXPECT_EQ(Card.Requests().size(), 1);
    Card.ScriptNext(fake::TIdCardScript::Code(804));
    // Set again to a stale value, because the check after the failure must see it cleared by this
    // call.
    encoded = QStringLiteral("old");
    try {
        signer.SignByIDCard(text, encoded, providerType, 0);
        ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Отменен ввод пароля"));
    }
    EXPECT_TRUE(encoded.isEmpty());
}

// Counts the codes with a text of their own by excluding those that get the fallback prefix.
// Adding or dropping a code in the range changes the total of 96, so this number must change
// together with the table. Two codes may share a text, as 212 and 213 do, and each is counted.
TEST(IdCardErrorTexts, EveryCodeOfTheTableAndTheFallback)
{
    int known = 0;
    for (int code = -200; code <= 30000; ++code)
        if (!IdCardErrorText(code).startsWith(QStringLiteral("Неизвестная ошибка, код ")))
            ++known;
    EXPECT_EQ(known, 96);
    EXPECT_EQ(IdCardErrorText(212), IdCardErrorText(213));
    EXPECT_EQ(IdCardErrorText(211), QStringLiteral("Не удалось добавить CRL в структуру X509_STORE"));
    EXPECT_EQ(IdCardErrorText(964), QStringLiteral("Неизвестная ошибка, код 964"));
    // 36864, the code of success in the replies above, has no error text. It lies beyond the
    // loop's upper end of 30000, so it is checked on its own.
    EXPECT_EQ(IdCardErrorText(36864), QStringLiteral("Неизвестная ошибка, код 36864"));
}

} // namespace
