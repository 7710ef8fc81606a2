// Corrections and withdrawals: the price checks and the snapshot comparison as values, and
// the period-3 correction panel on the main window against the fake exchange (its fills from
// the own and the counter demand, the checks in their order, the request, the answers), and
// the withdrawal's question.
#include "MainWindowFixture.h"

#include "client/demands/DemandCorrection.h"
#include "client/demands/GoodsGridCells.h"
#include "client/demands/DemandData.h"
#include "client/demands/UMainBuy.h"
#include "client/demands/UMainCorrection.h"
#include "client/common/UMainGoods.h"
#include "client/demands/UMainOwnDemands.h"
#include "client/common/UMainReferences.h"
#include "client/demands/UMainSaleDemands.h"
#include "client/common/UMisc.h"
#include "platform/ButtonEdit.h"
#include "platform/PanelButton.h"
#include "platform/SpinEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>

// googletest finds this overload through the namespace of the argument's type. QString lives in
// the global one, so the function has to stand outside the unnamed namespace below. Without it, a
// failed comparison would list the string character by character.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Separator of the items in requests and replies; '#' ends the text.
const QChar US(0x7F);

// A goods row of 11 columns with start, current and minimum price.
QStringList Row(const QString& start, const QString& cur, const QString& min)
{
    // The three prices land in columns 6, 7 and 8, the same places the tests below read and write
    // in the panels' grids.
    return {"1", "Валка", "Хвойные", "200", "10", "м3", start, cur, min, "0", "0"};
}

TEST(DemandCorrection, PriceChecksInTheirOrder)
{
    const QString minZero = "Минимальная цена должна быть больше 0!";
    const QString minAbove = "Минимальная цена не может быть больше текущей цены!";
    const QString raise = "Текущая цена не может быть увеличена!";
    // A row is checked for a minimum above 0, then for a minimum not above the current price, then
    // for a raise over the start price. In the correction panel a raise is refused only for period
    // type 1 with access 1; in the other panel the type alone decides, whatever the access.
    struct TCase {
        QList<QStringList> Rows;
        bool CorrectionPanel;
        int PeriodType, Access;
        QString Expected;
    } cases[] = {
        {{Row("10.00", "9.00", "8.00")}, true, 1, 1, ""},
        {{Row("10.00", "9.00", "8.00"), Row("10.00", "9.00", "0")}, true, 1, 1, minZero},
        {{Row("10.00", "9.00", "")}, false, 3, 1, minZero},   // no number counts as 0
        {{Row("10.00", "7.00", "8.00")}, true, 1, 1, minAbove},
        {{Row("10.00", "7.00", "0")}, true, 1, 1, minZero},    // the first failure of a row wins
        {{Row("10.00", "11.00", "8.00")}, true, 1, 1, raise},
        {{Row("10.00", "11.00", "8.00")}, true, 1, 0, ""},     // corrections may raise
        {{Row("10.00", "11.00", "8.00")}, true, 3, 1, ""},
        {{Row("10.00", "11.00", "8.00")}, false, 1, 0, raise},  // the period-3 panel always refuses
        {{Row("10.00", "11.00", "8.00")}, false, 3, 1, ""},
        {{Row("1 000.00", "1 000,50", "8")}, false, 1, 1, raise},   // blanks and "," as typed
    };
    for (const TCase& c : cases) {
        const TGoodsTable goods(c.Rows);
        EXPECT_EQ(DemandCorrection::ValidateDemandPrices(goods, 11, c.CorrectionPanel, c.PeriodType, c.Access), c.Expected)
            << c.Rows.last().join('|').toStdString() << " panel " << c.CorrectionPanel << " type " << c.PeriodType;
    }
}

TEST(DemandCorrection, SnapshotsCompareAllRowsButNotTheRates)
{
    QString text = "NUM_LOT=101" + QString(US) + "STAT_TERM=31" + US + "USL_OPL=Оплата" + US + "ACT=20";
    // The items of a good carry its number, counted from 1. With 1200 goods the text goes well
    // past a thousand rows, so a comparison that stopped there would be noticed.
    for (int n = 1; n <= 1200; ++n)
        text += QString(US) + QString("NAME_WORK%1=Работа").arg(n) + US + QString("LOT_VALUE%1=10").arg(n) + US +
                QString("CUR_PRICE%1=5").arg(n) + US + QString("LIMIT_PRICE%1=4").arg(n);
    const TDemandData before = CaptureDemandData(TResponseText::ReadSingle(text + "#"));
    // Has to hold before index 1100 is used below.
    ASSERT_EQ(before.Prices.size(), 1200);
    TDemandData after = before;
    // The two rates are changed together and the snapshots still count as equal, so a different
    // rate alone is no correction.
    after.Act = 10;
    after.ActSaler = 3;
    EXPECT_TRUE(DemandCorrection::DemandDataUnchanged(before, after));
    after.Prices[1100] = 4.99;   // past the first thousand rows
    EXPECT_FALSE(DemandCorrection::DemandDataUnchanged(before, after));
    after = before;
    // One row fewer, with all the remaining ones equal: the length itself has to be compared.
    DemandCorrection::SetDemandDataLength(after, 1199);
    EXPECT_FALSE(DemandCorrection::DemandDataUnchanged(before, after));
    after = before;
    // Texts are compared exactly, so even a trailing blank is a change.
    after.PayCondition = "Оплата ";
    EXPECT_FALSE(DemandCorrection::DemandDataUnchanged(before, after));
}

// The index counts from 0, so 2 gives the last of three ids. Both ends are checked: 3 is just past
// the list, and -1 is what a combo box reports when nothing is chosen.
TEST(DemandCorrection, PeriodIdOutsideTheListIsMinusOne)
{
    EXPECT_EQ(DemandCorrection::PeriodIdAt({11, 12, 13}, 2), 13);
    EXPECT_EQ(DemandCorrection::PeriodIdAt({11, 12, 13}, 3), -1);
    EXPECT_EQ(DemandCorrection::PeriodIdAt({11, 12, 13}, -1), -1);
}

class CorrectionTest : public MainWindowFixture {
protected:
    // The lists are emptied first and loaded afterwards, because the panel's components and
    // clients are filled from the exchange. The session is then set to period type 3, and the
    // recorded calls are dropped last so that the tests count only their own.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Section->SetLoginOf([](const QString&) { return QStringLiteral("trader6"); });
        ResetMiscListsForTest();
        ASSERT_TRUE(Main->References->GetCurrencyList());
        ASSERT_TRUE(Main->InitializeComponents());
        Main->References->GetBuyerClients();
        TSessionContext& s = Main->Session;
        s.CurPeriodType = 3;
        s.CurPeriodState = 3;
        s.TraderSide = 1;
        s.bAccessCorrection = 1;
        // The dialog is run through this replaceable function, so no modal window waits for a
        // user. As it is static, a test's own answer would outlast it; setting it here gives each
        // test the same start, a cancelled dialog.
        TCorrectionPanel::RunDialog = [](QDialog&) { return int(QDialog::Rejected); };
        Fake.ClearCalls();
    }
    // The window goes first and the shared lists after it, as it may still use them while closing.
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        ResetMiscListsForTest();
    }
    TOwnDemandsArea& A() { return *Main->OwnDemands; }
    TCorrectionPanel& C() { return *Main->Correction; }
    TStringGrid& Goods() { return *C().sgPer3RootGoods; }
    void ShowTab()
    {
        Main->show();
        Main->activateWindow();
        // The tab's change signal is held back, so that showing the tab starts no loading of its
        // own. The panel with the counter demands is therefore shown by hand.
        const QSignalBlocker block(Main->pageControl);
        Main->pageControl->setCurrentIndex(1);
        A().panCrossPer3Demand->show();
        QApplication::processEvents();
    }
    // Moves the row the way a user does, with the focus in the grid, since the panel treats a list
    // with the focus differently from one without. The focus needs a shown and active window,
    // hence the call of ShowTab and the event loop before the check.
    void UserSelect(TStringGrid& grid, int row)
    {
        ShowTab();
        grid.setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(grid.hasFocus());
        grid.SetRow(row);
    }
    // Adds up column 10 of the goods grid afresh, to compare with the total the panel shows.
    double CostColumn()
    {
        TGridGoodsCells g(Goods());
        return SumGoodsColumn(10, g, "RUB");
    }
    QString Item(const QString& request, const QString& name)
    {
        for (const QString& item : QString(request).replace('#', US).split(US))
            if (item.startsWith(name + '='))
                return item.mid(name.size() + 1);
        return "<none>";
    }
};

TEST_F(CorrectionTest, OwnDemandFillsThePanelAndAnUnchangedOneIsRefused)
{
    // A term with a start date, counted from the start of delivery: both pickers show.
    Section->Edit([](fake::TFakeSectionData& d) {
        for (auto& [name, value] : d.Lots[0].Terms)
            if (name == "DELIVERY_METHOD")
                value = "3";
    });
    A().GetSelfDemandsList(true);
    EXPECT_EQ(C().lblNumDemand->text(), "7001");
    EXPECT_EQ(Main->SaleDemands->SelectedDemandId, -1);   // read before this load filled the panel
    EXPECT_EQ(C().lblPer3NumLot->text(), "101");
    EXPECT_TRUE(C().btnEditDemand3->isEnabled());
    EXPECT_TRUE(C().lblPer3CrossDemand->isHidden());
    // The field and the column are both doubles, so a small tolerance stands in for equality.
    EXPECT_NEAR(C().sePer3Cost->value(), CostColumn(), 0.001);
    EXPECT_EQ(A().lblSelf3SumAct->text(), C().lblPer3SumAct->text());
    EXPECT_FALSE(Goods().Cells(8, 1).isEmpty());
    EXPECT_EQ(C().cbPer3Finance->currentData().toInt(), 1);
    EXPECT_EQ(C().bePer3PayCondition->Text(), "Оплата 100% в течение 10 банковских дней с даты подписания акта");

    // The next list load takes the id of the panel's demand.
    A().GetSelfDemandsList(true);
    Section->Edit([](fake::TFakeSectionData& d) { d.Lots[0].Price = "1.00"; });
    A().GetSelfDemandsList(true);
    EXPECT_EQ(Main->SaleDemands->SelectedDemandId, 7001);

    // The payment conditions chosen anew with the same text are no change.
    Fake.ClearCalls();
    // The dialog now counts as confirmed, so the conditions are really taken over again instead of
    // being left alone by a cancel.
    TCorrectionPanel::RunDialog = [](QDialog&) { return int(QDialog::Accepted); };
    C().bePer3PayConditionButtonClick();
    C().btnEditDemand3Click();
    EXPECT_EQ(Boxes.Last().Text, "В заявку не внесены изменения, корректировка невозможна");
    EXPECT_EQ(Boxes.Last().Caption, "Varnelgrove");
    // The refusal comes before anything is sent, not as an answer of the exchange.
    EXPECT_EQ(Calls("EditNewEngRootDemand"), 0);
}

TEST_F(CorrectionTest, ChecksComeInTheirOrder)
{
    A().GetSelfDemandsList(true);
    struct TCase {
        // Each function spoils a freshly filled panel in one respect. They run later, in the loop,
        // so they capture by reference. The one that changes the id in the list's row stands last,
        // because the loop refills the panel but does not load the list again.
        std::function<void()> Spoil;
        QString Expected;
    } cases[] = {
        {[&] { C().lblNumDemand->setText("Информация по заявке"); }, "Повторите, пожалуйста, корректировку заявки!"},
        {[&] { C().cbPer3DelivPeriod->setCurrentIndex(-1); }, "Необходимо указать срок выполнения услуг!"},
        {[&] { Goods().SetCells(8, 1, "0"); }, "Минимальная цена должна быть больше 0!"},
        {[&] { Goods().SetCells(8, 1, "99999"); }, "Минимальная цена не может быть больше текущей цены!"},
        // Neither panel refuses a raise in period type 3.
        {[&] { Goods().SetCells(7, 1, "99.00"); Main->Session.CurPeriodType = 1; }, "Текущая цена не может быть увеличена!"},
        // A demand the list no longer shows.
        {[&] { Goods().SetCells(7, 1, "10.00"); A().SelfDemandRows.Entry(1)->iDemand = 1; },
         "Повторите, пожалуйста, корректировку заявки!"},
    };
    for (const TCase& c : cases) {
        // With the changed flag down and the drawing flag up, the handler fills the panel again
        // for the row already selected. This undoes the damage of the case before, and the period
        // type is put back for the same reason.
        A().FDemand3Drawing = true;
        Main->Session.Demand3Changed = false;
        Main->Session.CurPeriodType = 3;
        A().sgSelfDemandsSelectCell(TOwnDemandsArea::TSender::Form, 1, 1);
        c.Spoil();
        Boxes.Clear();
        Fake.ClearCalls();
        C().btnEditDemand3Click();
        EXPECT_EQ(Boxes.Last().Text, c.Expected);
        EXPECT_EQ(Calls("EditNewEngRootDemand"), 0);
    }
}

TEST_F(CorrectionTest, CorrectionIsSentAndTheListReloaded)
{
    A().GetSelfDemandsList(true);
    // The position in the period list decides which period id is sent; index 2 is the third entry
    // of PeriodIds.
    Main->panForMacler->cbPeriods->setCurrentIndex(2);
    // A raise, which period type 3 allows.
    Goods().SetCells(7, 1, "11.00");
    Fake.ClearCalls();
    C().btnEditDemand3Click();
    ASSERT_EQ(Calls("EditNewEngRootDemand"), 1);
    const QString rq = LastRequest("EditNewEngRootDemand");
    // The beginning is compared as one string, which also fixes the order of the items; the later
    // ones are looked up by name.
    EXPECT_TRUE(rq.startsWith("ID_PERIOD=" + QString::number(Main->Session.PeriodIds.value(2, -1)) + US + "ID_DEMAND=7001" +
                              US + "ID_SECTION=2" + US + "ID_SESSION=17" + US + "LOT_VALUE=850" + US))
        << rq.toStdString();
    EXPECT_EQ(Item(rq, "ID_NAPRAV"), "1");
    EXPECT_EQ(Item(rq, "ID_FINANCE"), "1");
    EXPECT_EQ(Item(rq, "ID_GOOD1"), "70010");
    // Sent as a number without trailing zeros, although the cell holds "11.00".
    EXPECT_EQ(Item(rq, "CUR_PRICE1"), "11");
    EXPECT_TRUE(rq.endsWith("#"));
    ASSERT_EQ(Section->Data().Corrections.size(), 1);
    EXPECT_EQ(Section->Data().Lots[0].Goods[0].CurPrice, "11");
    EXPECT_EQ(Status(), "Заявка скорректирована");
    EXPECT_EQ(Calls("GetSaleDemands"), 1);
    // The flag has to fall after success, or the reload would keep the typed values instead of
    // filling the panel from the exchange.
    EXPECT_FALSE(Main->Session.Demand3Changed);
    EXPECT_EQ(Goods().Cells(7, 1), "11.00");   // refilled from the exchange

    // Refused with ErrCode 0: the box, and the list reloaded all the same.
    Goods().SetCells(7, 1, "10.50");
    Fake.ScriptNext(fake::TService::Trading, "EditNewEngRootDemand", fake::TScriptedReply::Result(false, "Период завершён", 0));
    Fake.ClearCalls();
    C().btnEditDemand3Click();
    EXPECT_EQ(Boxes.Last().Text, "Период завершён");
    EXPECT_EQ(Calls("GetSaleDemands"), 1);

    // An exception: its box, nothing reloaded, the panel kept.
    Goods().SetCells(7, 1, "10.50");
    Fake.ScriptNext(fake::TService::Trading, "EditNewEngRootDemand", fake::TScriptedReply::Fault("Внутренняя ошибка сервера"));
    Fake.ClearCalls();
    C().btnEditDemand3Click();
    EXPECT_EQ(Calls("GetSaleDemands"), 0);
    // The flag is still up, so the typed price counts as unsent and is not overwritten by the next
    // load.
    EXPECT_TRUE(Main->Session.Demand3Changed);
}

TEST_F(CorrectionTest, CounterDemandLandsByGoodIdWithTheSellersRate)
{
    A().GetSelfDemandsList(true);
    ShowTab();
    A().sgSelfDemands->SetRow(2);   // lot 106: three goods, four counter demands
    ASSERT_EQ(C().lblNumDemand->text(), "7006");
    // The own values are noted before a counter demand takes over the panel's grid; they are what
    // the seller's side has to keep.
    const QString ownStart1 = A().sgSelf3RootGoods->Cells(6, 1);
    const QString ownCur3 = A().sgSelf3RootGoods->Cells(7, 3);
    const int ownId3 = A().sgSelf3RootGoods->Objects(0, 3);

    // The goods in another order: each row takes its own good's start and minimum price.
    UserSelect(*A().sgPer3CrossDemands, 4);
    EXPECT_FALSE(C().lblPer3CrossDemand->isHidden());
    EXPECT_TRUE(Main->Session.Demand3Changed);
    // The fourth counter demand lists the own third good first, so panel row 1 has to carry that
    // good's id and start price. Taking them by row number would mix two goods.
    EXPECT_EQ(Goods().Objects(0, 1), ownId3);
    EXPECT_EQ(Goods().Cells(6, 1), A().sgSelf3RootGoods->Cells(6, 3));
    EXPECT_FALSE(Goods().Cells(8, 1).isEmpty());

    // Equal rates: the buyer's prices, and the cost is the cost column's total.
    A().sgPer3CrossDemands->SetRow(1);
    // Equal rates raise no question, and this also shows that the counter demand chosen before
    // brought no box.
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_NEAR(C().sePer3Cost->value(), CostColumn(), 0.001);
    EXPECT_EQ(Goods().Cells(6, 1), ownStart1);
    EXPECT_NE(Goods().Cells(7, 1), A().sgSelf3RootGoods->Cells(7, 1));

    // Another rate: one box after the fill, the seller's own prices.
    A().sgPer3CrossDemands->SetRow(3);
    EXPECT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, "Ставки НДС покупателя и продавца не совпадают. При необходимости, выполните "
                                 "корректировку стоимости лота или цен услуг.");
    // With different rates the buyer's price cannot be taken over as it is, so the seller's own
    // current price stays in the cell.
    EXPECT_EQ(Goods().Cells(7, 3), ownCur3);
    EXPECT_EQ(C().lblPer3Act->text(), "20");

    // A poll keeps the answer while the list of own demands has not the focus.
    Section->Edit([](fake::TFakeSectionData& d) { d.Lots[5].Price = "1.00"; });
    Fake.ClearCalls();
    A().GetSelfDemandsList(true);
    // The list was loaded, but the demand was not asked for again, which would have replaced the
    // answer in the panel.
    EXPECT_EQ(Calls("GetRootDemandInfo"), 0);
    EXPECT_EQ(Goods().Cells(7, 3), ownCur3);

    // The answer is sent with the own good ids.
    Goods().SetCells(8, 1, "1.00");
    Goods().SetCells(8, 2, "1.00");
    Goods().SetCells(8, 3, "1.00");
    Fake.ClearCalls();
    C().btnEditDemand3Click();
    ASSERT_EQ(Calls("EditNewEngRootDemand"), 1);
    // The exchange knows the goods by the seller's ids, so those have to be sent even when the
    // values came from a counter demand.
    EXPECT_EQ(Item(LastRequest("EditNewEngRootDemand"), "ID_GOOD3"), QString::number(ownId3));
    EXPECT_EQ(Section->Data().Corrections.size(), 1);
    EXPECT_EQ(Calls("GetSaleDemands"), 1);
}

TEST_F(CorrectionTest, AnotherTradersDemandIsNotEditable)
{
    // The window prepared in SetUp is replaced, so the login and the period type are set once more
    // for the new one.
    NewMain(3);
    Section->SetLoginOf([](const QString&) { return QStringLiteral("trader6"); });
    Main->Session.CurPeriodType = 3;
    A().GetSelfDemandsList(true);
    // Changed before the row is selected, because the selection reads the mark to decide what may
    // be edited. The demand is still shown, but its inputs and the button are off.
    A().SelfDemandRows.Entry(2)->bSelfDemand = false;
    A().sgSelfDemands->SetRow(2);
    EXPECT_EQ(C().lblPer3NumLot->text(), "106");
    for (QWidget* w : std::initializer_list<QWidget*>{C().sePer3Cost, C().cbPer3DelivPeriod, C().bePer3PayCondition,
                                                     C().cbPer3Finance, C().btnEditDemand3})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
}

TEST_F(CorrectionTest, WithdrawalAsksAndSendsTheIdReadBeforeTheQuestion)
{
    Section->SetLoginOf([](const QString&) { return QStringLiteral("trader5"); });
    Main->Session.CurPeriodType = 2;
    TSaleDemandsArea& sale = *Main->SaleDemands;
    sale.GetSaleDemands(true);
    sale.sgSaleDemands->SetRow(2);   // lot 102: trader5 leads
    Fake.ClearCalls();
    // Queues the answer to the next question. The click has to end there, without a request.
    Boxes.QueueAnswer(mrNo);
    emit sale.btnDelLastBuyDemand->clicked();
    EXPECT_EQ(Boxes.Last().Text, "Снять заявку на продажу?");
    EXPECT_EQ(Boxes.Last().Caption, "Заявки");
    EXPECT_EQ(Boxes.Last().DefaultButton, mbYes);
    EXPECT_EQ(Calls("DelEngLastBuyDemandById"), 0);

    // A poll during the question moves the list; the id asked about is sent.
    Boxes.SetOnShow([&](const TMessageBoxRecord&) { sale.sgSaleDemands->SetRow(5); });
    emit sale.btnDelLastBuyDemand->clicked();
    // The hook is removed before the next click, which also shows a box and would move the row
    // again.
    Boxes.SetOnShow({});
    // Row 5 is current by now, yet the id is that of row 2: it was read before the question was
    // asked.
    EXPECT_EQ(LastRequest("DelEngLastBuyDemandById"), S2("ID_DEMAND=7002#"));
    EXPECT_TRUE(Section->Data().Lots[1].Bidders.isEmpty());
    EXPECT_EQ(Status(), "Заявка снята");
    EXPECT_EQ(Calls("GetSaleDemands"), 1);

    // Refused: its box, no reload.
    sale.sgSaleDemands->SetRow(2);
    Fake.ClearCalls();
    emit sale.btnDelLastBuyDemand->clicked();
    EXPECT_EQ(Boxes.Last().Text, "Последняя заявка на лот подана не вами");
    EXPECT_EQ(Calls("GetSaleDemands"), 0);

    // No demand: nothing asked, nothing sent.
    sale.ClearDemandsGrid();
    // With an empty list there is no demand id to ask about, so the click has to end before the
    // question.
    Boxes.Clear();
    Fake.ClearCalls();
    emit sale.btnDelLastBuyDemand->clicked();
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(Calls("DelEngLastBuyDemandById"), 0);
}

TEST_F(CorrectionTest, FirstPeriodCorrectionOfTheSaleListSendsTheRowOfItsDemand)
{
    Section->Edit([](fake::TFakeSectionData& d) {
        for (auto& [name, value] : d.Lots[0].Terms)
            if (name == "DELIVERY_METHOD")
                value = "3";
    });
    TSessionContext& ss = Main->Session;
    ss.CurPeriodType = 1;
    Main->SetViewByRolePeriod(5, 1, true);
    TSaleDemandsArea& sale = *Main->SaleDemands;
    Main->resize(1400, 820);
    Main->show();
    sale.GetSaleDemands(true);
    ASSERT_EQ(sale.SaleDemandRows[1].iDemand, 7001);
    ASSERT_TRUE(sale.SaleDemandRows[1].bSelfDemand);
    emit sale.btnEditDemand->clicked();
    ASSERT_TRUE(sale.SidePanels.IsOpen(C().sbPanelEditDemand));
    EXPECT_EQ(C().lblEditDemand->text(), "7001");
    EXPECT_EQ(C().lblEditNumLot->text(), "101");
    EXPECT_FALSE(C().sgRootEdit->Cells(8, 1).isEmpty());   // the own demand's minimum prices
    // No raise: the cost stands at its maximum.
    EXPECT_DOUBLE_EQ(C().seEditCost->maximum(), C().seEditCost->value());
    // Filling the panel sets its fields from code, and this must not count as a change by the
    // user.
    EXPECT_FALSE(ss.EditDemandChanged);

    // Unchanged: refused.
    C().btnOKEditDemandClick();
    EXPECT_EQ(Boxes.Last().Text, "В заявку не внесены изменения, корректировка невозможна");

    // One step down, then the list's current row moves: the volume is still the demand's own row's.
    const double cost = C().seEditCost->value();
    C().seEditCost->setFocus();
    // A step up would be stopped by the maximum, which equals the value, so only a step down can
    // change the cost.
    C().seEditCost->stepBy(-1);
    EXPECT_LT(C().seEditCost->value(), cost);
    EXPECT_TRUE(ss.EditDemandChanged);
    {
        const QSignalBlocker block(*sale.sgSaleDemands);
        sale.SelectedDemandId = 7001;
    }
    Fake.ClearCalls();
    C().btnOKEditDemandClick();
    ASSERT_EQ(Calls("EditNewEngRootDemand"), 1);
    const QString rq = LastRequest("EditNewEngRootDemand");
    EXPECT_EQ(Item(rq, "ID_DEMAND"), "7001");
    // The volume is looked up through the demand's id in the list, not through the row that
    // happens to be current.
    EXPECT_EQ(Item(rq, "LOT_VALUE"), "850");
    EXPECT_EQ(Item(rq, "ID_NAPRAV"), "1");
    EXPECT_EQ(Section->Data().Corrections.size(), 1);
    EXPECT_FALSE(ss.EditDemandChanged);
    EXPECT_GE(Calls("GetSaleDemands"), 1);
    EXPECT_GE(Calls("GetRootDemandInfo"), 1);   // the panel filled again from the exchange

    // A demand the page no longer shows: "repeat".
    C().lblEditDemand->setText("7002");
    // Both prices are set to 1.00, which is allowed as the minimum may equal the current price. No
    // price check can then answer before the missing row does.
    C().sgRootEdit->SetCells(7, 1, "1.00");
    C().sgRootEdit->SetCells(8, 1, "1.00");
    Fake.ClearCalls();
    C().btnOKEditDemandClick();
    EXPECT_EQ(Boxes.Last().Text, "Повторите, пожалуйста, корректировку заявки!");
    EXPECT_EQ(Calls("EditNewEngRootDemand"), 0);

    // The close button toggles the panel and drops the changes.
    ss.EditDemandChanged = true;
    // Closing drops the pending changes, so the flag has to be down afterwards or later loads
    // would still spare the panel.
    emit C().btnCancelEditDemand->clicked();
    EXPECT_FALSE(sale.SidePanels.IsOpen(C().sbPanelEditDemand));
    EXPECT_FALSE(ss.EditDemandChanged);
}

// The in-grid editors: typed through the grids of the window, committed, sent.
namespace {

void SendKey(QWidget* w, Qt::Key key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

// Replaces the editor's text by typing: Backspace over what it holds, then `text` key by key.
void Retype(QLineEdit* editor, const QString& text)
{
    editor->end(false);
    for (qsizetype i = editor->text().size(); i > 0; --i)
        QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
}

// A double click on a cell as the user makes it: the press that selects, then the double click.
void DoubleClickCell(TStringGrid& grid, int col, int row)
{
    const QPoint at = grid.CellRect(col, row).center() - grid.viewport()->geometry().topLeft();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
}

} // namespace

TEST_F(CorrectionTest, Period3EditorsTakeTheMinimumAndTheCurrentPriceAndTheSendCarriesThem)
{
    ShowTab();
    A().GetSelfDemandsList(true);
    ASSERT_EQ(C().lblNumDemand->text(), "7001");
    QLineEdit* ed = C().edPer3NewPrice;
    ASSERT_TRUE(ed->isHidden());
    const QString start = Goods().Cells(6, 1);

    // A double click on the minimum price: the editor lies over that cell with its text.
    DoubleClickCell(Goods(), 8, 1);
    ASSERT_FALSE(ed->isHidden());
    EXPECT_EQ(ed->geometry().topLeft(), Goods().mapToParent(Goods().CellRect(8, 1).topLeft()));
    EXPECT_EQ(ed->text(), Goods().Cells(8, 1).remove(' '));
    // The minimum price typed as 0: the correction is refused before the comparison.
    Retype(ed, "0");
    SendKey(ed, Qt::Key_Return);
    EXPECT_TRUE(ed->isHidden());
    EXPECT_EQ(Goods().Cells(8, 1), "0.00");
    EXPECT_TRUE(Main->Session.Demand3Changed);
    Fake.ClearCalls();
    C().btnEditDemand3Click();
    EXPECT_EQ(Boxes.Last().Text, "Минимальная цена должна быть больше 0!");
    EXPECT_EQ(Calls("EditNewEngRootDemand"), 0);

    // Typed again: "," and letters are dropped, "." is kept.
    DoubleClickCell(Goods(), 8, 1);
    Retype(ed, "7,a.5");
    EXPECT_EQ(ed->text(), "7.5");
    SendKey(ed, Qt::Key_Return);
    EXPECT_EQ(Goods().Cells(8, 1), "7.50");

    // A digit on the keyboard opens the current price of the current row (the pointer is not
    // over a price cell); the VAT, the cost and the totals follow it.
    Goods().setFocus();
    SendKey(&Goods(), Qt::Key_9, "9");
    ASSERT_FALSE(ed->isHidden());
    EXPECT_EQ(ed->text(), "9");
    QTest::keyClicks(ed, ".25");
    // The mouse entering the send button takes the focus, which commits the edit.
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(C().btnEditDemand3, &enter);
    QApplication::processEvents();
    EXPECT_TRUE(ed->isHidden());
    EXPECT_EQ(Goods().Cells(7, 1), "9.25");
    EXPECT_EQ(Goods().Cells(10, 1), CalcCostWithAct("9.25", Goods().Cells(4, 1).remove(' '), C().lblPer3Act->text(), "RUB"));
    EXPECT_NEAR(C().sePer3Cost->value(), CostColumn(), 0.001);
    EXPECT_EQ(Goods().Cells(6, 1), start);

    // Esc leaves the cell as it was.
    DoubleClickCell(Goods(), 7, 1);
    Retype(ed, "1");
    SendKey(ed, Qt::Key_Escape);
    EXPECT_EQ(Goods().Cells(7, 1), "9.25");
    // A double click elsewhere than a price cell opens nothing.
    DoubleClickCell(Goods(), 1, 1);
    EXPECT_TRUE(ed->isHidden());

    Fake.ClearCalls();
    C().btnEditDemand3Click();
    ASSERT_EQ(Calls("EditNewEngRootDemand"), 1);
    const QString rq = LastRequest("EditNewEngRootDemand");
    EXPECT_EQ(Item(rq, "CUR_PRICE1"), "9.25");
    EXPECT_EQ(Item(rq, "LIMIT_PRICE1"), "7.5");
}

TEST_F(CorrectionTest, FirstPeriodEditorOverTheCorrectionGoods)
{
    TSessionContext& ss = Main->Session;
    ss.CurPeriodType = 1;
    ss.bAccessCorrection = 0;
    Main->SetViewByRolePeriod(5, 1, true);
    TSaleDemandsArea& sale = *Main->SaleDemands;
    Main->resize(1400, 820);
    Main->show();
    sale.GetSaleDemands(true);
    emit sale.btnEditDemand->clicked();
    QApplication::processEvents();
    ASSERT_EQ(C().lblEditDemand->text(), "7001");
    TStringGrid& g = *C().sgRootEdit;
    QLineEdit* ed = C().edEditNewPrice;
    ASSERT_GT(g.ColWidths(8), 0);   // the own demand shows its minimum prices

    DoubleClickCell(g, 8, 1);
    ASSERT_FALSE(ed->isHidden());
    EXPECT_TRUE(ss.EditDemandChanged);   // a row selected counts as a change
    Retype(ed, "6");
    SendKey(ed, Qt::Key_Return);
    EXPECT_EQ(g.Cells(8, 1), "6.00");

    g.setFocus();
    SendKey(&g, Qt::Key_Return);
    ASSERT_FALSE(ed->isHidden());
    Retype(ed, "8.5");
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(C().btnOKEditDemand, &enter);
    QApplication::processEvents();
    EXPECT_EQ(g.Cells(7, 1), "8.50");
    TGridGoodsCells goods(g);
    EXPECT_NEAR(C().seEditCost->value(), SumGoodsColumn(10, goods, "RUB"), 0.001);
    EXPECT_EQ(C().lblEditCurPrice->text(), FormatMoney(u"RUB", SumGoodsColumn(7, goods, "RUB")));

    Fake.ClearCalls();
    C().btnOKEditDemandClick();
    ASSERT_EQ(Calls("EditNewEngRootDemand"), 1);
    const QString rq = LastRequest("EditNewEngRootDemand");
    EXPECT_EQ(Item(rq, "CUR_PRICE1"), "8.5");
    EXPECT_EQ(Item(rq, "LIMIT_PRICE1"), "6");
}

TEST_F(CorrectionTest, DeliveryPickersTakeNoKeysAndLeaveTheWheelToThePanel)
{
    Section->Edit([](fake::TFakeSectionData& d) {
        for (auto& [name, value] : d.Lots[0].Terms)
            if (name == "DELIVERY_METHOD")
                value = "3";
    });
    ShowTab();
    A().GetSelfDemandsList(true);
    for (QDateEdit* d : {C().dtpPer3DelivPeriodDateFrom, C().dtpPer3DelivPeriodDateTo, C().dtpEditDelivPeriodDateFrom,
                         C().dtpEditDelivPeriodDateTo, Main->BuyPanel->dtpBuyDelivPeriodDateFrom,
                         Main->BuyPanel->dtpBuyDelivPeriodDateTo}) {
        const QDate date = d->date();
        d->setFocus();
        QTest::keyClick(d, Qt::Key_Up);
        QTest::keyClicks(d, "01");
        QTest::keyClick(d, Qt::Key_PageDown);
        QWheelEvent wheel(QPointF(5, 5), d->mapToGlobal(QPointF(5, 5)), QPoint(0, 120), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(d, &wheel);
        EXPECT_EQ(d->date(), date) << d->objectName().toStdString();
    }
    EXPECT_FALSE(Main->Session.Demand3Changed);
}

// Runs only when the variable names a directory and is reported as skipped otherwise. It saves the
// own demands, the same tab with a counter demand, and the sale tab with the correction panel
// open.
TEST_F(CorrectionTest, Screenshot)
{
    const QString dir = qEnvironmentVariable("VG_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "VG_SCREENSHOT_DIR not set";
    Main->SetViewByRolePeriod(5, 3, true);
    Main->resize(1280, 800);
    ShowTab();
    A().GetSelfDemandsList(true);
    A().sgSelfDemands->SetRow(2);
    QApplication::processEvents();
    // Creates the missing directories too, without which saving the pictures would fail.
    QDir().mkpath(dir);
    ASSERT_TRUE(Main->grab().save(QDir(dir).filePath("own-demands.png")));
    UserSelect(*A().sgPer3CrossDemands, 3);
    QApplication::processEvents();
    ASSERT_TRUE(Main->grab().save(QDir(dir).filePath("own-demands-counter.png")));
    // The period type and the view are switched before the sale list is loaded, since the
    // correction button belongs to the first period's view.
    Main->Session.CurPeriodType = 1;
    Main->SetViewByRolePeriod(5, 1, true);
    Main->pageControl->setCurrentIndex(0);
    Main->SaleDemands->GetSaleDemands(true);
    emit Main->SaleDemands->btnEditDemand->clicked();
    QApplication::processEvents();
    ASSERT_TRUE(Main->grab().save(QDir(dir).filePath("sale-correction.png")));
}

} // namespace
