// The main window's session and period state: the period types, the trader's side, the
// session stage, the period-state poll and the timers it starts and stops.
#include "client/window/UMain.h"

#include "client/common/ExceptionText.h"

#include "client/service/ENGL_SERVIntf.h"
#include "client/service/ENGL_SERVRecords.h"
#include "client/common/UMainReferences.h"
#include "client/staff/UMainStaff.h"
#include "client/startup/UModule.h"
#include "client/common/ViewByRolePeriod.h"
#include "platform/Colors.h"
#include "platform/Exception.h"
#include "platform/MessageBox.h"
#include "platform/PanelButton.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// A timer that already runs keeps its current countdown, so the polls can call this at every tick.
void StartIfStopped(QTimer* timer)
{
    if (!timer->isActive())
        timer->start();
}

// The interval is set only when it changes: a new interval restarts a running timer.
void SetIntervalIfChanged(QTimer* timer, int msec)
{
    if (timer->interval() != msec)
        timer->setInterval(msec);
}

// "h:mm:ss" with a "0" in front, as the labels show times.
QString PadTime(const QString& text)
{
    // Only one zero is added: "9:05:00" has 7 characters and becomes "09:05:00", while "10:05:00"
    // has 8 and stays as it is.
    return text.size() < 8 ? QStringLiteral("0") + text : text;
}

// A number of seconds as "hh:mm:ss" (within a day).
QString SecondsText(int seconds)
{
    return TimeText(QTime(0, 0).addSecs(seconds));
}

// Indexed by STATE_PERIOD, so the order is fixed, and GetCurPeriodState checks the range 0 to 4
// before it reads here. State 3 is the running period that StartTimers and the lot countdown ask
// for. CurTimerTimer compares the label with the text of entry 3, so a new wording must be changed
// there too.
const char* const StateNames[] = {"НЕ АКТИВЕН", "ОСТАНОВЛЕН", "ПАУЗА", "АКТИВЕН", "ЗАВЕРШЕН"};

} // namespace

// The header is built again from Session.AccountKey at each call, so a changed key counts from the
// next call on. Take the service from here for every request instead of keeping the reference.
IENGL_SERV& TFMain::Service()
{
    IENGL_SERV& service = GetService();
    TAuthHeader header;
    header.Account = Session.AccountKey;
    service.SOAPHeaders().Send(header);
    return service;
}

// Every early return leaves StartupStep as it was, so during the start-up, at step 2, the next
// tick of ServerInfoTimer asks again.
void TFMain::GetPeriods()
{
    if (Session.PeriodEdited)
        return;
    if (Session.SectionId < 0) {
        ShowStatus(QStringLiteral("Не выбрана секция"));
        return;
    }
    const QString request = TRequestText()
                                .AddInt(QStringLiteral("ID_SECTION"), Session.SectionId)
                                .AddInt(QStringLiteral("ID_SESSION"), Session.SessionId)
                                .AddInt(QStringLiteral("ID_TYPE_MARKET"), Session.MarketTypeId)
                                .Text(RequestEndOf(u"GetPeriods"));
    QString response;
    if (!CallService([&](IENGL_SERV& s, QString& errMsg, int& errCode) {
            return s.GetPeriods(request, response, errMsg, errCode);
        }))
        return;
    const TResponseText records(response);
    // PeriodIds, PeriodLengths and the names in the picker run in parallel and must be replaced
    // together: GetCurPeriodState uses one index for lengths and names. An answer without records
    // keeps the earlier lists, and the step below still moves on.
    if (records.Count() > 0) {
        QStringList names;
        Session.PeriodIds.clear();
        Session.PeriodLengths.clear();
        for (int i = 0; i < records.Count(); ++i) {
            Session.PeriodIds.append(records[i].IntField(u"ID_TYPE_PERIOD", -1));
            names.append(records[i].Field(u"NAME_TYPE_PERIOD"));
            Session.PeriodLengths.append(records[i].TimeField(u"TIME_PERIOD"));
        }
        panForMacler->SetPeriodNames(names);
    }
    if (panForMacler->cbPeriods->count() > 0) {
        panForMacler->SelectPeriod(0);
        panForMacler->cbPeriodsChange();
    }
    // From step 3 on both poll handlers may call GetCurPeriodState, which moves the step to 4.
    Session.StartupStep = 3;
}

// With no session, a failed call or an empty answer, the trader's side and the frequencies keep
// their earlier values.
void TFMain::GetSalerBuyer()
{
    if (Session.SessionId < 0) {
        ShowStatus(QStringLiteral("Не выбрана сессия"));
        return;
    }
    const QString request = TRequestText().AddInt(QStringLiteral("ID_SESSION"), Session.SessionId).Text(RequestEndOf(u"GetSalerBuyerState"));
    QString response;
    if (!CallService([&](IENGL_SERV& s, QString& errMsg, int& errCode) {
            return s.GetSalerBuyerState(request, response, errMsg, errCode);
        }))
        return;
    const TResponseText records(response);
    if (records.Count() == 0)
        return;
    const TRecordFields& r = records[0];
    // Only 1 is kept as it is; every other value, and a missing field, becomes 2.
    Session.TraderSide = r.IntField(u"BUYER_STATE", 2) == 1 ? 1 : 2;
    for (int type = 1; type <= 4; ++type) {
        // The fields PERIOD1 to PERIOD4 go to the array entries of the same number, so entry 0 is
        // not written here. The upper limit is 2147483 seconds: 2147484 times 1000 would overflow
        // an int, so that value falls back to 15.
        const int seconds = r.IntField(QString(QStringLiteral("PERIOD%1")).arg(type), 15);
        // Below a second, or beyond what the timer's milliseconds hold, it is no frequency.
        Session.arrRequestFrequency[type] = seconds >= 1 && seconds <= INT_MAX / 1000 ? seconds : 15;
    }
}

// Returns 14 both when the call throws and when the answer has no stage. TimerGetPeriodStateTimer
// acts only on 15, so a failure simply means another question at its next tick. On an exception
// the two output parameters stay untouched, so the caller must initialise them.
int TFMain::GetSessionStage(int& iCanLogin, QString& strErrMsg)
{
    QString response, errMsg;
    int errCode = 0;
    try {
        const QString request = TRequestText()
                                    .AddInt(QStringLiteral("ID_SECTION"), Session.SectionId)
                                    .AddInt(QStringLiteral("ID_SESSION"), Session.SessionId)
                                    .Text(RequestEndOf(u"GetSessionStage"));
        Service().GetSessionStage(request, response, errMsg, errCode);
    } catch (const std::exception& e) {
        ShowException(ExceptionText(e));
        return 14;
    }
    iCanLogin = errCode;
    strErrMsg = errMsg;
    return TResponseText::ReadSingle(response).IntField(u"ID_SESSION_STAGE", 14);
}

// Reads the period state, writes it to the session and the header, and starts or stops the timers
// to match. The result is true when the period's state or type differs from the stored one, or
// when the read fails before the window is visible. The caller then calls SetViewByRolePeriod.
bool TFMain::GetCurPeriodState()
{
    // While the staff member edits the period settings nothing is read; the view stays as
    // it is (re-applying it would close the side panels and leave the tab at every tick).
    if (Session.PeriodEdited)
        return false;
    if (Session.SectionId < 0) {
        ShowStatus(QStringLiteral("Не выбрана секция"));
        return false;
    }
    const QString request = TRequestText()
                                .AddInt(QStringLiteral("ID_SECTION"), Session.SectionId)
                                .AddInt(QStringLiteral("ID_SESSION"), Session.SessionId)
                                .AddInt(QStringLiteral("ID_MSG"), Hooks.LastMessageId ? Hooks.LastMessageId() : 0)
                                .Text(RequestEndOf(u"GetPeriodState"));
    QString response;
    // A failed read lets the start-up go on; once the window shows it changes nothing.
    if (!CallService([&](IENGL_SERV& s, QString& errMsg, int& errCode) {
            return s.GetPeriodState(request, response, errMsg, errCode);
        }))
        return !isVisible();

    // Cleared only after a successful read; the two branches below that end the polling set it
    // again.
    Session.PeriodStateStopped = false;
    const TRecordFields r = TResponseText::ReadSingle(response);
    // The -1 defaults fall outside the ranges tested below: a missing type shows no name and
    // changes no stored type, and a missing state clears its label.
    const int type = r.IntField(u"ID_TYPE_PERIOD", -1);
    const int state = r.IntField(u"STATE_PERIOD", -1);
    const int stage = r.IntField(u"ID_SESSION_STAGE", -1);
    Session.PeriodLengthText = r.TimeField(u"LENGTH_PERIOD");
    Session.RemainingTimeText = r.TimeField(u"REMAIND_PERIOD");
    const double priceStep = r.FloatField(u"PRICE_STEP", 0);
    const int signTime = r.IntField(u"SIGN_TIME", 0);
    const int countNewMsg = r.IntField(u"COUNT_NEW_MSG", 0);
    Session.bCanEditFirstPeriod = r.IntField(u"EDIT_SIGN", 1);
    Session.bAccessCorrection = r.IntField(u"ACCESS_CORRECTION", 1);
    Session.iIsNeedControlDeposit = r.IntField(u"IS_NEED_CONTROL_DEPOSIT", 0);

    SetIntervalIfChanged(ServerInfoTimer, Session.PollInterval(type));
    // A stage is applied once: the poll does not store it, and applying the stage 25 at
    // every poll would send the stop again each time.
    // Noted first: a box of the stop lets the timers tick, and their reads must not apply it
    // again.
    const int lastPolled = std::exchange(Session.PolledSessionStage, stage);
    // With a stored stage of 15 and polls of 15, 25 and 25, the first equals the stored stage, the
    // second is applied and the third equals the last polled one. If the poll goes back to 15 and
    // then to 25, the stop is applied again.
    if (stage != Session.SessionStage && stage != lastPolled)
        ApplySessionStage(stage);

    if (Hooks.ShowEditSign)
        Hooks.ShowEditSign(Session.bCanEditFirstPeriod, type);

    // The operator's own price step is not overwritten once set.
    if (!(Session.UserRole == 4 && Session.strPriceStep != u"0")) {
        // For role 4 the poll may still set the step as long as the text is "0". The text is read
        // back from the panel because the condition above compares text, not the number.
        panForMacler->SetPriceStepFromPoll(priceStep);
        Session.strPriceStep = panForMacler->PriceStepText();
    }

    // The flags are set and the timers stopped before the box opens, because an open box still
    // lets timers tick. PollingStopped also keeps a tab change from speeding the poll up again.
    // Role 4 is exempt and goes on polling.
    if (signTime == 1 && Session.UserRole != 4) {
        Session.PeriodStateStopped = true;
        Session.PollingStopped = true;
        StopTimers(true);
        ResetInterface();
        MessageBox(QStringLiteral("Торговая сессия не активирована. Попробуйте подключиться позже"),
                   QStringLiteral("Varnelgrove"), mtInformation, mbOK, mbOK, this);
        return false;
    }
    // The list poll stops, but TimerGetPeriodState goes on calling this method. That is how a
    // later stage is noticed, and the last branch then starts the other timers again.
    if (stage == 25) {
        StopTimers(false);
        StartIfStopped(TimerGetPeriodState);
    } else if (stage == 20) {
        // Same order as above, flags and timers before the box, but here for every role, 4
        // included.
        Session.PeriodStateStopped = true;
        Session.PollingStopped = true;
        StopTimers(true);
        ResetInterface();
        MessageBox(QStringLiteral("Торговая сессия завершена."), QStringLiteral("Varnelgrove"), mtInformation, mbOK,
                   mbOK, this);
        return false;
    } else {
        // Runs at every ordinary poll. The type and state that StartTimers looks at are still
        // those of the previous poll, as the new ones are stored further down.
        StartTimers();
    }

    // Tab 5 is the messages tab. While it is open no count is put on its caption; opening it lets
    // pageControlChange restore the plain caption and colour.
    if (countNewMsg != 0 && pageControl->currentIndex() != 5) {
        const int tab = pageControl->indexOf(tsMessages);
        pageControl->setTabText(tab, QStringLiteral("Сообщения (%1)").arg(countNewMsg));
        pageControl->tabBar()->setTabTextColor(tab, BGRToColor(0x0000FF));
    }

    // A type that names no loaded period shows no name and leaves the length alone.
    const int typeIndex = type - 1;
    // Types count from 1 and the lists from 0: type 3 uses index 2, and a missing type gives -2.
    // The picker and the stored lengths are both checked, since both are read with this index.
    if (typeIndex < 0 || typeIndex >= panForMacler->cbPeriods->count() || typeIndex >= Session.PeriodLengths.size()) {
        lbNamePeriod->clear();
    } else {
        // PeriodName takes the type itself, while SelectPeriod takes the index, one less.
        lbNamePeriod->setText(panForMacler->PeriodName(type));
        panForMacler->SelectPeriod(typeIndex);
        // Compared as times ("0:20:00" is "00:20:00"), and with the type's stored length:
        // the picker still shows the previous type's length when the type has just changed.
        const QTime reported = ParseTimeText(Session.PeriodLengthText);
        if (reported.isValid() && reported != ParseTimeText(Session.PeriodLengths.at(typeIndex))) {
            // Storing the reported length makes the next poll compare equal, so the message
            // appears once per change. An empty or unreadable length is not valid and leaves the
            // stored one alone.
            Session.PeriodLengths[typeIndex] = TimeText(reported);
            ShowStatus(QStringLiteral("Продолжительность периода автоматически изменена"));
        }
        panForMacler->SetLengthPicker(Session.PeriodLengths.at(typeIndex));
    }

    if (state >= 0 && state <= 4)
        lbPeriodState->setText(QString::fromUtf8(StateNames[state]));
    else
        lbPeriodState->clear();

    bool result = false;
    // The new value is stored at once, so a change gives true a single time, to whichever of the
    // two polling timers reads it first.
    if (state != Session.CurPeriodState) {
        Session.CurPeriodState = state;
        Session.LastStatePeriodType = type;
        result = true;
    }
    // Another period type sends the sale list back to its first row. The test for 0 or more keeps
    // an answer without a type from counting as a new period.
    if (type >= 0 && type != Session.CurPeriodType) {
        Session.SaleFirstRow = 1;
        if (Hooks.ShowFirstSalePage)
            Hooks.ShowFirstSalePage();
        result = true;
        Session.CurPeriodType = type;
        if (panForMacler->cbPeriods->currentIndex() < 0)
            panForMacler->SelectPeriod(type - 1);
    }

    if (!Session.PeriodLengthText.isEmpty() && !panForMacler->isHidden())
        panForMacler->lbLengthPeriodTime->setText(PadTime(Session.PeriodLengthText));
    // This label is also the counter: CurTimerTimer reads it, takes a second off and writes it
    // back. Each poll thus corrects the countdown with the server's value.
    if (!Session.RemainingTimeText.isEmpty())
        lbRemaindTime->setText(PadTime(Session.RemainingTimeText));
    // Step 4 makes ReloadVisibleTab load the lists instead of emptying them. The early returns
    // above do not reach it.
    Session.StartupStep = 4;
    return result;
}

// The clock and the lot countdown are not touched here; ApplyTabTimers runs the latter.
void TFMain::StopTimers(bool bStopAll)
{
    ServerInfoTimer->stop();
    SynchroTimer->stop();
    panForMacler->tmCreateDeals->stop();
    // Without bStopAll the stage watch stays alive, and through it a stopped poll can start again.
    if (bStopAll)
        TimerGetPeriodState->stop();
}

void TFMain::StartTimers()
{
    // Only stopped timers start: start() would restart a running one and push its tick back.
    Session.PollingStopped = false;
    StartIfStopped(ServerInfoTimer);
    StartIfStopped(SynchroTimer);
    StartIfStopped(TimerGetPeriodState);
    // The deal timer of the staff panel starts only for role 4, in a period of type 2 or 4 whose
    // state is 3, the running one.
    if (Session.UserRole == 4 && (Session.CurPeriodType == 2 || Session.CurPeriodType == 4) &&
        Session.CurPeriodState == 3)
        StartIfStopped(panForMacler->tmCreateDeals);
}

void TFMain::ResetInterface(int receiveTimeoutMs)
{
    // The client's own waits come back whatever the call does.
    struct TWaits {
        // Null means that no limit was set and there is nothing to restore. The object lives
        // outside the try block, so its destructor runs on the normal way out and after a caught
        // exception alike.
        TTransportSettings* Settings = nullptr;
        int Connect = 0, Receive = 0;
        ~TWaits()
        {
            if (Settings) {
                Settings->ConnectTimeoutMs = Connect;
                Settings->ReceiveTimeoutMs = Receive;
            }
        }
    } waits;
    try {
        QString errMsg;
        int errCode = 0;
        IENGL_SERV& service = Service();
        // With the default of 0 the call keeps the client's own waits.
        if (receiveTimeoutMs > 0 && ClientDataModule) {
            TTransportSettings& s = ClientDataModule->HTTPRIO.Settings();
            // Must come before the two lines that lower the waits. The temporary on the right is
            // destroyed here as well and writes its values back, which changes nothing only
            // because the settings still hold them.
            waits = {&s, s.ConnectTimeoutMs, s.ReceiveTimeoutMs};
            // The limit can only shorten a wait: with a limit of 3000, a wait of 30000 becomes
            // 3000 and one of 2000 stays.
            s.ConnectTimeoutMs = std::min(s.ConnectTimeoutMs, receiveTimeoutMs);
            s.ReceiveTimeoutMs = std::min(s.ReceiveTimeoutMs, receiveTimeoutMs);
        }
        service.ResetInterface(errMsg, errCode);
    } catch (const std::exception&) {
        // Said on the way out; nothing depends on it.
    }
}

// Acts on the stages 15 and 25 and ignores others. It does not store the stage; that is left to
// the caller. An exception becomes a message here, so the poll that called goes on.
void TFMain::ApplySessionStage(int stage)
{
    try {
        if (stage == 15) {
            panForMacler->ApplySessionStageControls(15);
            StartTimers();
        } else if (stage == 25) {
            // The stop is the staff's operation: a trader's key is refused it, and the
            // refusal box meant nothing to the trader.
            const bool staff = Session.UserRole == 3 || Session.UserRole == 4;
            // The tests run from left to right, so the stop request is sent only by staff and only
            // for a period not yet finished (state 4). The header changes only when the request
            // reports success.
            if (staff && Session.CurPeriodState != 4 && panForMacler->SetPeriodState(1))
                ShowPeriodStopped();
            panForMacler->ApplySessionStageControls(25);
            StopTimers(false);
        }
    } catch (const std::exception& e) {
        ShowException(ExceptionText(e));
    }
}

// Changes only the labels, not the session's state, so the next successful poll overwrites them.
// With this state text CurTimerTimer stays at zero and does not turn the period into a finished
// one.
void TFMain::ShowPeriodStopped()
{
    ShowStatus(QStringLiteral("Период остановлен"));
    lbRemaindTime->setText(QStringLiteral("00:00:00"));
    lbPeriodState->setText(QStringLiteral("ОСТАНОВЛЕН"));
}

void TFMain::ShowPeriodName(const QString& name)
{
    lbNamePeriod->setText(name);
}

int TFMain::RemainingSeconds() const
{
    // The label is the only source: "00:01:30" is 90000 ms and gives 90. Text that is no time
    // gives 0.
    const QTime t = ParseTimeText(lbRemaindTime->text());
    return t.isValid() ? t.msecsSinceStartOfDay() / 1000 : 0;
}

void TFMain::SetSessionForTrader()
{
    if (Session.SessionId < 0) {
        ShowStatus(QStringLiteral("Не выбрана сессия"));
        return;
    }
    const QString request = TRequestText()
                                .AddInt(QStringLiteral("ID_SECTION"), Session.SectionId)
                                .AddInt(QStringLiteral("ID_SESSION"), Session.SessionId)
                                .Text(RequestEndOf(u"SetSessionForTrader"));
    QString response;   // not read
    CallService([&](IENGL_SERV& s, QString& errMsg, int& errCode) {
        return s.SetSessionForTrader(request, response, errMsg, errCode);
    });
}

// ---------------------------------------------------------------- the view

void TFMain::SetViewByRolePeriod(int iCurRole, int iCurPeriod, bool AChangeTab)
{
    // Role and type come from the caller, the rest from the session. The session must therefore be
    // up to date before the call, as it is after GetCurPeriodState.
    TViewInput in;
    in.Role = iCurRole;
    in.PeriodType = iCurPeriod;
    in.PeriodState = Session.CurPeriodState;
    in.SessionStage = Session.SessionStage;
    in.TraderSide = Session.TraderSide;
    in.ChangeTab = AChangeTab;
    const TViewState view = ViewByRolePeriod(in);
    if (Hooks.ApplyView)
        Hooks.ApplyView(view);
    // The panel first: the window's share asks whether it shows.
    panForMacler->ApplyView(view);
    ApplyView(view);
}

void TFMain::ApplyView(const TViewState& view)
{
    // A tab switch of the program's own is no user's change: it runs no poll.
    {
        const QSignalBlocker block(pageControl);
        pageControl->setTabVisible(pageControl->indexOf(tsDemands), view.tsDemandsVisible);
        pageControl->setTabVisible(pageControl->indexOf(tsTraders), view.tsTradersVisible);
        pageControl->setTabVisible(pageControl->indexOf(tsDemands3), view.tsDemands3Visible);
        pageControl->setTabVisible(pageControl->indexOf(tsDeals), view.tsDealsVisible);
        // Set after the visibility, because Qt moves to another tab by itself when the current one
        // is hidden.
        pageControl->setCurrentIndex(view.ActiveTab);
    }
    // With the signals blocked pageControlChange did not run, so the tab's timer and button are
    // set here.
    ApplyTabTimers(pageControl->currentIndex());
    // A false flag leaves a caption as it is; these lines only ever show one.
    if (view.ShowCaptionBuyer)
        lbCaptionBuyer->show();
    if (view.ShowCaptionSaler)
        lbCaptionSaler->show();
    if (view.ShowCaptionViewer)
        lbCaptionViewer->show();
}

void TFMain::GetSaleDemands(bool AUpdate)
{
    if (Hooks.GetSaleDemands)
        Hooks.GetSaleDemands(AUpdate);
}

// ---------------------------------------------------------------- timers

void TFMain::ServerInfoTimerTimer()
{
    if (Session.FatalStop) {
        StopTimers(true);
        return;
    }
    // A detail load or a report is running: this tick is left out.
    if (Session.PollHeld())
        return;
    try {
        // An interval this short is a temporary one, such as the 150 ms after a tab change, so the
        // period type's own interval is put back.
        if (ServerInfoTimer->interval() <= 1000)
            ServerInfoTimer->setInterval(Session.PollInterval(Session.CurPeriodType));
        StartIfStopped(TimerGetPeriodState);
        // Cleared before the work, so a message written by the steps below stays until the next
        // tick.
        ShowStatus(QString());
        // One tick can finish the start-up: GetPeriods moves the step from 2 to 3,
        // GetCurPeriodState from 3 to 4, and ReloadVisibleTab then loads the list. If GetPeriods
        // fails, the step stays at 2 and the visible list is emptied instead.
        if (Session.StartupStep == 2)
            GetPeriods();
        if (Session.StartupStep >= 3 && GetCurPeriodState())
            SetViewByRolePeriod(Session.UserRole, Session.CurPeriodType, true);
        ReloadVisibleTab();
    } catch (const std::exception& e) {
        ShowStatus(ExceptionText(e));
    }
}

void TFMain::ReloadVisibleTab()
{
    // Calling an empty std::function throws, so a hook that is not filled must be skipped.
    auto run = [](const std::function<void()>& hook) {
        if (hook)
            hook();
    };
    const int tab = pageControl->currentIndex();
    if (Session.StartupStep < 4) {
        switch (tab) {
        case 0: run(Hooks.ClearDemandsGrid); break;
        case 1: run(Hooks.ClearSelfDemandsGrid); break;
        case 2: run(Hooks.ClearDealsGrid); break;
        case 3: run(Hooks.ClearTradersGrid); break;
        default: break;
        }
        return;
    }
    switch (tab) {
    case 0:
        GetSaleDemands(true);
        break;
    case 1:
        if (Hooks.GetSelfDemandsList)
            Hooks.GetSelfDemandsList(true);
        break;
    case 2:
        // The deals are loaded only when the deal units are there; otherwise the list is emptied
        // and deleting is disabled.
        if (References->GetDealUnits()) {
            panForMacler->btnDelDeal->setEnabled(true);
            run(Hooks.GetDealsList);
        } else {
            panForMacler->btnDelDeal->setEnabled(false);
            run(Hooks.ClearDealsGrid);
        }
        break;
    case 3: run(Hooks.GetTradersList); break;
    case 4:
        if (Hooks.GetFirmsDeposit)
            Hooks.GetFirmsDeposit(Session.iIsNeedControlDeposit);
        break;
    case 5: run(Hooks.ReloadMessages); break;
    default: break;
    }
}

void TFMain::TimerGetPeriodStateTimer()
{
    if (Session.FatalStop) {
        StopTimers(true);
        return;
    }
    try {
        // The stage is asked for separately only while the stored one is 14 or 30. Once 15 is
        // stored below, this question ends.
        if (Session.SessionStage == 14 || Session.SessionStage == 30) {
            int iCanLogin = 0;
            QString strErrMsg;
            if (GetSessionStage(iCanLogin, strErrMsg) == 15) {
                // Stored before the box: ticks while it is open see the active session.
                Session.SessionStage = 15;
                ApplySessionStage(15);
                if (Session.UserRole == 3 || Session.UserRole == 4)
                    MessageBox(QStringLiteral("Сессия активирована"), QStringLiteral("Varnelgrove"), mtInformation, mbOK,
                               mbOK, this);
            }
        }
        if (Session.StartupStep >= 3 && GetCurPeriodState())
            SetViewByRolePeriod(Session.UserRole, Session.CurPeriodType, true);
    } catch (const std::exception& e) {
        ShowStatus(ExceptionText(e));
    }
}

void TFMain::SynchroTimerTimer()
{
    if (Session.FatalStop) {
        StopTimers(true);
        return;
    }
    // The first tick comes a second after creation, the others every five minutes.
    if (SynchroTimer->interval() <= 300000)
        SetIntervalIfChanged(SynchroTimer, 300000);
    try {
        // If the call throws, nothing below is assigned and the clock goes on with the earlier
        // offset.
        const TDateTime exchange = Service().GetTime();
        Session.ExchangeTimeAtSync = exchange;
        Session.LocalTimeAtSync = Now();
        // Counted in days, like the times: an exchange clock 30 seconds ahead gives 30/86400.
        // CurTimerTimer adds it to the local time, so the clock runs on between two
        // synchronisations.
        Session.ClockOffset = Session.ExchangeTimeAtSync - Session.LocalTimeAtSync;
        Session.ClockSynchronized = true;
    } catch (const std::exception& e) {
        ShowException(ExceptionText(e));
    }
}

void TFMain::CurTimerTimer()
{
    if (Session.ClockSynchronized) {
        TDateTime t = Now();
        if (Session.ExchangeTimeAtSync != 0)
            t += Session.ClockOffset;
        // The time of day is a fraction of a day, so 0.5 gives 43200. Adding 0.5 rounds to the
        // nearest second, and the remainder brings the last half second before midnight, rounded
        // to 86400, back to 0.
        const int seconds = int(TimeOf(t) * 86400.0 + 0.5) % 86400;
        lbExchangeTime->setText(SecondsText(seconds));
    }
    // State 2 is the pause, in which the remaining time stands still. In other states it falls by
    // one per tick and stops at 0.
    if (Session.CurPeriodState != 2) {
        const int left = std::max(0, RemainingSeconds() - 1);
        lbRemaindTime->setText(SecondsText(left));
        // Only the label is changed, ahead of the server; the stored state waits for the next
        // poll. A period shown as stopped keeps its text.
        if (left == 0 && lbPeriodState->text().toUpper() == u"АКТИВЕН")
            lbPeriodState->setText(QStringLiteral("ЗАВЕРШЕН"));
    }
}

void TFMain::UpdateTimeDemandTimerTimer()
{
    if (pageControl->currentIndex() != 0) {
        lbCurLot->clear();
        lbCurLotTime->clear();
        return;
    }
    // The lots count down only while the period runs, but the selected lot is shown in every
    // state.
    if (Session.CurPeriodState == 3 && Hooks.CountDownLots)
        Hooks.CountDownLots();
    QString lot, time;
    bool own = false;
    if (Hooks.SelectedLot && Hooks.SelectedLot(lot, time, own)) {
        lbCurLot->setText(lot);
        lbCurLotTime->setText(time);
        // The colours are written in BGR order: an own purchase is green, any other lot blue.
        lbCurLotTime->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(BGRToColor(own ? 0x008000 : 0xFF0000).name()));
    }
}

// Runs for a tab change by the user; ApplyView blocks the signal for the program's own. The
// shorter interval is set only on a running timer, so a stopped poll is not started by changing
// tabs.
void TFMain::pageControlChange(int index)
{
    // The new tab loads at once; the next tick puts the type's interval back. A poll that
    // the session's end or a refused activation stopped stays stopped.
    if (ServerInfoTimer->isActive() && !Session.PollingStopped && !Session.FatalStop)
        ServerInfoTimer->setInterval(150);
    ApplyTabTimers(index);
    if (index == 5) {
        const int tab = pageControl->indexOf(tsMessages);
        pageControl->setTabText(tab, QStringLiteral("Сообщения"));
        // Back to the look of the other tabs: a silver caption on these dark tabs reads as disabled.
        pageControl->tabBar()->setTabTextColor(tab, Qt::white);
    }
}

void TFMain::ApplyTabTimers(int index)
{
    // This only sets the starting state for the deals tab: ReloadVisibleTab disables the button
    // again when the deal units cannot be had.
    if (!panForMacler->isHidden())
        panForMacler->btnDelDeal->setEnabled(index == 2);
    if (index == 0) {
        StartIfStopped(UpdateTimeDemandTimer);
    } else {
        // The stopped timer will not tick again to clear the lot labels, so they are cleared here.
        UpdateTimeDemandTimer->stop();
        lbCurLot->clear();
        lbCurLotTime->clear();
    }
}
