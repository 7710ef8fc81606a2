// Proxy import: the system proxy from the environment and the browsers' settings files.
#include "platform/BrowserProxy.h"
#include "platform/SystemProxy.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>

namespace {

QString Fixture(const QString& name)
{
    return vgtest::SourceDir() + "/tests/components/fixtures/proxy/" + name;
}

} // namespace

TEST(SystemProxyTest, HostAndPortOfTheEnvironmentsProxy)
{
    struct TCase {
        QString Value, Expected;
    };
    const QList<TCase> cases = {
        {"http://proxy.test:3128/", "proxy.test:3128"},
        {"http://user:secret@proxy.test:3128", "proxy.test:3128"},   // the password is never shown
        {"proxy.test:8080", "proxy.test:8080"},
        {"  http://proxy.test  ", "proxy.test"},
        {"http://[::1]:8080", "[::1]:8080"},
        {"", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ProxyHostPort(c.Value), c.Expected) << c.Value.toStdString();

    vgtest::TEnv a("https_proxy", nullptr), b("HTTPS_PROXY", nullptr), h("http_proxy", "http://plain.test:80");
    EXPECT_EQ(GetSystemProxy(), "plain.test:80");
    {
        vgtest::TEnv s("https_proxy", "http://secure.test:443");
        EXPECT_EQ(GetSystemProxy(), "secure.test:443");   // https_proxy goes first
    }
    vgtest::TEnv none("http_proxy", nullptr);
    EXPECT_EQ(GetSystemProxy(), "");
}

TEST(BrowserProxyTest, KindOfTheDefaultBrowser)
{
    EXPECT_EQ(BrowserKindOf("firefox-esr.desktop"), bkFirefox);
    EXPECT_EQ(BrowserKindOf("/usr/share/applications/opera.desktop"), bkOpera);
    EXPECT_EQ(BrowserKindOf("google-chrome.desktop"), bkChrome);
    EXPECT_EQ(BrowserKindOf("Safari.desktop"), bkSafari);
    EXPECT_EQ(BrowserKindOf("IEXPLORE.EXE"), bkIE);
    EXPECT_EQ(BrowserKindOf("chromium.desktop"), bkOther);
    EXPECT_EQ(BrowserKindOf(""), bkOther);
}

TEST(BrowserProxyTest, FirefoxProfileWithManualProxy)
{
    EXPECT_EQ(GetFirefoxProxy(Fixture("firefox")), "proxy.example.test:3128");
    // Host and port without the line that sets the proxy type to 1 (blanks count): none.
    EXPECT_EQ(GetFirefoxProxy(Fixture("firefox-notype")), "");
    EXPECT_EQ(GetFirefoxProxy(Fixture("no-such-folder")), "");
}

TEST(BrowserProxyTest, FirefoxProfileByAbsolutePathAndMissingPrefs)
{
    vgtest::TTempHome home;
    const QString folder = home.Path() + "/ff";
    QDir().mkpath(folder);
    auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(folder + "/profiles.ini",
          "[Profile0]\nIsRelative=0\nPath=" + Fixture("firefox/k3x9a1.default").toUtf8() + "\n");
    EXPECT_EQ(GetFirefoxProxy(folder), "proxy.example.test:3128");
    write(folder + "/profiles.ini", "[Profile0]\nIsRelative=1\nPath=gone.default\n");
    EXPECT_EQ(GetFirefoxProxy(folder), "");
}

TEST(BrowserProxyTest, FirefoxPrefsText)
{
    const QString type = "user_pref(\"network.proxy.type\", 1);\n";
    EXPECT_EQ(FirefoxProxyFromPrefs(type + "user_pref(\"network.proxy.http\", \"h.test\");"), "h.test");
    EXPECT_EQ(FirefoxProxyFromPrefs("USER_PREF(\"NETWORK.PROXY.TYPE\", 1);\r\n"
                                    "user_pref(\"network.proxy.http\", \"h.test\");\r\n"
                                    "user_pref(\"network.proxy.http_port\", 81);\r\n"),
              "h.test:81");
    // A value without its closing ");" runs to the end of the text.
    EXPECT_EQ(FirefoxProxyFromPrefs(type + "user_pref(\"network.proxy.http\", \"h.test\""), "h.test");
    EXPECT_EQ(FirefoxProxyFromPrefs(type), "");
    EXPECT_EQ(FirefoxProxyFromPrefs(" " + type + "user_pref(\"network.proxy.http\", \"h.test\");"), "");
}

TEST(BrowserProxyTest, OperaPrefs)
{
    EXPECT_EQ(GetOperaProxy({Fixture("opera/operaprefs.ini")}), "opera.proxy.test:8080");
    EXPECT_EQ(GetOperaProxy({Fixture("opera-off/operaprefs.ini")}), "");
    // The first existing file decides.
    EXPECT_EQ(GetOperaProxy({Fixture("none/operaprefs.ini"), Fixture("opera/operaprefs.ini")}),
              "opera.proxy.test:8080");
    EXPECT_EQ(GetOperaProxy({Fixture("opera-off/operaprefs.ini"), Fixture("opera/operaprefs.ini")}), "");
    EXPECT_EQ(GetOperaProxy({}), "");
}
