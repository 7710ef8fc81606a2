// The frames on the main window: the poll reloads the messages or deposit tab while it is
// shown, the period-state read sends the last message id, and the deposit actions follow the
// view. Against the fake exchange's section, message store and deposit rows.
#include "client/UDeposit.h"
#include "client/UMain.h"
#include "client/UMessage.h"
#include "client/UModule.h"
#include "tests/client/FrameTestSupport.h"
#include "components/krxPathLoader.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/FakeFrames.h"
#include "fakes/exchange/FakeSection.h"
#include "platform/MessageBox.h"
#include "platform/StringGrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class FramesWiringTest : public ::testing::Test {
protected:
    fake::TFakeExchange Fake;
    std::shared_ptr<fake::TFakeSection> Section;
    std::shared_ptr<fake::TFakeMessages> Store;
    std::unique_ptr<TClientDataModule> Module;
    std::unique_ptr<TFMain> Main;
    TMessageBoxAnswerer Boxes;

    void SetUp() override
    {
        Fake.Start();
        Section = fake::TFakeSection::Install(Fake);
        Store = fake::TFakeMessages::Install(Fake);
        // The key names the caller: "KEY-<trader>-<role>".
        Store->SetCallerOf([](const QString& key) {
            const QStringList parts = key.split(u'-');
            return parts.size() == 3 ? fake::TFakeCaller{parts[1].toInt(), parts[2].toInt()} : fake::TFakeCaller{};
        });
        fake::TFakeDeposits::Install(Fake, Section);
        Module = std::make_unique<TClientDataModule>();
        Module->plVarnelgrove->SetPaths(Fake.ConnectionLine());
    }
    void TearDown() override
    {
        Main.reset();
        Module.reset();
        Fake.Stop();
    }

    // A window as the start-up leaves it, frames created and the first poll done.
    void NewMain(int role, int traderId)
    {
        Main = std::make_unique<TFMain>();
        for (QTimer* t : Main->findChildren<QTimer*>())
            t->stop();
        TSessionContext& s = Main->Session;
        s.SectionId = 2;
        s.SessionId = 17;
        s.AccountKey = QStringLiteral("KEY-%1-%2").arg(traderId).arg(role);
        s.UserRole = role;
        s.SessionStage = 15;
        s.StartupStep = 2;
        Main->GetPeriods();
        Main->GetSalerBuyer();
        Main->CreateFrames();
        Main->SetViewByRolePeriod(role, s.CurPeriodType, true);
        Main->ServerInfoTimerTimer();
    }
    QString LastRequest(const char* operation) const
    {
        const auto calls = Fake.CallsOf(QString::fromLatin1(operation));
        return calls.isEmpty() ? QString() : calls.last().Request;
    }
};

TEST_F(FramesWiringTest, OperatorToAllReachesATraderWithinOnePoll)
{
    NewMain(6, 601);
    ASSERT_NE(Main->FMessage, nullptr);
    EXPECT_EQ(Main->FMessage->parentWidget(), Main->tsMessages);
    EXPECT_TRUE(Main->FMessage->chbSendAll->isHidden());
    Main->pageControl->setCurrentWidget(Main->tsMessages);

    // The operator, at another client, writes to all.
    TFMessage op(nullptr, 4, KeyedService("KEY-401-4"), "{SOFT}");
    op.SetSession(2, 17);
    op.chbSendAll->setChecked(true);
    op.mMessage->setPlainText("Второй период начнётся в 11:00");
    op.btnSendClick();

    Fake.ClearCalls();
    Main->ServerInfoTimerTimer();
    TStringGrid* grid = Main->FMessage->sgMessages;
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cells(0, 1), "Маклер");
    EXPECT_EQ(grid->Cells(1, 1), "Всем");
    EXPECT_EQ(grid->Cells(3, 1), "Второй период начнётся в 11:00");
    // Each call with the window's key; the templates are the operator's only.
    for (const fake::TCall& call : Fake.Calls())
        EXPECT_EQ(call.Account, "KEY-601-6") << call.Operation.toStdString();
    EXPECT_TRUE(Fake.CallsOf("GetMessageTempl").isEmpty());
    EXPECT_TRUE(LastRequest("GetPeriodState").contains("ID_MSG=0"));

    // The next read of the period state names the last message taken.
    Main->ServerInfoTimerTimer();
    EXPECT_TRUE(LastRequest("GetPeriodState").contains("ID_MSG=1"));
}

TEST_F(FramesWiringTest, DepositTabFollowsThePeriodState)
{
    Section->Edit([](fake::TFakeSectionData& d) { d.PeriodState.NeedControlDeposit = 1; });
    NewMain(4, 401);
    ASSERT_NE(Main->FDeposit, nullptr);
    EXPECT_FALSE(Main->FDeposit->pnDepositActions->isHidden());   // staff
    Main->pageControl->setCurrentWidget(Main->tsDeposit);
    Main->ServerInfoTimerTimer();
    EXPECT_EQ(Main->FDeposit->IsNeedControlDeposit(), 1);
    EXPECT_EQ(Main->FDeposit->rpPanNumFirm->text(), "70");
    EXPECT_EQ(Main->FDeposit->sgFirms->Cells(7, 1), "+");

    // Switched off here, the period state says so at the next poll.
    Boxes.QueueAnswer(mrYes);
    Main->FDeposit->btnAllFirmClick();
    EXPECT_EQ(Main->lblCurrentState->text(), "Контроль задатка отключён");
    Main->ServerInfoTimerTimer();
    EXPECT_EQ(Main->FDeposit->IsNeedControlDeposit(), 0);
    EXPECT_EQ(Main->FDeposit->sgFirms->Cells(7, 1), "-");

    // A trader's view hides the actions.
    NewMain(5, 501);
    EXPECT_TRUE(Main->FDeposit->pnDepositActions->isHidden());
}

} // namespace
