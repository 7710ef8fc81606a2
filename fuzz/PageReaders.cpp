// The page readers as the lists call them: the sale-demand page, the own and counter pages,
// the deals page and its totals, the traders rows and the goods of a detail record. Every
// field is held against a plain split of the same text; no page is longer than the count
// its request asked for, and a reading bounded to it gives the first records alike.
#include "fuzz/PlainSplit.h"

#include "client/common/Paging.h"
#include "client/common/UMainGoods.h"
#include "client/common/UMisc.h"
#include "client/deals/DealsPage.h"
#include "client/demands/OwnDemandsList.h"
#include "client/demands/SaleDemandsList.h"
#include "client/service/ENGL_SERVRecords.h"
#include "client/traders/TradersList.h"
#include "platform/Formats.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using plain::Check;
using plain::Field;

namespace {

// The price cell a reader should have made: PRICE as money in the record's own VALUTA. A missing
// or unreadable PRICE counts as 0, so such a record still has a price text to compare.
QString Price(const QString& record)
{
    return FormatMoney(Field(record, u"VALUTA"), StrToFloatDef(Field(record, u"PRICE"), 0)).trimmed();
}

// Gives def both when the item is missing and when its text is no number: "ID_DEMAND=x" with def
// -1 reads as -1, the same as no ID_DEMAND at all.
int Int(const QString& record, QStringView name, int def)
{
    const std::optional<QString> v = plain::Find(record, name);
    return v ? StrToIntDef(*v, def) : def;
}

// Checks cells 1 to 8, which the sale page and the own page share, so cells must point at nine or
// more strings. Cell 0 is left unchecked.
void LotCells(const QString& record, const QString* cells)
{
    static const char16_t* const names[] = {u"NUM_LOT", u"NAME_GOOD",        u"TYPE_CHOPPING", u"NAME_PASSABLE",
                                            u"CUTTING", u"EXTRACT_DISTANCE", u"LOT_VALUE"};
    // Cell c takes names[c - 1]: cell 1 is NUM_LOT, cell 7 is LOT_VALUE. These are held to the
    // text as it stands, outer spaces included; only the delivery period below is trimmed.
    for (int c = 1; c <= 7; ++c)
        Check(cells[c] == Field(record, names[c - 1]));
    Check(cells[8] == Field(record, u"DELIVERY_PERIOD").trimmed());
}

void SalePage(const QString& text, const QStringList& records, int findCount, int asked)
{
    const QList<SaleDemands::TPageRow> rows = SaleDemands::ReadPage(text, findCount, asked);
    // The size is settled before the loop, because rows and records are then walked with one
    // index.
    Check(rows.size() == Paging::BoundedFindCount(findCount, int(records.size()), asked));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString& r = records[i];
        const SaleDemands::TPageRow& row = rows[i];
        // A missing, unreadable or negative id must mark the row as skipped; 0 is a valid id. A
        // skipped row keeps its place in the list, so rows[i] still belongs to records[i] after
        // it.
        const int id = Int(r, u"ID_DEMAND", -1);
        Check(row.Skipped == (id < 0));
        if (row.Skipped)
            continue;
        Check(row.Mark.iDemand == id);
        // Flags are read as numbers: 1 or 5 sets one, while 0, a negative number, other text or a
        // missing item leaves it clear.
        Check(row.Mark.bSelfDemand == (Int(r, u"SELF_DEMAND", 0) > 0));
        Check(row.Mark.bBuying == (Int(r, u"BUYING", 0) > 0));
        Check(row.Mark.bSelfBuying == (Int(r, u"BUY_SELF", 0) > 0));
        Check(row.Mark.bAlterDemand == (Int(r, u"ALTER_DEMAND", 0) > 0));
        Check(row.Mark.bObserved == (Int(r, u"OBSERVED_DEMAND", 0) > 0));
        Check(row.Mark.bPrCorrect == (Int(r, u"PR_CORRECT", 0) > 0));
        LotCells(r, row.Cells.data());
        Check(row.Cells[9] == Field(r, u"LOCATION").trimmed());
        Check(row.Cells[10] == Price(r));
        // The expected text comes from the program's own TimeText, so this proves which fields
        // feed the cell, not how the text is worded.
        Check(row.Cells[11] == SaleDemands::TimeText(Field(r, u"TIME_LIFE"), Int(r, u"BUY_COUNT", 0)));
        // The countdown of what the column shows never grows the text.
        Check(SaleDemands::CountDown(row.Cells[11]).size() == row.Cells[11].size());
    }
}

void OwnPages(const QString& text, const QStringList& records, int findCount, int asked)
{
    const QList<OwnDemands::TSelfRow> self = OwnDemands::ReadSelfPage(text, findCount, asked);
    Check(self.size() == Paging::BoundedFindCount(findCount, int(records.size()), asked));
    for (qsizetype i = 0; i < self.size(); ++i) {
        const QString& r = records[i];
        // The default here is 0, not the -1 of the sale page: a record without an id still gives a
        // full row.
        Check(self[i].Mark.iDemand == Int(r, u"ID_DEMAND", 0));
        Check(self[i].Mark.bSelfDemand == (Int(r, u"SELF_DEMAND", 0) > 0));
        Check(self[i].Mark.bAlterDemand == (Int(r, u"ALTER_DEMAND", 0) > 0));
        Check(self[i].Mark.bPrCorrect == (Int(r, u"PR_CORRECT", 0) > 0));
        LotCells(r, self[i].Cells.data());
        Check(self[i].Cells[9] == Price(r));
    }
    const QList<OwnDemands::TCrossRow> cross = OwnDemands::ReadCrossPage(text, findCount, asked);
    // Both readers take the same text and counts, so their pages must be equally long, whatever
    // fields the records hold.
    Check(cross.size() == self.size());
    for (qsizetype i = 0; i < cross.size(); ++i) {
        const QString& r = records[i];
        Check(cross[i].Id == Int(r, u"ID_DEMAND", 0));
        Check(cross[i].AlterSelf == (Int(r, u"ALTER_SELF", 0) > 0));
        // The first cell is the place on the page, counted from 1, and comes from no field.
        Check(cross[i].Cells[0] == QString::number(i + 1));
        Check(cross[i].Cells[1] == Field(r, u"LOT_VALUE"));
        Check(cross[i].Cells[2] == Price(r));
        // The last eight characters hold the time: "01.02.2020 10:20:30" gives "10:20:30".
        // Trimming comes first, or a trailing space would push out the first digit. A shorter text
        // stays whole.
        Check(cross[i].Cells[3] == Field(r, u"TIME_DEMAND").trimmed().right(8));
    }
}

void DealsPageOf(const QString& text, const QStringList& records, int findCount, int asked)
{
    const DealsPage::TPage page = DealsPage::ReadPage(text, findCount, asked, QStringLiteral("RUB"));
    Check(page.Rows.size() == Paging::BoundedFindCount(findCount, int(records.size()), asked));
    static const char16_t* const columns[] = {u"NUM_LOT", u"REG_NUMBER",       u"NAME_GOOD", u"TYPE_CHOPPING",
                                              u"NAME_PASSABLE", u"CUTTING", u"EXTRACT_DISTANCE", u"LOT_VALUE",
                                              u"DELIVERY_PERIOD"};
    for (qsizetype i = 0; i < page.Rows.size(); ++i) {
        const QString& r = records[i];
        const DealsPage::TDealRow& row = page.Rows[i];
        Check(row.Cells.size() == DealsPage::ColCount);
        // The bound must equal the number of names in columns; cell 9 is made from two fields and
        // is checked on its own below.
        for (int c = 0; c < 9; ++c)
            Check(row.Cells[c] == Field(r, columns[c]));
        Check(row.Cells[9] == DealsPage::DealMoney(Field(r, u"SUM_DEAL"), Field(r, u"VALUTA")));
        Check(!row.Cells[9].contains(u"INF"));
        Check(row.Mark.iDeal == Int(r, u"ID_DEAL", 0));
        // Compared as the number itself, unlike the other marks, which only ask whether it is
        // above 0.
        Check(row.Mark.bSelfDeal == Int(r, u"SELF_DEAL", 0));
    }
    // The totals of the last record; of the whole text read as one list when nothing was found.
    auto totals = [](const QString& r, bool single, const DealsPage::TTotals& t) {
        const std::optional<QString> sum = plain::Find(r, u"SUM_DEALS", single);
        // Only a missing SUM_DEALS must give "0"; one that is present, even empty, goes through
        // DealMoney.
        Check(t.SumDeals == (sum ? DealsPage::DealMoney(*sum, QStringLiteral("RUB")) : QStringLiteral("0")));
        // Checked one way only: without VOL_DEALS the volume must be "0", but with it any text
        // passes.
        Check(plain::Find(r, u"VOL_DEALS", single).has_value() || t.VolDeals == u"0");
    };
    // An empty list has no last record to take, hence the guard. The single reading below it runs
    // on every input.
    if (!records.isEmpty())
        totals(records.last(), false, page.Totals);
    totals(text, true, DealsPage::ReadTotals(text, QStringLiteral("RUB")));
}

void Traders(const QString& text, const QStringList& records, int findCount, int asked)
{
    const QList<TradersList::TTraderRow> rows = TradersList::ReadPage(text, findCount, asked);
    Check(rows.size() == Paging::BoundedFindCount(findCount, int(records.size()), asked));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString& r = records[i];
        const TradersList::TTraderRow& row = rows[i];
        Check(row.TraderId == Int(r, u"ID_TRADER", 0));
        // Comparing whole lists also fixes the number and order of the cells. A missing or
        // unreadable ID_NAPRAV is read as 2 before RoleText names it.
        Check(row.Cells == QStringList({QString::number(i + 1), Field(r, u"CURRENT_NAME"), Field(r, u"NAME_SH"),
                                        Field(r, u"FIO"), TradersList::RoleText(Int(r, u"ID_NAPRAV", 2)),
                                        Field(r, u"ACCESS_CORRECTION")}));
    }
}

// A detail record is the whole response read as one list: its goods NAME_WORK1, 2, ... up to
// the first empty one, and the payment terms the panels take from it.
void Detail(const QString& text)
{
    const TRecordFields record = TResponseText::ReadSingle(text);
    const QList<RootGoods::TGood> goods = RootGoods::ReadGoods(record);
    // Declared outside the loop because its final value is needed: after two goods n is 3, the
    // number of the first name that was not taken.
    int n = 1;
    for (; n <= goods.size(); ++n) {
        // Goods are numbered from 1 in the text and from 0 in the list, so goods[n - 1] is
        // compared with the items numbered n.
        auto f = [&](const char* name) { return Field(text, TRequestText::Indexed(QLatin1String(name), n), true); };
        const RootGoods::TGood& g = goods[n - 1];
        Check(!g.Work.isEmpty() && g.Work == f("NAME_WORK"));
        const std::optional<QString> id = plain::Find(text, TRequestText::Indexed(QStringLiteral("ID_GOOD"), n), true);
        Check(g.Id == (id ? StrToIntDef(*id, -1) : -1));
        Check(g.Wood == f("WOOD") && g.Haul == f("DISTANCE_HAUL") && g.Value == f("LOT_VALUE"));
        Check(g.Unit == f("NAME_ED_IZM") && g.StartPrice == f("START_PRICE") && g.CurPrice == f("CUR_PRICE"));
        Check(g.LimitPrice == f("LIMIT_PRICE") && g.Detail == f("ADD_STR_CUTTING"));
    }
    // Reading may stop only where the next NAME_WORK is missing or empty. With 10000 goods or more
    // n exceeds 10000 and the demand is dropped, so a reader may stop there with names left.
    Check(n > 10000 || Field(text, TRequestText::Indexed(QStringLiteral("NAME_WORK"), n), true).isEmpty());
    Check(RootGoods::GoodCuttingDetail(record).size() == goods.size());

    const TPayConditionData pay = SaleDemands::PayConditionOf(record);
    auto intOf = [&](QStringView name, int def) {
        const std::optional<QString> v = plain::Find(text, name, true);
        return v ? StrToIntDef(*v, def) : def;
    };
    // Days default to -1 and the share to 0, so a missing day count stays distinct from a written
    // 0.
    Check(pay.Prepayment == intOf(u"PREPAYMENT_CUR", 0) && pay.PrepaymentDays == intOf(u"PREPAYMENT_DAY_CUR", -1));
    Check(pay.DelayMoment == intOf(u"DEFERRED_MOMENT_CUR", 0) && pay.DelayDays == intOf(u"DEFERRED_DAY_CUR", -1));
    Check(pay.PayCondition == Field(text, u"USL_OPL", true));
}

// The first records of a bounded reading are those of the whole reading.
void Bounded(const QString& text, const TResponseText& whole, int asked)
{
    const TResponseText page(text, asked);
    // A negative count gives an empty page and one above the total gives all records: of 3
    // records, asking 5 gives 3 and asking -1 gives 0.
    Check(page.Count() == std::clamp(asked, 0, whole.Count()));
    for (int r = 0; r < page.Count(); ++r) {
        // The item count is compared too, since the few names below would not show a lost item of
        // another name.
        Check(page[r].Count() == whole[r].Count());
        for (const QStringView name : {u"ID_DEMAND", u"PRICE", u"A", u""})
            Check(page[r].Field(name) == whole[r].Field(name));
    }
}

} // namespace

// The first line is the FindCount the reply claims, the second the count the request asked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // Each call takes its line off text, so the order matters: "7" then "3" on two lines gives
    // findCount 7 and asked 3, and the records start at the third line. A line that is no number
    // is still removed and gives 20; with no line break left the text stays untouched.
    const int findCount = plain::LeadingNumber(text, 20);
    const int asked = plain::LeadingNumber(text, 20);
    const TResponseText response(text);
    const QStringList records = plain::Records(text);
    // The plain split and the reader must agree on the number of records before the page checks
    // below pair them by index.
    Check(response.Count() == records.size());
    Bounded(text, response, asked);
    SalePage(text, records, findCount, asked);
    OwnPages(text, records, findCount, asked);
    DealsPageOf(text, records, findCount, asked);
    Traders(text, records, findCount, asked);
    Detail(text);
    return 0;
}
