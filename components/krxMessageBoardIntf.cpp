#include "components/krxMessageBoardIntf.h"

#include "soap/SoapClient.h"

const QString IKORXInfo::Namespace = QStringLiteral("urn:KORXInfoIntf-IKORXInfo");
const QString IKORXInfo::EndpointPath = QStringLiteral("/soap/IKORXInfo");

IKORXInfo::IKORXInfo(TSoapClient& client) : FClient(client)
{
    FClient.SetNamespace(Namespace);
}

bool IKORXInfo::GetNotices(const QString& Request, QString& Response)
{
    soap::TSoapMessage reply =
        FClient.Invoke(QStringLiteral("GetNotices"), {TSoapNode::String(QStringLiteral("Request"), Request)});
    const TSoapNode* ret = reply.Part(QStringLiteral("return"));
    const TSoapNode* resp = reply.Part(QStringLiteral("Response"));
    Response = resp ? resp->AsString() : QString();
    return ret && ret->AsBool();
}
