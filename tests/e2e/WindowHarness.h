#pragma once
// Whole windows on one fake exchange, signed in as its users without the start-up's dialogs:
// the fake with its users and section, the data module pointed at it, and windows as the
// start-up leaves them. Message boxes are recorded and answered.
#include "client/window/UMain.h"
#include "client/common/UMainReferences.h"
#include "client/common/UMisc.h"
#include "client/startup/UModule.h"
#include "components/krxPathLoader.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/FakeSection.h"
#include "fakes/exchange/FakeUsers.h"
#include "platform/MessageBox.h"

#include <QSize>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace e2e {

class TSignedInWindowTest : public ::testing::Test {
protected:
    fake::TFakeExchange Fake;
    std::shared_ptr<fake::TFakeUsers> Users = std::make_shared<fake::TFakeUsers>();
    std::shared_ptr<fake::TFakeSection> Section;
    std::unique_ptr<TClientDataModule> Module;
    TMessageBoxAnswerer Boxes;

    // The fake started with sign-in and the section as edit leaves it.
    void StartSection(const std::function<void(fake::TFakeSectionData&)>& edit)
    {
        Fake.Start();
        fake::InstallLoginHandlers(Fake, Users);
        Section = fake::TFakeSection::Install(Fake);
        Section->SetUsers(Users);
        Section->Edit(edit);
    }
    // The data module, its path loader pointed at the fake.
    void ConnectModule()
    {
        Module = std::make_unique<TClientDataModule>();
        Module->plVarnelgrove->SetPaths(Fake.ConnectionLine());
    }
    void TearDown() override
    {
        Module.reset();
        Fake.Stop();
    }

    // A window signed in as the user, as the start-up leaves it; resized when a size is given,
    // with the currency list read first when asked.
    std::unique_ptr<TFMain> SignedInWindow(const QString& login, QSize size = {}, bool currencies = false)
    {
        std::unique_ptr<TFMain> main = SignedInSession(login);
        if (currencies)
            main->References->GetCurrencyList();
        OpenOnPeriods(*main, size);
        return main;
    }
    // The same window after the start-up's creation and reference lists: the VAT rates, the
    // currencies, the captions and reference lists, the buyer clients and their branches.
    // A list that fails is a fatal failure (call under ASSERT_NO_FATAL_FAILURE).
    void StartedWindow(std::unique_ptr<TFMain>& window, const QString& login, QSize size)
    {
        window = SignedInSession(login);
        TFMain& main = *window;
        main.FormCreate();
        ASSERT_TRUE(main.References->GetCurrencyList());
        ASSERT_TRUE(main.InitializeComponents());
        main.References->GetBuyerClients();
        main.References->GetClientBranches();
        OpenOnPeriods(main, size);
    }

private:
    std::unique_ptr<TFMain> SignedInSession(const QString& login)
    {
        auto main = std::make_unique<TFMain>();
        const fake::TFakeSession s = Users->SignIn(login);
        main->Session.AccountKey = s.SessionKey;
        main->Session.UserRole = s.Role;
        main->Session.SectionId = 2;
        main->Session.SessionId = 17;
        main->Session.SessionStage = 15;
        main->Session.StartupStep = 2;
        return main;
    }
    // The periods, the period state and the side read, the view set, the window shown.
    static void OpenOnPeriods(TFMain& main, QSize size)
    {
        main.GetPeriods();
        main.GetCurPeriodState();
        main.GetSalerBuyer();
        main.SetViewByRolePeriod(main.Session.UserRole, main.Session.CurPeriodType, true);
        if (size.isValid())
            main.resize(size);
        main.show();
    }
};

// Windows on a section whose period of one type stands in one state (3 runs, 2 paused). The
// client's shared lists, which the windows' reference loads fill, start and end empty.
class TPeriodWindowTest : public TSignedInWindowTest {
protected:
    // The fake with the period, then what installMore adds to it, then the module connected.
    void StartPeriod(int type, int state, const std::function<void()>& installMore = {})
    {
        StartSection([type, state](fake::TFakeSectionData& d) {
            d.PeriodState.PeriodId = type;
            d.PeriodState.Type = type;
            d.PeriodState.State = state;
        });
        if (installMore)
            installMore();
        ConnectModule();
        ResetMiscListsForTest();
    }
    void TearDown() override
    {
        TSignedInWindowTest::TearDown();
        ResetMiscListsForTest();
    }
};

} // namespace e2e
