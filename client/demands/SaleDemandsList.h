#pragma once
// The sale-demand list as values: the row marks, the filter kinds by role, the request of a
// page, the page read from a response, the "Время" column and its countdown, the colours and
// icons of a row, and the column widths. TSaleDemandsArea puts them on its widgets.
#include "client/service/ENGL_SERVRecords.h"
#include "client/common/Paging.h"
#include "client/common/UMisc.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <span>

// The marks of one row of the list.
struct TSaleDemandRow {
    int iDemand = -1;          // ID_DEMAND; -1 for the blank row of an empty list
    bool bSelfDemand = false;  // the user's own demand
    bool bBuying = false;
    bool bSelfBuying = false;
    bool bAlterDemand = false; // counter demands stand against the lot
    bool bPrCorrect = false;   // corrected
    bool bObserved = false;
    bool bTrading = false;     // TRADE_IN of the row's last detail load

    bool operator==(const TSaleDemandRow&) const = default;
};

using TSaleDemandRows = TRowMarks<TSaleDemandRow>;

// Whether a demand's detail shows the goods' minimum prices: to its owner and to the staff.
inline bool ShowsMinPrice(const TSaleDemandRow& mark, int role)
{
    return mark.bSelfDemand || role == 3 || role == 4;
}

namespace SaleDemands {

inline constexpr int ColCount = 12;
inline constexpr int FilterCount = 10;
inline constexpr int TimeCol = 11;
// Filter kinds: their object ids.
inline constexpr int KindCorrected = 3;

// Request keys of the filter cells 0 to 9 (grid columns 1 to 10).
const QStringList& FilterKeys();

struct TFilterKind {
    QString Text;
    int Id = 0;
};
struct TFilterKinds {
    QList<TFilterKind> Items;
    QString Chosen;
};
// The items of the filter-kind combo for a role, and the one chosen at fill. Side 2 is the
// seller.
TFilterKinds FilterKinds(int role, int periodType, int side);
// The request item of a filter kind ("" when it has none).
QString FilterKindItem(int kindId);
// GetCorrectedDemands for the corrected kind, else GetSaleDemands.
QString OperationOf(int kindId);

struct TRequest {
    int SectionId = 0;
    int SessionId = 0;
    QStringList FilterValues;   // by filter column; empty ones are left out
    int FilterKind = 0;
    int Certificate = 0;        // 0 all, 1 with, 2 without
    bool Update = false;
    int FirstRow = 1;
    int PageSize = 20;
};
QString BuildRequest(const TRequest& request);

// Column 11 of a row: the last 8 characters of the trimmed TIME_LIFE, after BUY_COUNT and "/"
// when that text is not empty and BUY_COUNT is 1 or more.
QString TimeText(QStringView timeLife, int buyCount);
// One second off the time that ends the text ("3/00:14:25" → "3/00:14:24"); the text as it
// was when it ends in no time or in 00:00:00.
QString CountDown(const QString& text);

// One record of a page: its marks and its 12 texts. A record whose id is below 0 is skipped:
// its row is left blank.
struct TPageRow {
    TSaleDemandRow Mark;
    std::array<QString, ColCount> Cells;
    bool Skipped = false;
};
// The records of a page: FindCount bounded by the records the response holds.
QList<TPageRow> ReadPage(const TResponseText& response, int findCount);
// Columns 1 to 8 of a record's row, which the sale list and the own-demand list read alike:
// lot number, good, felling type, passability, cutting, extraction distance, volume and
// period. `cells` holds at least 9 columns.
void ReadLotCells(const TRecordFields& record, std::span<QString> cells);
// A record's price in its currency, as the lists show it.
QString PriceText(const TRecordFields& record);

// How a data row is drawn.
enum class TRowIcon { None = -1, SelfBuying = 0, Buying = 2, Alter = 4 };
TRowIcon RowIcon(const TSaleDemandRow& mark);
struct TRowLook {
    quint32 Font = 0;
    quint32 Brush = 0;
};
// The font and brush of a data row, from the grid's colours for the cell (selected or not).
TRowLook RowLook(const TSaleDemandRow& mark, bool selected, TRowLook grid);

// The payment conditions of a demand's record, as the entry panels take them.
TPayConditionData PayConditionOf(const TRecordFields& record);
// The request of a demand's record.
// "ID_SECTION", "ID_SESSION", "ID_DEMAND": the start of every request about one demand.
TRequestText DemandRequest(int sectionId, int sessionId, int demandId);
QString DetailRequest(int sectionId, int sessionId, int demandId);

// Column widths for a grid of width w and client width clientWidth; lotWidth is the text
// width of "234".
std::array<int, ColCount> ColumnWidths(int w, int clientWidth, int lotWidth);
// A percentage of a width, rounded to the nearest integer with halves to even.
// The widths of a list's columns: each column but the last its share of w in per cent (column
// 1 at least lotWidth + 4), the last column the rest of clientWidth less 12.
template <size_t N>
std::array<int, N> ShareWidths(const int (&shares)[N - 1], int w, int clientWidth, int lotWidth)
{
    std::array<int, N> widths{};
    int used = 0;
    for (size_t c = 0; c + 1 < N; ++c) {
        widths[c] = Percent(w, shares[c]);
        if (c == 1)
            widths[1] = std::max(widths[1], lotWidth + 4);
        used += widths[c];
    }
    widths[N - 1] = clientWidth - used - 12;
    return widths;
}

} // namespace SaleDemands
