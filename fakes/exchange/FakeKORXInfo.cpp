// The message-board service IKORXInfo of the fake exchange.
#include "fakes/exchange/FakeServices.h"

namespace fake::detail {

QList<TSoapNode> KORXInfoAnswer(TServiceContext& ctx, const TCall& call, const TScriptedReply* scripted) {
    if (call.Operation != "GetNotices")
        UnknownOperation(call);
    if (scripted)
        return {TSoapNode::Bool("return", scripted->Return), TSoapNode::String("Response", scripted->Response)};
    return {TSoapNode::Bool("return", true), TSoapNode::String("Response", ctx.Model.Notices)};
}

} // namespace fake::detail
