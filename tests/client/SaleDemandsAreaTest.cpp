// The sale-demand list on the main window against the fake exchange's lots: pages, paging,
// filters, the reselection of the selected demand, the poll's reload and the error codes.
#include "SaleDemandsFixture.h"

#include "client/common/UMainReferences.h"
#include "client/demands/UMainSaleDemands.h"
#include "client/common/UMisc.h"
#include "client/common/ViewByRolePeriod.h"
#include "platform/PanelButton.h"

#include <QListWidget>
#include <QScrollArea>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

namespace {

// A request or reply is a run of KEY=value items split by this character, with '#' closing each
// record. The scripted pages below are joined by hand with the same two separators that RequestHas
// splits on.
const QChar US(0x7F);

// Starts each test with zeroed call counts and one known session. A test then drives the list
// through GetSaleDemands, the buttons or a click, and compares two sides: the request the fake
// exchange recorded and what the window shows.
class SaleDemandsTest : public SaleDemandsFixture {
protected:
    void SetUp() override
    {
        SaleDemandsFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so the result has
        // to be asked for here. Without the check the lines below would go on using a Main that
        // may not have been made.
        if (HasFatalFailure())
            return;
        // Type 2 with state 3 is the combination in which bids may be entered and the lot times
        // run. Tests that need a paused or another period change these fields and then click or
        // reload.
        TSessionContext& s = Main->Session;
        s.CurPeriodType = 2;
        s.CurPeriodState = 3;
        s.TraderSide = 2;
        A().FillDemandFilter(5, 2);
        // A load copies this text into lblRefreshTime, which the first test compares.
        Main->lbExchangeTime->setText("10:00:00");
        // Drops the calls made during set-up, so that Loads() and LastRequest see only what the
        // test itself causes.
        Fake.ClearCalls();
    }

    // Takes off the header row. An emptied list keeps one blank row under the header, so this
    // gives 1 for it, not 0; the tests of an empty list check RowCount() == 2 instead.
    int Rows() { return G().RowCount() - 1; }
    // The corrected kind is served by a different method, so a load of the list is counted
    // whichever of the two was called.
    int Loads() { return Calls("GetSaleDemands") + Calls("GetCorrectedDemands"); }
    QString Request() { return LastRequest("GetSaleDemands"); }
    // Compares whole items, not substrings: "CUR_DEMAND=1" must not be found in "CUR_DEMAND=121".
    // It looks at the last GetSaleDemands request only; a GetCorrectedDemands request has to be
    // read through LastRequest.
    bool RequestHas(const QString& item) { return Request().split(QRegularExpression("[\\x7F#]")).contains(item); }
    QString Caption() { return A().rpPanCurDemand->text(); }
    void KeepLots(const std::function<bool(const fake::TFakeLot&)>& keep)
    {
        // keep names the lots that stay, hence the negation for removeIf. Only the exchange's data
        // changes here; the window learns of it at the next load.
        Section->Edit([&](fake::TFakeSectionData& d) { d.Lots.removeIf([&](const fake::TFakeLot& l) { return !keep(l); }); });
    }
    // A user's click on a data row (a move by the program where the row is out of sight).
    void Click(int row)
    {
        // Showing the window lays the grid out, so that a row has a place on the screen to be
        // clicked.
        Main->show();
        ClickRow(row);
    }
};

TEST_F(SaleDemandsTest, FirstPageAndPagingOverFortySevenLots)
{
    A().GetSaleDemands(true);
    EXPECT_EQ(Rows(), 20);
    EXPECT_EQ(A().rpPanNumDemand->text(), "47");
    EXPECT_EQ(Caption(), "1-20");
    EXPECT_TRUE(A().btnPreviousLot->isHidden());
    EXPECT_FALSE(A().btnNextLot->isHidden());
    // Cells takes the column first and then the row. In the fake's data the n-th lot has number
    // 100 + n and id 7000 + n, so row 1 of the first page is lot 101 with id 7001.
    EXPECT_EQ(G().Cells(1, 1), "101");
    EXPECT_EQ(A().lblRefreshTime->text(), "10:00:00");
    EXPECT_EQ(A().SelectedDemandId, 7001);   // the first row is selected after the load
    EXPECT_FALSE(RequestHas("UPDATE=1"));   // nothing on the screen yet: the whole list
    EXPECT_TRUE(RequestHas("CUR_DEMAND=1"));
    EXPECT_TRUE(RequestHas("COUNT_DEMANDS=20"));

    struct Step {
        TPanelButton* button;
        const char* caption;
        const char* first;
        int rows;
        bool previous, next;
    };
    // With 47 lots and pages of 20 the starts go 21, 41, 21, 1, and the last page has 47 - 40 = 7
    // rows. The fifth step stays at 1 instead of going below it.
    const Step steps[] = {
        {A().btnNextLot, "21-40", "CUR_DEMAND=21", 20, true, true},
        {A().btnNextLot, "41-47", "CUR_DEMAND=41", 7, true, false},
        {A().btnPreviousLot, "21-40", "CUR_DEMAND=21", 20, true, true},
        {A().btnPreviousLot, "1-20", "CUR_DEMAND=1", 20, false, true},
        {A().btnPreviousLot, "1-20", "CUR_DEMAND=1", 20, false, true},   // the first page reloads
    };
    for (const Step& s : steps) {
        const int before = Loads();
        // Both flags are raised before every step, so that the check at its end proves that
        // turning a page drops the trader's unsaved entries. A reload of the same page treats them
        // differently, as the reselection test shows.
        Main->Session.BuyDemandChanged = Main->Session.EditDemandChanged = true;
        // The signal is emitted directly because the last step uses btnPreviousLot while it is
        // hidden, where a mouse click could not reach it.
        emit s.button->clicked();
        EXPECT_EQ(Loads(), before + 1) << s.caption;
        EXPECT_EQ(Caption(), s.caption);
        EXPECT_TRUE(RequestHas(QString::fromLatin1(s.first))) << Request().toStdString();
        EXPECT_EQ(Rows(), s.rows);
        EXPECT_EQ(A().btnPreviousLot->isHidden(), !s.previous) << s.caption;
        EXPECT_EQ(A().btnNextLot->isHidden(), !s.next) << s.caption;
        EXPECT_FALSE(Main->Session.BuyDemandChanged || Main->Session.EditDemandChanged);
    }

    // A page size for every list, and the first page again.
    emit A().btnNextLot->clicked();
    // The list stands on the second page here, so the return to row 1 is a real change. Choosing
    // the text loads at once through the combo's own signal, with the new size: 1-40.
    A().cbDemandsCount->setCurrentText("40");
    EXPECT_EQ(Main->Session.PageSize, 40);
    EXPECT_EQ(Caption(), "1-40");
    EXPECT_TRUE(RequestHas("COUNT_DEMANDS=40"));
    EXPECT_TRUE(RequestHas("CUR_DEMAND=1"));
    EXPECT_EQ(Rows(), 40);
}

TEST_F(SaleDemandsTest, PageKeysTurnPagesAtTheEdges)
{
    A().GetSaleDemands(true);
    G().setFocus();
    // Row 20 is the last row of a full page, so Page Down asks for the page starting at 1 + 20 =
    // 21. From row 5, at the end of this test, the same key loads nothing.
    G().SetRow(20);
    QTest::keyClick(&G(), Qt::Key_PageDown);
    EXPECT_EQ(Caption(), "21-40");
    EXPECT_TRUE(RequestHas("CUR_DEMAND=21"));
    G().SetRow(1);
    QTest::keyClick(&G(), Qt::Key_PageUp);
    EXPECT_EQ(Caption(), "1-20");
    // The caption reads "1-20" before and after, so only the number of loads can show that Page Up
    // on the first page asked again.
    const int before = Loads();
    G().SetRow(1);
    QTest::keyClick(&G(), Qt::Key_PageUp);   // first page: reloaded
    EXPECT_EQ(Loads(), before + 1);
    G().SetRow(5);
    QTest::keyClick(&G(), Qt::Key_PageDown);   // not on the last row: the grid moves only
    EXPECT_EQ(Loads(), before + 1);
}

TEST_F(SaleDemandsTest, TextFilterKeepsThePageAndAChangeOfKindStartsAgain)
{
    A().GetSaleDemands(true);
    emit A().btnNextLot->clicked();
    // Filter cells go out under names chosen by column: column 1 as NAME_GOOD, column 8 as
    // LOCATION.
    A().sgSaleFilter->SetCells(1, "Услуги");
    A().sgSaleFilter->SetCells(8, "Двинское");
    Main->Session.BuyDemandChanged = true;
    emit A().btnSetFilter->clicked();
    EXPECT_FALSE(Main->Session.BuyDemandChanged);
    EXPECT_TRUE(RequestHas("NAME_GOOD=Услуги"));
    EXPECT_TRUE(RequestHas("LOCATION=Двинское"));
    // Applying text keeps the start row of the page, 21, while a change of kind further down goes
    // back to 1.
    EXPECT_TRUE(RequestHas("CUR_DEMAND=21"));
    EXPECT_EQ(Caption(), "21-40");

    // Enter in the filter row applies it too.
    A().sgSaleFilter->SetCells(8, "");
    // The key goes to the cell's own editor, where a user would press it. The previous request
    // carried LOCATION, so its absence proves that a new request went out and that an empty cell
    // adds no such item.
    QTest::keyClick(A().sgSaleFilter->Editor(8), Qt::Key_Return);
    EXPECT_FALSE(RequestHas("LOCATION=Двинское"));

    A().cbDemandFilter->setCurrentText("Наблюдаемые");
    EXPECT_TRUE(RequestHas("OBSERVED_DEMANDS=1"));
    EXPECT_TRUE(RequestHas("CUR_DEMAND=1"));
    // Searches the raw request, since RequestHas would overlook NAME_GOOD sent with an empty or
    // different value. A new kind must clear the filter row on the screen as well as in the
    // request.
    EXPECT_FALSE(Request().contains("NAME_GOOD"));
    EXPECT_EQ(A().sgSaleFilter->Cells(1), "");
    EXPECT_EQ(Caption(), "1-20");
    // That is 104, 109 and so on up to 144: nine of the 47 lots.
    EXPECT_EQ(A().rpPanNumDemand->text(), "9");   // trader5 observes every fifth lot from 104
    EXPECT_EQ(Main->pageControl->currentIndex(), 0);

    A().cbCertificateFilter->setCurrentIndex(2);
    EXPECT_TRUE(RequestHas("CERTIFICATE=2"));
    // Counted for this method alone, because Loads() would rise by one even if the kind had gone
    // to GetSaleDemands.
    const int corrected = Calls("GetCorrectedDemands");
    A().cbDemandFilter->setCurrentText("Скорректированные");
    EXPECT_EQ(Calls("GetCorrectedDemands"), corrected + 1);
    EXPECT_FALSE(LastRequest("GetCorrectedDemands").contains("SELF_DEMAND"));

    // Filling the kinds loads nothing and keeps no old item.
    const int loads = Loads();
    // The kind chosen before is "Скорректированные". Refilling replaces it by "Все", and that
    // change of the current item must not start a load as a user's choice does.
    A().FillDemandFilter(7, 1);
    EXPECT_EQ(Loads(), loads);
    EXPECT_EQ(A().cbDemandFilter->count(), 2);
    EXPECT_EQ(A().cbDemandFilter->currentText(), "Все");
}

TEST_F(SaleDemandsTest, APageReselectsTheSelectedDemandWhereverItMoved)
{
    A().GetSaleDemands(true);
    Click(5);
    EXPECT_EQ(A().SelectedDemandId, 7005);
    // Both flags are raised once and then followed through two reloads: an unchanged one, which
    // must keep them, and a changed one, which drops only the correction flag.
    Main->Session.BuyDemandChanged = Main->Session.EditDemandChanged = true;
    A().GetSaleDemands(true);   // nothing moved
    EXPECT_EQ(G().Row(), 5);
    EXPECT_TRUE(Main->Session.EditDemandChanged);

    // Taking out 7002, which stands above the selection, moves 7005 from row 5 to row 4. The
    // selection is found again by demand id, so it must follow to row 4 and not stay on row 5, now
    // 7006.
    KeepLots([](const fake::TFakeLot& l) { return l.DemandId != 7002; });
    A().GetSaleDemands(true);
    EXPECT_EQ(G().Row(), 4);
    EXPECT_EQ(A().SelectedDemandId, 7005);
    // SaleDemandRows is indexed by grid row, with index 0 standing for the header, so the record
    // of row 4 is at index 4.
    EXPECT_EQ(A().SaleDemandRows[4].iDemand, 7005);
    EXPECT_FALSE(Main->Session.EditDemandChanged);   // the correction panel follows the service
    EXPECT_TRUE(Main->Session.BuyDemandChanged);     // the buy panel keeps the trader's entries
}

TEST_F(SaleDemandsTest, APageThatShrinksBelowTheCurrentRowKeepsTheSameDemand)
{
    A().GetSaleDemands(true);
    Click(15);
    EXPECT_EQ(A().SelectedDemandId, 7015);
    Main->Session.BuyDemandChanged = true;
    // Leaves 7013 to 7017 as rows 1 to 5. The old row 15 no longer exists, and 7015 is now the
    // third row.
    KeepLots([](const fake::TFakeLot& l) { return l.DemandId >= 7013 && l.DemandId <= 7017; });
    A().GetSaleDemands(true);
    EXPECT_EQ(Rows(), 5);
    EXPECT_EQ(G().Row(), 3);
    EXPECT_EQ(A().SelectedDemandId, 7015);
    EXPECT_TRUE(Main->Session.BuyDemandChanged);
    // Rows that the grid passes through while it shrinks must not each ask for their record.
    EXPECT_LE(Calls("GetRootDemandInfo"), 1);
}

TEST_F(SaleDemandsTest, AVanishedSelectionGoesToTheRowAtTheSamePlace)
{
    A().GetSaleDemands(true);
    emit A().btnNextLot->clicked();
    emit A().btnNextLot->clicked();
    // Two pages on the list shows 41-47, so row 7 is lot 40 + 7 = 47, the last of all.
    Click(7);
    EXPECT_EQ(A().SelectedDemandId, 7047);
    KeepLots([](const fake::TFakeLot& l) { return l.DemandId != 7047; });
    // The id is gone, so the row number decides. Only 46 lots are left, the page has six rows, and
    // row 7 falls back to the last one: 7040 + 6 = 7046.
    A().GetSaleDemands(true);
    EXPECT_EQ(Rows(), 6);
    EXPECT_EQ(G().Row(), 6);
    EXPECT_EQ(A().SelectedDemandId, 7046);
}

TEST_F(SaleDemandsTest, AnUnchangedListIsLeftAsShown)
{
    A().GetSaleDemands(true);
    // A text the exchange never sends marks the row. It survives only if the client writes no
    // cells, and an unchanged reply must do just that.
    G().SetCells(2, 1, "как показано");
    // Emptied first, so that an empty status afterwards shows that code 101 is not reported as an
    // error.
    Main->ShowStatus(QString());
    A().GetSaleDemands(true);   // the fake answers 101
    EXPECT_EQ(G().Cells(2, 1), "как показано");
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(Rows(), 20);

    // One changed price is enough for a whole new page: the marker is overwritten, and "99.5"
    // appears with two decimals in column 10.
    Section->Edit([](fake::TFakeSectionData& d) { d.Lots[0].Price = "99.5"; });
    A().GetSaleDemands(true);
    EXPECT_EQ(G().Cells(10, 1), "99.50");
    EXPECT_NE(G().Cells(2, 1), "как показано");
}

TEST_F(SaleDemandsTest, NoDemandsEmptiesTheListAndClosesTheOpenPanel)
{
    A().GetSaleDemands(true);
    emit A().btnNextLot->clicked();
    QWidget panel;
    int closed = 0;
    // A panel that counts how often it is closed. Its handler has to set the width to 0 itself,
    // after which IsOpen is expected to answer false.
    A().SidePanels.Register(&panel, [&] {
        ++closed;
        A().SidePanels.SetWidth(&panel, 0);
    });
    A().SidePanels.Open(&panel, 300);
    // Old texts for the current lot, put there to show that emptying the list wipes them.
    Main->lbCurLot->setText("121");
    Main->lbCurLotTime->setText("00:10:00");

    A().sgSaleFilter->SetCells(0, "999");
    Main->ShowStatus(QString());
    emit A().btnSetFilter->clicked();   // the fake answers 6
    EXPECT_EQ(A().rpPanNumDemand->text(), "0");
    // The caption and the next button stay as for a first page although there are no rows, and the
    // start row goes back from 21 to 1.
    EXPECT_EQ(Caption(), "1-20");
    EXPECT_EQ(Main->Session.SaleFirstRow, 1);
    EXPECT_TRUE(A().btnPreviousLot->isHidden());
    EXPECT_FALSE(A().btnNextLot->isHidden());
    EXPECT_EQ(Main->lbCurLot->text(), "");
    EXPECT_EQ(Main->lbCurLotTime->text(), "");
    EXPECT_EQ(G().RowCount(), 2);
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(G().Cells(c, 1), "");
    // An id of -1 marks a row without a demand, both in the grid's object and in SaleDemandRows.
    // Code that takes an id from a row has to expect it.
    EXPECT_EQ(G().Objects(0, 1), -1);
    EXPECT_EQ(A().SaleDemandRows[1].iDemand, -1);
    for (TPanelButton* b : {A().btnCompareDemands, A().btnInfoDemand, A().btnCrossDemand, A().btnAddDemand,
                            A().btnAddAlterDemand, A().btnEditDemand, A().btnSetObserved})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(A().SidePanels.IsOpen(&panel));
    // Code 6 is an ordinary answer for an empty list and leaves the status line blank, unlike the
    // refusal with code 3 tested further down.
    EXPECT_EQ(Status(), "");

    // The total reads "0": the paging buttons load nothing.
    const int loads = Loads();
    emit A().btnNextLot->clicked();
    emit A().btnPreviousLot->clicked();
    EXPECT_EQ(Loads(), loads);

    // A page of no records is no empty list: the buttons come back, the panels stay.
    A().SidePanels.Open(&panel, 300);
    // A successful reply with a total of 5 but no records. Only code 6 closes the panels; here the
    // information button works again, while btnAddDemand stays off because the blank row has no
    // demand to bid on.
    Fake.ScriptNext(fake::TService::Trading, "GetSaleDemands", fake::TScriptedReply::Result(true, {}, 0, {}, 5, 0));
    A().GetSaleDemands(true);
    EXPECT_EQ(A().rpPanNumDemand->text(), "5");
    EXPECT_TRUE(A().btnInfoDemand->isEnabled());
    EXPECT_FALSE(A().btnAddDemand->isEnabled());
    EXPECT_EQ(G().RowCount(), 2);
    EXPECT_TRUE(A().SidePanels.IsOpen(&panel));
    EXPECT_EQ(closed, 1);
}

// A second sign-in of the same trader (another session) gets the list at its first load.
TEST_F(SaleDemandsTest, AnotherSessionOfTheSameTraderGetsItsFirstPage)
{
    A().GetSaleDemands(true);
    ASSERT_EQ(Rows(), 20);
    // The fake exchange keeps running while a new client signs in as the same trader. If
    // "unchanged" were judged by trader instead of by session, this client would get no page and
    // stay empty.
    NewMain(5);
    Main->Session.AccountKey = QStringLiteral("KEY-2");
    Main->Session.CurPeriodType = 2;
    Main->Session.CurPeriodState = 3;
    Main->Session.TraderSide = 2;
    A().FillDemandFilter(5, 2);
    A().GetSaleDemands(true);
    EXPECT_EQ(Rows(), 20);
    EXPECT_EQ(A().rpPanNumDemand->text(), "47");
}

TEST_F(SaleDemandsTest, OtherRefusalsAndFaultsLeaveThePage)
{
    A().GetSaleDemands(true);
    // Remembered to show that a failed load leaves the old rows in place.
    const QString lot = G().Cells(1, 3);
    // A refusal puts its text on the status line and opens no box; the fault scripted next opens
    // one. Neither touches the rows.
    Fake.ScriptNext(fake::TService::Trading, "GetSaleDemands", fake::TScriptedReply::Result(false, "Сервис занят", 3));
    A().GetSaleDemands(true);
    EXPECT_EQ(Status(), "Сервис занят");
    EXPECT_EQ(G().Cells(1, 3), lot);
    EXPECT_EQ(Boxes.Count(), 0);

    Fake.ScriptNext(fake::TService::Trading, "GetSaleDemands", fake::TScriptedReply::Fault("Внутренняя ошибка сервера"));
    A().GetSaleDemands(true);
    EXPECT_EQ(Boxes.Count(), 1);
    EXPECT_TRUE(Boxes.Last().Text.contains("Внутренняя ошибка сервера")) << Boxes.Last().Text.toStdString();
    EXPECT_EQ(Rows(), 20);
}

TEST_F(SaleDemandsTest, ASkippedRecordLeavesABlankRowAndTheCountIsWhatArrived)
{
    A().GetSaleDemands(true);
    // Row 2 must have held text before, or finding it blank later would prove nothing.
    ASSERT_FALSE(G().Cells(2, 2).isEmpty());
    // The middle record has id -1. It is skipped but keeps its row, so 7003 still lands in row 3.
    // The reply claims 20 records while three arrived, and three rows are made.
    const QString page = QStringLiteral("ID_DEMAND=7001") + US + "NUM_LOT=101#" + "ID_DEMAND=-1" + US +
                         "NUM_LOT=102#" + "ID_DEMAND=7003" + US + "NUM_LOT=103" + US + "SELF_DEMAND=1#";
    Fake.ScriptNext(fake::TService::Trading, "GetSaleDemands", fake::TScriptedReply::Result(true, {}, 0, page, 47, 20));
    A().GetSaleDemands(true);
    EXPECT_EQ(Rows(), 3);
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(G().Cells(c, 2), "") << c;
    EXPECT_EQ(A().SaleDemandRows[2].iDemand, -1);
    EXPECT_FALSE(A().SaleDemandRows[2].bBuying);
    EXPECT_EQ(A().SaleDemandRows[3].iDemand, 7003);
    EXPECT_TRUE(A().SaleDemandRows[3].bSelfDemand);
    // Three rows and the unused index 0.
    EXPECT_EQ(A().SaleDemandRows.Count(), 4);

    // A reply of more records than the page asked for, claiming a million: the page asked.
    QString many;
    // Ids 8000 to 8044, followed by 100000 empty records and a claimed count of a million. The
    // page size must limit the rows, not the reply: row 20 holds 8000 + 19 = 8019 and nothing
    // follows it.
    for (int i = 0; i < 45; ++i)
        many += "ID_DEMAND=" + QString::number(8000 + i) + US + "NUM_LOT=" + QString::number(i) + u'#';
    Fake.ScriptNext(fake::TService::Trading, "GetSaleDemands",
                    fake::TScriptedReply::Result(true, {}, 0, many + QString(100000, u'#'), 47, 1000000));
    A().GetSaleDemands(true);
    EXPECT_TRUE(RequestHas("COUNT_DEMANDS=20"));
    EXPECT_EQ(Rows(), 20);
    EXPECT_EQ(A().SaleDemandRows[20].iDemand, 8019);
}

TEST_F(SaleDemandsTest, ThePollReloadsTheListAndCountsItsTimesDown)
{
    // Below step 4 the poll must not ask for the list; it only blanks it. From step 4 the same
    // call loads.
    Main->Session.StartupStep = 3;
    Main->ReloadVisibleTab();   // before the start-up ends: emptied
    EXPECT_EQ(Loads(), 0);
    EXPECT_EQ(G().RowCount(), 2);
    Main->Session.StartupStep = 4;
    Main->ReloadVisibleTab();
    EXPECT_EQ(Loads(), 1);
    EXPECT_FALSE(RequestHas("UPDATE=1"));   // emptied by the client: the whole list
    Main->ReloadVisibleTab();
    // UPDATE=1 may be sent only while a list from the exchange is on the screen, because
    // "unchanged" would leave an emptied grid blank.
    EXPECT_TRUE(RequestHas("UPDATE=1"));
    EXPECT_EQ(Rows(), 20);

    // Lot 102 has one bid.
    G().SetRow(2);
    const QString before = G().Cells(11, 2);
    EXPECT_EQ(before, "1/00:06:07");
    // The tick is called by hand, so the test waits for no clock. One tick takes one second off,
    // 00:06:07 to 00:06:06, keeps the bid count before the slash, and repeats the selected row's
    // time in the labels.
    Main->UpdateTimeDemandTimerTimer();
    EXPECT_EQ(G().Cells(11, 2), "1/00:06:06");
    EXPECT_EQ(Main->lbCurLot->text(), "102");
    EXPECT_EQ(Main->lbCurLotTime->text(), "1/00:06:06");
    Main->Session.CurPeriodState = 2;   // paused: the times stand
    Main->UpdateTimeDemandTimerTimer();
    EXPECT_EQ(G().Cells(11, 2), "1/00:06:06");
}

TEST_F(SaleDemandsTest, SelectionEnablesTheEntryButtonsThePeriodAllows)
{
    // Changes whom the exchange takes the caller for, so that the list holds the user's own lots
    // beside those of others.
    Section->SetLoginOf([](const QString&) { return QStringLiteral("trader6"); });
    A().GetSaleDemands(true);
    // trader6 owns every fifth lot (7001, 7006, ...); lot 7004 is observed.
    Click(2);
    EXPECT_TRUE(A().btnAddDemand->isEnabled());
    EXPECT_TRUE(A().btnAddAlterDemand->isEnabled());
    EXPECT_TRUE(A().btnDelLastBuyDemand->isEnabled());   // the lot has a bid
    // Row 6 is 7006, the user's own lot, on which no bid may be entered.
    Click(6);
    EXPECT_FALSE(A().btnAddDemand->isEnabled());
    EXPECT_FALSE(A().btnAddAlterDemand->isEnabled());
    // The buttons are worked out when a row is selected, so each change of the session here is
    // followed by a click before anything is checked.
    Main->Session.CurPeriodState = 2;   // paused: nothing may be entered
    Click(2);
    EXPECT_FALSE(A().btnAddDemand->isEnabled());
    EXPECT_FALSE(A().btnDelLastBuyDemand->isEnabled());
    Main->Session.CurPeriodState = 3;
    // The caption names what a click would do: 7004 is already observed, so the button offers to
    // remove it, and for 7003 it offers to add it.
    Click(4);
    EXPECT_EQ(A().btnSetObserved->Caption(), "Убрать заявку из наблюдаемых");
    Click(3);
    EXPECT_EQ(A().btnSetObserved->Caption(), "Добавить заявку в наблюдаемые");

    // In type 1 the rule turns round: the edit button works on the user's own lot and not on
    // another's.
    Main->Session.CurPeriodType = 1;
    Click(6);
    EXPECT_TRUE(A().btnEditDemand->isEnabled());
    Click(2);
    EXPECT_FALSE(A().btnEditDemand->isEnabled());
    Main->Session.CurPeriodType = 3;   // type 3 leaves every button as it is
    Click(6);
    // The click on row 2 had turned the button off, and type 3 leaves it off even on the user's
    // own lot, where type 1 would turn it on.
    EXPECT_FALSE(A().btnEditDemand->isEnabled());
}

TEST_F(SaleDemandsTest, TheViewShowsTheTabsButtonsAndFillsTheKindsOnce)
{
    {
        // The kinds are filled only into an empty combo, so it is emptied first. Blocking its
        // signals keeps the clearing from being taken for a user's choice, which would load the
        // list.
        const QSignalBlocker block(A().cbDemandFilter);
        A().cbDemandFilter->clear();
    }
    Main->Session.TraderSide = 2;
    Main->SetViewByRolePeriod(5, 2, true);
    EXPECT_EQ(A().cbDemandFilter->count(), 5);
    EXPECT_FALSE(A().btnAddDemand->isHidden());
    EXPECT_FALSE(A().btnAddAlterDemand->isHidden());
    EXPECT_FALSE(A().btnCrossDemand->isHidden());
    EXPECT_TRUE(A().btnEditDemand->isHidden());
    EXPECT_FALSE(A().btnClientsList->isHidden());
    EXPECT_EQ(Loads(), 0);
    // The second argument decides here: with 4 instead of 2 the alternative bid and the queue have
    // no buttons.
    Main->SetViewByRolePeriod(5, 4, true);
    EXPECT_TRUE(A().btnAddAlterDemand->isHidden());
    EXPECT_TRUE(A().btnCrossDemand->isHidden());

    Main->SetViewByRolePeriod(3, 2, true);
    EXPECT_FALSE(A().btnDelLastBuyDemand->isHidden());
    EXPECT_FALSE(A().btnDelLastBuyDemand->isEnabled());
    EXPECT_EQ(A().cbDemandFilter->count(), 5);   // filled once: the user's choice persists
}

// With room on the tab the two filter combos show their whole items.
TEST_F(SaleDemandsTest, FilterCombosShowTheirWholeItems)
{
    {
        const QSignalBlocker block(A().cbDemandFilter);
        A().cbDemandFilter->clear();
    }
    A().FillDemandFilter(5, 1);   // a buyer in the first period: "Свои на покупку"
    Main->resize(1280, 800);
    Main->show();
    // Lets the pending resize and layout events run; before that the combos do not have their
    // final width.
    QApplication::processEvents();
    for (QComboBox* c : {A().cbDemandFilter, A().cbCertificateFilter}) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.rect = c->rect();
        // The text has less room than the whole combo, since the arrow and the frame take their
        // share. The style is asked for the edit field alone, and every item must fit there, not
        // just the current one.
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        for (int i = 0; i < c->count(); ++i)
            EXPECT_GE(field.width(), c->fontMetrics().horizontalAdvance(c->itemText(i))) << c->itemText(i).toStdString();
    }
}

// A picture of the filled list, for looking at it: written only when VG_SCREENSHOT_DIR names
// a folder.
TEST_F(SaleDemandsTest, Screenshot)
{
    const QString dir = qEnvironmentVariable("VG_SCREENSHOT_DIR");
    // Skips in an ordinary run, so that no file is written unless a folder was asked for.
    if (dir.isEmpty())
        GTEST_SKIP() << "VG_SCREENSHOT_DIR not set";
    Section->SetLoginOf([](const QString&) { return QStringLiteral("trader6"); });
    Main->SetViewByRolePeriod(5, 2, true);
    Main->resize(1280, 800);
    Main->show();
    A().GetSaleDemands(true);
    Click(3);
    QApplication::processEvents();
    QDir().mkpath(dir);
    ASSERT_TRUE(Main->grab().save(QDir(dir).filePath("sale-demands.png")));
    // The cutting fields are fetched before the information panel opens, as SaleDetailTest does
    // before it loads any record.
    ASSERT_TRUE(Main->References->GetCuttingFields());
    emit A().btnInfoDemand->clicked();
    QApplication::processEvents();
    ASSERT_TRUE(Main->grab().save(QDir(dir).filePath("sale-demands-info.png")));
}

} // namespace

namespace {

TEST_F(SaleDemandsTest, ClientsListIsOneOfTheSidePanels)
{
    Main->SetViewByRolePeriod(5, 2, true);
    // Fills the clients list; the count asserted below depends on it.
    Main->References->GetBuyerClients();
    Main->resize(1280, 800);
    Main->show();
    A().GetSaleDemands(true);
    QApplication::processEvents();
    ASSERT_FALSE(A().btnClientsList->isHidden());   // a seller's button
    ASSERT_GT(A().lbClientsList->count(), 0);
    const QString first = A().lbClientsList->item(0)->text();

    // Opened at 69 % of the navigation bar, the list inside reaching to 20 pixels from its edge.
    A().btnInfoDemand->SetCaption("О заявке / Скрыть");
    // The caption was set by hand to its opened form, so opening the clients list must put it back
    // even though the information panel was never open.
    emit A().btnClientsList->clicked();
    QApplication::processEvents();
    ASSERT_TRUE(A().SidePanels.IsOpen(A().sbPanClientsList));
    EXPECT_EQ(A().SidePanels.Width(A().sbPanClientsList), A().pnDemandNavigation->width() * 69 / 100);
    EXPECT_EQ(A().btnInfoDemand->Caption(), "О заявке");
    EXPECT_TRUE(A().lbClientsList->isVisible());
    EXPECT_EQ(A().lbClientsList->item(0)->text(), first);
    // Maps the list into the panel's coordinates. QRect::right() is the last pixel inside, hence
    // the extra 1: in a panel 300 wide, a list at 10 with width 270 ends at 279, and 300 - 279 - 1
    // = 20.
    const QRect list(A().lbClientsList->mapTo(A().sbPanClientsList, QPoint(0, 0)), A().lbClientsList->size());
    EXPECT_EQ(A().sbPanClientsList->width() - list.right() - 1, 20);

    // Any other panel closes it, and it closes the others.
    emit A().btnInfoDemand->clicked();
    EXPECT_FALSE(A().SidePanels.IsOpen(A().sbPanClientsList));
    emit A().btnClientsList->clicked();
    EXPECT_FALSE(A().SidePanels.IsOpen(A().sbPanelInfoDemand));
    EXPECT_TRUE(A().SidePanels.IsOpen(A().sbPanClientsList));
    // Its own button and its ">" hide it.
    emit A().btnClientsList->clicked();
    EXPECT_FALSE(A().SidePanels.IsOpen(A().sbPanClientsList));
    emit A().btnClientsList->clicked();
    emit A().RzPanel4->clicked();
    EXPECT_FALSE(A().SidePanels.IsOpen(A().sbPanClientsList));

    // An empty list (code 6) closes it as it closes the others.
    emit A().btnClientsList->clicked();
    // No lot matches 999, so the filter brings code 6 while the panel is open.
    A().sgSaleFilter->SetCells(0, "999");
    emit A().btnSetFilter->clicked();
    EXPECT_FALSE(A().SidePanels.IsOpen(A().sbPanClientsList));
}

} // namespace
