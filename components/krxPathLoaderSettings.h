#pragma once
// The path loader's part of the start-up's settings: section "PathLoader" of the settings
// file beside the program, and the proxy from section "Proxy" of that file (when
// "AllowSetProxy" is 0) or of the per-user settings file. Nothing is written.
#include <QString>

class TIniFile;
class TPathLoader;

// programIni: the settings file beside the program; userIni: the per-user settings file,
// or empty when there is none (the proxy then stays empty when it may be set).
void LoadPathLoaderSettings(TPathLoader& pathLoader, const QString& programIni, const QString& userIni);

// "PathLoaderURL" of section "PathLoader" as written, for SplitDelimitedText with ";": its
// double quotes kept (a quoted address stays whole), single quotes around the whole value
// dropped.
QString PathLoaderURLText(const TIniFile& ini);
