#pragma once
// The deals page as values: the filter and sort choices, the GetDeals and DelDeal requests,
// the page read from a GetDeals response with its totals, and the column widths of the deals
// grid. The deals area copies these into its controls.
#include <QList>
#include <QString>
#include <QStringList>

// One row of the deals grid as the area marks it: the deal id (-1: the row holds no deal)
// and the row's SELF_DEAL value (1 for the user's own deal).
struct TDealMark {
    int iDeal = 0;
    int bSelfDeal = 0;
};

namespace DealsPage {

inline constexpr int ColCount = 10;

struct TChoice {
    QString Text;
    int Value;   // SELF_DEAL of a filter item, the key of a sort item
};

// The deal filter of a role, in order; the first item is the one selected.
QList<TChoice> DealFilterItems(int role);
// The sort orders, keys 1 to 9 (a column's key is its number plus 1).
const QList<TChoice>& DealOrderItems();
// "ORDER=..." of a sort key; "ORDER=NUM_LOT" for a key without a row.
QString OrderItem(int key);

struct TDealsRequest {
    int SectionId = 0;
    int SelfDeal = 0;
    int SessionId = 0;
    QString LotFilter;    // sent only when not empty
    QString DealFilter;   // sent only when not empty
    int OrderKey = 1;
    QString UnitCode;
    int FirstRow = 1;
    int CurrencyCode = 0;
    int PageSize = 20;
};
QString GetDealsRequest(const TDealsRequest& r);
// ID_SECTION, ID_SESSION, ID_DEAL: the request of a deal's detail and of its report.
QString DealRequest(int sectionId, int sessionId, int dealId);
// START_CUR_SIGN 1 puts the lot back at its start price, 2 keeps the price reached.
QString DelDealRequest(int sectionId, int sessionId, int dealId, bool startPrice);

struct TDealRow {
    QStringList Cells;   // the ten columns
    TDealMark Mark;
};
struct TTotals {
    QString SumDeals = QStringLiteral("0");
    QString VolDeals = QStringLiteral("0");
};
struct TPage {
    QList<TDealRow> Rows;
    TTotals Totals;
};

// The money text of a deal sum: "." decimal (0 when no number), held to four decimals, in the
// currency's mask.
QString DealMoney(const QString& text, const QString& currencyName);
// The first findCount records (never more than the response holds nor than the count asked)
// and the totals of the response's last record; the sums in the currency shown in the
// currency box.
TPage ReadPage(const QString& response, int findCount, int asked, const QString& totalsCurrency);
// The totals read from the whole response as one item list (the reply that found no deal).
TTotals ReadTotals(const QString& response, const QString& totalsCurrency);

// Widths of the ten columns for a grid of the given width and client width; lotWidth is the
// text width of "234" in the grid's font.
QList<int> ColumnWidths(int width, int clientWidth, int lotWidth);

} // namespace DealsPage
