// A buyer answers a counter demand on the period-3 tab through a whole window: the poll loads
// the own demands, the counter-demand pane opens, a counter demand is taken into the
// correction panel and sent; the exchange records the correction and the reloaded list marks
// the demand corrected.
#include "WindowHarness.h"

#include "client/demands/UMainCorrection.h"
#include "client/demands/UMainOwnDemands.h"
#include "client/common/UMainReferences.h"
#include "client/common/UMisc.h"
#include "platform/PanelButton.h"
#include "platform/StringGrid.h"

#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

class CounterAnswerTest : public e2e::TPeriodWindowTest {
protected:
    // The third period runs.
    void SetUp() override { StartPeriod(3, 3); }
    static void ClickRow(TStringGrid& grid, int row)
    {
        const QRect r = grid.CellRect(1, row);
        ASSERT_FALSE(r.isEmpty());
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center() - grid.viewport()->pos());
        ASSERT_EQ(grid.Row(), row);
    }
};

TEST_F(CounterAnswerTest, BuyerAnswersACounterDemandAndTheListShowsTheCorrection)
{
    const std::unique_ptr<TFMain> window = SignedInWindow("trader6", QSize(1400, 820), true);
    TFMain& main = *window;
    for (QTimer* t : main.findChildren<QTimer*>())
        t->stop();
    ASSERT_TRUE(main.InitializeComponents());
    main.References->GetBuyerClients();
    main.pageControl->setCurrentWidget(main.tsDemands3);
    for (QTimer* t : main.findChildren<QTimer*>())
        t->stop();
    main.Session.StartupStep = 4;
    main.ReloadVisibleTab();

    TOwnDemandsArea& own = *main.OwnDemands;
    TCorrectionPanel& panel = *main.Correction;
    ASSERT_EQ(own.SelfDemandRows[2].iDemand, 7006);
    ClickRow(*own.sgSelfDemands, 2);
    ASSERT_EQ(panel.lblNumDemand->text(), "7006");
    QTest::mouseClick(own.btnCross3InfoDemand, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_FALSE(own.panCrossPer3Demand->isHidden());
    ASSERT_EQ(own.sgPer3CrossDemands->RowCount(), 5);

    ClickRow(*own.sgPer3CrossDemands, 4);   // the counter demand with the goods in another order
    EXPECT_FALSE(panel.lblPer3CrossDemand->isHidden());
    EXPECT_EQ(Boxes.Count(), 0);
    QTest::mouseClick(panel.btnEditDemand3, Qt::LeftButton);
    EXPECT_EQ(Boxes.Count(), 0) << Boxes.Last().Text.toStdString();
    EXPECT_EQ(main.lblCurrentState->text(), "Заявка скорректирована");
    const fake::TFakeSectionData d = Section->Data();
    ASSERT_EQ(d.Corrections.size(), 1);
    EXPECT_EQ(d.Corrections[0].DemandId, 7006);
    EXPECT_EQ(d.Corrections[0].Login, "trader6");
    // The reloaded list marks the demand corrected, and the panel shows it again.
    EXPECT_TRUE(own.SelfDemandRows[2].bPrCorrect);
    EXPECT_TRUE(panel.lblPer3CrossDemand->isHidden());
    EXPECT_FALSE(main.Session.Demand3Changed);
    EXPECT_EQ(panel.lblNumDemand->text(), "7006");
}

} // namespace
