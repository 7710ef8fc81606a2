#include "components/krxPathLoaderIntf.h"

#include "soap/SoapClient.h"

const QString IPathLoaderSrv::Namespace = QStringLiteral("urn:uPathLoaderIntf-IPathLoaderSrv");
const QString IPathLoaderSrv::EndpointPath = QStringLiteral("/soap/IPathLoaderSrv");

IPathLoaderSrv::IPathLoaderSrv(TSoapClient& client) : FClient(client)
{
    FClient.SetNamespace(Namespace);
}

bool IPathLoaderSrv::GetDllPathAndMenu(const QString& SoftwareID, const QString& MenuID, QString& Menu,
                                       QString& Paths, QString& Msg)
{
    const soap::TSoapMessage reply =
        FClient.Invoke(QStringLiteral("GetDllPathAndMenu"), {TSoapNode::String(QStringLiteral("SoftwareID"), SoftwareID),
                                                             TSoapNode::String(QStringLiteral("MenuID"), MenuID)});
    auto text = [&reply](const char* name) {
        const TSoapNode* p = reply.Part(QLatin1String(name));
        return p ? p->AsString() : QString();
    };
    Menu = text("Menu");
    Paths = text("Paths");
    Msg = text("Msg");
    return reply.RequiredPart(QStringLiteral("return")).AsBool();
}
