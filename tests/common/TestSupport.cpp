/*
 * Lets a test change environment variables for the process and puts them back when its helper
 * object is destroyed. The constructors record the old values before writing new ones, so helpers
 * that touch the same variable have to be destroyed in reverse order of creation. The source
 * folder is read from VG_SOURCE_DIR, or is the current folder when that is unset or empty.
 */
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QStandardPaths>

namespace vgtest {

QString SourceDir()
{
    QString d = qEnvironmentVariable("VG_SOURCE_DIR");
    return d.isEmpty() ? QDir::currentPath() : d;
}

TTempHome::TTempHome()
    : FOldHome(qgetenv("HOME")), FOldConfig(qgetenv("XDG_CONFIG_HOME")), FOldData(qgetenv("XDG_DATA_HOME")),
      FOldDocs(qgetenv("XDG_DOCUMENTS_DIR"))
{
    QDir(FDir.path()).mkpath("config");
    QDir(FDir.path()).mkpath("data");
    QDir(FDir.path()).mkpath("Documents");
    qputenv("HOME", FDir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (FDir.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (FDir.path() + "/data").toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (FDir.path() + "/Documents").toUtf8());
    QStandardPaths::setTestModeEnabled(false);
}

TEnv::TEnv(const char* name, const char* value)
    : FName(name), FOld(qgetenv(name)), FHad(qEnvironmentVariableIsSet(name))
{
    if (value)
        qputenv(name, value);
    else
        qunsetenv(name);
}

TEnv::~TEnv()
{
    if (FHad)
        qputenv(FName, FOld);
    else
        qunsetenv(FName);
}

static void Restore(const char* name, const QByteArray& v)
{
    // A null array records a variable that was not set, so it is removed again.
    if (v.isNull())
        qunsetenv(name);
    else
        qputenv(name, v);
}

TTempHome::~TTempHome()
{
    Restore("HOME", FOldHome);
    Restore("XDG_CONFIG_HOME", FOldConfig);
    Restore("XDG_DATA_HOME", FOldData);
    Restore("XDG_DOCUMENTS_DIR", FOldDocs);
}

} // namespace vgtest
