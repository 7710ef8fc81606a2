/*
 * Checks, builds and sends a buy demand or a counter demand. The text of a TRequest is put
 * together by BuildRequest and handed to Send, which talks to the trading service. A counter
 * demand goes out in one call, while an ordinary one may go round a loop that extends the same
 * request after the trader's confirmation.
 */
#include "client/demands/BuyDemand.h"

#include "client/service/ENGL_SERVIntf.h"
#include "client/service/ENGL_SERVRecords.h"
#include "platform/Formats.h"

namespace BuyDemand {

QString BuyCaption()
{
    return QStringLiteral("Заявка на продажу");
}

QString AlterCaption()
{
    return QStringLiteral("Встречная заявка на продажу");
}

QString Validate(const TChecks& c)
{
    return ValidateEntry(c, QStringLiteral("Повторите, пожалуйста, подачу заявки!"));
}

// For example "1 250,5" is read as 1250.5, whether the blank is a plain or a no-break space.
double LotVolume(const QString& cellText)
{
    QString t = cellText;
    t.replace(u',', u'.');
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    return StrToFloatDef(t, -1);
}

QString BuildRequest(const TRequest& r)
{
    TRequestText head;
    AddDemandHead(head, r.DemandId, r.SectionId, r.SessionId, r.LotValue, r.Price, 2);
    head.AddInt(QStringLiteral("ACT"), r.Act);
    TRequestText tail;
    tail.AddInt(QStringLiteral("ID_FIRM_BRANCH"), r.Branch);
    // Item names count from 1 and the list from 0, hence the n - 1.
    for (int n = 1; n <= r.Goods.size(); ++n) {
        const TGoodItem& g = r.Goods.at(n - 1);
        AddDemandGood(tail, n, g.Id, g.Price, QStringLiteral("CUR_LOT_VALUE"), g.Quantity);
    }
    tail.Add(QStringLiteral("ID_CLIENT"), r.ClientId);
    // The blocks end each of their items themselves.
    return head.Text(TRequestEnd::EachItem) + r.DeliveryBlock + r.PaymentBlock + tail.Text(TRequestEnd::Hash);
}

QString WithLeadingBuyer(const QString& request)
{
    return request + QStringLiteral("LEADING_BUYER=1");
}

TSendResult Send(const std::function<IENGL_SERV&()>& service, bool counterDemand, QString request,
                 const std::function<bool(const QString& errMsg)>& confirm)
{
    TSendResult r;
    QString response;
    if (counterDemand) {
        r.Result = service().AddEngAlterRootDemand(request, response, r.ErrMsg, r.ErrCode);
        return r;
    }
    // The message and code are reset before each call, so the code tested is that of the latest
    // answer.
    for (;;) {
        r.ErrMsg.clear();
        r.ErrCode = 0;
        r.Result = service().AddEngRootDemand(request, response, r.ErrMsg, r.ErrCode);
        if (r.ErrCode != ErrConfirmLeadingBuyer)
            return r;
        // After a no, Result stays as the service returned it.
        if (!confirm(r.ErrMsg)) {
            r.ErrCode = 0;
            r.ErrMsg.clear();
            return r;
        }
        request = WithLeadingBuyer(request);
    }
}

} // namespace BuyDemand
