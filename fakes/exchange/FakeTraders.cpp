/*
 * Answers the two trader operations of the trading service from one shared TFakeMessages. Each
 * handler passes the raw request text to a function that picks out the named items and returns a
 * scripted reply. The lookup filters the model's trader list and cuts one page from it, while the
 * setter changes a trader in place through EditTraders. Bad input and empty results come back as
 * refusals carrying a text and a code.
 */
#include "fakes/exchange/FakeTraders.h"

#include "fakes/exchange/FakeFrames.h"
#include "fakes/exchange/FakeSection.h"

#include <algorithm>

namespace fake {

namespace {

TScriptedReply Refused(const QString& text, int code = 1)
{
    return TScriptedReply::Result(false, text, code);
}

TScriptedReply InfoTraders(const TFakeMessages& model, const QString& request)
{
    const QString fio = RequestItem(request, "FIO").trimmed();
    const QString firm = RequestItem(request, "NAME_SH").trimmed();
    const int first = RequestItemInt(request, "CUR_TRADER", 1);
    const int count = RequestItemInt(request, "COUNT_TRADERS", 20);
    if (first < 1 || count < 1)
        return Refused("Неверные границы страницы");

    QList<TFakeTrader> matching;
    for (const TFakeTrader& t : model.Traders())
        if (t.Name.contains(fio, Qt::CaseInsensitive) && t.Firm.contains(firm, Qt::CaseInsensitive))
            matching.append(t);
    // Tested before paging, so code 6 means that no trader matches the filters. A CUR_TRADER
    // beyond the last match still succeeds, with no records and a page count of 0.
    if (matching.isEmpty())
        return Refused("Трейдеры не найдены", 6);

    QList<TFakeRecord> page;
    // CUR_TRADER counts from 1: with 45 matches, CUR_TRADER 41 and COUNT_TRADERS 20, the loop
    // starts at index 40 and the page ends after 5 traders.
    for (qsizetype i = first - 1; i < matching.size() && page.size() < count; ++i) {
        const TFakeTrader& t = matching.at(i);
        page.append({{"CURRENT_NAME", t.Login},
                     {"NAME_SH", t.Firm},
                     {"FIO", t.Name},
                     {"ACCESS_CORRECTION", t.AccessCorrection},
                     {"ID_NAPRAV", QString::number(t.Side)},
                     {"ID_TRADER", QString::number(t.Id)}});
    }
    return TScriptedReply::Result(true, {}, 0, RecordsText(page), int(matching.size()), int(page.size()));
}

TScriptedReply AccessCorrection(TFakeMessages& model, const QString& request)
{
    // The -1 default fails the check for 1 or 2 below, so a request without the item is refused
    // before the model is touched.
    const int access = RequestItemInt(request, "ACCESS_CORRECT", -1);
    const int id = RequestItemInt(request, "ID_TRADER", -1);
    if (access != 1 && access != 2)
        return Refused("Недопустимый признак корректировки");
    // Set from inside the edit callback, which captures it by reference; an unknown id leaves the
    // traders as they were.
    bool found = false;
    model.EditTraders([&](QList<TFakeTrader>& traders) {
        for (TFakeTrader& t : traders)
            if (t.Id == id) {
                t.AccessCorrection = access == 2 ? QStringLiteral("Да") : QStringLiteral("Нет");
                found = true;
            }
    });
    if (!found)
        return Refused("Трейдер не найден");
    return TScriptedReply::Result(true, access == 2 ? "Трейдеру разрешена корректировка заявок"
                                                    : "Трейдеру запрещена корректировка заявок");
}

} // namespace

void InstallTraders(TFakeExchange& exchange, std::shared_ptr<TFakeMessages> traders)
{
    exchange.SetHandler(TService::Trading, "GetInfoTraders",
                        [traders](const TCall& call) { return InfoTraders(*traders, call.Request); });
    exchange.SetHandler(TService::Trading, "SetAccessCorrection",
                        [traders](const TCall& call) { return AccessCorrection(*traders, call.Request); });
}

} // namespace fake
