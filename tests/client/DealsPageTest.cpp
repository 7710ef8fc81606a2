// The deals page as values: requests, the page read from a reply, totals and column widths.
#include "client/deals/DealsPage.h"
#include "client/common/UMisc.h"

#include <gtest/gtest.h>

using namespace DealsPage;

namespace {

const QChar US(0x7F);

// Builds one record as the service sends it: the items joined by 0x7F and closed by "#". Two items
// A=1 and B=2 give A=1, the 0x7F character, B=2 and then "#".
QString Rec(const QStringList& items)
{
    return items.join(US) + u'#';
}

class DealsPageTest : public ::testing::Test {
protected:
    // The currency list is shared by the whole process, so it is emptied before and after each
    // test. The two records give RUB two decimals and JPY none, which the expected sums below rely
    // on.
    void SetUp() override
    {
        ResetMiscListsForTest();
        AppendCurrencies(Rec({"CODE_VAL=643", "VAL_NAME_ENG=RUB", "PRECISION=2"}) +
                         Rec({"CODE_VAL=392", "VAL_NAME_ENG=JPY", "PRECISION=0"}));
    }
    void TearDown() override { ResetMiscListsForTest(); }
};

} // namespace

TEST_F(DealsPageTest, TheRequestCarriesTheTextFiltersOnlyWhenSetAndEveryOrderKey)
{
    TDealsRequest r;
    r.SectionId = 2;
    r.SelfDeal = 1;
    r.SessionId = 17;
    r.UnitCode = "113";
    r.FirstRow = 21;
    r.CurrencyCode = 643;
    r.PageSize = 20;
    // The tail opens with the separator so that it can follow any ORDER value, and it ends with
    // the "#" that closes the request.
    const QString tail = US + QString("CODE_ED_IZM=113") + US + "CUR_DEAL=21" + US + "CODE_VAL_OUT=643" + US + "COUNT_DEALS=20#";
    const QString head = QString("ID_SECTION=2") + US + "SELF_DEAL=1" + US + "ID_SESSION=17" + US;
    EXPECT_EQ(GetDealsRequest(r), head + "ORDER=NUM_LOT" + tail);
    r.LotFilter = "105";
    r.DealFilter = "02/2212#";   // a "#" can't end the request early
    EXPECT_EQ(GetDealsRequest(r), head + "NUM_LOT=105" + US + "NUM_DEAL=02/2212" + US + "ORDER=NUM_LOT" + tail);

    // The index in this list is the sort key. Keys 0, 1 and 10 all fall back to NUM_LOT, while key
    // 8 gives LOT_VALUE.
    const QStringList orders = {"NUM_LOT", "NUM_LOT", "REG_NUM", "NAME_GOOD", "TYPE_CHOPPING", "NAME_PASSABLE",
                                "CUTTING", "EXTRACT_DISTANCE", "LOT_VALUE", "DELIVERY_PERIOD", "NUM_LOT"};
    for (int key = 0; key <= 10; ++key)
        EXPECT_EQ(OrderItem(key), "ORDER=" + orders[key]) << key;
    // Each value offered by the box is used as an index here, so it has to stay within 0 to 10. A
    // new sort item needs a new entry in the list above.
    for (const TChoice& item : DealOrderItems())
        EXPECT_EQ(OrderItem(item.Value), "ORDER=" + orders[item.Value]);

    EXPECT_EQ(DelDealRequest(2, 17, 7005, true), QString("ID_SECTION=2") + US + "ID_SESSION=17" + US + "ID_DEAL=7005" + US + "START_CUR_SIGN=1#");
    // The expected ending is 17 characters long: 14 for the name, then "=2#".
    EXPECT_EQ(DelDealRequest(2, 17, 7005, false).right(17), "START_CUR_SIGN=2#");
    EXPECT_EQ(DealRequest(2, 17, 9), QString("ID_SECTION=2") + US + "ID_SESSION=17" + US + "ID_DEAL=9#");
}

TEST_F(DealsPageTest, FilterItemsByRole)
{
    for (int role : {5, 6}) {
        const QList<TChoice> items = DealFilterItems(role);
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[0].Text, "Свои");
        EXPECT_EQ(items[0].Value, 1);
        EXPECT_EQ(items[1].Text, "За государственные средства");
        EXPECT_EQ(items[1].Value, 4);
    }
    // Role 0 stands among these on purpose: a role outside 5 and 6 gets the three-item list. The
    // values differ from the item positions, so callers must send Value and not the index.
    for (int role : {3, 4, 10, 0}) {
        const QList<TChoice> items = DealFilterItems(role);
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items[0].Text, "Все");
        EXPECT_EQ(items[1].Value, 2);
        EXPECT_EQ(items[2].Text, "Реестр неблагонадежных");
        EXPECT_EQ(items[2].Value, 3);
    }
}

TEST_F(DealsPageTest, ThePageIsBoundedByTheRecordsAndTheTotalsComeFromTheLastOne)
{
    const QString response = Rec({"ID_DEAL=7", "REG_NUMBER=02/1", "NUM_LOT=5", "NAME_GOOD=Ель", "LOT_VALUE=12.5 м3",
                                  "SUM_DEAL=1234567.125", "VALUTA=RUB", "SELF_DEAL=1", "PRICE=10"}) +
                             Rec({"ID_DEAL=x", "SUM_DEAL=no", "VALUTA=JPY"}) +
                             Rec({"SUM_DEALS=1000000.5", "VOL_DEALS=1234.56789"});
    // A FindCount beyond the reply reads only what the reply holds.
    const TPage page = ReadPage(response, 50, "JPY");
    // The reply holds three records and the count says 50, so the totals record is read as a row
    // too. With a count of 1 below, only the first record becomes a row.
    ASSERT_EQ(page.Rows.size(), 3);
    // The row is formatted by its own VALUTA, not by the JPY passed in: 1234567.125 gets two
    // decimals and rounds up to 1 234 567.13. Items missing from the record leave empty cells.
    EXPECT_EQ(page.Rows[0].Cells, (QStringList{"5", "02/1", "Ель", "", "", "", "", "12.5 м3", "", "1 234 567.13"}));
    EXPECT_EQ(page.Rows[0].Mark.iDeal, 7);
    EXPECT_EQ(page.Rows[0].Mark.bSelfDeal, 1);
    EXPECT_EQ(page.Rows[1].Mark.iDeal, 0);   // no number: 0
    EXPECT_EQ(page.Rows[1].Cells[9], "0");
    EXPECT_EQ(page.Totals.SumDeals, "1 000 001");   // the currency of the box, no decimals
    EXPECT_EQ(page.Totals.VolDeals, "1 234.5679");

    EXPECT_EQ(ReadPage(response, 1, "RUB").Rows.size(), 1);
    // A negative count reads no rows instead of running backwards.
    EXPECT_EQ(ReadPage(response, -3, "RUB").Rows.size(), 0);
    // Totals the reply lacks read "0".
    const TPage bare = ReadPage(Rec({"ID_DEAL=7"}), 1, "RUB");
    EXPECT_EQ(bare.Totals.SumDeals, "0");
    EXPECT_EQ(bare.Totals.VolDeals, "0");
    // The reply that found nothing: its totals read over the whole text.
    const TTotals t = ReadTotals(Rec({"SUM_DEALS=12.5"}) + Rec({"VOL_DEALS=3"}), "RUB");
    // The sum and the volume stand in different records here, yet both are found. The sum is
    // padded to the two decimals of RUB, the volume keeps no trailing zeros.
    EXPECT_EQ(t.SumDeals, "12.50");
    EXPECT_EQ(t.VolDeals, "3");
}

// Sums are held to four decimals before the mask rounds them, without scaling a large one
// past the range of a double.
TEST_F(DealsPageTest, DealMoneyOfAnySize)
{
    // The two huge values guard the rounding step: 1.8e304 times 10000 would be 1.8e308, just
    // above the largest double, and would turn into infinity.
    const struct {
        const char* text;
        const char* currency;
        QString money;
    } cases[] = {
        {"2.345", "RUB", "2.35"},
        {"0.00499", "RUB", "0.01"},     // held to 0.005 first, then rounded half away
        {"1234.5", "JPY", "1 235"},
        {"no", "RUB", "0.00"},
        {"-7.125", "RUB", "-7.13"},
        {"562949953421311.5", "RUB", "562 949 953 421 311.50"},
        {"1.8e304", "RUB", FormatMoney(u"RUB", 1.8e304)},
        {"-1e308", "JPY", FormatMoney(u"JPY", -1e308)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DealMoney(c.text, c.currency), c.money) << c.text;
        EXPECT_FALSE(DealMoney(c.text, c.currency).contains(QStringLiteral("INF"))) << c.text;
    }
    // 1.8e304 has 305 digits before the point, and groups of three need (305 - 1) / 3 = 101 blanks
    // between them.
    EXPECT_EQ(FormatMoney(u"RUB", 1.8e304).size(), 305 + 101 + 3);   // digits, blanks, ".00"
}

TEST_F(DealsPageTest, ColumnWidthsShareTheGridAndTheLastTakesTheRest)
{
    const QList<int> w = ColumnWidths(1000, 980, 20);
    // The first nine widths are 3, 10, 11, 14, 13, 8, 8, 7 and 15 percent of 1000, together 890.
    // The last is what remains of 980 after 890 and a margin of 10, so 80. At a width of 200 the
    // first share would be 6, hence the lower bound of 24.
    EXPECT_EQ(w, (QList<int>{30, 100, 110, 140, 130, 80, 80, 70, 150, 980 - 890 - 10}));
    // A narrow grid keeps room for a three-digit lot.
    EXPECT_EQ(ColumnWidths(200, 190, 20).first(), 24);
}
