#include "platform/DelimitedText.h"

namespace {

bool IsBlank(QChar c)
{
    return c.unicode() <= u' ';
}

} // namespace

QStringList SplitDelimitedText(const QString& text, QChar delimiter)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype p = 0;
    auto skipBlanks = [&] {
        while (p < n && IsBlank(text.at(p)))
            ++p;
    };
    skipBlanks();
    // Each pass consumes at least one character: text[p] is no blank here, so it opens a
    // quoted item, starts a plain one, or is the delimiter that the pass steps over.
    while (p < n) {
        QString item;
        if (text.at(p) == u'"') {
            ++p;
            while (p < n) {
                if (text.at(p) == u'"') {
                    if (p + 1 < n && text.at(p + 1) == u'"') {
                        item += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text.at(p++);
            }
        } else {
            const qsizetype from = p;
            while (p < n && !IsBlank(text.at(p)) && text.at(p) != delimiter)
                ++p;
            item = text.mid(from, p - from);
        }
        items.append(item);
        skipBlanks();
        if (p < n && text.at(p) == delimiter) {
            if (p + 1 == n)
                items.append(QString());
            ++p;
            skipBlanks();
        }
    }
    return items;
}
