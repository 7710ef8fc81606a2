/*
 * Scans a request text from the left for a named item, and reads numbers through that same scan.
 */
#include "fakes/exchange/FakeRequest.h"

namespace fake {

QString RequestItem(const QString& request, const QString& name)
{
    qsizetype start = 0;
    while (start <= request.size()) {
        qsizetype end = start;
        while (end < request.size() && request.at(end) != u'#' && request.at(end) != QChar(0x7F))
            ++end;
        const QStringView item = QStringView(request).mid(start, end - start);
        const qsizetype eq = item.indexOf(u'=');
        // Only the first "=" splits an item, so A=b=c yields "b=c"; an item that starts with "="
        // is passed over.
        if (eq > 0 && item.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return item.mid(eq + 1).toString();
        start = end + 1;
    }
    return {};
}

int RequestItemInt(const QString& request, const QString& name, int def)
{
    bool ok = false;
    const int v = RequestItem(request, name).trimmed().toInt(&ok);
    return ok ? v : def;
}

} // namespace fake
