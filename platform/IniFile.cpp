#include "platform/IniFile.h"

#include "platform/Formats.h"

#include <QFile>
#include <QStringDecoder>

namespace {

QString DecodeSettingsText(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Files written by the old tools are in the ANSI code page.
    QStringDecoder ansi("windows-1251");
    if (ansi.isValid())
        return ansi.decode(bytes);
    return QString::fromLatin1(bytes);
}

QString Unquote(const QString& value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TIniFile::TIniFile(const QString& fileName) : FFileName(fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.read(MaxFileSize + 1);
    if (bytes.size() > MaxFileSize) {
        // Only whole lines of the first part count.
        bytes.truncate(MaxFileSize);
        const qsizetype lastBreak = bytes.lastIndexOf('\n');
        bytes.truncate(lastBreak < 0 ? 0 : lastBreak);
    }
    Parse(DecodeSettingsText(bytes));
}

void TIniFile::Parse(const QString& text)
{
    TSection* current = nullptr;
    const QStringList lines = text.split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            current = nullptr;
            for (TSection& s : FSections)
                if (SameName(s.Name, name))
                    current = &s;
            if (!current) {
                FSections.append(TSection{name, {}});
                current = &FSections.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        current->Entries.append(TEntry{key, Unquote(line.mid(eq + 1).trimmed())});
    }
}

const TIniFile::TSection* TIniFile::FindSection(const QString& section) const
{
    const QString name = section.trimmed();
    for (const TSection& s : FSections)
        if (SameName(s.Name, name))
            return &s;
    return nullptr;
}

const TIniFile::TEntry* TIniFile::FindEntry(const QString& section, const QString& ident) const
{
    const TSection* s = FindSection(section);
    if (!s)
        return nullptr;
    const QString key = ident.trimmed();
    for (const TEntry& e : s->Entries)
        if (SameName(e.Key, key))
            return &e;
    return nullptr;
}

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& def) const
{
    const TEntry* e = FindEntry(section, ident);
    return e ? e->Value : def;
}

int TIniFile::ReadInteger(const QString& section, const QString& ident, int def) const
{
    const TEntry* e = FindEntry(section, ident);
    return e ? StrToIntDef(e->Value, def) : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& ident, bool def) const
{
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const QString& section) const
{
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& ident) const
{
    return FindEntry(section, ident) != nullptr;
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (const TSection& s : FSections)
        names << s.Name;
    return names;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const TSection* s = FindSection(section))
        for (const TEntry& e : s->Entries)
            if (!keys.contains(e.Key, Qt::CaseInsensitive))
                keys << e.Key;
    return keys;
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    QStringList lines;
    for (const QString& key : ReadSection(section))
        lines << key + u'=' + ReadString(section, key, QString());
    return lines;
}
