/*
 * Finds the default browser's kind from its program name and reads the HTTP proxy to use for it.
 * Firefox is followed from profiles.ini to the profile's prefs.js, Opera from the first
 * operaprefs.ini found, and the remaining kinds get the system proxy. The readers keep no state
 * between calls and report a missing file or a proxy that is switched off alike, as an empty
 * string.
 */
#include "platform/BrowserProxy.h"

#include "platform/IniFile.h"
#include "platform/Shell.h"
#include "platform/SpecialFolders.h"
#include "platform/SystemProxy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// prefs.js files are small; anything far larger is no prefs file of ours to read.
constexpr qint64 MaxPrefsBytes = 16 * 1024 * 1024;

QString ReadText(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(MaxPrefsBytes);
    return QString::fromUtf8(bytes);
}

// The text after key up to the next ");" (or the end), without double quotes, trimmed.
QString ValueAfter(const QString& text, const QString& key)
{
    // The callers' keys include the closing quote and comma, so the search for network.proxy.http
    // cannot stop at network.proxy.http_port. With that key, a rest of ` "proxy");` yields
    // `proxy`.
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype from = at + key.size();
    qsizetype end = text.indexOf(QLatin1String(");"), from);
    if (end < 0)
        end = text.size();
    return text.mid(from, end - from).remove(u'"').trimmed();
}

} // namespace

QString GetDefaultBrowserPath()
{
    return XdgMimeDefault(QStringLiteral("text/html"));
}

TBrowserKind BrowserKindOf(const QString& programPath)
{
    const QString name = QFileInfo(programPath).fileName().toLower();
    // The table order decides when a name contains several parts. "firefox-esr.desktop" gives
    // bkFirefox; an empty path matches nothing and gives bkOther.
    static const struct {
        const char* Part;
        TBrowserKind Kind;
    } kinds[] = {{"iexplore", bkIE}, {"firefox", bkFirefox}, {"opera", bkOpera}, {"chrome", bkChrome},
                 {"safari", bkSafari}};
    for (const auto& k : kinds)
        if (name.contains(QLatin1String(k.Part)))
            return k.Kind;
    return bkOther;
}

TBrowserKind DetectDefaultBrowser()
{
    return BrowserKindOf(GetDefaultBrowserPath());
}

QString DefaultFirefoxFolder()
{
    return QDir::homePath() + QStringLiteral("/.mozilla/firefox");
}

QString FirefoxProxyFromPrefs(const QString& prefsText)
{
    // "\r\n" counts as one break, so no "\r" stays on a line to spoil the whole-line comparison
    // below.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = prefsText.split(lineBreak);
    bool manual = false;
    for (const QString& line : lines)
        if (line.compare(QLatin1String("user_pref(\"network.proxy.type\", 1);"), Qt::CaseInsensitive) == 0) {
            manual = true;
            break;
        }
    if (!manual)
        return {};
    // The values are searched in the whole text, not line by line. Host `proxy` and port `8080`
    // give `proxy:8080`; without a port the host stands alone.
    const QString host = ValueAfter(prefsText, QStringLiteral("user_pref(\"network.proxy.http\","));
    const QString port = ValueAfter(prefsText, QStringLiteral("user_pref(\"network.proxy.http_port\","));
    return port.isEmpty() ? host : host + u':' + port;
}

QString GetFirefoxProxy(const QString& firefoxFolder)
{
    const QString profilesIni = firefoxFolder + QStringLiteral("/profiles.ini");
    if (!QFileInfo::exists(profilesIni))
        return {};
    TIniFile ini(profilesIni);
    QString path = ini.ReadString(QStringLiteral("Profile0"), QStringLiteral("Path"), QString());
    if (ini.ReadInteger(QStringLiteral("Profile0"), QStringLiteral("IsRelative"), 0) > 0)
        path = firefoxFolder + u'/' + path;
    const QString prefs = path + QStringLiteral("/prefs.js");
    // An empty, non-relative Path would otherwise turn into "/prefs.js" at the file system root.
    if (path.isEmpty() || !QFileInfo(prefs).isFile())
        return {};
    return FirefoxProxyFromPrefs(ReadText(prefs));
}

QStringList DefaultOperaPrefsFiles()
{
    return {TSpecialFolders::AppData() + QStringLiteral("/Opera/Opera/operaprefs.ini"),
            QDir::homePath() + QStringLiteral("/.opera/operaprefs.ini")};
}

QString GetOperaProxy(const QStringList& candidates)
{
    for (const QString& fileName : candidates) {
        if (!QFileInfo(fileName).isFile())
            continue;
        TIniFile ini(fileName);
        if (ini.ReadInteger(QStringLiteral("Proxy"), QStringLiteral("Use HTTP"), 0) > 0)
            return ini.ReadString(QStringLiteral("Proxy"), QStringLiteral("HTTP server"), QString());
        // The first existing file decides: with its proxy off, later candidates are not consulted.
        return {};
    }
    return {};
}

QString GetDefaultBrowserProxy(TBrowserKind kind)
{
    switch (kind) {
    case bkFirefox: return GetFirefoxProxy();
    case bkOpera: return GetOperaProxy();
    // Only kinds without a reader of their own come here; an empty Firefox or Opera result does
    // not fall back to the system proxy.
    default: return GetSystemProxy();
    }
}
