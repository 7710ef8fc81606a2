// Closing the main window: the closing question, the seller's goodbye to the service, and
// the staff's closing of the session after the last period.
#include "client/window/UMain.h"
#include "client/staff/UMainStaff.h"
#include "client/startup/UModule.h"
#include "components/krxPathLoader.h"
#include "fakes/exchange/FakeExchange.h"
#include "platform/MessageBox.h"
#include "platform/PanelButton.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

class FormCloseTest : public ::testing::Test {
protected:
    fake::TFakeExchange Fake;
    std::unique_ptr<TClientDataModule> Module;
    std::unique_ptr<TFMain> Main;
    TMessageBoxAnswerer Boxes;

    void SetUp() override
    {
        Fake.Start();
        Fresh();
    }
    // A new start-up module and window: after "Да" a window has said its goodbye for good.
    void Fresh()
    {
        Main.reset();
        Module.reset();   // the old one first: the module is the process's one
        Module = std::make_unique<TClientDataModule>();
        Module->plVarnelgrove->SetPaths(Fake.ConnectionLine());
        Main = std::make_unique<TFMain>();
        Main->Session.SectionId = 2;
        Main->Session.SessionId = 17;
        Main->Session.AccountKey = "KEY";
        Main->show();
    }
    void TearDown() override
    {
        Main.reset();
        Module.reset();
        Fake.Stop();
    }
};

TEST_F(FormCloseTest, AsksBeforeEnding)
{
    struct Case {
        int role, side, answer;
        bool closes, reset;
    };
    const Case cases[] = {
        {5, 2, mrYes, true, true},    // a seller says goodbye to the service
        {6, 2, mrYes, true, true},
        {6, 1, mrYes, true, false},   // a buyer does not
        {10, 2, mrYes, true, false},
        {5, 2, mrNo, false, false},
        {3, 2, mrYes, true, false},   // staff before the last period ended: the same question
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "role " << c.role << " side " << c.side << " answer " << c.answer);
        Fresh();
        Main->Session.UserRole = c.role;
        Main->Session.TraderSide = c.side;
        Main->show();
        Fake.ClearCalls();
        Boxes.Clear();
        Boxes.QueueAnswer(c.answer);
        EXPECT_EQ(Main->close(), c.closes);
        ASSERT_EQ(Boxes.Count(), 1);
        EXPECT_EQ(Boxes.Last().Text, "Завершить программу?");
        EXPECT_EQ(Boxes.Last().Caption, "Завершение работы");
        EXPECT_EQ(Boxes.Last().Type, mtConfirmation);
        EXPECT_EQ(Boxes.Last().Buttons, mbYesNo);
        EXPECT_EQ(Fake.CallsOf("ResetInterface").size(), c.reset ? 1 : 0);
    }
}

TEST_F(FormCloseTest, StaffCloseTheSessionAfterTheLastPeriod)
{
    Main->Session.UserRole = 4;
    Main->Session.LastStatePeriodType = 4;
    Main->Session.CurPeriodState = 4;

    // No: the session stays open and so does the window.
    Boxes.QueueAnswer(mrNo);
    EXPECT_FALSE(Main->close());
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, "Вы действительно хотите завершить сессию?");
    EXPECT_EQ(Boxes.Last().Caption, "Состояние сессии");
    EXPECT_TRUE(Fake.CallsOf("SetSessionStage").isEmpty());

    // The service refuses: its text in an error box, the window stays.
    Boxes.Clear();
    Boxes.QueueAnswer(mrYes);
    Fake.ScriptNext(fake::TService::Trading, "SetSessionStage",
                    fake::TScriptedReply::Result(false, "Есть незафиксированные сделки", 7));
    EXPECT_FALSE(Main->close());
    ASSERT_EQ(Boxes.Count(), 2);
    EXPECT_EQ(Boxes.Last().Text, "Есть незафиксированные сделки");
    EXPECT_EQ(Boxes.Last().Type, mtError);
    EXPECT_EQ(Main->Session.SessionStage, 14);

    // Yes and the service agrees: stage 25, the window closes without the other question.
    Boxes.Clear();
    Fake.ClearCalls();
    Boxes.QueueAnswer(mrYes);
    EXPECT_TRUE(Main->close());
    ASSERT_EQ(Boxes.Count(), 1);
    const QList<fake::TCall> calls = Fake.CallsOf("SetSessionStage");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].Request, QString("ID_SECTION=2") + QChar(0x7F) + "ID_SESSION=17" + QChar(0x7F) +
                                    "ID_SESSION_STAGE=25#");
    EXPECT_EQ(calls[0].Account, "KEY");
    EXPECT_EQ(Main->Session.SessionStage, 25);
    EXPECT_TRUE(Main->panForMacler->pnActSession->isEnabled());
    EXPECT_FALSE(Main->panForMacler->pnCloseSession->isEnabled());
    EXPECT_FALSE(Main->ServerInfoTimer->isActive());
}

} // namespace
