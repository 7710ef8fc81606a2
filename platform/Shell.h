#pragma once
// Opening a file with the program the desktop associates with its type. Tests install a
// TShellRecorder, which records each file instead of opening it.
#include <QString>
#include <QStringList>

// Opens the file with the desktop's default program; false when the desktop refused.
bool ShellOpenDocument(const QString& path);

// Tests: while one is alive, ShellOpenDocument opens nothing and records the path. The newest
// recorder wins.
class TShellRecorder {
public:
    TShellRecorder();
    ~TShellRecorder();
    TShellRecorder(const TShellRecorder&) = delete;
    TShellRecorder& operator=(const TShellRecorder&) = delete;

    const QStringList& Opened() const { return FOpened; }
    static TShellRecorder* Current();
    void Record(const QString& path) { FOpened.append(path); }

private:
    QStringList FOpened;
    TShellRecorder* FPrevious;
};
