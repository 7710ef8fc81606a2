/*
 * Wraps one SOAP operation as a plain method: the constructor sets the namespace on the client it
 * is given, and the call sends two strings and unpacks the reply into a result flag and three
 * texts.
 */
#include "components/krxPathLoaderIntf.h"

#include "soap/SoapClient.h"
#include "soap/SoapReads.h"

const QString IPathLoaderSrv::Namespace = QStringLiteral("urn:uPathLoaderIntf-IPathLoaderSrv");
const QString IPathLoaderSrv::EndpointPath = QStringLiteral("/soap/IPathLoaderSrv");

IPathLoaderSrv::IPathLoaderSrv(TSoapClient& client) : FClient(client)
{
    FClient.SetNamespace(Namespace);
}

bool IPathLoaderSrv::GetDllPathAndMenu(const QString& SoftwareID, const QString& MenuID, QString& Menu,
                                       QString& Paths, QString& Msg)
{
    const QString op = QStringLiteral("GetDllPathAndMenu");
    const soap::TSoapMessage reply =
        FClient.Invoke(op, {TSoapNode::String(QStringLiteral("SoftwareID"), SoftwareID),
                            TSoapNode::String(QStringLiteral("MenuID"), MenuID)});
    const bool result = soap::RequireReplyPart(reply, op, QStringLiteral("return")).AsBool();
    // Cleared only once the result has been read: an exception before this point leaves the
    // caller's strings as they were.
    Menu.clear();
    Paths.clear();
    Msg.clear();
    soap::ReadVarText(reply, QStringLiteral("Menu"), Menu);
    soap::ReadVarText(reply, QStringLiteral("Paths"), Paths);
    soap::ReadVarText(reply, QStringLiteral("Msg"), Msg);
    return result;
}
