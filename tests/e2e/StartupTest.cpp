// The whole start-up against the fake exchange: settings beside the program, the real path
// loader, update check, login dialog and message board, the session choice and the loads of
// the main window. A driver plays the user's part in the modal dialogs; message boxes are
// answered by the recorder.
#include "StartupHarness.h"

#include "client/window/UMain.h"
#include "client/demands/UMainBuy.h"
#include "client/demands/UMainCorrection.h"
#include "client/deals/UMainDeals.h"
#include "client/common/UMainReferences.h"
#include "client/demands/UMainSaleDemands.h"
#include "client/staff/UMainStaff.h"
#include "client/common/UMisc.h"
#include "components/krxPathLoader.h"
#include "platform/PanelButton.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTimer>

namespace {

using e2e::StartupTest;

const QString NoSessions = QStringLiteral("Не найдены торговые сессии. Программа будет завершена!");
const QString NotChosen = QStringLiteral("Торговая сессия не выбрана. Программа будет завершена!");
// Has no full stop, unlike the text expected from the period-state read. The two strings differ in
// that one character, and this shows which of the two checks ended the start-up.
const QString Ended = QStringLiteral("Торговая сессия завершена");

// Follows a seller from login to the loaded main window and checks what each stage left behind:
// session fields, labels, the requests sent, the filled lists and the poll timer.
TEST_F(StartupTest, OneSessionIsTakenWithoutTheDialog)
{
    // The fake starts with two sessions, 17 and 18; dropping the last leaves 17, so there is
    // nothing to ask.
    Section->Edit([](fake::TFakeSectionData& d) { d.Sessions.removeLast(); });
    // Reset() empties the notices, so the test supplies a text for the board to show.
    Fake.EditModel([](fake::TFakeModel& m) { m.Notices = "Торги проводятся по расписанию."; });
    Driver.Login = "trader5";
    ASSERT_TRUE(Run());

    TFMain* main = Module->MainForm();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(Driver.SessionDialogs, 0);
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(Driver.NoticesClosed, 1);   // role 5 sees the board
    EXPECT_EQ(main->Session.SessionId, 17);
    EXPECT_EQ(main->Session.SectionId, 2);
    EXPECT_EQ(main->Session.UserRole, 5);
    EXPECT_EQ(main->Session.TraderSide, 2);
    EXPECT_EQ(main->Session.StartupStep, 4);
    EXPECT_EQ(main->Session.SessionStage, 15);
    EXPECT_EQ(main->Session.CurPeriodType, 1);
    // State 3 is the running period, which the label below shows as "АКТИВЕН".
    EXPECT_EQ(main->Session.CurPeriodState, 3);
    EXPECT_FALSE(main->Session.PeriodEdited);
    EXPECT_EQ(main->lbPeriodState->text(), "АКТИВЕН");
    EXPECT_EQ(main->lbNamePeriod->text(), "Первый период: подача заявок");
    EXPECT_EQ(main->lbRemaindTime->text(), "00:12:40");
    EXPECT_EQ(main->lbSessionName->text(),
              "С е с с и я: Сессия № 17. Услуги по заготовке древесины. Архангельское лесничество");
    EXPECT_TRUE(main->lbSessionName->isVisible());
    EXPECT_EQ(main->lbSessionName->y(), 30);
    EXPECT_EQ(main->KORXLabel->text(), "Северная сырьевая площадка");
    EXPECT_TRUE(main->lbPVersion->text().startsWith("В е р с и я - "));
    EXPECT_TRUE(main->lbCaptionSaler->isVisible());
    EXPECT_FALSE(main->lbCaptionBuyer->isVisible());
    EXPECT_FALSE(main->panForMacler->isVisible());

    // The loads of the start-up, in order, each with the session key.
    const QStringList order = {"GetAllAct", "GetSessions", "GetSessionStage", "SetSessionForTrader",
                               "GetSessionCurrency", "GetPeriods", "GetPeriodState", "GetSalerBuyerState",
                               "GetBuyerClients", "GetBranchesList", "GetAllInterTrMod", "GetAllDeliveryPeriod",
                               "GetPaymentMoments", "GetPaymentConditions", "GetSaleDemands"};
    // The whole list is compared, so a missing, repeated, additional or swapped load fails here. A
    // new load in the start-up has to be added to the expected order at its place.
    EXPECT_EQ(TradingOperations(), order);
    for (const fake::TCall& call : Fake.Calls()) {
        if (call.Service == fake::TService::Trading) {
            EXPECT_EQ(call.Account, main->Session.AccountKey) << call.Operation.toStdString();
        }
    }
    EXPECT_EQ(Fake.CallsOf("GetSessionCurrency").first().Request, "ID_SESSION=17");
    // Several fields are parted by the character 0x7F and closed with "#", while the single field
    // of GetSessionCurrency above is sent bare.
    EXPECT_EQ(Fake.CallsOf("GetSessions").first().Request, QString("ID_SECTION=2") + QChar(0x7F) + "ID_TYPE_MARKET=1#");

    // What the reference lists filled.
    EXPECT_EQ(main->BuyPanel->cbBuyAct->count(), 3);
    // The combo's item data carries the id, which is not the row: row 2 holds id 20.
    EXPECT_EQ(main->BuyPanel->cbBuyAct->itemData(2).toInt(), 20);
    EXPECT_EQ(main->DealsArea->cbDealsCurrency->currentText(), "RUB");
    EXPECT_EQ(main->BuyPanel->cbBuyClientCode->count(), 3);   // a seller's clients go to the buy panel
    EXPECT_TRUE(main->BuyPanel->cbBuyClientCode->isEnabled());
    // The counterpart of the buy panel's three clients: for a seller the correction panel's list
    // stays empty. The buyer's test below expects the reverse.
    EXPECT_EQ(main->Correction->cbEditClientCode->count(), 0);
    EXPECT_EQ(main->SaleDemands->lbClientsList->count(), 3);
    EXPECT_EQ(main->References->ClientIdByName("АО «Двинской леспромхоз»"), "502");
    // Asked in lower case although the list holds "RUB", so the lookup has to ignore case.
    EXPECT_EQ(GetCurrencyPrecision(u"rub"), 2);
    // The argument is a text key and the result a position in the list: "32" is found at index 12.
    EXPECT_EQ(FindTermIndex("32"), 12);
    // The period types are loaded for a trader too, although the staff panel that holds this combo
    // is hidden from him.
    EXPECT_EQ(main->panForMacler->cbPeriods->count(), 4);
    EXPECT_EQ(main->Session.PeriodLengths.first(), "00:20:00");
    EXPECT_FALSE(main->References->FCuttingFields.isEmpty());
    // In milliseconds: the window polls every 15 seconds.
    EXPECT_EQ(main->ServerInfoTimer->interval(), 15000);
    EXPECT_TRUE(main->ServerInfoTimer->isActive());
}

// With both sessions left in place the dialog appears. It offers session 17 first, and the driver
// picks index 1, so session 18 must end up in the window.
TEST_F(StartupTest, SeveralSessionsAreOfferedInTheDialog)
{
    Driver.Login = "trader6";   // a buyer
    Driver.ChooseSession = 1;
    ASSERT_TRUE(Run());
    EXPECT_EQ(Driver.SessionDialogs, 1);
    // Taken by the driver before it changed the choice, so this is the dialog's default, the
    // session at index 0.
    EXPECT_EQ(Driver.PreselectedSession, "Сессия № 17. Услуги по заготовке древесины. Архангельское лесничество");
    EXPECT_EQ(Driver.SessionCaption, "Выбор торговой сессии");
    TFMain* main = Module->MainForm();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->Session.SessionId, 18);
    EXPECT_EQ(main->Session.SessionName, "Сессия № 18. Услуги по заготовке древесины. Вологодское лесничество");
    EXPECT_EQ(main->Session.TraderSide, 1);
    EXPECT_TRUE(main->lbCaptionBuyer->isVisible());
    // A buyer's clients go to the correction panels.
    EXPECT_EQ(main->Correction->cbEditClientCode->count(), 3);
    EXPECT_EQ(main->Correction->cbPer3ClientCode->count(), 3);
    EXPECT_EQ(main->BuyPanel->cbBuyClientCode->count(), 0);
    EXPECT_FALSE(main->BuyPanel->cbBuyClientCode->isEnabled());
}

// Each failure ends the start-up before the main window shows, with its message.
TEST_F(StartupTest, FatalStepsEndBeforeTheMainWindow)
{
    // One way to fail. The arrange function runs after Reset() and the default login; message is
    // the text of the last box, and resetSent says whether ResetInterface must have reached the
    // fake. In this table it is false for the refused currencies and the two failed reference
    // lists, and true for the others.
    struct Case {
        const char* name;
        std::function<void(StartupTest&)> arrange;
        QString message;
        bool resetSent;
    };
    const QString noMoments = TReferenceLists::PaymentMomentsFailure;
    const Case cases[] = {
        {"no sessions", [](StartupTest& t) { t.Section->Edit([](fake::TFakeSectionData& d) { d.Sessions.clear(); }); },
         NoSessions, true},
        {"session list refused",
         [](StartupTest& t) {
             // The scripted reply takes the place of the fake's own answer to the next
             // GetSessions. A refused list and an empty one end with the same message.
             t.Fake.ScriptNext(fake::TService::Trading, "GetSessions", fake::TScriptedReply::Result(false, "Нет доступа", 3));
         },
         NoSessions, true},
        {"choice cancelled", [](StartupTest& t) { t.Driver.ChooseSession = -1; }, NotChosen, true},
        {"stage error",
         [](StartupTest& t) {
             t.Fake.ScriptNext(fake::TService::Trading, "GetSessionStage",
                               fake::TScriptedReply::Result(false, "Вход в торговую сессию закрыт", 12));
         },
         "Вход в торговую сессию закрыт", true},
        {"stage 20 for a trader",
         [](StartupTest& t) { t.Section->Edit([](fake::TFakeSectionData& d) { d.Sessions[0].Stage = 20; }); }, Ended, true},
        // The operator passes the stage check; the period-state read then ends the start-up.
        {"stage 20 for the operator",
         [](StartupTest& t) {
             // Overrides the trader set by the loop. The same stage 20 ends a trader's start-up
             // one step earlier, with the text that lacks the full stop.
             t.Driver.Login = "operator";
             t.Section->Edit([](fake::TFakeSectionData& d) { d.Sessions[0].Stage = 20; });
         },
         "Торговая сессия завершена.", true},
        {"currencies refused",
         [](StartupTest& t) {
             // The service answers here, but with a refusal, so the module's own message appears.
             // The HTTP failure after the loop shows the exception's text instead.
             t.Fake.ScriptNext(fake::TService::Trading, "GetSessionCurrency",
                               fake::TScriptedReply::Result(false, "Валюты сессии не заданы", 3));
         },
         TClientDataModule::CurrencyListFailure, false},
        {"session not activated",
         [](StartupTest& t) { t.Section->Edit([](fake::TFakeSectionData& d) { d.PeriodState.SignTime = 1; }); },
         "Торговая сессия не активирована. Попробуйте подключиться позже", true},
        {"empty payment moments",
         [](StartupTest& t) { t.Section->Edit([](fake::TFakeSectionData& d) { d.PaymentMoments.clear(); }); }, noMoments,
         false},
        {"interface fields fail",
         [](StartupTest& t) {
             // A transport failure rather than a refusal, yet the last box still has to be the
             // reference list's own message.
             t.Fake.ScriptNext(fake::TService::Trading, "GetAllInterTrMod", fake::TScriptedReply::HttpStatus(503));
         },
         TReferenceLists::CuttingFieldsFailure, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own reset, since the previous one leaves changed sessions, scripts,
        // boxes and recorded calls behind.
        Reset();
        // The defaults are set before arrange runs, so that a case can replace them, as "operator"
        // and the choice -1 do.
        Driver.Login = "trader5";
        Driver.ChooseSession = 0;
        c.arrange(*this);
        EXPECT_FALSE(Run());
        EXPECT_EQ(Module->MainForm(), nullptr);
        EXPECT_FALSE(Driver.MainWindowSeen);
        // At least one, because a step may show a box of its own before the final message; the
        // checks below look at the last.
        ASSERT_GE(Boxes.Count(), 1);
        EXPECT_EQ(Boxes.Last().Text, c.message);
        EXPECT_EQ(Boxes.Last().Caption, "Varnelgrove");
        EXPECT_EQ(Boxes.Last().Type, mtInformation);
        // Compares both ways: a goodbye that is missing fails, and so does one sent where none is
        // expected.
        EXPECT_EQ(!Fake.CallsOf("ResetInterface").isEmpty(), c.resetSent);
    }
    // A failed currency call has one box: the exception's own.
    Reset();
    Driver.Login = "trader5";
    // Status 503 makes the call itself fail, so no refusal text comes back from the service.
    Fake.ScriptNext(fake::TService::Trading, "GetSessionCurrency", fake::TScriptedReply::HttpStatus(503));
    EXPECT_FALSE(Run());
    EXPECT_EQ(Module->MainForm(), nullptr);
    // Exactly one: the general currency message must not follow the exception's box.
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, "Сервер временно недоступен");

    // A failed list stops the loading at once.
    Reset();
    Driver.Login = "trader5";
    Section->Edit([](fake::TFakeSectionData& d) { d.PaymentMoments.clear(); });
    EXPECT_FALSE(Run());
    // GetPaymentConditions comes directly after GetPaymentMoments in the normal order, so its
    // absence shows that nothing was loaded past the empty list.
    EXPECT_TRUE(Fake.CallsOf("GetPaymentConditions").isEmpty());
}

// The number of addresses needed depends on the user: a trader of role 5 needs four, staff need
// three. The message names the number found and the number needed.
TEST_F(StartupTest, ShortConnectionLineEndsTheStartup)
{
    // "${BASE}" stands for the fake's own address.
    const QStringList three = {"${BASE}/trade", "${BASE}/update", "${BASE}/login"};
    Fake.EditModel([&](fake::TFakeModel& m) { m.Connections = {{"Биржа", three}}; });
    Driver.Login = "trader5";   // role 5 needs the message board too
    EXPECT_FALSE(Run());
    ASSERT_GE(Boxes.Count(), 1);
    // Three addresses were found and four are needed, so the line is enough until the role is
    // known to require the message board.
    EXPECT_EQ(Boxes.Last().Text, TClientDataModule::ShortConnectionLineMessage(3, 4));
    EXPECT_EQ(Module->MainForm(), nullptr);

    Reset();
    // mid(0, 2) keeps the trade and update addresses and drops the login one.
    Fake.EditModel([&](fake::TFakeModel& m) { m.Connections = {{"Биржа", three.mid(0, 2)}}; });
    EXPECT_FALSE(Run());
    ASSERT_GE(Boxes.Count(), 1);
    // The login is trader5 again after Reset(), yet the number needed is 3 and not 4: the line is
    // too short for everyone, and the start-up ends before the user's role matters.
    EXPECT_EQ(Boxes.Last().Text, TClientDataModule::ShortConnectionLineMessage(2, 3));
    // The length is checked before the first use of the addresses, so not even the update check is
    // sent.
    EXPECT_TRUE(Fake.CallsOf("CheckVersionNew").isEmpty());

    // Staff need no message board: three addresses do.
    Reset();
    Fake.EditModel([&](fake::TFakeModel& m) { m.Connections = {{"Биржа", three}}; });
    // Leaves one session, so that the run depends on the addresses and not on a choice in the
    // dialog.
    Section->Edit([](fake::TFakeSectionData& d) { d.Sessions.removeLast(); });
    Driver.Login = "broker";
    EXPECT_TRUE(Run());
}

// Stage 25 differs from stage 20 in the table of failures: the trader still gets the main window,
// but the usual poll stays off and a single timer watches the stage.
TEST_F(StartupTest, TraderOnAClosedSessionGetsOnlyTheStageWatch)
{
    Section->Edit([](fake::TFakeSectionData& d) {
        d.Sessions.removeLast();
        // Index 0 is session 17, the one left after the removal.
        d.Sessions[0].Stage = 25;
    });
    Driver.Login = "trader5";
    ASSERT_TRUE(Run());
    TFMain* main = Module->MainForm();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->Session.SessionStage, 25);
    // The three timers that must stay idle come first; TimerGetPeriodState, checked after them, is
    // the one left running, every 7 seconds.
    EXPECT_FALSE(main->ServerInfoTimer->isActive());
    EXPECT_FALSE(main->SynchroTimer->isActive());
    EXPECT_FALSE(main->panForMacler->tmCreateDeals->isActive());
    EXPECT_TRUE(main->TimerGetPeriodState->isActive());
    EXPECT_EQ(main->TimerGetPeriodState->interval(), 7000);
    EXPECT_EQ(Boxes.Count(), 0);
}

TEST_F(StartupTest, SessionWithoutAPeriodYetStillShowsTheWindow)
{
    // Type -1 and state 0 are what the window starts with: the period-state read reports no
    // change, which must not be taken for a stopped session.
    Section->Edit([](fake::TFakeSectionData& d) {
        d.Sessions.removeLast();
        d.Sessions[0].Stage = 14;
        d.PeriodState.Type = -1;
        d.PeriodState.State = 0;
    });
    Driver.Login = "broker";
    ASSERT_TRUE(Run());
    TFMain* main = Module->MainForm();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->Session.CurPeriodType, -1);
    // Step 4 is also what a normal start-up ends with, so the loading ran to its end without a
    // period.
    EXPECT_EQ(main->Session.StartupStep, 4);
    // Loading the period types selects the first without marking it as the staff's edit.
    EXPECT_FALSE(main->Session.PeriodEdited);
    EXPECT_EQ(main->panForMacler->cbPeriods->currentIndex(), 0);
    EXPECT_EQ(Boxes.Count(), 0);
    // This load comes after the period-state read, so its presence shows that the read did not
    // stop the sequence.
    EXPECT_FALSE(Fake.CallsOf("GetPaymentConditions").isEmpty());
}

// On the same closed stage 25 the operator gets the staff panel with activation as the way
// forward, while the controls for periods, trade time and closing are disabled.
TEST_F(StartupTest, OperatorOnAClosedSessionMayActivateIt)
{
    Section->Edit([](fake::TFakeSectionData& d) {
        d.Sessions.removeLast();
        d.Sessions[0].Stage = 25;
    });
    Driver.Login = "operator";
    ASSERT_TRUE(Run());
    TFMain* main = Module->MainForm();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Driver.NoticesClosed, 0);   // no message board for staff
    EXPECT_TRUE(main->panForMacler->isVisible());
    EXPECT_TRUE(main->panForMacler->pnActSession->isEnabled());
    // The element type is spelled out because the list mixes widget classes, from which no common
    // type can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{main->panForMacler->pnCloseSession, main->panForMacler->btnSetPeriod, main->panForMacler->btnSetTradeTime,
                                                      main->panForMacler->btnStartPeriod, main->panForMacler->btnPausePeriod, main->panForMacler->btnStopPeriod,
                                                      main->panForMacler->cbPeriods})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // isHidden() looks at the label's own state, whereas a false isVisible() could also come from
    // a hidden parent.
    EXPECT_TRUE(main->lbCaptionViewer->isHidden());
}

// A cancelled login differs from the failures above: the start-up ends without a window and also
// without a box, and the session list is not requested.
TEST_F(StartupTest, CancelledLoginEndsWithoutFurtherMessages)
{
    Driver.Login.clear();   // the user cancels the login dialog
    EXPECT_FALSE(Run());
    EXPECT_EQ(Module->MainForm(), nullptr);
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_TRUE(Fake.CallsOf("GetSessions").isEmpty());
}

} // namespace
