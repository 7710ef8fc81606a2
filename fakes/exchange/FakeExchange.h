#pragma once
// The fake exchange: the five SOAP services of one section on 127.0.0.1, for tests and the
// demo. Every call is recorded; a test can script the next reply of an operation (a result,
// a fault, an HTTP status, another content type, a delay, a dropped connection, a reply
// style) or install a function that computes replies.
//
// Routing: a POST whose path ends in "/soap/<service>" goes to that service; the part in
// front of "/soap/..." is the address prefix, recorded with the call, so one fake serves
// several addresses (the trading service at BaseURL() + "/trade", two path loaders at
// "/pl1/scripts/PathLoaderSrv.dll" and "/pl2/scripts/PathLoaderSrv.dll", ...).
#include "fakes/exchange/FakeModel.h"
#include "soap/SoapCodec.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace httplib {
class Server;
}

namespace fake {

enum class TService { Trading, Login, PathLoader, MessageBoard, Update };

// The endpoint's last path segment: "IENGL_SERV", "ILoginSRV", "IPathLoaderSrv",
// "IKORXInfo", "IUpdateSrv".
QString ServiceEndpoint(TService service);
// The interface namespace the service accepts: "urn:ENGL_SERVIntf-IENGL_SERV",
// "urn:LoginIntf-ILogin", "urn:uPathLoaderIntf-IPathLoaderSrv",
// "urn:KORXInfoIntf-IKORXInfo", "urn:UpdateSrvIntf-IUpdateSrv".
QString ServiceNamespace(TService service);

// Address prefixes of the connection line this fake hands out.
inline constexpr const char* TradingPrefix = "/trade";
inline constexpr const char* UpdatePrefix = "/update";
inline constexpr const char* LoginPrefix = "/login";
inline constexpr const char* BoardPrefix = "/board";

// One request the fake received.
struct TCall {
    TService Service = TService::Trading;
    QString Prefix;        // path before "/soap/<service>", e.g. "/trade"; "" at the root
    QString Operation;     // body element's local name; "" when the body did not parse
    QString SoapAction;    // the SOAPAction header as sent (quotes included)
    QString ContentType;   // the Content-Type header as sent
    soap::TSoapMessage Message;   // the parsed request, headers included
    QString Request;       // trading calls: the Request text parameter ("" when absent)
    QString Account;       // trading calls: TAuthHeader.Account ("" when absent)
    QByteArray Body;       // the raw request body
};

// The next reply of an operation, as a test wants it.
struct TScriptedReply {
    enum class TKind {
        Default,   // what the model answers (combine with a delay or a style)
        Result,    // a result built from the fields below (trading: by the operation's shape)
        Parts,     // exactly Parts as the reply's elements
        Fault,     // a SOAP fault in an HTTP 500
        Raw,       // Status, ContentType and Body as they are (404, 503, text/html, ...)
        Drop       // the connection is reset without any reply
    };
    TKind Kind = TKind::Default;

    // Result. Trading: "return", ErrMsg, ErrCode and, by the operation's shape, Response,
    // AllCount, FindCount (GetTime takes its "return" from Parts only). Connection path:
    // "return", Msg = ErrMsg, Menu and Paths as the model has them. Message board:
    // "return", Response. Update: iErrCode = ErrCode, strErrMsg = ErrMsg, "return" =
    // ErrCode (CheckVersionNew) or Response (GetDownloadLinkNew). Login: the model's answer.
    bool Return = true;
    QString ErrMsg;
    int ErrCode = 0;
    QString Response;
    int AllCount = 0;
    int FindCount = 0;
    // Result and Default: parts that replace the reply's part of the same name or are
    // appended (any service: "Menu", "Paths", "iErrCode", "AuthorizedUserData", ...).
    // Parts: the whole reply.
    QList<TSoapNode> Parts;

    // Fault.
    QString FaultCode = "SOAP-ENV:Server";
    QString FaultString;
    QString FaultDetail;

    // Raw.
    int Status = 200;
    QString ContentType;
    QByteArray Body;

    // Any kind: wait this long before answering (or before dropping).
    int DelayMs = 0;
    // Result, Parts and Default: how the envelope is written; the fake's style when unset.
    std::optional<soap::TReplyStyle> Style;

    static TScriptedReply Default();
    static TScriptedReply Result(bool ok, QString errMsg = {}, int errCode = 0, QString response = {},
                                 int allCount = 0, int findCount = 0);
    static TScriptedReply Exactly(QList<TSoapNode> parts);
    static TScriptedReply Fault(QString faultString, QString faultCode = "SOAP-ENV:Server", QString detail = {});
    static TScriptedReply HttpStatus(int status, QByteArray body = {}, QString contentType = "text/html");
    static TScriptedReply Content(QString contentType, QByteArray body, int status = 200);
    static TScriptedReply Drop();

    TScriptedReply& WithDelay(int ms) { DelayMs = ms; return *this; }
    TScriptedReply& WithStyle(const soap::TReplyStyle& style) { Style = style; return *this; }
    TScriptedReply& WithPart(TSoapNode part) { Parts.append(std::move(part)); return *this; }
};

// Computes the reply of a call; runs on a server thread, outside the fake's lock (it may
// call the fake's accessors). Returning Default() gives the model's answer.
using TReplyHandler = std::function<TScriptedReply(const TCall&)>;

class TFakeExchange {
public:
    TFakeExchange();
    explicit TFakeExchange(TFakeModel model);
    ~TFakeExchange();
    TFakeExchange(const TFakeExchange&) = delete;
    TFakeExchange& operator=(const TFakeExchange&) = delete;

    // Listens on 127.0.0.1:port (0 = an ephemeral port) and returns the bound port.
    // Throws Exception when the port cannot be bound or the fake is already running.
    int Start(int port = 0);
    // Stops listening; replies that are waiting out a delay are cut short. Idempotent.
    void Stop();
    bool IsRunning() const;
    int Port() const;

    // "http://127.0.0.1:PORT".
    QString BaseURL() const;
    // The addresses of the connection line this fake hands out (without "/soap/...").
    QString TradingAddress() const;   // BaseURL() + "/trade"
    QString UpdateAddress() const;    // BaseURL() + "/update"
    QString LoginAddress() const;     // BaseURL() + "/login"
    QString BoardAddress() const;     // BaseURL() + "/board"
    // Trading, update, login, board: the default connection line.
    QStringList ConnectionLine() const;
    // A connection-path address: BaseURL() + "/" + name + "/scripts/PathLoaderSrv.dll".
    QString PathLoaderAddress(const QString& name = "pl1") const;
    // The prefix calls to that address carry: "/" + name + "/scripts/PathLoaderSrv.dll".
    static QString PathLoaderPrefix(const QString& name = "pl1");

    // The call log, oldest first.
    QList<TCall> Calls() const;
    QList<TCall> CallsOf(const QString& operation) const;
    void ClearCalls();

    // Queues the next reply of an operation. With a prefix the reply is used only for calls
    // to that address prefix; a queued reply for the call's own prefix goes before one
    // queued for any prefix. Each queued reply answers one call.
    void ScriptNext(TService service, const QString& operation, TScriptedReply reply, const QString& prefix = {});
    // Drops every queued reply, handler and gate.
    void ClearScripts();
    // Installs (or, with an empty function, removes) a handler for an operation; it answers
    // every call that no queued reply answers. With a prefix, only calls to that prefix.
    void SetHandler(TService service, const QString& operation, TReplyHandler handler, const QString& prefix = {});

    // Installs (or removes) the gate of a service: it sees every call that no queued reply
    // answers, before the handler, and answers it when it returns anything but Default()
    // (a refusal of the caller's key or of a malformed request).
    void SetGate(TService service, TReplyHandler gate);

    // The envelope style of every SOAP reply that sets none of its own.
    void SetReplyStyle(const soap::TReplyStyle& style);

    // The model, under the fake's lock.
    void EditModel(const std::function<void(TFakeModel&)>& edit);
    TFakeModel Model() const;
    void SetModel(TFakeModel model);

private:
    struct TKey {
        TService Service;
        QString Operation;
        QString Prefix;
        bool operator<(const TKey& o) const;
    };
    struct TOutcome;

    void HandleHttp(const void* request, void* response);
    TOutcome Answer(TCall& call, TService service);
    bool Sleep(int ms);
    void DropConnection(int remotePort);

    mutable std::mutex FMutex;
    std::condition_variable FWake;
    bool FStopping = false;
    TFakeModel FModel;
    QList<TCall> FCalls;
    QMap<TKey, QList<TScriptedReply>> FScripts;
    QMap<TKey, TReplyHandler> FHandlers;
    QMap<TService, TReplyHandler> FGates;
    soap::TReplyStyle FStyle;

    std::unique_ptr<httplib::Server> FServer;
    std::thread FListenThread;
    int FPort = 0;
};

} // namespace fake
