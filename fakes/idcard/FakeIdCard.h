#pragma once
// A stand-in for the local ID-card service: HTTP on 127.0.0.1, POST "/sign_kta_cms" with a
// JSON object whose "data" is Base64. By default it answers {"error":36864,"sig":...} with
// a real detached CMS signature (DER, Base64) over the decoded data, made with the key and
// certificate it was given; without one it answers code 934 ("Не удалось выработать ЭЦП").
//
// Every request is recorded. A test may script the next replies: the "error" and "sig"
// members (any JSON value, or left out), the HTTP status, a raw body, a delay, a dropped
// connection.
#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace httplib {
class Server;
}

namespace fake {

inline constexpr const char* IdCardPath = "/sign_kta_cms";

struct TIdCardRequest {
    QString Method;
    QString Path;
    QString Version;        // "HTTP/1.1"
    QString ContentType;    // the Content-Type header as sent
    bool HasSoapAction = false;
    QByteArray Body;
    QString Data;           // the body's "data" member ("" when absent)
};

struct TIdCardScript {
    // The reply's "error"; QJsonValue::Undefined leaves it out.
    QJsonValue Error = 36864;
    // The reply's "sig": empty optional, the computed signature; QJsonValue::Undefined
    // leaves it out.
    std::optional<QJsonValue> Sig;
    int Status = 200;
    // The whole body as it is, in place of the JSON.
    std::optional<QByteArray> RawBody;
    int DelayMs = 0;
    // Reset the connection without any reply (after the delay).
    bool Drop = false;

    static TIdCardScript Code(const QJsonValue& error, int status = 200);
    static TIdCardScript Raw(const QByteArray& body, int status = 200);
    static TIdCardScript Dropped();
    TIdCardScript& WithStatus(int status) { Status = status; return *this; }
    TIdCardScript& WithDelay(int ms) { DelayMs = ms; return *this; }
};

class TFakeIdCard {
public:
    TFakeIdCard();
    ~TFakeIdCard();
    TFakeIdCard(const TFakeIdCard&) = delete;
    TFakeIdCard& operator=(const TFakeIdCard&) = delete;

    // The card's key and certificate (PEM), and further certificates to put into each
    // signature (PEM, any number, may be empty). False when they do not read or the key
    // is not the certificate's.
    bool SetSigner(const QByteArray& keyPem, const QByteArray& certificatePem, const QByteArray& chainPem = {});

    // Listens on 127.0.0.1:port (0: an ephemeral port); returns the port, or -1.
    int Start(int port = 0);
    // Stops; replies waiting out a delay are cut short. Idempotent.
    void Stop();
    int Port() const;
    // "http://127.0.0.1:PORT/sign_kta_cms".
    QString URL() const;

    void ScriptNext(TIdCardScript script);
    QList<TIdCardRequest> Requests() const;
    void ClearRequests();

    // The reply the fake computes for a request body (no script applied): the status and
    // the JSON body.
    std::pair<int, QByteArray> Answer(const QByteArray& body) const;
    // The detached CMS signature (DER) of data; empty without a signer.
    QByteArray Sign(const QByteArray& data) const;

private:
    struct TSigner;
    void Handle(const void* request, void* response);
    bool Sleep(int ms);

    mutable std::mutex FMutex;
    std::condition_variable FWake;
    bool FStopping = false;
    std::shared_ptr<TSigner> FSigner;
    std::deque<TIdCardScript> FScripts;
    QList<TIdCardRequest> FRequests;
    std::unique_ptr<httplib::Server> FServer;
    std::thread FThread;
    int FPort = -1;
};

} // namespace fake
