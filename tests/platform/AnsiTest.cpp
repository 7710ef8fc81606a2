#include "platform/Ansi.h"

#include <gtest/gtest.h>

TEST(AnsiTest, EachModeWritesTheMissingCharacterItsWay)
{
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString loneHigh = QString(QChar(0xD83D));
    const struct {
        QString Text;
        QByteArray Question, Keep;
    } rows[] = {
        {"Ёжик", "\xA8\xE6\xE8\xEA", "\xA8\xE6\xE8\xEA"},
        {"aü中€" + smile, "a??\x88?", "a\x1A\x1A\x88\x1A"},
        // A SUB of the text stays one; a missing character beside it is still "?".
        {QString(QChar(0x1A)) + "ü", "\x1A?", "\x1A\x1A"},
        // A lone surrogate is one missing character, and the next one is kept.
        {loneHigh + "Я", "?\xDF", "\x1A\xDF"},
        {"", "", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(AnsiBytes(row.Text), row.Question) << row.Text.toStdString();
        EXPECT_EQ(AnsiBytes(row.Text, TAnsiUnmappable::Keep), row.Keep) << row.Text.toStdString();
    }
    EXPECT_EQ(ThroughAnsi("пароль€ü"), "пароль€?");
}
