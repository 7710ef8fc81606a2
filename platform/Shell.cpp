#include "platform/Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
TShellRecorder* GRecorder = nullptr;
}

bool ShellOpenDocument(const QString& path)
{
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
