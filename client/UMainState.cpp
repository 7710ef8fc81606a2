// The main window's session and period state: the period types, the trader's side, the
// session stage, the period-state poll and the timers it starts and stops.
#include "client/UMain.h"

#include "client/ENGL_SERVIntf.h"
#include "client/UModule.h"
#include "platform/Exception.h"
#include "platform/MessageBox.h"
#include "platform/PanelButton.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>

namespace {

// Widgets of different classes can share one list here, because the call needs only their common
// QWidget base.
void Enable(std::initializer_list<QWidget*> controls, bool on)
{
    for (QWidget* w : controls)
        w->setEnabled(on);
}

// Calling start() on a running QTimer begins its interval again. The poll comes through here
// repeatedly, and a 15-second timer restarted every 5 seconds would not fire, so an active timer
// is left alone.
void StartIfStopped(QTimer* timer)
{
    if (!timer->isActive())
        timer->start();
}

} // namespace

// The cast comes first because Exception carries its text as a QString in Message(). Any other
// exception offers only the bytes of what(), which are read as UTF-8.
QString ExceptionText(const std::exception& e)
{
    if (const auto* ex = dynamic_cast<const Exception*>(&e))
        return ex->Message();
    return QString::fromUtf8(e.what());
}

// The account header is attached here, so callers fetch the service through this method for each
// request instead of keeping the reference.
IENGL_SERV& TFMain::Service()
{
    IENGL_SERV& service = GetService();
    TAuthHeader header;
    header.Account = AccountKey;
    service.SOAPHeaders().Send(header);
    return service;
}

// A refusal and an exception both come back as false; a caller that must tell them apart passes
// outcome. The call runs before this method returns, which lets the lambdas capture the caller's
// local request and response by reference.
bool TFMain::CallService(const TServiceCall& call, TOnException onException, TCallOutcome* outcome)
{
    TCallOutcome result;
    bool ok = false;
    try {
        ok = call(Service(), result.ErrMsg, result.ErrCode);
        if (!ok) {
            result.Refused = true;
            ShowStatus(result.ErrMsg);
        }
    } catch (const std::exception& e) {
        result.Raised = true;
        if (onException == TOnException::Show)
            ShowException(ExceptionText(e));
    }
    // Stands after the catch so that the outcome is filled in on the exception path too, including
    // when the exception is swallowed.
    if (outcome)
        *outcome = result;
    return ok;
}

// Fills the period combo and its two side lists. Does nothing while PeriodEdited is set, so the
// staff's own choice is not replaced, and leaves StartupStep alone when there is no section or the
// call fails.
void TFMain::GetPeriods()
{
    if (PeriodEdited)
        return;
    if (SectionId < 0) {
        ShowStatus(QStringLiteral("Не выбрана секция"));
        return;
    }
    const QString request = TRequestText()
                                .AddInt(QStringLiteral("ID_SECTION"), SectionId)
                                .AddInt(QStringLiteral("ID_SESSION"), SessionId)
                                .AddInt(QStringLiteral("ID_TYPE_MARKET"), MarketTypeId)
                                .Text();
    QString response;
    if (!CallService([&](IENGL_SERV& s, QString& errMsg, int& errCode) {
            return s.GetPeriods(request, response, errMsg, errCode);
        }))
        return;
    const TResponseText records(response);
    // An answer without records keeps the earlier list. Otherwise combo items, PeriodIds and
    // PeriodLengths are rebuilt together: they are matched by index, so row 2 of the combo must
    // stay element 2 of both lists.
    if (records.Count() > 0) {
        cbPeriods->clear();
        PeriodIds.clear();
        PeriodLengths.clear();
        for (int i = 0; i < records.Count(); ++i) {
            PeriodIds.append(records[i].IntField(u"ID_TYPE_PERIOD", -1));
            cbPeriods->addItem(records[i].Field(u"NAME_TYPE_PERIOD"));
            PeriodLengths.append(records[i].TimeField(u"TIME_PERIOD"));
        }
    }
    if (cbPeriods->count() > 0) {
        cbPeriods->setCurrentIndex(0);
        cbPeriodsChange();
    }
    // Raised only after the fill: from step 3 on cbPeriodsChange takes a change for an edit and
    // sets PeriodEdited, which would stop the poll during start-up.
    StartupStep = 3;
}

// Reads the trader's side and the request frequencies that GetCurPeriodState uses later. A failed
// call or an empty answer leaves both as they were.
void TFMain::GetSalerBuyer()
{
    if (SessionId < 0) {
        ShowStatus(QStringLiteral("Не выбрана сессия"));
        return;
    }
    const QString request = TRequestText().AddInt(QStringLiteral("ID_SESSION"), SessionId).Text();
    QString response;
    if (!CallService([&](IENGL_SERV& s, QString& errMsg, int& errCode) {
            return s.GetSalerBuyerState(request, response, errMsg, errCode);
        }))
        return;
    const TResponseText records(response);
    if (records.Count() == 0)
        return;
    const TRecordFields& r = records[0];
    // Only 1 selects side 1; 2, a missing field and any other number all become 2, so later tests
    // can rely on two values.
    TraderSide = r.IntField(u"BUYER_STATE", 2) == 1 ? 1 : 2;
    // The index is the period type, hence the start at 1. The values are seconds:
    // GetCurPeriodState turns 15 into an interval of 15000 ms.
    for (int type = 1; type <= 4; ++type)
        arrRequestFrequency[type] = r.IntField(QString(QStringLiteral("PERIOD%1")).arg(type), 15);
}

// Goes to Service() directly instead of through CallService, so a refusal's text is handed to the
// caller in strErrMsg and not written to the status line. iCanLogin receives the service's error
// code.
int TFMain::GetSessionStage(int& iCanLogin, QString& strErrMsg)
{
    QString response, errMsg;
    int errCode = 0;
    try {
        const QString request = TRequestText()
                                    .AddInt(QStringLiteral("ID_SECTION"), SectionId)
                                    .AddInt(QStringLiteral("ID_SESSION"), SessionId)
                                    .Text();
        Service().GetSessionStage(request, response, errMsg, errCode);
    } catch (const std::exception& e) {
        ShowException(ExceptionText(e));
        // On this path iCanLogin and strErrMsg are not written, so the caller must set them
        // beforehand. 14 is also the fallback given for an answer without a stage.
        return 14;
    }
    iCanLogin = errCode;
    strErrMsg = errMsg;
    return TResponseText::ReadSingle(response).IntField(u"ID_SESSION_STAGE", 14);
}

// Reads the period state, adjusts the timers to the session stage and then stores what changed. A
// caller that gets true follows with SetViewByRolePeriod, which works from the fields set here.
bool TFMain::GetCurPeriodState()
{
    // During an edit no request is sent and the stored state stays as it is, but the view is still
    // reported as due.
    if (PeriodEdited)
        return true;
    if (SectionId < 0) {
        ShowStatus(QStringLiteral("Не выбрана секция"));
        return false;
    }
    const QString request = TRequestText()
                                .AddInt(QStringLiteral("ID_SECTION"), SectionId)
                                .AddInt(QStringLiteral("ID_SESSION"), SessionId)
                                .AddInt(QStringLiteral("ID_MSG"), 0)   // the messages frame's last id
                                .Text();
    QString response;
    // A failed read lets the start-up go on; once the window shows it changes nothing.
    if (!CallService([&](IENGL_SERV& s, QString& errMsg, int& errCode) {
            return s.GetPeriodState(request, response, errMsg, errCode);
        }))
        return !isVisible();

    PeriodStateStopped = false;
    const TRecordFields r = TResponseText::ReadSingle(response);
    // -1 marks a missing type, state or stage. Such a type fails both range tests below, so
    // neither the timer interval nor CurPeriodType takes it over.
    const int type = r.IntField(u"ID_TYPE_PERIOD", -1);
    const int state = r.IntField(u"STATE_PERIOD", -1);
    const int stage = r.IntField(u"ID_SESSION_STAGE", -1);
    PeriodLengthText = r.TimeField(u"LENGTH_PERIOD");
    RemainingTimeText = r.TimeField(u"REMAIND_PERIOD");
    const int signTime = r.IntField(u"SIGN_TIME", 0);
    bCanEditFirstPeriod = r.IntField(u"EDIT_SIGN", 1);
    bAccessCorrection = r.IntField(u"ACCESS_CORRECTION", 1);
    iIsNeedControlDeposit = r.IntField(u"IS_NEED_CONTROL_DEPOSIT", 0);

    // A type outside 1 to 4 keeps the interval the timer has.
    if (type >= 1 && type <= 4)
        ServerInfoTimer->setInterval(arrRequestFrequency[type] * 1000);
    if (stage != SessionStage)
        ApplySessionStage(stage);

    // With SIGN_TIME at 1 every role but 4 is turned away. The timers stop before the box opens,
    // because a box waiting for its answer could otherwise let one of them fire and begin new work
    // behind it.
    if (signTime == 1 && UserRole != 4) {
        PeriodStateStopped = true;
        StopTimers(true);
        ResetInterface();
        MessageBox(QStringLiteral("Торговая сессия не активирована. Попробуйте подключиться позже"),
                   QStringLiteral("Varnelgrove"), mtInformation, mbOK, mbOK, this);
        return false;
    }
    // Stage 25 can be followed by another stage, so TimerGetPeriodState goes on while the other
    // three timers rest.
    if (stage == 25) {
        StopTimers(false);
        StartIfStopped(TimerGetPeriodState);
    } else if (stage == 20) {
        // Stage 20 ends the work for every role: all four timers stop, again ahead of the box, and
        // StartupStep is not advanced.
        PeriodStateStopped = true;
        StopTimers(true);
        ResetInterface();
        MessageBox(QStringLiteral("Торговая сессия завершена."), QStringLiteral("Varnelgrove"), mtInformation, mbOK,
                   mbOK, this);
        return false;
    } else {
        // CurPeriodState and CurPeriodType still hold the previous answer at this point; the new
        // one is stored below.
        StartTimers();
    }

    bool result = false;
    // With state 2 and type 2 stored, an answer of state 3 and type 2 gives true and records type
    // 2 in LastStatePeriodType. The same answer at the next poll gives false.
    if (state != CurPeriodState) {
        CurPeriodState = state;
        LastStatePeriodType = type;
        result = true;
    }
    // A new period type also sends the sale list back to row 1, since a row position from the
    // previous period has no meaning in the new one.
    if (type >= 0 && type != CurPeriodType) {
        SaleFirstRow = 1;
        result = true;
        CurPeriodType = type;
    }
    StartupStep = 4;
    return result;
}

// Without bStopAll the period-state timer is left as it is, which is what stage 25 needs to notice
// the next stage.
void TFMain::StopTimers(bool bStopAll)
{
    ServerInfoTimer->stop();
    SynchroTimer->stop();
    tmCreateDeals->stop();
    if (bStopAll)
        TimerGetPeriodState->stop();
}

// Can be called at every poll, as timers already running keep their phase.
void TFMain::StartTimers()
{
    StartIfStopped(ServerInfoTimer);
    StartIfStopped(SynchroTimer);
    StartIfStopped(TimerGetPeriodState);
    // Deals are created on a timer only for role 4, in period types 2 and 4, while the state is 3.
    if (UserRole == 4 && (CurPeriodType == 2 || CurPeriodType == 4) && CurPeriodState == 3)
        StartIfStopped(tmCreateDeals);
}

void TFMain::ResetInterface()
{
    try {
        QString errMsg;
        int errCode = 0;
        Service().ResetInterface(errMsg, errCode);
    } catch (const std::exception&) {
        // Said on the way out; nothing depends on it.
    }
}

// Sets the controls and timers for stages 15 and 25; any other stage changes nothing here.
// SessionStage itself is stored by SetSessionStage, not by this method.
void TFMain::ApplySessionStage(int stage)
{
    try {
        if (stage == 15) {
            btnStartPeriod->setEnabled(true);
            pnActSession->setEnabled(false);
            pnCloseSession->setEnabled(true);
            StartTimers();
            Enable({btnSetPeriod, btnSetTradeTime, btnStartPeriod, cbPeriods, dtTradeTime, dtpLengthPerodTime}, true);
            Enable({btnPausePeriod, btnStopPeriod}, false);
        } else if (stage == 25) {
            // A period already in state 4 is left alone; from any other state the service is asked
            // for state 1 before the controls are locked.
            if (CurPeriodState != 4) {
                SetPeriodState(1);
                ShowStatus(QStringLiteral("Период остановлен"));
            }
            pnActSession->setEnabled(true);
            pnCloseSession->setEnabled(false);
            StopTimers(false);
            Enable({btnSetPeriod, btnSetTradeTime, btnStartPeriod, btnPausePeriod, btnStopPeriod, cbPeriods, dtTradeTime,
                    dtpLengthPerodTime},
                   false);
        }
    } catch (const std::exception& e) {
        ShowException(ExceptionText(e));
    }
}

// Only tells the service which session the trader works in. The result is dropped because
// CallService has already reported a refusal or an exception.
void TFMain::SetSessionForTrader()
{
    if (SessionId < 0) {
        ShowStatus(QStringLiteral("Не выбрана сессия"));
        return;
    }
    const QString request = TRequestText()
                                .AddInt(QStringLiteral("ID_SECTION"), SectionId)
                                .AddInt(QStringLiteral("ID_SESSION"), SessionId)
                                .Text();
    QString response;   // not read
    CallService([&](IENGL_SERV& s, QString& errMsg, int& errCode) {
        return s.SetSessionForTrader(request, response, errMsg, errCode);
    });
}

// Derives the view from role, period type, CurPeriodState, SessionStage and TraderSide, so those
// fields must be current before the call.
void TFMain::SetViewByRolePeriod(int iCurRole, int iCurPeriod, bool AChangeTab)
{
    // The part of the view the window has so far: the staff panel, the sheets and the role
    // captions; the panels of the sheets follow it as they are added.
    const bool staff = iCurRole == 3 || iCurRole == 4;
    const bool trader = iCurRole == 5 || iCurRole == 6;
    // Deals can be fixed by roles 3 and 4 only, from period type 2 on and only in state 2.
    btnFixDeals->setEnabled(iCurPeriod >= 2 && staff && CurPeriodState == 2);
    pnAllowEdit->setEnabled(staff && iCurPeriod == 1);
    pageControl->setTabVisible(pageControl->indexOf(tsDemands), true);
    pageControl->setTabVisible(pageControl->indexOf(tsTraders), staff || iCurRole == 10);
    // The separate sheet of period 3 belongs to side 1 alone; a trader on side 2 keeps the
    // ordinary sheets.
    const bool period3Buyer = trader && iCurPeriod == 3 && TraderSide == 1;
    pageControl->setTabVisible(pageControl->indexOf(tsDemands3), period3Buyer);
    pageControl->setTabVisible(pageControl->indexOf(tsDeals), iCurPeriod != 1);
    panForMacler->setVisible(staff);
    pageControl->setCurrentIndex(period3Buyer && AChangeTab ? 1 : 0);

    if (staff) {
        // In stage 15 with state 3 the period choice and Start are locked while Pause and Stop are
        // open. With state 2 the choice stays locked but Start is open. Outside stage 15 all of
        // them are disabled.
        const bool active = SessionStage == 15;
        const bool running = CurPeriodState == 3;
        cbPeriods->setEnabled(!running && CurPeriodState != 2 && active);
        Enable({dtTradeTime, dtpLengthPerodTime, btnSetPeriod, btnSetTradeTime}, active);
        btnStartPeriod->setEnabled(!running && active);
        Enable({btnStopPeriod, btnPausePeriod}, running && active);
        // The else branch matters as well: leaving state 3, or moving to period type 1 or 3, must
        // end the timed creation of deals.
        if (running && (iCurPeriod == 2 || iCurPeriod == 4))
            StartIfStopped(tmCreateDeals);
        else
            tmCreateDeals->stop();
    } else if (trader) {
        if (TraderSide != 2)
            lbCaptionBuyer->show();
        else
            lbCaptionSaler->show();
    } else {
        lbCaptionViewer->show();
    }
}

void TFMain::GetSaleDemands(bool AUpdate)
{
    // The first page of sale demands is loaded by the sale-demand list once the sheet has it.
    Q_UNUSED(AUpdate);
}

// ---------------------------------------------------------------- staff controls of the session

void TFMain::cbPeriodsChange()
{
    // An index of -1 means an empty combo; there is then no period to start or to give a length.
    const int index = cbPeriods->currentIndex();
    if (index < 0 || cbPeriods->currentText().isEmpty()) {
        Enable({btnStartPeriod, btnPausePeriod, btnStopPeriod, dtpLengthPerodTime}, false);
        return;
    }
    // Calls made while the combo is first filled come at a lower step and do not count as an edit.
    if (StartupStep >= 3)
        PeriodEdited = true;
    Enable({btnStartPeriod, btnPausePeriod, btnStopPeriod, dtpLengthPerodTime}, true);
    const QTime length = index < PeriodLengths.size() ? QTime::fromString(PeriodLengths.at(index), QStringLiteral("HH:mm:ss"))
                                                      : QTime();
    // "00:45:00" sets 45 minutes. A missing or unreadable length gives 15 minutes, whereas
    // "00:00:00" is a valid time and is not replaced.
    dtpLengthPerodTime->setTime(length.isValid() ? length : QTime(0, 15, 0));
}

void TFMain::pnActSessionClick()
{
    if (MessageBox(QStringLiteral("Вы действительно хотите активировать сессию?"), QStringLiteral("Состояние сессии"),
                   mtConfirmation, mbYesNo, mbYes, this) == mrYes)
        SetSessionStage(15);
}

// Asks for stage 25, in which ApplySessionStage enables pnActSession, so the session can be
// activated again.
void TFMain::pnCloseSessionClick()
{
    if (MessageBox(QStringLiteral("Вы действительно хотите завершить сессию?"), QStringLiteral("Состояние сессии"),
                   mtConfirmation, mbYesNo, mbYes, this) == mrYes)
        SetSessionStage(25);
}

// The new stage is applied only after the service accepts it; a refusal is shown in a box and
// leaves the controls as they were.
void TFMain::SetSessionStage(int iSessionStage)
{
    setCursor(Qt::WaitCursor);
    try {
        QString errMsg;
        int errCode = 0;
        const QString request = TRequestText()
                                    .AddInt(QStringLiteral("ID_SECTION"), SectionId)
                                    .AddInt(QStringLiteral("ID_SESSION"), SessionId)
                                    .AddInt(QStringLiteral("ID_SESSION_STAGE"), iSessionStage)
                                    .Text();
        if (Service().SetSessionStage(request, errMsg, errCode)) {
            // Stored before the controls are set, so a poll that reports the same stage finds no
            // difference and does not apply it again.
            SessionStage = iSessionStage;
            ApplySessionStage(iSessionStage);
        } else {
            MessageBox(errMsg, QStringLiteral("Varnelgrove"), mtError, mbOK, mbOK, this);
        }
    } catch (const std::exception& e) {
        ShowException(ExceptionText(e));
    }
    // Placed after the catch so the normal cursor returns on success, refusal and exception alike.
    unsetCursor();
}

// Handles its own exceptions, so ApplySessionStage goes on to lock the controls even when this
// request fails.
void TFMain::SetPeriodState(int period_state)
{
    try {
        const int index = cbPeriods->currentIndex();
        // The combo row is translated to the service's period id by position; no selection, or a
        // row beyond the list, sends -1.
        const int periodId = index >= 0 && index < PeriodIds.size() ? PeriodIds.at(index) : -1;
        QString errMsg;
        int errCode = 0;
        const QString request = TRequestText()
                                    .AddInt(QStringLiteral("ID_SECTION"), SectionId)
                                    .AddInt(QStringLiteral("ID_SESSION"), SessionId)
                                    .AddInt(QStringLiteral("ID_PERIOD"), periodId)
                                    .AddInt(QStringLiteral("STATE"), period_state)
                                    .Text();
        Service().SetPeriodState(request, errMsg, errCode);
    } catch (const std::exception& e) {
        ShowException(ExceptionText(e));
    }
}
