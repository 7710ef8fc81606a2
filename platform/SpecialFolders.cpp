#include "platform/SpecialFolders.h"

#include <QDir>
#include <QStandardPaths>

static QString WithoutFinalSeparator(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString TSpecialFolders::AppData()
{
    // The generic location, not AppDataLocation: the old folder carried no program name,
    // the callers add "KORX/<program>" themselves.
    return WithoutFinalSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString TSpecialFolders::Documents()
{
    return WithoutFinalSeparator(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}
