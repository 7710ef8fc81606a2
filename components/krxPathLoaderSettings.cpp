#include "components/krxPathLoaderSettings.h"

#include "components/krxPathLoader.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QStringDecoder>

namespace {

bool IsBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// A value as written in the settings file, its double quotes kept (single quotes around the
// whole value still go, as for every other key). The settings reader drops a pair of quotes
// around a whole value, which for a list such as "https://a/x";"https://b/y" would cut into
// its first and last quoted address. Same reading rules as the reader otherwise: sections
// and keys without regard to case, the first occurrence wins, UTF-8 or else Windows-1251.
QString ReadListValue(const QString& fileName, const QString& section, const QString& key)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.read(TIniFile::MaxFileSize);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QStringDecoder("windows-1251").decode(bytes);
    bool inSection = false;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            inSection = line.mid(1, close < 0 ? -1 : close - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inSection || line.startsWith(u';') || eq < 0 ||
            line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        const QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.front() == u'\'' && value.back() == u'\'')
            return value.mid(1, value.size() - 2);
        return value;
    }
    return {};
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
        pathLoader.PathLoaderURL =
            SplitPathLoaderURL(ReadListValue(programIni, section, QStringLiteral("PathLoaderURL")));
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
