// The trading service IENGL_SERV of the fake exchange.
#include "fakes/exchange/FakeServices.h"

namespace fake::detail {

namespace {

using S = TTradingShape;

// Declaration order of the interface.
const QList<TTradingOperation> KOperations = {
    {"ResetInterface", S::A},
    {"GetTime", S::Time},
    {"GetSections", S::S},
    {"GetSessionTime", S::RS},
    {"GetSessions", S::RS},
    {"SetSessionForTrader", S::RS},
    {"GetPeriods", S::RS},
    {"SetPeriod", S::R},
    {"GetPeriodState", S::RS},
    {"SetPeriodState", S::R},
    {"GetSaleDemands", S::RSC},
    {"GetBuyDemands", S::RSC},
    {"GetDeals", S::RSC},
    {"GetInfoTraders", S::RSC},
    {"GetRootGoodByDeal", S::RS},
    {"GetRootDemandInfo", S::RS},
    {"GetOriginalRootDemandInfo", S::RS},
    {"DelDeal", S::R},
    {"DelEngDemandById", S::R},
    {"DelEngLastBuyDemandById", S::R},
    {"AddEngRootDemand", S::RS},
    {"EditNewEngRootDemand", S::RS},
    {"AddEngAlterRootDemand", S::RS},
    {"GetCrossRootDemandInfo", S::RS},
    {"FixedDeals", S::R},
    {"GetSalerBuyerState", S::RS},
    {"GetBuyerClients", S::RS},
    {"SetTradeTime", S::R},
    {"SetPriceStep", S::R},
    {"SetEditSign", S::R},
    {"SetAccessCorrection", S::R},
    {"GetFirmsParamsByDeal", S::RS},
    {"GetTradersParamsByDeal", S::RS},
    {"GetDealParamsByID", S::RS},
    {"GetCorrectedDemands", S::RSC},
    {"NoDemandForDeal", S::R},
    {"Create_Deals_For_Sched", S::R},
    {"SetSessionStage", S::R},
    {"GetSessionStage", S::RS},
    {"GetAllTraders", S::RS},
    {"GetActiveTraders", S::RS},
    {"SendMessage", S::RS},
    {"ReceiveMessage", S::RS},
    {"GetCountNewMsg", S::RS},
    {"GetAllDelivery", S::S},
    {"GetAllDeliveryPeriod", S::RS},
    {"GetAllDeliveryMethod", S::S},
    {"GetMessageTempl", S::RS},
    {"GetAllFinance", S::RS},
    {"GetSessionCurrency", S::RS},
    {"GetAllAct", S::S},
    {"SetObservedDemand", S::R},
    {"GetBranchesList", S::RS},
    {"GetDealsEdIzm", S::RS},
    {"GetFirmDepositInfo", S::RSC},
    {"SetNeedControlDeposit", S::R},
    {"SetExcludedFDC", S::R},
    {"SetNeedControlLotVal", S::R},
    {"GetPaymentMoments", S::S},
    {"GetVolumes", S::S},
    {"GetPaymentConditions", S::S},
    {"GetPaymentCondTxt", S::RS},
    {"GetAllInterTrMod", S::S},
};

// The reply parts of an answer, by shape: "return", then the out-parameters.
QList<TSoapNode> ShapeParts(TTradingShape shape, const TTradingAnswer& a) {
    // Clients get the parts in this order, so new ones must keep it. A and R give three parts
    // (return, ErrMsg, ErrCode), S and RS give four with Response, and RSC gives six with the two
    // counts. The Time shape has no branch here because TradingAnswer replies to it before calling
    // this.
    QList<TSoapNode> parts{TSoapNode::Bool("return", a.Return)};
    if (shape == S::S || shape == S::RS || shape == S::RSC)
        parts.append(TSoapNode::String("Response", a.Response));
    if (shape == S::RSC) {
        parts.append(TSoapNode::Int("AllCount", a.AllCount));
        parts.append(TSoapNode::Int("FindCount", a.FindCount));
    }
    parts.append(TSoapNode::String("ErrMsg", a.ErrMsg));
    parts.append(TSoapNode::Int("ErrCode", a.ErrCode));
    return parts;
}

} // namespace

// The reference stays valid for the whole run, but the list is built during static initialisation,
// so static initialisers in other source files must not rely on it being filled.
const QList<TTradingOperation>& TradingOperations() {
    return KOperations;
}

// Linear search with an exact, case-sensitive name match; an empty result is how TradingAnswer
// recognises an operation outside the interface.
std::optional<TTradingShape> TradingShape(const QString& operation) {
    for (const auto& op : KOperations)
        if (operation == QLatin1String(op.Name))
            return op.Shape;
    return std::nullopt;
}

QList<TSoapNode> TradingAnswer(TServiceContext& ctx, const TCall& call, const TScriptedReply* scripted) {
    const auto shape = TradingShape(call.Operation);
    // UnknownOperation never returns, so from here on the shape holds a value and can be
    // dereferenced.
    if (!shape)
        UnknownOperation(call);
    // Comes before the scripted reply is looked at, so a queued Result has no effect on this
    // operation: its only part is the model's clock, with no error text or code.
    if (*shape == S::Time)
        return {TSoapNode::DateTime("return", XsdDateTime(ctx.Model.Now()))};

    TTradingAnswer answer;
    // A scripted reply replaces the model's answer as a whole; the two are not merged field by
    // field, so a field the script leaves at its default is sent as that default.
    if (scripted) {
        answer.Return = scripted->Return;
        answer.ErrMsg = scripted->ErrMsg;
        answer.ErrCode = scripted->ErrCode;
        answer.Response = scripted->Response;
        answer.AllCount = scripted->AllCount;
        answer.FindCount = scripted->FindCount;
    } else {
        // An operation without an entry in the model yields a default-constructed answer, not a
        // fault.
        answer = ctx.Model.TradingAnswers.value(call.Operation);
    }
    // Fields the shape has no part for are dropped: an AllCount set for an R operation never
    // reaches the client.
    return ShapeParts(*shape, answer);
}

} // namespace fake::detail
