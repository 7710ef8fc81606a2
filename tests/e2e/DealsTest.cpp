// The broker on the deals tab of a whole window: the poll loads the page, a deal is withdrawn
// with the staff panel's button, and the reloaded page lacks it.
#include "client/window/UMain.h"
#include "client/deals/UMainDeals.h"
#include "client/staff/UMainStaff.h"
#include "client/common/UMisc.h"
#include "client/startup/UModule.h"
#include "components/krxPathLoader.h"
#include "fakes/exchange/FakeDeals.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/FakeSection.h"
#include "fakes/exchange/FakeUsers.h"
#include "platform/MessageBox.h"
#include "platform/PanelButton.h"
#include "WindowHarness.h"
#include "platform/StringGrid.h"

#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class DealsTest : public e2e::TPeriodWindowTest {
protected:
    std::shared_ptr<fake::TFakeDeals> Deals;

    void SetUp() override
    {
        // The second period, paused: the deals tab is shown.
        StartPeriod(2, 2, [this] {
            Deals = fake::TFakeDeals::Install(Fake, Section);
            Deals->SetUsers(Users);
        });
    }

    std::unique_ptr<TFMain> Window(const QString& login) { return SignedInWindow(login, {1400, 820}, true); }
};

TEST_F(DealsTest, TheBrokerWithdrawsADealAndTheReloadedPageLacksIt)
{
    auto broker = Window("broker");
    ASSERT_TRUE(broker->pageControl->isTabVisible(2));
    TDealsArea& area = *broker->DealsArea;
    broker->pageControl->setCurrentIndex(2);
    // The tab change makes the poll load the page at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return area.rpPanNumDeal->text() == u"45"; }, 5000));
    EXPECT_TRUE(broker->panForMacler->btnDelDeal->isEnabled());

    TStringGrid& grid = *area.sgDeals;
    const QRect cell = grid.CellRect(1, 3);
    ASSERT_FALSE(cell.isEmpty());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.viewport()->mapFrom(&grid, cell.center()));
    ASSERT_EQ(grid.Row(), 3);
    const int id = area.DealRows[3].iDeal;
    const QString number = grid.Cells(1, 3);

    Boxes.QueueAnswer(mrYes);
    Boxes.QueueAnswer(mrNo);
    QTest::mouseClick(broker->panForMacler->btnDelDeal, Qt::LeftButton);
    EXPECT_EQ(Boxes.Count(), 2);
    EXPECT_EQ(broker->lblCurrentState->text(), "Сделка " + number + " снята");
    EXPECT_EQ(area.rpPanNumDeal->text(), "44");
    for (int r = 1; r < grid.RowCount(); ++r)
        EXPECT_NE(area.DealRows[r].iDeal, id);
    EXPECT_NE(grid.Cells(1, 3), number);

    // A trader's key may not withdraw deals: the exchange refuses, the box says so.
    auto trader = Window("trader5");
    TDealsArea& own = *trader->DealsArea;
    own.GetDealsList();
    ASSERT_GT(own.DealRows[1].iDeal, 0);
    Boxes.Clear();
    Boxes.QueueAnswer(mrYes);
    Boxes.QueueAnswer(mrYes);
    own.btnDelDealClick();
    EXPECT_EQ(Boxes.Last().Text, "Операция доступна только сотрудникам биржи");
}

} // namespace

namespace {

// The deals tab's row of choices and buttons must not push the window wider than the
// screens it runs on, and the report button's caption must stay readable in it.
TEST_F(DealsTest, TheDealsTabKeepsTheWindowOnTheScreen)
{
    struct Case {
        const char* login;
        int screenWidth;   // the window as the user set it, and the widest it may become
    };
    for (const Case& c : {Case{"trader5", 1280}, Case{"broker", 1600}}) {
        SCOPED_TRACE(c.login);
        auto main = Window(QString::fromLatin1(c.login));
        main->resize(c.screenWidth, 820);
        ASSERT_TRUE(main->pageControl->isTabVisible(2));
        main->pageControl->setCurrentIndex(2);
        TDealsArea& area = *main->DealsArea;
        ASSERT_TRUE(QTest::qWaitFor([&] { return area.rpPanNumDeal->text() != u"0"; }, 5000));
        QApplication::processEvents();
        EXPECT_LE(main->width(), c.screenWidth);
        EXPECT_LE(main->minimumSizeHint().width(), c.screenWidth);
        if (main->panForMacler->isVisible()) {
            EXPECT_LE(main->panForMacler->geometry().right(), main->width());
        }

        TPanelButton* report = area.btnDealAccountList;
        if (!report->isVisible())
            continue;
        const QRect text = report->rect().adjusted(4, 0, -4, 0);
        const QRect needed = report->fontMetrics().boundingRect(text, Qt::AlignCenter | Qt::TextWordWrap, report->Caption());
        EXPECT_TRUE(text.contains(needed)) << needed.width() << "x" << needed.height() << " in " << text.width() << "x"
                                           << text.height();
    }
}

} // namespace
