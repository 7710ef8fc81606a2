// The start-up's settings: the file beside the program and the per-user file, read into the
// path loader of the data module.
#include "client/startup/UModule.h"
#include "components/VGUpdate.h"
#include "components/krxPathLoader.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ModuleSettingsTest : public ::testing::Test {
protected:
    // Declared before Module, so it is constructed first and destroyed last; the temporary home is
    // in place for the module's whole life.
    vgtest::TTempHome Home;
    QTemporaryDir ProgramDir;
    TClientDataModule Module;

    // Only the path matters: the settings file names are derived from it, and no program file has
    // to exist there.
    void SetUp() override { Module.AppPath = ProgramDir.filePath("Varnelgrove"); }
    QString ProgramIni() const { return ProgramDir.filePath("Varnelgrove.ini"); }
    // Depends on AppPath, so it is usable only once SetUp has run.
    QString PerUserIni() const { return TUpdateComp::UserFolder(Module.AppPath) + "/Varnelgrove.ini"; }
    // Returns void because ASSERT_TRUE leaves the function with a plain return. WriteOnly
    // truncates, so every call replaces the whole file, and the destructor of the QFile closes it
    // before the settings are loaded.
    static void Write(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    TPathLoader& Loader() { return *Module.plVarnelgrove; }
};

const QByteArray KPerUserProxy = "[Proxy]\nProxyServer=user-proxy:3128\nProxyUser=ivanov\nProxyPassword=u-secret\n";

TEST_F(ModuleSettingsTest, NoSettingsFile)
{
    Write(PerUserIni(), KPerUserProxy);
    // A value left from earlier must be reset by the load, even though there is no file to read it
    // from.
    Loader().MenuID = "stale";
    Module.LoadConnectionSettings();
    EXPECT_EQ(Loader().MenuID, "");
    EXPECT_TRUE(Loader().AllowSetProxy);
    EXPECT_EQ(Loader().PathLoaderURLType, plDefault);
    EXPECT_EQ(Loader().PathLoaderURL, PathLoaderSettings::DefaultURLs());
    EXPECT_EQ(Loader().Proxy, "user-proxy:3128");
    EXPECT_EQ(Loader().ProxyUserName, "ivanov");
    EXPECT_EQ(Loader().ProxyPassword, "u-secret");
}

TEST_F(ModuleSettingsTest, UrlTypesAndLists)
{
    struct Case {
        const char* lines;
        TPathLoaderURLType type;
        QStringList urls;
    };
    const QStringList builtIn = PathLoaderSettings::DefaultURLs();
    // Addresses are separated by ";" or a blank outside quotes. The address key counts only for
    // type 2; type 1 ignores it, and an unknown or non-numeric type becomes the default.
    const Case cases[] = {
        {"PathLoaderURLType=1\nPathLoaderURL=http://ignored", plLocal, builtIn},
        {"PathLoaderURLType=2\nPathLoaderURL=http://a/scripts/PathLoaderSrv.dll;http://b/scripts/PathLoaderSrv.dll", plCustom,
         {"http://a/scripts/PathLoaderSrv.dll", "http://b/scripts/PathLoaderSrv.dll"}},
        // Quoted addresses stay whole, also when the whole value starts and ends with a quote.
        {"PathLoaderURLType=2\nPathLoaderURL=\"http://h/a b/x.dll\";\"http://h/c d/x.dll\"", plCustom,
         {"http://h/a b/x.dll", "http://h/c d/x.dll"}},
        {"PathLoaderURLType=2\nPathLoaderURL=\"http://h/a b/x.dll\" http://h/y.dll", plCustom,
         {"http://h/a b/x.dll", "http://h/y.dll"}},
        {"PathLoaderURLType=7", plDefault, builtIn},
        {"PathLoaderURLType=zwei", plDefault, builtIn},
    };
    for (const Case& c : cases) {
        // The loader is shared by all cases, so a custom list from the case before would otherwise
        // still be in it.
        Loader().PathLoaderURL = builtIn;
        Write(ProgramIni(), QByteArray("[PathLoader]\n") + c.lines + "\n");
        Module.LoadConnectionSettings();
        EXPECT_EQ(Loader().PathLoaderURLType, c.type) << c.lines;
        EXPECT_EQ(Loader().PathLoaderURL, c.urls) << c.lines;
    }
}

TEST_F(ModuleSettingsTest, AllowSetProxyDecidesWhereTheProxyComesFrom)
{
    Write(PerUserIni(), KPerUserProxy);
    struct Case {
        const char* allow;
        bool expected;
        const char* proxy;
    };
    // Zero alone turns the switch off; any other integer, negative ones too, counts as on. Both
    // files exist in every case and name different servers, so the proxy read back tells which
    // file was used.
    const Case cases[] = {
        {"AllowSetProxy=0", false, "local-proxy:8080"},   // beside the program, although a per-user file exists
        {"AllowSetProxy=1", true, "user-proxy:3128"},
        {"AllowSetProxy=-5", true, "user-proxy:3128"},
        {"AllowSetProxy=нет", true, "user-proxy:3128"},   // no integer: the default
    };
    for (const Case& c : cases) {
        Write(ProgramIni(), QByteArray("[PathLoader]\nMenuID=M-7\n") + c.allow +
                                "\n[Proxy]\nProxyServer=local-proxy:8080\nProxyUser=petrov\nProxyPassword=l-secret\n");
        Module.LoadConnectionSettings();
        EXPECT_EQ(Loader().MenuID, "M-7");
        EXPECT_EQ(Loader().AllowSetProxy, c.expected) << c.allow;
        EXPECT_EQ(Loader().Proxy, c.proxy) << c.allow;
    }
}

TEST_F(ModuleSettingsTest, LocalModeReadsTheProxyBesideTheProgram)
{
    // With the ".loc" marker the per-user settings are the file beside the program.
    Write(PerUserIni(), KPerUserProxy);
    // The per-user file is written before the marker exists, while its folder still resolves to
    // the normal place. It stays there as a decoy whose values must not appear.
    Write(ProgramDir.filePath("Varnelgrove.loc"), "");
    Write(ProgramIni(), "[Proxy]\nProxyServer=local-proxy:8080\n");
    Module.LoadConnectionSettings();
    EXPECT_TRUE(Loader().AllowSetProxy);
    EXPECT_EQ(Loader().Proxy, "local-proxy:8080");
    // The file names no user, and the gap is not filled from the other file's "ivanov".
    EXPECT_EQ(Loader().ProxyUserName, "");
}

} // namespace
