#pragma once
// The user's special folders (the application-data and documents folders of the old
// platform), from the XDG locations: no final separator.
#include <QString>

class TSpecialFolders {
public:
    // The user's application-data folder: $XDG_DATA_HOME, else ~/.local/share.
    static QString AppData();
    // The user's documents folder (XDG user dirs, else ~/Documents).
    static QString Documents();
};
