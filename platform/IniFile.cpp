/*
 * Turns the bytes of a settings file into an ordered list of sections and answers lookups in it.
 * Both the file constructor and FromBytes go through Load, which cuts the bytes to the size limit,
 * decodes them and hands the text to Parse. Parse fills FSections in file order, and FSectionIndex
 * with positions in that list, which stay right when the list grows. The readers find their entry
 * through FindSection and FindEntry; quotes stay in the stored value and are taken off only while
 * reading.
 */
#include "platform/IniFile.h"

#include "platform/Formats.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

namespace {

QString DecodeSettingsText(QByteArray bytes)
{
    // A byte order mark settles the encoding: the ANSI fallback below is then not tried, even if
    // the rest holds invalid sequences.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // The error state is known only after decode has run. One invalid sequence sends the whole
    // text to the fallback, not just the bad bytes.
    if (!utf8.hasError())
        return text;
    // Files written by the old tools are in the ANSI code page.
    QStringDecoder ansi("windows-1251");
    // The decoder is valid only where Qt has a codec of this name. Latin-1 gives one character per
    // byte, so ASCII names and numbers still read.
    if (ansi.isValid())
        return ansi.decode(bytes);
    return QString::fromLatin1(bytes);
}

QString Unquote(const QString& value)
{
    // A lone quote is its own first and last character; the length test keeps it as a value. Only
    // one pair is removed.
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

QString FoldedName(const QString& name)
{
    return name.toCaseFolded();
}

} // namespace

TIniFile::TIniFile(const QString& fileName) : FFileName(fileName)
{
    QFile file(fileName);
    // One byte beyond the limit lets Load tell a file of exactly MaxFileSize, which is kept whole,
    // from a longer one.
    if (file.open(QIODevice::ReadOnly))
        Load(file.read(MaxFileSize + 1));
}

TIniFile TIniFile::FromBytes(const QByteArray& bytes)
{
    TIniFile ini;
    ini.Load(bytes.left(MaxFileSize + 1));
    return ini;
}

void TIniFile::Load(QByteArray bytes)
{
    if (bytes.size() > MaxFileSize) {
        // Only whole lines of the first part count.
        bytes.truncate(MaxFileSize);
        const qsizetype lastBreak = bytes.lastIndexOf('\n');
        // Cutting at a line break keeps a value such as 1250 from reading as 12, and never splits
        // a UTF-8 character. Without any break nothing is kept.
        bytes.truncate(lastBreak < 0 ? 0 : lastBreak);
    }
    Parse(DecodeSettingsText(bytes));
}

void TIniFile::Parse(const QString& text)
{
    TSection* current = nullptr;
    const QStringList lines = text.split(u'\n');
    for (const QString& raw : lines) {
        // Trimming also removes the "\r" that splitting at "\n" leaves on Windows lines.
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // For "[Main]" close is 5, so four characters from position 1 are taken. Without "]"
            // the length -1 takes the rest of the line; text after "]" is ignored.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            // A section written twice reads as one; the index keeps the header lookup linear.
            const QString folded = FoldedName(name);
            auto it = FSectionIndex.constFind(folded);
            if (it == FSectionIndex.cend()) {
                it = FSectionIndex.insert(folded, FSections.size());
                FSections.append(TSection{name, {}});
            }
            // Taken after the append, which may move the sections. Entry lines do not grow
            // FSections, so the pointer holds until the next header.
            current = &FSections[it.value()];
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        // Only the first "=" splits: "a=b=c" gives key "a" and value "b=c". Repeated keys are all
        // stored; the readers pick the first.
        current->Entries.append(TEntry{key, line.mid(eq + 1).trimmed()});
    }
}

const TIniFile::TSection* TIniFile::FindSection(const QString& section) const
{
    const auto it = FSectionIndex.constFind(FoldedName(section.trimmed()));
    return it == FSectionIndex.cend() ? nullptr : &FSections[it.value()];
}

const TIniFile::TEntry* TIniFile::FindEntry(const QString& section, const QString& ident) const
{
    const TSection* s = FindSection(section);
    if (!s)
        return nullptr;
    const QString key = ident.trimmed();
    // The scan runs in file order, which is what makes the first occurrence of a key win.
    for (const TEntry& e : s->Entries)
        if (SameName(e.Key, key))
            return &e;
    return nullptr;
}

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& def) const
{
    const TEntry* e = FindEntry(section, ident);
    return e ? Unquote(e->Raw) : def;
}

QString TIniFile::ReadRawString(const QString& section, const QString& ident, const QString& def) const
{
    const TEntry* e = FindEntry(section, ident);
    return e ? e->Raw : def;
}

int TIniFile::ReadInteger(const QString& section, const QString& ident, int def) const
{
    const TEntry* e = FindEntry(section, ident);
    // Quotes go before the conversion, so a quoted "5" reads as 5.
    return e ? StrToIntDef(Unquote(e->Raw), def) : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& ident, bool def) const
{
    // The default travels as 1 or 0, so a missing key or a text such as "true", which is no
    // integer, comes back as the default.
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
    if (const TSection* s = FindSection(section)) {
        QSet<QString> seen;
        for (const TEntry& e : s->Entries)
            if (!seen.contains(FoldedName(e.Key))) {
                seen.insert(FoldedName(e.Key));
                keys << e.Key;
            }
    }
    return keys;
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    QStringList lines;
    if (const TSection* s = FindSection(section)) {
        // Skipping later repeats keeps each line in step with the value ReadString gives for that
        // key.
        QSet<QString> seen;
        for (const TEntry& e : s->Entries)
            if (!seen.contains(FoldedName(e.Key))) {
                seen.insert(FoldedName(e.Key));
                lines << e.Key + u'=' + Unquote(e.Raw);
            }
    }
    return lines;
}
