#include "components/UpdateSrvIntf.h"

#include "soap/SoapClient.h"

const QString IUpdateSrv::Namespace = QStringLiteral("urn:UpdateSrvIntf-IUpdateSrv");
const QString IUpdateSrv::EndpointPath = QStringLiteral("/soap/IUpdateSrv");

IUpdateSrv::IUpdateSrv(TSoapClient& client) : FClient(client)
{
    FClient.SetNamespace(Namespace);
}

namespace {

// var parameters travel both ways; one the reply leaves out keeps the value it had.
void ReadVar(const soap::TSoapMessage& reply, QString& strErrMsg, int& iErrCode)
{
    if (const TSoapNode* p = reply.Part(QStringLiteral("strErrMsg")))
        strErrMsg = p->AsString();
    if (const TSoapNode* p = reply.Part(QStringLiteral("iErrCode")))
        iErrCode = int(p->AsInt());
}

int ReturnInt(const soap::TSoapMessage& reply)
{
    const TSoapNode* p = reply.Part(QStringLiteral("return"));
    return p ? int(p->AsInt()) : 0;
}

QString ReturnString(const soap::TSoapMessage& reply)
{
    const TSoapNode* p = reply.Part(QStringLiteral("return"));
    return p ? p->AsString() : QString();
}

} // namespace

int IUpdateSrv::CheckVersion(const QString& strModuleName, const QString& strVersion, int iBaseType, int iSection,
                             QString& strErrMsg, int& iErrCode)
{
    soap::TSoapMessage reply = FClient.Invoke(
        QStringLiteral("CheckVersion"),
        {TSoapNode::String(QStringLiteral("strModuleName"), strModuleName),
         TSoapNode::String(QStringLiteral("strVersion"), strVersion),
         TSoapNode::Int(QStringLiteral("iBaseType"), iBaseType), TSoapNode::Int(QStringLiteral("iSection"), iSection),
         TSoapNode::String(QStringLiteral("strErrMsg"), strErrMsg),
         TSoapNode::Int(QStringLiteral("iErrCode"), iErrCode)});
    ReadVar(reply, strErrMsg, iErrCode);
    return ReturnInt(reply);
}

int IUpdateSrv::CheckVersionNew(const QString& strSoftwareID, const QString& strVersion, QString& strErrMsg,
                                int& iErrCode)
{
    soap::TSoapMessage reply =
        FClient.Invoke(QStringLiteral("CheckVersionNew"),
                       {TSoapNode::String(QStringLiteral("strSoftwareID"), strSoftwareID),
                        TSoapNode::String(QStringLiteral("strVersion"), strVersion),
                        TSoapNode::String(QStringLiteral("strErrMsg"), strErrMsg),
                        TSoapNode::Int(QStringLiteral("iErrCode"), iErrCode)});
    ReadVar(reply, strErrMsg, iErrCode);
    return ReturnInt(reply);
}

QString IUpdateSrv::GetDownloadLink(const QString& strModuleName, int iSection, QString& strErrMsg, int& iErrCode)
{
    soap::TSoapMessage reply =
        FClient.Invoke(QStringLiteral("GetDownloadLink"),
                       {TSoapNode::String(QStringLiteral("strModuleName"), strModuleName),
                        TSoapNode::Int(QStringLiteral("iSection"), iSection),
                        TSoapNode::String(QStringLiteral("strErrMsg"), strErrMsg),
                        TSoapNode::Int(QStringLiteral("iErrCode"), iErrCode)});
    ReadVar(reply, strErrMsg, iErrCode);
    return ReturnString(reply);
}

QString IUpdateSrv::GetDownloadLinkNew(const QString& strSoftwareID, QString& strErrMsg, int& iErrCode)
{
    soap::TSoapMessage reply =
        FClient.Invoke(QStringLiteral("GetDownloadLinkNew"),
                       {TSoapNode::String(QStringLiteral("strSoftwareID"), strSoftwareID),
                        TSoapNode::String(QStringLiteral("strErrMsg"), strErrMsg),
                        TSoapNode::Int(QStringLiteral("iErrCode"), iErrCode)});
    ReadVar(reply, strErrMsg, iErrCode);
    return ReturnString(reply);
}
