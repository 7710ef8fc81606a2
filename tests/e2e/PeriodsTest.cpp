// Two clients on one fake exchange: what the staff do to the period reaches a trader's
// window with its next poll.
#include "client/window/UMain.h"
#include "client/staff/UMainStaff.h"
#include "client/startup/UModule.h"
#include "components/krxPathLoader.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/FakeSection.h"
#include "fakes/exchange/FakeUsers.h"
#include "platform/MessageBox.h"
#include "platform/PanelButton.h"
#include "WindowHarness.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class PeriodsTest : public e2e::TSignedInWindowTest {
protected:
    void SetUp() override
    {
        StartSection([](fake::TFakeSectionData& d) {
            d.PeriodState.State = 1;   // stopped
            d.PollSeconds[0] = 1;
        });
        ConnectModule();
    }

    // A window signed in as the user, as the start-up leaves it.
    std::unique_ptr<TFMain> Window(const QString& login) { return SignedInWindow(login); }
};

TEST_F(PeriodsTest, AStartedPeriodReachesTheTradersNextPoll)
{
    auto trader = Window("trader5");
    auto broker = Window("broker");
    EXPECT_EQ(trader->lbPeriodState->text(), "ОСТАНОВЛЕН");
    ASSERT_TRUE(broker->panForMacler->isVisible());
    ASSERT_TRUE(broker->panForMacler->btnStartPeriod->isEnabled());

    // The broker presses "Старт" and confirms.
    Boxes.QueueAnswer(mrYes);
    QTest::mouseClick(broker->panForMacler->btnStartPeriod, Qt::LeftButton);
    EXPECT_EQ(Boxes.Last().Text, "Стартовать период?");
    EXPECT_EQ(broker->lbPeriodState->text(), "АКТИВЕН");
    EXPECT_EQ(broker->lblCurrentState->text(), "Период активен");

    // The trader's window learns it from its own poll.
    trader->ServerInfoTimer->setInterval(1000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return trader->lbPeriodState->text() == u"АКТИВЕН"; }, 5000));
    // The full length, less the second or two the countdown has run.
    EXPECT_GE(trader->RemainingSeconds(), 20 * 60 - 5);
    EXPECT_TRUE(trader->Session.CurPeriodState == 3);
    EXPECT_EQ(Boxes.Count(), 1);
}

} // namespace
