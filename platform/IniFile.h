#pragma once
// Read-only settings file with the old .ini semantics: "[section]" lines, "key=value" lines,
// sections and keys compared without regard to case, no escapes, ";" starts a comment line.
// A value is the text after the first "=", trimmed; a value enclosed in matching double or
// single quotes loses them. The first occurrence of a key wins (also when a section appears
// twice: the sections are read as one, in file order). Lines without "=" and lines before the
// first section are ignored. The text is UTF-8 when it is valid UTF-8 (with or without BOM),
// else Windows-1251. A missing or unreadable file reads as empty; only the first 1 MiB of a
// file is read.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);
    // The same reading of a file's bytes (as the first MaxFileSize bytes of a file are read).
    static TIniFile FromBytes(const QByteArray& bytes);

    const QString& FileName() const { return FFileName; }

    QString ReadString(const QString& section, const QString& ident, const QString& def) const;
    // The value as written (trimmed), its quotes kept.
    QString ReadRawString(const QString& section, const QString& ident, const QString& def) const;
    // Decimal or hexadecimal ("0x1F", "$1F"); text that is no integer gives the default.
    int ReadInteger(const QString& section, const QString& ident, int def) const;
    // As an integer: 0 false, any other integer true, no integer -> the default.
    bool ReadBool(const QString& section, const QString& ident, bool def) const;

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;
    QStringList ReadSections() const;                        // names as written, first spelling
    QStringList ReadSection(const QString& section) const;       // keys as written, first occurrences
    QStringList ReadSectionValues(const QString& section) const; // "key=value" lines

    static constexpr qint64 MaxFileSize = 1024 * 1024;

private:
    struct TEntry {
        QString Key;
        QString Raw;   // trimmed, quotes kept
    };
    struct TSection {
        QString Name;
        QList<TEntry> Entries;
    };
    TIniFile() = default;
    void Load(QByteArray bytes);
    const TSection* FindSection(const QString& section) const;
    const TEntry* FindEntry(const QString& section, const QString& ident) const;
    void Parse(const QString& text);

    QString FFileName;
    QList<TSection> FSections;
    QHash<QString, qsizetype> FSectionIndex;   // case-folded name -> FSections index
};
