// The traders tab on one fake exchange with its users: the broker's right for all reaches a
// trader's next poll, and the exchange refuses the right to anybody but its staff.
#include "client/window/UMain.h"
#include "client/traders/UMainTraders.h"
#include "client/startup/UModule.h"
#include "components/krxPathLoader.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/FakeFrames.h"
#include "fakes/exchange/FakeSection.h"
#include "fakes/exchange/FakeTraders.h"
#include "fakes/exchange/FakeUsers.h"
#include "platform/MessageBox.h"
#include "platform/PanelButton.h"
#include "WindowHarness.h"
#include "platform/StringGrid.h"

#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class TradersTest : public e2e::TSignedInWindowTest {
protected:
    std::shared_ptr<fake::TFakeMessages> Traders;

    void SetUp() override
    {
        StartSection([](fake::TFakeSectionData& d) { d.PollSeconds[0] = 1; });
        Traders = fake::TFakeMessages::Install(Fake);
        fake::InstallTraders(Fake, Traders);
        ConnectModule();
    }

    // A window signed in as the user, as the start-up leaves it.
    std::unique_ptr<TFMain> Window(const QString& login) { return SignedInWindow(login, {1280, 800}); }
    // The user opens the traders tab; the tab change loads it at once.
    static void OpenTradersTab(TFMain& main)
    {
        const int tab = main.pageControl->indexOf(main.tsTraders);
        ASSERT_TRUE(main.pageControl->isTabVisible(tab));
        main.pageControl->setCurrentIndex(tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return main.Traders->rpPanNumTrader->text() == u"45"; }, 5000));
    }
};

TEST_F(TradersTest, TheBrokersRightForAllReachesTheTradersPoll)
{
    auto trader = Window("trader5");
    auto broker = Window("broker");
    EXPECT_FALSE(trader->pageControl->isTabVisible(trader->pageControl->indexOf(trader->tsTraders)));
    OpenTradersTab(*broker);
    TTradersArea& area = *broker->Traders;
    ASSERT_TRUE(area.gbTraderButtons->isVisible());

    Boxes.QueueAnswer(mrYes);
    QTest::mouseClick(area.btnAllTrader, Qt::LeftButton);
    EXPECT_EQ(Boxes.Last().Text, "Разрешить редактирование всем?");
    EXPECT_EQ(Section->Data().PeriodState.EditSign, 2);
    EXPECT_EQ(area.btnAllTrader->Caption(), "Запретить редактирование всем");
    EXPECT_FALSE(area.btnCurTrader->isEnabled());

    trader->ServerInfoTimer->setInterval(1000);
    trader->ServerInfoTimer->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return trader->Session.bCanEditFirstPeriod == 2; }, 5000));
    EXPECT_EQ(Boxes.Count(), 1);
}

TEST_F(TradersTest, AnObserverIsRefusedByTheExchange)
{
    auto observer = Window("trader10");
    OpenTradersTab(*observer);
    TTradersArea& area = *observer->Traders;
    area.sgTraders->SetRow(2);   // trader5, who may not correct
    ASSERT_TRUE(area.btnCurTrader->isEnabled());

    Boxes.QueueAnswer(mrYes);
    QTest::mouseClick(area.btnCurTrader, Qt::LeftButton);
    ASSERT_EQ(Boxes.Count(), 2);
    EXPECT_EQ(Boxes.Last().Caption, "Varnelgrove");
    EXPECT_EQ(Boxes.Last().Text, "Операция доступна только сотрудникам биржи");
    EXPECT_EQ(area.sgTraders->Cells(5, 2), "Нет");
}

} // namespace
