#pragma once
// The delimited-text reading of the old string lists (a comma list, the settings' address
// list): items end at the delimiter and also at every character up to U+0020 (blanks,
// control characters, U+0000 too) outside double quotes; a double-quoted item stays whole
// ("" inside it is one quote, an unclosed quote runs to the end); blanks around items are
// dropped; a delimiter at the very end adds an empty item.
#include <QString>
#include <QStringList>

QStringList SplitDelimitedText(const QString& text, QChar delimiter);
