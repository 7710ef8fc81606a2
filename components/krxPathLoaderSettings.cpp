#include "components/krxPathLoaderSettings.h"

#include "components/krxPathLoader.h"
#include "platform/IniFile.h"

namespace {

bool IsBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

} // namespace

QStringList SplitPathLoaderURL(const QString& text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype p = 0;
    auto skipBlanks = [&] {
        while (p < n && IsBlank(text.at(p)))
            ++p;
    };
    skipBlanks();
    while (p < n) {
        QString item;
        if (text.at(p) == u'"') {
            ++p;
            while (p < n) {
                if (text.at(p) == u'"') {
                    if (p + 1 < n && text.at(p + 1) == u'"') {
                        item += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text.at(p++);
            }
        } else {
            const qsizetype from = p;
            while (p < n && text.at(p).unicode() > 32 && text.at(p) != u';')
                ++p;
            item = text.mid(from, p - from);
        }
        items.append(item);
        skipBlanks();
        if (p < n && text.at(p) == u';') {
            if (p + 1 == n)
                items.append(QString());
            ++p;
            skipBlanks();
        }
    }
    return items;
}

void LoadPathLoaderSettings(TPathLoader& pathLoader, const QString& programIni, const QString& userIni)
{
    const TIniFile ini(programIni);
    const QString section = QStringLiteral("PathLoader");
    pathLoader.MenuID = ini.ReadString(section, QStringLiteral("MenuID"), QString());
    const bool allowSetProxy = ini.ReadBool(section, QStringLiteral("AllowSetProxy"), true);
    switch (ini.ReadInteger(section, QStringLiteral("PathLoaderURLType"), 0)) {
    case 1: pathLoader.PathLoaderURLType = plLocal; break;
    case 2:
        pathLoader.PathLoaderURLType = plCustom;
        pathLoader.PathLoaderURL = SplitPathLoaderURL(ini.ReadString(section, QStringLiteral("PathLoaderURL"), QString()));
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
    pathLoader.Proxy = proxy;
    pathLoader.ProxyUserName = user;
    pathLoader.ProxyPassword = password;
}
