// The frames on the main window: the poll reloads the messages or deposit tab while it is
// shown, the period-state read sends the last message id, and the deposit actions follow the
// view. Against the fake exchange's section, message store and deposit rows.
#include "MainWindowFixture.h"

#include "client/deposit/UDeposit.h"
#include "client/messages/UMessage.h"
#include "fakes/exchange/FakeFrames.h"
#include "platform/StringGrid.h"
#include "tests/client/FrameTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>

namespace {

class FramesWiringTest : public MainWindowFixture {
protected:
    std::shared_ptr<fake::TFakeMessages> Store;
    int WindowTrader = 0;
    int WindowRole = 0;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Store = fake::TFakeMessages::Install(Fake, Section);
        // The window's key is its trader's; "KEY-<trader>-<role>" another client's.
        Store->SetCallerOf([this](const QString& key) {
            if (key == "KEY")
                return fake::TFakeCaller{WindowTrader, WindowRole};
            const QStringList parts = key.split(u'-');
            return parts.size() == 3 ? fake::TFakeCaller{parts[1].toInt(), parts[2].toInt()} : fake::TFakeCaller{};
        });
        fake::TFakeDeposits::Install(Fake, Section);
    }

    // A window as the start-up leaves it, frames created and the first poll done.
    void NewFramedMain(int role, int traderId)
    {
        WindowTrader = traderId;
        WindowRole = role;
        NewMain(role);
        Main->CreateFrames();
        Main->SetViewByRolePeriod(role, Main->Session.CurPeriodType, true);
        Main->ServerInfoTimerTimer();
    }
};

TEST_F(FramesWiringTest, OperatorToAllReachesATraderWithinOnePoll)
{
    NewFramedMain(6, 601);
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
        EXPECT_EQ(call.Account, "KEY") << call.Operation.toStdString();
    EXPECT_TRUE(Fake.CallsOf("GetMessageTempl").isEmpty());
    EXPECT_TRUE(LastRequest("GetPeriodState").contains("ID_MSG=0"));

    // The next read of the period state names the last message taken.
    Main->ServerInfoTimerTimer();
    EXPECT_TRUE(LastRequest("GetPeriodState").contains("ID_MSG=1"));
}

TEST_F(FramesWiringTest, NewMessagesMarkTheTabUntilItIsShown)
{
    NewFramedMain(5, 501);
    Store->AddMessage(17, -2, 501, "лично");
    Store->AddMessage(17, -2, -1, "всем");
    Store->AddMessage(17, -2, 601, "другому");
    Main->ServerInfoTimerTimer();
    const int tab = Main->pageControl->indexOf(Main->tsMessages);
    EXPECT_EQ(Main->pageControl->tabText(tab), "Сообщения (2)");

    Main->pageControl->setCurrentWidget(Main->tsMessages);
    EXPECT_EQ(Main->pageControl->tabText(tab), "Сообщения");
    Main->ServerInfoTimerTimer();
    EXPECT_EQ(Main->FMessage->sgMessages->RowCount(), 3);
    Main->pageControl->setCurrentWidget(Main->tsDemands);
    Main->ServerInfoTimerTimer();
    EXPECT_EQ(Main->pageControl->tabText(tab), "Сообщения");   // nothing new since
}

TEST_F(FramesWiringTest, DepositTabFollowsThePeriodState)
{
    Section->Edit([](fake::TFakeSectionData& d) { d.PeriodState.NeedControlDeposit = 1; });
    NewFramedMain(4, 401);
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
    NewFramedMain(5, 501);
    EXPECT_TRUE(Main->FDeposit->pnDepositActions->isHidden());
}

} // namespace
