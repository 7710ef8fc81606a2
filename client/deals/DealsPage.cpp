/*
 * Turns the user's choices into request texts for the trading service and turns its reply into
 * rows, marks and totals that a grid can show as they stand. Nothing here touches a control or
 * keeps changing state; results follow from the arguments. A list read goes from GetDealsRequest
 * through the service to ReadPage, while a reply that found no deal goes to ReadTotals. Column
 * order ties the parts together: record fields, sort keys and widths all follow it.
 */
#include "client/deals/DealsPage.h"

#include "client/service/ENGL_SERVRecords.h"
#include "client/common/Paging.h"
#include "client/common/UMisc.h"
#include "platform/Formats.h"

#include <cmath>

namespace DealsPage {

namespace {

const QString KVolumeMask = QStringLiteral("### ### ### ### ### ##0.####");

// Column fields of the grid, in column order.
const char* const KColumnFields[ColCount] = {"NUM_LOT",  "REG_NUMBER",       "NAME_GOOD",       "TYPE_CHOPPING", "NAME_PASSABLE",
                                             "CUTTING",  "EXTRACT_DISTANCE", "LOT_VALUE",       "DELIVERY_PERIOD", "SUM_DEAL"};

// Each total stands alone: a record without the field keeps the "0" that TTotals starts with,
// while a SUM_DEALS that is present but no number passes through DealMoney and comes out as zero
// in the currency's mask.
TTotals TotalsOf(const TRecordFields& record, const QString& currency)
{
    TTotals t;
    if (record.HasField(u"SUM_DEALS"))
        t.SumDeals = DealMoney(record.Field(u"SUM_DEALS"), currency);
    // The mask has blanks between its digit groups; trimming drops any left at the ends of a short
    // number.
    if (record.HasField(u"VOL_DEALS"))
        t.VolDeals = FormatFloat(KVolumeMask, record.FloatField(u"VOL_DEALS", 0)).trimmed();
    return t;
}

} // namespace

QList<TChoice> DealFilterItems(int role)
{
    // The value goes out as SELF_DEAL, not the position. Both lists hold the same caption for
    // state funds, but with 4 here and 2 below, so an item cannot be told by its text.
    if (role == 5 || role == 6)
        return {{QStringLiteral("Свои"), 1}, {QStringLiteral("За государственные средства"), 4}};
    return {{QStringLiteral("Все"), 0},
            {QStringLiteral("За государственные средства"), 2},
            {QStringLiteral("Реестр неблагонадежных"), 3}};
}

const QList<TChoice>& DealOrderItems()
{
    static const QList<TChoice> items = {
        {QStringLiteral("Лот"), 1},
        {QStringLiteral("Код сделки"), 2},
        {QStringLiteral("Наименование"), 3},
        {QStringLiteral("Вид рубки"), 4},
        {QStringLiteral("Доступность места выполнения работ"), 5},
        {QStringLiteral("Способ разработки лесосеки"), 6},
        {QStringLiteral("Расстояние вывозки"), 7},
        {QStringLiteral("Объём"), 8},
        {QStringLiteral("Срок выполнения услуг"), 9},
    };
    return items;
}

QString OrderItem(int key)
{
    static const char* const fields[] = {"NUM_LOT",       "REG_NUM",          "NAME_GOOD", "TYPE_CHOPPING",  "NAME_PASSABLE",
                                         "CUTTING",       "EXTRACT_DISTANCE", "LOT_VALUE", "DELIVERY_PERIOD"};
    const char* field = key >= 1 && key <= 9 ? fields[key - 1] : fields[0];
    return QStringLiteral("ORDER=") + QLatin1String(field);
}

QString GetDealsRequest(const TDealsRequest& r)
{
    TRequestText t;
    t.AddInt(QStringLiteral("ID_SECTION"), r.SectionId)
        .AddInt(QStringLiteral("SELF_DEAL"), r.SelfDeal)
        .AddInt(QStringLiteral("ID_SESSION"), r.SessionId);
    if (!r.LotFilter.isEmpty())
        t.Add(QStringLiteral("NUM_LOT"), r.LotFilter);
    if (!r.DealFilter.isEmpty())
        t.Add(QStringLiteral("NUM_DEAL"), r.DealFilter);
    // OrderItem returns the whole pair while Add takes name and value apart: mid(6) cuts the six
    // characters of "ORDER=", so key 8 sends LOT_VALUE.
    t.Add(QStringLiteral("ORDER"), OrderItem(r.OrderKey).mid(6))
        .Add(QStringLiteral("CODE_ED_IZM"), r.UnitCode)
        .AddInt(QStringLiteral("CUR_DEAL"), r.FirstRow)
        .AddInt(QStringLiteral("CODE_VAL_OUT"), r.CurrencyCode)
        .AddInt(QStringLiteral("COUNT_DEALS"), r.PageSize);
    return t.Text(RequestEndOf(u"GetDeals"));
}

QString DealRequest(int sectionId, int sessionId, int dealId)
{
    return TRequestText()
        .AddInt(QStringLiteral("ID_SECTION"), sectionId)
        .AddInt(QStringLiteral("ID_SESSION"), sessionId)
        .AddInt(QStringLiteral("ID_DEAL"), dealId)
        .Text();
}

QString DelDealRequest(int sectionId, int sessionId, int dealId, bool startPrice)
{
    return TRequestText()
        .AddInt(QStringLiteral("ID_SECTION"), sectionId)
        .AddInt(QStringLiteral("ID_SESSION"), sessionId)
        .AddInt(QStringLiteral("ID_DEAL"), dealId)
        .AddInt(QStringLiteral("START_CUR_SIGN"), startPrice ? 1 : 2)
        .Text(RequestEndOf(u"DelDeal"));
}

QString DealMoney(const QString& text, const QString& currencyName)
{
    return FormatMoney(currencyName, HoldToFourDecimals(StrToFloatDef(text, 0)));
}

TPage ReadPage(const QString& response, int findCount, const QString& totalsCurrency)
{
    const TResponseText records(response);
    TPage page;
    const int n = Paging::BoundedFindCount(findCount, records.Count());
    for (int i = 0; i < n; ++i) {
        const TRecordFields& rec = records[i];
        TDealRow row;
        // Stops one short of ColCount: the first nine cells are the fields as sent, the tenth is
        // money and needs the record's own VALUTA, which may differ from the totals' currency.
        for (int c = 0; c < ColCount - 1; ++c)
            row.Cells.append(rec.Field(QString::fromLatin1(KColumnFields[c])));
        row.Cells.append(DealMoney(rec.Field(u"SUM_DEAL"), rec.Field(u"VALUTA")));
        row.Mark.iDeal = rec.IntField(u"ID_DEAL", 0);
        row.Mark.bSelfDeal = rec.IntField(u"SELF_DEAL", 0);
        page.Rows.append(row);
    }
    // Indexed by the record count, not by n, so the totals do not depend on how many rows were
    // taken. An empty response keeps the "0" defaults.
    if (records.Count() > 0)
        page.Totals = TotalsOf(records[records.Count() - 1], totalsCurrency);
    return page;
}

TTotals ReadTotals(const QString& response, const QString& totalsCurrency)
{
    return TotalsOf(TResponseText::ReadSingle(response), totalsCurrency);
}

QList<int> ColumnWidths(int width, int clientWidth, int lotWidth)
{
    static const int shares[] = {10, 11, 14, 13, 8, 8, 7, 15};
    auto part = [width](int percent) { return Percent(width, percent); };
    QList<int> w;
    w.append(std::max(lotWidth + 4, part(3)));
    for (int p : shares)
        w.append(part(p));
    int used = 0;
    for (int x : w)
        used += x;
    // The last column takes what the others leave, less 10 pixels. With width 1000, client width
    // 980 and lot text 21, the first is max(25, 30) = 30, the eight shares (86 percent) take 860,
    // and 980 - 890 - 10 leaves 80.
    w.append(clientWidth - used - 10);
    return w;
}

} // namespace DealsPage
