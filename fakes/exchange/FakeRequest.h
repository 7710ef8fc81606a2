#pragma once
// Reading the items of a request text the client sends (NAME=value items ended by "#" or
// U+007F), as every fake operation reads its parameters.
#include <QString>

namespace fake {

// The value of an item NAME=value of a request text ("" when absent); names without regard
// to case, the first item of a name wins; "#" and U+007F both end an item.
QString RequestItem(const QString& request, const QString& name);
// The item as a number; def when absent or not a number.
int RequestItemInt(const QString& request, const QString& name, int def);

} // namespace fake
