// The staff panel against the fake exchange: the questions, the exact request texts, the
// call order and what the answers change.
#include "tests/client/MainWindowFixture.h"

#include "client/common/ViewByRolePeriod.h"
#include "fakes/exchange/FakeUsers.h"
#include "platform/PanelButton.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QTimeEdit>

namespace {

// Runs the staff panel's handlers directly, with the answers to their questions queued beforehand,
// then compares the boxes shown, the requests the fake recorded, the fake's section data and the
// window's state. In the expected requests this character separates items and "#" closes the
// record, as in "ID_PERIOD=1", separator, "STATE=1#".
const QChar US(0x7F);

// Each test starts with a role 3 window that has already read a running period. Period states
// appear as plain numbers in requests and checks: 1 is stopped, 2 paused, 3 running.
class StaffPanelTest : public MainWindowFixture {
protected:
    TStaffPanel* Panel = nullptr;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Staff(3);
    }
    // Builds the window and does its first read before clearing the records, so that Operations()
    // lists just the calls a test causes and box index 0 is its first question.
    void Staff(int role)
    {
        NewMain(role);
        Main->Session.StartupStep = 4;
        Main->GetCurPeriodState();   // type 1 running, as the fake starts
        Panel = Main->panForMacler;
        Fake.ClearCalls();
        Boxes.Clear();
    }
    QStringList Operations() const
    {
        QStringList ops;
        for (const fake::TCall& c : Fake.Calls())
            ops.append(c.Operation);
        return ops;
    }
    // Returns a copy of the exchange's side, so it has to be fetched again after each step and can
    // differ from what the window displays.
    fake::TFakePeriodState Period() const { return Section->Data().PeriodState; }
};

// Stopping asks twice: whether to stop, then whether to fix deals for the lots. Cancel at the
// second question abandons the stop, No stops without deals, and Yes makes the deals before the
// state is changed.
TEST_F(StaffPanelTest, StopWithDemandsLeft)
{
    struct TCase {
        const char* Name;
        int Fix;   // the answer to the fixing question
        QStringList Calls;
        bool Stopped;
        int DealsMade;
    };
    const TCase cases[] = {
        {"cancel", mrCancel, {"NoDemandForDeal"}, false, 0},
        {"no", mrNo, {"NoDemandForDeal", "SetPeriodState", "GetPeriodState"}, true, 0},
        {"yes", mrYes, {"NoDemandForDeal", "FixedDeals", "GetDealsEdIzm", "GetDeals", "SetPeriodState", "GetPeriodState"}, true, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The rows share one fake section, so the stopped period and the deals left by one row are
        // wiped before the next. ModelTime is set after Demo() because the assignment replaces the
        // whole structure.
        Section->Edit([](fake::TFakeSectionData& d) {
            d = fake::TFakeSectionData::Demo();
            d.ModelTime = QDateTime(QDate(2026, 12, 22), QTime(10, 0));
        });
        Staff(3);
        Boxes.QueueAnswer(mrYes);
        Boxes.QueueAnswer(c.Fix);
        Panel->btnStartPeriodClick("btnStopPeriod");
        ASSERT_GE(Boxes.Count(), 2);
        EXPECT_EQ(Boxes.Boxes()[0].Text, "Установить состояние периода \"Остановлен\"?");
        EXPECT_EQ(Boxes.Boxes()[0].Caption, "Состояние периода");
        EXPECT_EQ(Boxes.Boxes()[1].Text, "Вы действительно хотите зафиксировать сделки по всем торгуемым лотам?");
        EXPECT_EQ(Boxes.Boxes()[1].Caption, "Сделки");
        EXPECT_EQ(Boxes.Boxes()[1].Buttons, mbYesNoCancel);
        EXPECT_EQ(Operations(), c.Calls);
        // The check for demands carries the state about to be set, 1, not the current 3.
        EXPECT_EQ(LastRequest("NoDemandForDeal"), S2("ID_PERIOD=1") + US + "STATE=1#");
        EXPECT_EQ(Period().State, c.Stopped ? 1 : 3);
        EXPECT_EQ(Section->Data().Deals.size(), c.DealsMade);
        if (c.Fix == mrYes) {
            EXPECT_EQ(LastRequest("FixedDeals"), S2("ID_TYPE_PERIOD=1#"));
            EXPECT_TRUE(Boxes.WasShown("Зафиксировано сделок: 3"));
        }
        if (c.Stopped) {
            EXPECT_EQ(LastRequest("SetPeriodState"), S2("ID_PERIOD=1") + US + "STATE=1#");
            EXPECT_EQ(Main->lbPeriodState->text(), "ОСТАНОВЛЕН");
            EXPECT_EQ(Main->lbRemaindTime->text(), "00:00:00");
        }
        // This holds for Cancel as well: a flag left set would keep later period reads from being
        // sent.
        EXPECT_FALSE(Main->Session.PeriodEdited);
    }
}

// The refusal arrives after both questions were answered Yes. SetPeriodState must not follow it,
// because the period would then stop without the deals the user asked for.
TEST_F(StaffPanelTest, AFailedFixEndsTheStop)
{
    Fake.ScriptNext(fake::TService::Trading, "FixedDeals", fake::TScriptedReply::Result(false, "Сделки не созданы", 3));
    Boxes.QueueAnswer(mrYes);
    Boxes.QueueAnswer(mrYes);
    Panel->btnStartPeriodClick("btnStopPeriod");
    EXPECT_EQ(Operations(), (QStringList{"NoDemandForDeal", "FixedDeals"}));
    EXPECT_TRUE(Boxes.WasShown("Сделки не созданы"));
    EXPECT_EQ(Status(), "Сделки не созданы");
    EXPECT_EQ(Period().State, 3);
}

TEST_F(StaffPanelTest, StartAndPause)
{
    Boxes.QueueAnswer(mrNo);
    Panel->btnStartPeriodClick("btnPausePeriod");
    EXPECT_EQ(Boxes.Last().Text, "Установить состояние периода \"Пауза\"?");
    EXPECT_TRUE(Fake.Calls().isEmpty());

    Boxes.QueueAnswer(mrYes);
    Panel->btnStartPeriodClick("btnPausePeriod");
    EXPECT_EQ(LastRequest("SetPeriodState"), S2("ID_PERIOD=1") + US + "STATE=2#");
    EXPECT_EQ(Status(), "Период активен");
    EXPECT_EQ(Main->Session.CurPeriodState, 2);
    EXPECT_EQ(Main->lbPeriodState->text(), "ПАУЗА");
    EXPECT_FALSE(Panel->btnPausePeriod->isEnabled());
    EXPECT_TRUE(Panel->btnStartPeriod->isEnabled());

    // The index counts from zero and the period numbers from one, so index 1 sends ID_PERIOD=2.
    Panel->SelectPeriod(1);
    Boxes.QueueAnswer(mrYes);
    Panel->btnStartPeriodClick("btnStartPeriod");
    EXPECT_EQ(Boxes.Last().Text, "Стартовать период?");
    EXPECT_EQ(LastRequest("SetPeriodState"), S2("ID_PERIOD=2") + US + "STATE=3#");
    EXPECT_EQ(Main->Session.CurPeriodType, 2);
    EXPECT_EQ(Main->Session.CurPeriodState, 3);
    EXPECT_EQ(Main->lbNamePeriod->text(), "Второй период: торг на понижение");
    EXPECT_TRUE(Main->panForMacler->tmCreateDeals->isActive());   // type 2 runs: deals by schedule
}

// A reply counts as success when its result is true and its code is 0, so each row spoils one of
// the two.
TEST_F(StaffPanelTest, RefusalsShowNoSuccess)
{
    struct TCase {
        const char* Name;
        fake::TScriptedReply Reply;
    };
    const TCase cases[] = {
        {"False with code 0", fake::TScriptedReply::Result(false, "Период нельзя приостановить", 0)},
        {"True with a code", fake::TScriptedReply::Result(true, "Период нельзя приостановить", 4)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Staff(3);
        // Puts a known text in the status line, so the check below passes only if the handler
        // wrote the refusal there.
        Main->ShowStatus(QStringLiteral("-"));
        Fake.ScriptNext(fake::TService::Trading, "SetPeriodState", c.Reply);
        Boxes.QueueAnswer(mrYes);
        Panel->btnStartPeriodClick("btnPausePeriod");
        EXPECT_EQ(Boxes.Last().Text, "Период нельзя приостановить");
        EXPECT_EQ(Boxes.Last().Caption, "Varnelgrove");
        EXPECT_EQ(Status(), "Период нельзя приостановить");
        EXPECT_EQ(Operations(), QStringList{"SetPeriodState"});   // no read, no success text
        EXPECT_EQ(Main->lbPeriodState->text(), "АКТИВЕН");
    }
}

TEST_F(StaffPanelTest, LengthOfARunningPeriod)
{
    // 20 minutes long, 10 minutes left: 10 have elapsed.
    EditPeriod([](fake::TFakePeriodState& p) { p.Remaining = "00:10:00"; });
    Main->GetCurPeriodState();
    Fake.ClearCalls();
    ASSERT_EQ(Main->lbRemaindTime->text(), "00:10:00");

    // Changing the editor is enough to set PeriodEdited. 9 minutes is less than the 10 already
    // elapsed, so the panel refuses it without sending SetPeriod; it clears the flag and reads the
    // period again.
    Panel->dtpLengthPerodTime->setTime(QTime(0, 9, 0));
    EXPECT_TRUE(Main->Session.PeriodEdited);
    Boxes.QueueAnswer(mrYes);
    Panel->btnSetPeriodClick();
    EXPECT_EQ(Boxes.Boxes()[0].Text, R"(Изменить период \ продолжительность периода?)");
    EXPECT_EQ(Boxes.Boxes()[0].Caption, R"(Период \ продолжительность периода)");
    EXPECT_EQ(Boxes.Last().Text, "Нельзя установить данную продолжительность торгового периода");
    EXPECT_FALSE(Main->Session.PeriodEdited);
    EXPECT_EQ(Operations(), QStringList{"GetPeriodState"});

    Fake.ClearCalls();
    Boxes.Clear();
    Panel->dtpLengthPerodTime->setTime(QTime(0, 30, 0));
    Boxes.QueueAnswer(mrYes);
    Panel->btnSetPeriodClick();
    EXPECT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Operations(), (QStringList{"SetPeriodState", "SetPeriod", "SetPeriodState", "GetPeriodState"}));
    const auto calls = Fake.Calls();
    EXPECT_EQ(calls[0].Request, S2("ID_PERIOD=1") + US + "STATE=2#");
    // The running period is paused around the change, yet STATE here is 3, the state from before
    // the pause, not the 2 just sent.
    EXPECT_EQ(calls[1].Request, S2("ID_PERIOD=1") + US + "ID_TYPE_MARKET=1" + US + "TRADE_TIME=00:00:00" + US +
                                    "TIME_LENGTH=00:30:00" + US + "STATE=3#");
    EXPECT_EQ(calls[2].Request, S2("ID_PERIOD=1") + US + "STATE=3#");
    EXPECT_EQ(Main->Session.PeriodLengths.at(0), "00:30:00");
    EXPECT_EQ(Main->Session.CurPeriodState, 3);   // resumed before the read
    EXPECT_FALSE(Panel->btnFixDeals->isEnabled());
    EXPECT_EQ(Period().Length, "00:30:00");
    // The elapsed time is what the change preserves: 30 minutes minus the 10 already gone leaves
    // 20.
    EXPECT_EQ(Period().Remaining, "00:20:00");
    EXPECT_EQ(Status(), "Параметры периода изменены");
    EXPECT_EQ(Main->lbNamePeriod->text(), "Первый период: подача заявок");
}

TEST_F(StaffPanelTest, LengthRefusedByTheService)
{
    EditPeriod([](fake::TFakePeriodState& p) { p.State = 1; });
    Main->GetCurPeriodState();
    Main->lbNamePeriod->clear();
    Fake.ClearCalls();
    Fake.ScriptNext(fake::TService::Trading, "SetPeriod", fake::TScriptedReply::Result(false, "Период не изменён", 0));
    Panel->dtpLengthPerodTime->setTime(QTime(0, 25, 0));
    Boxes.QueueAnswer(mrYes);
    Panel->btnSetPeriodClick();
    EXPECT_EQ(Operations(), (QStringList{"SetPeriod", "GetPeriodState"}));   // stopped: no pause
    EXPECT_EQ(Main->lbNamePeriod->text(), "Первый период: подача заявок");    // from the read
    // The read puts the exchange's length back.
    EXPECT_EQ(Main->Session.PeriodLengths.at(0), "00:20:00");
    // The read follows the refusal, so its text about the length is the one left in the status
    // line.
    EXPECT_EQ(Status(), "Продолжительность периода автоматически изменена");
}

// A poll must not overwrite a choice in progress. While PeriodEdited is set, GetCurPeriodState
// returns without a request, so the chosen index and its 10 minute length stay.
TEST_F(StaffPanelTest, ChoosingAPeriodPausesThePeriodReading)
{
    EXPECT_FALSE(Main->Session.PeriodEdited);
    Panel->SelectPeriod(2);
    Panel->cbPeriodsChange();
    EXPECT_TRUE(Main->Session.PeriodEdited);
    EXPECT_EQ(Panel->dtpLengthPerodTime->time(), QTime(0, 10));
    Main->GetCurPeriodState();
    EXPECT_TRUE(Fake.Calls().isEmpty());
    EXPECT_EQ(Panel->cbPeriods->currentIndex(), 2);   // the poll leaves the choice alone
}

TEST_F(StaffPanelTest, PriceStepTradeTimeAndEditing)
{
    Panel->sePriceStep->setValue(0.25);
    Boxes.QueueAnswer(mrYes);
    Panel->btnSetPriceStepClick();
    // After a success the question is still the last box, so the confirmation goes to the status
    // line alone.
    EXPECT_EQ(Boxes.Last().Text, "Изменить шаг цены?");
    EXPECT_EQ(Boxes.Last().Caption, "Шаг цены");
    EXPECT_EQ(LastRequest("SetPriceStep"), S2("PRICE_STEP=0.25#"));
    EXPECT_EQ(Main->Session.strPriceStep, "0.25");
    EXPECT_EQ(Status(), "Шаг цены изменён");

    Panel->dtTradeTime->setTime(QTime(0, 7, 30));
    Boxes.QueueAnswer(mrYes);
    Panel->btnSetTradeTimeClick();
    EXPECT_EQ(Boxes.Last().Caption, "Время подачи заявок");
    EXPECT_EQ(LastRequest("SetTradeTime"), S2("TRADE_TIME=00:07:30#"));
    EXPECT_EQ(Status(), "Время подачи заявок изменено");

    // EDIT_SIGN 1 (forbidden) asks to allow: 2; then 2 asks to forbid: 1.
    for (int sign : {2, 1}) {
        SCOPED_TRACE(sign);
        Boxes.QueueAnswer(mrYes);
        Panel->pnAllowEditClick();
        EXPECT_EQ(Boxes.Last().Text, Panel->pnAllowEdit->Caption() + "?");
        EXPECT_EQ(Boxes.Last().Caption, "Сделки");
        EXPECT_EQ(LastRequest("SetEditSign"), S2(QString("EDIT_SIGN=%1").arg(sign)) + US);
        EXPECT_EQ(Main->Session.bCanEditFirstPeriod, sign);
    }
}

// Zero is the edge case for a text without trailing zeros: it has to come out as "0", not as an
// empty text or "0.00", while 1.5 keeps its one decimal.
TEST_F(StaffPanelTest, ZeroPriceStepReadsAsZero)
{
    Panel->SetPriceStepFromPoll(0);
    EXPECT_EQ(Panel->PriceStepText(), "0");
    Panel->SetPriceStepFromPoll(1.5);
    EXPECT_EQ(Panel->PriceStepText(), "1.5");
}

TEST_F(StaffPanelTest, SessionStages)
{
    SetStage(14);
    Main->Session.SessionStage = 14;
    Boxes.QueueAnswer(mrYes);
    Panel->pnActSessionClick();
    EXPECT_EQ(Boxes.Last().Text, "Вы действительно хотите активировать сессию?");
    EXPECT_EQ(Boxes.Last().Caption, "Состояние сессии");
    EXPECT_EQ(LastRequest("SetSessionStage"), S2("ID_SESSION_STAGE=15#"));
    EXPECT_EQ(Main->Session.SessionStage, 15);
    // The element type is spelled out because the braces hold pointers to different widget
    // classes, from which the compiler cannot deduce one list type.
    for (QWidget* w : std::initializer_list<QWidget*>{Panel->btnSetPeriod, Panel->btnSetTradeTime, Panel->btnStartPeriod,
                                                       Panel->cbPeriods, Panel->dtTradeTime, Panel->dtpLengthPerodTime,
                                                       Panel->pnCloseSession})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(Panel->pnActSession->isEnabled());
    EXPECT_TRUE(Main->ServerInfoTimer->isActive());

    Fake.ClearCalls();
    Boxes.QueueAnswer(mrYes);
    Panel->pnCloseSessionClick();
    // The stage request goes out first and the stop of the running period follows, which is why
    // the status line ends with the period's text.
    EXPECT_EQ(Operations(), (QStringList{"SetSessionStage", "SetPeriodState"}));
    EXPECT_EQ(LastRequest("SetSessionStage"), S2("ID_SESSION_STAGE=25#"));
    EXPECT_EQ(Main->Session.SessionStage, 25);
    EXPECT_EQ(Period().State, 1);   // the running period was stopped first
    EXPECT_EQ(Status(), "Период остановлен");
    // Closing disables the listed controls, pnCloseSession included, and leaves activation as the
    // way back.
    for (QWidget* w : std::initializer_list<QWidget*>{Panel->btnSetPeriod, Panel->btnSetTradeTime, Panel->btnStartPeriod,
                                                       Panel->btnPausePeriod, Panel->btnStopPeriod, Panel->cbPeriods,
                                                       Panel->dtTradeTime, Panel->dtpLengthPerodTime, Panel->pnCloseSession})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(Panel->pnActSession->isEnabled());
    EXPECT_FALSE(Main->ServerInfoTimer->isActive());

    // A refused stage keeps the stored one and says why with the error icon.
    Fake.ScriptNext(fake::TService::Trading, "SetSessionStage", fake::TScriptedReply::Result(false, "Сессия закрыта", 2));
    Boxes.QueueAnswer(mrYes);
    Panel->pnActSessionClick();
    EXPECT_EQ(Boxes.Last().Text, "Сессия закрыта");
    EXPECT_EQ(Boxes.Last().Type, mtError);
    EXPECT_EQ(Main->Session.SessionStage, 25);
}

// The button depends on the open tab, so it has to be updated on each tab change: index 2 enables
// it, and moving on to index 3 disables it again.
TEST_F(StaffPanelTest, DelDealOnlyOnTheDealsTab)
{
    EditPeriod([](fake::TFakePeriodState& p) { p.Type = 2; });
    Main->GetCurPeriodState();
    Main->SetViewByRolePeriod(3, 2, true);
    EXPECT_FALSE(Panel->btnDelDeal->isEnabled());
    Main->pageControl->setCurrentIndex(2);
    EXPECT_TRUE(Panel->btnDelDeal->isEnabled());
    Main->pageControl->setCurrentIndex(3);
    EXPECT_FALSE(Panel->btnDelDeal->isEnabled());
}

TEST_F(StaffPanelTest, DealsBySchedule)
{
    Main->panForMacler->tmCreateDeals->setInterval(3000);
    Panel->tmCreateDealsTimer();
    // The request has no items of its own: the last character of the bare S2 text is cut off and
    // "#" takes its place.
    EXPECT_EQ(LastRequest("Create_Deals_For_Sched"), S2("").chopped(1) + "#");
    EXPECT_EQ(Section->Data().Deals.size(), 1);   // the one demand due by schedule
}

TEST_F(StaffPanelTest, KeysTheServiceChecks)
{
    // The test keeps a share of the user list, so it can sign users in and end a session while the
    // fake checks keys against the same list.
    auto users = std::make_shared<fake::TFakeUsers>();
    Section->SetUsers(users);

    // A trader's key: the staff operation is refused, and nothing changes.
    Main->Session.AccountKey = users->SignIn("trader5").SessionKey;
    Boxes.QueueAnswer(mrYes);
    Panel->btnStartPeriodClick("btnPausePeriod");
    EXPECT_EQ(Boxes.Last().Text, "Операция доступна только сотрудникам биржи");
    EXPECT_EQ(Period().State, 3);

    // The broker's key: done.
    Main->Session.AccountKey = users->SignIn("broker").SessionKey;
    Boxes.QueueAnswer(mrYes);
    Panel->btnStartPeriodClick("btnPausePeriod");
    EXPECT_EQ(Period().State, 2);

    // An ended session's key: the registration fault stops the polling for good.
    users->EndSession(Main->Session.AccountKey);
    // The timer is started by hand so that finding it inactive below proves that the failed read
    // stopped it, and not that it was idle all along.
    Main->ServerInfoTimer->start();
    Main->GetCurPeriodState();
    EXPECT_TRUE(Main->Session.FatalStop);
    EXPECT_FALSE(Main->ServerInfoTimer->isActive());
    EXPECT_EQ(Status(), "Вы не зарегистрированы! Пожалуйста зарегистрируйтесь");
}

} // namespace
