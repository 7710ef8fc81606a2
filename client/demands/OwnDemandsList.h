#pragma once
// The own-demand list of the period-3 tab and the two counter-demand lists as values: their
// requests, the pages read from responses, the column widths, the marks of a counter-demand
// row, and the payment terms of a demand's detail. TOwnDemandsArea puts them on its widgets.
#include "client/service/ENGL_SERVRecords.h"
#include "client/demands/SaleDemandsList.h"
#include "client/common/UMisc.h"

#include <QList>
#include <QString>

#include <array>

// Own and counter-demand rows carry the same marks as the sale list's.
using TSelfDemandRows = TRowMarks<TSaleDemandRow>;
using TCrossDemandRows = TRowMarks<TSaleDemandRow>;

// What the period-3 correction panel shows of an own demand it was filled from: the VAT-sum
// caption and the cost, for the own-demand detail beside it.
struct TPer3Totals {
    QString SumAct = QStringLiteral("-");
    double Cost = 0;
};

namespace OwnDemands {

inline constexpr int SelfColCount = 10;
inline constexpr int CrossColCount = 4;
// A counter-demand list shows this many at most.
inline constexpr int CrossPageCount = 40;

// GetSaleDemands for the user's own demands.
QString SelfDemandsRequest(int sectionId, int sessionId, bool update, int firstRow, int pageSize);
// GetBuyDemands: the counter demands standing against a demand.
QString CounterDemandsRequest(int sectionId, int sessionId, int demandId, bool update = true);
// GetRootDemandInfo and GetCrossRootDemandInfo.
QString DetailRequest(int sectionId, int sessionId, int demandId);
// SetObservedDemand: sign 1 adds, 2 removes.
QString ObservedRequest(int sessionId, int demandId, int sign);

struct TSelfRow {
    TSaleDemandRow Mark;
    std::array<QString, SelfColCount> Cells;
};
// The records of a page, FindCount bounded by the records the response holds. Ids that are no
// number read as 0.
QList<TSelfRow> ReadSelfPage(const TResponseText& response, int findCount);

struct TCrossRow {
    int Id = 0;
    bool AlterSelf = false;   // ALTER_SELF > 0
    std::array<QString, CrossColCount> Cells;
};
QList<TCrossRow> ReadCrossPage(const TResponseText& response, int findCount);

// A counter-demand row is marked when it is the user's kind and names a demand.
bool CrossRowMarked(const TSaleDemandRow& mark);

std::array<int, SelfColCount> SelfColumnWidths(int w, int clientWidth, int lotWidth);
std::array<int, CrossColCount> CrossColumnWidths(int w, int clientWidth);

// The payment terms of a demand's detail: every number -1 first, the day fields -1 when no
// number, the others 0; the payment text.
TPayConditionData PayConditionsOf(const TRecordFields& record);

} // namespace OwnDemands
