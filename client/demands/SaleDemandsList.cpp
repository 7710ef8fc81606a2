/*
 * Writes the sale list's requests, reads response records into row marks and cell texts, and
 * derives each row's icon, colours and ticking time from them. The chosen filter kind decides both
 * the operation and an extra request item; RowIcon and RowLook then need only the marks that
 * ReadPage filled. ReadLotCells, PriceText, PayConditionOf and DemandRequest also serve the own
 * and counter-demand lists, so changes to them reach further than this list.
 */
#include "client/demands/SaleDemandsList.h"

#include "platform/Formats.h"

#include <QTime>

#include <cmath>

namespace SaleDemands {

const QStringList& FilterKeys()
{
    // The order is binding: BuildRequest pairs the key at position c with the filter value at
    // position c.
    static const QStringList keys = {"NUM_LOT",          "NAME_GOOD", "TYPE_CHOPPING",   "NAME_PASSABLE", "CUTTING",
                                     "EXTRACT_DISTANCE", "LOT_VALUE", "DELIVERY_PERIOD", "LOCATION",      "PRICE"};
    return keys;
}

TFilterKinds FilterKinds(int role, int periodType, int side)
{
    // The number beside each text is the kind id that FilterKindItem and OperationOf take, so the
    // two have to stay in step with this list.
    const TFilterKind all{QStringLiteral("Все"), 0};
    const TFilterKind alter{QStringLiteral("Встречные"), 1};
    const TFilterKind corrected{QStringLiteral("Скорректированные"), 3};
    const TFilterKind traded{QStringLiteral("Торгуемые"), 2};
    const TFilterKind observed{QStringLiteral("Наблюдаемые"), 6};
    const TFilterKind budget{QStringLiteral("За государственные средства"), 7};
    const TFilterKind ownBuy{QStringLiteral("Свои на покупку"), 5};
    const TFilterKind ownSale{QStringLiteral("Свои на продажу"), 4};

    TFilterKinds k;
    k.Chosen = all.Text;
    switch (role) {
    case 1:
    case 3:
    case 4:
    case 10:
        k.Items = {all, alter, corrected, traded, observed, budget};
        break;
    case 5:
    case 6: {
        // Any side other than 2 counts as the buyer's.
        const bool buyer = side != 2;
        k.Items = {all, buyer ? ownBuy : ownSale, corrected, observed, budget};
        // Chosen must be the text of one of Items. The own-purchase kind is offered only to a
        // buyer, hence the second condition.
        if (periodType == 1 && buyer)
            k.Chosen = ownBuy.Text;
        break;
    }
    case 8:
        k.Items = {all, alter, corrected, traded, observed};
        break;
    default:
        k.Items = {all, observed};
        break;
    }
    return k;
}

QString FilterKindItem(int kindId)
{
    switch (kindId) {
    case 1: return QStringLiteral("ALL_ALTER_DEMANDS");
    case 2: return QStringLiteral("ALL_BUY_DEMANDS");
    case 4: return QStringLiteral("SELF_BUY_DEMAND");
    case 5: return QStringLiteral("SELF_DEMAND");
    case 6: return QStringLiteral("OBSERVED_DEMANDS");
    case 7: return QStringLiteral("IS_BUDGET");
    // Kinds 0 and 3 end here, and BuildRequest then adds no item for them.
    default: return {};
    }
}

QString OperationOf(int kindId)
{
    return kindId == KindCorrected ? QStringLiteral("GetCorrectedDemands") : QStringLiteral("GetSaleDemands");
}

QString BuildRequest(const TRequest& r)
{
    TRequestText t;
    t.AddInt(QStringLiteral("ID_SECTION"), r.SectionId).AddInt(QStringLiteral("ID_SESSION"), r.SessionId);
    const QStringList& keys = FilterKeys();
    // FilterValues may be shorter than FilterCount. An empty value is left out of the request
    // instead of being sent as an empty item.
    for (int c = 0; c < FilterCount && c < r.FilterValues.size(); ++c)
        if (!r.FilterValues.at(c).isEmpty())
            t.Add(keys.at(c), r.FilterValues.at(c));
    const QString kind = FilterKindItem(r.FilterKind);
    if (!kind.isEmpty())
        t.AddInt(kind, 1);
    t.AddInt(QStringLiteral("CERTIFICATE"), r.Certificate);
    if (r.Update)
        t.AddInt(QStringLiteral("UPDATE"), 1);
    t.AddInt(QStringLiteral("CUR_DEMAND"), r.FirstRow).AddInt(QStringLiteral("COUNT_DEMANDS"), r.PageSize);
    // The operation depends on the kind as well, so the corrected demands are asked for by a
    // different operation, not by an item.
    return t.Text(RequestEndOf(OperationOf(r.FilterKind)));
}

QString TimeText(QStringView timeLife, int buyCount)
{
    // A time ending in "01:15:30" with a count of 3 gives "3/01:15:30", and with 0 just
    // "01:15:30". An empty time stays empty whatever the count. The clock stays at the end, where
    // CountDown looks for it.
    const QStringView t = timeLife.trimmed().right(8);
    if (!t.isEmpty() && buyCount >= 1)
        return QString::number(buyCount) + u'/' + t.toString();
    return t.toString();
}

QString CountDown(const QString& text)
{
    if (text.isEmpty())
        return text;
    // Only the last eight characters are the clock; what precedes them is put back unchanged, so
    // "3/00:01:00" becomes "3/00:00:59".
    const QString tail = text.right(8);
    const QTime t = QTime::fromString(tail, QStringLiteral("HH:mm:ss"));
    // Stops at zero, as QTime would wrap from 00:00:00 to 23:59:59. Text that doesn't end in a
    // clock is returned as it is.
    if (!t.isValid() || t.msecsSinceStartOfDay() == 0)
        return text;
    const QString next = (QStringLiteral("00") + t.addSecs(-1).toString(QStringLiteral("HH:mm:ss"))).right(8);
    return text.left(text.size() - tail.size()) + next;
}

QList<TPageRow> ReadPage(const QString& text, int findCount, int asked)
{
    return Paging::ReadPageRows<TPageRow>(text, findCount, asked, [](const TRecordFields& rec, int) {
        TPageRow row;
        // A missing or unreadable id reads as -1 and makes the row a skipped one, while 0 is
        // accepted. The row is still returned, with nothing else read from its record.
        const int id = rec.IntField(u"ID_DEMAND", -1);
        if (id < 0) {
            row.Skipped = true;
            return row;
        }
        TSaleDemandRow& m = row.Mark;
        m.iDemand = id;
        m.bSelfDemand = rec.IntField(u"SELF_DEMAND", 0) > 0;
        m.bBuying = rec.IntField(u"BUYING", 0) > 0;
        m.bSelfBuying = rec.IntField(u"BUY_SELF", 0) > 0;
        m.bAlterDemand = rec.IntField(u"ALTER_DEMAND", 0) > 0;
        m.bObserved = rec.IntField(u"OBSERVED_DEMAND", 0) > 0;
        m.bPrCorrect = rec.IntField(u"PR_CORRECT", 0) > 0;
        const int buyCount = rec.IntField(u"BUY_COUNT", 0);
        auto& c = row.Cells;
        // Covers cells 1 to 8; the location, price and time that follow are this list's own. Cell
        // 0 isn't set here.
        ReadLotCells(rec, c);
        c[9] = rec.FieldView(u"LOCATION").trimmed().toString();
        c[10] = PriceText(rec);
        c[11] = TimeText(rec.FieldView(u"TIME_LIFE"), buyCount);
        return row;
    });
}

// The span must hold at least nine strings, as its index isn't checked. Cell 0 is left to the
// caller.
void ReadLotCells(const TRecordFields& rec, std::span<QString> c)
{
    c[1] = rec.Field(u"NUM_LOT");
    c[2] = rec.Field(u"NAME_GOOD");
    c[3] = rec.Field(u"TYPE_CHOPPING");
    c[4] = rec.Field(u"NAME_PASSABLE");
    c[5] = rec.Field(u"CUTTING");
    c[6] = rec.Field(u"EXTRACT_DISTANCE");
    c[7] = rec.Field(u"LOT_VALUE");
    c[8] = rec.FieldView(u"DELIVERY_PERIOD").trimmed().toString();
}

QString PriceText(const TRecordFields& rec)
{
    // A missing price is formatted as 0 in the record's currency rather than left blank.
    return FormatMoney(rec.FieldView(u"VALUTA"), rec.FloatField(u"PRICE", 0)).trimmed();
}

TRowIcon RowIcon(const TSaleDemandRow& m)
{
    // The order below is the priority: a row with both bSelfBuying and bBuying shows the
    // SelfBuying icon. An id of -1 gets no icon whatever its marks say.
    if (m.iDemand == -1)
        return TRowIcon::None;
    if (m.bSelfBuying)
        return TRowIcon::SelfBuying;
    if (m.bBuying)
        return TRowIcon::Buying;
    if (m.bAlterDemand)
        return TRowIcon::Alter;
    return TRowIcon::None;
}

TRowLook RowLook(const TSaleDemandRow& m, bool selected, TRowLook look)
{
    const bool own = m.bSelfDemand && m.iDemand != -1;
    const bool corrected = m.bPrCorrect && m.iDemand != -1;
    // The correction colour wins over the own colour for the font, but the brush is decided
    // separately: an unselected row that is both gets 0xC04040 on 0xEEEEEE. Whatever isn't set
    // keeps the value passed in look.
    if (corrected)
        look.Font = selected ? 0xFFC0C0 : 0xC04040;
    else if (own)
        look.Font = selected ? 0x80FFFF : 0x1C772E;
    if (own && !selected)
        look.Brush = 0xEEEEEE;
    return look;
}

TPayConditionData PayConditionOf(const TRecordFields& r)
{
    TPayConditionData d;
    // Nothing in the record is read for this member, so it stays at -1.
    d.DeliveryValue = -1;
    d.Prepayment = r.IntField(u"PREPAYMENT_CUR", 0);
    d.PrepaymentPeriod = r.IntField(u"PREPAYMENT_TERM_CUR", 0);
    d.PrepaymentMoment = r.IntField(u"PREPAYMENT_MOMENT_CUR", 0);
    // The default is -1 here because 0 could be a real number of days.
    d.PrepaymentDays = r.IntField(u"PREPAYMENT_DAY_CUR", -1);
    d.Delay = r.IntField(u"DEFERRED_1_CUR", 0);
    d.DelayPeriod = r.IntField(u"DEFERRED_TERM_1_CUR", 0);
    d.DelayMoment = r.IntField(u"DEFERRED_MOMENT_CUR", 0);
    d.DelayDays = r.IntField(u"DEFERRED_DAY_CUR", -1);
    d.PayCondition = r.Field(u"USL_OPL");
    return d;
}

TRequestText DemandRequest(int sectionId, int sessionId, int demandId)
{
    // Returned as an open TRequestText so that callers can append items before taking the text, as
    // CounterDemandsRequest does.
    TRequestText t;
    t.AddInt(QStringLiteral("ID_SECTION"), sectionId)
        .AddInt(QStringLiteral("ID_SESSION"), sessionId)
        .AddInt(QStringLiteral("ID_DEMAND"), demandId);
    return t;
}

QString DetailRequest(int sectionId, int sessionId, int demandId)
{
    return DemandRequest(sectionId, sessionId, demandId).Text(RequestEndOf(u"GetRootDemandInfo"));
}

std::array<int, ColCount> ColumnWidths(int w, int clientWidth, int lotWidth)
{
    // The last column has no share of its own. The shares go by position, so moving a column means
    // moving its number here and its index in ReadPage together.
    static const int shares[ColCount - 1] = {3, 3, 10, 10, 8, 10, 6, 7, 9, 14, 8};
    return ShareWidths<ColCount>(shares, w, clientWidth, lotWidth);
}

} // namespace SaleDemands
