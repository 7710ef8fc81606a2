#include "platform/Shell.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

namespace {
TShellRecorder* GRecorder = nullptr;
} // namespace

QString XdgMimeDefault(const QString& mimeType)
{
    QProcess process;
    process.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!process.waitForStarted(2000))
        return {};
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
}

QString DefaultProgramFor(const QString& path)
{
    if (TShellRecorder* recorder = TShellRecorder::Current())
        return recorder->DefaultProgram();
    // The type from the name, as the desktop's opener takes it for a file like ours.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return {};
    return XdgMimeDefault(type.name());
}

bool ShellOpenDocument(const QString& path)
{
    if (DefaultProgramFor(path).isEmpty())
        return false;
    if (TShellRecorder* recorder = TShellRecorder::Current()) {
        recorder->Record(path);
        return true;
    }
    // A local file URL: the path is never read as a command or an address.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

TShellRecorder::TShellRecorder() : FPrevious(GRecorder)
{
    GRecorder = this;
}

TShellRecorder::~TShellRecorder()
{
    GRecorder = FPrevious;
}

TShellRecorder* TShellRecorder::Current()
{
    return GRecorder;
}
