/*
 * Builds the request texts for the own and counter-demand lists, turns response pages into rows of
 * marks and cell texts, and divides grid widths among columns. Lot cells, price text, the demand
 * id fields and payment terms come from SaleDemands, so a change there shows up in these lists
 * too. Nothing is kept between calls: the functions work from their arguments alone.
 */
#include "client/demands/OwnDemandsList.h"

namespace OwnDemands {

QString SelfDemandsRequest(int sectionId, int sessionId, bool update, int firstRow, int pageSize)
{
    TRequestText t;
    t.AddInt(QStringLiteral("ID_SECTION"), sectionId).AddInt(QStringLiteral("ID_SESSION"), sessionId);
    t.AddInt(QStringLiteral("SELF_DEMAND"), 1);
    if (update)
        t.AddInt(QStringLiteral("UPDATE"), 1);
    t.AddInt(QStringLiteral("CUR_DEMAND"), firstRow).AddInt(QStringLiteral("COUNT_DEMANDS"), pageSize);
    return t.Text();
}

QString CounterDemandsRequest(int sectionId, int sessionId, int demandId, bool update)
{
    TRequestText t = SaleDemands::DemandRequest(sectionId, sessionId, demandId);
    // The list starts at row 1 and asks for CrossPageCount rows, so a caller has no later page to
    // request through this function.
    t.AddInt(QStringLiteral("CUR_DEMAND"), 1);
    if (update)
        t.AddInt(QStringLiteral("UPDATE"), 1);
    t.AddInt(QStringLiteral("COUNT_DEMANDS"), CrossPageCount);
    return t.Text();
}

QString DetailRequest(int sectionId, int sessionId, int demandId)
{
    // No operation is passed to Text because the same text serves both detail operations, unlike
    // SaleDemands::DetailRequest, which names its own.
    return SaleDemands::DemandRequest(sectionId, sessionId, demandId).Text();
}

QString ObservedRequest(int sessionId, int demandId, int sign)
{
    TRequestText t;
    t.AddInt(QStringLiteral("ID_SESSION"), sessionId)
        .AddInt(QStringLiteral("ID_DEMAND"), demandId)
        .AddInt(QStringLiteral("ADD_DEL_SIGN"), sign);
    return t.Text(RequestEndOf(u"SetObservedDemand"));
}

QList<TSelfRow> ReadSelfPage(const QString& text, int findCount, int asked)
{
    return Paging::ReadPageRows<TSelfRow>(text, findCount, asked, [](const TRecordFields& rec, int) {
        TSelfRow row;
        row.Mark.iDemand = rec.IntField(u"ID_DEMAND", 0);
        row.Mark.bSelfDemand = rec.IntField(u"SELF_DEMAND", 0) > 0;
        row.Mark.bAlterDemand = rec.IntField(u"ALTER_DEMAND", 0) > 0;
        row.Mark.bPrCorrect = rec.IntField(u"PR_CORRECT", 0) > 0;
        // Fills cells 1 to 8 and leaves cell 0 empty. The price goes into 9, the last of the ten,
        // where the sale list has the location.
        SaleDemands::ReadLotCells(rec, row.Cells);
        row.Cells[9] = SaleDemands::PriceText(rec);
        return row;
    });
}

QList<TCrossRow> ReadCrossPage(const QString& text, int findCount, int asked)
{
    return Paging::ReadPageRows<TCrossRow>(text, findCount, asked, [](const TRecordFields& rec, int i) {
        TCrossRow row;
        row.Id = rec.IntField(u"ID_DEMAND", 0);
        row.AlterSelf = rec.IntField(u"ALTER_SELF", 0) > 0;
        row.Cells[0] = QString::number(i + 1);
        row.Cells[1] = rec.Field(u"LOT_VALUE");
        row.Cells[2] = SaleDemands::PriceText(rec);
        // Keeps the clock part: a text ending in "12:30:45" gives just that, whatever stands
        // before it.
        row.Cells[3] = rec.Field(u"TIME_DEMAND").trimmed().right(8);
        return row;
    });
}

bool CrossRowMarked(const TSaleDemandRow& mark)
{
    // The id test matters because an id that is no number was read as 0.
    return mark.bAlterDemand && mark.iDemand > 0;
}

std::array<int, SelfColCount> SelfColumnWidths(int w, int clientWidth, int lotWidth)
{
    // One share fewer than there are columns. Raising SelfColCount without adding a share here
    // compiles and leaves a share of 0 at the end.
    static const int shares[SelfColCount - 1] = {3, 3, 16, 15, 10, 8, 8, 8, 12};
    return SaleDemands::ShareWidths<SelfColCount>(shares, w, clientWidth, lotWidth);
}

std::array<int, CrossColCount> CrossColumnWidths(int w, int clientWidth)
{
    std::array<int, CrossColCount> widths{Percent(w, 10), Percent(w, 30), Percent(w, 30), 0};
    // The last column takes what the other three leave, less 6: with shares of 40, 120 and 120 in
    // a client width of 400 it gets 114.
    widths[3] = clientWidth - widths[0] - widths[1] - widths[2] - 6;
    return widths;
}

TPayConditionData PayConditionsOf(const TRecordFields& rec)
{
    return SaleDemands::PayConditionOf(rec);
}

} // namespace OwnDemands
