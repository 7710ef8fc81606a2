/*
 * Checks a correction of a sent demand, compares it with the loaded state and writes the request
 * texts for the correction and the withdrawal. The functions keep no state: the panels pass in the
 * goods cells, the snapshots or a filled TRequest, and get back a message, a flag or a text.
 */
#include "client/demands/DemandCorrection.h"

#include "client/demands/SaleDemandsList.h"

#include "client/service/ENGL_SERVRecords.h"
#include "platform/Formats.h"

namespace DemandCorrection {

QString ValidateDemandPrices(const TGoodsCells& goods, int colCount, bool correctionPanel, int periodType,
                             int accessCorrection)
{
    // On the correction panel with period type 2 and accessCorrection 0, a current price of 120
    // over a start price of 100 passes; with accessCorrection 1 it is refused.
    const bool raiseRefused = periodType != 3 && (!correctionPanel || accessCorrection == 1);
    for (int n = 1; n < goods.RowCount(); ++n) {
        const double start = ReadTypedNumber(goods.Cells(colCount - 5, n));
        const double current = ReadTypedNumber(goods.Cells(colCount - 4, n));
        const double minimum = ReadTypedNumber(goods.Cells(colCount - 3, n));
        // A cell that holds no number reads as 0, so an empty minimum price stops here.
        if (minimum <= 0)
            return QStringLiteral("Минимальная цена должна быть больше 0!");
        if (current < minimum)
            return QStringLiteral("Минимальная цена не может быть больше текущей цены!");
        if (current > start && raiseRefused)
            return QStringLiteral("Текущая цена не может быть увеличена!");
    }
    return {};
}

QString ValidateSend(const TChecks& c)
{
    return ValidateEntry(c, Repeat);
}

bool DemandDataUnchanged(const TDemandData& b, const TDemandData& a)
{
    // Values and prices are compared exactly and in row order, so an added or removed goods row
    // also counts as a change.
    return b.NumLot == a.NumLot && b.DeliveryPeriod == a.DeliveryPeriod && b.DeliveryMethod == a.DeliveryMethod &&
           b.DeliveryDateFrom == a.DeliveryDateFrom && b.DeliveryDateTo == a.DeliveryDateTo &&
           b.PayCondition == a.PayCondition && b.Finance == a.Finance && b.Values == a.Values && b.Prices == a.Prices &&
           b.LimitPrices == a.LimitPrices;
}

// The three goods lists always get the same length; a negative count is taken as 0.
void SetDemandDataLength(TDemandData& data, int count)
{
    count = std::max(0, count);
    data.Values.resize(count);
    data.Prices.resize(count);
    data.LimitPrices.resize(count);
}

int PeriodIdAt(const QList<int>& periodIds, int index)
{
    return index >= 0 && index < periodIds.size() ? periodIds.at(index) : -1;
}

QString BuildRequest(const TRequest& r)
{
    TRequestText t;
    t.AddInt(QStringLiteral("ID_PERIOD"), r.PeriodId);
    AddDemandHead(t, r.DemandId, r.SectionId, r.SessionId, r.LotValue, r.Price, 1);
    t.AddInt(QStringLiteral("ID_FINANCE"), r.Finance);
    // Each head item carries its own end mark here, so the delivery and payment blocks can follow
    // directly.
    QString text = t.Text(TRequestEnd::EachItem) + r.DeliveryBlock + r.PaymentBlock;
    TRequestText goods;
    for (int n = 1; n <= r.Goods.size(); ++n) {
        const TGoodItem& g = r.Goods.at(n - 1);
        AddDemandGood(goods, n, g.Id, g.CurPrice, QStringLiteral("LIMIT_PRICE"), g.LimitPrice);
    }
    goods.Add(QStringLiteral("ID_CLIENT"), r.ClientId);
    return text + goods.Text();
}

QString WithdrawalRequest(int sectionId, int sessionId, int demandId)
{
    return SaleDemands::DemandRequest(sectionId, sessionId, demandId).Text();
}

} // namespace DemandCorrection
