#include "soap/SoapTransport.h"

#include "BuildInfo.h"
#include "soap/SoapErrors.h"

#include <QCryptographicHash>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// curl_global_init must have completed before handles are used; call_once makes concurrent first
// calls wait for it.
void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Known statuses get a fixed phrase whatever the server wrote. For the rest, nullptr makes Post
// fall back to the phrase from the status line.
const char* StandardReason(int status)
{
    switch (status) {
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    default: return nullptr;
    }
}

// The server's own phrase, kept to short printable ASCII.
QString CleanPhrase(const QByteArray& raw)
{
    QString out;
    // Bytes of 0x80 and above fail this test whether char is signed or not: they are either
    // negative or above 0x7F. The cut to 64 comes before the filter, so the result may be shorter.
    for (char c : raw.trimmed().left(64))
        if (c >= 0x20 && c < 0x7F)
            out.append(QLatin1Char(c));
    return out.trimmed();
}

struct TCallState {
    CURL* Handle = nullptr;
    QByteArray Body;
    qsizetype MaxBytes = 0;
    bool TooLarge = false;
    bool ReceiveTimedOut = false;
    qint64 ReceiveBudgetUs = 0;
    std::chrono::steady_clock::time_point Start;
    QByteArray StatusPhrase;
    // The request body, handed to curl piece by piece so that it can be sent again only
    // where that is safe (OnSeek).
    const QByteArray* Upload = nullptr;
    qsizetype UploadOffset = 0;
    bool Answered = false;   // a status line came after the body was last sent
    const std::atomic<bool>* Abort = nullptr;
    bool Aborted = false;
};

// The result is latched: once the flag has been seen set, Aborted stays true even if the flag is
// cleared later, so ThrowCurl still reports an abort.
bool AbortRequested(TCallState& st)
{
    if (st.Abort && st.Abort->load())
        st.Aborted = true;
    return st.Aborted;
}

size_t OnWrite(char* data, size_t size, size_t count, void* user)
{
    auto* st = static_cast<TCallState*>(user);
    const size_t n = size * count;
    // Checked before appending, so Body never grows past MaxBytes; a reply of exactly MaxBytes is
    // still accepted.
    if (st->Body.size() + static_cast<qsizetype>(n) > st->MaxBytes) {
        st->TooLarge = true;
        return 0;   // ends the transfer with CURLE_WRITE_ERROR
    }
    st->Body.append(data, static_cast<qsizetype>(n));
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* st = static_cast<TCallState*>(user);
    const size_t n = size * count;
    const QByteArray line(data, static_cast<qsizetype>(n));
    if (line.startsWith("HTTP/")) {
        // "HTTP/1.1 404 Not Found": the last status line wins (after 100 or a 407 round).
        const qsizetype s1 = line.indexOf(' ');
        const qsizetype s2 = s1 < 0 ? -1 : line.indexOf(' ', s1 + 1);
        st->StatusPhrase = s2 < 0 ? QByteArray() : line.mid(s2 + 1);
        st->Answered = true;
    }
    return n;
}

size_t OnRead(char* buffer, size_t size, size_t count, void* user)
{
    auto* st = static_cast<TCallState*>(user);
    if (st->UploadOffset == 0)
        st->Answered = false;   // the body goes out (again)
    const qsizetype n = std::min(st->Upload->size() - st->UploadOffset, static_cast<qsizetype>(size * count));
    memcpy(buffer, st->Upload->constData() + st->UploadOffset, static_cast<size_t>(n));
    st->UploadOffset += n;
    return static_cast<size_t>(n);
}

// curl sends a request again in two cases: after an authentication round (a 407 or 401
// came back) and, on a kept connection that died before any answer, as a "fresh retry".
// The second could make the service do the work twice (a demand entered twice), since
// the server may have acted on the request before it went away: that call fails instead,
// as it would have on a connection of its own.
int OnSeek(void* user, curl_off_t offset, int origin)
{
    auto* st = static_cast<TCallState*>(user);
    if (origin != SEEK_SET || offset < 0 || offset > st->Upload->size() || !st->Answered)
        return CURL_SEEKFUNC_FAIL;
    st->UploadOffset = static_cast<qsizetype>(offset);
    return CURL_SEEKFUNC_OK;
}

// The abort flag ends the transfer; the receive time-out counts from the moment the
// connection is up.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* st = static_cast<TCallState*>(user);
    if (AbortRequested(*st))
        return 1;
    curl_off_t connectUs = 0;
    // Until the connection is up there is no connect time, and only curl's own connect time-out
    // applies.
    if (curl_easy_getinfo(st->Handle, CURLINFO_CONNECT_TIME_T, &connectUs) != CURLE_OK || connectUs <= 0)
        return 0;
    const qint64 elapsedUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - st->Start).count();
    // Both sides count from the start of the transfer. With a connection made after 200 ms and a
    // budget of 60000 ms, the call ends once 60200 ms have passed. The budget covers everything
    // after connecting, including the TLS handshake and sending the request, and is not renewed
    // when data arrives.
    if (elapsedUs > connectUs + st->ReceiveBudgetUs) {
        st->ReceiveTimedOut = true;
        return 1;
    }
    return 0;
}

const QString& TextNotEstablished()
{
    static const QString t = QStringLiteral("A connection with the server could not be established");
    return t;
}

// No curl error text goes into the message: it may carry addresses and port numbers that
// the callers' text rules would mistake for HTTP statuses.
[[noreturn]] void ThrowCurl(CURLcode code, const TCallState& st)
{
    const int c = static_cast<int>(code);
    if (st.Aborted)
        throw ESOAPAborted();
    if (code == CURLE_WRITE_ERROR && st.TooLarge)
        throw ESOAPDomConvertError(QStringLiteral("The server's reply is too large to be read"));
    if (code == CURLE_OPERATION_TIMEDOUT || (code == CURLE_ABORTED_BY_CALLBACK && st.ReceiveTimedOut))
        throw ESOAPHTTPException(QStringLiteral("The operation timed out (time-out)"), CURLE_OPERATION_TIMEDOUT, false);
    switch (code) {
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_SEND_FAIL_REWIND:   // a kept connection died before the answer (OnSeek)
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        throw ESOAPHTTPException(QStringLiteral("The connection with the server was reset"), c, false);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        throw ESOAPHTTPException(TextNotEstablished() + QStringLiteral(" (the server's certificate could not be verified)"),
                                 c, false);
    case CURLE_URL_MALFORMAT:
        throw ESOAPHTTPException(TextNotEstablished() + QStringLiteral(" (the address is invalid)"), c, false);
    default:
        throw ESOAPHTTPException(TextNotEstablished(), c, false);
    }
}

QByteArray NoProxyFromEnvironment()
{
    // Loopback never goes through the system's proxy, as with the "<local>" bypass.
    QByteArray list = qgetenv("no_proxy");
    if (list.isEmpty())
        list = qgetenv("NO_PROXY");
    list = list.trimmed();
    // Curl takes "*" as "no proxy for any host" only when it is the whole list, so nothing may be
    // appended to it.
    if (list == "*")
        return list;
    if (!list.isEmpty())
        list += ',';
    return list + "localhost,127.0.0.0/8,::1";
}

struct TSlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// How often a waiting call looks at its abort flag.
constexpr int AbortPollMs = 50;

// Runs the transfer to its end on the calling thread, as curl_easy_perform would, but
// wakes at least every AbortPollMs so the abort flag is seen while nothing arrives (the
// easy interface calls the progress function only about once a second then).
CURLcode Perform(CURLM* multi, CURL* h, TCallState& st)
{
    if (curl_multi_add_handle(multi, h) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    bool finished = false;
    while (!finished) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) {
                result = msg->data.result;
                finished = true;
            }
        if (finished)
            break;
        if (running == 0) {   // ended without a message: no reply came
            result = CURLE_GOT_NOTHING;
            break;
        }
        if (AbortRequested(st)) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (curl_multi_poll(multi, nullptr, 0, AbortPollMs, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    // The connection stays in the multi handle's pool for the next call.
    curl_multi_remove_handle(multi, h);
    return result;
}

// What a kept connection was made for: the address, the proxy and its sign-in, and the CA
// file it was verified with. Held as a digest, so no second copy of the password lives on.
QByteArray ConnectionKey(const TTransportSettings& settings)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString* part : {&settings.URL, &settings.Proxy, &settings.ProxyUserName, &settings.ProxyPassword,
                                &settings.CAFile}) {
        const QByteArray bytes = part->toUtf8();
        hash.addData(QByteArray::number(bytes.size()) + ':');
        hash.addData(bytes);
    }
    return hash.result();
}

} // namespace

// The handles of one call: the client's kept connection when it is free and made for the
// same settings, else new ones. A call that does not succeed drops the kept connection.
class TConnectionLease {
public:
    explicit TConnectionLease(const TTransportSettings& settings)
    {
        THTTPConnection* kept = settings.Connection.get();
        if (kept && kept->FBusy.try_lock()) {
            FKept = kept;
            const QByteArray key = ConnectionKey(settings);
            if (kept->FFor != key)
                kept->Drop();
            if (kept->FHandle) {
                curl_easy_reset(static_cast<CURL*>(kept->FHandle));   // keeps the open connection
            } else {
                kept->FHandle = curl_easy_init();
                kept->FMulti = curl_multi_init();
                kept->FFor = key;
            }
            FHandle = static_cast<CURL*>(kept->FHandle);
            FMulti = static_cast<CURLM*>(kept->FMulti);
        } else {
            FHandle = curl_easy_init();
            FMulti = curl_multi_init();
        }
    }
    ~TConnectionLease()
    {
        if (FKept) {
            if (!FSucceeded || !FHandle || !FMulti)
                FKept->Drop();
            FKept->FBusy.unlock();
            return;
        }
        if (FHandle)
            curl_easy_cleanup(FHandle);
        if (FMulti)
            curl_multi_cleanup(FMulti);
    }
    TConnectionLease(const TConnectionLease&) = delete;
    TConnectionLease& operator=(const TConnectionLease&) = delete;

    bool Ready() const { return FHandle && FMulti; }
    CURL* Handle() const { return FHandle; }
    CURLM* Multi() const { return FMulti; }
    void Succeeded() { FSucceeded = true; }

private:
    THTTPConnection* FKept = nullptr;   // locked while the call runs
    CURL* FHandle = nullptr;
    CURLM* FMulti = nullptr;
    bool FSucceeded = false;
};

THTTPConnection::~THTTPConnection()
{
    Drop();
}

void THTTPConnection::Drop()
{
    if (FHandle)
        curl_easy_cleanup(static_cast<CURL*>(FHandle));
    if (FMulti)
        curl_multi_cleanup(static_cast<CURLM*>(FMulti));   // closes the connection
    FHandle = nullptr;
    FMulti = nullptr;
    FFor.clear();
}

THTTPPostOptions THTTPPostOptions::Soap(const QString& soapAction)
{
    THTTPPostOptions o;
    o.HasSoapAction = true;
    o.SoapAction = soapAction;
    return o;
}

THTTPReply THTTPTransport::Post(const TTransportSettings& settings, const QString& soapAction, const QByteArray& body,
                                qsizetype maxBytes)
{
    return Post(settings, THTTPPostOptions::Soap(soapAction), body, maxBytes);
}

THTTPReply THTTPTransport::Post(const TTransportSettings& settings, const THTTPPostOptions& options,
                                const QByteArray& body, qsizetype maxBytes)
{
    GlobalInit();
    TConnectionLease lease(settings);
    if (!lease.Ready())
        throw ESOAPHTTPException(TextNotEstablished(), CURLE_FAILED_INIT, false);
    CURL* h = lease.Handle();

    TCallState st;
    st.Handle = h;
    st.MaxBytes = maxBytes;
    st.Abort = settings.Abort.get();
    if (AbortRequested(st))
        throw ESOAPAborted();
    const int connectMs = settings.ConnectTimeoutMs > 0 ? settings.ConnectTimeoutMs : 1;
    const int receiveMs = settings.ReceiveTimeoutMs > 0 ? settings.ReceiveTimeoutMs : 1;
    st.ReceiveBudgetUs = qint64(receiveMs) * 1000;

    const QByteArray url = settings.URL.toUtf8();
    const QByteArray contentTypeHeader = "Content-Type: " + options.ContentType;
    const QByteArray action = "SOAPAction: \"" + options.SoapAction.toUtf8() + '"';
    const QByteArray userAgent = QByteArrayLiteral(VG_BUILD_PROGRAM_NAME "/" VG_BUILD_FILE_VERSION);
    curl_slist* list = nullptr;
    list = curl_slist_append(list, contentTypeHeader.constData());
    if (options.HasSoapAction)
        list = curl_slist_append(list, action.constData());
    list = curl_slist_append(list, "Expect:");   // no 100-continue wait before the body
    std::unique_ptr<curl_slist, TSlistDeleter> headers(list);

    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    st.Upload = &body;
    curl_easy_setopt(h, CURLOPT_READFUNCTION, OnRead);
    curl_easy_setopt(h, CURLOPT_READDATA, &st);
    curl_easy_setopt(h, CURLOPT_SEEKFUNCTION, OnSeek);
    curl_easy_setopt(h, CURLOPT_SEEKDATA, &st);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_USERAGENT, userAgent.constData());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectMs));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(connectMs) + receiveMs);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &st);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &st);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &st);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = settings.CAFile.toUtf8();
    if (!caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());

    if (options.ForceHTTP11)
        curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));

    // An empty proxy text turns every proxy off, the environment's included.
    const QByteArray proxy = options.Direct ? QByteArray("") : settings.Proxy.trimmed().toUtf8();
    const QByteArray noProxy = options.Direct ? QByteArray("*")
                               : proxy.isEmpty() ? NoProxyFromEnvironment()
                                                 : QByteArray("");
    if (options.Direct || !proxy.isEmpty())
        curl_easy_setopt(h, CURLOPT_PROXY, proxy.constData());
    curl_easy_setopt(h, CURLOPT_NOPROXY, noProxy.constData());
    const QByteArray proxyUser = settings.ProxyUserName.toUtf8();
    const QByteArray proxyPassword = settings.ProxyPassword.toUtf8();
    if (!options.Direct && !proxyUser.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, proxyUser.constData());
        curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
        curl_easy_setopt(h, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
    }

    st.Start = std::chrono::steady_clock::now();
    const CURLcode rc = Perform(lease.Multi(), h, st);
    if (rc != CURLE_OK)
        ThrowCurl(rc, st);

    THTTPReply reply;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    reply.Status = static_cast<int>(status);
    const char* standard = StandardReason(reply.Status);
    reply.Reason = standard ? QString::fromLatin1(standard) : CleanPhrase(st.StatusPhrase);
    char* contentType = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        reply.ContentType = CleanPhrase(QByteArray(contentType));
    reply.Body = std::move(st.Body);
    if (reply.Status >= 200 && reply.Status < 300)
        lease.Succeeded();   // else the next call starts afresh
    return reply;
}
