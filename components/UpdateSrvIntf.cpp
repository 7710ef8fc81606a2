/*
 * Calls the update service's four operations over SOAP, two for checking a version and two for
 * getting a download link. Each method sends its inputs along with the current strErrMsg and
 * iErrCode, takes "return" from the reply, then lets ReadVar copy the two var parameters back. The
 * client is borrowed by reference and must outlive the object, and its URL has to be set before
 * the first call.
 */
#include "components/UpdateSrvIntf.h"

#include "soap/SoapClient.h"
#include "soap/SoapReads.h"

const QString IUpdateSrv::Namespace = QStringLiteral("urn:UpdateSrvIntf-IUpdateSrv");
const QString IUpdateSrv::EndpointPath = QStringLiteral("/soap/IUpdateSrv");

// Sets the namespace on the shared client, so build this object after any other service interface
// that used the same client.
IUpdateSrv::IUpdateSrv(TSoapClient& client) : FClient(client)
{
    FClient.SetNamespace(Namespace);
}

namespace {

// These names must match the reply's part names exactly, since the parts are looked up by them.
const QString sReturn = QStringLiteral("return");
const QString sErrMsg = QStringLiteral("strErrMsg");
const QString sErrCode = QStringLiteral("iErrCode");

// var parameters travel both ways; one the reply leaves out keeps the value it had,
// except the answer code of the operations the program calls: without it there is no
// answer (a silent 0 would read as "version current").
void ReadVar(const soap::TSoapMessage& reply, const QString& op, bool codeRequired, QString& strErrMsg,
             int& iErrCode)
{
    // The message is copied before the code is checked, so when a required iErrCode is missing the
    // caller may already hold the new strErrMsg as the exception leaves.
    soap::ReadVarText(reply, sErrMsg, strErrMsg);
    if (codeRequired)
        soap::RequireReplyPart(reply, op, sErrCode);
    soap::ReadVarInt32(reply, sErrCode, iErrCode);
}

// A missing result throws and is never replaced by 0, which a caller could take for a real answer.
int ReturnInt(const soap::TSoapMessage& reply, const QString& op)
{
    return soap::Int32Of(soap::RequireReplyPart(reply, op, sReturn), sReturn);
}

QString ReturnString(const soap::TSoapMessage& reply, const QString& op)
{
    return soap::RequireReplyPart(reply, op, sReturn).AsString();
}

} // namespace

int IUpdateSrv::CheckVersion(const QString& strModuleName, const QString& strVersion, int iBaseType, int iSection,
                             QString& strErrMsg, int& iErrCode)
{
    const QString op = QStringLiteral("CheckVersion");
    soap::TSoapMessage reply = FClient.Invoke(
        op,
        {TSoapNode::String(QStringLiteral("strModuleName"), strModuleName),
         TSoapNode::String(QStringLiteral("strVersion"), strVersion),
         TSoapNode::Int(QStringLiteral("iBaseType"), iBaseType), TSoapNode::Int(QStringLiteral("iSection"), iSection),
         TSoapNode::String(QStringLiteral("strErrMsg"), strErrMsg),
         TSoapNode::Int(QStringLiteral("iErrCode"), iErrCode)});
    // The result is read before the var parameters: a reply without "return" throws while
    // strErrMsg and iErrCode are still as the caller passed them.
    const int result = ReturnInt(reply, op);
    // With false, a reply lacking iErrCode is accepted and the caller's own value stays, so a
    // caller that passed 0 still sees 0.
    ReadVar(reply, op, false, strErrMsg, iErrCode);
    return result;
}

int IUpdateSrv::CheckVersionNew(const QString& strSoftwareID, const QString& strVersion, QString& strErrMsg,
                                int& iErrCode)
{
    const QString op = QStringLiteral("CheckVersionNew");
    soap::TSoapMessage reply =
        FClient.Invoke(op,
                       {TSoapNode::String(QStringLiteral("strSoftwareID"), strSoftwareID),
                        TSoapNode::String(QStringLiteral("strVersion"), strVersion),
                        TSoapNode::String(QStringLiteral("strErrMsg"), strErrMsg),
                        TSoapNode::Int(QStringLiteral("iErrCode"), iErrCode)});
    const int result = ReturnInt(reply, op);
    // With true, the answer code must be present, because the update check decides by iErrCode
    // what to do next. For code 2, strErrMsg carries the newer version.
    ReadVar(reply, op, true, strErrMsg, iErrCode);
    return result;
}

QString IUpdateSrv::GetDownloadLink(const QString& strModuleName, int iSection, QString& strErrMsg, int& iErrCode)
{
    const QString op = QStringLiteral("GetDownloadLink");
    soap::TSoapMessage reply =
        FClient.Invoke(op,
                       {TSoapNode::String(QStringLiteral("strModuleName"), strModuleName),
                        TSoapNode::Int(QStringLiteral("iSection"), iSection),
                        TSoapNode::String(QStringLiteral("strErrMsg"), strErrMsg),
                        TSoapNode::Int(QStringLiteral("iErrCode"), iErrCode)});
    // The text is returned as it came, so an empty link is not an error at this level.
    const QString result = ReturnString(reply, op);
    ReadVar(reply, op, false, strErrMsg, iErrCode);
    return result;
}

QString IUpdateSrv::GetDownloadLinkNew(const QString& strSoftwareID, QString& strErrMsg, int& iErrCode)
{
    const QString op = QStringLiteral("GetDownloadLinkNew");
    soap::TSoapMessage reply =
        FClient.Invoke(op,
                       {TSoapNode::String(QStringLiteral("strSoftwareID"), strSoftwareID),
                        TSoapNode::String(QStringLiteral("strErrMsg"), strErrMsg),
                        TSoapNode::Int(QStringLiteral("iErrCode"), iErrCode)});
    const QString result = ReturnString(reply, op);
    // The code is required here as well, since it tells whether the result is a link or strErrMsg
    // holds a reason.
    ReadVar(reply, op, true, strErrMsg, iErrCode);
    return result;
}
