// The settings reader on any bytes, as the start-up reads the path loader's settings and
// the connection dialog reads the browsers' proxy files (profiles.ini, operaprefs.ini,
// prefs.js).
#include "components/krxPathLoaderSettings.h"
#include "platform/BrowserProxy.h"
#include "platform/DelimitedText.h"
#include "platform/IniFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TIniFile ini = TIniFile::FromBytes(bytes);
    for (const QString& section : ini.ReadSections()) {
        ini.ReadSectionValues(section);
        ini.SectionExists(section);
    }
    ini.ReadString(QStringLiteral("PathLoader"), QStringLiteral("MenuID"), QString());
    ini.ReadBool(QStringLiteral("PathLoader"), QStringLiteral("AllowSetProxy"), true);
    ini.ReadInteger(QStringLiteral("PathLoader"), QStringLiteral("PathLoaderURLType"), 0);
    SplitDelimitedText(PathLoaderURLText(ini), u';');
    ini.ReadInteger(QStringLiteral("Proxy"), QStringLiteral("Use HTTP"), 0);
    ini.ReadString(QStringLiteral("Proxy"), QStringLiteral("HTTP server"), QString());
    ini.ReadInteger(QStringLiteral("Profile0"), QStringLiteral("IsRelative"), 0);

    const QString text = QString::fromUtf8(bytes);
    FirefoxProxyFromPrefs(text);
    SplitDelimitedText(text, u',');
    return 0;
}
