// The fake exchange's deals: the list's filters and paging, the deals the section makes, and
// the report's cases among the demo deals.
#include "tests/fakes/FakeSupport.h"

#include "fakes/exchange/FakeDeals.h"
#include "fakes/exchange/FakeSection.h"

namespace {

using namespace fakestest;

// Separates the NAME=value fields inside a record of a request or response; "#" ends the record.
const QString US = QString(QChar(0x7F));

// Installs the section first and the deals on top of it, so a deal added to the section shows up
// in the deals' answers. The requests name section 2 and session 17.
class FakeDealsTest : public FakeTest {
protected:
    std::shared_ptr<fake::TFakeSection> Section;
    std::shared_ptr<fake::TFakeDeals> Deals;

    void SetUp() override
    {
        FakeTest::SetUp();
        Section = fake::TFakeSection::Install(Fake);
        Deals = fake::TFakeDeals::Install(Fake, Section);
        // The lambda ignores its argument, so whoever calls counts as trader5; the own-deals
        // filter is measured against that login.
        Deals->SetLoginOf([](const QString&) { return QStringLiteral("trader5"); });
    }
    // For operations that take a request and give back no Response part, such as DelDeal. ErrMsg
    // and ErrCode go out empty and zero and are read from the reply.
    soap::TSoapMessage CallR(const QString& op, const QString& request) const
    {
        return Trading().Invoke(op, {TSoapNode::String("Request", request), TSoapNode::String("ErrMsg", {}),
                                     TSoapNode::Int("ErrCode", 0)});
    }
    // The caller's rest must bring its own closing "#".
    QString S2(const QString& rest) const { return "ID_SECTION=2" + US + "ID_SESSION=17" + US + rest; }
    // The "#" stands last so that a test can chop it off, and ORDER has its own field so that a
    // test can splice a filter in before it.
    QString DealsRq(int selfDeal, int first, int count, const QString& order = "NUM_LOT") const
    {
        return "ID_SECTION=2" + US + "SELF_DEAL=" + QString::number(selfDeal) + US + "ID_SESSION=17" + US + "ORDER=" +
               order + US + "CODE_ED_IZM=113" + US + "CUR_DEAL=" + QString::number(first) + US + "CODE_VAL_OUT=643" + US +
               "COUNT_DEALS=" + QString::number(count) + "#";
    }
    // The value of the first item of a name in a response.
    static QString Item(const QString& response, const QString& name)
    {
        for (const QString& i : QString(response).replace('#', US).split(US))
            if (i.startsWith(name + "="))
                return i.mid(name.size() + 1);
        return "<none>";
    }
};

} // namespace

TEST_F(FakeDealsTest, PagesOwnDealsAndNoMatch)
{
    // Starts at deal 41 and asks for 20; with 45 deals in all, 41 to 45 are left, hence a
    // FindCount of 5.
    const soap::TSoapMessage all = CallRS("GetDeals", DealsRq(0, 41, 20));
    EXPECT_EQ(Int(all, "AllCount"), 45);
    EXPECT_EQ(Int(all, "FindCount"), 5);
    // Sections count from 0, so 5 is the sixth record: the totals follow the five deals of the
    // page.
    const QString last = Str(all, "Response").section('#', 5, 5);
    EXPECT_TRUE(last.startsWith("SUM_DEALS=")) << last.toStdString();
    const soap::TSoapMessage own = CallRS("GetDeals", DealsRq(1, 1, 60));
    EXPECT_EQ(Int(own, "AllCount"), 15);   // trader5 sells every third lot
    EXPECT_EQ(Item(Str(own, "Response"), "SELF_DEAL"), "1");
    // The replacement puts a lot filter that matches nothing in front of ORDER. The reply then
    // carries code 6 and a message, yet still has a totals record with a zero sum.
    const soap::TSoapMessage none = CallRS("GetDeals", DealsRq(0, 1, 20).replace("ORDER", "NUM_LOT=999" + US + "ORDER"));
    EXPECT_FALSE(Str(none, "ErrMsg").isEmpty());
    EXPECT_EQ(Int(none, "ErrCode"), 6);
    EXPECT_EQ(Item(Str(none, "Response"), "SUM_DEALS"), "0");
    // A request without its ending is refused.
    EXPECT_EQ(Int(CallRS("GetDeals", DealsRq(0, 1, 20).chopped(1)), "ErrCode"), 1);
}

TEST_F(FakeDealsTest, SectionDealsJoinAndAWithdrawnDealIsGone)
{
    Section->Edit([](fake::TFakeSectionData& d) { d.Deals.append({1, 9001, 1, "trader5", 2}); });
    // The 45 deals of the list plus the one just added to the section.
    EXPECT_EQ(Int(CallRS("GetDeals", DealsRq(0, 1, 20)), "AllCount"), 46);
    EXPECT_EQ(Str(CallR("DelDeal", S2("ID_DEAL=1" + US + "START_CUR_SIGN=1#")), "ErrMsg"), "Сделка 02/22122026-501 снята");
    EXPECT_EQ(Int(CallRS("GetDeals", DealsRq(0, 1, 20)), "AllCount"), 45);
    // Withdrawing the same deal again is refused, as it is no longer there.
    EXPECT_EQ(Int(CallR("DelDeal", S2("ID_DEAL=1" + US + "START_CUR_SIGN=1#")), "ErrCode"), 1);
}

TEST_F(FakeDealsTest, TheReportsCases)
{
    auto deal = [&](int id) { return Str(CallRS("GetDealParamsByID", S2("ID_DEAL=" + QString::number(id) + "#")), "Response"); };
    auto firms = [&](int id) { return Str(CallRS("GetFirmsParamsByDeal", S2("ID_DEAL=" + QString::number(id) + "#")), "Response"); };
    // Seller and buyer the same firm.
    EXPECT_EQ(firms(7001).section('#', 0, 0).section(US, 0, 0), firms(7001).section('#', 1, 1).section(US, 0, 0));
    EXPECT_EQ(Item(deal(7002), "COMBINED_LOT"), "1");
    EXPECT_EQ(Item(deal(7003), "ACT"), "Без НДС");
    EXPECT_EQ(Item(deal(7005), "NUM_DEAL"), "12/345");
    EXPECT_THAT(firms(7004).toStdString(), testing::HasSubstr("ID_FIRM_TYPE=4" + US.toStdString()));
    const QString traders = Str(CallRS("GetTradersParamsByDeal", S2("ID_DEAL=7001#")), "Response");
    // One "#" for each record: two traders, one for each side of the deal.
    EXPECT_EQ(traders.count('#'), 2);
    const QString detail = Str(CallRS("GetRootGoodByDeal", S2("ID_DEAL=7001#")), "Response");
    EXPECT_EQ(Item(detail, "NAME_WORK2"), "Трелёвка");
    // A work the deal lacks is left out of the record, not sent with an empty value.
    EXPECT_EQ(Item(detail, "NAME_WORK3"), "<none>");
}
