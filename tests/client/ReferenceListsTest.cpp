// The main window's loaders of the session's reference lists against the fake exchange:
// their requests, what they fill, and how they fail.
#include "tests/client/MainWindowFixture.h"

#include "client/window/UMain.h"
#include "client/demands/UMainBuy.h"
#include "client/demands/UMainCorrection.h"
#include "client/deals/UMainDeals.h"
#include "client/common/UMainReferences.h"
#include "client/common/UMisc.h"
#include "client/startup/UModule.h"
#include "components/krxPathLoader.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/FakeSection.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Runs the loaders of Main->References against a fake exchange and compares the request sent, the
// combo boxes or lookup lists filled, and the result reported on failure. Section->Edit changes
// the data the fake serves from then on, while ScriptNext replaces the answer to the next call
// only, so one load can fail and a later one succeed. The lookup lists sit outside the window and
// outlive a test, so each test starts and ends by resetting them.
const QChar US = QChar(0x7F);

class ReferenceListsTest : public MainWindowFixture {
protected:
    // The constructor runs before SetUp, so the base SetUp already finds this flag cleared.
    ReferenceListsTest() { SessionChosen = false; }
    void SetUp() override
    {
        ResetMiscListsForTest();
        MainWindowFixture::SetUp();
        // Main is used only after the base SetUp; the requests below carry this number as
        // ID_SESSION=17.
        Main->Session.SessionId = 17;
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        ResetMiscListsForTest();
    }
};

TEST_F(ReferenceListsTest, DealUnitsKeepTheChosenUnit)
{
    ASSERT_TRUE(Main->References->GetDealUnits());
    EXPECT_EQ(Main->DealsArea->cbDealsUnit->count(), 2);
    EXPECT_EQ(Main->DealsArea->cbDealsUnit->currentText(), "м3");
    // This operation ends every item with U+007F, the last one too, and has no closing "#".
    EXPECT_EQ(Fake.CallsOf("GetDealsEdIzm").last().Request, QString("ID_SESSION=17") + US + "SELF_DEAL=-1" + US);

    // Index 1 is "га". The prepended "т" moves it to index 2, so the check on the text below
    // passes only if the choice is restored by unit and not by position.
    Main->DealsArea->cbDealsUnit->setCurrentIndex(1);
    Section->Edit([](fake::TFakeSectionData& d) { d.DealUnits.prepend({{"NAME_SH", "т"}, {"CODE", "168"}}); });
    ASSERT_TRUE(Main->References->GetDealUnits());
    EXPECT_EQ(Main->DealsArea->cbDealsUnit->count(), 3);   // replaced, not appended
    EXPECT_EQ(Main->DealsArea->cbDealsUnit->currentText(), "га");
    // The load also fills the list behind this lookup. The code is text, so its leading zero
    // survives.
    EXPECT_EQ(GetDealUnitCode("га"), "059");

    // No unit left: no success.
    Section->Edit([](fake::TFakeSectionData& d) { d.DealUnits.clear(); });
    EXPECT_FALSE(Main->References->GetDealUnits());
    Fake.ScriptNext(fake::TService::Trading, "GetDealsEdIzm", fake::TScriptedReply::HttpStatus(503));
    EXPECT_FALSE(Main->References->GetDealUnits());
    EXPECT_EQ(Boxes.Count(), 0);   // swallowed
}

TEST_F(ReferenceListsTest, FinanceSourcesKeepTheirSelection)
{
    // The handler gives the same two sources for any demand, so the second load differs from the
    // first only in its request.
    Fake.SetHandler(fake::TService::Trading, "GetAllFinance", [](const fake::TCall&) {
        return fake::TScriptedReply::Result(
            true, {}, 0,
            fake::RecordsText({{{"ID_FINANCE", "1"}, {"NAME_FINANCE", "Собственные средства"}},
                               {{"ID_FINANCE", "2"}, {"NAME_FINANCE", "Кредит банка"}}}));
    });
    Main->References->GetFinanceSources(405);
    ASSERT_EQ(Main->Correction->cbEditFinance->count(), 2);
    // One load fills several combos, and each item carries its ID_FINANCE as data: row 1 holds 2.
    EXPECT_EQ(Main->Correction->cbPer3Finance->itemData(1).toInt(), 2);
    EXPECT_EQ(Fake.CallsOf("GetAllFinance").last().Request, QString("ID_DEMAND=405") + US);
    Main->Correction->cbEditFinance->setCurrentIndex(1);
    Main->References->GetFinanceSources(406);
    EXPECT_EQ(Main->Correction->cbEditFinance->count(), 2);
    // The refill for demand 406 leaves two items, not four, and the second one is still chosen.
    EXPECT_EQ(Main->Correction->cbEditFinance->currentIndex(), 1);
}

TEST_F(ReferenceListsTest, ListLoadersReportFailureWithoutABox)
{
    // The four lists of the start-up: an exception is swallowed, an empty answer fails.
    Fake.ScriptNext(fake::TService::Trading, "GetAllDeliveryPeriod", fake::TScriptedReply::Fault("сбой"));
    EXPECT_FALSE(Main->References->GetDeliveryTerms());
    Section->Edit([](fake::TFakeSectionData& d) { d.PaymentConditions.clear(); });
    EXPECT_FALSE(Main->References->GetPaymentConditionsList());
    EXPECT_EQ(Boxes.Count(), 0);
    // The scripted fault was used up by the first call, so the same loader now gets the section's
    // own data and succeeds.
    EXPECT_TRUE(Main->References->GetDeliveryTerms());
    EXPECT_TRUE(Main->References->GetCuttingFields());
    // Loading the cutting fields is what makes these two lookups answer; the second turns a
    // label's name into the name of the record item shown in it.
    EXPECT_EQ(Main->References->CountCuttingFields(2), 6);
    EXPECT_EQ(Main->References->FindCuttingField("2", "lblValIntensity"), "INTENSITY");

    // The currency list is no such list: its exception reaches the user.
    Fake.ScriptNext(fake::TService::Trading, "GetSessionCurrency", fake::TScriptedReply::Fault("Ошибка базы данных"));
    EXPECT_FALSE(Main->References->GetCurrencyList());
    ASSERT_EQ(Boxes.Count(), 1);
    // The box shows the fault's own text, unchanged.
    EXPECT_EQ(Boxes.Last().Text, "Ошибка базы данных");
}

TEST_F(ReferenceListsTest, VatRatesAndBranches)
{
    Main->References->GetVatRates();
    ASSERT_EQ(Main->BuyPanel->cbBuyAct->count(), 3);
    EXPECT_EQ(Main->BuyPanel->cbBuyAct->itemText(0), "Без НДС");
    // The item data is the rate as a number, here 10, while the text is only for display.
    EXPECT_EQ(Main->BuyPanel->cbBuyAct->itemData(1).toInt(), 10);

    Main->References->GetClientBranches();
    // Unlike the deal units request, this one closes with "#" and has no separator after its last
    // item.
    EXPECT_EQ(Fake.CallsOf("GetBranchesList").last().Request, QString("ID_SESSION=17") + US + "ID_NAPRAV=2#");
    QComboBox branches;
    // The combo is filled from the list that GetClientBranches has just loaded; no window control
    // is involved.
    FillBranchesCombo("501", true, &branches);
    EXPECT_EQ(branches.count(), 2);

    // With -1 as the session, both loaders must return before sending anything. The earlier calls
    // are cleared first, so an empty call list proves it, and the state label tells the user why
    // nothing was loaded.
    Main->Session.SessionId = -1;
    Fake.ClearCalls();
    Main->References->GetClientBranches();
    Main->References->GetBuyerClients();
    EXPECT_TRUE(Fake.Calls().isEmpty());
    EXPECT_EQ(Main->lblCurrentState->text(), "Не выбрана сессия");
}

} // namespace
