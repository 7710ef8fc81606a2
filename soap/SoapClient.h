#pragma once
// A SOAP client of one interface (the THTTPRIO of the old toolkit): its address, proxy
// and time-outs are properties; Invoke sends one operation and returns the reply's parts.
#include "soap/SoapCodec.h"
#include "soap/SoapTransport.h"

class TSoapClient {
public:
    // The client keeps one connection between its calls (THTTPConnection).
    explicit TSoapClient(QString interfaceNamespace = {}) : FNamespace(std::move(interfaceNamespace))
    {
        FSettings.Connection = std::make_shared<THTTPConnection>();
    }

    TTransportSettings& Settings() { return FSettings; }
    const TTransportSettings& Settings() const { return FSettings; }
    void SetURL(const QString& url) { FSettings.URL = url; }
    void SetProxy(const QString& proxy, const QString& user, const QString& password);
    // A flag that cuts the calls of this client short once it turns true (ESOAPAborted).
    void SetAbortFlag(std::shared_ptr<const std::atomic<bool>> abort) { FSettings.Abort = std::move(abort); }
    const QString& Namespace() const { return FNamespace; }
    void SetNamespace(const QString& ns) { FNamespace = ns; }

    // Sends operation with headers and parameters; returns the reply message. The settings
    // in force at the call are the ones it uses (a changed proxy applies to the next call).
    // Throws ESOAPHTTPException (HTTP error status "(503) Service Unavailable", connection
    // failures, time-outs, resets), ERemotableException (a Fault, also inside HTTP 500) and
    // ESOAPDomConvertError (no SOAP reply, or one over soap::MaxReplyBytes; a reply of
    // another content type says "SOAP expects \"text/xml\"") and ESOAPAborted (the abort
    // flag). Nothing is logged.
    soap::TSoapMessage Invoke(const QString& operation, const QList<TSoapNode>& params,
                              const QList<TSoapNode>& headers = {}) const;

private:
    QString FNamespace;
    TTransportSettings FSettings;
};
