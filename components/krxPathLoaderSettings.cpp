/*
 * Copies settings from ini files into a TPathLoader. The program's file supplies the menu ID, the
 * kind of address source and the switch for setting the proxy; that switch then decides which file
 * the three proxy values come from.
 */
#include "components/krxPathLoaderSettings.h"

#include "components/krxPathLoader.h"
#include "platform/DelimitedText.h"
#include "platform/IniFile.h"

QString PathLoaderURLText(const TIniFile& ini)
{
    // Double quotes stay: a list such as "https://a/x";"https://b/y" would otherwise lose its
    // first and last quote. Single quotes around the whole value still go.
    const QString value = ini.ReadRawString(QStringLiteral("PathLoader"), QStringLiteral("PathLoaderURL"), QString());
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == u'\'' && value.back() == u'\'')
        return value.mid(1, value.size() - 2);
    return value;
}

void LoadPathLoaderSettings(TPathLoader& pathLoader, const QString& programIni, const QString& userIni)
{
    const TIniFile ini(programIni);
    const QString section = QStringLiteral("PathLoader");
    pathLoader.MenuID = ini.ReadString(section, QStringLiteral("MenuID"), QString());
    const bool allowSetProxy = ini.ReadBool(section, QStringLiteral("AllowSetProxy"), true);
    // A missing or unknown number ends in plDefault. PathLoaderURL is filled for 2 only; the other
    // cases leave the list as it was.
    switch (ini.ReadInteger(section, QStringLiteral("PathLoaderURLType"), 0)) {
    case 1: pathLoader.PathLoaderURLType = plLocal; break;
    case 2:
        pathLoader.PathLoaderURLType = plCustom;
        pathLoader.PathLoaderURL = SplitDelimitedText(PathLoaderURLText(ini), u';');
        break;
    default: pathLoader.PathLoaderURLType = plDefault; break;
    }

    QString proxy, user, password;
    auto readProxy = [&](const TIniFile& file) {
        proxy = file.ReadString(QStringLiteral("Proxy"), QStringLiteral("ProxyServer"), QString());
        user = file.ReadString(QStringLiteral("Proxy"), QStringLiteral("ProxyUser"), QString());
        password = file.ReadString(QStringLiteral("Proxy"), QStringLiteral("ProxyPassword"), QString());
    };
    pathLoader.AllowSetProxy = allowSetProxy;
    if (!allowSetProxy)
        readProxy(ini);
    else if (!userIni.isEmpty())
        readProxy(TIniFile(userIni));
    // Assigned in every case: when the proxy may be set but there is no per-user file, nothing was
    // read and the three empty strings replace what the component held.
    pathLoader.Proxy = proxy;
    pathLoader.ProxyUserName = user;
    pathLoader.ProxyPassword = password;
}
