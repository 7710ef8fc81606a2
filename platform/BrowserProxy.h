#pragma once
// The default browser and the proxies of the browsers whose settings the connection
// dialog can import (read only; a missing or unreadable file gives an empty proxy).
#include <QString>
#include <QStringList>

// Kinds of default browser: 0 Internet Explorer, 1 Firefox, 2 Opera, 3 Chrome, 4 Safari,
// 5 any other (or none found).
enum TBrowserKind { bkIE = 0, bkFirefox = 1, bkOpera = 2, bkChrome = 3, bkSafari = 4, bkOther = 5 };

// The program that opens web pages: the desktop entry the desktop associates with
// text/html ("firefox-esr.desktop"), asked of xdg-mime; empty when there is none.
QString GetDefaultBrowserPath();
// The kind named by a browser program's name: the first of "iexplore", "firefox",
// "opera", "chrome", "safari" that its lower-case file name contains; else bkOther.
TBrowserKind BrowserKindOf(const QString& programPath);
TBrowserKind DetectDefaultBrowser();

// Firefox: "Path" of section "Profile0" of profiles.ini in firefoxFolder (relative to it
// when "IsRelative" is above 0), and that profile's prefs.js.
QString DefaultFirefoxFolder();   // ~/.mozilla/firefox
QString GetFirefoxProxy(const QString& firefoxFolder = DefaultFirefoxFolder());
// The proxy a prefs.js text sets: empty unless one line is exactly
// user_pref("network.proxy.type", 1); (letter case aside); then the host of
// "network.proxy.http" and, after ":", the port of "network.proxy.http_port" when set.
QString FirefoxProxyFromPrefs(const QString& prefsText);

// Opera: the first existing of the candidate operaprefs.ini files; section "Proxy", the
// "HTTP server" when the integer "Use HTTP" is above 0.
QStringList DefaultOperaPrefsFiles();   // <app data>/Opera/Opera/operaprefs.ini, ~/.opera/operaprefs.ini
QString GetOperaProxy(const QStringList& candidates = DefaultOperaPrefsFiles());

// The proxy of the default browser: Firefox's or Opera's own, else the system's.
QString GetDefaultBrowserProxy(TBrowserKind kind);
