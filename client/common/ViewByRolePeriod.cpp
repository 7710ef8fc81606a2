/*
 * Derives the visible and enabled parts of the main window from its argument alone. Settings
 * common to the roles come first, then one branch for staff, traders or other roles; what is not
 * assigned keeps its TViewState default.
 */
#include "client/common/ViewByRolePeriod.h"

TViewState ViewByRolePeriod(const TViewInput& in)
{
    const int type = in.PeriodType;
    const int state = in.PeriodState;
    const bool staff = in.Role == 3 || in.Role == 4;
    const bool trader = in.Role == 5 || in.Role == 6;
    const bool running = state == 3;
    const bool buyer = in.TraderSide == 1;
    const bool seller = in.TraderSide == 2;
    const bool active = in.SessionStage == 15;

    TViewState v;
    v.btnDelLastBuyDemandVisible = (type == 2 || type == 4) && staff;
    v.btnCrossDemandVisible = type == 2 || type == 3;
    // The lower bound also excludes the default type -1.
    v.btnFixDealsEnabled = type >= 2 && staff && state == 2;
    v.btnEditDemandVisible = trader && type == 1 && buyer && running;
    v.btnAddDemandVisible = trader && (type == 2 || type == 4) && seller && running;
    v.btnAddAlterDemandVisible = trader && type == 2 && seller && running;
    v.btnClientsListVisible = trader && seller;
    v.btnDealAccountListVisible = staff || trader || in.Role == 10;
    v.pnAllowEditEnabled = staff && type == 1;
    v.DealPartiesVisible = staff || in.Role == 10;
    v.tsDemandsVisible = true;
    v.tsTradersVisible = staff || in.Role == 10;
    v.tsDemands3Visible = trader && type == 3 && buyer;
    v.tsDealsVisible = type != 1;
    v.panForMaclerVisible = staff;
    v.pnDepositActionsVisible = staff;
    // Uses the tab visibility set above, so a hidden tab is not activated.
    v.ActiveTab = v.tsDemands3Visible && in.ChangeTab ? 1 : 0;

    if (staff) {
        v.StaffControls = true;
        // In state 2 at stage 15 the period choice is locked, yet starting stays possible.
        v.cbPeriodsEnabled = !running && state != 2 && active;
        v.PeriodSettingsEnabled = active;
        v.btnStartPeriodEnabled = !running && active;
        v.StopPauseEnabled = running && active;
        v.CreateDealsRuns = running && (type == 2 || type == 4);
    } else if (trader) {
        // A trader gets exactly one caption: any side but 2 counts as buyer here, while the
        // buyer's button requires side 1.
        v.ShowCaptionBuyer = !seller;
        v.ShowCaptionSaler = seller;
    } else {
        v.ShowCaptionViewer = true;
    }
    return v;
}
