// A trader answers a lot with a buy demand through a whole window: the list's row, the
// panel's button, a price step, the send; the reloaded list shows the lot's new price and
// the trader's own purchase.
#include "WindowHarness.h"

#include "client/demands/UMainBuy.h"
#include "client/common/UMainGoods.h"
#include "client/demands/UMainSaleDemands.h"
#include "client/staff/UMainStaff.h"
#include "client/common/UMisc.h"
#include "platform/PanelButton.h"
#include "platform/SpinEdit.h"
#include "platform/StringGrid.h"

#include <QLabel>
#include <QTest>

namespace {

class BuyDemandTest : public e2e::TPeriodWindowTest {
protected:
    // The second period runs: demands on the lots are taken.
    void SetUp() override { StartPeriod(2, 3); }
};

TEST_F(BuyDemandTest, TraderPlacesABuyDemandAndTheListShowsIt)
{
    std::unique_ptr<TFMain> window;
    ASSERT_NO_FATAL_FAILURE(StartedWindow(window, "trader5", QSize(1400, 820)));
    TFMain& main = *window;

    TSaleDemandsArea& list = *main.SaleDemands;
    list.GetSaleDemands(true);
    TStringGrid& grid = *list.sgSaleDemands;
    ASSERT_EQ(list.SaleDemandRows[1].iDemand, 7001);
    ASSERT_TRUE(list.btnAddDemand->isVisible());
    ASSERT_TRUE(list.btnAddDemand->isEnabled());
    const double listed = ReadTypedNumber(grid.Cells(10, 1));

    QTest::mouseClick(list.btnAddDemand, Qt::LeftButton);
    TBuyPanel& panel = *main.BuyPanel;
    ASSERT_TRUE(panel.IsOpen());
    ASSERT_EQ(panel.lblBuyNumLot->text(), "101");
    const double cost = panel.seBuyCost->value();
    panel.seBuyCost->setFocus();
    QTest::keyClick(panel.seBuyCost, Qt::Key_Down);
    ASSERT_LT(panel.seBuyCost->value(), cost);
    const double offered = panel.seBuyCost->value();

    QTest::mouseClick(panel.btnOKBuyDemand, Qt::LeftButton);
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(main.lblCurrentState->text(), "Заявка принята");
    // The reloaded list: the lot's price is the offer and the trader's own purchase is marked.
    ASSERT_EQ(list.SaleDemandRows[1].iDemand, 7001);
    EXPECT_NE(ReadTypedNumber(grid.Cells(10, 1)), listed);
    EXPECT_DOUBLE_EQ(ReadTypedNumber(grid.Cells(10, 1)), offered);
    EXPECT_TRUE(list.SaleDemandRows[1].bSelfBuying);
    // The open panel was filled again from the lot's new record.
    EXPECT_DOUBLE_EQ(panel.seBuyCurCostWithVat->value(), offered);
    EXPECT_FALSE(main.Session.BuyDemandChanged);
}

} // namespace
