/*
 * Answers with constants fixed at build time, except the folder, which Qt finds at run time.
 */
#include "platform/VersionInfo.h"

#include "BuildInfo.h"

#include <QCoreApplication>

QString TVersionInfo::FileVersion()
{
    return QStringLiteral(VG_BUILD_FILE_VERSION);
}

QString TVersionInfo::InternalName()
{
    return QStringLiteral(VG_BUILD_INTERNAL_NAME);
}

QString TVersionInfo::ProgramName()
{
    return QStringLiteral(VG_BUILD_PROGRAM_NAME);
}

QString TVersionInfo::ProgramDir()
{
    return QCoreApplication::applicationDirPath();
}

QString TVersionInfo::ExeSuffix()
{
#ifdef Q_OS_WIN
    return QStringLiteral(".exe");
#else
    return QString();
#endif
}

QString TVersionInfo::ProgramPath()
{
    // The name comes from the build, so a renamed executable is not followed.
    return ProgramDir() + u'/' + ProgramName() + ExeSuffix();
}
