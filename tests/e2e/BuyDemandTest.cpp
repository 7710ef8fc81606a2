// A trader answers a lot with a buy demand through a whole window: the list's row, the
// panel's button, a price step, the send; the reloaded list shows the lot's new price and
// the trader's own purchase.
#include "client/UMain.h"
#include "client/UMainBuy.h"
#include "client/UMainGoods.h"
#include "client/UMainSaleDemands.h"
#include "client/UMainStaff.h"
#include "client/UMisc.h"
#include "client/UModule.h"
#include "components/krxPathLoader.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/FakeSection.h"
#include "fakes/exchange/FakeUsers.h"
#include "platform/MessageBox.h"
#include "platform/PanelButton.h"
#include "platform/SpinEdit.h"
#include "platform/StringGrid.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class BuyDemandTest : public ::testing::Test {
protected:
    fake::TFakeExchange Fake;
    std::shared_ptr<fake::TFakeUsers> Users = std::make_shared<fake::TFakeUsers>();
    std::shared_ptr<fake::TFakeSection> Section;
    std::unique_ptr<TClientDataModule> Module;
    TMessageBoxAnswerer Boxes;

    void SetUp() override
    {
        Fake.Start();
        fake::InstallLoginHandlers(Fake, Users);
        Section = fake::TFakeSection::Install(Fake);
        Section->SetUsers(Users);
        // The second period runs: demands on the lots are taken.
        Section->Edit([](fake::TFakeSectionData& d) {
            d.PeriodState.PeriodId = 2;
            d.PeriodState.Type = 2;
            d.PeriodState.State = 3;
        });
        Module = std::make_unique<TClientDataModule>();
        Module->plVarnelgrove->SetPaths(Fake.ConnectionLine());
        ResetMiscListsForTest();
    }
    void TearDown() override
    {
        Module.reset();
        Fake.Stop();
        ResetMiscListsForTest();
    }
};

TEST_F(BuyDemandTest, TraderPlacesABuyDemandAndTheListShowsIt)
{
    TFMain main;
    const fake::TFakeSession s = Users->SignIn("trader5");
    main.Session.AccountKey = s.SessionKey;
    main.Session.UserRole = s.Role;
    main.Session.SectionId = 2;
    main.Session.SessionId = 17;
    main.Session.SessionStage = 15;
    main.Session.StartupStep = 2;
    main.FormCreate();
    ASSERT_TRUE(main.GetCurrencyList());
    ASSERT_TRUE(main.InitializeComponents());
    main.GetBuyerClients();
    main.GetClientBranches();
    main.GetPeriods();
    main.GetCurPeriodState();
    main.GetSalerBuyer();
    main.SetViewByRolePeriod(main.Session.UserRole, main.Session.CurPeriodType, true);
    main.resize(1400, 820);
    main.show();

    TSaleDemandsArea& list = *main.SaleDemands;
    list.GetSaleDemands(true);
    TStringGrid& grid = *list.sgSaleDemands;
    ASSERT_EQ(list.SaleDemandRows[1].iDemand, 7001);
    ASSERT_TRUE(list.btnAddDemand->isVisible());
    ASSERT_TRUE(list.btnAddDemand->isEnabled());
    const double listed = ReadTypedNumber(grid.Cells(10, 1));

    QTest::mouseClick(list.btnAddDemand, Qt::LeftButton);
    TBuyPanel& panel = *main.BuyPanel;
    ASSERT_TRUE(panel.IsOpen());
    ASSERT_EQ(panel.lblBuyNumLot->text(), "101");
    const double cost = panel.seBuyCost->value();
    panel.seBuyCost->setFocus();
    QTest::keyClick(panel.seBuyCost, Qt::Key_Down);
    ASSERT_LT(panel.seBuyCost->value(), cost);
    const double offered = panel.seBuyCost->value();

    QTest::mouseClick(panel.btnOKBuyDemand, Qt::LeftButton);
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(main.lblCurrentState->text(), "Заявка принята");
    // The reloaded list: the lot's price is the offer and the trader's own purchase is marked.
    ASSERT_EQ(list.SaleDemandRows[1].iDemand, 7001);
    EXPECT_NE(ReadTypedNumber(grid.Cells(10, 1)), listed);
    EXPECT_DOUBLE_EQ(ReadTypedNumber(grid.Cells(10, 1)), offered);
    EXPECT_TRUE(list.SaleDemandRows[1].bSelfBuying);
    // The open panel was filled again from the lot's new record.
    EXPECT_DOUBLE_EQ(panel.seBuyCurCostWithVat->value(), offered);
    EXPECT_FALSE(main.Session.BuyDemandChanged);
}

} // namespace
