// The own-demand list of the period-3 tab, the counter-demand lists and their detail views on
// the main window against the fake exchange: requests, paging, the error codes, the marks,
// the observed switch, and when a selection loads a detail.
#include "MainWindowFixture.h"

#include "client/common/UMainGoods.h"
#include "client/demands/UMainOwnDemands.h"
#include "client/common/UMainReferences.h"
#include "client/demands/UMainSaleDemands.h"
#include "client/common/UMisc.h"
#include "platform/PanelButton.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {

const QChar US(0x7F);

class OwnDemandsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // trader6 buys; ten lots are its own demands.
        SignInAs(QStringLiteral("trader6"));
        TSessionContext& s = Main->Session;
        s.CurPeriodType = 3;
        s.CurPeriodState = 3;
        s.TraderSide = 1;
        Fake.ClearCalls();
    }
    TOwnDemandsArea& A() { return *Main->OwnDemands; }
    TStringGrid& G() { return *A().sgSelfDemands; }
    TStringGrid& P3() { return *A().sgPer3CrossDemands; }
    TStringGrid& Q() { return *A().sgCrossDemands; }
    void AllLotsOwn()
    {
        Section->Edit([](fake::TFakeSectionData& d) {
            for (fake::TFakeLot& l : d.Lots)
                l.Owner = "trader6";
        });
    }
    void Poll()
    {
        {
            const QSignalBlocker block(Main->pageControl);
            Main->pageControl->setCurrentIndex(1);
        }
        Main->Session.StartupStep = 4;
        Main->ReloadVisibleTab();
    }
    // A user's selection in a grid: the focus first, as a click gives it.
    void UserSelect(TStringGrid& grid, int row)
    {
        Main->show();
        Main->activateWindow();
        {
            const QSignalBlocker block(Main->pageControl);
            Main->pageControl->setCurrentIndex(1);
        }
        A().panCrossPer3Demand->show();
        grid.setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(grid.hasFocus());
        grid.SetRow(row);
    }
};

TEST_F(OwnDemandsTest, OwnPageLoadsTheFirstDemandAndItsCounterDemands)
{
    A().GetSelfDemandsList(true);
    // Nothing on the screen yet: the whole list.
    EXPECT_EQ(LastRequest("GetSaleDemands"), S2(QStringLiteral("SELF_DEMAND=1") + US + "CUR_DEMAND=1" + US +
                                                "COUNT_DEMANDS=20#"));
    EXPECT_EQ(G().RowCount(), 11);
    EXPECT_EQ(A().rpPanNumSelfDemand->text(), "10");
    EXPECT_EQ(A().rpPanCurSelfDemand->text(), "1-20");
    EXPECT_EQ(G().Cells(1, 1), "101");
    EXPECT_EQ(G().Cells(1, 2), "106");
    EXPECT_FALSE(G().Cells(9, 1).isEmpty());
    EXPECT_TRUE(A().SelfDemandRows[1].bSelfDemand);
    EXPECT_TRUE(A().SelfDemandRows[1].bAlterDemand);   // 55 counter demands stand against lot 101

    // The first row's detail and its counter demands: 55 on the exchange, the first 40 shown.
    EXPECT_EQ(A().SelectedSelfDemandId, 7001);
    EXPECT_EQ(LastRequest("GetRootDemandInfo"), S2("ID_DEMAND=7001#"));
    EXPECT_EQ(LastRequest("GetBuyDemands"),
              S2(QStringLiteral("ID_DEMAND=7001") + US + "CUR_DEMAND=1" + US + "COUNT_DEMANDS=40#"));
    EXPECT_EQ(P3().RowCount(), 41);
    EXPECT_EQ(P3().Cells(0, 40), "40");
    EXPECT_EQ(P3().Objects(0, 1), 9101);
    EXPECT_EQ(P3().Cells(3, 1).size(), 8);
    EXPECT_EQ(A().lblSelf3NumLot->text(), "101");
    EXPECT_EQ(A().lblSelf3Finance->text(), "Собственные средства");
    EXPECT_EQ(A().sgSelf3RootGoods->Cells(1, 1), "Валка деревьев с обрезкой сучьев");
    // The counter list was loaded by the program: no counter demand went to the panel.
    EXPECT_EQ(Calls("GetCrossRootDemandInfo"), 0);

    // The same page again (101) changes nothing and loads no detail.
    Fake.ClearCalls();
    A().GetSelfDemandsList(true);
    EXPECT_EQ(G().RowCount(), 11);
    EXPECT_EQ(Calls("GetRootDemandInfo"), 0);
}

TEST_F(OwnDemandsTest, NextMovesTheCaptionAndThePollLoadsThePage)
{
    AllLotsOwn();
    A().GetSelfDemandsList(true);
    ASSERT_EQ(A().rpPanNumSelfDemand->text(), "47");
    Main->Session.Demand3Changed = true;
    Fake.ClearCalls();
    A().btnNextSelfLotClick();
    EXPECT_EQ(A().rpPanCurSelfDemand->text(), "21-40");
    EXPECT_FALSE(A().btnPreviousSelfLot->isHidden());
    EXPECT_FALSE(Main->Session.Demand3Changed);
    EXPECT_EQ(Calls("GetSaleDemands"), 0);
    EXPECT_EQ(G().Cells(1, 1), "101");   // the old page until the poll

    Poll();
    EXPECT_TRUE(LastRequest("GetSaleDemands").contains(QStringLiteral("CUR_DEMAND=21") + US));
    EXPECT_EQ(G().Cells(1, 1), "121");

    A().btnNextSelfLotClick();
    EXPECT_EQ(A().rpPanCurSelfDemand->text(), "41-47");
    EXPECT_TRUE(A().btnNextSelfLot->isHidden());

    // A new page size: the first page at once in the caption, loaded by the next poll.
    Fake.ClearCalls();
    A().cbDemands3Count->setCurrentText("30");
    EXPECT_EQ(A().rpPanCurSelfDemand->text(), "1-30");
    EXPECT_EQ(Main->Session.PageSize, 30);
    EXPECT_TRUE(A().btnPreviousSelfLot->isHidden());
    EXPECT_EQ(Calls("GetSaleDemands"), 0);
    Poll();
    EXPECT_TRUE(LastRequest("GetSaleDemands").endsWith(QStringLiteral("CUR_DEMAND=1") + US + "COUNT_DEMANDS=30#"));
    EXPECT_EQ(G().RowCount(), 31);
}

TEST_F(OwnDemandsTest, NoOwnDemandLeftShowsABlankRowThatSelectsNothing)
{
    AllLotsOwn();
    A().GetSelfDemandsList(true);
    A().btnNextSelfLotClick();
    Poll();
    ASSERT_EQ(Main->Session.SelfFirstRow, 21);
    Section->Edit([](fake::TFakeSectionData& d) {
        for (fake::TFakeLot& l : d.Lots)
            l.Owner = "demo";
    });
    Fake.ClearCalls();
    Poll();
    EXPECT_EQ(A().rpPanNumSelfDemand->text(), "0");
    EXPECT_EQ(A().rpPanCurSelfDemand->text(), "1-20");
    EXPECT_EQ(Main->Session.SelfFirstRow, 1);
    EXPECT_EQ(G().RowCount(), 2);
    EXPECT_TRUE(G().Cells(1, 1).isEmpty());
    EXPECT_EQ(G().Objects(0, 1), -1);
    EXPECT_EQ(A().SelfDemandRows[1].iDemand, -1);
    EXPECT_FALSE(A().SelfDemandRows[1].bSelfDemand);
    EXPECT_FALSE(A().SelfDemandRows[1].bAlterDemand);
    A().FDemand3Drawing = true;
    A().sgSelfDemandsSelectCell(TOwnDemandsArea::TSender::Grid, 1, 1);
    EXPECT_EQ(Calls("GetRootDemandInfo"), 0);
    EXPECT_EQ(Calls("GetBuyDemands"), 0);
}

TEST_F(OwnDemandsTest, QueueMarksTheCallersOwnCounterDemandsThatNameADemand)
{
    // trader5 looks at the queue of lot 106: its own counter demand is marked, the one with id 0 is not.
    Section->SetLoginOf([](const QString&) { return QStringLiteral("trader5"); });
    A().GetCrossDemandsList(7006);
    EXPECT_EQ(LastRequest("GetBuyDemands"),
              S2(QStringLiteral("ID_DEMAND=7006") + US + "CUR_DEMAND=1" + US + "COUNT_DEMANDS=40#"));
    ASSERT_EQ(Q().RowCount(), 5);
    EXPECT_TRUE(OwnDemands::CrossRowMarked(A().CrossDemandRows[1]));
    EXPECT_FALSE(OwnDemands::CrossRowMarked(A().CrossDemandRows[3]));
    EXPECT_EQ(A().CrossDemandRows[2].iDemand, 0);
    EXPECT_TRUE(A().CrossDemandRows[2].bAlterDemand);
    EXPECT_FALSE(OwnDemands::CrossRowMarked(A().CrossDemandRows[2]));
    // The current row's counter demand is shown.
    EXPECT_EQ(LastRequest("GetCrossRootDemandInfo"), S2("ID_DEMAND=9158#"));
    EXPECT_EQ(A().lblCrossNumLot->text(), "106");
    EXPECT_EQ(A().meCrossAddInfo->toPlainText(), "Встречное предложение");
    EXPECT_EQ(A().sgCrossRootGoods->RowCount(), 4);

    // 55 counter demands: the first 40.
    A().GetCrossDemandsList(7001);
    EXPECT_EQ(Q().RowCount(), 41);
    // A demand without counter demands empties the queue and its panel.
    Fake.ClearCalls();
    A().GetCrossDemandsList(7003);
    EXPECT_EQ(Q().RowCount(), 2);
    EXPECT_EQ(A().CrossDemandRows[1].iDemand, -1);
    EXPECT_TRUE(A().lblCrossNumLot->text().isEmpty());
    EXPECT_TRUE(A().meCrossAddInfo->toPlainText().isEmpty());
    A().FCrossDemandDrawing = true;
    A().sgCrossDemandsSelectCell(TOwnDemandsArea::TSender::Grid, 1, 1);
    EXPECT_EQ(Calls("GetCrossRootDemandInfo"), 0);

    // A success without records leaves the blank row too.
    A().GetCrossDemandsList(7001);
    Fake.ScriptNext(fake::TService::Trading, "GetBuyDemands", fake::TScriptedReply::Result(true, {}, 0, {}, 0, 0));
    EXPECT_FALSE(A().GetPer3CrossDemandsList(7001));
    Fake.ScriptNext(fake::TService::Trading, "GetBuyDemands", fake::TScriptedReply::Result(true, {}, 0, {}, 3, 5));
    A().GetCrossDemandsList(7001);
    EXPECT_EQ(Q().RowCount(), 2);
    EXPECT_EQ(A().CrossDemandRows[1].iDemand, -1);
    EXPECT_EQ(P3().RowCount(), 2);
    EXPECT_EQ(P3().Objects(0, 1), -1);

    // The queue shows the 40 its request asked for, whatever the reply sends and claims.
    const QString many = (QStringLiteral("ID_DEMAND=9") + US + "LOT_VALUE=1#").repeated(55);
    Fake.ScriptNext(fake::TService::Trading, "GetBuyDemands",
                    fake::TScriptedReply::Result(true, {}, 0, many, 55, 1000000));
    A().GetCrossDemandsList(7001);
    EXPECT_EQ(Q().RowCount(), 41);
    EXPECT_EQ(A().CrossDemandRows[40].iDemand, 9);
}

TEST_F(OwnDemandsTest, ObservedSwitchSendsTheSignOfTheRowAndReloads)
{
    TSaleDemandsArea& sale = *Main->SaleDemands;
    sale.GetSaleDemands(true);
    sale.sgSaleDemands->SetRow(4);   // lot 104, observed by trader6
    ASSERT_TRUE(sale.SaleDemandRows[4].bObserved);
    Fake.ClearCalls();
    emit sale.btnSetObserved->clicked();
    EXPECT_EQ(LastRequest("SetObservedDemand"),
              QStringLiteral("ID_SESSION=17") + US + "ID_DEMAND=7004" + US + "ADD_DEL_SIGN=2" + US);
    EXPECT_FALSE(Section->Data().Lots[3].Observers.contains("trader6"));
    EXPECT_EQ(Calls("GetSaleDemands"), 1);
    EXPECT_FALSE(sale.SaleDemandRows[4].bObserved);
    EXPECT_EQ(Status(), "Заявка убрана из наблюдаемых");
    EXPECT_EQ(Boxes.Count(), 0);

    // Refused: the text in a box as well; the list is reloaded all the same.
    Fake.ScriptNext(fake::TService::Trading, "SetObservedDemand", fake::TScriptedReply::Result(false, "Лот снят с торгов", 0));
    emit sale.btnSetObserved->clicked();
    EXPECT_EQ(Boxes.Last().Text, "Лот снят с торгов");
    EXPECT_EQ(Boxes.Last().Caption, "Varnelgrove");
    EXPECT_EQ(Calls("GetSaleDemands"), 2);

    // An exception: its box, no reload.
    Fake.ScriptNext(fake::TService::Trading, "SetObservedDemand", fake::TScriptedReply::Fault("Внутренняя ошибка сервера"));
    emit sale.btnSetObserved->clicked();
    EXPECT_EQ(Calls("GetSaleDemands"), 2);

    // The blank row of an empty list sends nothing.
    sale.ClearDemandsGrid();
    Fake.ClearCalls();
    emit sale.btnSetObserved->clicked();
    EXPECT_EQ(Calls("SetObservedDemand"), 0);
}

TEST_F(OwnDemandsTest, SelectionLoadsOnlyAnotherDemandOrWhenForcedAndKeepsAStoppedPoll)
{
    A().GetSelfDemandsList(true);
    Fake.ClearCalls();
    A().sgSelfDemandsSelectCell(TOwnDemandsArea::TSender::Grid, 1, 1);
    EXPECT_EQ(Calls("GetRootDemandInfo"), 0);
    A().FDemand3Drawing = true;
    A().sgSelfDemandsSelectCell(TOwnDemandsArea::TSender::Grid, 1, 1);
    EXPECT_EQ(Calls("GetRootDemandInfo"), 1);
    EXPECT_FALSE(A().FDemand3Drawing);

    // Refused: status line and box; the same row tries again.
    Fake.ScriptNext(fake::TService::Trading, "GetRootDemandInfo", fake::TScriptedReply::Result(false, "Заявка снята", 0));
    Main->ServerInfoTimer->stop();
    G().SetRow(2);
    EXPECT_EQ(Boxes.Last().Text, "Заявка снята");
    EXPECT_EQ(Status(), "Заявка снята");
    EXPECT_EQ(A().SelectedSelfDemandId, 7006);
    EXPECT_TRUE(A().FDemand3Drawing);
    EXPECT_FALSE(Main->Session.PollHeld());
    EXPECT_FALSE(Main->ServerInfoTimer->isActive());   // a stopped poll stays stopped
    Fake.ClearCalls();
    A().sgSelfDemandsSelectCell(TOwnDemandsArea::TSender::Grid, 1, 2);
    EXPECT_EQ(Calls("GetRootDemandInfo"), 1);
    EXPECT_EQ(A().lblSelf3NumLot->text(), "106");

    // An exception: its box; the poll is released.
    Fake.ScriptNext(fake::TService::Trading, "GetRootDemandInfo", fake::TScriptedReply::Fault("Внутренняя ошибка сервера"));
    G().SetRow(3);
    EXPECT_FALSE(Main->Session.PollHeld());
    EXPECT_TRUE(A().FDemand3Drawing);
}

TEST_F(OwnDemandsTest, UnsentAnswerSurvivesAPollUnlessTheListHasTheFocus)
{
    A().GetSelfDemandsList(true);
    Main->Session.Demand3Changed = true;
    Section->Edit([](fake::TFakeSectionData& d) { d.Lots[0].Price = "1.00"; });
    Fake.ClearCalls();
    A().GetSelfDemandsList(true);
    EXPECT_EQ(Calls("GetSaleDemands"), 1);
    EXPECT_EQ(Calls("GetRootDemandInfo"), 0);
    EXPECT_TRUE(Main->Session.Demand3Changed);

    UserSelect(G(), 1);
    Section->Edit([](fake::TFakeSectionData& d) { d.Lots[0].Price = "2.00"; });
    Main->Session.Demand3Changed = true;
    A().GetSelfDemandsList(true);
    EXPECT_EQ(Calls("GetRootDemandInfo"), 1);
    EXPECT_FALSE(Main->Session.Demand3Changed);
}

TEST_F(OwnDemandsTest, CounterDemandReachesThePanelOnlyFromTheUsersSelection)
{
    TRecordFields counter, own;
    QString sellerAct;
    int fills = 0;
    A().FillPer3FromCounter = [&](const TRecordFields& c, const TRecordFields& o, const QString& act) {
        counter = c;
        own = o;
        sellerAct = act;
        ++fills;
    };
    QList<bool> marks;
    A().ShowPer3CrossMark = [&](bool shown) { marks.append(shown); };
    A().GetSelfDemandsList(true);
    G().SetRow(2);   // lot 106: four counter demands
    ASSERT_EQ(P3().RowCount(), 5);
    Fake.ClearCalls();
    P3().SetRow(4);   // by the program: nothing
    EXPECT_EQ(Calls("GetCrossRootDemandInfo"), 0);
    EXPECT_EQ(fills, 0);

    marks.clear();
    UserSelect(P3(), 3);
    EXPECT_EQ(LastRequest("GetCrossRootDemandInfo"), S2("ID_DEMAND=9159#"));
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(counter.Field(u"ACT"), "10");
    EXPECT_EQ(own.Field(u"NUM_LOT"), "106");
    EXPECT_EQ(sellerAct, "20");
    EXPECT_EQ(marks, QList<bool>{true});

    // The row with id 0: the mark, no load.
    Fake.ClearCalls();
    P3().SetRow(2);
    EXPECT_EQ(Calls("GetCrossRootDemandInfo"), 0);

    // The user's selection of another own demand empties its counter list first.
    Fake.ScriptNext(fake::TService::Trading, "GetBuyDemands", fake::TScriptedReply::Result(false, "Сервис занят", 3));
    UserSelect(G(), 1);
    EXPECT_EQ(P3().RowCount(), 2);
    EXPECT_EQ(P3().Objects(0, 1), -1);
}

TEST_F(OwnDemandsTest, CounterPaneOpensWithTheOwnDemandReloaded)
{
    A().GetSelfDemandsList(true);
    Main->show();
    Fake.ClearCalls();
    Main->Session.Demand3Changed = true;
    A().btnCross3InfoDemandClick();
    EXPECT_FALSE(A().panCrossPer3Demand->isHidden());
    EXPECT_EQ(A().btnCross3InfoDemand->Caption(), "Встречные / Скрыть");
    EXPECT_EQ(Calls("GetRootDemandInfo"), 1);
    EXPECT_EQ(Calls("GetCrossRootDemandInfo"), 0);
    EXPECT_EQ(P3().Row(), 1);
    // The list was emptied before the load and the page sent last time was the same: asked
    // for as a whole, it is not left empty by an "unchanged" answer.
    EXPECT_EQ(Calls("GetBuyDemands"), 1);
    EXPECT_FALSE(LastRequest("GetBuyDemands").contains("UPDATE=1"));
    EXPECT_EQ(P3().RowCount(), 41);
    EXPECT_EQ(P3().Objects(0, 1), 9101);
    A().btnCross3InfoDemandClick();
    EXPECT_TRUE(A().panCrossPer3Demand->isHidden());
    EXPECT_EQ(A().btnCross3InfoDemand->Caption(), "Встречные заявки");
}

} // namespace
