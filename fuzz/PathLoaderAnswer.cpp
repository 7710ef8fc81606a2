// The connection-path service's answer: the menu and path texts split into lines and the
// chosen line into addresses. Input: menu, a NUL byte, paths, a NUL byte, the choice.
#include "components/krxPathLoader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> parts = bytes.split('\0');
    const QString menu = QString::fromUtf8(parts.value(0));
    const QString paths = QString::fromUtf8(parts.value(1));
    const int choice = parts.size() > 2 && !parts[2].isEmpty() ? int(static_cast<signed char>(parts[2][0])) : 0;
    PathLoaderServiceLines(menu);
    ChoosePathLoaderConnection(menu, paths, [&](const QStringList&) { return choice; });
    return 0;
}
