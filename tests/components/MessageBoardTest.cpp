// The message board against the fake exchange: the waiting window, the notices window
// and the error box.
#include "components/krxBackgroundFm.h"
#include "components/krxMessageBoard.h"
#include "components/krxMessageBoardFm.h"
#include "components/krxWorkerThread.h"
#include "fakes/exchange/FakeExchange.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Watches for the notices window while a modal loop runs, notes what it showed and closes
// it with its button.
class TNoticesWatcher {
public:
    // Execute blocks in a modal loop, so the window is looked for from a timer, whose ticks are
    // still delivered inside that nested loop.
    TNoticesWatcher()
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* form = qobject_cast<TfmMessageBoard*>(w);
                if (!form || !form->isVisible())
                    continue;
                // Counted once per tick that finds the window visible. The click below closes it,
                // so a single window gives 1, and a second window in the same test would give 2.
                ++Shown;
                Text = form->memNotices->toPlainText();
                Title = form->windowTitle();
                ReadOnly = form->memNotices->isReadOnly();
                Size = form->size();
                // Comes last because closing lets the modal loop end. Everything the test wants to
                // know has to be copied out of the form before that.
                form->btnClose->click();
            }
        });
        FTimer.start();
    }

    int Shown = 0;
    QString Text, Title;
    bool ReadOnly = false;
    QSize Size;

private:
    QTimer FTimer;
};

class MessageBoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fake.Start();
        Board.SoftwareID = "{SOFT-ID}";
        Board.URL = " " + Fake.BoardAddress() + " "; // the address is trimmed
    }
    // Worker threads are waited for before the fake stops, so a request still under way does not
    // lose its server halfway.
    void TearDown() override
    {
        TWorkerThread::WaitForAll();
        Fake.Stop();
    }

    // The watcher's timer already runs when SetUp begins. Members are destroyed in reverse order,
    // so the watcher and the box answerer go before the board and the fake.
    fake::TFakeExchange Fake;
    TMessageBoard Board;
    TMessageBoxAnswerer Boxes;
    TNoticesWatcher Watcher;
};

// Execute returns false even though the notices were shown. Success is therefore read from the
// empty ErrorMessage, the absence of boxes and the one window seen.
TEST_F(MessageBoardTest, ParagraphsAreShownWithAnEmptyLineBetweenThem)
{
    Fake.EditModel([](fake::TFakeModel& m) { m.Notices = "Торги 1 мая.\n<b>Не</b> работаем 2 мая."; });
    EXPECT_FALSE(Board.Execute());
    EXPECT_EQ(Board.ErrorMessage(), "");
    EXPECT_EQ(Boxes.Count(), 0);
    ASSERT_EQ(Watcher.Shown, 1);
    // The single line break in the model becomes two in the window, and the b tags stay visible as
    // characters, so notices are shown as plain text and not as markup.
    EXPECT_EQ(Watcher.Text, "Торги 1 мая.\n\n<b>Не</b> работаем 2 мая.");
    EXPECT_EQ(Watcher.Title, "Доска объявлений");
    EXPECT_TRUE(Watcher.ReadOnly);
    EXPECT_EQ(Watcher.Size, QSize(480, 360));

    const QList<fake::TCall> calls = Fake.CallsOf("GetNotices");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].Prefix, "/board");
    EXPECT_EQ(calls[0].SoapAction, "\"urn:KORXInfoIntf-IKORXInfo#GetNotices\"");
    ASSERT_NE(calls[0].Message.Part("Request"), nullptr);
    EXPECT_EQ(calls[0].Message.Part("Request")->AsString(), "{SOFT-ID}");
}

// Spaces, line breaks and a tab alone count as no notices. The request is still made once and its
// reply is dropped without a window or a box.
TEST_F(MessageBoardTest, BlankNoticesShowNoWindow)
{
    Fake.EditModel([](fake::TFakeModel& m) { m.Notices = " \n  \t"; });
    EXPECT_FALSE(Board.Execute());
    EXPECT_EQ(Fake.CallsOf("GetNotices").size(), 1);
    EXPECT_EQ(Watcher.Shown, 0);
    EXPECT_EQ(Boxes.Count(), 0);
}

// One board serves all four cases, so a failure must not affect the next run. Boxes are cleared
// per case to keep the expected count at 1, while the notices window is checked once after the
// loop.
TEST_F(MessageBoardTest, FailuresAreShownOnceInABoxWithTheCaption)
{
    struct Case {
        const char* Name;
        fake::TScriptedReply Reply;
        QString Text;
    } cases[] = {
        {"refusal", fake::TScriptedReply::Result(false, {}, 0, "Доступ запрещён"), "Доступ запрещён"},
        {"HTTP 404", fake::TScriptedReply::HttpStatus(404), "(404) Ресурс не найден"},
        {"HTTP 400", fake::TScriptedReply::HttpStatus(400), "(400) Плохой запрос"},
        {"fault", fake::TScriptedReply::Fault("Внутренний сбой"), "Внутренний сбой"},
    };
    Board.Caption = "Объявления";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Boxes.Clear();
        Fake.ScriptNext(fake::TService::MessageBoard, "GetNotices", c.Reply);
        EXPECT_FALSE(Board.Execute());
        ASSERT_EQ(Boxes.Count(), 1);
        EXPECT_EQ(Boxes.Last().Text, c.Text);
        EXPECT_EQ(Boxes.Last().Caption, "Объявления");
        EXPECT_EQ(Boxes.Last().Type, mtCustom);
        EXPECT_EQ(Boxes.Last().Buttons, mbOK);
    }
    EXPECT_EQ(Watcher.Shown, 0);
}

// The reply is held back for 500 ms and the attempt to close comes after 100 ms, so the waiting
// window is still up when Escape and close() are tried on it.
TEST_F(MessageBoardTest, WaitingWindowCannotBeClosedWhileTheRequestRuns)
{
    Fake.EditModel([](fake::TFakeModel& m) { m.Notices = "Торги 1 мая."; });
    Fake.ScriptNext(fake::TService::MessageBoard, "GetNotices", fake::TScriptedReply::Default().WithDelay(500));
    int tried = 0;
    bool stayedOpen = true;
    QTimer::singleShot(100, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* form = qobject_cast<TfmBackground*>(w);
            if (!form || !form->isVisible())
                continue;
            ++tried;
            QTest::keyClick(form, Qt::Key_Escape);
            form->close();
            stayedOpen = stayedOpen && form->isVisible();
        }
    });
    EXPECT_FALSE(Board.Execute());
    // Guards the next check: stayedOpen starts as true and would pass even if no waiting window
    // had been found.
    EXPECT_EQ(tried, 1);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Watcher.Shown, 1); // the request still ended the window with its notices
    EXPECT_EQ(Watcher.Text, "Торги 1 мая.");
}

// The address is checked before the identifier: with both empty the address is reported, and once
// it is set the identifier is. These errors go to ErrorMessage alone, with no box and no call to
// the server, unlike failures of the request itself.
TEST_F(MessageBoardTest, MissingAddressOrIdentifierShowsNothing)
{
    Board.URL.clear();
    Board.SoftwareID.clear();
    EXPECT_FALSE(Board.Execute());
    EXPECT_EQ(Board.ErrorMessage(), "Не задан путь подключения");

    Board.URL = Fake.BoardAddress();
    EXPECT_FALSE(Board.Execute());
    EXPECT_EQ(Board.ErrorMessage(), "Не задан идентификатор приложения");

    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(Watcher.Shown, 0);
    EXPECT_TRUE(Fake.Calls().isEmpty());
}

// SetAbout leaves the banner as it was. No server is needed, so this test does without the
// fixture.
TEST(MessageBoardParts, WritingTheBannerKeepsIt)
{
    TMessageBoard board;
    board.SetAbout("something else");
    EXPECT_EQ(board.About(), "KORX MessageBoard v1.01");
    EXPECT_EQ(board.Caption, "Доска объявлений");
}

} // namespace

namespace {

// The reply carries a text in Response but no "return" part. That text must not be shown as
// notices; the box names the operation and the missing value instead.
TEST_F(MessageBoardTest, ReplyWithoutReturnIsAnErrorNotARefusal)
{
    Fake.ScriptNext(fake::TService::MessageBoard, "GetNotices",
                    fake::TScriptedReply::Exactly({TSoapNode::String("Response", "Торги 1 мая.")}));
    EXPECT_FALSE(Board.Execute());
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, "Ответ сервера на запрос GetNotices не содержит значения \"return\"");
    EXPECT_EQ(Watcher.Shown, 0);
}

} // namespace
