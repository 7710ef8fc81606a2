// The price steps, totals and the buy panel's price rules on plain goods tables; the buy
// demand's checks and request text.
#include "client/demands/BuyDemand.h"
#include "client/demands/DemandData.h"
#include "client/demands/PriceStep.h"
#include "client/common/UMisc.h"

#include <gtest/gtest.h>

using namespace PriceStep;

namespace {

const QChar US(0x7F);

QString Rec(const QStringList& items)
{
    return items.join(US) + u'#';
}

class PriceStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetMiscListsForTest();
        AppendCurrencies(Rec({"CODE_VAL=643", "VAL_NAME_ENG=RUB", "PRECISION=2"}) +
                         Rec({"CODE_VAL=112", "VAL_NAME_ENG=BYR", "PRECISION=0"}));
    }
    void TearDown() override { ResetMiscListsForTest(); }
};

// A goods row of the 10-column buy grid: quantity, start and current price; VAT and cost at
// the rate.
QStringList BuyRow(const QString& quantity, const QString& start, const QString& current, const QString& rate = "20",
                   const QString& currency = "RUB")
{
    return {"1", "Валка", "Хвойные", "200", quantity, "м3", start, current, CalcActSum(current, quantity, rate, currency),
            CalcCostWithAct(current, quantity, rate, currency)};
}

TBuyPrices Buy(int periodType = 2, int rate = 20)
{
    TBuyPrices p;
    p.Currency = "RUB";
    p.Rate = rate;
    p.PriceStep = 2;
    p.PeriodType = periodType;
    return p;
}

TEST_F(PriceStepTest, StepIsThePercentageRoundedAndAtLeastOneUnit)
{
    struct {
        double Start;
        const char* Currency;
        double Amount;
        double Step;
    } cases[] = {
        {1000, "RUB", -1, 20},     // 2 % of 1 000
        {12.34, "RUB", -1, 0.25},  // 0.2468 rounded
        {10, "BYR", -1, 1},        // 0.2 rounds to 0, raised to one unit
        {0, "RUB", -1, 0.01},      // nothing to take a percentage of
        {500, "RUB", 0.01, 0.01},  // an explicit amount
        {500, "BYR", 0.01, 1},     // raised to the unit of a currency without decimals
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(StepAmount(c.Start, 2, c.Amount, c.Currency), c.Step) << c.Start << " " << c.Currency;
}

TEST_F(PriceStepTest, StepMovesEveryRowAndTheTotalFollows)
{
    TGoodsTable g({BuyRow("10", "1000.00", "1000.00"), BuyRow("2", "12.34", "12.34")});
    TBuyPrices p = Buy();
    seBuyCostButtonClick(g, p, true);
    EXPECT_EQ(g.Cells(7, 1), "980.00");
    EXPECT_EQ(g.Cells(7, 2), "12.09");
    EXPECT_EQ(g.Cells(8, 1), "1 960.00");
    EXPECT_EQ(g.Cells(9, 1), "11 760.00");
    EXPECT_DOUBLE_EQ(p.Cost, 11760 + 29.02);   // 24.18 + 4.84
    EXPECT_EQ(p.StartPriceText, "10 024.68");
    EXPECT_EQ(p.CurPriceText, "9 824.18");
    EXPECT_EQ(p.SumActText, "1 964.84");
    EXPECT_TRUE(p.Changed);
}

TEST_F(PriceStepTest, RaiseAboveStartOnlyInPeriodTypesTwoAndFour)
{
    for (int type : {1, 2, 3, 4}) {
        // Row 1 stands at its start, row 2 below it: row 2 is still stepped when row 1 keeps
        // its price.
        TGoodsTable g({BuyRow("1", "100.00", "100.00"), BuyRow("1", "100.00", "50.00")});
        TBuyPrices p = Buy(type);
        seBuyCostButtonClick(g, p, false);
        const bool above = type == 2 || type == 4;
        EXPECT_EQ(g.Cells(7, 1), above ? "102.00" : "100.00") << type;
        EXPECT_EQ(g.Cells(7, 2), "52.00") << type;
    }
}

TEST_F(PriceStepTest, DownStepToZeroEndsTheStepAndFreezesTheField)
{
    // The second row would reach 0: the first is stepped, the third is not.
    TGoodsTable g({BuyRow("1", "100.00", "50.00"), BuyRow("1", "1.00", "0.02"), BuyRow("1", "100.00", "70.00")});
    TBuyPrices p = Buy();
    p.Cost = 12345;
    seBuyCostButtonClick(g, p, true);
    EXPECT_TRUE(p.ZeroPrice);
    EXPECT_EQ(g.Cells(7, 1), "48.00");
    EXPECT_EQ(g.Cells(7, 2), "0.02");
    EXPECT_EQ(g.Cells(7, 3), "70.00");
    // The total is that of the rows as they are.
    EXPECT_DOUBLE_EQ(p.Cost, 57.60 + 0.02 + 0.00 + 84.00);
    EXPECT_FALSE(seBuyCostChanging(p, 100));
    EXPECT_FALSE(seBuyCostChanging(Buy(), 0));
    EXPECT_TRUE(seBuyCostChanging(Buy(), 100));
}

TEST_F(PriceStepTest, CorrectionFieldsStopAtTheirBounds)
{
    // 11 columns: 8 minimum, 9 VAT, 10 cost.
    auto editRow = [](const QString& start, const QString& current) {
        return QStringList{"1", "Валка", "", "", "1", "м3", start, current, "1.00", "", ""};
    };
    TStepInput in;
    in.Field = TCostField::seEditCost;
    in.Currency = "RUB";
    in.Rate = "20";
    in.PriceStep = 10;
    in.Value = 100;

    // A raise over the start price with ACCESS_CORRECTION 1 ends the step at that row.
    TGoodsTable g({editRow("100.00", "50.00"), editRow("100.00", "95.00"), editRow("100.00", "50.00")});
    TStepResult r = onPriceChange(g, in, false, -1);
    EXPECT_FALSE(r.Completed);
    EXPECT_EQ(g.Cells(7, 1), "60.00");
    EXPECT_EQ(g.Cells(7, 2), "95.00");
    EXPECT_EQ(g.Cells(7, 3), "50.00");
    in.AccessCorrection = 0;
    r = onPriceChange(g, in, false, -1);
    EXPECT_TRUE(r.Completed);
    EXPECT_EQ(g.Cells(7, 2), "105.00");
    EXPECT_EQ(g.Cells(10, 2), "126.00");
    EXPECT_DOUBLE_EQ(r.Value, 84 + 126 + 72);

    // At its minimum the field takes no step down.
    in.Minimum = 100;
    r = onPriceChange(g, in, true, -1);
    EXPECT_FALSE(r.Completed);
    EXPECT_EQ(g.Cells(7, 1), "70.00");

    // The period-3 field ends an up step while it stands at its maximum.
    in.Field = TCostField::sePer3Cost;
    in.Minimum = 0;
    in.Maximum = 100;
    r = onPriceChange(g, in, false, -1);
    EXPECT_FALSE(r.Completed);
    EXPECT_EQ(g.Cells(7, 1), "70.00");
}

TEST_F(PriceStepTest, TheRulesTableNamesEachPanel)
{
    EXPECT_EQ(RuleOf(TCostField::seBuyCost).CostCol, 9);
    EXPECT_EQ(RuleOf(TCostField::seEditCost).VatCol, 9);
    EXPECT_EQ(RuleOf(TCostField::sePer3Cost).CostCol, 10);
    EXPECT_STREQ(RuleOf(TCostField::sePer3Cost).Grid, "sgPer3RootGoods");
}

TEST_F(PriceStepTest, RaiseReachingTheCurrentCostIsTakenBack)
{
    // A lot with demands, the bidder's rate, current cost 1 200.00 with VAT.
    TGoodsTable g({BuyRow("10", "100.00", "98.00")});
    TBuyPrices p = Buy(2);
    p.BidderChoosesVat = true;
    p.Buying = true;
    p.HasCurCost = true;
    p.CurCostWithVat = 1200;
    seBuyCostButtonClick(g, p, false);   // 98 → 100: 1 200.00, not below: back to 98
    EXPECT_EQ(g.Cells(7, 1), "98.00");
    EXPECT_DOUBLE_EQ(p.Cost, 1176);
    // Without a current cost nothing is taken back.
    p.HasCurCost = false;
    seBuyCostButtonClick(g, p, false);
    EXPECT_EQ(g.Cells(7, 1), "100.00");
}

TEST_F(PriceStepTest, VatRateOfTheBidderKeepsTheCostWithVat)
{
    // One row of 10 filled at 100.00, the leader's rate 20, current cost 1 200.00.
    TDemandData before, after;
    before.ActSalerLast = 20;
    after.Prices = {100};
    struct {
        int Rate;
        const char* Price;
        const char* Vat;
        double Cost;
    } cases[] = {{10, "109.09", "109.09", 1199.99}, {0, "120.00", "0.00", 1200}, {20, "100.00", "200.00", 1200}};
    for (const auto& c : cases) {
        TGoodsTable g({BuyRow("10", "100.00", "95.00")});
        TBuyPrices p = Buy(2, c.Rate);
        p.BidderChoosesVat = true;
        p.HasCurCost = true;
        p.CurCostWithVat = 1200;
        RecalcBuyDemandVat(g, p, before, after);
        EXPECT_EQ(g.Cells(7, 1), c.Price) << c.Rate;
        EXPECT_EQ(g.Cells(8, 1), c.Vat) << c.Rate;
        EXPECT_DOUBLE_EQ(p.Cost, c.Cost) << c.Rate;
        EXPECT_FALSE(p.ZeroPrice);
    }
}

TEST_F(PriceStepTest, LoweringStopsAtTheCurrentCostInOneGo)
{
    // The leader's rate is the bidder's: the prices stay as filled, and their cost with VAT
    // is above the lot's current cost, so they come down by units until it is not above it
    // (about 8 000 units here).
    TDemandData before, after;
    before.ActSalerLast = 20;
    after.Prices = {1000, 500};
    TGoodsTable g({BuyRow("1000", "1000.00", "0"), BuyRow("1", "600.00", "0")});
    TBuyPrices p = Buy(2, 20);
    p.BidderChoosesVat = true;
    p.HasCurCost = true;
    p.CurCostWithVat = 1100000;
    RecalcBuyDemandVat(g, p, before, after);
    EXPECT_LE(p.Cost, 1100000);
    // One unit more on each row is still above the target.
    const double row1 = ReadTypedNumber(g.Cells(7, 1)), row2 = ReadTypedNumber(g.Cells(7, 2));
    EXPECT_GT(RoundToCurrency("RUB", (row1 + 0.01) * 1000 * 1.2) + RoundToCurrency("RUB", (row2 + 0.01) * 1.2), 1100000);
    EXPECT_NEAR(1000 - row1, 500 - row2, 1e-6);   // every row lowered by the same units
    EXPECT_GT(1000 - row1, 80);
    EXPECT_FALSE(p.ZeroPrice);
    EXPECT_EQ(p.CurPriceText, FormatMoney(u"RUB", SumGoodsColumn(7, g, "RUB")));
    EXPECT_DOUBLE_EQ(p.Cost, RoundToCurrency("RUB", SumGoodsColumn(9, g, "RUB")));
}

TEST_F(PriceStepTest, LoweringThatWouldReachZeroStopsThere)
{
    TDemandData before, after;
    before.ActSalerLast = 20;
    after.Prices = {0.05, 500};
    TGoodsTable g({BuyRow("1", "1.00", "0"), BuyRow("1", "600.00", "0")});
    TBuyPrices p = Buy(2, 20);
    p.BidderChoosesVat = true;
    p.HasCurCost = true;
    p.CurCostWithVat = 1;
    RecalcBuyDemandVat(g, p, before, after);
    // Row 1 reaches 0.01 after four units; the fifth step ends at it, before row 2.
    EXPECT_TRUE(p.ZeroPrice);
    EXPECT_EQ(g.Cells(7, 1), "0.01");
    EXPECT_EQ(g.Cells(7, 2), "499.96");
    EXPECT_DOUBLE_EQ(p.Cost, 0.01 + 599.95);
}

TEST_F(PriceStepTest, NoCurrentCostLowersNothing)
{
    // The leader's rate 0, the bidder's 20: the price comes down so the cost with VAT stays
    // 1 000, and no current cost lowers it further.
    TDemandData before, after;
    before.ActSalerLast = 0;
    after.Prices = {100};
    TGoodsTable g({BuyRow("10", "100.00", "0")});
    TBuyPrices p = Buy(2, 20);
    p.BidderChoosesVat = true;
    p.HasCurCost = false;   // CUR_PRICE was no number
    RecalcBuyDemandVat(g, p, before, after);
    EXPECT_EQ(g.Cells(7, 1), "83.33");
    EXPECT_DOUBLE_EQ(p.Cost, 999.96);
    EXPECT_FALSE(p.ZeroPrice);
}

TEST_F(PriceStepTest, RowsWithoutQuantityOrSnapshotPriceKeepTheirPrice)
{
    TDemandData before, after;
    before.ActSalerLast = 20;
    after.Prices = {100};   // nothing for row 2
    TGoodsTable g({BuyRow("0", "100.00", "90.00"), BuyRow("", "100.00", "80.00")});
    TBuyPrices p = Buy(2, 10);
    p.BidderChoosesVat = true;
    RecalcBuyDemandVat(g, p, before, after);
    EXPECT_EQ(g.Cells(7, 1), "100.00");
    EXPECT_EQ(g.Cells(7, 2), "80.00");
    EXPECT_DOUBLE_EQ(p.Cost, 0);
}

TEST_F(PriceStepTest, OwnRateWhileTradingStepsOnceDown)
{
    TDemandData before, after;
    after.Prices = {100};
    TGoodsTable g({BuyRow("10", "100.00", "70.00")});
    TBuyPrices p = Buy(2, 20);
    p.Trading = true;
    RecalcBuyDemandVat(g, p, before, after);
    EXPECT_EQ(g.Cells(7, 1), "98.00");
    EXPECT_DOUBLE_EQ(p.Cost, 1176);
}

TEST_F(PriceStepTest, EditorCommitsNumbersAndRefusesRaisesOutsideTypeTwo)
{
    TGoodsTable g({BuyRow("10", "100.00", "90.00")});
    TBuyPrices p = Buy(4);
    RefreshBuyTotals(g, p);
    const TBuyPrices shown = p;
    // A raise in type 4: refused, price and totals as they were.
    EXPECT_EQ(CommitBuyPrice(g, p, 1, "95"), TEditorCommit::Refused);
    EXPECT_EQ(g.Cells(7, 1), "90.00");
    EXPECT_EQ(p.CurPriceText, shown.CurPriceText);
    EXPECT_DOUBLE_EQ(p.Cost, shown.Cost);
    for (const char* none : {"", ".", " "})
        EXPECT_EQ(CommitBuyPrice(g, p, 1, none), TEditorCommit::Unchanged) << none;
    EXPECT_EQ(g.Cells(7, 1), "90.00");
    EXPECT_FALSE(p.Changed);
    EXPECT_EQ(CommitBuyPrice(g, p, 1, "12.5"), TEditorCommit::Taken);
    EXPECT_EQ(g.Cells(7, 1), "12.50");
    EXPECT_EQ(g.Cells(9, 1), "150.00");
    EXPECT_DOUBLE_EQ(p.Cost, 150);
    EXPECT_TRUE(p.Changed);
    p.PeriodType = 2;
    EXPECT_EQ(CommitBuyPrice(g, p, 1, "120"), TEditorCommit::Taken);
    EXPECT_EQ(CommitBuyPrice(g, p, 5, "1"), TEditorCommit::Unchanged);
}

TEST_F(PriceStepTest, EditorKeys)
{
    EXPECT_TRUE(OpensPriceEditor(Qt::Key_Return, {}));
    EXPECT_TRUE(OpensPriceEditor(Qt::Key_5, {}));
    EXPECT_FALSE(OpensPriceEditor(Qt::Key_5, Qt::KeypadModifier));
    EXPECT_FALSE(OpensPriceEditor(Qt::Key_A, {}));
    EXPECT_FALSE(OpensPriceEditor(Qt::Key_Period, {}));
    for (QChar c : QString("0123456789.\b"))
        EXPECT_TRUE(PriceEditorAccepts(c)) << int(c.unicode());
    for (QChar c : QString(",a -"))
        EXPECT_FALSE(PriceEditorAccepts(c)) << int(c.unicode());
}

TEST_F(PriceStepTest, SumsReadTypedNumbers)
{
    TGoodsTable g({BuyRow("1 000", "1,5", "2.333"), BuyRow("x", "7", "7")});
    EXPECT_DOUBLE_EQ(SumGoodsColumn(6, g, "RUB"), 1500);
    EXPECT_DOUBLE_EQ(SumGoodsColumn(7, g, "RUB"), 2333);
    EXPECT_DOUBLE_EQ(SumGoodsColumn(4, g, "RUB"), 1000);
    EXPECT_DOUBLE_EQ(SumGoodsColumn(6, TGoodsTable(), "RUB"), 0);
}

TEST_F(PriceStepTest, SnapshotFromTheRecordAndFromTheGoods)
{
    const TRecordFields r = TResponseText::ReadSingle(Rec(
        {"NUM_LOT=113", "STAT_TERM=32", "DELIVERY_DATE_BEGIN=01.03.2027", "DELIVERY_DATE_END=", "ACT=x", "ACT_SALER=20",
         "ACT_LEADER=10", "USL_OPL=Оплата", "NAME_WORK1=Валка", "LOT_VALUE1=300", "CUR_PRICE1=12.5", "NAME_WORK2=Трелёвка",
         "LOT_VALUE2=x", "CUR_PRICE2=7", "LIMIT_PRICE2=5", "NAME_WORK3=", "CUR_PRICE3=9"}));
    const TDemandData d = CaptureDemandData(r);
    EXPECT_EQ(d.NumLot, 113);
    EXPECT_EQ(d.DeliveryPeriod, 32);
    EXPECT_EQ(d.DeliveryMethod, -1);
    EXPECT_DOUBLE_EQ(d.DeliveryDateFrom, EncodeDate(2027, 3, 1));
    EXPECT_DOUBLE_EQ(d.DeliveryDateTo, 0);
    EXPECT_EQ(d.Finance, 0);
    EXPECT_EQ(d.Act, -1);
    EXPECT_EQ(d.ActSaler, 20);
    EXPECT_EQ(d.ActSalerLast, 10);
    EXPECT_EQ(d.PayCondition, "Оплата");
    EXPECT_EQ(d.Values, (QList<double>{300, 0}));
    EXPECT_EQ(d.Prices, (QList<double>{12.5, 7}));
    EXPECT_EQ(d.LimitPrices, (QList<double>{0, 5}));

    TDemandData after;
    CaptureDemandGoods(after, TGoodsTable({BuyRow("1 000", "1", "2,5")}));
    EXPECT_EQ(after.Values, (QList<double>{1000}));
    EXPECT_EQ(after.Prices, (QList<double>{2.5}));
}

// ---------------------------------------------------------------- the buy demand

TEST(BuyDemandTest, ChecksInTheirOrder)
{
    BuyDemand::TChecks c;
    c.DemandLabel = "";
    c.BothPickersVisible = true;
    c.DateFrom = QDate(2027, 3, 2);
    c.DateTo = QDate(2027, 3, 1);
    EXPECT_EQ(BuyDemand::Validate(c), "Повторите, пожалуйста, подачу заявки!");
    c.DemandLabel = "-3";
    EXPECT_EQ(BuyDemand::Validate(c), "Повторите, пожалуйста, подачу заявки!");
    c.DemandLabel = "7001";
    c.TermText = "Долгосрочный";
    EXPECT_EQ(BuyDemand::Validate(c), "Необходимо указать срок выполнения услуг!");
    c.MethodText = "с даты начала поставки";
    EXPECT_EQ(BuyDemand::Validate(c), "Дата окончания заготовки должна быть больше даты начала заготовки!");
    c.BothPickersVisible = false;
    EXPECT_EQ(BuyDemand::Validate(c), "");
    c.BothPickersVisible = true;
    c.DateTo = c.DateFrom;   // equal dates pass
    EXPECT_EQ(BuyDemand::Validate(c), "");
}

TEST(BuyDemandTest, RequestTextWithTheLeadingBuyerAfterTheHash)
{
    BuyDemand::TRequest r;
    r.DemandId = 7001;
    r.SectionId = 2;
    r.SessionId = 17;
    r.LotValue = BuyDemand::LotVolume("1 250,5");
    r.Price = 10890.12;
    r.Act = 20;
    r.DeliveryBlock = QString("STAT_TERM=32") + US + "DELIVERY_METHOD=3" + US;
    r.PaymentBlock = QString("USL_OPL=Оплата") + US;
    r.Branch = 5011;
    r.Goods = {{70010, 12.5, 300}, {70011, 0, 320.25}};
    r.ClientId = "501";
    const QString expected = QStringList{"ID_DEMAND=7001", "ID_SECTION=2", "ID_SESSION=17", "LOT_VALUE=1250.5",
                                         "PRICE=10890.12", "ID_NAPRAV=2", "ACT=20", "STAT_TERM=32", "DELIVERY_METHOD=3",
                                         "USL_OPL=Оплата", "ID_FIRM_BRANCH=5011", "ID_GOOD1=70010", "CUR_PRICE1=12.5",
                                         "CUR_LOT_VALUE1=300", "ID_GOOD2=70011", "CUR_PRICE2=0", "CUR_LOT_VALUE2=320.25",
                                         "ID_CLIENT=501#"}
                                 .join(US);
    EXPECT_EQ(BuyDemand::BuildRequest(r), expected);
    EXPECT_EQ(BuyDemand::WithLeadingBuyer(BuyDemand::WithLeadingBuyer(expected)),
              expected + "LEADING_BUYER=1LEADING_BUYER=1");
    EXPECT_DOUBLE_EQ(BuyDemand::LotVolume("нет"), -1);
}

} // namespace
