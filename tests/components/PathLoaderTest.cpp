// The path loader's own logic: address lists, the split of the service's answer into the
// connection line, and its settings.
#include "components/krxPathLoader.h"
#include "components/krxPathLoaderSettings.h"
#include "tests/common/TestSupport.h"

#include <QFile>

#include <gmock/gmock.h>

// Checks the loader's defaults, its choice of address list, the split of menu and path texts, and
// the loading of settings. The split runs through ChoosePathLoaderConnection, with a lambda in
// place of the user's menu. The settings test works on real files in a temporary home and rewrites
// the program's file between its blocks, so the order of writes and loads matters. Each
// TPathLoader lives in one test or block, so no loaded value reaches the next check.
TEST(PathLoaderTest, Defaults)
{
    TPathLoader pl;
    EXPECT_EQ(pl.About(), "PathLoader Client Component v2.02");
    pl.SetAbout("other");
    EXPECT_EQ(pl.About(), "PathLoader Client Component v2.02");
    EXPECT_EQ(pl.ConnectionDelay, 3);
    EXPECT_TRUE(pl.AllowSetProxy);
    EXPECT_EQ(pl.PathLoaderURLType, plDefault);
    EXPECT_EQ(pl.PathLoaderURL, PathLoaderSettings::DefaultURLs());
    EXPECT_EQ(pl.Language, plRussian);
}

TEST(PathLoaderTest, AddressListByType)
{
    const QStringList builtIn = PathLoaderSettings::DefaultURLs();
    ASSERT_EQ(builtIn.size(), 2);
    for (const QString& a : builtIn + PathLoaderSettings::LocalURLs()) {
        EXPECT_TRUE(a.startsWith("https://")) << a.toStdString();
        EXPECT_TRUE(a.endsWith("/scripts/PathLoaderSrv.dll")) << a.toStdString();
    }
    // Plain http sets this address apart from the built-in and local ones, which the loop above
    // requires to be https, so a list from the wrong source cannot compare equal.
    const QStringList custom = {"http://a/scripts/PathLoaderSrv.dll"};
    EXPECT_EQ(TPathLoader::AddressList(plDefault, custom), builtIn);
    EXPECT_EQ(TPathLoader::AddressList(plLocal, custom), PathLoaderSettings::LocalURLs());
    EXPECT_EQ(TPathLoader::AddressList(plCustom, custom), custom);
    EXPECT_EQ(TPathLoader::AddressList(plCustom, {}), builtIn);   // an empty custom list: the built-in ones
    // An unknown type gives an empty list here. The fallback to plDefault happens when settings
    // are loaded, as the type "5" in the last loop of the settings test shows.
    EXPECT_EQ(TPathLoader::AddressList(7, custom), QStringList());
}

TEST(PathLoaderTest, MenuAndPathSplit)
{
    struct TCase {
        const char* Name;
        QString Menu;
        QString Paths;
        // Zero-based index into the menu lines. Two one-line cases use 5 to show that a single
        // line is taken without asking.
        int Choice;   // what the menu answers when asked
        bool Ok;
        // Tells two failures apart: true when a menu line was chosen but has no address, false
        // when there was no valid choice, as with -1, an index past the end or an empty menu.
        bool NoAddress;
        QString Caption;
        QStringList Expected;
        bool MenuShown;
    };
    // In the CR LF case both texts split into three lines, "a", "" and "b" for the paths, so
    // choice 1 lands on the empty line and finds no address. With three menu lines and two path
    // lines, choice 2 is valid for the menu but has no path line.
    const QList<TCase> cases = {
        {"one line, no menu", "Main", "t\tu\tl\tb", 5, true, false, "Main", {"t", "u", "l", "b"}, false},
        {"final LF adds no line", "Main\n", "t\tu\n", 5, true, false, "Main", {"t", "u"}, false},
        {"three lines, second chosen", "A\nB\nC", "a0\ta1\nb0\tb1\tb2\nc0", 1, true, false, "B", {"b0", "b1", "b2"},
         true},
        {"double TAB gives an empty entry, final TAB none", "A", "x\t\ty\t", 0, true, false, "A", {"x", "", "y"},
         false},
        {"service CR LF gives an empty line", "A\r\nB", "a\r\nb", 1, false, true, {}, {}, true},
        {"menu closed", "A\nB", "a\nb", -1, false, false, {}, {}, true},
        {"choice past the menu", "A\nB", "a\nb", 2, false, false, {}, {}, true},
        {"empty menu", "", "a", 0, false, false, {}, {}, false},
        {"fewer path lines than menu lines", "A\nB\nC", "a\nb", 2, false, true, {}, {}, true},
        {"chosen line without address", "A\nB", "a\n\t ", 1, false, true, {}, {}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        bool shown = false;
        const TPathLoaderChoice r = ChoosePathLoaderConnection(c.Menu, c.Paths, [&](const QStringList& lines) {
            shown = true;
            EXPECT_GT(lines.size(), 1);
            return c.Choice;
        });
        EXPECT_EQ(shown, c.MenuShown);
        EXPECT_EQ(r.Ok, c.Ok);
        EXPECT_EQ(r.NoAddress, c.NoAddress);
        if (c.Ok) {
            EXPECT_EQ(r.MenuCaption, c.Caption);
            EXPECT_EQ(r.Paths, c.Expected);
        }
    }
    // The lines the menu offers keep the empty line a service CR LF makes.
    EXPECT_EQ(PathLoaderServiceLines("A\r\nB"), QStringList({"A", "", "B"}));
}

TEST(PathLoaderTest, SetPathsKeepsBasePath)
{
    TPathLoader pl;
    pl.SetPaths({"http://t", "http://u"});
    EXPECT_EQ(pl.BasePath(), "http://t");
    pl.SetPaths({});
    EXPECT_EQ(pl.BasePath(), "");
}

namespace {
// Replaces the file's whole content; the QFile destructor closes it, so the text can be read once
// the function returns. ASSERT_TRUE needs a void function and ends this helper, not the calling
// test.
void WriteFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}
} // namespace

TEST(PathLoaderSettingsTest, LoadsPathLoaderSectionAndProxy)
{
    vgtest::TTempHome home;
    const QString programIni = home.Path() + "/Varnelgrove.ini";
    const QString userIni = home.Path() + "/user.ini";
    WriteFile(userIni, "[Proxy]\nProxyServer=user.proxy:8080\nProxyUser=u1\nProxyPassword=p1\n");

    // No settings file: defaults, proxy from the per-user file.
    {
        TPathLoader pl;
        LoadPathLoaderSettings(pl, home.Path() + "/missing.ini", userIni);
        EXPECT_EQ(pl.MenuID, "");
        EXPECT_TRUE(pl.AllowSetProxy);
        EXPECT_EQ(pl.PathLoaderURLType, plDefault);
        EXPECT_EQ(pl.PathLoaderURL, PathLoaderSettings::DefaultURLs());
        EXPECT_EQ(pl.Proxy, "user.proxy:8080");
        EXPECT_EQ(pl.ProxyUserName, "u1");
        EXPECT_EQ(pl.ProxyPassword, "p1");
    }
    // AllowSetProxy 0: the proxy of the file beside the program, even with a per-user file.
    WriteFile(programIni, "[PathLoader]\nMenuID=KORX2\nAllowSetProxy=0\nPathLoaderURLType=2\n"
                          "PathLoaderURL=http://a/scripts/PathLoaderSrv.dll;\"http://b/x y\"\n"
                          "[Proxy]\nProxyServer=beside:3128\nProxyUser=u2\nProxyPassword=p2\n");
    {
        TPathLoader pl;
        LoadPathLoaderSettings(pl, programIni, userIni);
        EXPECT_EQ(pl.MenuID, "KORX2");
        EXPECT_FALSE(pl.AllowSetProxy);
        EXPECT_EQ(pl.PathLoaderURLType, plCustom);
        EXPECT_EQ(pl.PathLoaderURL, QStringList({"http://a/scripts/PathLoaderSrv.dll", "http://b/x y"}));
        EXPECT_EQ(pl.Proxy, "beside:3128");
        EXPECT_EQ(pl.ProxyUserName, "u2");
        EXPECT_EQ(pl.ProxyPassword, "p2");
    }
    // A list whose first and last characters are quotes: each quoted address stays whole.
    WriteFile(programIni, "[pathloader]\nPathLoaderURLType=2\n"
                          "pathloaderurl = \"http://a/x y\";\"http://b/scripts/PathLoaderSrv.dll\"\n"
                          "PathLoaderURL=http://ignored\n");
    {
        TPathLoader pl;
        LoadPathLoaderSettings(pl, programIni, userIni);
        // Section and key match in any letter case, blanks around the equals sign are dropped, and
        // of two equal keys the first wins, so the second address line is not loaded.
        EXPECT_EQ(pl.PathLoaderURL, QStringList({"http://a/x y", "http://b/scripts/PathLoaderSrv.dll"}));
    }
    // Control characters, U+0000 too, separate like blanks: the list ends, nothing hangs.
    const QByteArray Nul(1, '\0');
    // The zero byte comes from a QByteArray of length 1, since inside a C string literal it would
    // end the text.
    WriteFile(programIni, "[PathLoader]\nPathLoaderURLType=2\nPathLoaderURL=" + Nul + "\n");
    {
        TPathLoader pl;
        LoadPathLoaderSettings(pl, programIni, userIni);
        EXPECT_EQ(pl.PathLoaderURLType, plCustom);
        // Loading leaves the custom list empty; it is AddressList that puts the built-in addresses
        // in its place.
        EXPECT_EQ(pl.PathLoaderURL, QStringList());
    }
    WriteFile(programIni, "[PathLoader]\nPathLoaderURLType=2\nPathLoaderURL=http://a" + Nul + "\x01;http://b" + Nul + "\n");
    {
        TPathLoader pl;
        LoadPathLoaderSettings(pl, programIni, userIni);
        EXPECT_EQ(pl.PathLoaderURL, QStringList({"http://a", "http://b"}));
    }
    // Type 1 is the local address, any other value the default; no per-user file: no proxy.
    for (const auto& [type, expected] : {std::pair{"1", plLocal}, std::pair{"5", plDefault}, std::pair{"x", plDefault}}) {
        WriteFile(programIni, QByteArray("[PathLoader]\nPathLoaderURLType=") + type + "\n[Proxy]\nProxyServer=beside:1\n");
        TPathLoader pl;
        LoadPathLoaderSettings(pl, programIni, QString());
        EXPECT_EQ(pl.PathLoaderURLType, expected) << type;
        EXPECT_TRUE(pl.AllowSetProxy);
        // AllowSetProxy is absent and stays true, so the proxy of the program's file is not used
        // although it is set.
        EXPECT_EQ(pl.Proxy, "");
    }
}
