// Message boxes: the answerer for tests, and the real box they stand for.
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Checks MessageBox both with and without an answerer. While a TMessageBoxAnswerer is alive it
// records the call and supplies the result: a queued answer, a fixed one given at construction, or
// else the default button. With several alive, the newest takes the calls. When there is none, the
// real box opens and blocks the caller, so ShowAndAct schedules its action before the call. An
// answerer thus has to be gone before the tests of the real box run, which its scope ensures.
TEST(MessageBoxAnswerer, RecordsEachBoxAndAnswersFromTheQueue)
{
    TMessageBoxAnswerer answerer;
    answerer.QueueAnswer(mrYes);
    answerer.QueueAnswer(mrCancel);
    EXPECT_EQ(MessageBox("Снять заявку?", "Заявки", mtConfirmation, mbYesNo, mbNo), mrYes);
    EXPECT_EQ(MessageBox("Зафиксировать?", "Состояние периода", mtConfirmation, mbYesNoCancel, mbYes), mrCancel);
    // Queue empty: the default button, as if Enter was pressed.
    EXPECT_EQ(MessageBox("Завершить программу?", "Завершение работы", mtConfirmation, mbYesNo, mbNo), mrNo);
    ShowMessage("Готово", "Varnelgrove");

    ASSERT_EQ(answerer.Count(), 4);
    const TMessageBoxRecord& first = answerer.Boxes().at(0);
    EXPECT_EQ(first.Caption, "Заявки");
    EXPECT_EQ(first.Text, "Снять заявку?");
    EXPECT_EQ(first.Type, mtConfirmation);
    EXPECT_EQ(first.Buttons, mbYesNo);
    EXPECT_EQ(first.DefaultButton, mbNo);
    EXPECT_EQ(first.Result, mrYes);
    EXPECT_EQ(answerer.Last().Type, mtInformation);
    EXPECT_EQ(answerer.Last().Buttons, mbOK);
    EXPECT_EQ(answerer.Last().Result, mrOk);
    EXPECT_TRUE(answerer.WasShown("Завершить программу?"));
    // WasShown compares the whole text; a matching start is not enough.
    EXPECT_FALSE(answerer.WasShown("Завершить"));
}

TEST(MessageBoxAnswerer, DefaultButtonRuleAndFixedDefaultAnswer)
{
    TMessageBoxAnswerer answerer(mrNo);
    MessageBox("a", "c", mtWarning, mbYesNo, mbOK); // OK is not on the box: the first button
    EXPECT_EQ(answerer.Last().DefaultButton, mbYes);
    EXPECT_EQ(answerer.Last().Result, mrNo);
    MessageBox("b", "c", mtError, mbNone);          // no buttons: OK
    EXPECT_EQ(answerer.Last().Buttons, mbOK);
    EXPECT_EQ(answerer.Last().DefaultButton, mbOK);
}

TEST(MessageBoxAnswerer, NewestAnswererWinsAndOnShowSeesTheBox)
{
    TMessageBoxAnswerer outer(mrYes);
    {
        TMessageBoxAnswerer inner(mrNo);
        QString seen;
        inner.SetOnShow([&](const TMessageBoxRecord& r) {
            seen = r.Text;
            // The test on the text stops the recursion, since the nested box calls this function
            // too. That inner call runs last and leaves seen at nested.
            if (r.Text == "first")
                MessageBox("nested", "c", mtInformation, mbOK); // a box shown while another is answered
        });
        EXPECT_EQ(MessageBox("first", "c", mtConfirmation, mbYesNo), mrNo);
        EXPECT_EQ(inner.Count(), 2);
        EXPECT_EQ(seen, "nested");
    }
    EXPECT_EQ(MessageBox("x", "c", mtConfirmation, mbYesNo), mrYes);
    EXPECT_EQ(outer.Count(), 1);
}

// Without an answerer the real box comes up; this looks at it and presses a key or button.
int ShowAndAct(const QString& text, TMsgDlgButtons buttons, TMsgDlgBtn def, std::function<void(QMessageBox*)> act)
{
    bool acted = false;
    // The timer fires in the event loop that the modal box runs, so it must be set before
    // MessageBox blocks.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves just this lambda; acted then stays false and is reported below.
        ASSERT_NE(box, nullptr);
        acted = true;
        act(box);
    });
    const int r = MessageBox(text, "Заявки", mtConfirmation, buttons, def);
    EXPECT_TRUE(acted);
    return r;
}

TEST(MessageBox, BuildsAPlainTextApplicationModalBox)
{
    const int r = ShowAndAct("<b>Снять</b> заявку?", mbYesNo, mbNo, [](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), "Заявки");
        EXPECT_EQ(box->text(), "<b>Снять</b> заявку?");
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        // Yes is clicked although No is the default, so the result has to come from the button
        // pressed.
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(r, mrYes);
}

TEST(MessageBox, EnterAndEscapeAnswers)
{
    auto key = [](Qt::Key k) { return [k](QMessageBox* box) { QTest::keyClick(box, k); }; };
    EXPECT_EQ(ShowAndAct("q", mbYesNo, mbNo, key(Qt::Key_Return)), mrNo);
    EXPECT_EQ(ShowAndAct("q", mbYesNoCancel, mbYes, key(Qt::Key_Escape)), mrCancel);
    // Without a Cancel button Escape answers No, even with Yes as the default.
    EXPECT_EQ(ShowAndAct("q", mbYesNo, mbYes, key(Qt::Key_Escape)), mrNo);
}

} // namespace
