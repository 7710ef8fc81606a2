/*
 * Answers HTTP POSTs on a loopback port with detached CMS signatures, recording what arrives.
 * Start binds the port and runs the server, which passes each POST to Handle; Handle logs it,
 * takes the next queued script if the path is right, has Answer compute the normal reply through
 * Sign, then lets the script override it. Server threads and the caller share the signer, scripts,
 * request log, port and stop flag, all guarded by FMutex. The lock is never held while signing or
 * while the server shuts down.
 */
#include "fakes/idcard/FakeIdCard.h"

#include "fakes/common/FakeCms.h"
#include "fakes/common/FakeHttpServer.h"
#include "fakes/common/FakeSockets.h"

#include <httplib.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <chrono>

namespace fake {

namespace {

// The fake reads at most this much of a request.
constexpr size_t KMaxRequestBytes = 16u * 1024 * 1024;

struct TBioFree { void operator()(BIO* b) const { BIO_free(b); } };
using TBio = std::unique_ptr<BIO, TBioFree>;

// The BIO reads straight from bytes without copying, so the array must outlive it.
TBio MemBio(const QByteArray& bytes)
{
    return TBio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

QString FromStd(const std::string& s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QByteArray Json(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

// Owns all three OpenSSL objects, the chain's certificates included; the free calls accept null,
// so a half-filled signer can be destroyed.
struct TFakeIdCard::TSigner {
    EVP_PKEY* Key = nullptr;
    X509* Certificate = nullptr;
    STACK_OF(X509)* Chain = nullptr;
    ~TSigner()
    {
        EVP_PKEY_free(Key);
        X509_free(Certificate);
        sk_X509_pop_free(Chain, X509_free);
    }
};

// Sig stays unset, so Code(904) for a signable request still sends the computed signature beside
// the error.
TIdCardScript TIdCardScript::Code(const QJsonValue& error, int status)
{
    TIdCardScript s;
    s.Error = error;
    s.Status = status;
    return s;
}

TIdCardScript TIdCardScript::Raw(const QByteArray& body, int status)
{
    TIdCardScript s;
    s.RawBody = body;
    s.Status = status;
    return s;
}

TIdCardScript TIdCardScript::Dropped()
{
    TIdCardScript s;
    s.Drop = true;
    return s;
}

TFakeIdCard::TFakeIdCard() = default;

TFakeIdCard::~TFakeIdCard()
{
    Stop();
}

// The new signer is built aside and swapped in at the end, so a failure leaves the previous one in
// use.
bool TFakeIdCard::SetSigner(const QByteArray& keyPem, const QByteArray& certificatePem, const QByteArray& chainPem)
{
    auto signer = std::make_shared<TSigner>();
    TBio key = MemBio(keyPem);
    TBio cert = MemBio(certificatePem);
    signer->Key = PEM_read_bio_PrivateKey(key.get(), nullptr, nullptr, nullptr);
    signer->Certificate = PEM_read_bio_X509(cert.get(), nullptr, nullptr, nullptr);
    if (!signer->Key || !signer->Certificate || X509_check_private_key(signer->Certificate, signer->Key) != 1)
        return false;
    signer->Chain = sk_X509_new_null();
    TBio chain = MemBio(chainPem);
    while (X509* x = PEM_read_bio_X509(chain.get(), nullptr, nullptr, nullptr))
        sk_X509_push(signer->Chain, x);
    ERR_clear_error();   // the end of the chain reads as an error
    std::lock_guard lock(FMutex);
    FSigner = std::move(signer);
    return true;
}

int TFakeIdCard::Start(int port)
{
    Stop();
    auto server = std::make_unique<httplib::Server>();
    server->set_keep_alive_timeout(1);
    server->set_payload_max_length(KMaxRequestBytes);
    // The pattern takes any path, so Handle also records a POST to a wrong one before answering
    // 404.
    server->Post(".*", [this](const httplib::Request& req, httplib::Response& res) { Handle(&req, &res); });
    const int bound = fake::BindLoopback(*server, port);
    if (bound <= 0)
        return -1;
    {
        // Set before the server runs, because handlers read both the flag and the port.
        std::lock_guard lock(FMutex);
        FStopping = false;
        FPort = bound;
    }
    FServer = std::move(server);
    FThread = fake::RunServer(*FServer);
    return bound;
}

void TFakeIdCard::Stop()
{
    if (!FServer)
        return;
    {
        // Changed under the lock, or a handler about to wait in Sleep could miss the wake-up. The
        // lock is released before StopServer, since running handlers need it to finish.
        std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWake.notify_all();
    fake::StopServer(FServer, FThread);
    std::lock_guard lock(FMutex);
    FPort = -1;
}

int TFakeIdCard::Port() const
{
    std::lock_guard lock(FMutex);
    return FPort;
}

QString TFakeIdCard::URL() const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(QLatin1String(IdCardPath));
}

void TFakeIdCard::ScriptNext(TIdCardScript script)
{
    std::lock_guard lock(FMutex);
    FScripts.push_back(std::move(script));
}

QList<TIdCardRequest> TFakeIdCard::Requests() const
{
    std::lock_guard lock(FMutex);
    return FRequests;
}

void TFakeIdCard::ClearRequests()
{
    std::lock_guard lock(FMutex);
    FRequests.clear();
}

QByteArray TFakeIdCard::Sign(const QByteArray& data) const
{
    // The shared pointer keeps this signer alive while signing without the lock, even if SetSigner
    // replaces it meanwhile.
    std::shared_ptr<TSigner> signer;
    {
        std::lock_guard lock(FMutex);
        signer = FSigner;
    }
    if (!signer)
        return {};
    return SignDetachedCms(signer->Certificate, signer->Key, signer->Chain, data);
}

// For example, {"data":"dGVzdA=="} signs the four bytes "test" and gives status 200 with error
// 36864 and "sig". Without a signature the status is still 200, but the error is 934.
std::pair<int, QByteArray> TFakeIdCard::Answer(const QByteArray& body) const
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonValue data = doc.object().value(QLatin1String("data"));
    // What the service says about a request without data to sign.
    if (!doc.isObject() || !data.isString() || data.toString().isEmpty())
        return {400, Json({{"error", 904}})};
    // Strict decoding: by default Qt skips characters outside the alphabet and would sign
    // different bytes instead of reporting 905.
    const auto decoded = QByteArray::fromBase64Encoding(data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {400, Json({{"error", 905}})};
    const QByteArray signature = Sign(*decoded);
    if (signature.isEmpty())
        return {200, Json({{"error", 934}})};
    return {200, Json({{"error", 36864}, {"sig", QString::fromLatin1(signature.toBase64())}})};
}

// True when the whole delay passed, false when Stop cut it short. Waiting releases FMutex, so
// other requests go on.
bool TFakeIdCard::Sleep(int ms)
{
    std::unique_lock lock(FMutex);
    return !FWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return FStopping; });
}

void TFakeIdCard::Handle(const void* request, void* response)
{
    const auto& req = *static_cast<const httplib::Request*>(request);
    auto& res = *static_cast<httplib::Response*>(response);

    TIdCardRequest r;
    r.Method = FromStd(req.method);
    r.Path = FromStd(req.path);
    r.Version = FromStd(req.version);
    r.ContentType = FromStd(req.get_header_value("Content-Type"));
    r.HasSoapAction = req.has_header("SOAPAction");
    r.Body = QByteArray(req.body.data(), qsizetype(req.body.size()));
    r.Data = QJsonDocument::fromJson(r.Body).object().value(QLatin1String("data")).toString();

    std::optional<TIdCardScript> script;
    {
        // One lock covers both steps, so scripts are used in the order requests are recorded. A
        // wrong path uses up no script.
        std::lock_guard lock(FMutex);
        FRequests.append(r);
        if (r.Path == QLatin1String(IdCardPath) && !FScripts.empty()) {
            script = std::move(FScripts.front());
            FScripts.pop_front();
        }
    }
    if (r.Path != QLatin1String(IdCardPath)) {
        res.status = 404;
        res.set_content("Not Found", "text/plain");
        return;
    }
    if (script && script->DelayMs > 0 && !Sleep(script->DelayMs))
        return;   // stopping
    if (script && script->Drop) {
        ResetConnection(Port(), req.remote_port);
        return;
    }

    auto [status, body] = Answer(r.Body);
    // A script's status and error replace the computed ones even if it only sets a delay: a body
    // without "data" then gets 200 and {"error":36864} instead of 400 and 904.
    if (script) {
        status = script->Status;
        if (script->RawBody) {
            body = *script->RawBody;
        } else {
            QJsonObject reply = QJsonDocument::fromJson(body).object();
            reply.remove(QLatin1String("error"));
            if (!script->Error.isUndefined())
                reply.insert(QLatin1String("error"), script->Error);
            if (script->Sig) {
                reply.remove(QLatin1String("sig"));
                // A JSON null is not Undefined, so it is sent as "sig":null.
                if (!script->Sig->isUndefined())
                    reply.insert(QLatin1String("sig"), *script->Sig);
            }
            body = Json(reply);
        }
    }
    res.status = status;
    // The explicit size keeps zero bytes inside a raw body.
    res.set_content(std::string(body.constData(), size_t(body.size())), "application/json; charset=utf-8");
}

} // namespace fake
