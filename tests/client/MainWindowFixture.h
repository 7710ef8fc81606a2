#pragma once
// A main window bound to a fake exchange with the section's data, session 17 chosen and the
// period types loaded, as the start-up leaves it (or, with SessionChosen false, as it is
// before the session choice); boxes are recorded and answered.
#include "client/window/UMain.h"
#include "client/common/UMainReferences.h"
#include "client/common/UMisc.h"
#include "client/staff/UMainStaff.h"
#include "client/startup/UModule.h"
#include "components/krxPathLoader.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/FakeSection.h"
#include "platform/MessageBox.h"

#include <QDateTime>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

class MainWindowFixture : public ::testing::Test {
protected:
    fake::TFakeExchange Fake;
    std::shared_ptr<fake::TFakeSection> Section;
    std::unique_ptr<TClientDataModule> Module;
    std::unique_ptr<TFMain> Main;
    TMessageBoxAnswerer Boxes;
    bool SessionChosen = true;
    bool SignedIn = false;

    void SetUp() override
    {
        Fake.Start();
        Section = fake::TFakeSection::Install(Fake);
        // The period model's clock stands still unless a test moves it.
        Section->Edit([](fake::TFakeSectionData& d) { d.ModelTime = QDateTime(QDate(2026, 12, 22), QTime(10, 0)); });
        Module = std::make_unique<TClientDataModule>();
        Module->plVarnelgrove->SetPaths(Fake.ConnectionLine());
        NewMain(5);
    }
    void TearDown() override
    {
        Main.reset();
        Module.reset();
        Fake.Stop();
        if (SignedIn)
            ResetMiscListsForTest();
    }

    // Every call of the window comes from `login`; the reference lists start empty and the
    // currencies are loaded (the lists are emptied again when the test ends).
    void SignInAs(const QString& login)
    {
        Section->SetLoginOf([login](const QString&) { return login; });
        ResetMiscListsForTest();
        SignedIn = true;
        ASSERT_TRUE(Main->References->GetCurrencyList());
    }

    // A fresh window for the role, period types loaded (as after the start-up's GetPeriods).
    void NewMain(int role, bool loadPeriods = true)
    {
        Main = std::make_unique<TFMain>();
        // No timer ticks by itself: the tests run the handlers.
        for (QTimer* t : Main->findChildren<QTimer*>())
            t->stop();
        TSessionContext& s = Main->Session;
        s.SectionId = 2;
        s.AccountKey = QStringLiteral("KEY");
        if (!SessionChosen)
            return;
        s.SessionId = 17;
        s.UserRole = role;
        s.SessionStage = 15;
        if (role == 3 || role == 4)
            Main->panForMacler->show();
        if (loadPeriods) {
            s.StartupStep = 2;
            Main->GetPeriods();
            Main->GetSalerBuyer();
        }
        Fake.ClearCalls();
        Boxes.Clear();
    }

    void EditPeriod(const std::function<void(fake::TFakePeriodState&)>& edit)
    {
        Section->Edit([&](fake::TFakeSectionData& d) { edit(d.PeriodState); });
    }
    void SetStage(int stage)
    {
        Section->Edit([&](fake::TFakeSectionData& d) { d.Sessions[0].Stage = stage; });
    }
    QString Status() const;
    int Calls(const char* operation) const { return int(Fake.CallsOf(QString::fromLatin1(operation)).size()); }
    QString LastRequest(const char* operation) const
    {
        const auto calls = Fake.CallsOf(QString::fromLatin1(operation));
        return calls.isEmpty() ? QString() : calls.last().Request;
    }
};

#include <QLabel>

inline QString MainWindowFixture::Status() const
{
    return Main->lblCurrentState->text();
}

// "ID_SECTION=2" U+007F "ID_SESSION=17" U+007F followed by the items, as the staff send them.
inline QString S2(const QString& rest)
{
    const QChar us(0x7F);
    return QStringLiteral("ID_SECTION=2") + us + QStringLiteral("ID_SESSION=17") + us + rest;
}
