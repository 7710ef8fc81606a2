// The connection-path service IPathLoaderSrv of the fake exchange.
#include "fakes/exchange/FakeServices.h"

namespace fake::detail {

namespace {

// Menu: one caption per line; Paths: one connection line per caption, addresses by TAB.
void MenuAndPaths(const TServiceContext& ctx, QString& menu, QString& paths) {
    // The list is copied so that the fallback connection goes into this answer alone and the model
    // keeps its own list unchanged.
    QList<TFakeConnection> connections = ctx.Model.Connections;
    if (connections.isEmpty())
        connections.append({DefaultConnectionCaption, ctx.ConnectionLine});
    QStringList captions, lines;
    // Caption and line are added in the same pass, so the nth line of Paths belongs to the nth
    // line of Menu. A connection without addresses still adds an empty line, which keeps the two
    // in step.
    for (const auto& c : connections) {
        captions.append(c.Caption);
        QStringList addresses;
        for (const auto& a : c.Addresses)
            addresses.append(QString(a).replace("${BASE}", ctx.BaseURL));
        lines.append(addresses.join('\t'));
    }
    menu = captions.join('\n');
    paths = lines.join('\n');
}

} // namespace

QList<TSoapNode> PathLoaderAnswer(TServiceContext& ctx, const TCall& call, const TScriptedReply* scripted) {
    if (call.Operation != "GetDllPathAndMenu")
        UnknownOperation(call);
    QString menu, paths;
    MenuAndPaths(ctx, menu, paths);
    // A scripted reply that refuses empties Menu and Paths. Its text goes out in Msg either way.
    const bool ok = scripted ? scripted->Return : true;
    const QString msg = scripted ? scripted->ErrMsg : QString();
    return {TSoapNode::Bool("return", ok), TSoapNode::String("Menu", ok ? menu : QString()),
            TSoapNode::String("Paths", ok ? paths : QString()), TSoapNode::String("Msg", msg)};
}

} // namespace fake::detail
