#pragma once
// What the main window shows and enables for a role, period type, period state, session
// stage and trader side. ViewByRolePeriod computes it; each area applies its share.

// Roles: 3 and 4 the exchange's staff, 5 and 6 traders, 10 an observer who sees the parties
// of deals, any other an observer. Sides: 1 buyer, 2 seller.
struct TViewInput {
    int Role = 0;
    int PeriodType = -1;
    int PeriodState = 0;
    int SessionStage = 14;
    int TraderSide = 2;
    bool ChangeTab = true;
};

struct TViewState {
    // Side panels of the sale-demand tab are closed (width 0), the period-3 splitter's second
    // pane hidden, and the opening buttons show their opening captions.
    bool CloseSidePanels = true;
    // The demand and deal filters are filled while they are empty.
    bool FillFilters = true;

    // ---- sale-demand tab (their areas apply these)
    bool btnDelLastBuyDemandVisible = false;   // always disabled here
    bool btnCrossDemandVisible = false;
    bool btnEditDemandVisible = false;
    bool btnAddDemandVisible = false;
    bool btnAddAlterDemandVisible = false;
    bool btnClientsListVisible = false;
    // ---- deals
    bool btnDealAccountListVisible = false;
    // lblFieldDealBuyer, lblFieldDealSaler, meDealNameBuyer, meDealNameSaler
    bool DealPartiesVisible = false;
    // ---- deposit frame
    bool pnDepositActionsVisible = false;

    // ---- tabs
    bool tsDemandsVisible = true;
    bool tsDemands3Visible = false;
    bool tsDealsVisible = false;
    bool tsTradersVisible = false;
    int ActiveTab = 0;

    // ---- staff panel
    bool panForMaclerVisible = false;
    bool btnFixDealsEnabled = false;
    bool pnAllowEditEnabled = false;
    // Only for roles 3 and 4: the period controls follow the state and stage, and the
    // deals-by-schedule timer runs or stops. Otherwise these are left as they are.
    bool StaffControls = false;
    bool cbPeriodsEnabled = false;
    // dtTradeTime, dtpLengthPerodTime, btnSetPeriod, btnSetTradeTime
    bool PeriodSettingsEnabled = false;
    bool btnStartPeriodEnabled = false;
    // btnStopPeriod, btnPausePeriod
    bool StopPauseEnabled = false;
    bool CreateDealsRuns = false;

    // ---- role captions: shown when set; a caption an earlier view showed stays
    bool ShowCaptionBuyer = false;
    bool ShowCaptionSaler = false;
    bool ShowCaptionViewer = false;

    bool operator==(const TViewState&) const = default;
};

TViewState ViewByRolePeriod(const TViewInput& in);
