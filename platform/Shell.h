#pragma once
// Opening a file with the program the desktop associates with its type. Tests install a
// TShellRecorder, which records each file instead of opening it.
#include <QString>
#include <QStringList>

// The desktop entry the desktop opens a MIME type with ("firefox-esr.desktop" for text/html),
// asked of xdg-mime; empty when there is none, xdg-mime is missing or takes too long.
QString XdgMimeDefault(const QString& mimeType);

// The desktop entry that opens files of the file's type ("libreoffice-calc.desktop"), asked
// of xdg-mime for the type its name gives; empty when the desktop has none or xdg-mime is
// missing.
QString DefaultProgramFor(const QString& path);

// Opens the file with the desktop's default program; false when there is none for its type
// or the desktop refused. The desktop's opener reports success as soon as it starts, so the
// default program is asked for first.
bool ShellOpenDocument(const QString& path);

// Tests: while one is alive, ShellOpenDocument opens nothing and records the path. The newest
// recorder wins. SetDefaultProgram("") stands for a desktop without a program for the type.
class TShellRecorder {
public:
    TShellRecorder();
    ~TShellRecorder();
    TShellRecorder(const TShellRecorder&) = delete;
    TShellRecorder& operator=(const TShellRecorder&) = delete;

    const QStringList& Opened() const { return FOpened; }
    static TShellRecorder* Current();
    void Record(const QString& path) { FOpened.append(path); }
    void SetDefaultProgram(const QString& program) { FDefaultProgram = program; }
    const QString& DefaultProgram() const { return FDefaultProgram; }

private:
    QStringList FOpened;
    QString FDefaultProgram = QStringLiteral("test-opener.desktop");
    TShellRecorder* FPrevious;
};
