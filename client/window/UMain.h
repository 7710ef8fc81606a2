#pragma once
// The main trading window: its header (exchange, session, version, role), the tab sheets of
// demands, deals, traders, deposits and messages, the staff panel, the status line, the
// session and period state with its timers; it owns the reference lists of the session.
#include "client/common/SessionContext.h"
#include "client/staff/StaffHost.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

class IENGL_SERV;
class QFrame;
class QLabel;
class QTabWidget;
class QTimer;
class TFDeposit;
class TFMessage;
class TPanelButton;
class TBuyPanel;
class TDealsArea;
class TCorrectionPanel;
class TOwnDemandsArea;
class TReferenceLists;
class TSaleDemandsArea;
class TStaffPanel;
class TTradersArea;
struct TViewState;

class TFMain : public QMainWindow, public TStaffHost {
    Q_OBJECT

public:
    explicit TFMain(QWidget* parent = nullptr);
    ~TFMain() override;

    // The session and period state; the areas read it by reference.
    TSessionContext Session;

    // The reference lists of the session; created first, as the areas fill and read them.
    const std::unique_ptr<TReferenceLists> References;

    // ---- controls (the tests read the header's and the tabs'; no area does)
    QLabel* KORXLabel;
    QLabel* lbSessionName;
    QLabel* lbPVersion;
    QLabel* lbCaptionBuyer;
    QLabel* lbCaptionSaler;
    QLabel* lbCaptionViewer;

    QTabWidget* pageControl;
    QWidget* tsDemands;
    QWidget* tsDemands3;
    QWidget* tsDeals;
    QWidget* tsTraders;
    QWidget* tsDeposit;
    QWidget* tsMessages;

    // The period, state, remaining time and clock of the header.
    QLabel* lbNamePeriod;
    QLabel* lbPeriodState;
    QLabel* lbRemaindTime;
    QLabel* lbExchangeTime;
    QLabel* lbCurLot;
    QLabel* lbCurLotTime;

    // The staff panel; it exists, hidden, for every role.
    TStaffPanel* panForMacler;
    // The deals tab.
    TDealsArea* DealsArea;
    // The sale-demand list on tsDemands.
    TSaleDemandsArea* SaleDemands;
    // The own and counter-demand lists: tsDemands3 and the queue beside the sale list.
    TOwnDemandsArea* OwnDemands;
    // The corrections: the period-3 correction panel and the withdrawal.
    TCorrectionPanel* Correction;
    // The buy panel beside it.
    TBuyPanel* BuyPanel;
    // The traders tab.
    TTradersArea* Traders;

    // The frames on the messages and deposit tabs (CreateFrames makes them).
    TFMessage* FMessage = nullptr;
    TFDeposit* FDeposit = nullptr;

    // The status line at the bottom of the window.
    QLabel* lblCurrentState;

    QTimer* ServerInfoTimer;
    QTimer* SynchroTimer;
    QTimer* TimerGetPeriodState;
    QTimer* UpdateTimeDemandTimer;

    // ---- the host of the areas
    IENGL_SERV& Service() override;
    void ShowStatus(const QString& text) override;
    // Turns the text of an exception into the user's message: the status line, and a box
    // unless one of these boxes is open already or the rule keeps it to the status line.
    void ShowException(const QString& strExMessage) override;

    // ---- creation and closing
    // The creation handler: state zeroed, lists created, VAT rates loaded.
    void FormCreate();
    // Captions, column titles and the four reference lists; false when a list failed (the
    // message was shown and the start-up ends).
    bool InitializeComponents();
    void CreateFrames();
    // "Да" to the exit question: every timer of the window and its areas stops and no box
    // opens any more; a seller's goodbye (ResetInterface) waits ExitReceiveTimeoutMs at most,
    // and then the transport's abort flag ends whatever call might still be made.
    void BeginExit();
    bool Exiting() const { return FExiting; }
    int ExitReceiveTimeoutMs = 3000;

    // ---- period and session state
    void GetPeriods();
    void GetSalerBuyer();
    int GetSessionStage(int& iCanLogin, QString& strErrMsg);
    // True: re-apply the role-and-period view.
    bool GetCurPeriodState() override;
    // The three polling timers; also the stage watch with bStopAll.
    virtual void StopTimers(bool bStopAll);
    void StartTimers();
    // receiveTimeoutMs above 0 bounds this one call's connect and receive waits.
    void ResetInterface(int receiveTimeoutMs = 0);
    void SetSessionForTrader();
    // Computes the view and hands each area its share.
    void SetViewByRolePeriod(int iCurRole, int iCurPeriod, bool AChangeTab) override;

    // ---- timers
    void ServerInfoTimerTimer();
    void TimerGetPeriodStateTimer();
    void SynchroTimerTimer();
    void CurTimerTimer();
    void UpdateTimeDemandTimerTimer();
    // Step 7 of the poll: the visible tab's list emptied before the start-up ends, reloaded
    // after.
    void ReloadVisibleTab();
    // The first page of sale demands.
    void GetSaleDemands(bool AUpdate);
    // The remaining time shown, in seconds (0 when it is no time).
    int RemainingSeconds() const override;

    // Calls into areas of the window. The wiring function fills them; an empty hook is an
    // area that is not there yet.
    struct TAreaHooks {
        // The visible tab's list emptied while the start-up runs (by tab index 0 to 3).
        std::function<void()> ClearDemandsGrid, ClearSelfDemandsGrid, ClearDealsGrid, ClearTradersGrid;
        // The visible tab's list reloaded by the poll.
        std::function<void(bool AUpdate)> GetSaleDemands, GetSelfDemandsList;
        std::function<void()> GetDealsList, GetTradersList;
        std::function<void(int iIsNeedControlDeposit)> GetFirmsDeposit;
        std::function<void()> ReloadMessages;   // GetAllTradersMsg(False), GetMessages, GetTemplates for role 4
        // A new period type: the sale list's first page (page label, previous and next buttons).
        std::function<void()> ShowFirstSalePage;
        // EDIT_SIGN and the period type for the traders tab's buttons.
        std::function<void(int editSign, int periodType)> ShowEditSign;
        // One second of the lot countdown in the sale list (the period runs).
        std::function<void()> CountDownLots;
        // The selected sale demand's lot and time; false when no data row is selected.
        std::function<bool(QString& lot, QString& time, bool& ownPurchase)> SelectedLot;
        // The messages frame's last message id (0 while there is none).
        std::function<quint32()> LastMessageId;
        // The view's share of areas other than the staff panel and the window.
        std::function<void(const TViewState&)> ApplyView;
    } Hooks;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QFrame* panHeader;
    QLabel* KORXLabelShade;
    TPanelButton* RzPanel2;      // "X"
    TPanelButton* btnMinimize;   // "_"
    QTimer* CurTimer;

    // ---- the rest of the areas' host
    TReferenceLists& ReferenceLists() override;
    QWidget* DialogParent() override;
    QString ExchangeTimeText() const override;
    void ClearCurLot() override;
    // The header, as the poll and the staff panel write it. The stopped period: status line,
    // "00:00:00" remaining, "ОСТАНОВЛЕН".
    void ShowPeriodStopped() override;
    void ShowPeriodName(const QString& name) override;
    void ApplySessionStage(int stage) override;

    // Whether the window may close now (the closing question, or the staff's closing of the
    // session after the last period).
    bool FormClose();
    // The view's share of the window itself: tabs, role captions.
    void ApplyView(const TViewState& view);
    void pageControlChange(int index);
    // The tab's own timers and buttons: the lot countdown on the first tab only, btnDelDeal
    // on the deals tab only (for a user's change and the view's alike).
    void ApplyTabTimers(int index);

    bool FExiting = false;

    void CreateHeader(QWidget* parent);
    // Every link between the areas of the window, in one place.
    void WireAreas();
};
