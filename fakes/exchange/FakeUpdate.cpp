// The update service IUpdateSrv of the fake exchange.
#include "fakes/exchange/FakeServices.h"

namespace fake::detail {

namespace {

// Both operations share this layout: the result first, then the message and the code.
QList<TSoapNode> Reply(TSoapNode ret, const QString& errMsg, int errCode) {
    return {std::move(ret), TSoapNode::String("strErrMsg", errMsg), TSoapNode::Int("iErrCode", errCode)};
}

} // namespace

QList<TSoapNode> UpdateAnswer(TServiceContext& ctx, const TCall& call, const TScriptedReply* scripted) {
    const TFakeModel& m = ctx.Model;
    if (call.Operation == "CheckVersionNew") {
        // A scripted ErrCode is sent twice, as the return value and as iErrCode, just as the
        // model's answers below repeat their 0 or 2.
        if (scripted)
            return Reply(TSoapNode::Int("return", scripted->ErrCode), scripted->ErrMsg, scripted->ErrCode);
        // 0: current; 2: a newer version exists, its text in strErrMsg.
        const QString version = TextPart(call.Message, "strVersion");
        // Versions are compared as text for equality, not order: with CurrentVersion "1.9" a
        // client at "2.0" also gets 2. An empty CurrentVersion makes every client current.
        if (m.CurrentVersion.isEmpty() || version == m.CurrentVersion)
            return Reply(TSoapNode::Int("return", 0), QString(), 0);
        return Reply(TSoapNode::Int("return", 2), m.CurrentVersion, 2);
    }
    if (call.Operation == "GetDownloadLinkNew") {
        if (scripted)
            return Reply(TSoapNode::String("return", scripted->Response), scripted->ErrMsg, scripted->ErrCode);
        return Reply(TSoapNode::String("return", m.DownloadLink), QString(), 0);
    }
    UnknownOperation(call);
}

} // namespace fake::detail
