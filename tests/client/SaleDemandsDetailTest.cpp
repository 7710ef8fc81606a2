// The selected lot's record on the open side panel: when it loads, the information panel,
// the queue, the failures and the poll held meanwhile.
#include "SaleDemandsFixture.h"

#include "client/common/UMainGoods.h"
#include "client/common/UMainReferences.h"
#include "client/demands/UMainSaleDemands.h"
#include "client/common/UMisc.h"

#include "platform/PanelButton.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>

namespace {

const QChar US(0x7F);

// Shows the window with its first page loaded and row 1 selected, then clears the calls. Selecting
// a row asks for that lot's record only while a side panel that needs it is open, so most tests
// open a panel, move the selection and count the GetRootDemandInfo calls.
class SaleDetailTest : public SaleDemandsFixture {
protected:
    void SetUp() override
    {
        SaleDemandsFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The cutting fields come first because the lot's record is shown with their help. If this
        // assertion fails, the rest of SetUp and the test body are not run.
        ASSERT_TRUE(Main->References->GetCuttingFields());
        TSessionContext& s = Main->Session;
        s.CurPeriodType = 2;
        s.CurPeriodState = 3;
        A().FillDemandFilter(5, 2);
        // Panel widths are checked as shares of the navigation bar, so the window needs a fixed
        // size and a finished layout before any panel opens.
        Main->resize(1280, 800);
        Main->show();
        QApplication::processEvents();
        A().GetSaleDemands(true);
        Fake.ClearCalls();
    }
    int Loads() { return Calls("GetRootDemandInfo"); }
    QWidget* Info() { return A().sbPanelInfoDemand; }
    int GroupLabels()
    {
        int n = 0;
        // Counts only the direct children of panAboutDemand that carry the field label tag. The
        // number depends on the lot's group, so labels left over from the lot before would show up
        // here.
        for (QWidget* w : A().panAboutDemand->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            n += ControlTag(w) == FieldLabelTag;
        return n;
    }
    void Select(int row) { ClickRow(row); }
};

TEST_F(SaleDetailTest, TheInformationPanelShowsTheSelectedLotAndFollowsIt)
{
    EXPECT_EQ(Loads(), 0);   // no panel open: nothing to load
    emit A().btnInfoDemand->clicked();
    EXPECT_TRUE(A().SidePanels.IsOpen(Info()));
    EXPECT_EQ(A().SidePanels.Width(Info()), A().pnDemandNavigation->width() * 70 / 100);
    EXPECT_EQ(A().btnInfoDemand->Caption(), "О заявке / Скрыть");
    ASSERT_EQ(Loads(), 1);
    EXPECT_EQ(LastRequest("GetRootDemandInfo"),
              QStringLiteral("ID_SECTION=2") + US + "ID_SESSION=17" + US + "ID_DEMAND=7001#");
    EXPECT_EQ(A().lblInfoNumLot->text(), "101");
    EXPECT_EQ(A().lblInfoLotValue->text(), "850 м3");
    EXPECT_EQ(A().lblInfoAct->text(), "20");
    // The price step is taken from the main window's panel and not from the lot's record.
    EXPECT_EQ(A().lblInfoPriceStep->text(), Main->panForMacler->sePriceStep->text() + "%");
    EXPECT_EQ(A().meInfoPayCondition->toPlainText(), "Оплата 100% в течение 10 банковских дней с даты подписания акта");
    EXPECT_EQ(A().sgRootGoods->GoodsCount(), 1);
    EXPECT_EQ(A().mInfoGoodCuttingDetail->toPlainText(), "Делянка 1, ленточная сплошная рубка, площадь 2 га");
    EXPECT_EQ(A().lblInfoCost->text(), A().sgRootGoods->Cells(10, 1));
    // Not the user's demand: no minimum prices.
    EXPECT_EQ(A().sgRootGoods->ColWidths(8), 0);
    // The column is hidden by a width of 0 and the value is also kept out of the cell.
    EXPECT_EQ(A().sgRootGoods->Cells(8, 1), "");
    EXPECT_EQ(GroupLabels(), 5);   // group 1
    // The panel grows by 20 pixels for each label: 370 + 100 = 470 for group 1. A lot without a
    // group goes back to 370.
    EXPECT_EQ(A().panAboutDemand->height(), 370 + 5 * 20);

    Select(1);   // the same demand: no reload
    EXPECT_EQ(Loads(), 1);
    Select(3);
    EXPECT_EQ(Loads(), 2);
    EXPECT_EQ(A().lblInfoNumLot->text(), "103");
    EXPECT_EQ(GroupLabels(), 6);   // group 3
    A().GetSaleDemands(true);   // unchanged (101): nothing to refresh
    EXPECT_EQ(Loads(), 2);
    // Index 2 is lot 7003, the one selected. The demand is the same as before, but a changed page
    // makes its record out of date, so it is loaded again.
    Section->Edit([](fake::TFakeSectionData& d) { d.Lots[2].Price = "1000.00"; });
    A().GetSaleDemands(true);   // a new page refreshes the open panel
    EXPECT_EQ(Loads(), 3);
    EXPECT_TRUE(LastRequest("GetRootDemandInfo").contains("ID_DEMAND=7003"));

    Select(10);   // no STAT_GROUP
    EXPECT_EQ(GroupLabels(), 0);
    EXPECT_EQ(A().panAboutDemand->height(), 370);

    Select(13);   // lot 113 has no goods, after a lot with goods
    // The goods and sums of the lot before must not remain: the goods grid goes back to one blank
    // row and the prices to 0.00.
    EXPECT_EQ(A().sgRootGoods->RowCount(), 2);
    EXPECT_EQ(A().sgRootGoods->Cells(1, 1), "");
    EXPECT_EQ(A().lblInfoStartPrice->text(), "0.00");
    EXPECT_EQ(A().lblInfoCost->text(), "0.00");
    EXPECT_EQ(A().mInfoGoodCuttingDetail->toPlainText(), "");

    emit A().btnInfoDemand->clicked();   // closes
    EXPECT_FALSE(A().SidePanels.IsOpen(Info()));
    EXPECT_EQ(A().btnInfoDemand->Caption(), "О заявке");
    Select(4);
    // Five in all: the opening, row 3, the refresh, row 10 and row 13. Row 4 adds none because the
    // panel is closed.
    EXPECT_EQ(Loads(), 5);
}

TEST_F(SaleDetailTest, TheTotalsShowTheirWholeCaptions)
{
    emit A().btnInfoDemand->clicked();
    QApplication::processEvents();
    int captions = 0;
    for (const char* name : {"lblFieldInfoStartPrice", "lblFieldInfoCurPrice", "lblFieldInfoSumAct", "lblFieldInfoCost"}) {
        auto* c = Info()->findChild<QLabel*>(QLatin1String(name));
        // Fatal on purpose, since the pointer is used in the next lines.
        ASSERT_NE(c, nullptr) << name;
        ++captions;
        EXPECT_GE(c->contentsRect().width(), c->fontMetrics().horizontalAdvance(c->text())) << name;
        EXPECT_LT(c->width(), 200) << name;   // the values stay beside their captions
    }
    EXPECT_EQ(captions, 4);
}

TEST_F(SaleDetailTest, TheArrowButtonsOpenAtHalfWithoutLoading)
{
    // The arrow opens at 50 percent where the button opens at 70, and it asks for no record
    // although a lot is selected.
    emit A().RzPanel14->clicked();
    EXPECT_EQ(A().SidePanels.Width(Info()), A().pnDemandNavigation->width() * 50 / 100);
    EXPECT_EQ(A().btnInfoDemand->Caption(), "О заявке / Скрыть");
    emit A().RzPanel14->clicked();
    EXPECT_FALSE(A().SidePanels.IsOpen(Info()));
    EXPECT_EQ(A().btnInfoDemand->Caption(), "О заявке");
    emit A().RzPanel1->clicked();
    EXPECT_EQ(A().SidePanels.Width(A().sbPanelCrossDemand), A().pnDemandNavigation->width() * 50 / 100);
    emit A().RzPanel1->clicked();
    EXPECT_FALSE(A().SidePanels.IsOpen(A().sbPanelCrossDemand));
    EXPECT_EQ(Loads(), 0);
}

TEST_F(SaleDetailTest, WithTheQueueOpenTheQueueLoadsInstead)
{
    QList<int> queues;
    int shown = 0;
    // Both handlers are replaced by recorders, so the test sees which ids the queue is asked for
    // without any call to the exchange.
    A().Detail.GetCrossDemandsList = [&](int id) { queues << id; };
    A().Detail.CrossDemandsShown = [&] { ++shown; };
    Select(2);
    emit A().btnCrossDemand->clicked();
    EXPECT_TRUE(A().SidePanels.IsOpen(A().sbPanelCrossDemand));
    EXPECT_EQ(A().SidePanels.Width(A().sbPanelCrossDemand), A().pnDemandNavigation->width() * 70 / 100);
    EXPECT_EQ(queues, QList<int>{7002});
    EXPECT_EQ(shown, 1);
    Select(5);
    // While the queue is open a new selection reloads the queue and not the record, so
    // GetRootDemandInfo is never called until the information button takes over.
    EXPECT_EQ(queues, (QList<int>{7002, 7005}));
    EXPECT_EQ(Loads(), 0);
    // The information button takes over from the queue.
    emit A().btnInfoDemand->clicked();
    EXPECT_FALSE(A().SidePanels.IsOpen(A().sbPanelCrossDemand));
    EXPECT_EQ(Loads(), 1);
}

TEST_F(SaleDetailTest, AFailedLoadShowsItsTextAndTheSameRowTriesAgain)
{
    // The code is 0 although the call failed: the client has to go by the result flag and not by
    // the code.
    Fake.ScriptNext(fake::TService::Trading, "GetRootDemandInfo",
                    fake::TScriptedReply::Result(false, "Заявка снята с торгов", 0));
    emit A().btnInfoDemand->clicked();
    EXPECT_EQ(Status(), "Заявка снята с торгов");
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, "Заявка снята с торгов");
    EXPECT_EQ(Boxes.Last().Caption, "Varnelgrove");
    // The poll is held during a load and must be let go on the failing paths too, or the list
    // would stop refreshing.
    EXPECT_FALSE(Main->Session.PollHeld());
    EXPECT_EQ(A().lblInfoNumLot->text(), "");
    // Selecting the same row normally loads nothing. After a failure the demand must not count as
    // loaded, or the user could not try again without leaving the row.
    Select(1);   // the same row: tried again
    EXPECT_EQ(Loads(), 2);
    EXPECT_EQ(A().lblInfoNumLot->text(), "101");

    Fake.ScriptNext(fake::TService::Trading, "GetRootDemandInfo", fake::TScriptedReply::Fault("Ошибка базы данных"));
    Select(2);
    EXPECT_EQ(Boxes.Count(), 2);
    EXPECT_FALSE(Main->Session.PollHeld());
    EXPECT_EQ(A().lblInfoNumLot->text(), "101");   // no panel changes
    Select(2);
    // Two loads from the first part, the failed one and its repeat.
    EXPECT_EQ(Loads(), 4);
    EXPECT_EQ(A().lblInfoNumLot->text(), "102");
}

TEST_F(SaleDetailTest, APollDuringTheFailureBoxLoadsNothingAndAStopThenStays)
{
    // At step 4 the poll is allowed to load the list, so only the hold can stop the tick below.
    Main->Session.StartupStep = 4;
    Main->ServerInfoTimer->start();
    int loadsInBox = -1;
    // Runs while the failure box is open, that is, in the middle of the record's load. loadsInBox
    // starts at -1, so a box that never opened would also fail the check.
    Boxes.SetOnShow([&](const TMessageBoxRecord&) {
        EXPECT_TRUE(Main->Session.PollHeld());
        Main->ServerInfoTimerTimer();   // a tick while the box is open
        loadsInBox = Loads();
        Main->StopTimers(false);        // the stage watch stops the poll meanwhile
    });
    Fake.ScriptNext(fake::TService::Trading, "GetRootDemandInfo", fake::TScriptedReply::Result(false, "Нет связи", 1));
    const int lists = Calls("GetSaleDemands");
    emit A().btnInfoDemand->clicked();
    EXPECT_EQ(loadsInBox, 1);
    EXPECT_EQ(Calls("GetSaleDemands"), lists);
    EXPECT_FALSE(Main->Session.PollHeld());
    // The end of the load releases the hold but must not restart a timer that was stopped in the
    // meantime.
    EXPECT_FALSE(Main->ServerInfoTimer->isActive());
    // The handler refers to locals of this test, so it is taken off before they go.
    Boxes.SetOnShow({});
}

TEST_F(SaleDetailTest, APageThatShrinksBelowTheRowLoadsTheSameDemandOnce)
{
    emit A().btnInfoDemand->clicked();
    Select(15);
    const int before = Loads();
    Section->Edit([](fake::TFakeSectionData& d) {
        d.Lots.removeIf([](const fake::TFakeLot& l) { return l.DemandId < 7013 || l.DemandId > 7017; });
    });
    A().GetSaleDemands(true);
    EXPECT_EQ(G().Row(), 3);
    EXPECT_EQ(A().SelectedDemandId, 7015);
    // The information panel is open, so the changed page needs one reload. Rows touched while the
    // grid shrinks from 20 to 5 must add none.
    EXPECT_EQ(Loads(), before + 1);
    EXPECT_TRUE(LastRequest("GetRootDemandInfo").contains("ID_DEMAND=7015"));
    EXPECT_EQ(A().lblInfoNumLot->text(), "115");
}

TEST_F(SaleDetailTest, TheOtherPanelsGetTheRecordInTheirOrder)
{
    QWidget edit, buy, compare;
    A().SidePanels.Register(&compare);
    A().SidePanels.Register(&buy);
    A().SidePanels.Register(&edit);
    // Plain widgets and recording handlers take the place of the three panels, so the test sees
    // which handler gets the record, and for which row.
    A().Detail.sbPanelEditDemand = &edit;
    A().Detail.sbPanelBuyDemand = &buy;
    A().Detail.sbPanCompareDemands = &compare;
    QStringList filled;
    auto fill = [&](const char* name) {
        // name is captured by value because the returned handler outlives the call to fill; filled
        // is shared by reference, so all three write to one list in order.
        return [&filled, name](const TRecordFields& r, const QString&, int row) {
            filled << QString("%1 %2 %3").arg(name, r.Field(u"NUM_LOT")).arg(row);
        };
    };
    A().Detail.FillEditPanel = fill("edit");
    TPayConditionData buyPay;
    A().Detail.FillBuyPanel = [&, f = fill("buy")](const TRecordFields& r, const QString& text, int row) {
        f(r, text, row);
        buyPay = SaleDemands::PayConditionOf(r);
    };
    A().Detail.FillComparePanel = fill("compare");
    bool buyDue = false;
    // Decides after the load whether the buy panel takes the record. Row 3 is therefore loaded but
    // not filled in, which is why four loads give three entries.
    A().Detail.BuyPanelDue = [&](const TRecordFields&) { return buyDue; };

    A().SidePanels.Open(&edit, 300);
    Select(2);
    A().SidePanels.Open(&buy, 300);
    Select(3);   // not due: loaded, not filled
    buyDue = true;
    Select(4);
    A().SidePanels.Open(&compare, 300);
    Select(5);
    EXPECT_EQ(filled, (QStringList{"edit 102 2", "buy 104 4", "compare 105 5"}));
    EXPECT_EQ(Loads(), 4);
    EXPECT_EQ(Main->References->FGoodCuttingDetail.size(), 2);   // lot 105 has two works
    EXPECT_EQ(buyPay.Delay, 100);   // the exchange's terms of lot 104
    EXPECT_EQ(buyPay.DelayPeriod, 10);
    EXPECT_EQ(buyPay.Prepayment, 0);

    // A record with only the prepayment items shows the defaults for missing ones, and they
    // differ: Delay becomes 0, while DelayDays and DeliveryValue become -1.
    const TPayConditionData pay = SaleDemands::PayConditionOf(TResponseText::ReadSingle(
        QStringLiteral("PREPAYMENT_CUR=30") + US + "PREPAYMENT_DAY_CUR=5" + US + "USL_OPL=Аванс 30%#"));
    EXPECT_EQ(pay.DeliveryValue, -1);
    EXPECT_EQ(pay.Prepayment, 30);
    EXPECT_EQ(pay.PrepaymentDays, 5);
    EXPECT_EQ(pay.Delay, 0);
    EXPECT_EQ(pay.DelayDays, -1);
    EXPECT_EQ(pay.PayCondition, "Аванс 30%");
}

TEST_F(SaleDetailTest, AnIdOfZeroOrLessIsSelectedAndLoadsNothing)
{
    emit A().btnInfoDemand->clicked();
    const int before = Loads();
    // The information panel is open, so a valid id would load. Clearing leaves the blank row with
    // id -1, and selecting it must store that id without asking the exchange.
    A().ClearDemandsGrid();
    A().sgSaleDemandsSelectCell(TSaleDemandsArea::TSender::Grid, 1, 1);
    EXPECT_EQ(A().SelectedDemandId, -1);
    EXPECT_EQ(Loads(), before);
}

} // namespace
