// The fake section's period model and its checks of what a trading call sends.
#include "tests/fakes/FakeSupport.h"

#include "fakes/exchange/FakeSection.h"
#include "fakes/exchange/FakeUsers.h"
#include "soap/SoapErrors.h"

#include <QDateTime>

namespace {

using namespace fakestest;

// Calls the trading operations of one fake section and checks the replies together with the data
// the section holds afterwards. SetUp installs the section with a fixed model time. CallR builds
// the SOAP call, S2 the start of its request text, and State boils the period reply down to one
// string for comparison. KeysAndRoles is the test that gives the section users and sends session
// keys.
bool Bool(const soap::TSoapMessage& m, const QString& part)
{
    const TSoapNode* p = m.Part(part);
    return p && p->AsBool();
}

const QString US = QString(QChar(0x7F));

class FakeSectionTest : public FakeTest {
protected:
    std::shared_ptr<fake::TFakeSection> Section;

    void SetUp() override
    {
        FakeTest::SetUp();
        Section = fake::TFakeSection::Install(Fake);
        // The tests compare exact remaining times, so the model time starts from a fixed moment
        // and not from the machine's clock.
        Section->Edit([](fake::TFakeSectionData& d) { d.ModelTime = QDateTime(QDate(2026, 12, 22), QTime(10, 0)); });
    }
    soap::TSoapMessage CallR(const QString& op, const QString& request, const QString& key = {}) const
    {
        QList<TSoapNode> headers;
        // Without a key the header is left out altogether, rather than sent with an empty Account.
        if (!key.isEmpty())
            headers.append(TSoapNode::Struct("TAuthHeader", "urn:ENGL_SERVIntf", "TAuthHeader",
                                             {TSoapNode::String("Account", key)}));
        return Trading().Invoke(op,
                                {TSoapNode::String("Request", request), TSoapNode::String("ErrMsg", {}),
                                 TSoapNode::Int("ErrCode", 0)},
                                headers);
    }
    // The caller's rest brings its own ending: S2("ID_MSG=0#") gives three items, the last closed
    // by #.
    QString S2(const QString& rest) const { return "ID_SECTION=2" + US + "ID_SESSION=17" + US + rest; }
    QString State() const
    {
        const QString r = Str(CallRS("GetPeriodState", S2("ID_MSG=0#")), "Response");
        auto item = [&](const QString& name) {
            // Turning # into the separator frees the last item of its ending. The = in the prefix
            // makes the whole name match: STATE_PERIOD=3 loses its 12 characters and the =,
            // leaving 3. A missing item gives an empty string.
            for (const QString& i : QString(r).replace('#', US).split(US))
                if (i.startsWith(name + "="))
                    return i.mid(name.size() + 1);
            return QString();
        };
        return item("ID_TYPE_PERIOD") + " " + item("STATE_PERIOD") + " " + item("REMAIND_PERIOD");
    }
};

TEST_F(FakeSectionTest, ThePeriodRunsOnTheModelClockAndEndsByItself)
{
    EXPECT_EQ(State(), "1 3 00:12:40");
    Section->AdvanceClock(40);
    EXPECT_EQ(State(), "1 3 00:12:00");
    EXPECT_TRUE(Bool(CallR("SetPeriodState", S2("ID_PERIOD=1" + US + "STATE=2#")), "return"));
    Section->AdvanceClock(600);
    EXPECT_EQ(State(), "1 2 00:12:00");   // paused: stands still
    EXPECT_TRUE(Bool(CallR("SetPeriodState", S2("ID_PERIOD=1" + US + "STATE=3#")), "return"));
    // 725 seconds pass with 720 left: the remainder stops at zero, and the state turns to 4
    // without a SetPeriodState call.
    Section->AdvanceClock(12 * 60 + 5);
    EXPECT_EQ(State(), "1 4 00:00:00");   // ran out: ended
    // Starting another type starts it with its own length.
    EXPECT_TRUE(Bool(CallR("SetPeriodState", S2("ID_PERIOD=2" + US + "STATE=3#")), "return"));
    EXPECT_EQ(State(), "2 3 00:15:00");
}

TEST_F(FakeSectionTest, RequestTextsAreReadStrictly)
{
    struct TCase {
        const char* Operation;
        QString Request;
        bool Taken;
    };
    // The ending belongs to the operation: # for SetPriceStep, the separator for SetEditSign and
    // GetAllFinance, none for GetSessionCurrency. A request wrong in nothing but its ending is
    // refused, and so is text after the #.
    const TCase cases[] = {
        {"SetPriceStep", S2("PRICE_STEP=0.5#"), true},
        {"SetPriceStep", S2("PRICE_STEP=0.5") + US, false},    // another operation's ending
        {"SetPriceStep", S2("PRICE_STEP=0.5"), false},
        {"SetPriceStep", S2("PRICE_STEP=0.5#ID_SESSION=17#"), false},
        {"SetPriceStep", S2("PRICE_STEP") + "#", false},        // an item without "="
        {"SetEditSign", S2("EDIT_SIGN=2") + US, true},
        {"SetEditSign", S2("EDIT_SIGN=2#"), false},
        {"GetSessionCurrency", "ID_SESSION=17", true},
        {"GetSessionCurrency", "ID_SESSION=17#", false},
        {"GetAllFinance", "ID_DEMAND=5" + US, true},
        {"GetAllFinance", "ID_DEMAND=5#", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.Operation, c.Request).toStdString());
        const soap::TSoapMessage r = CallRS(c.Operation, c.Request);
        EXPECT_EQ(Bool(r, "return"), c.Taken);
        if (!c.Taken) {
            EXPECT_TRUE(Str(r, "ErrMsg").startsWith("Неверный формат запроса")) << Str(r, "ErrMsg").toStdString();
        }
    }
    EXPECT_THAT(Str(CallRS("GetAllFinance", "ID_DEMAND=5" + US), "Response").toStdString(),
                testing::HasSubstr("NAME_FINANCE=Собственные средства"));
}

TEST_F(FakeSectionTest, KeysAndRoles)
{
    auto users = std::make_shared<fake::TFakeUsers>();
    Section->SetUsers(users);
    const QString trader = users->SignIn("trader6").SessionKey;
    const QString broker = users->SignIn("operator").SessionKey;
    try {
        CallR("SetPriceStep", S2("PRICE_STEP=1#"), "NO-SUCH-KEY");
        ADD_FAILURE() << "an unknown key was answered";
    } catch (const ERemotableException& e) {
        EXPECT_THAT(e.Message().toStdString(), testing::HasSubstr("зарегистрированы"));
    }
    const soap::TSoapMessage refused = CallR("SetPriceStep", S2("PRICE_STEP=1#"), trader);
    // An unknown key is a SOAP fault, but a known key whose role may not do this gets an ordinary
    // reply: return false with code 7.
    EXPECT_FALSE(Bool(refused, "return"));
    EXPECT_EQ(Int(refused, "ErrCode"), 7);
    EXPECT_TRUE(Bool(CallR("SetPriceStep", S2("PRICE_STEP=1#"), broker), "return"));
    EXPECT_EQ(Section->Data().PeriodState.PriceStep, "1");
    users->EndSession(broker);
    // The key that has just been accepted faults like an unknown one once its session is ended.
    EXPECT_THROW(CallR("SetPriceStep", S2("PRICE_STEP=2#"), broker), ERemotableException);
}

TEST_F(FakeSectionTest, DealsFromTheDemands)
{
    EXPECT_FALSE(Bool(CallR("NoDemandForDeal", S2("ID_PERIOD=1" + US + "STATE=1#")), "return"));
    // S2("") ends with a separator; chopped(1) drops it, so the request is the section and session
    // items closed by #.
    EXPECT_TRUE(Bool(CallR("Create_Deals_For_Sched", S2("").chopped(1) + "#"), "return"));
    EXPECT_EQ(Section->Data().Deals.size(), 1);
    EXPECT_EQ(Section->Data().Demands.size(), 2);
    EXPECT_TRUE(Bool(CallR("FixedDeals", S2("ID_TYPE_PERIOD=2#")), "return"));
    // FixedDeals takes the deals from 1 to 3, after which NoDemandForDeal turns from false to
    // true.
    EXPECT_EQ(Section->Data().Deals.size(), 3);
    EXPECT_TRUE(Bool(CallR("NoDemandForDeal", S2("ID_PERIOD=1" + US + "STATE=1#")), "return"));
}

TEST_F(FakeSectionTest, TheExchangeClockRunsWithItsOffset)
{
    Fake.EditModel([](fake::TFakeModel& m) { m.ClockOffsetSeconds = 3600; });
    const soap::TSoapMessage r = Trading().Invoke("GetTime", {});
    const QDateTime t = QDateTime::fromString(Str(r, "return"), Qt::ISODateWithMs);
    // secsTo is positive when the reply is later. GetTime is measured against the machine's clock,
    // not the model time set in SetUp; the 5 seconds allow for the call itself.
    EXPECT_NEAR(QDateTime::currentDateTime().secsTo(t), 3600, 5);
}

} // namespace
