/*
 * Holds what the entry and correction panels have in common: the shared request items, the entry
 * checks and the filling of TDemandData. One snapshot is read from the service's record and the
 * other takes its goods from the panel's grid, both with quantities, prices and minimum prices in
 * parallel lists, so that they can be compared entry by entry.
 */
#include "client/demands/DemandData.h"

#include "platform/Formats.h"

namespace {

// A blank field and a text that is no date both give 0, so a snapshot doesn't tell them apart.
TDateTime RecordDate(const TRecordFields& record, QStringView name)
{
    const QString text = record.Field(name).trimmed();
    TDateTime date = 0;
    return !text.isEmpty() && TryStrToDate(text, date) ? date : 0;
}

double RecordNumber(const TRecordFields& record, const QString& name)
{
    return record.FloatField(name, 0);
}

} // namespace

void AddDemandHead(TRequestText& t, int demandId, int sectionId, int sessionId, double lotValue, double price, int side)
{
    t.AddInt(QStringLiteral("ID_DEMAND"), demandId)
        .AddInt(QStringLiteral("ID_SECTION"), sectionId)
        .AddInt(QStringLiteral("ID_SESSION"), sessionId)
        .AddFloat(QStringLiteral("LOT_VALUE"), lotValue)
        .AddFloat(QStringLiteral("PRICE"), price)
        .AddInt(QStringLiteral("ID_NAPRAV"), side);
}

// The number n becomes part of each item name, which keeps the figures of one good together.
void AddDemandGood(TRequestText& t, int n, int goodId, double curPrice, const QString& thirdName, double third)
{
    t.AddInt(TRequestText::Indexed(QStringLiteral("ID_GOOD"), n), goodId)
        .AddFloat(TRequestText::Indexed(QStringLiteral("CUR_PRICE"), n), curPrice)
        .AddFloat(TRequestText::Indexed(thirdName, n), third);
}

TDemandData CaptureDemandData(const TRecordFields& record)
{
    TDemandData d;
    d.NumLot = record.IntField(u"NUM_LOT", 0);
    d.DeliveryPeriod = record.IntField(u"STAT_TERM", -1);
    d.DeliveryMethod = record.IntField(u"DELIVERY_METHOD", -1);
    d.DeliveryDateFrom = RecordDate(record, u"DELIVERY_DATE_BEGIN");
    d.DeliveryDateTo = RecordDate(record, u"DELIVERY_DATE_END");
    d.Finance = record.IntField(u"ID_FINANCE", 0);
    d.Act = record.IntField(u"ACT", -1);
    d.ActSaler = record.IntField(u"ACT_SALER", -1);
    d.ActSalerLast = record.IntField(u"ACT_LEADER", -1);
    d.PayCondition = record.Field(u"USL_OPL");
    // Every goods row, however many: a snapshot cut short would call a change past the cut none.
    for (int n = 1;; ++n) {
        // The first row without a NAME_WORK ends the goods, so rows have to be numbered from 1
        // without a gap.
        if (record.Field(TRequestText::Indexed(QStringLiteral("NAME_WORK"), n)).isEmpty())
            break;
        d.Values.append(RecordNumber(record, TRequestText::Indexed(QStringLiteral("LOT_VALUE"), n)));
        d.Prices.append(RecordNumber(record, TRequestText::Indexed(QStringLiteral("CUR_PRICE"), n)));
        d.LimitPrices.append(RecordNumber(record, TRequestText::Indexed(QStringLiteral("LIMIT_PRICE"), n)));
    }
    return d;
}

void CaptureDemandGoods(TDemandData& data, const TGoodsCells& goods)
{
    // Only the goods lists are replaced; the term, dates, payment and VAT fields stay as the
    // caller set them.
    data.Values.clear();
    data.Prices.clear();
    data.LimitPrices.clear();
    // RowCount includes the title row: a grid of 4 rows has goods in rows 1 to 3.
    const int rows = goods.RowCount() - 1;
    for (int n = 1; n <= rows; ++n) {
        data.Values.append(ReadTypedNumber(goods.Cells(4, n)));
        data.Prices.append(ReadTypedNumber(goods.Cells(7, n)));
        data.LimitPrices.append(ReadTypedNumber(goods.Cells(8, n)));
    }
}

QString ValidateEntry(const TEntryChecks& c, const QString& repeat)
{
    // An empty label or one that is no number becomes -1 and ends the checks here, while an id of
    // 0 passes.
    if (StrToIntDef(c.DemandLabel, -1) < 0)
        return repeat;
    if (c.TermText.isEmpty() || c.MethodText.isEmpty())
        return QStringLiteral("Необходимо указать срок выполнения услуг!");
    // The dates count only while both pickers are visible; equal dates pass.
    if (c.BothPickersVisible && c.DateTo < c.DateFrom)
        return QStringLiteral("Дата окончания заготовки должна быть больше даты начала заготовки!");
    return {};
}
