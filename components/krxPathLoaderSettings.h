#pragma once
// The path loader's part of the start-up's settings: section "PathLoader" of the settings
// file beside the program, and the proxy from section "Proxy" of that file (when
// "AllowSetProxy" is 0) or of the per-user settings file. Nothing is written.
#include <QString>
#include <QStringList>

class TPathLoader;

// programIni: the settings file beside the program; userIni: the per-user settings file,
// or empty when there is none (the proxy then stays empty when it may be set).
void LoadPathLoaderSettings(TPathLoader& pathLoader, const QString& programIni, const QString& userIni);

// "PathLoaderURL" as a list: items end at ";" and also at blanks and control characters
// outside double quotes; a double-quoted item stays whole ("" inside it is one quote);
// a final ";" adds an empty item.
QStringList SplitPathLoaderURL(const QString& text);
