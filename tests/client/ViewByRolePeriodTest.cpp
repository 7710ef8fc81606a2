// The role-and-period view as one table: what each role sees and may use in each period
// type, state, stage and side.
#include "client/common/ViewByRolePeriod.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// The controls a row of the table checks, as letters in a mask:
//   L btnDelLastBuyDemand visible   X btnCrossDemand visible     F btnFixDeals enabled
//   E btnEditDemand visible         A btnAddDemand visible       C btnAddAlterDemand visible
//   K btnClientsList visible        I btnDealAccountList visible W pnAllowEdit enabled
//   P deal parties visible          T tsTraders                  3 tsDemands3
//   D tsDeals                       M panForMacler, pnDepositActions
QString Mask(const TViewState& v)
{
    QString m;
    const std::pair<char, bool> flags[] = {
        {'L', v.btnDelLastBuyDemandVisible}, {'X', v.btnCrossDemandVisible}, {'F', v.btnFixDealsEnabled},
        {'E', v.btnEditDemandVisible},       {'A', v.btnAddDemandVisible},   {'C', v.btnAddAlterDemandVisible},
        {'K', v.btnClientsListVisible},      {'I', v.btnDealAccountListVisible}, {'W', v.pnAllowEditEnabled},
        {'P', v.DealPartiesVisible},         {'T', v.tsTradersVisible},      {'3', v.tsDemands3Visible},
        {'D', v.tsDealsVisible},             {'M', v.panForMaclerVisible && v.pnDepositActionsVisible},
    };
    for (const auto& [c, on] : flags)
        if (on)
            m += QLatin1Char(c);
    return m;
}

// Staff controls: c cbPeriods, s settings (trade time, length, the two "Изменить"),
// b btnStartPeriod, p btnStopPeriod and btnPausePeriod, t tmCreateDeals runs; "-" when the
// view leaves them alone (not staff).
QString StaffMask(const TViewState& v)
{
    if (!v.StaffControls)
        return QStringLiteral("-");
    QString m;
    if (v.cbPeriodsEnabled) m += 'c';
    if (v.PeriodSettingsEnabled) m += 's';
    if (v.btnStartPeriodEnabled) m += 'b';
    if (v.StopPauseEnabled) m += 'p';
    if (v.CreateDealsRuns) m += 't';
    return m;
}

QString Captions(const TViewState& v)
{
    return QString(v.ShowCaptionBuyer ? "B" : "") + (v.ShowCaptionSaler ? "S" : "") + (v.ShowCaptionViewer ? "V" : "");
}

TEST(ViewByRolePeriod, Table)
{
    struct TCase {
        const char* Name;
        int Role, Type, State, Stage, Side;
        bool ChangeTab;
        const char* Mask;
        const char* Staff;
        const char* Captions;
        int Tab;
    };
    const TCase cases[] = {
        // Traders.
        {"buyer, type 1 running", 5, 1, 3, 15, 1, true, "EI", "-", "B", 0},
        {"buyer, type 1 paused", 5, 1, 2, 15, 1, true, "I", "-", "B", 0},
        {"buyer, type 3", 6, 3, 3, 15, 1, true, "XI3D", "-", "B", 1},
        {"buyer, type 3, filter change", 6, 3, 3, 15, 1, false, "XI3D", "-", "B", 0},
        {"seller, type 2 running", 5, 2, 3, 15, 2, true, "XACKID", "-", "S", 0},
        {"seller, type 4 running", 6, 4, 3, 15, 2, true, "AKID", "-", "S", 0},
        {"seller, type 2 paused", 5, 2, 2, 15, 2, true, "XKID", "-", "S", 0},
        {"seller, type 1", 5, 1, 3, 15, 2, true, "KI", "-", "S", 0},
        {"seller, type 3", 5, 3, 3, 15, 2, true, "XKID", "-", "S", 0},
        // Staff.
        {"staff, type 2 paused", 3, 2, 2, 15, 2, true, "LXFIPTDM", "sb", "", 0},
        {"staff, type 2 running", 3, 2, 3, 15, 2, true, "LXIPTDM", "spt", "", 0},
        {"operator, type 4 running", 4, 4, 3, 15, 2, true, "LIPTDM", "spt", "", 0},
        {"operator, type 1 running", 4, 1, 3, 15, 2, true, "IWPTM", "sp", "", 0},
        {"staff, type 1 stopped", 3, 1, 1, 15, 2, true, "IWPTM", "csb", "", 0},
        {"staff, session not active", 3, 2, 3, 14, 2, true, "LXIPTDM", "t", "", 0},
        {"staff, session closed", 4, 2, 2, 25, 2, true, "LXFIPTDM", "", "", 0},
        {"staff, no period", 3, -1, 0, 15, 2, true, "IPTDM", "csb", "", 0},
        // Observers.
        {"observer 10", 10, 2, 3, 15, 2, true, "XIPTD", "-", "V", 0},
        {"observer 10, type 1", 10, 1, 3, 15, 2, true, "IPT", "-", "V", 0},
        {"other role", 1, 2, 3, 15, 1, true, "XD", "-", "V", 0},
        {"role 0", 0, 3, 3, 15, 1, true, "XD", "-", "V", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TViewInput in;
        in.Role = c.Role;
        in.PeriodType = c.Type;
        in.PeriodState = c.State;
        in.SessionStage = c.Stage;
        in.TraderSide = c.Side;
        in.ChangeTab = c.ChangeTab;
        const TViewState v = ViewByRolePeriod(in);
        EXPECT_EQ(Mask(v), QString::fromLatin1(c.Mask));
        EXPECT_EQ(StaffMask(v), QString::fromLatin1(c.Staff));
        EXPECT_EQ(Captions(v), QString::fromLatin1(c.Captions));
        EXPECT_EQ(v.ActiveTab, c.Tab);
        EXPECT_TRUE(v.tsDemandsVisible);
        EXPECT_TRUE(v.CloseSidePanels);
    }
}

} // namespace
