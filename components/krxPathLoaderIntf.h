#pragma once
// The exchange's connection-path web service IPathLoaderSrv.
#include <QString>

class TSoapClient;

class IPathLoaderSrv {
public:
    static const QString Namespace;      // "urn:uPathLoaderIntf-IPathLoaderSrv"
    static const QString EndpointPath;   // "/soap/IPathLoaderSrv"

    // Calls go through client, whose URL and proxy the caller sets; the namespace is set here.
    explicit IPathLoaderSrv(TSoapClient& client);

    // True: Menu holds one caption per connection (lines by LF), Paths one connection
    // line per caption (lines by LF, addresses by TAB). False: Msg says why.
    bool GetDllPathAndMenu(const QString& SoftwareID, const QString& MenuID, QString& Menu, QString& Paths,
                           QString& Msg);

private:
    TSoapClient& FClient;
};
