// Opening a file with the desktop's program: the default program of the file's type is asked
// of xdg-mime first, so a type without a program is reported instead of a silent success.
#include "platform/Shell.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace {

// A stand-in xdg-mime at the head of PATH that logs its arguments and prints `answer`.
class TFakeXdgMime {
public:
    explicit TFakeXdgMime(const QByteArray& answer)
    {
        const QString script = FDir.path() + "/xdg-mime";
        QFile f(script);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/args\"\nprintf '%s' '" + answer + "'\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        FPath = (FDir.path() + ":" + qEnvironmentVariable("PATH")).toLocal8Bit();
        FEnv = std::make_unique<vgtest::TEnv>("PATH", FPath.constData());
    }
    QString Args() const
    {
        QFile f(FDir.path() + "/args");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }

private:
    QTemporaryDir FDir;
    QByteArray FPath;
    std::unique_ptr<vgtest::TEnv> FEnv;
};

} // namespace

TEST(ShellTest, TheDefaultProgramOfTheFilesTypeIsAskedOfXdgMime)
{
    {
        TFakeXdgMime xdg("libreoffice-calc.desktop\n");
        EXPECT_EQ(DefaultProgramFor("/tmp/Отчёт 1.xls"), "libreoffice-calc.desktop");
        EXPECT_EQ(xdg.Args(), "query default application/vnd.ms-excel");
    }
    {
        // No program for the type: xdg-mime prints nothing, and nothing is opened.
        TFakeXdgMime xdg("");
        EXPECT_EQ(DefaultProgramFor("/tmp/report.xls"), "");
        EXPECT_FALSE(ShellOpenDocument("/tmp/report.xls"));
    }
}

TEST(ShellTest, TheRecorderStandsInForTheDesktop)
{
    TShellRecorder shell;
    EXPECT_TRUE(ShellOpenDocument("/tmp/a.xls"));
    shell.SetDefaultProgram("");
    EXPECT_FALSE(ShellOpenDocument("/tmp/b.xls"));
    EXPECT_EQ(shell.Opened(), QStringList{"/tmp/a.xls"});
}
