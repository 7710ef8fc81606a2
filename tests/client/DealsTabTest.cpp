// The deals tab against the fake exchange's 45 deals: paging, filters, sorting, totals,
// the withdrawal, the deal panel and the deal report's run.
#include "client/deals/UMainDeals.h"
#include "client/common/UMainGoods.h"
#include "client/common/UMainReferences.h"
#include "client/common/UMisc.h"
#include "client/common/ViewByRolePeriod.h"
#include "fakes/exchange/FakeDeals.h"
#include "platform/Clock.h"
#include "platform/Colors.h"
#include "platform/PanelButton.h"
#include "platform/Shell.h"
#include "platform/StringGrid.h"
#include "tests/client/MainWindowFixture.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const QChar US(0x7F);

class DealsTabTest : public MainWindowFixture {
protected:
    std::shared_ptr<fake::TFakeDeals> Deals;
    // Whose deals count as own. The fake reads this at each request through the lambda set in
    // SetUp, so Prepare can change it without installing the fake again.
    QString Login = QStringLiteral("trader5");

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Deals = fake::TFakeDeals::Install(Fake, Section);
        // The lambda ignores its argument and returns the current Login, so all requests in a test
        // come from one user. It captures the fixture, which has to outlive its use by the fake.
        Deals->SetLoginOf([this](const QString&) { return Login; });
        Prepare(5);
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        ResetMiscListsForTest();
    }

    // A window for the role as the start-up leaves it: currencies, the deal filter, units.
    void Prepare(int role, const QString& login = {})
    {
        // An empty login keeps the one set before, so Prepare(5) in SetUp runs as trader5. A test
        // that calls Prepare again gets a new window with fresh lists but the same fake deals,
        // including earlier edits and withdrawals.
        if (!login.isEmpty())
            Login = login;
        ResetMiscListsForTest();
        NewMain(role);
        Main->References->GetCurrencyList();
        Main->References->FCuttingFields.clear();
        Main->References->GetCuttingFields();
        A().FillDealFilter(role);
        Main->References->GetDealUnits();
        Main->resize(1400, 800);
        // Cleared last, so that the requests and boxes of the start-up don't count in a test's own
        // expectations.
        Fake.ClearCalls();
        Boxes.Clear();
    }
    // Looked up through Main on each call, because Prepare makes a new window. Don't keep the
    // returned reference across a call of Prepare.
    TDealsArea& A() { return *Main->DealsArea; }
    TStringGrid& Grid() { return *A().sgDeals; }
    // Units come before the deals, since the deals request carries the code of the chosen unit as
    // CODE_ED_IZM.
    void Load()
    {
        Main->References->GetDealUnits();
        A().GetDealsList();
    }
    QString Page() const { return Main->DealsArea->rpPanCurDeal->text(); }
    // Asks isHidden and not isVisible: in most tests the main window is never shown, and Qt
    // reports every child of an unshown window as not visible.
    bool PrevShown() const { return !Main->DealsArea->btnPreviousDeal->isHidden(); }
    bool NextShown() const { return !Main->DealsArea->btnNextDeal->isHidden(); }
    QString Item(const char* name) const
    {
        const QString rq = LastRequest("GetDeals");
        for (const QString& item : rq.chopped(1).split(US))
            if (item.startsWith(QLatin1String(name) + u'='))
                return item.mid(int(strlen(name)) + 1);
        return QStringLiteral("<none>");
    }
    // DealRows is indexed like the grid, with the header at 0, so the search starts at 1. The
    // result is -1 when the deal isn't on the current page.
    int RowOfDeal(int id)
    {
        for (int r = 1; r < Grid().RowCount(); ++r)
            if (A().DealRows[r].iDeal == id)
                return r;
        return -1;
    }
    // Looks in the data of the fake service and not in the grid, so it shows whether a withdrawal
    // really reached the service.
    bool Exists(int id) const
    {
        for (const auto& d : Deals->Data().Deals)
            if (d.Id == id)
                return true;
        return false;
    }
};

} // namespace

TEST_F(DealsTabTest, FortyFiveDealsPageByPageAndBack)
{
    Prepare(3, "broker");
    Load();
    EXPECT_EQ(A().rpPanNumDeal->text(), "45");
    EXPECT_EQ(Page(), "1-20");
    // Twenty deals and the header row. The last page below has 45 - 40 = 5 deals and therefore 6
    // rows.
    EXPECT_EQ(Grid().RowCount(), 21);
    EXPECT_FALSE(PrevShown());
    EXPECT_EQ(Item("SELF_DEAL"), "0");
    EXPECT_EQ(Item("ORDER"), "NUM_LOT");
    EXPECT_EQ(Item("CODE_ED_IZM"), "113");
    EXPECT_EQ(Item("CODE_VAL_OUT"), "643");
    EXPECT_EQ(Grid().Cells(0, 1), "101");
    EXPECT_EQ(Grid().Cells(1, 1), "02/22122026-001");

    A().btnNextDealClick();
    EXPECT_EQ(Page(), "21-40");
    EXPECT_EQ(Item("CUR_DEAL"), "21");
    EXPECT_TRUE(PrevShown());
    // The lots run from 101 in the default order, so the twenty-first deal, first on page two, has
    // lot 121.
    EXPECT_EQ(Grid().Cells(0, 1), "121");
    A().btnNextDealClick();
    EXPECT_EQ(Page(), "41-45");
    EXPECT_FALSE(NextShown());
    EXPECT_EQ(Grid().RowCount(), 6);
    // Hiding the button isn't enough: the handler itself must send nothing past the last page, so
    // the call count is compared around a direct call.
    const int calls = Calls("GetDeals");
    A().btnNextDealClick();   // nothing follows the last page
    EXPECT_EQ(Calls("GetDeals"), calls);
    A().btnPreviousDealClick();
    EXPECT_EQ(Page(), "21-40");
    EXPECT_TRUE(NextShown());
    A().btnPreviousDealClick();
    EXPECT_EQ(Page(), "1-20");
    EXPECT_FALSE(PrevShown());
}

TEST_F(DealsTabTest, TotalsInTheChosenCurrencyAndUnit)
{
    Prepare(3, "broker");
    Load();
    const QString rub = A().rpPanSumDeals->text();
    const QString cubic = A().rpPanVolDeals->text();
    EXPECT_NE(rub, "0");
    A().cbDealsCurrency->setCurrentIndex(A().cbDealsCurrency->findText("BYN"));
    // The tests set the box and then call its handler themselves, as the tab does its reloading in
    // the handler.
    A().cbDealsCurrencyChange();
    EXPECT_EQ(Item("CODE_VAL_OUT"), "933");
    EXPECT_NE(A().rpPanSumDeals->text(), rub);
    A().cbDealsUnit->setCurrentIndex(A().cbDealsUnit->findText("га"));
    A().cbDealsUnitChange();
    EXPECT_EQ(Item("CODE_ED_IZM"), "059");
    EXPECT_NE(A().rpPanVolDeals->text(), cubic);
    // Cost with the money mask of the row's currency.
    EXPECT_EQ(Grid().Cells(9, 1), FormatMoney(u"RUB", 350.0 * 40.25 * 1.2));
}

TEST_F(DealsTabTest, NoDealAfterPagingGoesBackToAnEmptyFirstPage)
{
    Prepare(3, "broker");
    Load();
    A().btnNextDealClick();
    A().btnNextDealClick();
    ASSERT_EQ(Page(), "41-45");
    // The text filters keep the page position; none matches.
    A().sgDealFilterCells[0]->setText("999");
    A().btnSetDealFilterClick();
    // The request still asks from deal 41, because the text filters don't reset the position. Only
    // the empty reply takes the tab back to the first page.
    EXPECT_EQ(Item("CUR_DEAL"), "41");
    EXPECT_EQ(Item("NUM_LOT"), "999");
    EXPECT_EQ(Page(), "1-20");
    EXPECT_FALSE(PrevShown());
    EXPECT_TRUE(NextShown());
    EXPECT_EQ(A().rpPanNumDeal->text(), "0");
    EXPECT_EQ(A().rpPanSumDeals->text(), "0.00");
    // An empty list keeps the header and one blank row. That row is marked with iDeal -1, the sign
    // by which the withdrawal and the report later know that there is no deal.
    EXPECT_EQ(Grid().RowCount(), 2);
    EXPECT_EQ(A().DealRows[1].iDeal, -1);
    EXPECT_NE(Status(), "Сделки не найдены");   // no deal is no failure
    const int calls = Calls("GetDeals");
    // The next button is shown in this state, yet a click must not ask for a page, since the deal
    // count is 0.
    A().btnNextDealClick();
    EXPECT_EQ(Calls("GetDeals"), calls);

    // The totals of such a reply are read over the whole text.
    Fake.ScriptNext(fake::TService::Trading, "GetDeals",
                    fake::TScriptedReply::Result(false, "Сделки не найдены", 6, "SUM_DEALS=12.5#VOL_DEALS=3#"));
    A().btnSetDealFilterClick();
    // The reply was unsuccessful with code 6, and its totals are still shown. The unsuccessful
    // reply with code 2 further down leaves rows, count and totals alone.
    EXPECT_EQ(A().rpPanSumDeals->text(), "12.50");
    EXPECT_EQ(A().rpPanVolDeals->text(), "3");
    // Any other refusal only reaches the status line.
    A().btnClearDealFilterClick();
    // Brings back a full page first, so that the refusal that follows has something it could
    // wrongly wipe out.
    ASSERT_EQ(Grid().RowCount(), 21);
    Fake.ScriptNext(fake::TService::Trading, "GetDeals", fake::TScriptedReply::Result(false, "Сервер занят", 2));
    A().btnSetDealFilterClick();
    EXPECT_EQ(Status(), "Сервер занят");
    EXPECT_EQ(Grid().RowCount(), 21);
    EXPECT_EQ(A().rpPanNumDeal->text(), "45");
}

TEST_F(DealsTabTest, FiltersSortAndTheSharedPageSize)
{
    Prepare(3, "broker");
    Load();
    A().btnNextDealClick();
    A().sgDealFilterCells[1]->setText("02/2212");
    A().sgDealFilterKeyDown(Qt::Key_Return);
    EXPECT_EQ(Item("NUM_DEAL"), "02/2212");
    EXPECT_EQ(Page(), "21-40");   // the text filters keep the page
    // The deal filter empties the text filters and goes back to page 1.
    A().cbDealFilter->setCurrentIndex(1);
    A().cbDealFilterChange();
    // Item 1 of the staff's filter carries the value 2, so SELF_DEAL shows that the value is sent
    // and not the index.
    EXPECT_EQ(Item("SELF_DEAL"), "2");
    EXPECT_EQ(Item("NUM_DEAL"), "<none>");
    EXPECT_EQ(Item("CUR_DEAL"), "1");
    EXPECT_TRUE(A().sgDealFilterCells[1]->text().isEmpty());
    A().cbDealFilter->setCurrentIndex(0);
    A().cbDealFilterChange();

    // A header click: "Стоимость (с учётом НДС)" has no order, "Объём" sorts and goes to page 1.
    A().btnNextDealClick();
    int calls = Calls("GetDeals");
    A().sgDealsMouseDown(9, 0);
    EXPECT_EQ(Calls("GetDeals"), calls);
    A().sgDealsMouseDown(7, 0);
    EXPECT_EQ(Item("ORDER"), "LOT_VALUE");
    EXPECT_EQ(Item("CUR_DEAL"), "1");
    EXPECT_EQ(A().cbDealsOrder->currentText(), "Объём");
    // Column 7 of the grid, counted from 0, has sort key 8, and the order box follows the header
    // click. The key is the one that OrderItem turns into LOT_VALUE.
    EXPECT_EQ(A().SortKey(), 8);
    A().sgDealsMouseDown(3, 1);   // a data row sorts nothing
    EXPECT_EQ(A().SortKey(), 8);

    // Another list changed the shared page size: the next deals page takes it, the box keeps
    // its own choice until a sort or unit change reads it again.
    Main->Session.PageSize = 10;
    // Two sources of the page size are told apart here. Paging uses Session.PageSize, now 10,
    // while the header click below takes 20 from the box again and returns to the first page.
    A().btnNextDealClick();
    EXPECT_EQ(Item("COUNT_DEALS"), "10");
    EXPECT_EQ(A().cbDealsCount->currentText(), "20");
    A().sgDealsMouseDown(0, 0);
    EXPECT_EQ(Item("COUNT_DEALS"), "20");
    EXPECT_EQ(Page(), "1-20");
}

TEST_F(DealsTabTest, PageKeysTurnThePages)
{
    Prepare(3, "broker");
    Load();
    // The selection stands on the last row before Page Down and on the first before Page Up, the
    // rows from which the page has to turn.
    Grid().SetRow(20);
    int key = Qt::Key_PageDown;
    A().sgDealsKeyDown(key);
    EXPECT_EQ(Page(), "21-40");
    Grid().SetRow(1);
    key = Qt::Key_PageUp;
    A().sgDealsKeyDown(key);
    EXPECT_EQ(Page(), "1-20");
    // This flag makes the next selection load the deal's detail even if the deal is unchanged. A
    // key that moves between rows raises it, a sideways key must leave it alone.
    A().FDealDrawing = false;
    key = Qt::Key_Left;
    A().sgDealsKeyDown(key);
    EXPECT_FALSE(A().FDealDrawing);
    key = Qt::Key_Down;
    A().sgDealsKeyDown(key);
    EXPECT_TRUE(A().FDealDrawing);
}

TEST_F(DealsTabTest, TheDealSelectedBeforeIsSelectedAgainAndTheFillLoadsNothing)
{
    Prepare(3, "broker");
    // The whole session on one page, so a new order keeps the deal on it.
    A().cbDealsCount->setCurrentIndex(A().cbDealsCount->findText("60"));
    A().cbDealsCountChange();
    ASSERT_EQ(Grid().RowCount(), 46);
    A().btnInfoDealClick();
    // Moving the row fires the selection handler, which loads the detail because the panel is
    // open.
    Grid().SetRow(7);
    const int id = A().DealRows[7].iDeal;
    EXPECT_EQ(A().SelectedDealId, id);
    EXPECT_EQ(A().lbNumDeal->text(), Grid().Cells(1, 7));
    // Sorted the other way round the deal stands elsewhere on the page; the reload selects
    // it there and reloads the open detail once, for that deal.
    Fake.ClearCalls();
    A().sgDealsMouseDown(3, 0);
    const int row = RowOfDeal(id);
    // Makes sure the sort really moved the deal. If it stayed in row 7, the check of the selected
    // row would pass without any search by ID.
    EXPECT_NE(row, 7);
    ASSERT_GT(row, 0);
    EXPECT_EQ(Grid().Row(), row);
    // Exactly one request: filling the grid changes the selection on its way, and those changes
    // must not load details of deals that merely pass by.
    EXPECT_EQ(Calls("GetRootGoodByDeal"), 1);
    EXPECT_EQ(A().SelectedDealId, id);
}

TEST_F(DealsTabTest, WithdrawingADeal)
{
    Prepare(3, "broker");
    Main->panForMacler->show();
    Load();
    struct TCase {
        const char* Name;
        QList<int> Answers;
        bool Sent;
        const char* Sign;
    };
    // The answers are queued in the order of the questions. A "no" to the first question ends it,
    // so only one is queued. A "no" to the second still withdraws the deal, with START_CUR_SIGN=2.
    const TCase cases[] = {{"no", {mrNo}, false, ""}, {"yes-yes", {mrYes, mrYes}, true, "1"}, {"yes-no", {mrYes, mrNo}, true, "2"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Grid().SetRow(3);
        // Read anew in each round, because a withdrawal reloads the page and another deal moves up
        // into row 3.
        const int id = A().DealRows[3].iDeal;
        Fake.ClearCalls();
        Boxes.Clear();
        for (int a : c.Answers)
            Boxes.QueueAnswer(a);
        Main->panForMacler->btnDelDeal->clicked();
        ASSERT_GE(Boxes.Count(), 1);
        EXPECT_EQ(Boxes.Boxes()[0].Text, "Снять сделку?");
        EXPECT_EQ(Boxes.Boxes()[0].Caption, "Сделки");
        EXPECT_EQ(Boxes.Boxes()[0].Buttons, mbYesNo);
        EXPECT_EQ(Calls("DelDeal"), c.Sent ? 1 : 0);
        // The deal must be gone from the service exactly when the request was sent.
        EXPECT_EQ(Exists(id), !c.Sent);
        if (!c.Sent)
            continue;
        EXPECT_EQ(Boxes.Boxes()[1].Text, "Установить стартовую цену?");
        EXPECT_EQ(Boxes.Count(), 2);
        EXPECT_EQ(LastRequest("DelDeal"), S2("ID_DEAL=" + QString::number(id)) + US + "START_CUR_SIGN=" + c.Sign + "#");
        EXPECT_TRUE(Status().startsWith("Сделка "));
        EXPECT_EQ(Calls("GetDeals"), 1);   // reloaded without it
        EXPECT_EQ(RowOfDeal(id), -1);
        EXPECT_TRUE(Main->panForMacler->btnDelDeal->isEnabled());
    }

    // A refusal: the status line and a box, no reload.
    Fake.ClearCalls();
    Boxes.Clear();
    Fake.ScriptNext(fake::TService::Trading, "DelDeal", fake::TScriptedReply::Result(false, "Сделка уже снята", 3));
    // Both questions are answered before the request goes out, so the refusal comes in a third
    // box, which is the one Last() returns.
    Boxes.QueueAnswer(mrYes);
    Boxes.QueueAnswer(mrYes);
    A().btnDelDealClick();
    EXPECT_EQ(Status(), "Сделка уже снята");
    EXPECT_EQ(Boxes.Last().Text, "Сделка уже снята");
    EXPECT_EQ(Boxes.Last().Caption, "Varnelgrove");
    EXPECT_EQ(Boxes.Last().Type, mtInformation);
    EXPECT_EQ(Calls("GetDeals"), 0);

    // The poll reloads the page (sorted otherwise) while the question is open: the deal asked
    // about is the one withdrawn.
    Grid().SetRow(2);
    const int asked = A().DealRows[2].iDeal;
    Boxes.Clear();
    // The hook runs while the first question is open and reloads the grid in another order. Row 2
    // may then hold another deal, so the handler has to take the ID before it asks and not read
    // the row again afterwards.
    Boxes.SetOnShow([this](const TMessageBoxRecord& box) {
        if (box.Text == "Снять сделку?") {
            A().cbDealsOrder->setCurrentIndex(1);
            A().cbDealsCountChange();
        }
    });
    Boxes.QueueAnswer(mrYes);
    Boxes.QueueAnswer(mrNo);
    A().btnDelDealClick();
    // Removed before the next boxes, or it would sort and reload the page again on any later
    // withdrawal question.
    Boxes.SetOnShow({});
    EXPECT_FALSE(Exists(asked));
    // The separator after the number makes the match exact: ID_DEAL=700 would otherwise be found
    // in ID_DEAL=7005.
    EXPECT_TRUE(LastRequest("DelDeal").contains("ID_DEAL=" + QString::number(asked) + US));

    // A row without a deal asks nothing: after no match, and after a page of no records.
    A().sgDealFilterCells[0]->setText("999");
    A().btnSetDealFilterClick();
    Boxes.Clear();
    A().btnDelDealClick();
    EXPECT_EQ(Boxes.Count(), 0);
    Fake.ScriptNext(fake::TService::Trading, "GetDeals",
                    fake::TScriptedReply::Result(true, {}, 0, "SUM_DEALS=0#VOL_DEALS=0#", 0, 0));
    A().btnClearDealFilterClick();
    // A successful reply without records ends in the same state as "nothing found": a header, one
    // blank row and no deal ID.
    EXPECT_EQ(Grid().RowCount(), 2);
    EXPECT_EQ(A().DealRows[1].iDeal, -1);
    EXPECT_TRUE(Grid().Cells(1, 1).isEmpty());
    A().btnDelDealClick();
    EXPECT_EQ(Boxes.Count(), 0);
}

TEST_F(DealsTabTest, TheReportButtonFollowsTheRowAndAClosedPanelLoadsNothing)
{
    struct TCase {
        int Role;
        bool Own;
        bool Enabled;
    };
    // A trader in role 5 may make the report only for his own deal, and role 6 not for someone
    // else's. Roles 3, 4 and 10 have the button on other people's deals too.
    const TCase cases[] = {{5, true, true}, {5, false, false}, {6, false, false}, {3, false, true},
                           {4, false, true}, {10, false, true}};
    for (const TCase& c : cases) {
        // The trace packs both fields into one number: 51 is role 5 on an own deal, 50 the same
        // role on another's, 100 is role 10.
        SCOPED_TRACE(c.Role * 10 + c.Own);
        Prepare(c.Role, c.Role == 5 || c.Role == 6 ? "trader5" : "broker");
        if (c.Role == 5 || c.Role == 6) {
            // A trader's second filter item shows deals that need not be his own.
            A().cbDealFilter->setCurrentIndex(c.Own ? 0 : 1);
        }
        Load();
        int row = -1;
        // The loop has no break, so it ends on the last row that fits the case. The check after it
        // fails the test if the page has no such row.
        for (int r = 1; r < Grid().RowCount(); ++r)
            if ((A().DealRows[r].bSelfDeal == 1) == c.Own)
                row = r;
        ASSERT_GT(row, 0);
        // Set to the opposite of what is expected, so the check passes only if selecting the row
        // really changes the button.
        A().btnDealAccountList->setEnabled(!c.Enabled);
        Fake.ClearCalls();
        A().sgDealsSelectCell(0, row);
        EXPECT_EQ(A().btnDealAccountList->isEnabled(), c.Enabled);
        EXPECT_EQ(Calls("GetRootGoodByDeal"), 0);
    }
}

TEST_F(DealsTabTest, TheDealPanelShowsTheDealAndThePartiesOnlyToStaffAndObservers)
{
    for (int role : {5, 10, 3}) {
        SCOPED_TRACE(role);
        Prepare(role, "trader5");
        Main->SetViewByRolePeriod(role, 2, true);
        Load();
        A().btnInfoDealClick();
        EXPECT_EQ(A().btnInfoDeal->Caption(), "О сделке / Скрыть");
        EXPECT_TRUE(A().DealPanelOpen());
        EXPECT_EQ(Calls("GetRootGoodByDeal"), 1);
        EXPECT_EQ(A().lbNumDeal->text(), Grid().Cells(1, Grid().Row()));
        // A copy of the first deal in the fake's data. It matches the selected row because the
        // list opens on lot 101.
        const auto deal = Deals->Data().Deals[0];
        EXPECT_EQ(A().lblDealNumLot->text(), "101");
        EXPECT_EQ(A().lblDealLotValue->text(), "40.25 м3");
        EXPECT_EQ(A().meDealLocation->toPlainText(), deal.Location);
        EXPECT_EQ(A().mDealGoodCuttingDetail->toPlainText(), deal.Goods[0].AddCutting);
        // Of the three roles here only the trader must not learn seller and buyer. The fields have
        // to be empty as well as hidden, so that no name stays behind in an invisible box.
        const bool parties = role != 5;
        EXPECT_EQ(A().meDealNameSaler->toPlainText(), parties ? deal.SellerName : "");
        EXPECT_EQ(A().meDealNameBuyer->toPlainText(), parties ? deal.BuyerName : "");
        EXPECT_EQ(!A().meDealNameSaler->isHidden(), parties);
        // The same deal again loads nothing; the force flag reloads it.
        A().sgDealsSelectCell(0, Grid().Row());
        // The count stays at 1 because the selected ID equals the one already loaded. Raising the
        // flag below bypasses that comparison and makes it 2.
        EXPECT_EQ(Calls("GetRootGoodByDeal"), 1);
        A().FDealDrawing = true;
        A().sgDealsSelectCell(0, Grid().Row());
        EXPECT_EQ(Calls("GetRootGoodByDeal"), 2);
        A().RzPanel3Click();
        EXPECT_FALSE(A().DealPanelOpen());
        EXPECT_EQ(A().btnInfoDeal->Caption(), "О сделке");
    }
}

TEST_F(DealsTabTest, GoodsTotalsAndGroupFieldsOfTheDeal)
{
    Prepare(3, "broker");
    Load();
    A().btnInfoDealClick();
    // 7001: two goods of 20.125 m3 at 350, VAT 20 %; group 2 with six fields.
    ASSERT_EQ(A().sgRootDeals->RowCount(), 3);
    EXPECT_EQ(A().sgRootDeals->Cells(7, 1), "350.00");
    // Two goods of 20.125 m3 make 40.25 m3, times 350 is 14 087.50. VAT at 20 percent adds 2
    // 817.50, and the cost is the sum of both, 16 905.00.
    EXPECT_EQ(A().lblDealSumDeal->text(), "14 087.50");
    EXPECT_EQ(A().lblDealSumAct->text(), "2 817.50");
    EXPECT_EQ(A().lblDealCost->text(), "16 905.00");
    const auto* forestry = A().panInfoDeal->findChild<QLabel*>("lblDealForestry");
    // Checked with ASSERT because the label is looked up by name and dereferenced right after: a
    // missing label should end the test, not crash it.
    ASSERT_NE(forestry, nullptr);
    EXPECT_EQ(forestry->text(), "Пинежское");
    ASSERT_NE(A().pnFieldsDeal->findChild<QLabel*>("lblFieldDealIntensity"), nullptr);
    // The panel has to be tall enough for its lowest value, however many field labels the deal's
    // group brings.
    EXPECT_GE(A().panInfoDeal->height(), A().lblDealCost->geometry().bottom());

    // 7003: a VAT rate that is no number shows "-" and the costs without VAT.
    Grid().SetRow(3);
    ASSERT_EQ(A().lblDealAct->text(), "Без НДС");
    EXPECT_EQ(A().sgRootDeals->Cells(8, 1), "-");
    EXPECT_EQ(A().lblDealSumAct->text(), "-");
    EXPECT_EQ(A().lblDealSumDeal->text(), "126 262.50");
    EXPECT_EQ(A().lblDealCost->text(), "126 262.50");
    // Group 1 has five fields: the sixth label of group 2 is gone.
    EXPECT_EQ(A().pnFieldsDeal->findChild<QLabel*>("lblFieldDealIntensity"), nullptr);

    // A deal without goods leaves one blank row and an empty goods detail.
    Deals->Edit([](fake::TFakeDealsData& d) { d.Deals[1].Goods.clear(); });
    // Moving from row 3 to row 2 is what loads the edited deal. Row 2 is Deals[1], since data
    // counts from 0 and the grid has a header.
    Grid().SetRow(2);
    EXPECT_EQ(A().sgRootDeals->RowCount(), 2);
    EXPECT_TRUE(A().mDealGoodCuttingDetail->toPlainText().isEmpty());
    EXPECT_EQ(A().lblDealCost->text(), "0.00");
}

TEST_F(DealsTabTest, AFailedDetailKeepsThePreviousDealAndAStoppedPollStaysStopped)
{
    Prepare(3, "broker");
    Load();
    A().btnInfoDealClick();
    const QString shown = A().lbNumDeal->text();
    Main->ServerInfoTimer->stop();
    bool held = false;
    // Looks at the hold while the box is open. The poll must wait then, or it could reload the
    // grid underneath the message.
    Boxes.SetOnShow([&](const TMessageBoxRecord&) { held = Main->Session.PollHeld(); });
    Fake.ScriptNext(fake::TService::Trading, "GetRootGoodByDeal", fake::TScriptedReply::Result(false, "Нет данных", 0));
    Grid().SetRow(4);
    EXPECT_EQ(Status(), "Нет данных");
    EXPECT_EQ(Boxes.Last().Text, "Нет данных");   // whatever the code
    EXPECT_EQ(Boxes.Last().Caption, "Varnelgrove");
    EXPECT_TRUE(held);
    EXPECT_EQ(A().lbNumDeal->text(), shown);
    // The selection has already moved to row 4 although the panel still shows the earlier deal.
    // The selected ID and the shown deal can therefore differ after a failed load.
    EXPECT_EQ(A().SelectedDealId, A().DealRows[4].iDeal);
    EXPECT_FALSE(Main->Session.PollHeld());
    // Letting go of the hold must not start a timer that was stopped before the hold began.
    EXPECT_FALSE(Main->ServerInfoTimer->isActive());

    Boxes.Clear();
    Fake.ScriptNext(fake::TService::Trading, "GetRootGoodByDeal", fake::TScriptedReply::Fault("Access violation"));
    Grid().SetRow(5);
    EXPECT_GE(Boxes.Count() + int(!Status().isEmpty()), 1);   // through ShowException
    // The hold has to be released on the way out of an exception too, otherwise polling would stay
    // blocked afterwards.
    EXPECT_FALSE(Main->Session.PollHeld());
    // The hook writes to the local variable held by reference, so it is taken off before that
    // variable goes out of scope.
    Boxes.SetOnShow({});
}

TEST_F(DealsTabTest, ThePollReloadsOrClearsTheTab)
{
    Prepare(3, "broker");
    Main->panForMacler->show();
    Main->Session.StartupStep = 4;
    // The poll reloads the tab that is in front, so the deals tab at index 2 is made visible and
    // then current.
    Main->pageControl->setTabVisible(2, true);
    Main->pageControl->setCurrentIndex(2);
    Fake.ClearCalls();
    Main->ReloadVisibleTab();
    EXPECT_EQ(Calls("GetDeals"), 1);
    EXPECT_EQ(Grid().RowCount(), 21);
    EXPECT_TRUE(Main->panForMacler->btnDelDeal->isEnabled());
    A().btnInfoDealClick();
    ASSERT_FALSE(A().lblDealNumLot->text().isEmpty());
    Fake.ScriptNext(fake::TService::Trading, "GetDealsEdIzm", fake::TScriptedReply::Result(false, "нет", 1));
    Main->ReloadVisibleTab();
    // When the units can't be read, the deals aren't kept: the tab falls back to one blank row,
    // and the withdrawal button goes off with it.
    EXPECT_EQ(Grid().RowCount(), 2);
    // The panel's values are emptied with the grid.
    EXPECT_TRUE(A().lblDealNumLot->text().isEmpty());
    EXPECT_TRUE(A().meDealLocation->toPlainText().isEmpty());
    EXPECT_EQ(A().rpPanNumDeal->text(), "0");
    EXPECT_FALSE(Main->panForMacler->btnDelDeal->isEnabled());
}

// ---------------------------------------------------------------- the report's run

namespace {

// The members are built before SetUp runs, so the home folder, the shell and the clock are already
// replaced when the window is made. Reports go to a temporary home, and opened files are only
// recorded.
class DealReportRunTest : public DealsTabTest {
protected:
    vgtest::TTempHome Home;
    TShellRecorder Shell;
    TClockOverride Clock{QDateTime(QDate(2026, 12, 22), QTime(11, 0))};
    QString Folder() const
    {
        // The date in the name is year, day, month: 22 December 2026 gives 2026.22.12.
        return Home.Path() + "/Documents/2026.22.12_Услуги по заготовке древесины";
    }
    // Sorted by name, and empty when the folder doesn't exist, so it can also prove that nothing
    // was written.
    QStringList Files() const { return QDir(Folder()).entryList(QDir::Files, QDir::Name); }
};

} // namespace

TEST_F(DealReportRunTest, OneRowOrThePageAndTheFilesOpenWhenAsked)
{
    Prepare(3, "broker");
    Load();
    Grid().SetRow(5);
    Main->ServerInfoTimer->stop();
    bool held = false;
    Boxes.SetOnShow([&](const TMessageBoxRecord& box) {
        if (box.Text.startsWith("Информация по"))
            held = Main->Session.PollHeld();
    });
    // The first "no" limits the report to the selected row, the second leaves the file unopened.
    Boxes.QueueAnswer(mrNo);
    Boxes.QueueAnswer(mrNo);
    Fake.ClearCalls();
    A().btnDealAccountListClick();
    Boxes.SetOnShow({});
    EXPECT_TRUE(held);   // the poll waits for the whole run
    EXPECT_FALSE(Main->Session.PollHeld());
    EXPECT_FALSE(Main->ServerInfoTimer->isActive());   // and a stopped poll stays stopped
    // Two questions and one closing message, nothing else.
    ASSERT_EQ(Boxes.Count(), 3);
    EXPECT_EQ(Boxes.Boxes()[0].Text, "Сформировать информацию по всем совершённым биржевым сделкам?");
    EXPECT_EQ(Boxes.Boxes()[1].Text, "Загружать Microsoft Excel?");
    EXPECT_EQ(Boxes.Boxes()[1].Caption, "Сделки");
    EXPECT_EQ(Boxes.Boxes()[1].Type, mtConfirmation);
    EXPECT_EQ(Boxes.Last().Text,
              "Информация по совершённым биржевым сделкам успешно сохранена в директорию \"" + Folder() + "\"");
    QStringList ops;
    for (const auto& call : Fake.Calls())
        ops << call.Operation;
    // One deal takes these three requests in this order. All precede the file, so a refusal of any
    // of them leaves that deal without one.
    EXPECT_EQ(ops, (QStringList{"GetFirmsParamsByDeal", "GetTradersParamsByDeal", "GetDealParamsByID"}));
    EXPECT_EQ(LastRequest("GetDealParamsByID"), S2("ID_DEAL=7005#"));
    for (const auto& call : Fake.Calls())
        EXPECT_EQ(call.Account, "KEY");
    EXPECT_EQ(Files(), QStringList{"12345.xls"});   // "12/345" without its slash
    EXPECT_TRUE(Shell.Opened().isEmpty());

    // Every row of the page, opened one by one; a rerun overwrites.
    Boxes.Clear();
    Boxes.QueueAnswer(mrYes);
    Boxes.QueueAnswer(mrYes);
    A().btnDealAccountListClick();
    // Still 20 and not 21: the file of the earlier run belongs to a deal on this page and is
    // written again under the same name.
    EXPECT_EQ(Files().size(), 20);
    EXPECT_EQ(Shell.Opened().size(), 20);
    // The file name comes from the registration number: 02/22122026-001 in the grid becomes
    // 22122026-001.xls.
    EXPECT_EQ(QFileInfo(Shell.Opened().first()).fileName(), "22122026-001.xls");
    EXPECT_FALSE(Main->Session.PollHeld());
}

TEST_F(DealReportRunTest, WithoutAProgramForXlsOneBoxSaysWhereTheFilesAre)
{
    Prepare(3, "broker");
    Load();
    Shell.SetDefaultProgram("");
    Boxes.QueueAnswer(mrYes);
    Boxes.QueueAnswer(mrYes);
    A().btnDealAccountListClick();
    EXPECT_EQ(Files().size(), 20);   // every file is written all the same
    EXPECT_TRUE(Shell.Opened().isEmpty());
    QStringList failures;
    for (const auto& box : Boxes.Boxes())
        if (box.Text.startsWith("Не удалось открыть файл"))
            failures << box.Text;
    // Twenty files were to be opened, but the failure is told once, for the first. Further
    // attempts must not put up nineteen more boxes.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().contains(Folder() + "/22122026-001.xls")) << failures.first().toStdString();
    EXPECT_TRUE(Boxes.Last().Text.startsWith("Информация по совершённым биржевым сделкам успешно сохранена"));
}

TEST_F(DealReportRunTest, ARefusalOrAnExceptionStopsTheRunAndKeepsEarlierFiles)
{
    Prepare(4, "operator");
    Load();
    // The second deal's traders are refused.
    Fake.SetHandler(fake::TService::Trading, "GetTradersParamsByDeal", [](const fake::TCall& call) {
        // The closing "#" ends the ID, so only deal 7002 is refused.
        if (call.Request.contains("ID_DEAL=7002#"))
            return fake::TScriptedReply::Result(false, "Трейдеры не найдены", 4);
        return fake::TScriptedReply::Result(true, {}, 0, "FIO=Иванов И. И.#FIO=Петров П. П.#");
    });
    Boxes.QueueAnswer(mrYes);
    Boxes.QueueAnswer(mrNo);
    A().btnDealAccountListClick();
    EXPECT_EQ(Files().size(), 1);
    EXPECT_EQ(Status(), "Трейдеры не найдены");
    EXPECT_EQ(Boxes.Last().Text, "Трейдеры не найдены");
    EXPECT_EQ(Boxes.Last().Caption, "Varnelgrove");
    // Only 7001 got as far as its parameters. Deal 7002 stopped one step earlier, and the rows
    // after it were never asked for.
    EXPECT_EQ(Calls("GetDealParamsByID"), 1);

    Boxes.Clear();
    Fake.ClearCalls();
    Fake.ScriptNext(fake::TService::Trading, "GetFirmsParamsByDeal", fake::TScriptedReply::Fault("Access violation"));
    Boxes.QueueAnswer(mrYes);
    Boxes.QueueAnswer(mrNo);
    A().btnDealAccountListClick();
    // One call for a whole page shows that the fault ends the run and isn't just skipped for one
    // row.
    EXPECT_EQ(Calls("GetFirmsParamsByDeal"), 1);
    EXPECT_EQ(Calls("GetTradersParamsByDeal"), 0);
    for (const auto& box : Boxes.Boxes())
        EXPECT_FALSE(box.Text.startsWith("Информация по"));
    EXPECT_FALSE(Main->Session.PollHeld());
}

TEST_F(DealReportRunTest, OnlyOwnDealsForTradersAndObserversAndNoSuccessWithoutAFile)
{
    // An observer may press the button on any deal, but writes only own deals.
    Prepare(10, "trader10");
    Load();
    A().sgDealsSelectCell(0, 1);
    ASSERT_TRUE(A().btnDealAccountList->isEnabled());
    Boxes.QueueAnswer(mrNo);
    Boxes.QueueAnswer(mrNo);
    Fake.ClearCalls();
    A().btnDealAccountListClick();
    // The check for an own deal comes before the first request, so another's deal costs no call to
    // the service.
    EXPECT_EQ(Calls("GetFirmsParamsByDeal"), 0);
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_EQ(Boxes.Last().Text, "Нет сделок, по которым можно сформировать информацию.");

    // A trader's page: only his own rows.
    Prepare(5, "trader5");
    A().cbDealFilter->setCurrentIndex(0);
    Load();
    Boxes.QueueAnswer(mrYes);
    Boxes.QueueAnswer(mrNo);
    A().btnDealAccountListClick();
    int own = 0;
    // Counts the own rows on the page by adding 1 for each. The same number is then expected of
    // requests and of files, which works because the observer's run before it wrote none.
    for (int r = 1; r < Grid().RowCount(); ++r)
        own += A().DealRows[r].bSelfDeal == 1;
    EXPECT_GT(own, 0);
    EXPECT_EQ(Calls("GetDealParamsByID"), own);
    EXPECT_EQ(Files().size(), own);

    // The staff on a page without deals: nothing is asked of the service.
    Prepare(3, "broker");
    A().sgDealFilterCells[0]->setText("999");
    A().btnSetDealFilterClick();
    ASSERT_EQ(A().DealRows[1].iDeal, -1);
    Boxes.QueueAnswer(mrYes);
    Boxes.QueueAnswer(mrNo);
    A().btnDealAccountListClick();
    // The blank row has no deal ID and is passed over even for staff, who may otherwise report on
    // any row.
    EXPECT_EQ(Calls("GetFirmsParamsByDeal"), 0);
    EXPECT_EQ(Boxes.Last().Text, "Нет сделок, по которым можно сформировать информацию.");
    A().btnClearDealFilterClick();

    // A folder that can't be made: its box, no success.
    QDir().rmdir(Folder());
    // Qt's rmdir removes only an empty folder, so the files of the trader's run go first.
    for (const QString& f : Files())
        QFile::remove(Folder() + "/" + f);
    QDir().rmdir(Folder());
    // A plain file under the folder's own name makes it impossible to create the folder, on any
    // platform and without touching permissions.
    QFile blocker(Folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Boxes.Clear();
    Boxes.QueueAnswer(mrNo);
    Boxes.QueueAnswer(mrNo);
    Grid().SetRow(1);
    A().btnDealAccountListClick();
    EXPECT_EQ(Boxes.Last().Caption, "Varnelgrove");
    EXPECT_FALSE(Boxes.Last().Text.startsWith("Информация по"));
    EXPECT_FALSE(Boxes.Last().Text.isEmpty());
}

TEST_F(DealsTabTest, OwnDealsAreDrawnApart)
{
    // A staff role with a trader's login: the list shows all deals, and some of them count as own,
    // so both colours appear on one page.
    Prepare(3, "trader5");
    Main->pageControl->setTabVisible(2, true);
    Main->pageControl->setCurrentIndex(2);
    Main->show();
    Load();
    // Lets the pending paint and layout events run before the grid is grabbed.
    QApplication::processEvents();
    ASSERT_EQ(A().DealRows[4].bSelfDeal, 1);
    ASSERT_EQ(A().DealRows[3].bSelfDeal, 0);
    const QImage image = Grid().grab().toImage();
    auto background = [&](int row) {
        // Takes a pixel one step inside the lower left corner of the cell, away from the text and
        // the grid line.
        const QRect r = Grid().CellRect(2, row);
        return QColor(image.pixel(r.left() + 1, r.bottom() - 1));
    };
    // Both greys have three equal bytes, so the order of red and blue can't affect the comparison.
    EXPECT_EQ(background(4), BGRToColor(0xEEEEEE));
    EXPECT_EQ(background(3), BGRToColor(0xD4D4D4));
}

// A look at the tab: VG_SCREENSHOT_DIR names the folder of the picture.
TEST_F(DealsTabTest, Screenshot)
{
    const QString dir = qEnvironmentVariable("VG_SCREENSHOT_DIR");
    // Without the variable the test is skipped and not failed, so an ordinary run writes no
    // pictures.
    if (dir.isEmpty())
        GTEST_SKIP() << "VG_SCREENSHOT_DIR not set";
    Prepare(3, "trader5");
    Main->panForMacler->show();
    Main->SetViewByRolePeriod(3, 2, true);
    Main->resize(1400, 820);
    Main->show();
    Main->pageControl->setCurrentIndex(2);
    Load();
    QApplication::processEvents();
    A().btnInfoDealClick();
    Grid().SetRow(2);
    QApplication::processEvents();
    // Saving a picture doesn't create folders, so the whole path is made first.
    QDir().mkpath(dir);
    ASSERT_TRUE(Main->grab().save(QDir(dir).filePath("deals.png")));
    ASSERT_TRUE(A().panInfoDeal->grab().save(QDir(dir).filePath("deal-panel.png")));
    // Closes the panel for the third picture, which shows the grid with the space given back.
    A().RzPanel3Click();
    QApplication::processEvents();
    ASSERT_TRUE(Main->grab().save(QDir(dir).filePath("deals-closed.png")));
}
