// The traders tab against the fake exchange's 45 traders: the request with its filters, the
// six columns and the trader ids, paging and page size, the buttons by EDIT_SIGN and column
// 5, the two setters with what their question asked, failures, and the poll's share.
#include "client/traders/TradersList.h"
#include "client/traders/UMainTraders.h"
#include "fakes/exchange/FakeFrames.h"
#include "fakes/exchange/FakeTraders.h"
#include "platform/PanelButton.h"
#include "platform/StringGrid.h"
#include "tests/client/MainWindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Separates the NAME=value items of a request or record, while "#" closes it. The first D of an
// expression is wrapped in QString so that the + after a literal joins strings.
const QChar D(0x7F);

// Each test starts from a fresh staff window over a fake exchange. Tests change the exchange
// through Model, act through T's handlers, then check the grid, the requests the fake recorded and
// the message boxes.
class TradersAreaTest : public MainWindowFixture {
protected:
    // The exchange's own data, shared with the fake's handlers. An edit here reaches the grid only
    // at the next GetTradersList.
    std::shared_ptr<fake::TFakeMessages> Model;
    // Borrowed from Main, so it has to be taken again whenever NewMain makes another window, as
    // Staff does.
    TTradersArea* T = nullptr;

    // The order matters: InstallTraders needs the Model, and Staff already reads the period state
    // through the fake.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Model = fake::TFakeMessages::Install(Fake);
        fake::InstallTraders(Fake, Model);
        Staff();
    }
    // A broker's window with the period state read once (EDIT_SIGN and the period type).
    void Staff(int role = 3)
    {
        NewMain(role);
        T = Main->Traders;
        Main->resize(1280, 800);
        Main->GetCurPeriodState();
        // Drops the calls made while the window was set up, so the counts in a test are its own.
        // The three GetPeriodState calls expected in ForbidForAllSendsWhatWasAsked rely on this.
        Fake.ClearCalls();
    }
    TStringGrid& Grid() const { return *T->sgTraders; }
    // Finds a trader by the id kept in Objects of column 0, starting at 1 because row 0 holds the
    // headings. Callers hand the result straight to SetRow, so the trader must be on the loaded
    // page.
    int RowOf(int traderId) const
    {
        for (int r = 1; r < Grid().RowCount(); ++r)
            if (Grid().Objects(0, r) == traderId)
                return r;
        return -1;
    }
    // Changes the right at the exchange only, as another client would. An unknown id changes
    // nothing.
    void SetAccess(int traderId, const QString& access)
    {
        Model->EditTraders([&](QList<fake::TFakeTrader>& traders) {
            for (auto& t : traders)
                if (t.Id == traderId)
                    t.AccessCorrection = access;
        });
    }
    // Reads the exchange's record and not the grid, so it proves that a setter's request took
    // effect there.
    QString Access(int traderId) const
    {
        for (const auto& t : Model->Traders())
            if (t.Id == traderId)
                return t.AccessCorrection;
        // An unknown id gives an empty string, which matches neither "Да" nor "Нет" in an
        // expectation.
        return {};
    }
};

TEST_F(TradersAreaTest, FirstPageColumnsAndIds)
{
    EXPECT_EQ(Grid().Cells(5, 0), "Разрешение корректировки");
    EXPECT_EQ(T->rpPanNumTrader->text(), "0");
    EXPECT_EQ(T->rpPanCurTrader->text(), "1-20");
    // The box's text is not the page size in use: the range above and the request below both work
    // with 20.
    EXPECT_EQ(T->cbTradersCount->currentText(), "30");
    EXPECT_TRUE(T->btnPreviousTrader->isHidden());
    // -1 marks a row that has no trader, as in the blank row before the first load.
    EXPECT_EQ(Grid().Objects(0, 1), -1);

    T->GetTradersList();
    // Empty filters are still sent as items with no value, and the last item is closed by "#"
    // without a separator before it.
    EXPECT_EQ(LastRequest("GetInfoTraders"), "ID_SECTION=2" + QString(D) + "ID_SESSION=17" + D + "FIO=" + D +
                                                 "NAME_SH=" + D + "CUR_TRADER=1" + D + "COUNT_TRADERS=20#");
    EXPECT_EQ(Fake.CallsOf("GetInfoTraders").last().Account, "KEY");
    EXPECT_EQ(T->rpPanNumTrader->text(), "45");
    // The heading row plus the 20 traders of a page; the 45 above is the total at the exchange.
    EXPECT_EQ(Grid().RowCount(), 21);
    // Column 5 is empty for a broker and "Нет" for the buyer. That difference later decides
    // whether btnCurTrader can be used.
    const QStringList broker = {"1", "broker", "АО «Товарная биржа»", "Белов С. Н.", "Продавец", ""};
    const QStringList buyer = {"3", "trader6", "ООО «Северлес»", "Сергеева М. А.", "Покупатель", "Нет"};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(Grid().Cells(c, 1), broker.at(c)) << c;
        EXPECT_EQ(Grid().Cells(c, 3), buyer.at(c)) << c;
    }
    EXPECT_EQ(Grid().Objects(0, 1), 301);
    EXPECT_EQ(Grid().Objects(0, 3), 601);
    // The first row is current after the load and selected as such.
    EXPECT_EQ(T->SelectedTraderId, 301);
}

TEST_F(TradersAreaTest, CyrillicFiltersAndNamesakes)
{
    T->edFIO->setText("смирнов");
    T->edNameSH->setText("Онега");
    T->btnTradersSetFilterClick();
    EXPECT_EQ(LastRequest("GetInfoTraders"), "ID_SECTION=2" + QString(D) + "ID_SESSION=17" + D + "FIO=смирнов" + D +
                                                 "NAME_SH=Онега" + D + "CUR_TRADER=1" + D + "COUNT_TRADERS=20#");
    ASSERT_EQ(Grid().RowCount(), 2);
    EXPECT_EQ(Grid().Objects(0, 1), 2102);
    // The total counts the traders that match the filter, not all 45.
    EXPECT_EQ(T->rpPanNumTrader->text(), "1");

    // Enter in either edit applies the filter; "Очистить" empties both first.
    T->edNameSH->clear();
    int key = Qt::Key_Return;
    T->edNameSHKeyDown(key);
    // With the organisation emptied only the surname filters, and two namesakes remain under the
    // heading: same name in column 3, different organisations in column 2.
    EXPECT_EQ(Grid().RowCount(), 3);
    EXPECT_EQ(Grid().Cells(3, 1), Grid().Cells(3, 2));
    EXPECT_NE(Grid().Cells(2, 1), Grid().Cells(2, 2));
    T->btnTradersClearFilterClick();
    EXPECT_TRUE(T->edFIO->text().isEmpty());
    EXPECT_EQ(T->rpPanNumTrader->text(), "45");
}

TEST_F(TradersAreaTest, PagingRestartsRowNumbers)
{
    T->GetTradersList();
    T->btnNextTraderClick();
    EXPECT_EQ(T->rpPanCurTrader->text(), "21-40");
    EXPECT_TRUE(LastRequest("GetInfoTraders").endsWith("CUR_TRADER=21" + QString(D) + "COUNT_TRADERS=20#"));
    // Numbers count within the page, so the 21st trader shows "1" and the 40th shows "20".
    EXPECT_EQ(Grid().Cells(0, 1), "1");
    EXPECT_EQ(Grid().Cells(0, 20), "20");
    EXPECT_FALSE(T->btnPreviousTrader->isHidden());

    // Page Down on the last row turns to 41-45, which hides ">>".
    Grid().SetRow(Grid().RowCount() - 1);
    int key = Qt::Key_PageDown;
    T->sgTradersKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(T->rpPanCurTrader->text(), "41-45");
    EXPECT_TRUE(T->btnNextTrader->isHidden());
    // Five traders, 41 to 45, and the heading row.
    EXPECT_EQ(Grid().RowCount(), 6);
    EXPECT_EQ(Grid().Cells(0, 5), "5");
    // On the last page the handler itself must refuse to go on, since a direct call gets past the
    // hidden button.
    const int calls = Calls("GetInfoTraders");
    T->btnNextTraderClick();
    EXPECT_EQ(Calls("GetInfoTraders"), calls);

    // Page Up on row 1 goes back.
    Grid().SetRow(1);
    key = Qt::Key_PageUp;
    T->sgTradersKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(T->rpPanCurTrader->text(), "21-40");
    EXPECT_FALSE(T->btnNextTrader->isHidden());

    // A new page size is every list's and starts on the first page.
    T->cbTradersCount->setCurrentText("40");
    // The handler is called directly after the text is set. It has to return to the first page,
    // because a start of 21 would not fit pages of 40.
    T->cbTradersCountChange();
    EXPECT_EQ(Main->Session.PageSize, 40);
    EXPECT_EQ(T->rpPanCurTrader->text(), "1-40");
    EXPECT_TRUE(T->btnPreviousTrader->isHidden());
    EXPECT_TRUE(LastRequest("GetInfoTraders").endsWith("CUR_TRADER=1" + QString(D) + "COUNT_TRADERS=40#"));
    EXPECT_EQ(Grid().RowCount(), 41);
}

TEST_F(TradersAreaTest, ButtonsByEditSignAndColumnFive)
{
    // Set before the load so that one page holds all three kinds of row: 1001 with "Да", 501
    // without the right, and 301 with an empty column 5.
    SetAccess(1001, "Да");
    T->GetTradersList();
    struct Case {
        int editSign;
        int trader;
        bool curEnabled;
        // nullptr means the caption is not compared, which is the case for every row where the
        // button is disabled.
        const char* curCaption;
        const char* allCaption;
    };
    // With EDIT_SIGN 1 the single button offers the opposite of column 5, and the common one
    // offers to allow. With EDIT_SIGN 2 the single button is disabled whatever column 5 says, and
    // the common one offers to forbid.
    const Case cases[] = {
        {1, 501, true, "Разрешить редактирование", "Разрешить редактирование всем"},
        {1, 1001, true, "Запретить редактирование", "Разрешить редактирование всем"},
        {1, 301, false, nullptr, "Разрешить редактирование всем"},   // staff: column 5 empty
        {2, 501, false, nullptr, "Запретить редактирование всем"},
        {2, 1001, false, nullptr, "Запретить редактирование всем"},
    };
    for (const Case& c : cases) {
        Main->Session.bCanEditFirstPeriod = c.editSign;
        // Steps to another row first, so that the next SetRow is a real change of row and the
        // buttons are worked out again with the new sign. Trader 301 is in row 1 and therefore
        // steps to row 2.
        Grid().SetRow(RowOf(c.trader) == 1 ? 2 : 1);
        Grid().SetRow(RowOf(c.trader));
        EXPECT_EQ(T->SelectedTraderId, c.trader);
        EXPECT_EQ(T->btnCurTrader->isEnabled(), c.curEnabled) << c.trader << " " << c.editSign;
        if (c.curCaption) {
            EXPECT_EQ(T->btnCurTrader->Caption(), c.curCaption);
        }
        EXPECT_EQ(T->btnAllTrader->Caption(), c.allCaption);
    }
}

TEST_F(TradersAreaTest, TheGroupFollowsThePeriodTypeAndTheCaptionEditSign)
{
    EXPECT_FALSE(T->gbTraderButtons->isHidden());
    EditPeriod([](fake::TFakePeriodState& p) {
        p.Type = 2;
        p.EditSign = 2;
    });
    Main->GetCurPeriodState();
    EXPECT_TRUE(T->gbTraderButtons->isHidden());
    // The caption follows EDIT_SIGN even while the group is hidden, so it is already right when
    // type 1 shows the group again.
    EXPECT_EQ(T->btnAllTrader->Caption(), "Запретить редактирование всем");
    EditPeriod([](fake::TFakePeriodState& p) {
        p.Type = 1;
        p.EditSign = 1;
    });
    Main->GetCurPeriodState();
    EXPECT_FALSE(T->gbTraderButtons->isHidden());
    EXPECT_EQ(T->btnAllTrader->Caption(), "Разрешить редактирование всем");
}

TEST_F(TradersAreaTest, ForbidForAllSendsWhatWasAsked)
{
    EditPeriod([](fake::TFakePeriodState& p) { p.EditSign = 2; });
    Main->GetCurPeriodState();
    T->GetTradersList();
    ASSERT_EQ(T->btnAllTrader->Caption(), "Запретить редактирование всем");

    // No sends nothing.
    Boxes.QueueAnswer(mrNo);
    T->btnAllTraderClick();
    EXPECT_EQ(Calls("SetEditSign"), 0);

    // Another staff member's change arrives by a poll while the question is open.
    Boxes.SetOnShow([&](const TMessageBoxRecord& box) {
        // The hook runs for any box shown, so the caption limits the simulated poll to the
        // question.
        if (box.Caption != "Трейдеры")
            return;
        // The poll turns the sign to 1 and with it the button's meaning to "allow". A handler that
        // worked out its value after the answer would send EDIT_SIGN=2, the reverse of what was
        // asked.
        EditPeriod([](fake::TFakePeriodState& p) { p.EditSign = 1; });
        Main->GetCurPeriodState();
    });
    Boxes.QueueAnswer(mrYes);
    T->btnAllTraderClick();
    ASSERT_GE(Boxes.Count(), 2);
    // Box 0 is the question answered No above, so the one answered Yes is at index 1.
    const TMessageBoxRecord question = Boxes.Boxes().at(1);
    EXPECT_EQ(question.Text, "Запретить редактирование всем?");
    EXPECT_EQ(question.Caption, "Трейдеры");
    EXPECT_EQ(question.Buttons, mbYesNo);
    EXPECT_EQ(LastRequest("SetEditSign"), S2("EDIT_SIGN=1" + QString(D)));
    EXPECT_EQ(Section->Data().PeriodState.EditSign, 1);
    EXPECT_EQ(Status(), "Редактирование запрещено");
    // Both boxes are questions: success is told in the status line only.
    EXPECT_EQ(Boxes.Count(), 2);
    // The period state (once by the poll during the question) and the list were read again.
    EXPECT_EQ(Calls("GetPeriodState"), 3);
    // The list is loaded after the period state, so the list request must be the last call.
    EXPECT_EQ(Fake.Calls().last().Operation, "GetInfoTraders");
    EXPECT_EQ(T->btnAllTrader->Caption(), "Разрешить редактирование всем");
}

TEST_F(TradersAreaTest, GrantOneTraderTakenBeforeTheQuestion)
{
    T->GetTradersList();
    Grid().SetRow(RowOf(501));
    ASSERT_EQ(T->btnCurTrader->Caption(), "Разрешить редактирование");

    // While the question is open the list reloads: the rows move and 501's right changes.
    Boxes.SetOnShow([&](const TMessageBoxRecord&) {
        // Moves 501 from index 1 to index 10, that is from row 2 to row 11, so another trader now
        // stands in the row that was clicked.
        Model->EditTraders([](QList<fake::TFakeTrader>& traders) { traders.move(1, 10); });
        // With the right already "Да", a handler that read the row after the answer would withdraw
        // it.
        SetAccess(501, "Да");
        T->GetTradersList();
    });
    Boxes.QueueAnswer(mrYes);
    T->btnCurTraderClick();
    EXPECT_EQ(Boxes.Last().Text, "Разрешить редактирование?");
    // 2 grants and 1 withdraws. Both the value and the id must be those from before the question.
    EXPECT_EQ(LastRequest("SetAccessCorrection"), S2("ACCESS_CORRECT=2" + QString(D) + "ID_TRADER=501" + D));
    EXPECT_EQ(Access(501), "Да");
    EXPECT_EQ(Status(), "Трейдеру разрешена корректировка заявок");
    // The selection went with the trader's id to its new row and did not stay at row 2.
    EXPECT_EQ(Grid().Objects(0, Grid().Row()), 501);
    EXPECT_EQ(Grid().Cells(5, Grid().Row()), "Да");
    EXPECT_EQ(T->btnCurTrader->Caption(), "Запретить редактирование");

    // And back: "Да" withdraws.
    Boxes.SetOnShow({});
    Boxes.QueueAnswer(mrYes);
    T->btnCurTraderClick();
    EXPECT_EQ(LastRequest("SetAccessCorrection"), S2("ACCESS_CORRECT=1" + QString(D) + "ID_TRADER=501" + D));
    EXPECT_EQ(Access(501), "Нет");
}

TEST_F(TradersAreaTest, AChangeTheSettersReadBringsIsApplied)
{
    Main->SetViewByRolePeriod(3, 1, false);
    // The starting point: without a disabled button here, the check at the end would prove
    // nothing.
    ASSERT_FALSE(Main->panForMacler->btnStartPeriod->isEnabled());
    // Another staff member pauses the period while the question is open.
    Boxes.SetOnShow([&](const TMessageBoxRecord&) { EditPeriod([](fake::TFakePeriodState& p) { p.State = 2; }); });
    Boxes.QueueAnswer(mrYes);
    T->btnAllTraderClick();
    // Nothing but the setter's own read of the period state can bring in the pause, and it must
    // reach both the session and the staff panel.
    EXPECT_EQ(Main->Session.CurPeriodState, 2);
    EXPECT_TRUE(Main->panForMacler->btnStartPeriod->isEnabled());
}

TEST_F(TradersAreaTest, RefusedAndRaisingSetters)
{
    T->GetTradersList();
    Grid().SetRow(RowOf(501));
    Fake.ScriptNext(fake::TService::Trading, "SetAccessCorrection",
                    fake::TScriptedReply::Result(false, "Операция недоступна", 7));
    Boxes.QueueAnswer(mrYes);
    // Counted just before the click, so that the +1 below belongs to the handler alone.
    const int periodReads = Calls("GetPeriodState");
    const int loads = Calls("GetInfoTraders");
    T->btnCurTraderClick();
    EXPECT_EQ(Status(), "Операция недоступна");
    EXPECT_EQ(Boxes.Last().Caption, "Varnelgrove");
    EXPECT_EQ(Boxes.Last().Text, "Операция недоступна");
    EXPECT_EQ(Boxes.Last().Type, mtInformation);
    // A refusal still reads the period state and the list again, once each, unlike the exception
    // below.
    EXPECT_EQ(Calls("GetPeriodState"), periodReads + 1);
    EXPECT_EQ(Calls("GetInfoTraders"), loads + 1);

    // An exception goes to ShowException and ends the handler: nothing is read again.
    Fake.ScriptNext(fake::TService::Trading, "SetEditSign", fake::TScriptedReply::Fault("Сбой сервера"));
    // Drops the question and the refusal box, so that the count of 2 below covers the second click
    // only.
    Boxes.Clear();
    Boxes.QueueAnswer(mrYes);
    T->btnAllTraderClick();
    EXPECT_EQ(Calls("GetPeriodState"), periodReads + 1);
    EXPECT_EQ(Calls("GetInfoTraders"), loads + 1);
    EXPECT_EQ(Boxes.Count(), 2);   // the question and the exception's box; no refusal box
    EXPECT_EQ(Boxes.Last().Text, "Сбой сервера");
    EXPECT_EQ(Section->Data().PeriodState.EditSign, 1);
}

TEST_F(TradersAreaTest, NoMatchLeavesOneRowWithoutTrader)
{
    T->GetTradersList();
    // Selects a trader whose button is enabled, so the empty result has an earlier selection to
    // replace.
    Grid().SetRow(RowOf(501));
    ASSERT_TRUE(T->btnCurTrader->isEnabled());
    T->edFIO->setText("Никого");
    T->btnTradersSetFilterClick();
    EXPECT_EQ(Grid().RowCount(), 2);
    // Column 0 carries the -1 mark, while the other cells of the blank row keep 0.
    EXPECT_EQ(Grid().Objects(0, 1), -1);
    EXPECT_EQ(Grid().Objects(1, 1), 0);
    for (int c = 0; c < 6; ++c)
        EXPECT_TRUE(Grid().Cells(c, 1).isEmpty());
    EXPECT_EQ(T->rpPanNumTrader->text(), "0");
    EXPECT_TRUE(Status().isEmpty() || Status() == "...");

    // The button may still be enabled, but a row without a trader asks and sends nothing.
    Boxes.Clear();
    T->btnCurTraderClick();
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(Calls("SetAccessCorrection"), 0);
}

TEST_F(TradersAreaTest, OtherFailuresKeepThePage)
{
    T->GetTradersList();
    Fake.ScriptNext(fake::TService::Trading, "GetInfoTraders",
                    fake::TScriptedReply::Result(false, "Список трейдеров недоступен", 101));
    T->GetTradersList();
    EXPECT_EQ(Status(), "Список трейдеров недоступен");
    // The refused load leaves the earlier page whole: 20 rows, the heading and the total of 45.
    EXPECT_EQ(Grid().RowCount(), 21);
    EXPECT_EQ(T->rpPanNumTrader->text(), "45");

    // A count beyond the records sent is bounded; missing fields read as their defaults.
    const QString records = "FIO=Первый" + QString(D) + "ID_TRADER=7#FIO=Второй#";
    // The reply names 9 traders in all and 5 on the page but carries two records. The total is
    // shown as sent, and the grid gets two rows, not five.
    Fake.ScriptNext(fake::TService::Trading, "GetInfoTraders",
                    fake::TScriptedReply::Result(true, {}, 0, records, 9, 5));
    T->GetTradersList();
    EXPECT_EQ(T->rpPanNumTrader->text(), "9");
    ASSERT_EQ(Grid().RowCount(), 3);
    EXPECT_EQ(Grid().Cells(4, 2), "Продавец");
    EXPECT_EQ(Grid().Objects(0, 1), 7);
    // A record without ID_TRADER reads as 0, which differs from the -1 of a row with no record at
    // all.
    EXPECT_EQ(Grid().Objects(0, 2), 0);

    // A clear shows "0".
    T->ClearTradersGrid();
    EXPECT_EQ(T->rpPanNumTrader->text(), "0");
    EXPECT_EQ(Grid().Objects(0, 1), -1);
}

TEST_F(TradersAreaTest, ReloadKeepsTheSelectedTrader)
{
    T->GetTradersList();
    Grid().SetRow(RowOf(2005));
    const int before = Grid().Row();
    // Putting the last trader first pushes the others down one row, hence before + 1. The
    // selection must follow the id, not the row number.
    Model->EditTraders([](QList<fake::TFakeTrader>& traders) { traders.move(traders.size() - 1, 0); });
    T->GetTradersList();
    EXPECT_EQ(Grid().Row(), before + 1);
    EXPECT_EQ(T->SelectedTraderId, 2005);

    // Gone from the page: the row at its place becomes the selected trader.
    Model->EditTraders([](QList<fake::TFakeTrader>& traders) {
        traders.removeIf([](const fake::TFakeTrader& t) { return t.Id == 2005; });
    });
    T->GetTradersList();
    // The id must be taken anew from the current row, or the buttons would act on a trader no
    // longer shown.
    EXPECT_EQ(T->SelectedTraderId, Grid().Objects(0, Grid().Row()));
    EXPECT_NE(T->SelectedTraderId, 2005);
}

TEST_F(TradersAreaTest, ThePollClearsThenLoadsTheTab)
{
    Main->pageControl->setTabVisible(3, true);
    Main->Session.StartupStep = 3;
    // Fills the grid first, so that the clear at step 3 has something to remove.
    T->GetTradersList();
    Main->pageControl->setCurrentIndex(3);
    Main->ReloadVisibleTab();
    // A cleared grid keeps the heading and one blank row.
    EXPECT_EQ(Grid().RowCount(), 2);
    EXPECT_EQ(T->rpPanNumTrader->text(), "0");
    // Step 3 only clears the tab; from step 4 the same call loads it.
    Main->Session.StartupStep = 4;
    Main->ReloadVisibleTab();
    EXPECT_EQ(T->rpPanNumTrader->text(), "45");
}

// A typed "#" or U+007F cannot end the request or add items of its own.
TEST(TradersListTest, FilterTextCannotForgeItems)
{
    // The "#" and the separator are dropped from the typed text, so "ID_SESSION=1" stays as plain
    // letters inside the FIO value and the real session remains 17.
    const QString request =
        TradersList::InfoTradersRequest(2, 17, {"Ив#ан" + QString(D) + "ID_SESSION=1", "ООО"}, 21, 20);
    EXPECT_EQ(request, "ID_SECTION=2" + QString(D) + "ID_SESSION=17" + D + "FIO=ИванID_SESSION=1" + D + "NAME_SH=ООО" +
                           D + "CUR_TRADER=21" + D + "COUNT_TRADERS=20#");
}

// A picture of the tab for looking at it: written only when VG_SCREENSHOT_DIR names a folder.
TEST_F(TradersAreaTest, Screenshot)
{
    const QString dir = qEnvironmentVariable("VG_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "VG_SCREENSHOT_DIR not set";
    Main->pageControl->setTabVisible(3, true);
    Main->pageControl->setCurrentIndex(3);
    Main->show();
    // Lets the window finish its pending layout and painting before the list is loaded into it.
    QApplication::processEvents();
    T->GetTradersList();
    Grid().SetRow(RowOf(501));
    T->btnNextTrader->ApplyEnterLook();
    QApplication::processEvents();
    // Creates the folder with any missing parents, since save does not create folders and would
    // return false.
    QDir().mkpath(dir);
    ASSERT_TRUE(Main->grab().save(QDir(dir).filePath("traders-tab.png")));
}

} // namespace

namespace {

// Column widths take their per cent share with halves to the even neighbour, as every list
// of the window does: 3 % and 15 % of 1150 are 34.5 and 172.5.
TEST_F(TradersAreaTest, ColumnSharesRoundHalvesToEven)
{
    Grid().resize(1150, 300);
    T->sgTradersResize();
    EXPECT_EQ(Grid().ColWidths(0), 34);
    EXPECT_EQ(Grid().ColWidths(1), 138);
    EXPECT_EQ(Grid().ColWidths(4), 172);
}

} // namespace
