#pragma once
// The main trading window: its header (exchange, session, version, role), the tab sheets of
// demands, deals, traders, deposits and messages, the staff panel, the status line, the
// session and period state with its timers, and the reference lists of the session.
#include "client/ENGL_SERVRecords.h"
#include "platform/DateTime.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

class IENGL_SERV;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QTabWidget;
class QTimer;
class QTimeEdit;
class TPanelButton;

class TFMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TFMain(QWidget* parent = nullptr);
    ~TFMain() override;

    // ---- session and period state
    int SectionId = -1;         // sent as ID_SECTION; 2 after the login
    int SessionId = -1;         // sent as ID_SESSION
    int MarketTypeId = 1;       // sent as ID_TYPE_MARKET
    QString SessionName;
    int TraderSide = 2;         // 1 buyer, 2 seller
    int UserRole = 0;
    QString AccountKey;         // the session key; travels only in TAuthHeader
    int SessionStage = 14;      // 14 waiting, 15 active, 20 ended, 25 closed (30 polled like 14)
    int CurPeriodType = -1;
    int CurPeriodState = 0;     // 0 not active, 1 stopped, 2 paused, 3 running, 4 ended
    int LastStatePeriodType = 1;
    int StartupStep = 0;        // 2 session chosen, 3 period types loaded, 4 period state loaded
    bool FatalStop = false;     // polling stopped for good
    // The last period-state read stopped the polling because the session is not activated
    // for this user or has ended (its message was shown). A read that merely brought no
    // change also returns false, and the start-up must not end on that.
    bool PeriodStateStopped = false;
    bool PeriodEdited = false;
    bool EditDemandChanged = false;
    bool BuyDemandChanged = false;
    bool Demand3Changed = false;
    int PageSize = 20;
    int SaleFirstRow = 1;
    int SelfFirstRow = 1;
    int DealFirstRow = 1;
    int TraderFirstRow = 1;
    QList<int> PeriodIds;
    QStringList PeriodLengths;
    QString PeriodLengthText;
    QString RemainingTimeText;
    bool ClockSynchronized = false;
    TDateTime ExchangeTimeAtSync = 0;
    TDateTime LocalTimeAtSync = 0;
    TDateTime ClockOffset = 0;

    // Set by the poll. arrRequestFrequency is indexed by period type 1 to 4.
    int arrRequestFrequency[5] = {15, 15, 15, 15, 15};
    int bCanEditFirstPeriod = 1;
    int bAccessCorrection = 1;
    int iIsNeedControlDeposit = 0;
    QString strPriceStep = QStringLiteral("0");

    // Pairs ID_CLIENT, NAME_CLIENT; quadruples STAT_GROUP, FIELD_NAME, FIELD_CAPTION,
    // FIELD_RESPONSE; the goods of the last loaded record.
    QStringList FClients;
    QStringList FCuttingFields;
    QStringList FGoodCuttingDetail;

    // ---- controls
    QFrame* panHeader;
    QLabel* KORXLabelShade;
    QLabel* KORXLabel;
    QLabel* lbSessionName;
    QLabel* lbPVersion;
    QLabel* lbCaptionBuyer;
    QLabel* lbCaptionSaler;
    QLabel* lbCaptionViewer;
    TPanelButton* RzPanel2;      // "X"
    TPanelButton* btnMinimize;   // "_"

    QTabWidget* pageControl;
    QWidget* tsDemands;
    QWidget* tsDemands3;
    QWidget* tsDeals;
    QWidget* tsTraders;
    QWidget* tsDeposit;
    QWidget* tsMessages;

    QFrame* panForMacler;
    QLabel* lbMacler;
    TPanelButton* btnStartPeriod;
    TPanelButton* btnPausePeriod;
    TPanelButton* btnStopPeriod;
    TPanelButton* btnDelDeal;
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

    // The combos the reference lists fill; the panels that show them place them.
    QComboBox* cbDealsCurrency;
    QComboBox* cbDealsUnit;
    QComboBox* cbDealFilter;
    QComboBox* cbBuyAct;
    QComboBox* cbBuyClientCode;
    QComboBox* cbEditClientCode;
    QComboBox* cbPer3ClientCode;
    QListWidget* lbClientsList;
    QComboBox* cbEditFinance;
    QComboBox* cbPer3Finance;

    // The status line at the bottom of the window.
    QLabel* lblCurrentState;

    QTimer* CurTimer;
    QTimer* ServerInfoTimer;
    QTimer* SynchroTimer;
    QTimer* TimerGetPeriodState;
    QTimer* tmCreateDeals;
    QTimer* UpdateTimeDemandTimer;
    QTimer* TimerBtnBuyEnable;

    // ---- the service
    // The trading service with this window's session key in the header of the next call.
    IENGL_SERV& Service();
    // One call of the trading service as the callers make it: the service's refusal (False)
    // writes ErrMsg to the status line; an exception goes to ShowException, or is swallowed
    // for the callers that report a failure of their own instead. True only when the service
    // did the work; outcome (when given) tells which way the call went.
    enum class TOnException { Show, Swallow };
    struct TCallOutcome {
        bool Refused = false;
        bool Raised = false;
        QString ErrMsg;
        int ErrCode = 0;
    };
    using TServiceCall = std::function<bool(IENGL_SERV& service, QString& errMsg, int& errCode)>;
    bool CallService(const TServiceCall& call, TOnException onException = TOnException::Show,
                     TCallOutcome* outcome = nullptr);
    void ShowStatus(const QString& text);
    // Turns the text of an exception into the user's message: the status line, and a box
    // unless one of these boxes is open already or the rule keeps it to the status line.
    void ShowException(const QString& strExMessage);

    // ---- creation and closing
    // The creation handler: state zeroed, lists created, VAT rates loaded.
    void FormCreate();
    // Captions, column titles and the four reference lists; false when a list failed (the
    // message was shown and the start-up ends).
    bool InitializeComponents();
    void CreateFrames();
    // Whether the window may close now (the closing question, or the staff's closing of the
    // session after the last period).
    bool FormClose();

    // ---- period and session state
    void GetPeriods();
    void GetSalerBuyer();
    int GetSessionStage(int& iCanLogin, QString& strErrMsg);
    // True: re-apply the role-and-period view.
    bool GetCurPeriodState();
    // The three polling timers; also the stage watch with bStopAll.
    virtual void StopTimers(bool bStopAll);
    void StartTimers();
    void ResetInterface();
    void ApplySessionStage(int stage);
    void SetSessionForTrader();
    void SetViewByRolePeriod(int iCurRole, int iCurPeriod, bool AChangeTab);
    void GetSaleDemands(bool AUpdate);

    // ---- staff controls of the session
    void cbPeriodsChange();
    void pnActSessionClick();
    void pnCloseSessionClick();
    void SetSessionStage(int iSessionStage);
    void SetPeriodState(int period_state);

    // ---- reference lists
    // exceptionShown (when given): set when the failure was an exception that ShowException
    // has already reported.
    bool GetCurrencyList(bool* exceptionShown = nullptr);
    bool GetDealUnits();
    bool GetDeliveryTerms();
    bool GetCuttingFields();
    bool GetPaymentMomentsList();
    bool GetPaymentConditionsList();
    void GetBuyerClients();
    void GetClientBranches();
    void GetVatRates();
    void GetFinanceSources(int demandId);
    void FillCurrencyCombo();
    void FillDeliveryCombos(const QString& termIds, QComboBox* combo);
    QString ClientIdByName(const QString& name) const;
    QString ClientNameById(const QString& id) const;
    int CountCuttingFields(int group) const;
    QString FindCuttingField(const QString& group, const QString& controlName) const;
    QLabel* CreateFieldLabel(QWidget* parent, const QString& name, int width, int top, int left, const QString& caption);
    void RemoveFieldLabels(QWidget* parent, int rowStep);
    void ShiftControlsBelow(QWidget* parent, int top, int delta);
    void FillCuttingDetailLabels(QWidget* panel, const TRecordFields& record);

    // The four reference lists' failure messages, in their loading order.
    static const QString CuttingFieldsFailure;
    static const QString DeliveryTermsFailure;
    static const QString PaymentMomentsFailure;
    static const QString PaymentConditionsFailure;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateHeader(QWidget* parent);
    void CreateStaffPanel(QWidget* parent);
    void CreateReferenceCombos();
};

// The text of an exception as the messages show it.
QString ExceptionText(const std::exception& e);

// Column titles of the main window's grids (row 0), by grid name.
const QList<QPair<QString, QStringList>>& MainGridTitles();
