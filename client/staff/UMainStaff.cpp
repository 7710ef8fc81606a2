/*
 * Builds the staff side panel and turns its clicks into service requests about the trading period,
 * the submission time, the price step, deals and the session stage. A typical handler asks for
 * confirmation, builds a request that starts with the section and session ids, calls the service
 * through the host and passes the returned message to the operator. The session object is the
 * shared state: handlers take ids, lengths and the period state from it and write their results
 * back. ApplyView and ApplySessionStageControls set which controls are usable, while setters for
 * loaded or polled values block signals so that they do not count as operator edits.
 */
#include "client/staff/UMainStaff.h"

#include "client/service/ENGL_SERVIntf.h"
#include "client/service/ENGL_SERVRecords.h"
#include "client/common/SessionContext.h"
#include "client/staff/StaffHost.h"
#include "client/common/ExceptionText.h"
#include "client/common/UMainWidgets.h"
#include "client/common/ViewByRolePeriod.h"
#include "platform/Colors.h"
#include "platform/Formats.h"
#include "platform/MessageBox.h"
#include "platform/PanelButton.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Title of the information boxes and of the session stage error box; the confirmation questions
// pass their own captions.
const QString KCaption = QStringLiteral("Varnelgrove");

using MainWidgets::Css;
using MainWidgets::NewButton;
using MainWidgets::NewLabel;

// Every pointer in the list is dereferenced without a check, so the widgets must already exist,
// which holds once the constructor has run.
void Enable(std::initializer_list<QWidget*> controls, bool on)
{
    for (QWidget* w : controls)
        w->setEnabled(on);
}

} // namespace

// Hours are padded to two digits on a 24-hour clock, so five past nine gives "09:05:00". The
// requests and FSession.PeriodLengths take their times in this form.
QString TimeText(const QTime& time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

// Empty or unreadable text gives an invalid QTime, not midnight, so callers must test isValid().
// SetLengthPicker then falls back to 15 minutes, and btnSetPeriodClick counts the length as 0
// seconds.
QTime ParseTimeText(const QString& text)
{
    const QString t = text.trimmed();
    // The short hour form is tried first so that "9:05:00" is accepted as well; the padded form is
    // tried only when this one fails.
    QTime time = QTime::fromString(t, QStringLiteral("H:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
    return time;
}

// The host is an abstract interface with a protected destructor: the panel uses it but cannot
// delete it, and the host must outlive the panel. Child widgets and the timer are parented into
// the panel, so Qt destroys them with it.
TStaffPanel::TStaffPanel(TStaffHost& host, TSessionContext& session, QWidget* parent)
    : QFrame(parent), FHost(host), FSession(session)
{
    using H = TPanelButton::THighlight;
    // The style sheet below selects the frame by this name; changing one without the other loses
    // the panel's background and rounded corners.
    setObjectName(QStringLiteral("panForMacler"));
    setFixedWidth(272);
    // The QGroupBox and QLabel rules reach every such child of the panel, so new labels turn white
    // without styling of their own. The group box's top margin leaves room for its title, which is
    // drawn outside the border.
    setStyleSheet(QStringLiteral("QFrame#panForMacler { background: %1; border-radius: 6px; }"
                                 "QGroupBox { color: white; font-weight: bold; border: 1px solid %2; border-radius: 5px;"
                                 " margin-top: 9px; padding-top: 6px; }"
                                 "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }"
                                 "QLabel { color: white; }")
                      .arg(Css(0x696969), Css(0x909090)));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 0, 8, 10);
    v->setSpacing(8);

    lbMacler = NewLabel(QStringLiteral("lbMacler"), QStringLiteral("М а к л е р"), this);
    QFont heading = font();
    heading.setPointSize(12);
    heading.setBold(true);
    lbMacler->setFont(heading);
    lbMacler->setAlignment(Qt::AlignCenter);
    lbMacler->setMinimumHeight(34);
    // A style sheet on the label itself takes precedence over the white QLabel rule of the panel.
    lbMacler->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-bottom-left-radius: 5px;"
                                           " border-bottom-right-radius: 5px; }")
                                .arg(Css(0x73D8F9), Css(0x363636)));
    v->addWidget(lbMacler);

    auto* periodButtons = new QHBoxLayout;
    periodButtons->setSpacing(6);
    btnStartPeriod = NewButton(QStringLiteral("btnStartPeriod"), QStringLiteral("Старт"), H::Amber, this);
    btnPausePeriod = NewButton(QStringLiteral("btnPausePeriod"), QStringLiteral("Пауза"), H::Amber, this);
    btnStopPeriod = NewButton(QStringLiteral("btnStopPeriod"), QStringLiteral("Стоп"), H::Amber, this);
    periodButtons->addWidget(btnStartPeriod);
    periodButtons->addWidget(btnPausePeriod);
    periodButtons->addWidget(btnStopPeriod);
    v->addLayout(periodButtons);
    btnDelDeal = NewButton(QStringLiteral("btnDelDeal"), QStringLiteral("Снять сделку"), H::Amber, this);
    btnFixDeals = NewButton(QStringLiteral("btnFixDeals"), QStringLiteral("Зафиксировать сделки"), H::Amber, this);
    v->addWidget(btnDelDeal);
    btnDelDeal->setEnabled(false);   // the deals tab enables it
    v->addWidget(btnFixDeals);

    gbPeriod = new QGroupBox(QStringLiteral("Период"), this);
    gbPeriod->setObjectName(QStringLiteral("gbPeriod"));
    auto* pg = new QGridLayout(gbPeriod);
    pg->setContentsMargins(8, 8, 8, 8);
    pg->setVerticalSpacing(6);
    cbPeriods = new QComboBox(gbPeriod);
    cbPeriods->setObjectName(QStringLiteral("cbPeriods"));
    pg->addWidget(cbPeriods, 0, 0, 1, 2);
    pg->addWidget(NewLabel(QStringLiteral("lbLengthCaption"), QStringLiteral("Продолжительность периода"), gbPeriod), 1, 0,
                  1, 2);
    dtpLengthPerodTime = new QTimeEdit(gbPeriod);
    dtpLengthPerodTime->setObjectName(QStringLiteral("dtpLengthPerodTime"));
    dtpLengthPerodTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // The same 15 minutes that SetLengthPicker falls back to. It is set before timeChanged is
    // connected, so it does not reach dtpLengthPerodTimeChange.
    dtpLengthPerodTime->setTime(QTime(0, 15, 0));
    pg->addWidget(dtpLengthPerodTime, 2, 0);
    lbLengthPeriodTime = NewLabel(QStringLiteral("lbLengthPeriodTime"), QString(), gbPeriod);
    lbLengthPeriodTime->setAlignment(Qt::AlignCenter);
    pg->addWidget(lbLengthPeriodTime, 2, 1);
    btnSetPeriod = NewButton(QStringLiteral("btnSetPeriod"), QStringLiteral("Изменить"), H::Amber, gbPeriod);
    pg->addWidget(btnSetPeriod, 3, 0, 1, 2);
    v->addWidget(gbPeriod);

    gbTradeTime = new QGroupBox(QStringLiteral("Время подачи заявок"), this);
    gbTradeTime->setObjectName(QStringLiteral("gbTradeTime"));
    auto* tg = new QHBoxLayout(gbTradeTime);
    tg->setContentsMargins(8, 8, 8, 8);
    dtTradeTime = new QTimeEdit(gbTradeTime);
    dtTradeTime->setObjectName(QStringLiteral("dtTradeTime"));
    dtTradeTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    tg->addWidget(dtTradeTime, 1);
    btnSetTradeTime = NewButton(QStringLiteral("btnSetTradeTime"), QStringLiteral("Изменить"), H::Grey, gbTradeTime, true);
    tg->addWidget(btnSetTradeTime, 1);
    v->addWidget(gbTradeTime);

    gbPriceStep = new QGroupBox(QStringLiteral("Шаг цены"), this);
    gbPriceStep->setObjectName(QStringLiteral("gbPriceStep"));
    auto* sg = new QHBoxLayout(gbPriceStep);
    sg->setContentsMargins(8, 8, 8, 8);
    sePriceStep = new QDoubleSpinBox(gbPriceStep);
    sePriceStep->setObjectName(QStringLiteral("sePriceStep"));
    sePriceStep->setDecimals(2);
    // The spin box clamps whatever is set to this range, polled values included: a step of 150
    // would be shown, and later sent, as 100.
    sePriceStep->setRange(0, 100);
    sePriceStep->setSingleStep(0.01);
    sg->addWidget(sePriceStep, 1);
    btnSetPriceStep = NewButton(QStringLiteral("btnSetPriceStep"), QStringLiteral("Изменить"), H::Grey, gbPriceStep, true);
    sg->addWidget(btnSetPriceStep, 1);
    v->addWidget(gbPriceStep);

    pnAllowEdit = NewButton(QStringLiteral("pnAllowEdit"), QStringLiteral("Разрешить редактирование"), H::Amber, this);
    // Starts hidden. ApplyView changes only whether this button is enabled, not whether it is
    // shown.
    pnAllowEdit->hide();
    v->addWidget(pnAllowEdit);
    // The stretch takes up the spare height and so keeps the two session buttons at the bottom
    // edge, apart from the period controls.
    v->addStretch(1);
    pnActSession = NewButton(QStringLiteral("pnActSession"), QStringLiteral("Активировать сессию"), H::Amber, this);
    pnCloseSession = NewButton(QStringLiteral("pnCloseSession"), QStringLiteral("Завершить сессию"), H::Amber, this);
    pnActSession->setMinimumHeight(30);
    pnCloseSession->setMinimumHeight(30);
    v->addWidget(pnActSession);
    v->addWidget(pnCloseSession);

    // The three buttons share one handler, which tells them apart by object name. The names given
    // above must match the literals in btnStartPeriodClick, or a click returns there without doing
    // anything.
    for (TPanelButton* b : {btnStartPeriod, btnPausePeriod, btnStopPeriod}) {
        const QString name = b->objectName();
        connect(b, &TPanelButton::clicked, this, [this, name] { btnStartPeriodClick(name); });
    }
    connect(btnFixDeals, &TPanelButton::clicked, this, &TStaffPanel::btnFixDealsClick);
    connect(btnSetPeriod, &TPanelButton::clicked, this, &TStaffPanel::btnSetPeriodClick);
    connect(btnSetTradeTime, &TPanelButton::clicked, this, &TStaffPanel::btnSetTradeTimeClick);
    connect(btnSetPriceStep, &TPanelButton::clicked, this, &TStaffPanel::btnSetPriceStepClick);
    connect(pnAllowEdit, &TPanelButton::clicked, this, &TStaffPanel::pnAllowEditClick);
    connect(pnActSession, &TPanelButton::clicked, this, &TStaffPanel::pnActSessionClick);
    connect(pnCloseSession, &TPanelButton::clicked, this, &TStaffPanel::pnCloseSessionClick);
    // The user's choice only; the loaders select without it and run the handler themselves.
    connect(cbPeriods, &QComboBox::activated, this, [this] { cbPeriodsChange(); });
    // Programmatic sets block the signal (the old picker fired nothing for them).
    connect(dtpLengthPerodTime, &QTimeEdit::timeChanged, this, [this] { dtpLengthPerodTimeChange(); });
    // Created stopped; ApplyView starts and stops it according to CreateDealsRuns.
    tmCreateDeals = new QTimer(this);
    tmCreateDeals->setObjectName(QStringLiteral("tmCreateDeals"));
    tmCreateDeals->setInterval(3000);
    connect(tmCreateDeals, &QTimer::timeout, this, &TStaffPanel::tmCreateDealsTimer);
    // The panel stays out of sight until ApplyView gets a view with panForMaclerVisible set.
    hide();
}

// ---------------------------------------------------------------- view and stage

void TStaffPanel::ApplyView(const TViewState& view)
{
    // Visibility and the next two buttons follow every view. The controls further down follow only
    // views that have StaffControls set.
    setVisible(view.panForMaclerVisible);
    btnFixDeals->setEnabled(view.btnFixDealsEnabled);
    pnAllowEdit->setEnabled(view.pnAllowEditEnabled);
    // Returning here leaves the period controls and the deal timer exactly as they were before
    // this view.
    if (!view.StaffControls)
        return;
    cbPeriods->setEnabled(view.cbPeriodsEnabled);
    Enable({dtTradeTime, dtpLengthPerodTime, btnSetPeriod, btnSetTradeTime}, view.PeriodSettingsEnabled);
    btnStartPeriod->setEnabled(view.btnStartPeriodEnabled);
    Enable({btnStopPeriod, btnPausePeriod}, view.StopPauseEnabled);
    // start() on a running QTimer restarts its interval, hence the isActive() test: views applied
    // more often than every 3 seconds would otherwise keep pushing the timeout back and it would
    // never fire.
    if (!view.CreateDealsRuns)
        tmCreateDeals->stop();
    else if (!tmCreateDeals->isActive())
        tmCreateDeals->start();
}

// Handles the two stages the panel itself sets: 15 from the activate button and 25 from the close
// button. Any other stage changes nothing, so the controls keep their earlier state.
void TStaffPanel::ApplySessionStageControls(int stage)
{
    if (stage == 15) {
        pnActSession->setEnabled(false);
        pnCloseSession->setEnabled(true);
        Enable({btnSetPeriod, btnSetTradeTime, btnStartPeriod, cbPeriods, dtTradeTime, dtpLengthPerodTime}, true);
        // Pause and stop begin disabled in an activated session; ApplyView or a period choice in
        // cbPeriodsChange can enable them later.
        Enable({btnPausePeriod, btnStopPeriod}, false);
    } else if (stage == 25) {
        // Exactly one of the two session buttons is enabled in either stage, so a closed session
        // offers only activation here.
        pnActSession->setEnabled(true);
        pnCloseSession->setEnabled(false);
        Enable({btnSetPeriod, btnSetTradeTime, btnStartPeriod, btnPausePeriod, btnStopPeriod, cbPeriods, dtTradeTime,
                dtpLengthPerodTime},
               false);
    }
}

// The combo box row is also the index into PeriodIds and PeriodLengths, so the three must keep the
// same order. The result is -1 when nothing is selected or either list is too short: with row 3
// selected and only three lengths, 3 >= 3 gives -1. Any other result can index both lists.
int TStaffPanel::SelectedPeriod() const
{
    const int index = cbPeriods->currentIndex();
    if (index < 0 || index >= FSession.PeriodIds.size() || index >= FSession.PeriodLengths.size())
        return -1;
    return index;
}

// Types count from 1 and rows from 0, so type 2 reads row 1. Zero, negative numbers and types
// beyond the last row give an empty name.
QString TStaffPanel::PeriodName(int type) const
{
    if (type < 1 || type > cbPeriods->count())
        return {};
    return cbPeriods->itemText(type - 1);
}

// Replacing the list drops the earlier selection, so a caller that wants to keep it must select it
// again with SelectPeriod. The period buttons and the length picker are not updated here;
// cbPeriodsChange does that.
void TStaffPanel::SetPeriodNames(const QStringList& names)
{
    const QSignalBlocker block(cbPeriods);
    cbPeriods->clear();
    cbPeriods->addItems(names);
}

// An index outside the list is ignored and the current selection stays, so -1 cannot be used to
// clear it. The length picker is left alone.
void TStaffPanel::SelectPeriod(int index)
{
    if (index < 0 || index >= cbPeriods->count())
        return;
    const QSignalBlocker block(cbPeriods);
    cbPeriods->setCurrentIndex(index);
}

void TStaffPanel::SetLengthPicker(const QString& hhmmss)
{
    const QTime t = ParseTimeText(hhmmss);
    // Without the block, setTime would fire timeChanged, and after startup
    // dtpLengthPerodTimeChange would mark a loaded length as the operator's edit.
    const QSignalBlocker block(dtpLengthPerodTime);
    dtpLengthPerodTime->setTime(t.isValid() ? t : QTime(0, 15, 0));
}

QString TStaffPanel::LengthPickerText() const
{
    return TimeText(dtpLengthPerodTime->time());
}

// Changes only the spin box. FSession.strPriceStep is written when the operator's own step has
// been accepted, not here.
void TStaffPanel::SetPriceStepFromPoll(double step)
{
    const QSignalBlocker block(sePriceStep);
    sePriceStep->setValue(step);
}

QString TStaffPanel::PriceStepText() const
{
    // Zero reads "0": the operator's guard compares the text with it.
    return FloatToStr(sePriceStep->value());
}

QString TStaffPanel::PriceStepEditText() const
{
    return sePriceStep->text();
}

double TStaffPanel::PriceStepValue() const
{
    return sePriceStep->value();
}

// The bare combo box row, -1 when there is none. Unlike SelectedPeriod it is not checked against
// the session lists, so it must not index them directly.
int TStaffPanel::PeriodIndex() const
{
    return cbPeriods->currentIndex();
}

// ---------------------------------------------------------------- helpers

TRequestText TStaffPanel::S2() const
{
    // The two ids that open each request of this panel; callers chain their own fields after them
    // and finish with Text().
    return TRequestText()
        .AddInt(QStringLiteral("ID_SECTION"), FSession.SectionId)
        .AddInt(QStringLiteral("ID_SESSION"), FSession.SessionId);
}

TRequestText TStaffPanel::PeriodStateRequest(int state) const
{
    // SelectedPeriod has checked the index against PeriodIds, so at() is in range; with no usable
    // selection the period id is sent as -1.
    const int index = SelectedPeriod();
    return S2()
        .AddInt(QStringLiteral("ID_PERIOD"), index >= 0 ? FSession.PeriodIds.at(index) : -1)
        .AddInt(QStringLiteral("STATE"), state);
}

// Returns the button code instead of a bool because the question asked before stopping a period
// must tell No from Cancel. Yes is the default button.
int TStaffPanel::Ask(const QString& text, const QString& caption, int buttons)
{
    return MessageBox(text, caption, mtConfirmation, buttons, mbYes, FHost.DialogParent());
}

void TStaffPanel::Inform(const QString& text)
{
    MessageBox(text, KCaption, mtInformation, mbOK, mbOK, FHost.DialogParent());
}

// ---------------------------------------------------------------- period state

void TStaffPanel::btnStartPeriodClick(const QString& senderName)
{
    // State numbers as the service gets them: 3 starts the period, 2 pauses it and 1 stops it.
    // btnSetPeriodClick uses the same 3 and 2 to resume and pause.
    int state = 0;
    QString question;
    if (senderName == u"btnStartPeriod") {
        state = 3;
        question = QStringLiteral("Стартовать период?");
    } else if (senderName == u"btnPausePeriod") {
        state = 2;
        question = QStringLiteral("Установить состояние периода \"Пауза\"?");
    } else if (senderName == u"btnStopPeriod") {
        state = 1;
        question = QStringLiteral("Установить состояние периода \"Остановлен\"?");
    } else {
        return;
    }
    if (Ask(question, QStringLiteral("Состояние периода")) != mrYes)
        return;
    // Cleared as soon as the operator confirms, before any call is made, so it stays cleared even
    // if a later step fails or is cancelled.
    FSession.PeriodEdited = false;
    // A negative section id means there is no section to address, so no request goes out.
    // SendPeriodSettings has the same guard.
    if (FSession.SectionId < 0)
        return;

    // Only a stop goes through this check. If the service answers false, the operator chooses:
    // Cancel leaves the period as it is, No stops it without fixing deals, and Yes fixes the deals
    // first and goes on only if that succeeded.
    if (state == 1) {
        const QString request = PeriodStateRequest(1).Text(RequestEndOf(u"NoDemandForDeal"));
        bool noDemands = true;
        try {
            QString errMsg;
            int errCode = 0;
            noDemands = FHost.Service().NoDemandForDeal(request, errMsg, errCode);
        } catch (const std::exception& e) {
            FHost.ShowException(ExceptionText(e));
            return;
        }
        if (!noDemands) {
            const int answer = Ask(QStringLiteral("Вы действительно хотите зафиксировать сделки по всем торгуемым лотам?"),
                                   QStringLiteral("Сделки"), mbYesNoCancel);
            if (answer == mrCancel)
                return;
            // Stopping after a failed fix would end the period with its deals unfixed.
            if (answer == mrYes && !FixDeals())
                return;
        }
    }

    // SetPeriodState has already told the operator about a failure, so nothing is added here.
    if (!SetPeriodState(state))
        return;
    if (state == 1)
        FHost.ShowPeriodStopped();
    else
        FHost.ShowStatus(QStringLiteral("Период активен"));
    // The state is read again before the view is set, so the view is chosen from the CurPeriodType
    // the session holds after that read.
    FHost.GetCurPeriodState();
    FHost.SetViewByRolePeriod(FSession.UserRole, FSession.CurPeriodType, true);
}

// Sends the state for the period selected in the combo box. It returns true only if the service
// returned true with code 0; otherwise the message or exception has already been shown, and
// callers need only decide whether to go on. It does not ask for confirmation.
bool TStaffPanel::SetPeriodState(int period_state)
{
    const QString request = PeriodStateRequest(period_state).Text(RequestEndOf(u"SetPeriodState"));
    QString errMsg;
    int errCode = 0;
    bool ok = false;
    try {
        ok = FHost.Service().SetPeriodState(request, errMsg, errCode);
    } catch (const std::exception& e) {
        FHost.ShowException(ExceptionText(e));
        return false;
    }
    // A False with code 0 is a refusal too: no success text for it.
    if (ok && errCode == 0)
        return true;
    Inform(errMsg);
    FHost.ShowStatus(errMsg);
    return false;
}

// ---------------------------------------------------------------- period choice and length

void TStaffPanel::cbPeriodsChange()
{
    const int index = cbPeriods->currentIndex();
    // Without a named period there is nothing to start, pause, stop or give a length to, so those
    // controls go off together.
    if (index < 0 || cbPeriods->currentText().isEmpty()) {
        Enable({btnStartPeriod, btnPausePeriod, btnStopPeriod, dtpLengthPerodTime}, false);
        return;
    }
    // The loaders run this handler too, and below startup step 3 that must not count as an edit:
    // at step 2 the flag is left alone, from step 3 on a choice sets it.
    if (FSession.StartupStep >= 3)
        FSession.PeriodEdited = true;
    Enable({btnStartPeriod, btnPausePeriod, btnStopPeriod, dtpLengthPerodTime}, true);
    // When the list has no length for this row, the empty text makes SetLengthPicker show
    // 00:15:00.
    SetLengthPicker(index < FSession.PeriodLengths.size() ? FSession.PeriodLengths.at(index) : QString());
}

void TStaffPanel::dtpLengthPerodTimeChange()
{
    // Reached only when the picker is changed without SetLengthPicker, which blocks the signal.
    // The startup limit is the same as in cbPeriodsChange.
    if (FSession.StartupStep >= 3)
        FSession.PeriodEdited = true;
}

void TStaffPanel::btnSetPeriodClick()
{
    if (Ask(QStringLiteral(R"(Изменить период \ продолжительность периода?)"),
            QStringLiteral(R"(Период \ продолжительность периода)")) != mrYes)
        return;
    // Checked before anything is sent, because the index is used below on both PeriodLengths and
    // PeriodIds.
    const int index = SelectedPeriod();
    if (index < 0)
        return;
    const QTime picked = dtpLengthPerodTime->time();
    // Taken once, before the pause, so that the same answer decides both whether to pause and
    // whether to resume.
    const bool running = FSession.CurPeriodState == 3;
    const int remaining = FHost.RemainingSeconds();
    if (running && remaining > 0) {
        const QTime stored = ParseTimeText(FSession.PeriodLengths.at(index));
        // A running period may not become shorter than the time already used. With 00:15:00 stored
        // (900 s) and 600 s remaining, 300 s have elapsed: picking 00:04:00 (240 s) is refused,
        // while 00:05:00 (300 s) passes because the comparison is strict.
        const int elapsed = (stored.isValid() ? stored.msecsSinceStartOfDay() / 1000 : 0) - remaining;
        if (picked.msecsSinceStartOfDay() / 1000 < elapsed) {
            Inform(QStringLiteral("Нельзя установить данную продолжительность торгового периода"));
            // Nothing has been sent at this point, so a refusal only drops the edit flag and has
            // the host read the current period state again.
            FSession.PeriodEdited = false;
            FHost.GetCurPeriodState();
            return;
        }
    }
    if (running)
        SetPeriodState(2);
    const QString length = TimeText(picked);
    // The same entry that cbPeriodsChange loads into the picker when this period is chosen again.
    FSession.PeriodLengths[index] = length;
    FSession.PeriodEdited = false;
    const int periodId = FSession.PeriodIds.at(index);
    SendPeriodSettings(periodId, length);
    // Resumed before the state is read, so the view never shows the pause it was set in.
    if (running)
        SetPeriodState(3);
    FHost.GetCurPeriodState();
    FHost.SetViewByRolePeriod(FSession.UserRole, periodId, true);
}

// One request carries both the period length and the submission time, so changing a length also
// sends whatever time dtTradeTime shows. Returns false without a message when there is no section.
bool TStaffPanel::SendPeriodSettings(int periodId, const QString& lengthText)
{
    if (FSession.SectionId < 0)
        return false;
    const QString request = S2()
                                .AddInt(QStringLiteral("ID_PERIOD"), periodId)
                                .AddInt(QStringLiteral("ID_TYPE_MARKET"), FSession.MarketTypeId)
                                .Add(QStringLiteral("TRADE_TIME"), TimeText(dtTradeTime->time()))
                                .Add(QStringLiteral("TIME_LENGTH"), lengthText)
                                .AddInt(QStringLiteral("STATE"), FSession.CurPeriodState)
                                .Text(RequestEndOf(u"SetPeriod"));
    QString errMsg;
    int errCode = 0;
    bool ok = false;
    try {
        ok = FHost.Service().SetPeriod(request, errMsg, errCode);
    } catch (const std::exception& e) {
        FHost.ShowException(ExceptionText(e));
        return false;
    }
    // The message goes to the status line on success and refusal alike; unlike SetPeriodState, no
    // box is opened.
    FHost.ShowStatus(errMsg);
    if (!ok || errCode != 0)
        return false;
    // The header gets the new name only after the service has accepted the change. The id serves
    // as a 1-based row here, so id 2 shows the second item of the combo box.
    FHost.ShowPeriodName(PeriodName(periodId));
    return true;
}

// ---------------------------------------------------------------- trade time, price step, deals

void TStaffPanel::btnSetPriceStepClick()
{
    if (Ask(QStringLiteral("Изменить шаг цены?"), QStringLiteral("Шаг цены")) != mrYes)
        return;
    const QString request = S2()
                                .AddFloat(QStringLiteral("PRICE_STEP"), sePriceStep->value())
                                .Text(RequestEndOf(u"SetPriceStep"));
    // CallService fills this in, and its ErrMsg is read right after the call. The lambda captures
    // the request by reference, so it must not be kept beyond this function.
    TAreaHost::TCallOutcome outcome;
    const bool ok = FHost.CallService(
        [&](IENGL_SERV& s, QString& errMsg, int& errCode) { return s.SetPriceStep(request, errMsg, errCode); },
        TAreaHost::TOnException::Show, &outcome);
    if (!ok)
        return;   // the refusal's ErrMsg is in the status line
    FHost.ShowStatus(outcome.ErrMsg);
    // From now on the poll leaves the operator's own step alone.
    FSession.strPriceStep = PriceStepText();
}

void TStaffPanel::btnSetTradeTimeClick()
{
    if (Ask(QStringLiteral("Изменить время подачи заявок?"), QStringLiteral("Время подачи заявок")) != mrYes)
        return;
    // Sends the submission time alone; the period length is not touched, unlike in
    // SendPeriodSettings.
    const QString request = S2()
                                .Add(QStringLiteral("TRADE_TIME"), TimeText(dtTradeTime->time()))
                                .Text(RequestEndOf(u"SetTradeTime"));
    TAreaHost::TCallOutcome outcome;
    // Here the status text is set only on success; a false result ends the handler without further
    // steps.
    if (FHost.CallService(
            [&](IENGL_SERV& s, QString& errMsg, int& errCode) { return s.SetTradeTime(request, errMsg, errCode); },
            TAreaHost::TOnException::Show, &outcome))
        FHost.ShowStatus(outcome.ErrMsg);
}

void TStaffPanel::btnFixDealsClick()
{
    if (Ask(QStringLiteral("Вы действительно хотите зафиксировать сделки по всем торгуемым лотам?"),
            QStringLiteral("Сделки")) == mrYes)
        FixDeals();
}

// Fixes deals for the session's current period type, without a question: both callers ask first.
// The message appears in the status line and in a box whether or not it worked, and the result
// tells the stop path whether it may go on.
bool TStaffPanel::FixDeals()
{
    const QString request = S2()
                                .AddInt(QStringLiteral("ID_TYPE_PERIOD"), FSession.CurPeriodType)
                                .Text(RequestEndOf(u"FixedDeals"));
    QString errMsg;
    int errCode = 0;
    bool ok = false;
    try {
        ok = FHost.Service().FixedDeals(request, errMsg, errCode);
    } catch (const std::exception& e) {
        FHost.ShowException(ExceptionText(e));
        return false;
    }
    FHost.ShowStatus(errMsg);
    Inform(errMsg);
    // Emitted only when the service returned true, and before returning: on the stop path,
    // directly connected listeners therefore run before the stop request is sent.
    if (ok)
        emit DealsFixed();
    return ok;
}

void TStaffPanel::pnAllowEditClick()
{
    // The question is the button's current caption with a question mark, so changing the caption
    // also changes what the operator is asked.
    if (Ask(pnAllowEdit->Caption() + QStringLiteral("?"), QStringLiteral("Сделки")) != mrYes)
        return;
    // The button works as a toggle: a current value of 2 sends 1, and any other value, such as 0
    // or 1, sends 2. The session's own value is not changed here.
    const QString request = S2()
                                .AddInt(QStringLiteral("EDIT_SIGN"), FSession.bCanEditFirstPeriod == 2 ? 1 : 2)
                                .Text(RequestEndOf(u"SetEditSign"));
    QString errMsg;
    int errCode = 0;
    bool ok = false;
    try {
        ok = FHost.Service().SetEditSign(request, errMsg, errCode);
    } catch (const std::exception& e) {
        FHost.ShowException(ExceptionText(e));
        return;
    }
    // The state is read again after a refusal as well as after success; only an exception skips
    // it.
    FHost.GetCurPeriodState();
    FHost.ShowStatus(errMsg);
    if (!ok)
        Inform(errMsg);
}

// ---------------------------------------------------------------- session

void TStaffPanel::pnActSessionClick()
{
    if (Ask(QStringLiteral("Вы действительно хотите активировать сессию?"), QStringLiteral("Состояние сессии")) == mrYes)
        SetSessionStage(15);
}

void TStaffPanel::pnCloseSessionClick()
{
    if (Ask(QStringLiteral("Вы действительно хотите завершить сессию?"), QStringLiteral("Состояние сессии")) == mrYes)
        SetSessionStage(25);
}

void TStaffPanel::SetSessionStage(int iSessionStage)
{
    // Qt stacks override cursors, so this call needs exactly one matching restore. Nothing returns
    // in between, and the catch lets a failed call reach the restore at the end.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        QString errMsg;
        int errCode = 0;
        const QString request = S2()
                                    .AddInt(QStringLiteral("ID_SESSION_STAGE"), iSessionStage)
                                    .Text(RequestEndOf(u"SetSessionStage"));
        if (FHost.Service().SetSessionStage(request, errMsg, errCode)) {
            // Stored before the host applies the stage, so code run by ApplySessionStage already
            // finds the new value in the session. On a refusal or an exception from the service
            // the old stage stays.
            FSession.SessionStage = iSessionStage;
            FHost.ApplySessionStage(iSessionStage);
        } else {
            MessageBox(errMsg, KCaption, mtError, mbOK, mbOK, FHost.DialogParent());
        }
    } catch (const std::exception& e) {
        FHost.ShowException(ExceptionText(e));
    }
    QGuiApplication::restoreOverrideCursor();
}

void TStaffPanel::tmCreateDealsTimer()
{
    // Runs every 3 seconds while the timer is on, without a question or a status text. The
    // exception has to be caught here, since Qt does not support exceptions leaving a slot called
    // from its event loop.
    try {
        QString errMsg;
        int errCode = 0;
        FHost.Service().Create_Deals_For_Sched(S2().Text(RequestEndOf(u"Create_Deals_For_Sched")), errMsg, errCode);
    } catch (const std::exception& e) {
        FHost.ShowException(ExceptionText(e));
    }
}
