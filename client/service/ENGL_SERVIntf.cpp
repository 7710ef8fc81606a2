/*
 * Carries out the operations of the trading service as SOAP calls. Each method hands its own name
 * to the Call helper of its parameter shape; the helper lists the parameters and sends them
 * through Invoke, which also uses up the pending session header. Finish then reads the result and
 * the error pair, and the helper reads whatever else its shape returns. GetTime stands apart: it
 * has no error pair, and its text goes through XSDateTimeFields.
 */
#include "client/service/ENGL_SERVIntf.h"

#include "soap/SoapClient.h"
#include "soap/SoapErrors.h"
#include "soap/SoapReads.h"

#include <QRegularExpression>
#include <utility>

namespace {

// These names serve both ways: the Call helpers label the sent parameters with them and look up
// the parts of the reply by the same text. A changed spelling would therefore alter the request
// and also make the reply's value go unnoticed.
const QString sRequest = QStringLiteral("Request");
const QString sResponse = QStringLiteral("Response");
const QString sAllCount = QStringLiteral("AllCount");
const QString sFindCount = QStringLiteral("FindCount");
const QString sErrMsg = QStringLiteral("ErrMsg");
const QString sErrCode = QStringLiteral("ErrCode");
const QString sReturn = QStringLiteral("return");

// Sends one operation; the pending header goes with it and is dropped whatever happens.
soap::TSoapMessage Invoke(const TSoapClient& client, std::optional<TAuthHeader>& pending, const QString& op,
                          const QList<TSoapNode>& params)
{
    // The header is taken out before the call is made, so it is gone even when client.Invoke
    // throws. A retry needs a new Send first, or it goes out without a key.
    const std::optional<TAuthHeader> header = std::exchange(pending, std::nullopt);
    QList<TSoapNode> headers;
    if (header)
        headers.append(TSoapNode::Struct(QStringLiteral("TAuthHeader"), QLatin1String(ENGL_SERV::HeaderNamespace),
                                         QStringLiteral("TAuthHeader"),
                                         {TSoapNode::String(QStringLiteral("Account"), header->Account)}));
    return client.Invoke(op, params, headers);
}

// The result refers into the reply, so the reply must be a live variable while it is used; every
// caller here keeps it in a local.
const TSoapNode& ReturnOf(const soap::TSoapMessage& reply, const QString& op)
{
    const TSoapNode* node = reply.Part(sReturn);
    if (!node)
        throw ESOAPDomConvertError(QStringLiteral("The reply of %1 carries no \"return\"").arg(op));
    return *node;
}

// Out-parameters the reply leaves out keep their value; integers are range-checked.
using soap::ReadVarInt32;
using soap::ReadVarText;

// Reads return, then ErrMsg and ErrCode.
bool Finish(const soap::TSoapMessage& reply, const QString& op, QString& ErrMsg, int& ErrCode)
{
    // Read first on purpose: a reply without "return" throws here, before ErrMsg, ErrCode or any
    // other variable of the caller has changed. A False result does not throw, and the error pair
    // is read either way.
    const bool result = ReturnOf(reply, op).AsBool();
    ReadVarText(reply, sErrMsg, ErrMsg);
    ReadVarInt32(reply, sErrCode, ErrCode);
    return result;
}

} // namespace

// The caller's current ErrMsg and ErrCode are sent too, and they stay if the reply omits them.
// With ErrCode 5 before the call and none in the reply, it is still 5 afterwards, so callers
// should clear both first.
bool TENGL_SERVRIO::CallA(const QString& op, QString& ErrMsg, int& ErrCode)
{
    const auto reply = Invoke(FClient, FHeader, op, {TSoapNode::String(sErrMsg, ErrMsg), TSoapNode::Int(sErrCode, ErrCode)});
    return Finish(reply, op, ErrMsg, ErrCode);
}

bool TENGL_SERVRIO::CallS(const QString& op, QString& Response, QString& ErrMsg, int& ErrCode)
{
    // The list keeps the order of the method's own parameters: Response, ErrMsg, ErrCode.
    const auto reply = Invoke(FClient, FHeader, op,
                              {TSoapNode::String(sResponse, Response), TSoapNode::String(sErrMsg, ErrMsg),
                               TSoapNode::Int(sErrCode, ErrCode)});
    const bool result = Finish(reply, op, ErrMsg, ErrCode);
    // Response is taken whatever the result is, so after False it may hold new text or still the
    // caller's old text. Test the result before using it.
    ReadVarText(reply, sResponse, Response);
    return result;
}

bool TENGL_SERVRIO::CallR(const QString& op, const QString& Request, QString& ErrMsg, int& ErrCode)
{
    // Request goes one way only: it is sent but never looked up in the reply.
    const auto reply = Invoke(FClient, FHeader, op,
                              {TSoapNode::String(sRequest, Request), TSoapNode::String(sErrMsg, ErrMsg),
                               TSoapNode::Int(sErrCode, ErrCode)});
    return Finish(reply, op, ErrMsg, ErrCode);
}

bool TENGL_SERVRIO::CallRS(const QString& op, const QString& Request, QString& Response, QString& ErrMsg,
                           int& ErrCode)
{
    const auto reply = Invoke(FClient, FHeader, op,
                              {TSoapNode::String(sRequest, Request), TSoapNode::String(sResponse, Response),
                               TSoapNode::String(sErrMsg, ErrMsg), TSoapNode::Int(sErrCode, ErrCode)});
    // Finish comes before Response is read, so a reply without "return" leaves the caller's
    // Response as it was.
    const bool result = Finish(reply, op, ErrMsg, ErrCode);
    ReadVarText(reply, sResponse, Response);
    return result;
}

bool TENGL_SERVRIO::CallRSC(const QString& op, const QString& Request, QString& Response, int& AllCount,
                            int& FindCount, QString& ErrMsg, int& ErrCode)
{
    const auto reply = Invoke(FClient, FHeader, op,
                              {TSoapNode::String(sRequest, Request), TSoapNode::String(sResponse, Response),
                               TSoapNode::Int(sAllCount, AllCount), TSoapNode::Int(sFindCount, FindCount),
                               TSoapNode::String(sErrMsg, ErrMsg), TSoapNode::Int(sErrCode, ErrCode)});
    // The outputs are written one after another. If reading one of them throws, those before it
    // already have their new values, so after an exception none of them should be used as a set.
    const bool result = Finish(reply, op, ErrMsg, ErrCode);
    ReadVarText(reply, sResponse, Response);
    ReadVarInt32(reply, sAllCount, AllCount);
    ReadVarInt32(reply, sFindCount, FindCount);
    return result;
}

// There is no ErrMsg or ErrCode here, so a failure can only show as an exception. The call uses up
// a pending header like any other operation.
TDateTime TENGL_SERVRIO::GetTime()
{
    const QString op = QStringLiteral("GetTime");
    const auto reply = Invoke(FClient, FHeader, op, {});
    return XSDateTimeFields(ReturnOf(reply, op).AsString());
}

// #name turns the method name into the operation name, so the two cannot drift apart:
// VG_OP_A(ResetInterface) defines ResetInterface and calls CallA with "ResetInterface". Renaming a
// method thus changes what is sent.
#define VG_OP_A(name)                                                                                          \
    bool TENGL_SERVRIO::name(QString& ErrMsg, int& ErrCode) { return CallA(QStringLiteral(#name), ErrMsg, ErrCode); }
#define VG_OP_S(name)                                                                                          \
    bool TENGL_SERVRIO::name(QString& Response, QString& ErrMsg, int& ErrCode)                                  \
    {                                                                                                          \
        return CallS(QStringLiteral(#name), Response, ErrMsg, ErrCode);                                        \
    }
#define VG_OP_R(name)                                                                                          \
    bool TENGL_SERVRIO::name(const QString& Request, QString& ErrMsg, int& ErrCode)                             \
    {                                                                                                          \
        return CallR(QStringLiteral(#name), Request, ErrMsg, ErrCode);                                         \
    }
#define VG_OP_RS(name)                                                                                         \
    bool TENGL_SERVRIO::name(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode)          \
    {                                                                                                          \
        return CallRS(QStringLiteral(#name), Request, Response, ErrMsg, ErrCode);                              \
    }
// AllCount and FindCount are both int and stand side by side, so swapping them here would compile
// and silently exchange the two counts.
#define VG_OP_RSC(name)                                                                                        \
    bool TENGL_SERVRIO::name(const QString& Request, QString& Response, int& AllCount, int& FindCount,          \
                             QString& ErrMsg, int& ErrCode)                                                    \
    {                                                                                                          \
        return CallRSC(QStringLiteral(#name), Request, Response, AllCount, FindCount, ErrMsg, ErrCode);        \
    }

// The macro must fit the shape declared in the class. VG_OP_R on a method declared with a Response
// does not compile, because the class has no such overload. GetTime is missing from the list
// because it is written out above.
VG_OP_A(ResetInterface)
VG_OP_S(GetSections)
VG_OP_RS(GetSessionTime)
VG_OP_RS(GetSessions)
VG_OP_RS(SetSessionForTrader)
VG_OP_RS(GetPeriods)
VG_OP_R(SetPeriod)
VG_OP_RS(GetPeriodState)
VG_OP_R(SetPeriodState)
VG_OP_RSC(GetSaleDemands)
VG_OP_RSC(GetBuyDemands)
VG_OP_RSC(GetDeals)
VG_OP_RSC(GetInfoTraders)
VG_OP_RS(GetRootGoodByDeal)
VG_OP_RS(GetRootDemandInfo)
VG_OP_RS(GetOriginalRootDemandInfo)
VG_OP_R(DelDeal)
VG_OP_R(DelEngDemandById)
VG_OP_R(DelEngLastBuyDemandById)
VG_OP_RS(AddEngRootDemand)
VG_OP_RS(EditNewEngRootDemand)
VG_OP_RS(AddEngAlterRootDemand)
VG_OP_RS(GetCrossRootDemandInfo)
VG_OP_R(FixedDeals)
VG_OP_RS(GetSalerBuyerState)
VG_OP_RS(GetBuyerClients)
VG_OP_R(SetTradeTime)
VG_OP_R(SetPriceStep)
VG_OP_R(SetEditSign)
VG_OP_R(SetAccessCorrection)
VG_OP_RS(GetFirmsParamsByDeal)
VG_OP_RS(GetTradersParamsByDeal)
VG_OP_RS(GetDealParamsByID)
VG_OP_RSC(GetCorrectedDemands)
VG_OP_R(NoDemandForDeal)
VG_OP_R(Create_Deals_For_Sched)
VG_OP_R(SetSessionStage)
VG_OP_RS(GetSessionStage)
VG_OP_RS(GetAllTraders)
VG_OP_RS(GetActiveTraders)
VG_OP_RS(SendMessage)
VG_OP_RS(ReceiveMessage)
VG_OP_RS(GetCountNewMsg)
VG_OP_S(GetAllDelivery)
VG_OP_RS(GetAllDeliveryPeriod)
VG_OP_S(GetAllDeliveryMethod)
VG_OP_RS(GetMessageTempl)
VG_OP_RS(GetAllFinance)
VG_OP_RS(GetSessionCurrency)
VG_OP_S(GetAllAct)
VG_OP_R(SetObservedDemand)
VG_OP_RS(GetBranchesList)
VG_OP_RS(GetDealsEdIzm)
VG_OP_RSC(GetFirmDepositInfo)
VG_OP_R(SetNeedControlDeposit)
VG_OP_R(SetExcludedFDC)
VG_OP_R(SetNeedControlLotVal)
VG_OP_S(GetPaymentMoments)
VG_OP_S(GetVolumes)
VG_OP_S(GetPaymentConditions)
VG_OP_RS(GetPaymentCondTxt)
VG_OP_S(GetAllInterTrMod)

#undef VG_OP_A
#undef VG_OP_S
#undef VG_OP_R
#undef VG_OP_RS
#undef VG_OP_RSC

TDateTime XSDateTimeFields(const QString& text)
{
    // Built once, on the first call. The anchors make the whole text count, apart from blanks at
    // either end: a date without a time, or with a one-digit month, does not match. The zone is
    // matched but not captured, so its value is dropped.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(?:Z|[+-]\d{2}:\d{2})?\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    TDateTime date = 0, time = 0;
    // Group 7 is empty when there is no fraction. Padding before cutting gives the right scale:
    // "25" becomes "25000", then "250", that is 250 ms; no fraction gives "000", that is 0.
    if (m.hasMatch()) {
        // Milliseconds: the first three digits of the fraction (cut, so 59.9999 stays in its second).
        const int msec = (m.captured(7) + QStringLiteral("000")).left(3).toInt();
        const int year = m.captured(1).toInt(), month = m.captured(2).toInt(), day = m.captured(3).toInt();
        const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt(), second = m.captured(6).toInt();
        // The pattern checks only the number of digits, so 2026-02-30 gets this far and it is left
        // to these calls to refuse it. Their date and time results serve only as the test; the
        // returned value is encoded from the same numbers.
        if (TryEncodeDate(year, month, day, date) && TryEncodeTime(hour, minute, second, msec, time))
            return EncodeDateTime(year, month, day, hour, minute, second, msec);
    }
    // Reached both when the pattern fails and when a field is out of range. The quoted text is cut
    // to 64 characters to keep the message short.
    throw ESOAPDomConvertError(QStringLiteral("\"%1\" is no valid date and time").arg(text.left(64)));
}
