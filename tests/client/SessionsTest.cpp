// The session choice: the service's list in the combo box, one session taken at once, the
// dialog's buttons, and the failures that offer nothing.
#include "tests/client/MainWindowFixture.h"

#include "client/window/UMain.h"
#include "client/startup/UModule.h"
#include "client/startup/USessions.h"
#include "components/krxPathLoader.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/FakeSection.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The main window's fixture stopped one step earlier, with no session taken, so that the dialog
// has something to do.
class SessionsTest : public MainWindowFixture {
protected:
    // Set in the constructor because GoogleTest runs it before SetUp; the base fixture's SetUp can
    // then already go by the flag.
    SessionsTest() { SessionChosen = false; }
};

TEST_F(SessionsTest, SeveralSessionsWaitForTheChoice)
{
    // Adds a third session to the two the section starts with. It has to happen before Init, which
    // fetches the list.
    Section->Edit([](fake::TFakeSectionData& d) {
        d.Sessions.append({21, 1, 3, "Сессия № 21. Внеочередная", 14});
    });
    TFSessions dialog(*Main);
    EXPECT_EQ(dialog.windowTitle(), "Выбор торговой сессии");
    // Init returns the number of sessions offered. With more than one it fills the box and takes
    // none.
    ASSERT_EQ(dialog.Init(), 3);
    EXPECT_EQ(Main->Session.SessionId, -1);   // nothing taken yet
    EXPECT_EQ(Main->Session.StartupStep, 0);
    EXPECT_EQ(dialog.cbSessions->count(), 3);
    EXPECT_EQ(dialog.cbSessions->currentIndex(), 0);
    // The session's id travels as the data of the combo box item, in the same order as Sessions().
    EXPECT_EQ(dialog.cbSessions->itemData(2).toInt(), 21);
    EXPECT_EQ(dialog.Sessions().at(2).SessionType, 3);
    EXPECT_TRUE(dialog.btnOK->isDefault());
    EXPECT_EQ(dialog.btnOK->text(), " Выбрать ");

    const QList<fake::TCall> calls = Fake.CallsOf("GetSessions");
    ASSERT_EQ(calls.size(), 1);
    // The request is made from the section and the market type. The account is the key sent in the
    // header.
    EXPECT_EQ(calls[0].Request, QString("ID_SECTION=2") + QChar(0x7F) + "ID_TYPE_MARKET=1#");
    EXPECT_EQ(calls[0].Account, "KEY");

    dialog.cbSessions->setCurrentIndex(2);
    // The dialog isn't run with exec(); the click is handled at once, and result() then tells how
    // it was closed.
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Main->Session.SessionId, 21);
    EXPECT_EQ(Main->Session.MarketTypeId, 1);
    EXPECT_EQ(Main->Session.SessionName, "Сессия № 21. Внеочередная");
    // Taking a session moves the start-up from step 0 to step 2, together with the id, market type
    // and name.
    EXPECT_EQ(Main->Session.StartupStep, 2);
}

TEST_F(SessionsTest, OneSessionIsTakenAtOnce)
{
    Section->Edit([](fake::TFakeSectionData& d) { d.Sessions = {{33, 1, 0, "Сессия № 33", 15}}; });
    TFSessions dialog(*Main);
    EXPECT_EQ(dialog.Init(), 1);
    // Init itself took the session: no button was pressed, yet id, name and step are set as after
    // a choice.
    EXPECT_EQ(Main->Session.SessionId, 33);
    EXPECT_EQ(Main->Session.SessionName, "Сессия № 33");
    EXPECT_EQ(Main->Session.StartupStep, 2);
    EXPECT_EQ(dialog.cbSessions->currentText(), "Сессия № 33");
}

TEST_F(SessionsTest, CancelTakesNothing)
{
    TFSessions dialog(*Main);
    ASSERT_EQ(dialog.Init(), 2);
    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Init had offered two sessions, but the id stays at -1, so merely filling the box leaves the
    // window's session alone.
    EXPECT_EQ(Main->Session.SessionId, -1);
}

TEST_F(SessionsTest, NothingOfferedOnFailure)
{
    // No section yet: nothing is sent.
    Main->Session.SectionId = -1;
    EXPECT_EQ(TFSessions(*Main).Init(), 0);
    EXPECT_TRUE(Fake.CallsOf("GetSessions").isEmpty());
    // Restored because the cases below must get as far as the service.
    Main->Session.SectionId = 2;

    // A refusal shows nothing.
    Fake.ScriptNext(fake::TService::Trading, "GetSessions", fake::TScriptedReply::Result(false, "Нет доступа", 3));
    // The refusal looks the same to the caller as an empty list: 0 sessions, and its text isn't
    // shown.
    EXPECT_EQ(TFSessions(*Main).Init(), 0);
    EXPECT_EQ(Boxes.Count(), 0);

    // An exception goes to the main window's message.
    Fake.ScriptNext(fake::TService::Trading, "GetSessions", fake::TScriptedReply::Fault("Ошибка базы данных"));
    EXPECT_EQ(TFSessions(*Main).Init(), 0);
    // The refusal before left the count at 0, so this one box comes from the fault.
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, "Ошибка базы данных");

    // An empty list.
    Section->Edit([](fake::TFakeSectionData& d) { d.Sessions.clear(); });
    // Nothing is scripted here: the fake answers from its section data, and a successful reply
    // without sessions also gives 0.
    EXPECT_EQ(TFSessions(*Main).Init(), 0);
}

} // namespace
