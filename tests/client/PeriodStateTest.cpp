// The period-state poll against the fake exchange: what a read changes, when it asks for
// the view again, how stages and the session's end stop the polling, and the timers.
#include "tests/client/MainWindowFixture.h"

#include "client/common/ViewByRolePeriod.h"
#include "fakes/exchange/FakeUsers.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/PanelButton.h"

#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

namespace {

// Stands between the fields of a request. Unlike in the payment condition text, none follows the
// last field; the record ends with "#".
const QChar US(0x7F);

using PeriodStateTest = MainWindowFixture;

// One read per row: the window is put into a known state, the exchange is given its answer, and
// GetCurPeriodState() is called once. The result is true when the type or state differs from the
// window's, as in 3 to 2, and false when the read ends the polling.
TEST_F(PeriodStateTest, OneReadTable)
{
    struct TCase {
        const char* Name;
        // The defaults describe a quiet read: a trader's window in period type 1 and state 3, and
        // an exchange that says the same. A row fills the fields from the left up to the last one
        // it changes.
        int Role = 5;
        // The window before the read.
        int Type = 1, State = 3;
        // The exchange's answer.
        int NewType = 1, NewState = 3, Stage = 15, SignTime = 0;
        const char* Length = "00:20:00";
        // Expected.
        bool Result = false;
        const char* PeriodName = "Первый период: подача заявок";
        const char* StateText = "АКТИВЕН";
        int Interval = 15000;
        // Empty means that no box may appear. A text also means that the interface is reset and
        // PeriodStateStopped is set.
        const char* Box = "";
        bool PollStops = false;
    };
    const char* first = "Первый период: подача заявок";
    // Stage 20 stops roles 4 and 5 alike, but a sign time of 1 stops role 5 and leaves role 4
    // polling. An unknown type or state gives an empty label, yet still counts as a change. The
    // interval goes with the type: 15 s for type 1, 10 s for type 2.
    const TCase cases[] = {
        {"same state and type", 5, 1, 3, 1, 3, 15, 0, "00:20:00", false, first},
        {"new state", 5, 1, 3, 1, 2, 15, 0, "00:20:00", true, first, "ПАУЗА"},
        {"new type", 5, 1, 3, 2, 3, 15, 0, "00:15:00", true, "Второй период: торг на понижение", "АКТИВЕН", 10000},
        {"no period", 5, -1, 0, -1, 0, 15, 0, "", false, "", "НЕ АКТИВЕН"},
        {"type 0", 5, 1, 3, 0, 3, 15, 0, "", true, ""},
        {"type 5", 5, 1, 3, 5, 3, 15, 0, "", true, ""},
        {"state out of range", 5, 1, 3, 1, 7, 15, 0, "00:20:00", true, first, ""},
        {"stage -1", 5, 1, 3, 1, 3, -1, 0, "00:20:00", false, first},
        {"stage 20", 5, 1, 3, 1, 3, 20, 0, "00:20:00", false, "", "", 15000, "Торговая сессия завершена.", true},
        {"stage 20, operator", 4, 1, 3, 1, 3, 20, 0, "00:20:00", false, "", "", 15000, "Торговая сессия завершена.", true},
        {"sign time", 5, 1, 3, 1, 3, 15, 1, "00:20:00", false, "", "", 15000,
         "Торговая сессия не активирована. Попробуйте подключиться позже", true},
        {"sign time, operator", 4, 1, 3, 1, 3, 15, 1, "00:20:00", false, first},
        {"length of seven characters", 3, 1, 3, 1, 3, 15, 0, "0:20:00", false, first},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new window for each row, because a stopping row leaves PeriodStateStopped set and its
        // timers off.
        NewMain(c.Role);
        Main->Session.CurPeriodType = c.Type;
        Main->Session.CurPeriodState = c.State;
        // Any row other than 1 would do: a new type must send the list back to its first page, and
        // an unchanged type must leave the 41 alone.
        Main->Session.SaleFirstRow = 41;
        // Differs from both expected intervals, so the check below sees that the read itself set
        // it.
        Main->ServerInfoTimer->setInterval(1000);
        int firstPages = 0;
        Main->Hooks.ShowFirstSalePage = [&] { ++firstPages; };
        SetStage(c.Stage);
        EditPeriod([&](fake::TFakePeriodState& p) {
            p.Type = c.NewType;
            p.State = c.NewState;
            p.SignTime = c.SignTime;
            p.Length = QString::fromLatin1(c.Length);
        });
        Main->ServerInfoTimer->start();

        EXPECT_EQ(Main->GetCurPeriodState(), c.Result);
        EXPECT_EQ(Main->Session.SessionStage, 15);   // the poll does not store the stage
        if (*c.Box) {
            ASSERT_EQ(Boxes.Count(), 1);
            EXPECT_EQ(Boxes.Last().Text, QString::fromUtf8(c.Box));
            EXPECT_EQ(Calls("ResetInterface"), 1);
            EXPECT_TRUE(Main->Session.PeriodStateStopped);
        } else {
            EXPECT_EQ(Boxes.Count(), 0) << Boxes.Last().Text.toStdString();
        }
        EXPECT_EQ(Main->ServerInfoTimer->isActive(), !c.PollStops);
        // The stop reaches the stage watch as well as the poll.
        EXPECT_EQ(Main->TimerGetPeriodState->isActive(), !c.PollStops);
        // The labels and the paging are checked just for reads that let the polling go on.
        if (c.PollStops)
            continue;
        EXPECT_EQ(Main->lbNamePeriod->text(), QString::fromUtf8(c.PeriodName));
        EXPECT_EQ(Main->lbPeriodState->text(), QString::fromUtf8(c.StateText));
        EXPECT_EQ(Main->ServerInfoTimer->interval(), c.Interval);
        // A type of -1 means no period and is not a new type, while 0 is one. So the row with type
        // 0 asks for the first page once and sets SaleFirstRow to 1.
        const bool newType = c.NewType >= 0 && c.NewType != c.Type;
        EXPECT_EQ(firstPages, newType ? 1 : 0);
        EXPECT_EQ(Main->Session.SaleFirstRow, newType ? 1 : 41);
        EXPECT_EQ(Main->Session.CurPeriodType, c.NewType >= 0 ? c.NewType : c.Type);
        EXPECT_EQ(Main->Session.StartupStep, 4);
        // Lengths are compared as times: a seven-character length is no change.
        EXPECT_NE(Status(), "Продолжительность периода автоматически изменена");
        // The panel shows the length with two hour digits, also when the exchange sent "0:20:00".
        if (c.Role == 3) {
            EXPECT_EQ(Main->panForMacler->lbLengthPeriodTime->text(), "00:20:00");
        }
    }
}

TEST_F(PeriodStateTest, AChangedLengthIsTakenOverOnce)
{
    // Seven characters again, now with a different time: 25 minutes against 20. The length is
    // stored as "00:25:00", at index 0 for period type 1.
    EditPeriod([](fake::TFakePeriodState& p) { p.Length = "0:25:00"; });
    Main->GetCurPeriodState();
    EXPECT_EQ(Status(), "Продолжительность периода автоматически изменена");
    EXPECT_EQ(Main->Session.PeriodLengths.at(0), "00:25:00");
    EXPECT_EQ(Main->panForMacler->dtpLengthPerodTime->time(), QTime(0, 25));
    // The status line is cleared so that a second report of the same length would show.
    Main->ShowStatus(QString());
    Main->GetCurPeriodState();
    EXPECT_EQ(Status(), "");
    // An empty length changes nothing.
    EditPeriod([](fake::TFakePeriodState& p) { p.Length.clear(); });
    Main->GetCurPeriodState();
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(Main->Session.PeriodLengths.at(0), "00:25:00");
    // Taking over a length from the exchange is no edit by the user. If it set this flag, the
    // following reads would be skipped.
    EXPECT_FALSE(Main->Session.PeriodEdited);
}

// Two reads at stage 25 send one stop. STATE=1 is the state the window shows as stopped, and the
// success text and the zeroed countdown follow from the accepted reply.
TEST_F(PeriodStateTest, StageTwentyFiveStopsThePeriodOnce)
{
    NewMain(3);
    Main->ServerInfoTimer->start();
    SetStage(25);
    Main->GetCurPeriodState();
    Main->GetCurPeriodState();
    ASSERT_EQ(Calls("SetPeriodState"), 1);
    EXPECT_EQ(LastRequest("SetPeriodState"), S2("ID_PERIOD=1") + US + "STATE=1#");
    EXPECT_EQ(Status(), "Период остановлен");
    EXPECT_EQ(Main->lbRemaindTime->text(), "00:00:00");
    EXPECT_FALSE(Main->ServerInfoTimer->isActive());
    EXPECT_FALSE(Main->SynchroTimer->isActive());
    EXPECT_TRUE(Main->TimerGetPeriodState->isActive());   // only the stage watch runs
    EXPECT_EQ(Main->Session.SessionStage, 15);
}

// The guard against a second stop has to be in place before the refusal is shown, because a read
// can run while the box is open. With a guard set only on success, the read inside the box would
// send the request again.
TEST_F(PeriodStateTest, StageTwentyFiveRefusedStopShowsNoSuccess)
{
    NewMain(4);
    Fake.ScriptNext(fake::TService::Trading, "SetPeriodState", fake::TScriptedReply::Result(false, "Нет прав", 0));
    SetStage(25);
    // The box lets the timers tick: a read meanwhile sends no second stop.
    Boxes.SetOnShow([&](const TMessageBoxRecord&) { Main->GetCurPeriodState(); });
    Main->GetCurPeriodState();
    // The handler is taken off before the checks, so that no later box starts another read.
    Boxes.SetOnShow({});
    EXPECT_EQ(Calls("SetPeriodState"), 1);
    EXPECT_EQ(Boxes.Count(), 1);
    EXPECT_TRUE(Boxes.WasShown("Нет прав"));
    EXPECT_EQ(Status(), "Нет прав");
    // The countdown is set to zero after an accepted stop alone, so a refusal leaves the time as
    // it was.
    EXPECT_NE(Main->lbRemaindTime->text(), "00:00:00");
}

// When the staff close the session, a trader's window stops its polling but does not try
// the staff's stop itself (the exchange refuses a trader's key with a box).
TEST_F(PeriodStateTest, StageTwentyFiveLeavesTheStopToTheStaff)
{
    auto users = std::make_shared<fake::TFakeUsers>();
    Section->SetUsers(users);
    for (const char* login : {"trader5", "trader6", "trader10"}) {
        SCOPED_TRACE(login);
        const fake::TFakeSession session = users->SignIn(QString::fromLatin1(login));
        NewMain(session.Role, false);
        // The key from the sign-in must be in the session before the loads below, since the
        // exchange now knows its users and answers by key.
        Main->Session.AccountKey = session.SessionKey;
        Main->Session.StartupStep = 2;
        Main->GetPeriods();
        Main->GetSalerBuyer();
        // The loads above made calls of their own; from here on the lists hold what the stage 25
        // read causes.
        Fake.ClearCalls();
        Boxes.Clear();
        Main->ServerInfoTimer->start();
        SetStage(25);
        Main->GetCurPeriodState();
        EXPECT_EQ(Calls("SetPeriodState"), 0);
        EXPECT_EQ(Boxes.Count(), 0);
        EXPECT_FALSE(Main->ServerInfoTimer->isActive());
        // The trader's window goes on watching the stage, although it no longer polls the lists.
        EXPECT_TRUE(Main->TimerGetPeriodState->isActive());
    }
}

// An edit in progress turns the read away before any request is sent, and the result is false, as
// for a read that found no change.
TEST_F(PeriodStateTest, NothingIsReadWhileThePeriodIsEdited)
{
    Main->Session.PeriodEdited = true;
    EXPECT_FALSE(Main->GetCurPeriodState());
    EXPECT_EQ(Calls("GetPeriodState"), 0);
}

TEST_F(PeriodStateTest, TheRequestCarriesTheMessagesLastId)
{
    // Without the hook the id is 0. Once set, the hook is asked again at the read, so the request
    // carries the id of that moment.
    Main->GetCurPeriodState();
    EXPECT_EQ(LastRequest("GetPeriodState"), S2("ID_MSG=0#"));
    Main->Hooks.LastMessageId = [] { return 314; };
    Main->GetCurPeriodState();
    EXPECT_EQ(LastRequest("GetPeriodState"), S2("ID_MSG=314#"));
}

TEST_F(PeriodStateTest, PriceStepAndOperatorsOwnStep)
{
    // This window takes the step from every read, "0" included. For role 4 the exchange's step is
    // taken while the window's own is "0"; after that the 0.5 stays although the exchange says
    // 1.5.
    EditPeriod([](fake::TFakePeriodState& p) { p.PriceStep = "0"; });
    Main->GetCurPeriodState();
    EXPECT_EQ(Main->Session.strPriceStep, "0");
    EditPeriod([](fake::TFakePeriodState& p) { p.PriceStep = "0.5"; });
    Main->GetCurPeriodState();
    EXPECT_EQ(Main->Session.strPriceStep, "0.5");

    NewMain(4);
    Main->GetCurPeriodState();   // "0" from the service: taken
    EXPECT_EQ(Main->Session.strPriceStep, "0.5");
    EditPeriod([](fake::TFakePeriodState& p) { p.PriceStep = "1.5"; });
    Main->GetCurPeriodState();   // the operator's step stays once it is not "0"
    EXPECT_EQ(Main->Session.strPriceStep, "0.5");
}

TEST_F(PeriodStateTest, NewMessagesMarkTheTab)
{
    EditPeriod([](fake::TFakePeriodState& p) { p.CountNewMsg = 3; });
    Main->GetCurPeriodState();
    const int tab = Main->pageControl->indexOf(Main->tsMessages);
    EXPECT_EQ(Main->pageControl->tabText(tab), "Сообщения (3)");
    EXPECT_EQ(Main->pageControl->tabBar()->tabTextColor(tab), QColor(255, 0, 0));
    // Opening the tab counts as reading the messages: the number leaves the caption and the red
    // goes.
    Main->pageControl->setCurrentIndex(tab);
    EXPECT_EQ(Main->pageControl->tabText(tab), "Сообщения");
    // Once read, the tab looks like the others again, not greyed as if disabled.
    EXPECT_EQ(Main->pageControl->tabBar()->tabTextColor(tab),
              Main->pageControl->tabBar()->tabTextColor(Main->pageControl->indexOf(Main->tsDeposit)));
}

TEST_F(PeriodStateTest, EditSignGoesToTheTradersHook)
{
    int sign = 0, type = 0;
    Main->Hooks.ShowEditSign = [&](int s, int t) {
        sign = s;
        type = t;
    };
    EditPeriod([](fake::TFakePeriodState& p) { p.EditSign = 2; });
    Main->GetCurPeriodState();
    EXPECT_EQ(sign, 2);
    // The hook gets the current period type along with the sign; the sign is also kept in the
    // session.
    EXPECT_EQ(type, 1);
    EXPECT_EQ(Main->Session.bCanEditFirstPeriod, 2);
}

// Index 0 of PollSeconds belongs to type 1. Values of 0 or less fall back to 15 s, as do types
// outside 1 to 4. 2147484 s would be 2147484000 ms, just above the largest 32-bit int, 2147483647,
// so it falls back too.
TEST_F(PeriodStateTest, PollIntervalsFromTheSide)
{
    Section->Edit([](fake::TFakeSectionData& d) {
        d.PollSeconds[0] = 0;
        d.PollSeconds[1] = -4;
        d.PollSeconds[2] = 7;
        d.PollSeconds[3] = 2147484;   // the milliseconds would overflow
    });
    Main->GetSalerBuyer();
    EXPECT_EQ(Main->Session.PollInterval(1), 15000);
    EXPECT_EQ(Main->Session.PollInterval(2), 15000);
    EXPECT_EQ(Main->Session.PollInterval(3), 7000);
    EXPECT_EQ(Main->Session.PollInterval(4), 15000);
    EXPECT_EQ(Main->Session.PollInterval(-1), 15000);
    EXPECT_EQ(Main->Session.PollInterval(5), 15000);
}

// ---------------------------------------------------------------- timers

TEST_F(PeriodStateTest, TheWatchDoesNotPushThePollBack)
{
    // QTimer::setInterval starts a running timer afresh even when the value is the same. A read
    // that set the interval without comparing it first would push the poll back, and a watch that
    // ticks often enough would keep it from ever firing.
    Main->GetCurPeriodState();   // 15 s for type 1
    Main->ServerInfoTimer->start();
    // After 1.5 s about 13.5 s remain. A restart would bring that back to about 15 s, over both
    // limits below.
    QTest::qWait(1500);
    const int before = Main->ServerInfoTimer->remainingTime();
    Main->Session.SessionStage = 14;   // the watch reads the stage too
    SetStage(14);
    Main->TimerGetPeriodStateTimer();
    Main->GetCurPeriodState();
    EXPECT_EQ(Main->ServerInfoTimer->interval(), 15000);
    // A restart would put it back near 15 s.
    EXPECT_LE(Main->ServerInfoTimer->remainingTime(), before + 100);
    EXPECT_LT(Main->ServerInfoTimer->remainingTime(), 14600);
}

TEST_F(PeriodStateTest, ThePollFiresWhileTheWatchTicks)
{
    Section->Edit([](fake::TFakeSectionData& d) { d.PollSeconds[0] = 1; });
    Main->GetSalerBuyer();
    Main->Session.StartupStep = 4;
    int polls = 0;
    Main->Hooks.GetSaleDemands = [&](bool) { ++polls; };
    Main->GetCurPeriodState();
    // The watch ticks every 200 ms and the poll is due after 1 s, so in 3.5 s there is room for
    // about 17 reads and 3 polls. The limits of 8 and 2 leave slack for a slow machine; a poll
    // restarted by the watch would give 0.
    Main->TimerGetPeriodState->setInterval(200);
    Main->TimerGetPeriodState->start();
    Main->ServerInfoTimer->start();
    QTest::qWait(3500);
    EXPECT_GE(polls, 2);
    EXPECT_GE(Calls("GetPeriodState"), 8);
}

TEST_F(PeriodStateTest, AHeldPollLeavesItsTicksOut)
{
    Main->Session.StartupStep = 4;
    int polls = 0;
    Main->Hooks.GetSaleDemands = [&](bool) { ++polls; };
    Main->ServerInfoTimer->start();
    {
        // While the hold lives, a tick is dropped and not saved up: the count is 0 inside the
        // block and reaches 1 through the one tick sent after it.
        TPollHold hold(Main->Session);
        Main->ServerInfoTimerTimer();
        EXPECT_EQ(polls, 0);
        // A stop that comes while the poll is held is kept when the hold ends.
        Main->StopTimers(false);
    }
    EXPECT_FALSE(Main->ServerInfoTimer->isActive());
    // The handler is called directly, so it runs although the timer is stopped. It shows that the
    // hold itself is over.
    Main->ServerInfoTimerTimer();
    EXPECT_EQ(polls, 1);
}

TEST_F(PeriodStateTest, TheStageWatchActivatesTheSession)
{
    // Role 3 gets the box and the panel buttons, role 5 just the new stage and the started poll.
    for (int role : {3, 5}) {
        SCOPED_TRACE(role);
        NewMain(role);
        Main->Session.SessionStage = 14;
        SetStage(15);
        // Noted while the box is open: the stage must be stored before the box appears, or a watch
        // tick during it would see 14 against 15 again and report the activation twice.
        int stageAtBox = 0;
        Boxes.SetOnShow([&](const TMessageBoxRecord&) { stageAtBox = Main->Session.SessionStage; });
        Main->TimerGetPeriodStateTimer();
        EXPECT_EQ(Main->Session.SessionStage, 15);
        EXPECT_TRUE(Main->ServerInfoTimer->isActive());
        if (role == 3) {
            ASSERT_EQ(Boxes.Count(), 1);
            EXPECT_EQ(Boxes.Last().Text, "Сессия активирована");
            EXPECT_EQ(stageAtBox, 15);
            EXPECT_FALSE(Main->panForMacler->pnActSession->isEnabled());
            EXPECT_TRUE(Main->panForMacler->pnCloseSession->isEnabled());
        } else {
            EXPECT_EQ(Boxes.Count(), 0);
        }
        // The handler refers to stageAtBox, which ends with this pass of the loop.
        Boxes.SetOnShow({});
    }
}

TEST_F(PeriodStateTest, Countdowns)
{
    struct TCase {
        int State;
        const char* Before;
        const char* StateLabel;
        const char* After;
        const char* StateAfter;
    };
    // One call is one second. The time runs in state 3 alone, and reaching 0 there changes the
    // label to finished; a stopped period already at 0 keeps its own label.
    const TCase cases[] = {
        {3, "00:00:01", "АКТИВЕН", "00:00:00", "ЗАВЕРШЕН"},
        {3, "01:00:00", "АКТИВЕН", "00:59:59", "АКТИВЕН"},
        {2, "00:00:01", "ПАУЗА", "00:00:01", "ПАУЗА"},      // a paused period stands still
        {1, "00:00:00", "ОСТАНОВЛЕН", "00:00:00", "ОСТАНОВЛЕН"},
        {3, "", "АКТИВЕН", "00:00:00", "ЗАВЕРШЕН"},          // no time reads as 0
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Before);
        Main->Session.CurPeriodState = c.State;
        Main->lbRemaindTime->setText(QString::fromLatin1(c.Before));
        Main->lbPeriodState->setText(QString::fromUtf8(c.StateLabel));
        Main->CurTimerTimer();
        EXPECT_EQ(Main->lbRemaindTime->text(), QString::fromLatin1(c.After));
        EXPECT_EQ(Main->lbPeriodState->text(), QString::fromUtf8(c.StateAfter));
    }
}

TEST_F(PeriodStateTest, ExchangeClockKeepsItsOffset)
{
    // The exchange is 3605 s ahead, so 9:00:00 here is 10:00:05 there.
    const QDateTime local(QDate(2026, 12, 22), QTime(9, 0, 0));
    TClockOverride clock(local);
    Fake.EditModel([&](fake::TFakeModel& m) { m.ServerTime = local.addSecs(3600 + 5); });
    Main->CurTimerTimer();
    EXPECT_EQ(Main->lbExchangeTime->text(), "");   // not synchronised yet
    Main->SynchroTimerTimer();
    EXPECT_EQ(Main->SynchroTimer->interval(), 300000);
    EXPECT_TRUE(Main->Session.ClockSynchronized);
    Main->CurTimerTimer();
    EXPECT_EQ(Main->lbExchangeTime->text(), "10:00:05");
    // No second synchronisation takes place. The minute is added by the local clock and the stored
    // offset, which gives 10:01:05.
    TClock::SetForTest(local.addSecs(60));
    Main->CurTimerTimer();
    EXPECT_EQ(Main->lbExchangeTime->text(), "10:01:05");
}

TEST_F(PeriodStateTest, TheLotCountdownFollowsTheFirstTab)
{
    // The tick does two things: it counts the lots down, which needs state 3, and it copies the
    // selected lot into the labels. A lot of one's own is shown in green.
    int countdowns = 0;
    Main->Hooks.CountDownLots = [&] { ++countdowns; };
    Main->Hooks.SelectedLot = [](QString& lot, QString& time, bool& own) {
        lot = "17";
        time = "00:02:10";
        own = true;
        return true;
    };
    Main->Session.CurPeriodState = 3;
    Main->UpdateTimeDemandTimerTimer();
    EXPECT_EQ(countdowns, 1);
    EXPECT_EQ(Main->lbCurLot->text(), "17");
    EXPECT_EQ(Main->lbCurLotTime->text(), "00:02:10");
    EXPECT_TRUE(Main->lbCurLotTime->styleSheet().contains("#008000"));
    Main->Session.CurPeriodState = 2;
    Main->UpdateTimeDemandTimerTimer();
    EXPECT_EQ(countdowns, 1);
    Main->pageControl->setCurrentIndex(2);
    EXPECT_FALSE(Main->UpdateTimeDemandTimer->isActive());
    // Away from the first tab the timer is off. A tick that still arrives clears the labels
    // instead of leaving the last lot on show.
    Main->UpdateTimeDemandTimerTimer();
    EXPECT_EQ(Main->lbCurLot->text(), "");
    EXPECT_EQ(Main->lbCurLotTime->text(), "");
    Main->pageControl->setCurrentIndex(0);
    EXPECT_TRUE(Main->UpdateTimeDemandTimer->isActive());
}

TEST_F(PeriodStateTest, ATabChangeLoadsAtOnceUnlessPollingWasStopped)
{
    Main->GetCurPeriodState();
    Main->ServerInfoTimer->setInterval(15000);
    Main->ServerInfoTimer->start();
    // The tab change does not load by itself: it shortens the wait to 150 ms, and the tick that
    // follows loads the tab and puts the interval back.
    Main->pageControl->setCurrentIndex(2);
    EXPECT_EQ(Main->ServerInfoTimer->interval(), 150);
    Main->ServerInfoTimerTimer();   // the tick restores the type's interval
    EXPECT_EQ(Main->ServerInfoTimer->interval(), 15000);
    EXPECT_EQ(Calls("GetDealsEdIzm"), 1);   // the deals tab reloads its units

    // Stage 20 ends the polling. The tab change after it must neither start the timer nor shorten
    // its interval, and the single box is the one from the stop.
    SetStage(20);
    Main->GetCurPeriodState();
    ASSERT_FALSE(Main->ServerInfoTimer->isActive());
    Main->pageControl->setCurrentIndex(0);
    EXPECT_FALSE(Main->ServerInfoTimer->isActive());
    EXPECT_EQ(Main->ServerInfoTimer->interval(), 15000);
    EXPECT_EQ(Boxes.Count(), 1);
}

TEST_F(PeriodStateTest, TheViewsTabSwitchRunsNoPoll)
{
    Main->ServerInfoTimer->setInterval(15000);
    Main->ServerInfoTimer->start();
    Main->pageControl->setCurrentIndex(3);
    // The tab change above has set the interval to 150. It is put back so that a change made by
    // SetViewByRolePeriod itself would show.
    Main->ServerInfoTimer->setInterval(15000);
    Main->SetViewByRolePeriod(5, 1, true);
    EXPECT_EQ(Main->pageControl->currentIndex(), 0);
    EXPECT_EQ(Main->ServerInfoTimer->interval(), 15000);
    EXPECT_TRUE(Main->UpdateTimeDemandTimer->isActive());
}

TEST_F(PeriodStateTest, FatalStopStopsEveryTimer)
{
    Main->ServerInfoTimer->start();
    Main->TimerGetPeriodState->start();
    Main->SynchroTimer->start();
    // The tick looks at this flag before it does anything else: all three timers stop and no call
    // reaches the exchange.
    Main->Session.FatalStop = true;
    Main->ServerInfoTimerTimer();
    EXPECT_FALSE(Main->ServerInfoTimer->isActive());
    EXPECT_FALSE(Main->TimerGetPeriodState->isActive());
    EXPECT_FALSE(Main->SynchroTimer->isActive());
    EXPECT_EQ(Fake.Calls().size(), 0);
}

TEST_F(PeriodStateTest, TheStaffPanelExistsForEveryRole)
{
    // For a trader the staff panel is hidden but exists, and its period list is filled with the
    // four periods. Code that writes to the panel can therefore run for this role too.
    NewMain(5);
    Main->GetCurPeriodState();
    EXPECT_TRUE(Main->panForMacler->isHidden());
    EXPECT_EQ(Main->panForMacler->cbPeriods->count(), 4);
    EXPECT_EQ(Main->lbNamePeriod->text(), "Первый период: подача заявок");
}

} // namespace
