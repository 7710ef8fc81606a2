#pragma once
// The HTTP transport of every SOAP client: one blocking POST on libcurl per call.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

// The connection a client keeps between its calls, so that a poll's calls share one TCP
// connection (and over https one handshake). It is kept while the address and the proxy
// settings stay the same; a change of either, or a call that fails, starts afresh. Used by
// one call at a time: a call that finds it busy makes a connection of its own.
class THTTPConnection {
public:
    THTTPConnection() = default;
    ~THTTPConnection();
    THTTPConnection(const THTTPConnection&) = delete;
    THTTPConnection& operator=(const THTTPConnection&) = delete;

private:
    friend class TConnectionLease;
    void Drop();
    std::mutex FBusy;
    void* FHandle = nullptr;   // CURL*
    void* FMulti = nullptr;    // CURLM*: holds the open connection between calls
    QByteArray FFor;           // digest of the address and proxy settings it was made for
};

struct TTransportSettings {
    QString URL;
    // Proxy "host:port"; empty = the system's proxy (the environment's https_proxy /
    // http_proxy and no_proxy, as curl reads them; loopback addresses never go through it).
    // A proxy set here carries every request, loopback ones too.
    QString Proxy;
    QString ProxyUserName;
    QString ProxyPassword;   // never logged nor shown
    // Longest wait for the connection; then for the rest of the exchange (request sent,
    // reply received) once connected. Both are bounded, so no call can hang for ever.
    int ConnectTimeoutMs = 30000;
    int ReceiveTimeoutMs = 60000;
    // CA bundle for https used in place of the system's CA store (tests); verification of
    // the peer and its host name is always on.
    QString CAFile;
    // When set and it turns true, the call ends within a fraction of a second with
    // ESOAPAborted (a worker whose attempt was abandoned, or the program ending); a call
    // started after it turned true sends nothing.
    std::shared_ptr<const std::atomic<bool>> Abort;
    // When set, the calls keep their connection here between calls; without it every call
    // opens and closes its own.
    std::shared_ptr<THTTPConnection> Connection;
};

struct THTTPReply {
    int Status = 0;
    QString Reason;          // "Not Found" (the standard phrase of Status where there is one)
    QString ContentType;
    QByteArray Body;
};

// The shape of one POST beyond its address and body.
struct THTTPPostOptions {
    QByteArray ContentType = "text/xml; charset=utf-8";
    // Sent in double quotes as the SOAPAction header; only a SOAP request carries one.
    bool HasSoapAction = false;
    QString SoapAction;
    // Straight to the address: neither the settings' proxy nor the system's is used (a
    // local service on the loopback address).
    bool Direct = false;
    // HTTP/1.1 and nothing else (no upgrade to HTTP/2, no fall-back to 1.0).
    bool ForceHTTP11 = false;

    static THTTPPostOptions Soap(const QString& soapAction);
};

class THTTPTransport {
public:
    // POSTs body as "text/xml; charset=utf-8" with the given SOAPAction (sent in double
    // quotes). Returns the reply (any status). Throws ESOAPHTTPException for a connection
    // failure, a time-out or a reset, ESOAPDomConvertError for a reply body over maxBytes
    // (the transfer is cut off there) and ESOAPAborted when the abort flag ended it.
    static THTTPReply Post(const TTransportSettings& settings, const QString& soapAction, const QByteArray& body,
                           qsizetype maxBytes);
    // The same with the request's shape given: its content type, a SOAPAction or none, the
    // proxy and the protocol version.
    static THTTPReply Post(const TTransportSettings& settings, const THTTPPostOptions& options, const QByteArray& body,
                           qsizetype maxBytes);
};
