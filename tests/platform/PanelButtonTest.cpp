// The looks of the main window's panel buttons under the mouse and the focus.
#include "platform/PanelButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using H = TPanelButton::THighlight;

// sendEvent delivers at once, so the look can be checked on the next line, and neither a real
// pointer nor a visible window is needed.
void Enter(TPanelButton& b)
{
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&b, &e);
}

void Leave(TPanelButton& b)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&b, &e);
}

// Just the event is sent: the button reacts as if the focus moved, but hasFocus does not change.
void Focus(TPanelButton& b, bool in)
{
    QFocusEvent e(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&b, &e);
}

struct Look {
    quint32 back, text;
};

Look LookOf(const TPanelButton& b)
{
    return {b.Color(), b.FontColor()};
}

// EXPECT_EQ uses this to compare both colours at once, and the stream operator to print them in
// hexadecimal when they differ.
bool operator==(Look a, Look b)
{
    return a.back == b.back && a.text == b.text;
}

std::ostream& operator<<(std::ostream& os, Look l)
{
    return os << std::hex << "back 0x" << l.back << " text 0x" << l.text;
}

TEST(PanelButton, EnterAndLeaveLooks)
{
    struct Case {
        H highlight;
        Look rest, enter;
    };
    // Glyph changes the text colour and keeps its background, while the other three swap both.
    const Case cases[] = {
        {H::Grey, {0x909090, 0xFFFFFF}, {0xD4D4D4, 0x454545}},
        {H::Amber, {0x909090, 0xFFFFFF}, {0x73D8F9, 0x363636}},
        {H::AmberDarkText, {0x909090, 0xFFFFFF}, {0x73D8F9, 0x454545}},
        {H::Glyph, {0xC0C0C0, 0x454545}, {0xC0C0C0, 0x73D8F9}},
    };
    for (const Case& c : cases) {
        TPanelButton b("Старт", c.highlight);
        EXPECT_EQ(LookOf(b), c.rest);
        for (int round = 0; round < 3; ++round) {   // back exactly to rest, however often
            Enter(b);
            EXPECT_EQ(LookOf(b), c.enter);
            Leave(b);
            EXPECT_EQ(LookOf(b), c.rest);
        }
    }
}

TEST(PanelButton, DisabledUnderTheMouseLosesTheHighlight)
{
    TPanelButton b("Активировать сессию", H::Amber);
    Enter(b);
    // No Leave event is sent here, so the change to disabled must itself clear the highlight.
    b.setEnabled(false);
    EXPECT_EQ(LookOf(b), (Look{0x909090, 0xFFFFFF}));
}

TEST(PanelButton, FocusStylesOnlyWhereAsked)
{
    TPanelButton withFocus("Применить", H::Grey);
    withFocus.SetFocusStyles(true);
    Focus(withFocus, true);
    EXPECT_EQ(LookOf(withFocus), (Look{0xD4D4D4, 0x454545}));
    // The mouse leaving restores the rest look although the focus stays.
    Enter(withFocus);
    Leave(withFocus);
    EXPECT_EQ(LookOf(withFocus), (Look{0x909090, 0xFFFFFF}));
    // The hover above already cleared the look, so the focus comes in again to give the FocusOut
    // something to undo.
    Focus(withFocus, true);
    Focus(withFocus, false);
    EXPECT_EQ(LookOf(withFocus), (Look{0x909090, 0xFFFFFF}));

    TPanelButton noFocus("Старт", H::Amber);
    Focus(noFocus, true);
    EXPECT_EQ(LookOf(noFocus), (Look{0x909090, 0xFFFFFF}));
}

TEST(PanelButton, DarkerLeaveColourStaysAfterTheFirstHover)
{
    TPanelButton b("Очередь встречных заявок / скрыть", H::Grey);
    // The leave colour does not touch the button at once. It shows from the first Leave on, so the
    // background goes from 0x909090 to 0x808080 after one hover.
    b.SetLeaveColor(0x808080);
    EXPECT_EQ(b.Color(), 0x909090u);
    Enter(b);
    Leave(b);
    EXPECT_EQ(LookOf(b), (Look{0x808080, 0xFFFFFF}));
}

TEST(PanelButton, FocusFirstTakesTheFocusFromAnOpenEditor)
{
    QWidget window;
    auto* editor = new QLineEdit(&window);
    auto* ok = new TPanelButton("Подать заявку", H::Amber, &window);
    ok->SetFocusFirst(true);
    ok->move(0, 40);
    bool editorFinished = false;
    QObject::connect(editor, &QLineEdit::editingFinished, [&] { editorFinished = true; });
    window.show();
    QApplication::setActiveWindow(&window);
    editor->setFocus();
    // Qt gives keyboard focus only in an active window, so the focus checks after Enter depend on
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    editor->setText("1500");
    Enter(*ok);
    EXPECT_TRUE(ok->hasFocus());
    // Taking the focus makes the line edit emit editingFinished, so a typed value is complete
    // before a click arrives.
    EXPECT_TRUE(editorFinished);
    EXPECT_EQ(LookOf(*ok), (Look{0x73D8F9, 0x363636}));
}

TEST(PanelButton, ClicksOnlyWhenEnabledAndReleasedInside)
{
    TPanelButton b("Стоп", H::Amber);
    b.resize(80, 25);
    QSignalSpy clicks(&b, &TPanelButton::clicked);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 1);
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(10, 10));
    // x = 200 lies outside the 80-pixel-wide button, so the press is abandoned and the count stays
    // 1.
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(clicks.count(), 1);
    b.setEnabled(false);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 1);
    Enter(b);   // a disabled panel takes no highlight
    EXPECT_EQ(LookOf(b), (Look{0x909090, 0xFFFFFF}));
}

} // namespace
