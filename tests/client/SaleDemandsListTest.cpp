// The sale-demand list as values: request, filter kinds, the time column, row looks, the
// page read from a response and the column widths.
#include "client/demands/SaleDemandsList.h"
#include "client/common/UMisc.h"

#include <gtest/gtest.h>

using namespace SaleDemands;

namespace {

// Stands between the items of one record, while `#` closes the record. The expected texts below
// are built from these two marks, so a filter value that held either would split its record.
const QChar US(0x7F);

// Joins the items with US and closes the record: {"A=1", "B=2"} gives A=1, the separator, B=2 and
// `#`. The literals hold Cyrillic, hence fromUtf8. Several results can be added together to make a
// response of several records.
QString Items(std::initializer_list<const char*> items)
{
    QStringList l;
    for (const char* i : items)
        l << QString::fromUtf8(i);
    return l.join(US) + u'#';
}

} // namespace

TEST(SaleDemandsRequest, EachFilterKindAddsItsItemAndKindThreeAsksForCorrectedDemands)
{
    struct Case {
        int kind;
        const char* item;   // "" for none
        const char* operation;
    };
    // Kind 3 adds no item but changes the operation; the other kinds keep GetSaleDemands. Kind 9
    // stands for a number outside the list: it is asked like kind 0, with no item and no error.
    const Case cases[] = {
        {0, "", "GetSaleDemands"},
        {1, "ALL_ALTER_DEMANDS=1", "GetSaleDemands"},
        {2, "ALL_BUY_DEMANDS=1", "GetSaleDemands"},
        {3, "", "GetCorrectedDemands"},
        {4, "SELF_BUY_DEMAND=1", "GetSaleDemands"},
        {5, "SELF_DEMAND=1", "GetSaleDemands"},
        {6, "OBSERVED_DEMANDS=1", "GetSaleDemands"},
        {7, "IS_BUDGET=1", "GetSaleDemands"},
        {9, "", "GetSaleDemands"},
    };
    for (const Case& c : cases) {
        TRequest r;
        r.SectionId = 2;
        r.SessionId = 17;
        r.FilterKind = c.kind;
        r.Certificate = 2;
        r.Update = true;
        // With a page of 20 rows, 21 is the first row of the second page. Rows are counted from 1,
        // as the default CUR_DEMAND=1 in the next test shows.
        r.FirstRow = 21;
        r.PageSize = 20;
        QString expected = QStringLiteral("ID_SECTION=2") + US + "ID_SESSION=17" + US;
        // An empty item must bring no separator either, or the expected text would hold two in a
        // row.
        if (*c.item)
            expected += QString::fromLatin1(c.item) + US;
        expected += QStringLiteral("CERTIFICATE=2") + US + "UPDATE=1" + US + "CUR_DEMAND=21" + US + "COUNT_DEMANDS=20#";
        EXPECT_EQ(BuildRequest(r), expected) << c.kind;
        EXPECT_EQ(OperationOf(c.kind), QLatin1String(c.operation)) << c.kind;
    }
}

TEST(SaleDemandsRequest, TypedFiltersGoInColumnOrderAndLoseTheSeparators)
{
    // Certificate, Update, FirstRow, PageSize and FilterKind stay at their defaults here. The
    // expected text shows the result: CERTIFICATE=0, first row 1, 20 rows, no UPDATE item and no
    // item for the kind.
    TRequest r;
    r.SectionId = 2;
    r.SessionId = 17;
    // Makes FilterCount empty strings, so that single positions can be filled by index. The
    // positions left empty add nothing to the request.
    r.FilterValues = QStringList(FilterCount);
    r.FilterValues[0] = "12";
    // Both separators are dropped from the typed text and the rest is joined up, giving
    // "Северное". The \x7F stands last in the literal because a hex escape would also take in any
    // hex digits after it.
    r.FilterValues[8] = "Север#ное\x7F";
    r.FilterValues[9] = "100";
    EXPECT_EQ(BuildRequest(r), Items({"ID_SECTION=2", "ID_SESSION=17", "NUM_LOT=12", "LOCATION=Северное", "PRICE=100",
                                      "CERTIFICATE=0", "CUR_DEMAND=1", "COUNT_DEMANDS=20"}));
}

TEST(SaleDemandsFilterKinds, ItemsAndChoiceByRoleSideAndPeriod)
{
    // Flattens the items to "text=id,text=id", so one comparison checks texts, ids and order
    // together.
    auto texts = [](const TFilterKinds& k) {
        QStringList t;
        for (const auto& i : k.Items)
            t << i.Text + u'=' + QString::number(i.Id);
        return t.join(u',');
    };
    const QString staff = "Все=0,Встречные=1,Скорректированные=3,Торгуемые=2,Наблюдаемые=6,За государственные средства=7";
    for (int role : {1, 3, 4, 10}) {
        EXPECT_EQ(texts(FilterKinds(role, 1, 1)), staff) << role;
        EXPECT_EQ(FilterKinds(role, 1, 1).Chosen, "Все");
    }
    // The item for one's own demands changes text and id together: "Свои на покупку" with 5 here,
    // "Свои на продажу" with 4 further down. The id is the filter kind that BuildRequest turns
    // into SELF_DEMAND or SELF_BUY_DEMAND.
    EXPECT_EQ(texts(FilterKinds(5, 1, 1)),
              "Все=0,Свои на покупку=5,Скорректированные=3,Наблюдаемые=6,За государственные средства=7");
    EXPECT_EQ(FilterKinds(5, 1, 1).Chosen, "Свои на покупку");
    EXPECT_EQ(FilterKinds(6, 2, 1).Chosen, "Все");
    EXPECT_EQ(texts(FilterKinds(6, 1, 2)),
              "Все=0,Свои на продажу=4,Скорректированные=3,Наблюдаемые=6,За государственные средства=7");
    EXPECT_EQ(FilterKinds(6, 1, 2).Chosen, "Все");
    // The same list as for the staff roles, less the last item. Roles 7 and 0 below are cut down
    // to two.
    EXPECT_EQ(texts(FilterKinds(8, 1, 1)), "Все=0,Встречные=1,Скорректированные=3,Торгуемые=2,Наблюдаемые=6");
    EXPECT_EQ(texts(FilterKinds(7, 1, 1)), "Все=0,Наблюдаемые=6");
    EXPECT_EQ(texts(FilterKinds(0, 1, 1)), "Все=0,Наблюдаемые=6");
}

TEST(SaleDemandsTime, ColumnElevenAndItsCountdown)
{
    struct Case {
        const char* timeLife;
        int buyCount;
        const char* text;
    };
    // The date and outer spaces are cut off, and a count above zero goes in front with a slash. A
    // blank time gives a blank cell even when there is a count, and a time that comes without a
    // date is kept as it is.
    const Case cases[] = {
        {"12.05.2024 00:14:25", 0, "00:14:25"},
        {"  12.05.2024 00:14:25 ", 3, "3/00:14:25"},
        {"", 2, ""},
        {"   ", 5, ""},
        {"05:00", 1, "1/05:00"},
        {"00:00:07", -1, "00:00:07"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeText(QString::fromUtf8(c.timeLife), c.buyCount), QString::fromUtf8(c.text)) << c.timeLife;

    // One call takes off one second and leaves the count before the slash alone. The borrow runs
    // through minutes and hours, and two digits are kept: 10:00:00 becomes 09:59:59.
    EXPECT_EQ(CountDown("3/00:14:25"), "3/00:14:24");
    EXPECT_EQ(CountDown("00:01:00"), "00:00:59");
    EXPECT_EQ(CountDown("12/10:00:00"), "12/09:59:59");
    EXPECT_EQ(CountDown("00:00:00"), "00:00:00");   // stops at 0
    EXPECT_EQ(CountDown("2/00:00:00"), "2/00:00:00");
    EXPECT_EQ(CountDown("ab:cd:ef"), "ab:cd:ef");   // no time: left alone
    EXPECT_EQ(CountDown(""), "");
}

TEST(SaleDemandsLooks, ColourAndIconPrecedence)
{
    const TRowLook grid{0x363636, 0xD4D4D4};
    // RowLook gets the grid's own look and replaces parts of it, so the cases need a base for a
    // selected and for an ordinary row. The first value is the font, the second the brush.
    const TRowLook selectedGrid{0xFFFFFF, 0xD77800};
    auto mark = [](int id, bool own, bool corrected) {
        TSaleDemandRow m;
        m.iDemand = id;
        m.bSelfDemand = own;
        m.bPrCorrect = corrected;
        return m;
    };
    struct Case {
        TSaleDemandRow mark;
        bool selected;
        TRowLook look;
    };
    // On an ordinary row the own mark sets font and brush, while the corrected mark sets the font
    // and keeps the grid's brush. With both marks the font comes from corrected and the brush from
    // own. A selected row keeps its brush 0xD77800 and changes the font alone.
    const Case cases[] = {
        {mark(5, false, false), false, grid},
        {mark(5, true, false), false, {0x1C772E, 0xEEEEEE}},
        {mark(5, true, false), true, {0x80FFFF, 0xD77800}},
        {mark(5, false, true), false, {0xC04040, 0xD4D4D4}},
        {mark(5, false, true), true, {0xFFC0C0, 0xD77800}},
        {mark(5, true, true), false, {0xC04040, 0xEEEEEE}},   // own and corrected
        {mark(-1, true, true), false, grid},                  // the blank row
    };
    for (const Case& c : cases) {
        const TRowLook l = RowLook(c.mark, c.selected, c.selected ? selectedGrid : grid);
        EXPECT_EQ(l.Font, c.look.Font);
        EXPECT_EQ(l.Brush, c.look.Brush);
    }

    // The marks are added one by one and none is taken back, so each new icon must win over those
    // set before it. An id of -1 at the end outranks them all.
    TSaleDemandRow m;
    m.iDemand = 7;
    EXPECT_EQ(RowIcon(m), TRowIcon::None);
    m.bAlterDemand = true;
    EXPECT_EQ(RowIcon(m), TRowIcon::Alter);
    m.bBuying = true;
    EXPECT_EQ(RowIcon(m), TRowIcon::Buying);
    m.bSelfBuying = true;
    EXPECT_EQ(RowIcon(m), TRowIcon::SelfBuying);
    m.iDemand = -1;
    EXPECT_EQ(RowIcon(m), TRowIcon::None);
}

TEST(SaleDemandsPage, RecordsBoundTheCountAndASkippedRecordIsBlank)
{
    // The currency list is shared by the whole process. It is emptied before and after, so this
    // test neither meets nor leaves entries of others.
    ResetMiscListsForTest();
    AppendCurrencies(Items({"CODE_VAL=643", "VAL_NAME_ENG=RUB", "PRECISION=2", "IS_NATIONAL_CURRENCY=1", "IS_PREFFERED=1"}));
    const QString text =
        Items({"ID_DEMAND=7001", "NUM_LOT=101", "SELF_DEMAND=1", "BUYING=0", "BUY_SELF=2", "ALTER_DEMAND=1",
               "PR_CORRECT=1", "OBSERVED_DEMAND=1", "BUY_COUNT=2", "TIME_LIFE=22.12.2026 00:10:05",
               "DELIVERY_PERIOD=  до 3 месяцев ", "LOCATION= Кв. 12 ", "PRICE=152340.756", "VALUTA=RUB"}) +
        Items({"ID_DEMAND=-3", "NUM_LOT=102"}) + Items({"ID_DEMAND=x", "NUM_LOT=103"}) +
        Items({"ID_DEMAND=7004", "NUM_LOT=104", "SELF_DEMAND=abc"});
    // The second argument is the count the reply claims, the third the page size that was asked
    // for. The result is as long as the smallest of these two and the number of records present.
    const QList<TPageRow> rows = ReadPage(text, 60, 60);
    ASSERT_EQ(rows.size(), 4);   // FindCount 60, four records read
    const TPageRow& r = rows[0];
    EXPECT_EQ(r.Mark.iDemand, 7001);
    // BUY_SELF=2 counts as set, so the flag isn't tied to the value 1.
    EXPECT_TRUE(r.Mark.bSelfDemand && !r.Mark.bBuying && r.Mark.bSelfBuying && r.Mark.bAlterDemand &&
                r.Mark.bPrCorrect && r.Mark.bObserved);
    EXPECT_EQ(r.Cells[1], "101");
    EXPECT_EQ(r.Cells[8], "до 3 месяцев");
    EXPECT_EQ(r.Cells[9], "Кв. 12");
    // 152340.756 is grouped by thousands and rounded to two decimals; the RUB entry loaded above
    // has PRECISION=2.
    EXPECT_EQ(r.Cells[10], "152 340.76");
    EXPECT_EQ(r.Cells[11], "2/00:10:05");
    // A record without a usable id still takes its place in the list, so the rows after it keep
    // their positions.
    EXPECT_TRUE(rows[1].Skipped);
    EXPECT_TRUE(rows[2].Skipped);   // no id: -1
    EXPECT_FALSE(rows[3].Skipped);
    // SELF_DEMAND=abc can't be read as a number: the flag stays off, but the row is kept.
    EXPECT_FALSE(rows[3].Mark.bSelfDemand);
    EXPECT_EQ(ReadPage(text, 2, 60).size(), 2);
    EXPECT_EQ(ReadPage(text, -4, 60).size(), 0);
    // A reply never makes the page longer than its request asked.
    EXPECT_EQ(ReadPage(text, 60, 3).size(), 3);
    // A reply of 1,048,576 empty records that claims the same count still yields the 20 rows asked
    // for.
    EXPECT_EQ(ReadPage(QString(1 << 20, u'#'), 1 << 20, 20).size(), 20);
    ResetMiscListsForTest();
}

TEST(SaleDemandsSizing, SharesRoundHalvesToEvenAndTheTimeTakesTheRest)
{
    // 3 % of 1250 is 37.5 (to 38), 10 % 125, 14 % 175; 6 % of 1250 is 75.
    const auto w = ColumnWidths(1250, 1246, 20);
    EXPECT_EQ(w[0], 38);
    EXPECT_EQ(w[1], 38);
    EXPECT_EQ(w[2], 125);
    EXPECT_EQ(w[6], 75);
    EXPECT_EQ(w[9], 175);
    // Adds up columns 0 to 10. The time column gets what is left of 1246 after them and a further
    // 12, so a change to any share moves it too.
    int used = 0;
    for (int c = 0; c < 11; ++c)
        used += w[size_t(c)];
    EXPECT_EQ(w[11], 1246 - used - 12);
    // 3 % of 1050 is 31.5 (to 32); a lot number wider than that widens column 1.
    EXPECT_EQ(ColumnWidths(1050, 1046, 20)[0], 32);
    // The lot number's width gets 4 added: 40 gives 44, which beats the 32 of the share. With 20
    // it would be 24, and the share stands.
    EXPECT_EQ(ColumnWidths(1050, 1046, 40)[1], 44);
    // Both halves go to the even neighbour; rounding halves up would give 35 for the second.
    EXPECT_EQ(Percent(850, 3), 26);   // 25.5 to 26
    EXPECT_EQ(Percent(1150, 3), 34);  // 34.5 to 34
}
