// The fake exchange's server: routing by address, the call log, scripted replies.
#include "fakes/exchange/FakeExchange.h"

#include "fakes/common/FakeHttpServer.h"
#include "fakes/common/FakeSockets.h"
#include "fakes/exchange/FakeServices.h"
#include "platform/Exception.h"
#include "soap/SoapErrors.h"

#include <httplib.h>

#include <chrono>

namespace fake {

namespace {

// Runs a local HTTP server that answers SOAP requests for five services. HandleHttp finds the
// service by the end of the path; Answer parses and logs the call, then takes its reply from a
// queued script, the service's gate, a handler or, failing these, the service's own answer from
// the model. FMutex guards the log, scripts, handlers, gates, style and model, which server
// threads share with the caller's. Gates and handlers run without that lock, the service's own
// answer runs under it. Start must come before the addresses are used, since they contain the
// bound port.
struct TServiceDef {
    TService Service;
    const char* Endpoint;
    const char* Namespace;
    // Builds the reply's parts from the model; its last argument is the scripted result, or null
    // when there is none.
    detail::TServiceAnswer Answer;
};

const TServiceDef KServices[] = {
    {TService::Trading, "IENGL_SERV", "urn:ENGL_SERVIntf-IENGL_SERV", &detail::TradingAnswer},
    {TService::Login, "ILoginSRV", "urn:LoginIntf-ILogin", &detail::LoginAnswer},
    {TService::PathLoader, "IPathLoaderSrv", "urn:uPathLoaderIntf-IPathLoaderSrv", &detail::PathLoaderAnswer},
    {TService::MessageBoard, "IKORXInfo", "urn:KORXInfoIntf-IKORXInfo", &detail::KORXInfoAnswer},
    {TService::Update, "IUpdateSrv", "urn:UpdateSrvIntf-IUpdateSrv", &detail::UpdateAnswer},
};

const TServiceDef& Def(TService s) {
    for (const auto& d : KServices)
        if (d.Service == s)
            return d;
    // The fallback keeps the returned reference valid for a value that is not in the table.
    return KServices[0];
}

QString FromStd(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string ToStd(const QString& s) {
    return s.toStdString();
}

const char* KXml = "text/xml; charset=utf-8";
// Requests larger than this are refused by the server before they reach a handler.
constexpr size_t KMaxRequestBytes = 64 * 1024 * 1024;

// Replaces the part of the same name, or appends.
void Override(QList<TSoapNode>& parts, const QList<TSoapNode>& overrides) {
    // When overrides repeat a name the last one wins, because the second finds the part that the
    // first put in.
    for (const auto& o : overrides) {
        bool replaced = false;
        for (auto& p : parts) {
            if (p.Name() == o.Name()) {
                p = o;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            parts.append(o);
    }
}

} // namespace

namespace detail {

// Leaves by exception, so a service's answer function can call it at any depth; Answer turns the
// TFault into an HTTP 500 with a SOAP fault.
void UnknownOperation(const TCall& call) {
    throw TFault{"SOAP-ENV:Client", QString("No method named '%1' is supported by interface '%2'")
                                        .arg(call.Operation, ServiceEndpoint(call.Service))};
}

// A missing part and an empty one both read as an empty string.
QString TextPart(const soap::TSoapMessage& message, const QString& name) {
    const TSoapNode* p = message.Part(name);
    return p ? p->Text() : QString();
}

QString StructMember(const soap::TSoapMessage& message, const QString& part, const QString& member) {
    const TSoapNode* p = message.Part(part);
    const TSoapNode* m = p ? p->Child(member) : nullptr;
    return m ? m->Text() : QString();
}

} // namespace detail

QString ServiceEndpoint(TService service) {
    return QString::fromLatin1(Def(service).Endpoint);
}

QString ServiceNamespace(TService service) {
    return QString::fromLatin1(Def(service).Namespace);
}

// --- scripted replies -------------------------------------------------------------------

TScriptedReply TScriptedReply::Default() {
    return {};
}

// Only stores the values. The parts are made later, when Answer passes this reply to the service's
// answer function.
TScriptedReply TScriptedReply::Result(bool ok, QString errMsg, int errCode, QString response, int allCount,
                                      int findCount) {
    TScriptedReply r;
    r.Kind = TKind::Result;
    r.Return = ok;
    r.ErrMsg = std::move(errMsg);
    r.ErrCode = errCode;
    r.Response = std::move(response);
    r.AllCount = allCount;
    r.FindCount = findCount;
    return r;
}

// These parts are the whole reply and the service's answer function is not called. Parts added to
// a Default or Result reply instead override what that function built.
TScriptedReply TScriptedReply::Exactly(QList<TSoapNode> parts) {
    TScriptedReply r;
    r.Kind = TKind::Parts;
    r.Parts = std::move(parts);
    return r;
}

TScriptedReply TScriptedReply::Fault(QString faultString, QString faultCode, QString detail) {
    TScriptedReply r;
    r.Kind = TKind::Fault;
    r.FaultString = std::move(faultString);
    r.FaultCode = std::move(faultCode);
    r.FaultDetail = std::move(detail);
    return r;
}

// Sent as it stands, with no SOAP envelope around the body.
TScriptedReply TScriptedReply::HttpStatus(int status, QByteArray body, QString contentType) {
    TScriptedReply r;
    r.Kind = TKind::Raw;
    r.Status = status;
    r.Body = std::move(body);
    r.ContentType = std::move(contentType);
    return r;
}

TScriptedReply TScriptedReply::Content(QString contentType, QByteArray body, int status) {
    return HttpStatus(status, std::move(body), std::move(contentType));
}

TScriptedReply TScriptedReply::Drop() {
    TScriptedReply r;
    r.Kind = TKind::Drop;
    return r;
}

// --- the fake ---------------------------------------------------------------------------

struct TFakeExchange::TOutcome {
    int Status = 200;
    // Empty means the body goes out without a content type being set.
    QString ContentType;
    QByteArray Body;
    // When set, the connection is reset and the other fields are ignored.
    bool Drop = false;
};

// Orders by service, then operation, then prefix. All three must take part, or entries for
// different prefixes would count as the same key.
bool TFakeExchange::TKey::operator<(const TKey& o) const {
    if (Service != o.Service)
        return Service < o.Service;
    if (Operation != o.Operation)
        return Operation < o.Operation;
    return Prefix < o.Prefix;
}

TFakeExchange::TFakeExchange() = default;

TFakeExchange::TFakeExchange(TFakeModel model) : FModel(std::move(model)) {}

// The listening thread must be joined first: destroying a joinable std::thread ends the process.
TFakeExchange::~TFakeExchange() {
    Stop();
}

int TFakeExchange::Start(int port) {
    if (FServer)
        throw Exception("The fake exchange is already running");
    auto server = std::make_unique<httplib::Server>();
    server->set_keep_alive_timeout(1);   // so that Stop() does not wait long for idle clients
    // A client's calls share its connection, as with the real server; without NODELAY a
    // reply written in two pieces on a kept connection waits out the client's delayed ACK.
    server->set_keep_alive_max_count(1000);
    server->set_tcp_nodelay(true);
    server->set_payload_max_length(KMaxRequestBytes);
    server->Post(".*", [this](const httplib::Request& req, httplib::Response& res) { HandleHttp(&req, &res); });

    const int bound = fake::BindLoopback(*server, port);
    if (bound <= 0)
        throw Exception(QString("The fake exchange cannot listen on 127.0.0.1:%1").arg(port));

    {
        std::lock_guard lock(FMutex);
        FStopping = false;
        FPort = bound;
    }
    FServer = std::move(server);
    FListenThread = fake::RunServer(*FServer);
    return bound;
}

void TFakeExchange::Stop() {
    if (!FServer)
        return;
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWake.notify_all();
    fake::StopServer(FServer, FListenThread);
    std::lock_guard lock(FMutex);
    FStopping = false;
}

bool TFakeExchange::IsRunning() const {
    return FServer && FServer->is_running();
}

int TFakeExchange::Port() const {
    std::lock_guard lock(FMutex);
    return FPort;
}

QString TFakeExchange::BaseURL() const {
    return QString("http://127.0.0.1:%1").arg(Port());
}

QString TFakeExchange::TradingAddress() const {
    return BaseURL() + TradingPrefix;
}

QString TFakeExchange::UpdateAddress() const {
    return BaseURL() + UpdatePrefix;
}

QString TFakeExchange::LoginAddress() const {
    return BaseURL() + LoginPrefix;
}

QString TFakeExchange::BoardAddress() const {
    return BaseURL() + BoardPrefix;
}

// The order is trading, update, login, board; Answer builds the same list for the services'
// context, so change both together.
QStringList TFakeExchange::ConnectionLine() const {
    return {TradingAddress(), UpdateAddress(), LoginAddress(), BoardAddress()};
}

QString TFakeExchange::PathLoaderAddress(const QString& name) const {
    return BaseURL() + PathLoaderPrefix(name);
}

QString TFakeExchange::PathLoaderPrefix(const QString& name) {
    return "/" + name + "/scripts/PathLoaderSrv.dll";
}

// Returns a copy, so the caller can go through it while new calls are being logged.
QList<TCall> TFakeExchange::Calls() const {
    std::lock_guard lock(FMutex);
    return FCalls;
}

// Requests that could not be parsed are logged with an empty operation, so only an empty name
// finds them.
QList<TCall> TFakeExchange::CallsOf(const QString& operation) const {
    std::lock_guard lock(FMutex);
    QList<TCall> out;
    for (const auto& c : FCalls)
        if (c.Operation == operation)
            out.append(c);
    return out;
}

void TFakeExchange::ClearCalls() {
    std::lock_guard lock(FMutex);
    FCalls.clear();
}

// Replies queue up under the exact key and are used once each, in the order they were added.
void TFakeExchange::ScriptNext(TService service, const QString& operation, TScriptedReply reply,
                               const QString& prefix) {
    std::lock_guard lock(FMutex);
    FScripts[TKey{service, operation, prefix}].append(std::move(reply));
}

// Removes handlers and gates as well, so fakes installed through SetHandler must be installed
// again. The model, the reply style and the call log stay.
void TFakeExchange::ClearScripts() {
    std::lock_guard lock(FMutex);
    FScripts.clear();
    FHandlers.clear();
    FGates.clear();
}

// One gate per service: a new one replaces the old, an empty function removes it.
void TFakeExchange::SetGate(TService service, TReplyHandler gate) {
    std::lock_guard lock(FMutex);
    if (gate)
        FGates.insert(service, std::move(gate));
    else
        FGates.remove(service);
}

void TFakeExchange::SetHandler(TService service, const QString& operation, TReplyHandler handler,
                               const QString& prefix) {
    std::lock_guard lock(FMutex);
    const TKey key{service, operation, prefix};
    if (handler)
        FHandlers.insert(key, std::move(handler));
    else
        FHandlers.remove(key);
}

void TFakeExchange::SetReplyStyle(const soap::TReplyStyle& style) {
    std::lock_guard lock(FMutex);
    FStyle = style;
}

// The function runs under FMutex, so it must not call methods of the exchange that take it, such
// as Model or Port.
void TFakeExchange::EditModel(const std::function<void(TFakeModel&)>& edit) {
    std::lock_guard lock(FMutex);
    edit(FModel);
}

TFakeModel TFakeExchange::Model() const {
    std::lock_guard lock(FMutex);
    return FModel;
}

void TFakeExchange::SetModel(TFakeModel model) {
    std::lock_guard lock(FMutex);
    FModel = std::move(model);
}

// Returns true when the full time has passed and false when Stop cut it short. The mutex is
// released while waiting, so other calls go on.
bool TFakeExchange::Sleep(int ms) {
    std::unique_lock lock(FMutex);
    return !FWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return FStopping; });
}

// Resets the connection whose peer is remotePort (no reply at all).
void TFakeExchange::DropConnection(int remotePort) {
    ResetConnection(Port(), remotePort);
}

// Fills in the call, logs it and turns the chosen reply into an HTTP outcome. Several server
// threads can be in here at once, so shared state is copied out under the lock and used after it.
TFakeExchange::TOutcome TFakeExchange::Answer(TCall& call, TService service) {
    const TServiceDef& def = Def(service);
    auto fault = [](const QString& code, const QString& text) {
        return TOutcome{500, KXml, soap::WriteFault(code, text)};
    };

    try {
        call.Message = soap::ReadRequest(call.Body);
    } catch (const Exception& e) {
        // A request that cannot be parsed is still logged, with its raw body.
        std::lock_guard lock(FMutex);
        FCalls.append(call);
        return fault("SOAP-ENV:Client", "Bad SOAP request: " + e.Message());
    }
    call.Operation = call.Message.Operation;
    // Request and Account are filled for the trading service alone; for the others they keep their
    // defaults.
    if (service == TService::Trading) {
        call.Request = detail::TextPart(call.Message, "Request");
        if (const TSoapNode* h = call.Message.Header("TAuthHeader"))
            if (const TSoapNode* a = h->Child("Account"))
                call.Account = a->Text();
    }

    // Log, then find the reply: a queued one for this prefix, for any prefix, a handler.
    std::optional<TScriptedReply> scripted;
    TReplyHandler handler;
    TReplyHandler gate;
    soap::TReplyStyle style;
    {
        std::lock_guard lock(FMutex);
        // Logged before the namespace check, so refused calls show up as well, and before any
        // delay, so a caller can see a call whose reply is still held back.
        FCalls.append(call);
        if (call.Message.Namespace != QLatin1String(def.Namespace))
            return fault("SOAP-ENV:Client", QString("Namespace '%1' is not the namespace of interface '%2'")
                                                .arg(call.Message.Namespace, ServiceEndpoint(service)));
        for (const QString& prefix : {call.Prefix, QString()}) {
            auto it = FScripts.find(TKey{service, call.Operation, prefix});
            // Taking the last reply leaves an empty list under the key, which must count as no
            // script so that the search goes on.
            if (it != FScripts.end() && !it->isEmpty()) {
                scripted = it->takeFirst();
                break;
            }
        }
        // A queued script beats the gate and the handler. Both are copied here because they are
        // called after the lock is released, which lets them use the exchange's own methods.
        if (!scripted) {
            gate = FGates.value(service);
            for (const QString& prefix : {call.Prefix, QString()}) {
                auto it = FHandlers.find(TKey{service, call.Operation, prefix});
                if (it != FHandlers.end()) {
                    handler = *it;
                    break;
                }
            }
        }
        style = FStyle;
    }
    if (!scripted && gate) {
        try {
            TScriptedReply gated = gate(call);
            // A Default reply from the gate passes the call on to the handler, and a delay or
            // parts set on it are dropped. Any other kind is final.
            if (gated.Kind != TScriptedReply::TKind::Default)
                scripted = std::move(gated);
        } catch (const std::exception& e) {
            return fault("SOAP-ENV:Server", QString::fromUtf8(e.what()));
        }
    }
    if (!scripted && handler) {
        try {
            // Unlike the gate's, a Default reply from a handler is kept: the service answers from
            // the model, but the reply's delay and parts still apply.
            scripted = handler(call);
        } catch (const std::exception& e) {
            return fault("SOAP-ENV:Server", QString::fromUtf8(e.what()));
        }
    }
    const TScriptedReply reply = scripted.value_or(TScriptedReply::Default());

    // The delay comes before the kind is looked at, so it holds back faults, raw replies and drops
    // too.
    if (reply.DelayMs > 0 && !Sleep(reply.DelayMs))
        return TOutcome{503, "text/html", "stopping"};

    using K = TScriptedReply::TKind;
    switch (reply.Kind) {
    case K::Drop:
        return TOutcome{0, {}, {}, true};
    case K::Raw:
        return TOutcome{reply.Status, reply.ContentType, reply.Body};
    case K::Fault:
        return TOutcome{500, KXml, soap::WriteFault(reply.FaultCode, reply.FaultString, reply.FaultDetail)};
    case K::Default:
    case K::Result:
    case K::Parts:
        break;
    }

    soap::TSoapMessage out;
    out.Namespace = QString::fromLatin1(def.Namespace);
    out.Operation = call.Operation;
    if (reply.Kind == K::Parts) {
        out.Parts = reply.Parts;
    } else {
        // Read before the lock because BaseURL takes FMutex itself through Port.
        const QString base = BaseURL();
        try {
            // Held during the whole answer, since the context works on FModel itself and not on a
            // copy.
            std::lock_guard lock(FMutex);
            detail::TServiceContext ctx{FModel, base, {}};
            ctx.ConnectionLine = {ctx.BaseURL + TradingPrefix, ctx.BaseURL + UpdatePrefix, ctx.BaseURL + LoginPrefix,
                                  ctx.BaseURL + BoardPrefix};
            out.Parts = def.Answer(ctx, call, reply.Kind == K::Result ? &reply : nullptr);
        } catch (const detail::TFault& f) {
            return fault(f.Code, f.String);
        } catch (const Exception& e) {
            return fault("SOAP-ENV:Server", e.Message());
        }
        Override(out.Parts, reply.Parts);
    }
    // A style set on the reply goes before the exchange's, which was copied under the lock
    // earlier.
    return TOutcome{200, KXml, soap::WriteReply(out, reply.Style.value_or(style))};
}

void TFakeExchange::HandleHttp(const void* request, void* response) {
    const auto& req = *static_cast<const httplib::Request*>(request);
    auto& res = *static_cast<httplib::Response*>(response);

    const QString path = FromStd(req.path);
    std::optional<TService> service;
    TCall call;
    for (const auto& d : KServices) {
        const QString suffix = QString("/soap/") + d.Endpoint;
        if (path.endsWith(suffix)) {
            service = d.Service;
            // What is left in front of the suffix selects scripts and handlers:
            // "/demo/soap/ILoginSRV" gives the prefix "/demo".
            call.Prefix = path.chopped(suffix.size());
            break;
        }
    }
    // An unknown path gets a plain 404 and is not logged, as Answer is never reached.
    if (!service) {
        res.status = 404;
        res.set_content("<html><body><h1>404 Not Found</h1></body></html>", "text/html");
        return;
    }
    call.Service = *service;
    call.SoapAction = FromStd(req.get_header_value("SOAPAction"));
    call.ContentType = FromStd(req.get_header_value("Content-Type"));
    // Copies the bytes, because the logged call outlives the HTTP request.
    call.Body = QByteArray(req.body.data(), static_cast<qsizetype>(req.body.size()));

    const TOutcome out = Answer(call, *service);
    if (out.Drop) {
        // Done while the handler still runs, so the socket is gone before the library writes its
        // response.
        DropConnection(req.remote_port);
        return;
    }
    res.status = out.Status;
    if (out.ContentType.isEmpty())
        res.body.assign(out.Body.constData(), static_cast<size_t>(out.Body.size()));
    else
        res.set_content(std::string(out.Body.constData(), static_cast<size_t>(out.Body.size())),
                        ToStd(out.ContentType).c_str());
}

} // namespace fake
