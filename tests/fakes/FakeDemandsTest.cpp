// Demands on the fake section's lots: acceptance, the leader's confirmation and the refusals.
#include "tests/fakes/FakeSupport.h"

#include "fakes/exchange/FakeDemands.h"
#include "fakes/exchange/FakeSection.h"

namespace {

using namespace fakestest;

const QString US = QString(QChar(0x7F));

// Each test starts from a running period of type 2 with the caller taken for trader5. The tests
// change the login or the period later through the same section, and read the outcome back from
// its data.
class FakeDemandsTest : public FakeTest {
protected:
    std::shared_ptr<fake::TFakeSection> Section;

    void SetUp() override
    {
        FakeTest::SetUp();
        Section = fake::TFakeSection::Install(Fake);
        Section->SetLoginOf([](const QString&) { return QStringLiteral("trader5"); });
        Section->Edit([](fake::TFakeSectionData& d) {
            // A fixed model time keeps the outcome independent of the day the test is run.
            d.ModelTime = QDateTime(QDate(2026, 12, 22), QTime(10, 0));
            d.PeriodState.Type = 2;
            d.PeriodState.State = 3;
        });
    }
    // Builds a demand with one good whose id is ten times the lot's, so lot 7001 asks for good
    // 70010. The text in more lands after the closing "#", where the leader's confirmation
    // belongs.
    QString Demand(int id, const QString& price, const QString& more = {}) const
    {
        return "ID_DEMAND=" + QString::number(id) + US + "ID_SECTION=2" + US + "ID_SESSION=17" + US + "PRICE=" + price +
               US + "ID_GOOD1=" + QString::number(id * 10) + US + "CUR_PRICE1=10.5" + US + "ID_CLIENT=501#" + more;
    }
    // Reads the section's data anew on each call, so it shows the lot as the last demand left it.
    // An unknown id gives a default lot, which then fails the comparison of values.
    fake::TFakeLot Lot(int id) const
    {
        for (const fake::TFakeLot& l : Section->Data().Lots)
            if (l.DemandId == id)
                return l;
        return {};
    }
};

TEST_F(FakeDemandsTest, AcceptedDemandMovesTheLotsPriceAndLeader)
{
    const soap::TSoapMessage m = CallRS("AddEngRootDemand", Demand(7001, "1000"));
    EXPECT_EQ(Int(m, "ErrCode"), 0);
    EXPECT_EQ(Str(m, "ErrMsg"), "Заявка принята");
    // Prices are stored with two decimals: "1000" becomes "1000.00", and the good's "10.5" becomes
    // "10.50".
    EXPECT_EQ(Lot(7001).Price, "1000.00");
    EXPECT_EQ(Lot(7001).Goods.at(0).CurPrice, "10.50");
    EXPECT_EQ(Lot(7001).Bidders, QStringList{"trader5"});

    // Now the leader: asked to confirm, and accepted with the confirmation after the "#".
    EXPECT_EQ(Int(CallRS("AddEngRootDemand", Demand(7001, "900")), "ErrCode"), 85);
    // The request to confirm has changed nothing: the price is still that of the first demand, not
    // 900.
    EXPECT_EQ(Lot(7001).Price, "1000.00");
    EXPECT_EQ(Int(CallRS("AddEngRootDemand", Demand(7001, "900", "LEADING_BUYER=1")), "ErrCode"), 0);
    // A confirmation that is repeated counts like a single one.
    EXPECT_EQ(Int(CallRS("AddEngRootDemand", Demand(7001, "800", "LEADING_BUYER=1LEADING_BUYER=1")), "ErrCode"), 0);
    EXPECT_EQ(Lot(7001).Price, "800.00");
}

TEST_F(FakeDemandsTest, RefusalsCarryTheirCodes)
{
    // Each request spoils one thing, and the price of 10 in the later rows is below the lot's, so
    // the price is not what gets them refused.
    struct {
        QString Request;
        int Code;
    } cases[] = {
        {Demand(7001, "999999999"), fake::DemandRefusal::AboveCurrent},
        {Demand(7001, "0"), fake::DemandRefusal::BadPrice},
        {Demand(1, "10"), fake::DemandRefusal::NoLot},
        {Demand(7001, "10").replace("ID_CLIENT=501", "ID_CLIENT="), fake::DemandRefusal::NoClient},
        {Demand(7001, "10").replace("ID_SESSION=17", "ID_SESSION=3"), fake::DemandRefusal::NoSession},
        {Demand(7001, "10").chopped(1), 1},   // no "#": not a request text
    };
    for (const auto& c : cases)
        EXPECT_EQ(Int(CallRS("AddEngRootDemand", c.Request), "ErrCode"), c.Code) << c.Request.toStdString();

    // The demand is now sent as the lot's own seller; the login alone turns a price of 10 into an
    // OwnLot refusal.
    Section->SetLoginOf([](const QString&) { return QStringLiteral("trader6"); });
    EXPECT_EQ(Int(CallRS("AddEngRootDemand", Demand(7001, "10")), "ErrCode"), fake::DemandRefusal::OwnLot);
    // Only the period's type changes here, its state still being 3, so the refusal comes from the
    // type.
    Section->Edit([](fake::TFakeSectionData& d) { d.PeriodState.Type = 1; });
    EXPECT_EQ(Int(CallRS("AddEngAlterRootDemand", Demand(7002, "10")), "ErrCode"), fake::DemandRefusal::PeriodClosed);
}

} // namespace
