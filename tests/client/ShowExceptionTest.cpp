// The messages for exception texts, and how the main window shows them: the status line,
// one box at a time, the registration refusal that stops polling.
#include "client/window/UMain.h"
#include "client/window/UMainStatus.h"
#include "client/startup/UModule.h"
#include "platform/MessageBox.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Tests in two layers how an exception text becomes a user message: a table calls
// ChooseExceptionMessage directly, and the fixture tests call ShowException on a window and watch
// its status line, boxes and stop requests. Both compare with these literals, so a wording changed
// in the client has to be changed here too.
const QString NotFound = QStringLiteral("Сервер не найден");
const QString TimedOut = QStringLiteral("Превышено время ожидания ответа от сервера");
const QString Activation = QStringLiteral("Процедура активации сессии займет еще некоторое время.\n\r"
                                          "По окончании процедуры вы получите сообщение.");
const QString Unavailable = QStringLiteral("Сервер временно недоступен");
const QString ConnectFailed = QStringLiteral("Ошибка подключения к серверу");
const QString Overloaded = QStringLiteral("Сервер временно перегружен. Пожалуйста, повторите операцию позже");
const QString NotRegistered = QStringLiteral("Вы не зарегистрированы! Пожалуйста зарегистрируйтесь");

// Some rows hold two matching fragments to pin which rule wins: 404 beats both 503 and "text/xml",
// and a timeout beats 503, so "Connection Timeout (503)" gives TimedOut, not Unavailable.
TEST(ChooseExceptionMessage, RulesInOrder)
{
    struct TCase {
        const char* Text;
        int Stage, Role;
        QString Message;
        bool Box, Stop;
    };
    // Marks the rows where no rule matches: the loop then expects the exception's own text back,
    // which for the empty row is an empty message.
    const QString kept = QStringLiteral("<kept>");
    // The time-out rows vary stage and role: Activation needs stage 14 together with role 3 or 4,
    // so (14, 1), (14, 5) and (15, 4) fall back to TimedOut.
    const TCase cases[] = {
        {"(404) Not Found", 15, 1, NotFound, true, false},
        {"(404) Not Found after (503) Service Unavailable", 15, 1, NotFound, true, false},
        {"404: SOAP expects \"text/xml\"", 15, 1, NotFound, true, false},
        {"Operation time-out after 60000 ms", 15, 1, TimedOut, true, false},
        {"Истек таймаут ответа", 15, 1, TimedOut, true, false},
        {"Connection Timeout (503)", 15, 1, TimedOut, true, false},
        {"socket timeout", 15, 1, TimedOut, true, false},
        {"time-out", 14, 3, Activation, true, false},
        {"time-out", 14, 4, Activation, true, false},
        {"time-out", 14, 1, TimedOut, true, false},
        {"time-out", 14, 5, TimedOut, true, false},
        {"time-out", 15, 4, TimedOut, true, false},
        {"Time-Out", 15, 1, kept, true, false},   // "time-out" is case-sensitive
        {"(503) Service Unavailable", 15, 1, Unavailable, true, false},
        {"Access violation in module EnVarnelSrv.dll", 15, 1, ConnectFailed, true, false},
        {"SOAP expects \"text/xml\", got \"text/html\"", 15, 1, Overloaded, false, false},
        {"Вы не зарегистрированы в системе", 15, 1, NotRegistered, true, true},
        {"Text/XML", 15, 1, kept, true, false},
        {"envarnelsrv.dll", 15, 1, kept, true, false},
        {"Ошибка базы данных", 15, 1, kept, true, false},
        {"", 15, 1, kept, true, false},
    };
    for (const TCase& c : cases) {
        const QString text = QString::fromUtf8(c.Text);
        const TExceptionMessage m = ChooseExceptionMessage(text, c.Stage, c.Role);
        const QString expected = c.Message == kept ? text : c.Message;
        EXPECT_EQ(m.Message, expected) << c.Text << " stage " << c.Stage << " role " << c.Role;
        EXPECT_EQ(m.AllowBox, c.Box) << c.Text;
        EXPECT_EQ(m.StopPolling, c.Stop) << c.Text;
    }
}

// A main window that records the timer stops it is asked for.
class TTestMain : public TFMain {
public:
    QList<bool> Stops;
    // Stores the flag of each request and does not call the base method, so an empty list means
    // that no stop was asked for.
    void StopTimers(bool bStopAll) override { Stops.append(bStopAll); }
};

// Members are built in declaration order and destroyed in reverse, so the data module exists
// before the window and outlives it.
class ShowException : public ::testing::Test {
protected:
    TClientDataModule Module;
    TTestMain Main;
    TMessageBoxAnswerer Boxes;

    // The tests read bShowing from Module, which is meaningful only if the global pointer refers
    // to that same object.
    void SetUp() override { ASSERT_EQ(ClientDataModule, &Module); }
    QString Status() const { return Main.lblCurrentState->text(); }
};

TEST_F(ShowException, ShowsTheMessageInTheStatusLineAndOneInformationBox)
{
    bool showingDuringBox = false;
    QString statusDuringBox;
    // The flag and the label are copied while the box is open, because bShowing is false again
    // once ShowException returns.
    Boxes.SetOnShow([&](const TMessageBoxRecord&) {
        showingDuringBox = Module.bShowing;
        statusDuringBox = Status();
    });
    Main.ShowException(QStringLiteral("(404) Not Found"));

    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, NotFound);
    EXPECT_EQ(Boxes.Last().Caption, "Varnelgrove");
    EXPECT_EQ(Boxes.Last().Type, mtInformation);
    EXPECT_EQ(Boxes.Last().Buttons, mbOK);
    EXPECT_TRUE(showingDuringBox);
    EXPECT_EQ(statusDuringBox, NotFound);
    EXPECT_FALSE(Module.bShowing);
    EXPECT_EQ(Status(), NotFound);
    // An exception text may contain angle brackets, and a QLabel left on automatic detection could
    // render it as markup.
    EXPECT_EQ(Main.lblCurrentState->textFormat(), Qt::PlainText);
    EXPECT_TRUE(Main.Stops.isEmpty());
    EXPECT_FALSE(Main.Session.FatalStop);
}

TEST_F(ShowException, TextXmlGoesToTheStatusLineOnly)
{
    Main.ShowException(QStringLiteral("SOAP expects \"text/xml\""));
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(Status(), Overloaded);
}

TEST_F(ShowException, SecondExceptionWhileTheBoxIsOpenReplacesTheStatusOnly)
{
    // The nested call finds the first box still open: it may write to the status line but must not
    // open a second box.
    Boxes.SetOnShow([&](const TMessageBoxRecord&) {
        // A timer tick that fails while the first box runs its loop.
        Main.ShowException(QStringLiteral("(503) Service Unavailable"));
    });
    Main.ShowException(QStringLiteral("(404) Not Found"));

    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, NotFound);
    // The later text stays, so the outer call must not write its own message again after its box
    // closes.
    EXPECT_EQ(Status(), Unavailable);
    EXPECT_FALSE(Module.bShowing);

    // Once the box is closed the next exception shows its box again.
    Boxes.SetOnShow({});
    Main.ShowException(QStringLiteral("Ошибка"));
    EXPECT_EQ(Boxes.Count(), 2);
}

TEST_F(ShowException, RegistrationRefusalStopsPollingForGoodBeforeTheBox)
{
    bool stoppedBeforeBox = false;
    // Both conditions are sampled inside the box, since a box runs its own loop and a timer still
    // active could poll again meanwhile.
    Boxes.SetOnShow([&](const TMessageBoxRecord&) { stoppedBeforeBox = Main.Session.FatalStop && !Main.Stops.isEmpty(); });
    Main.ShowException(QStringLiteral("Вы не зарегистрированы в торговой системе"));

    EXPECT_TRUE(stoppedBeforeBox);
    EXPECT_TRUE(Main.Session.FatalStop);
    EXPECT_EQ(Main.Stops, QList<bool>{true});
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, NotRegistered);
}

TEST_F(ShowException, ActivationTextFollowsTheWindowsStageAndRole)
{
    Main.Session.SessionStage = 14;
    Main.Session.UserRole = 4;
    Main.ShowException(QStringLiteral("Operation time-out"));
    // Just the role changes between the two calls, which shows that the window's values are read
    // at each call: role 4 gives Activation, role 2 gives TimedOut.
    Main.Session.UserRole = 2;
    Main.ShowException(QStringLiteral("Operation time-out"));
    ASSERT_EQ(Boxes.Count(), 2);
    EXPECT_EQ(Boxes.Boxes()[0].Text, Activation);
    EXPECT_EQ(Boxes.Boxes()[1].Text, TimedOut);
}

} // namespace
