// The buy panel on the main window against the fake exchange's lots: opening and modes, the
// fill from the lot's record, price steps and the in-grid editor, the send with the leading
// buyer's confirmation, the results and the one-second lock.
#include "MainWindowFixture.h"

#include "client/demands/GoodsGridCells.h"
#include "client/demands/UMainBuy.h"
#include "client/common/UMainGoods.h"
#include "client/common/UMainReferences.h"
#include "client/demands/UMainSaleDemands.h"
#include "client/common/UMisc.h"
#include "client/demands/UPaymentConditions.h"
#include "platform/ButtonEdit.h"
#include "platform/Formats.h"
#include "platform/PanelButton.h"
#include "platform/SidePanels.h"
#include "platform/SpinEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>

namespace {

const QChar US(0x7F);

class BuyPanelTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Section->SetLoginOf([](const QString&) { return QStringLiteral("trader5"); });
        EditPeriod([](fake::TFakePeriodState& p) {
            p.Type = 2;
            p.State = 3;
            p.PriceStep = "2";
        });
        ResetMiscListsForTest();
        ASSERT_TRUE(Main->References->GetCurrencyList());
        ASSERT_TRUE(Main->References->GetDeliveryTerms());
        Main->References->GetVatRates();
        Main->References->GetBuyerClients();
        Main->References->GetClientBranches();
        TSessionContext& s = Main->Session;
        s.CurPeriodType = 2;
        s.CurPeriodState = 3;
        s.TraderSide = 2;
        Main->panForMacler->sePriceStep->setValue(2);
        A().FillDemandFilter(5, 2);
        Main->show();
        A().GetSaleDemands(true);
        QApplication::processEvents();
        Fake.ClearCalls();
    }
    void TearDown() override
    {
        TBuyPanel::RunDialog = [](QDialog& d) { return d.exec(); };
        MainWindowFixture::TearDown();
        ResetMiscListsForTest();
    }

    TSaleDemandsArea& A() { return *Main->SaleDemands; }
    TBuyPanel& B() { return *Main->BuyPanel; }
    TRootGoodsGrid& Goods() { return *B().sgBuyRootGoods; }
    fake::TFakeLot Lot(int id)
    {
        for (const fake::TFakeLot& l : Section->Data().Lots)
            if (l.DemandId == id)
                return l;
        return {};
    }
    // The list's row of a lot.
    int RowOf(int id)
    {
        for (int r = 1; r < A().sgSaleDemands->RowCount(); ++r)
            if (A().SaleDemandRows[r].iDemand == id)
                return r;
        return -1;
    }
    void Select(int id) { A().sgSaleDemands->SetRow(RowOf(id)); }
    // Opens the panel for a lot in a mode (the list's row made current first).
    void Open(int id, bool counter = false)
    {
        Select(id);
        counter ? B().btnAddAlterDemandClick() : B().btnAddDemandClick();
        QApplication::processEvents();
        ASSERT_TRUE(B().IsOpen());
        ASSERT_EQ(B().lblBuyDemand->text(), QString::number(id));
    }
    QStringList Items(const QString& request) { return request.split(QRegularExpression("[\\x7F#]")); }
    void Key(QWidget* w, Qt::Key key, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
    }
};

TEST_F(BuyPanelTest, TraderPlacesABuyDemandAndSeesTheLotChange)
{
    // Lot 101 (7001) has no demands yet.
    Open(7001);
    EXPECT_EQ(B().lblBuyCaption->text(), "Заявка на продажу");
    EXPECT_EQ(B().btnOKBuyDemand->Caption(), "Подать заявку на лот №101");
    EXPECT_EQ(B().lblBuyNumLot->text(), "101");
    EXPECT_EQ(B().lblBuyValuta->text(), "RUB");
    EXPECT_EQ(B().lblBuyPriceStep->text(), Main->panForMacler->sePriceStep->text() + "%");
    EXPECT_EQ(Goods().RowCount(), 2);   // one work
    EXPECT_EQ(B().cbBuyDelivPeriod->currentText(), "в установленный период");
    EXPECT_EQ(B().dtpBuyDelivPeriodDateFrom->date(), QDate(2027, 2, 1));
    EXPECT_EQ(B().dtpBuyDelivPeriodDateTo->date(), QDate(2027, 6, 30));
    EXPECT_FALSE(B().cbBuyDelivPeriod->isEnabled());   // an ordinary demand keeps the term
    EXPECT_EQ(B().cbBuyClientCode->currentIndex(), 0);
    EXPECT_EQ(ControlTag(B().btnOKBuyDemand), 1);
    EXPECT_FALSE(Main->Session.BuyDemandChanged);
    const QString price = Goods().Cells(7, 1);
    const double start = ReadTypedNumber(Goods().Cells(6, 1));

    // One step down with the field's button: 2 % of the start price.
    B().seBuyCost->stepBy(-1);
    EXPECT_DOUBLE_EQ(ReadTypedNumber(Goods().Cells(7, 1)), RoundToCurrency("RUB", ReadTypedNumber(price) - RoundToCurrency("RUB", start * 0.02)));
    EXPECT_TRUE(Main->Session.BuyDemandChanged);
    const double cost = B().seBuyCost->value();
    EXPECT_EQ(cost, RoundToCurrency("RUB", SumGoodsColumn(9, TGridGoodsCells(Goods()), "RUB")));

    B().btnOKBuyDemandClick();
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(Status(), "Заявка принята");
    ASSERT_EQ(Calls("AddEngRootDemand"), 1);
    const QStringList items = Items(LastRequest("AddEngRootDemand"));
    EXPECT_EQ(items.mid(0, 7), (QStringList{"ID_DEMAND=7001", "ID_SECTION=2", "ID_SESSION=17",
                                            "LOT_VALUE=" + Lot(7001).LotValue, "PRICE=" + FloatToStr(cost),
                                            "ID_NAPRAV=2", "ACT=20"}));
    EXPECT_TRUE(items.contains("STAT_TERM=32"));
    EXPECT_TRUE(items.contains("DELIVERY_DATE_BEGIN=01.02.2027"));
    EXPECT_TRUE(items.contains("ID_GOOD1=70010"));
    EXPECT_TRUE(items.contains("CUR_PRICE1=" + FloatToStr(ReadTypedNumber(Goods().Cells(7, 1)))));
    EXPECT_TRUE(items.contains("ID_CLIENT=501"));

    // The lot now carries the demand: its price and the buying mark after the reload.
    EXPECT_EQ(Lot(7001).Price, QString::number(cost, 'f', 2));
    EXPECT_EQ(Lot(7001).Bidders, QStringList{"trader5"});
    EXPECT_GE(Calls("GetSaleDemands"), 1);
    const int row = RowOf(7001);
    EXPECT_TRUE(A().SaleDemandRows[row].bBuying);
    EXPECT_TRUE(A().SaleDemandRows[row].bSelfBuying);
    EXPECT_FALSE(Main->Session.BuyDemandChanged);
    EXPECT_TRUE(B().IsOpen());

    // Both buttons wait for the timer's tick.
    EXPECT_FALSE(B().btnOKBuyDemand->isEnabled());
    EXPECT_FALSE(B().btnCancelBuyDemand->isEnabled());
    EXPECT_TRUE(B().TimerBtnBuyEnable->isActive());
    B().TimerBtnBuyEnableTimer();
    EXPECT_TRUE(B().btnOKBuyDemand->isEnabled());
    EXPECT_TRUE(B().btnCancelBuyDemand->isEnabled());
    EXPECT_FALSE(B().TimerBtnBuyEnable->isActive());
}

TEST_F(BuyPanelTest, LeaderIsAskedAndConfirmsOnEachCode85)
{
    // trader5 leads lot 102 (7002).
    Open(7002);
    const double before = Lot(7002).Price.toDouble();
    B().seBuyCost->stepBy(-1);
    Boxes.QueueAnswer(mrYes);
    B().btnOKBuyDemandClick();
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Caption, "Заявки");
    EXPECT_EQ(Boxes.Last().Text, "Вы уже являетесь лидером торгов по лоту. Подать заявку повторно?");
    EXPECT_EQ(Boxes.Last().Buttons, mbYesNo);
    EXPECT_EQ(Boxes.Last().DefaultButton, mbNo);
    const auto calls = Fake.CallsOf("AddEngRootDemand");
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].Request, calls[0].Request + "LEADING_BUYER=1");
    EXPECT_EQ(Status(), "Заявка принята");
    EXPECT_LT(Lot(7002).Price.toDouble(), before);

    // Two questions: the confirmation is appended once for each Yes.
    B().TimerBtnBuyEnableTimer();
    Fake.ClearCalls();
    Boxes.Clear();
    Fake.ScriptNext(fake::TService::Trading, "AddEngRootDemand", fake::TScriptedReply::Result(false, "Ещё раз?", 85));
    Fake.ScriptNext(fake::TService::Trading, "AddEngRootDemand", fake::TScriptedReply::Result(false, "Ещё раз?", 85));
    Fake.ScriptNext(fake::TService::Trading, "AddEngRootDemand", fake::TScriptedReply::Result(true, "Готово", 0));
    Boxes.QueueAnswer(mrYes);
    Boxes.QueueAnswer(mrYes);
    B().btnOKBuyDemandClick();
    const auto again = Fake.CallsOf("AddEngRootDemand");
    ASSERT_EQ(again.size(), 3);
    EXPECT_EQ(again[2].Request, again[0].Request + "LEADING_BUYER=1LEADING_BUYER=1");
    EXPECT_EQ(Boxes.Count(), 2);
    EXPECT_EQ(Status(), "Готово");
}

TEST_F(BuyPanelTest, NoToTheQuestionEndsWithAnEmptyStatusAndStillReloads)
{
    Open(7002);
    Main->ShowStatus("прежний текст");
    Boxes.QueueAnswer(mrNo);
    B().btnOKBuyDemandClick();
    EXPECT_EQ(Calls("AddEngRootDemand"), 1);
    EXPECT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Status(), "");
    EXPECT_GE(Calls("GetSaleDemands"), 1);
    EXPECT_EQ(Lot(7002).Bidders, QStringList{"trader5"});
}

TEST_F(BuyPanelTest, ResultsOfTheService)
{
    struct {
        fake::TScriptedReply Reply;
        bool Box;
        const char* Text;
        bool Reloaded;
        bool ChangedAfter;
    } cases[] = {
        {fake::TScriptedReply::Result(false, "Стоимость выше текущей", 24), true, "Стоимость выше текущей", true, false},
        {fake::TScriptedReply::Result(false, "Не принята", 0), false, "Не принята", true, false},
        {fake::TScriptedReply::Fault("Сбой сервиса"), true, nullptr, false, true},
    };
    for (auto& c : cases) {
        Open(7003);
        B().seBuyCost->stepBy(-1);
        ASSERT_TRUE(Main->Session.BuyDemandChanged);
        Fake.ClearCalls();
        Boxes.Clear();
        Main->ShowStatus("");
        Fake.ScriptNext(fake::TService::Trading, "AddEngRootDemand", c.Reply);
        B().btnOKBuyDemandClick();
        EXPECT_EQ(Boxes.Count(), c.Box ? 1 : 0);
        if (c.Text && c.Box) {
            EXPECT_EQ(Boxes.Last().Text, c.Text);
        }
        if (c.Text && !c.Box) {
            EXPECT_EQ(Status(), c.Text);
        }
        EXPECT_EQ(Calls("GetSaleDemands") > 0, c.Reloaded);
        EXPECT_EQ(Main->Session.BuyDemandChanged, c.ChangedAfter);
        // The buttons come back with the timer in every case.
        EXPECT_FALSE(B().btnOKBuyDemand->isEnabled());
        B().TimerBtnBuyEnableTimer();
        EXPECT_TRUE(B().btnOKBuyDemand->isEnabled());
        B().btnAddDemandClick();   // closed again
        ASSERT_FALSE(B().IsOpen());
    }
}

TEST_F(BuyPanelTest, CounterDemandGetsNoQuestionOnCode85)
{
    Open(7003, true);
    EXPECT_EQ(B().btnOKBuyDemand->Caption(), "Подать встречную заявку");
    EXPECT_TRUE(B().cbBuyDelivPeriod->isEnabled());
    EXPECT_TRUE(B().beBuyPayCondition->isEnabled());
    Fake.ScriptNext(fake::TService::Trading, "AddEngAlterRootDemand", fake::TScriptedReply::Result(false, "Лидер?", 85));
    B().btnOKBuyDemandClick();
    EXPECT_EQ(Calls("AddEngAlterRootDemand"), 1);
    EXPECT_EQ(Calls("AddEngRootDemand"), 0);
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Caption, "Varnelgrove");
    EXPECT_EQ(Boxes.Last().Text, "Лидер?");

    // Accepted: the lot counts one more counter demand.
    B().TimerBtnBuyEnableTimer();
    const int alter = Lot(7003).AlterCount;
    B().btnOKBuyDemandClick();
    EXPECT_EQ(Status(), "Встречная заявка принята");
    EXPECT_EQ(Lot(7003).AlterCount, alter + 1);
}

TEST_F(BuyPanelTest, ChecksBeforeTheSend)
{
    // An opened panel that was never filled.
    B().lblBuyDemand->clear();
    Select(7001);
    A().SidePanels.Open(B().sbPanelBuyDemand, 500);
    B().btnOKBuyDemandClick();
    EXPECT_EQ(Boxes.Last().Text, "Повторите, пожалуйста, подачу заявки!");

    Open(7001, true);
    // A term with its own begin date and a start at the delivery begin: both pickers.
    SelectComboItemByID("32", B().cbBuyDelivPeriod);
    B().cbBuyDelivPeriodChange();
    SelectComboItemByID("3", B().cbBuyDelivPeriodMethod);
    B().cbBuyDelivPeriodMethodChange();
    ASSERT_FALSE(B().dtpBuyDelivPeriodDateFrom->isHidden());
    ASSERT_FALSE(B().dtpBuyDelivPeriodDateTo->isHidden());
    B().dtpBuyDelivPeriodDateFrom->setDate(QDate(2027, 3, 2));
    B().dtpBuyDelivPeriodDateTo->setDate(QDate(2027, 3, 1));
    Boxes.Clear();
    B().btnOKBuyDemandClick();
    EXPECT_EQ(Boxes.Last().Text, "Дата окончания заготовки должна быть больше даты начала заготовки!");
    B().cbBuyDelivPeriodMethod->clear();
    B().btnOKBuyDemandClick();
    EXPECT_EQ(Boxes.Last().Text, "Необходимо указать срок выполнения услуг!");
    EXPECT_EQ(Boxes.Count(), 2);
    EXPECT_EQ(Calls("AddEngAlterRootDemand"), 0);
    EXPECT_TRUE(B().btnOKBuyDemand->isEnabled());
}

TEST_F(BuyPanelTest, FailedReloadThenSendCarriesThePanelsLot)
{
    Open(7001);
    Fake.ClearCalls();
    // Another row selected while its detail can't be read: the panel keeps lot 101.
    Fake.ScriptNext(fake::TService::Trading, "GetRootDemandInfo", fake::TScriptedReply::Result(false, "Нет данных", 3));
    Select(7005);
    ASSERT_EQ(Calls("GetRootDemandInfo"), 1);
    EXPECT_EQ(Boxes.Last().Text, "Нет данных");
    EXPECT_EQ(B().lblBuyDemand->text(), "7001");
    B().btnOKBuyDemandClick();
    const QStringList items = Items(LastRequest("AddEngRootDemand"));
    EXPECT_TRUE(items.contains("ID_DEMAND=7001"));
    EXPECT_TRUE(items.contains("LOT_VALUE=" + Lot(7001).LotValue));

    // A panel whose lot is no longer on the page is not sent.
    B().TimerBtnBuyEnableTimer();
    Fake.ClearCalls();
    B().lblBuyDemand->setText("999");
    B().btnOKBuyDemandClick();
    EXPECT_EQ(Boxes.Last().Text, "Повторите, пожалуйста, подачу заявки!");
    EXPECT_EQ(Calls("AddEngRootDemand"), 0);
}

TEST_F(BuyPanelTest, OpeningButtonsCloseOrSwitch)
{
    Open(7001);
    const int width = A().SidePanels.Width(B().sbPanelBuyDemand);
    EXPECT_EQ(width, A().pnDemandNavigation->width() * 70 / 100);
    // The other button switches the mode and refills.
    Fake.ClearCalls();
    B().btnAddAlterDemandClick();
    EXPECT_EQ(B().lblBuyCaption->text(), "Встречная заявка на продажу");
    EXPECT_EQ(Calls("GetRootDemandInfo"), 1);
    EXPECT_TRUE(B().IsOpen());
    // The same button again closes every side panel.
    B().btnAddAlterDemandClick();
    EXPECT_FALSE(B().IsOpen());
    EXPECT_EQ(A().SidePanels.OpenPanel(), nullptr);
    // The close button toggles to half width.
    B().RzPanel21Click();
    EXPECT_EQ(A().SidePanels.Width(B().sbPanelBuyDemand), A().pnDemandNavigation->width() / 2);
    B().btnCancelBuyDemandClick();
    EXPECT_FALSE(B().IsOpen());
}

TEST_F(BuyPanelTest, ChangedEntriesSurviveThePollButNotAnotherLot)
{
    Open(7001);
    B().seBuyCost->stepBy(-1);
    const QString stepped = Goods().Cells(7, 1);
    // The list's reload reselects the same lot: the entries stay.
    A().GetSaleDemands(false);
    EXPECT_EQ(Goods().Cells(7, 1), stepped);
    EXPECT_TRUE(Main->Session.BuyDemandChanged);
    // Another lot fills the panel afresh.
    Select(7005);
    EXPECT_EQ(B().lblBuyNumLot->text(), "105");
    EXPECT_EQ(B().lblBuyDemand->text(), "7005");
    // Change tracking acts only once the panel is filled (Tag 1).
    SetControlTag(B().btnOKBuyDemand, 0);
    Main->Session.BuyDemandChanged = false;
    B().onBuyDemandChange(nullptr);
    EXPECT_FALSE(Main->Session.BuyDemandChanged);
    SetControlTag(B().btnOKBuyDemand, 1);
    B().onBuyDemandChange(B().cbBuyClientCode);
    EXPECT_TRUE(Main->Session.BuyDemandChanged);
}

TEST_F(BuyPanelTest, PriceEditorOnlyForCounterDemands)
{
    Open(7003);
    Goods().setFocus();
    Key(&Goods(), Qt::Key_Return);
    EXPECT_TRUE(B().edBuyNewPrice->isHidden());

    B().btnAddAlterDemandClick();
    ASSERT_TRUE(B().CounterDemand());
    const QString price = Goods().Cells(7, 1);
    Goods().setFocus();
    Key(&Goods(), Qt::Key_A, "a");
    EXPECT_TRUE(B().edBuyNewPrice->isHidden());

    // A digit opens the editor with that digit; Esc leaves the cell as it was.
    Key(&Goods(), Qt::Key_7, "7");
    ASSERT_FALSE(B().edBuyNewPrice->isHidden());
    EXPECT_EQ(B().edBuyNewPrice->text(), "7");
    QTest::keyClicks(B().edBuyNewPrice, ",5a");   // the filter drops "," and "a"
    EXPECT_EQ(B().edBuyNewPrice->text(), "75");
    Key(B().edBuyNewPrice, Qt::Key_Escape);
    EXPECT_TRUE(B().edBuyNewPrice->isHidden());
    EXPECT_EQ(Goods().Cells(7, 1), price);

    // Enter opens it with the cell's price; a lower price is taken, with the totals.
    Key(&Goods(), Qt::Key_Return);
    ASSERT_FALSE(B().edBuyNewPrice->isHidden());
    EXPECT_EQ(B().edBuyNewPrice->text(), QString(price).remove(' '));
    B().edBuyNewPrice->setText("1.5");
    Key(B().edBuyNewPrice, Qt::Key_Return);
    EXPECT_TRUE(B().edBuyNewPrice->isHidden());
    EXPECT_EQ(Goods().Cells(7, 1), "1.50");
    EXPECT_EQ(B().seBuyCost->value(), RoundToCurrency("RUB", SumGoodsColumn(9, TGridGoodsCells(Goods()), "RUB")));
    EXPECT_TRUE(Main->Session.BuyDemandChanged);

    // In period type 4 a raise is refused and the row keeps its price.
    Main->Session.CurPeriodType = 4;
    const double cost = B().seBuyCost->value();
    Key(&Goods(), Qt::Key_9, "9");
    Key(B().edBuyNewPrice, Qt::Key_Return);
    EXPECT_EQ(Boxes.Last().Text, "Текущая цена не может быть увеличена!");
    EXPECT_EQ(Goods().Cells(7, 1), "1.50");
    EXPECT_EQ(B().seBuyCost->value(), cost);

    // The mouse over the OK button commits an open editor before any click.
    Main->Session.CurPeriodType = 2;
    Key(&Goods(), Qt::Key_1, "1");
    ASSERT_FALSE(B().edBuyNewPrice->isHidden());
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(B().btnOKBuyDemand, &enter);
    EXPECT_TRUE(B().edBuyNewPrice->isHidden());
    EXPECT_EQ(Goods().Cells(7, 1), "1.00");

    // An empty text changes nothing.
    Key(&Goods(), Qt::Key_Return);
    B().edBuyNewPrice->clear();
    Key(B().edBuyNewPrice, Qt::Key_Return);
    EXPECT_EQ(Goods().Cells(7, 1), "1.00");
}

TEST_F(BuyPanelTest, CostFieldIgnoresTheWheelAndFreezesAtZero)
{
    Open(7001);
    const double cost = B().seBuyCost->value();
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(0, 120), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(B().seBuyCost, &wheel);
    EXPECT_EQ(B().seBuyCost->value(), cost);
    // Typed text is not taken; the down key steps the prices.
    const QString price = Goods().Cells(7, 1);
    B().seBuyCost->setFocus();
    QTest::keyClicks(B().seBuyCost, "5");
    EXPECT_EQ(B().seBuyCost->value(), cost);
    QTest::keyClick(B().seBuyCost, Qt::Key_Down);
    EXPECT_NE(Goods().Cells(7, 1), price);
    EXPECT_LT(B().seBuyCost->value(), cost);
    // Down until a price would reach zero: then no press, up or down, does anything.
    for (int i = 0; i < 200 && !B().bZeroPrice; ++i)
        B().seBuyCost->stepBy(-1);
    ASSERT_TRUE(B().bZeroPrice);
    const QString frozen = Goods().Cells(7, 1);
    B().seBuyCost->stepBy(1);
    B().seBuyCost->stepBy(-1);
    EXPECT_EQ(Goods().Cells(7, 1), frozen);
    // A new fill clears the freeze.
    B().btnAddAlterDemandClick();
    EXPECT_FALSE(B().bZeroPrice);
}

TEST_F(BuyPanelTest, PaymentConditionsCancelKeepsTheData)
{
    Open(7001, true);
    const TPayConditionData before = B().FPayConditionData;
    Main->Session.BuyDemandChanged = false;
    TBuyPanel::RunDialog = [](QDialog&) { return int(QDialog::Rejected); };
    B().beBuyPayConditionButtonClick();
    EXPECT_TRUE(Main->Session.BuyDemandChanged);   // tracked before the dialog
    EXPECT_EQ(B().FPayConditionData.PayCondition, before.PayCondition);
    EXPECT_EQ(B().FPayConditionData.Prepayment, before.Prepayment);

    TBuyPanel::RunDialog = [](QDialog&) { return int(QDialog::Accepted); };
    B().beBuyPayConditionButtonClick();
    EXPECT_EQ(B().beBuyPayCondition->Text(), B().FPayConditionData.PayCondition);
}

// On a window of its default size the open panel, group fields and all, scrolls rather than
// making the window taller than the screen; its send button is reached by scrolling.
TEST_F(BuyPanelTest, OpenPanelScrollsInAWindowOfTheDefaultSize)
{
    ASSERT_TRUE(Main->References->GetCuttingFields());
    Main->resize(1280, 800);
    QApplication::processEvents();
    const int before = Main->minimumSizeHint().height();
    ASSERT_LE(before, 800);
    Open(7001);
    ASSERT_GT(B().panBuyDemand->height(), 410);   // the lot's group fields were added
    EXPECT_EQ(Main->minimumSizeHint().height(), before);
    EXPECT_EQ(Main->height(), 800);
    auto* scroll = qobject_cast<QScrollArea*>(B().sbPanelBuyDemand);
    ASSERT_NE(scroll, nullptr);
    scroll->ensureWidgetVisible(B().btnOKBuyDemand);
    QApplication::processEvents();
    const QRect button(B().btnOKBuyDemand->mapTo(scroll->viewport(), QPoint(0, 0)), B().btnOKBuyDemand->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(button));
    EXPECT_FALSE(B().btnOKBuyDemand->geometry().intersects(B().mBuyGoodCuttingDetail->geometry()));
    EXPECT_FALSE(B().mBuyGoodCuttingDetail->geometry().intersects(B().sgBuyRootGoods->geometry()));
    // The in-grid editor still lies over its cell.
    B().btnAddAlterDemandClick();
    QApplication::processEvents();
    Goods().SetRow(1);
    B().sgBuyRootGoodsDblClick();
    const QRect cell = Goods().CellRect(7, 1);
    EXPECT_EQ(B().edBuyNewPrice->mapToGlobal(QPoint(0, 0)), Goods().mapToGlobal(cell.topLeft()));
}

} // namespace
