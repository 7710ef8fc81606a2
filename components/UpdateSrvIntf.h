#pragma once
// The exchange's update web service IUpdateSrv, as the update client calls it.
#include <QString>

class TSoapClient;

class IUpdateSrv {
public:
    static const QString Namespace; // "urn:UpdateSrvIntf-IUpdateSrv"
    static const QString EndpointPath; // "/soap/IUpdateSrv"

    // Calls go through client, whose URL and proxy the caller sets; the namespace is set here.
    explicit IUpdateSrv(TSoapClient& client);

    // Slots 1 and 3 are part of the service; the program calls only the "New" pair.
    // A reply without "return" (or, for the "New" pair, without iErrCode) and an integer
    // outside 32 bits are ESOAPDomConvertError.
    int CheckVersion(const QString& strModuleName, const QString& strVersion, int iBaseType, int iSection,
                     QString& strErrMsg, int& iErrCode);
    // iErrCode: 0 current, 1 error (strErrMsg the reason), 2 newer (strErrMsg its version).
    int CheckVersionNew(const QString& strSoftwareID, const QString& strVersion, QString& strErrMsg, int& iErrCode);
    QString GetDownloadLink(const QString& strModuleName, int iSection, QString& strErrMsg, int& iErrCode);
    // iErrCode 0: the result is the link; otherwise strErrMsg holds the reason.
    QString GetDownloadLinkNew(const QString& strSoftwareID, QString& strErrMsg, int& iErrCode);

private:
    TSoapClient& FClient;
};
