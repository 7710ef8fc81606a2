#pragma once
// The staff panel "М а к л е р": the exchange's staff start, pause and stop the chosen
// period, change its length, set the time for demands and the price step, fix the deals,
// allow or forbid editing, and activate and close the session. The panel exists, hidden,
// for every role: cbPeriods names the period for the header and for the stop that a closed
// session sends.
#include <QFrame>
#include <QString>
#include <QTime>

class QComboBox;
class TRequestText;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QTimeEdit;
class QTimer;
class TStaffHost;
class TPanelButton;
class TSessionContext;
struct TViewState;

class TStaffPanel : public QFrame {
    Q_OBJECT

public:
    TStaffPanel(TStaffHost& host, TSessionContext& session, QWidget* parent);

    QLabel* lbMacler;
    TPanelButton* btnStartPeriod;
    TPanelButton* btnPausePeriod;
    TPanelButton* btnStopPeriod;
    TPanelButton* btnDelDeal;     // its click and its enabling belong to the deals area
    TPanelButton* btnFixDeals;
    QGroupBox* gbPeriod;
    QComboBox* cbPeriods;
    QTimeEdit* dtpLengthPerodTime;
    QLabel* lbLengthPeriodTime;
    TPanelButton* btnSetPeriod;
    QGroupBox* gbTradeTime;
    QTimeEdit* dtTradeTime;
    TPanelButton* btnSetTradeTime;
    QGroupBox* gbPriceStep;
    QDoubleSpinBox* sePriceStep;
    TPanelButton* btnSetPriceStep;
    TPanelButton* pnAllowEdit;
    TPanelButton* pnActSession;
    TPanelButton* pnCloseSession;
    // The staff's deal fixing by schedule while a period of type 2 or 4 runs.
    QTimer* tmCreateDeals;

    // The panel's share of the role-and-period view; runs or stops tmCreateDeals for staff.
    void ApplyView(const TViewState& view);
    // The controls a session stage switches (15 active, 25 closed; others: nothing). The
    // start-up and the stage changes both come here.
    void ApplySessionStageControls(int stage);

    // The selected period type's index in cbPeriods, PeriodIds and PeriodLengths; -1 for
    // none or one beyond the loaded lists.
    int SelectedPeriod() const;
    // The name of period type `type` (1-based in cbPeriods), empty when there is none.
    QString PeriodName(int type) const;

    // ---- what the poll and the period loader write
    // Fills cbPeriods with the names (no change handler runs).
    void SetPeriodNames(const QStringList& names);
    // Selects an item without marking the period as edited.
    void SelectPeriod(int index);
    void SetLengthPicker(const QString& hhmmss);
    QString LengthPickerText() const;
    // PRICE_STEP from the poll; the text as strPriceStep keeps it ("0" for zero).
    void SetPriceStepFromPoll(double step);
    QString PriceStepText() const;
    // The price-step field as the panels around show it: its text and its value.
    QString PriceStepEditText() const;
    double PriceStepValue() const;
    // The index chosen in cbPeriods.
    int PeriodIndex() const;

    // ---- handlers
    // Start, pause and stop share it; the sender's name tells them apart.
    void btnStartPeriodClick(const QString& senderName);
    void cbPeriodsChange();
    void dtpLengthPerodTimeChange();
    void btnSetPeriodClick();
    void btnSetPriceStepClick();
    void btnSetTradeTimeClick();
    void btnFixDealsClick();
    void pnAllowEditClick();
    void pnActSessionClick();
    void pnCloseSessionClick();
    void tmCreateDealsTimer();

    // ---- operations
    // True when the service set the state (True with ErrCode 0); else ErrMsg was shown.
    bool SetPeriodState(int period_state);
    void SetSessionStage(int iSessionStage);
    // True when the deals were fixed.
    bool FixDeals();
    // True when the service took the settings.
    bool SendPeriodSettings(int periodId, const QString& lengthText);

signals:
    // Deals were fixed: the deal units and the deals page are to be reloaded.
    void DealsFixed();

private:
    TStaffHost& FHost;
    TSessionContext& FSession;

    // "ID_SECTION=..." U+007F "ID_SESSION=...", the start of every request of the panel.
    TRequestText S2() const;
    TRequestText PeriodStateRequest(int state) const;
    int Ask(const QString& text, const QString& caption, int buttons = 0x03);
    void Inform(const QString& text);
};

// The time of a picker or label as the service reads it: "hh:mm:ss".
QString TimeText(const QTime& time);
// A "h:mm:ss" or "hh:mm:ss" text as a time; invalid when it is none.
QTime ParseTimeText(const QString& text);
