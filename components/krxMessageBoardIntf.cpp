/*
 * Wraps the single remote call GetNotices: the request goes out as one string, and the reply is
 * split into a yes-or-no result and a text.
 */
#include "components/krxMessageBoardIntf.h"

#include "soap/SoapClient.h"
#include "soap/SoapReads.h"

const QString IKORXInfo::Namespace = QStringLiteral("urn:KORXInfoIntf-IKORXInfo");
const QString IKORXInfo::EndpointPath = QStringLiteral("/soap/IKORXInfo");

IKORXInfo::IKORXInfo(TSoapClient& client) : FClient(client)
{
    FClient.SetNamespace(Namespace);
}

bool IKORXInfo::GetNotices(const QString& Request, QString& Response)
{
    const QString op = QStringLiteral("GetNotices");
    const soap::TSoapMessage reply = FClient.Invoke(op, {TSoapNode::String(QStringLiteral("Request"), Request)});
    // No "return" is no answer, not a refusal with an empty reason.
    const bool result = soap::RequireReplyPart(reply, op, QStringLiteral("return")).AsBool();
    // Emptied before reading, so text left in the caller's variable by an earlier call cannot pass
    // for this reply's.
    Response.clear();
    soap::ReadVarText(reply, QStringLiteral("Response"), Response);
    return result;
}
