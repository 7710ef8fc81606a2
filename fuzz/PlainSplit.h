#pragma once
// The record text read the plain way, for the targets to hold the readers against: records
// split at "#" (nothing after the last "#" is no record), items at U+007F, a name the text
// before an item's first "=", found without regard to case, the first item of a name wins.
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <optional>

namespace plain {

inline void Check(bool ok)
{
    if (!ok)
        abort();
}

inline QStringList Records(const QString& text)
{
    QStringList records = text.split(u'#');
    if (records.last().isEmpty())
        records.removeLast();
    return records;
}

inline std::optional<QString> Find(const QString& record, QStringView name, bool single = false)
{
    QString items = record;
    if (single)
        items.replace(u'#', QChar(0x7F));
    for (const QString& item : items.split(QChar(0x7F))) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq >= 0 && QStringView(item).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return item.mid(eq + 1);
    }
    return std::nullopt;
}

inline QString Field(const QString& record, QStringView name, bool single = false)
{
    return Find(record, name, single).value_or(QString());
}

// The first line of a target's input is a number (a FindCount, a page size), the rest the text.
inline int LeadingNumber(QString& text, int fallback)
{
    const qsizetype nl = text.indexOf(u'\n');
    if (nl < 0)
        return fallback;
    bool ok = false;
    const int n = QStringView(text).left(nl).toInt(&ok);
    text.remove(0, nl + 1);
    return ok ? n : fallback;
}

} // namespace plain
