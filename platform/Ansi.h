#pragma once
// The system's single-byte ("ANSI") code page of the original platform: Windows-1251, fixed.
#include <QByteArray>
#include <QString>

// What becomes of a character the code page lacks.
enum class TAnsiUnmappable {
    Question, // "?", as the Windows conversion writes it (U+001A itself stays 0x1A)
    Keep,     // the converter's own mark, SUB (0x1A)
};

// The text's bytes in the code page, one byte per character.
QByteArray AnsiBytes(const QString& text, TAnsiUnmappable unmappable = TAnsiUnmappable::Question);
// The text as it reads after a trip through the code page: a character it lacks is "?".
QString ThroughAnsi(const QString& text);
