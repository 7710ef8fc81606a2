#pragma once
// A correction of a demand already sent, as the two correction panels make it: the price
// checks, the comparison with the demand as it was loaded, the request, and the withdrawal
// of the last demand on a lot.
#include "client/demands/DemandData.h"
#include "client/demands/GoodsSums.h"
#include "client/common/UMisc.h"

#include <QDate>
#include <QList>
#include <QString>

namespace DemandCorrection {

// The price checks over the goods rows (start, current and minimum price in the columns
// colCount - 5, - 4 and - 3): the first failure's message, empty when every row passes.
// A raise above the start price is refused outside period type 3: for the correction panel
// only while corrections may not raise prices (accessCorrection 1), for the period-3 panel
// always.
QString ValidateDemandPrices(const TGoodsCells& goods, int colCount, bool correctionPanel, int periodType,
                             int accessCorrection);

using TChecks = TEntryChecks;
// The checks before the prices: the first failure's message, empty when all pass.
QString ValidateSend(const TChecks& checks);

// The snapshots agree in everything a correction can change (the VAT fields are not compared).
bool DemandDataUnchanged(const TDemandData& before, const TDemandData& after);
void SetDemandDataLength(TDemandData& data, int count);

inline const QString NoChange = QStringLiteral("В заявку не внесены изменения, корректировка невозможна");
inline const QString Repeat = QStringLiteral("Повторите, пожалуйста, корректировку заявки!");

// The period chosen in cbPeriods: its id, -1 for an index outside the list.
int PeriodIdAt(const QList<int>& periodIds, int index);

struct TGoodItem {
    int Id = -1;
    double CurPrice = 0;     // column 7
    double LimitPrice = 0;   // column 8
};

struct TRequest {
    int PeriodId = -1;
    int DemandId = -1;
    int SectionId = 0, SessionId = 0;
    double LotValue = -1;
    double Price = 0;
    int Finance = -1;
    QString DeliveryBlock;   // each item ended by U+007F
    QString PaymentBlock;
    QList<TGoodItem> Goods;
    QString ClientId;
};
// EditNewEngRootDemand's request.
QString BuildRequest(const TRequest& request);
// DelEngLastBuyDemandById's request.
QString WithdrawalRequest(int sectionId, int sessionId, int demandId);

} // namespace DemandCorrection
