/*
 * Answers the two edition requests for a lot's demand out of the section data, under the lock that
 * TFakeSection::Answer holds. The current edition is the ordinary LotsAnswer detail with a date
 * and comparison prices put on its end. The first edition of a corrected demand is not stored
 * anywhere: it is made up from the lot on each request, so the same lot gives the same text.
 */
#include "fakes/exchange/FakeOriginals.h"

#include "fakes/exchange/FakeLots.h"
#include "fakes/exchange/FakeRequest.h"
#include "fakes/exchange/FakeSection.h"

#include <algorithm>

namespace fake {

namespace {

const QChar KItem(0x7F);

int RequestDemandId(const QString& request)
{
    return RequestItemInt(request, QStringLiteral("ID_DEMAND"), -1);
}

// Text that is no number counts as 0 and gives "0.00"; "10.00" with factor 1.1 gives "11.00".
QString Price(const QString& text, double factor)
{
    return QString::number(text.toDouble() * factor, 'f', 2);
}

// The first edition of a corrected lot: dearer, another payment term and delivery period,
// the goods in reverse order and one more good.
TFakeRecord FirstEdition(const TFakeLot& lot)
{
    TFakeRecord r{{"NUM_LOT", QString::number(lot.NumLot)},
                  {"LOT_VALUE", lot.LotValue},
                  {"NAME_ED_IZM", lot.Unit},
                  {"ACT", lot.Act},
                  {"VALUTA", lot.Currency},
                  {"SERTIFICATE", lot.Certificate ? "Есть" : "Нет"},
                  {"LOCATION", lot.Location},
                  {"DELIVERY_PERIOD", "с 01.02.2027 по 31.05.2027"},
                  {"USL_OPL", "Предоплата 30%, остаток в течение 20 банковских дней с даты подписания акта"},
                  {"ADD_INFORMATION", lot.AddInformation},
                  {"D_ON", FirstEditionDate()}};
    // Reversed into a copy, so the lot keeps its own order: goods A, B become B, A, and the
    // dropped good follows as number 3.
    QList<TFakeGood> goods(lot.Goods.rbegin(), lot.Goods.rend());
    TFakeGood dropped;
    // Demand 7012 gives 70129. The id must differ from those of the lot's goods, because the loop
    // below knows the dropped good by it.
    dropped.Id = lot.DemandId * 10 + 9;
    dropped.Work = "Очистка лесосеки от порубочных остатков";
    dropped.Wood = "Хвойные";
    dropped.Haul = "100";
    dropped.Value = "150";
    dropped.StartPrice = "8.00";
    dropped.CurPrice = "8.00";
    dropped.LimitPrice = "6.40";
    goods.append(dropped);
    for (int n = 1; n <= goods.size(); ++n) {
        const TFakeGood& g = goods.at(n - 1);
        const QString k = QString::number(n);
        const bool extra = g.Id == dropped.Id;
        // The limit is taken from the start price, not from the current limit: start and current
        // price 10.00 give CUR_PRICE 11.00 and LIMIT_PRICE 8.50. The dropped good keeps its prices
        // as set above.
        r += TFakeRecord{{"NAME_WORK" + k, g.Work},
                         {"ID_GOOD" + k, QString::number(g.Id)},
                         {"WOOD" + k, g.Wood},
                         {"DISTANCE_HAUL" + k, g.Haul},
                         {"LOT_VALUE" + k, g.Value},
                         {"NAME_ED_IZM" + k, g.Unit},
                         {"START_PRICE" + k, g.StartPrice},
                         {"CUR_PRICE" + k, extra ? g.CurPrice : Price(g.CurPrice, 1.1)},
                         {"LIMIT_PRICE" + k, extra ? g.LimitPrice : Price(g.StartPrice, 0.85)},
                         {"ADD_STR_CUTTING" + k, g.Detail}};
    }
    return r;
}

// The current edition's date and its goods' prices as the comparison reads them, after the
// detail's own items.
void AddEditionItems(TScriptedReply& reply, const TFakeLot& lot)
{
    // The closing "#" ends the record, so it comes off before the new items and goes back after
    // them; otherwise they would start a second record.
    QString text = reply.Response;
    if (text.endsWith(u'#'))
        text.chop(1);
    QStringList items{"D_ON=" + CurrentEditionDate(lot)};
    for (int n = 1; n <= lot.Goods.size(); ++n)
        items.append("COMPARE_PRICE" + QString::number(n) + u'=' + lot.Goods.at(n - 1).CurPrice);
    reply.Response = text + KItem + items.join(KItem) + u'#';
}

} // namespace

// The Corrected flag alone decides, so a second correction does not move the date again.
QString CurrentEditionDate(const TFakeLot& lot)
{
    return lot.Corrected ? QStringLiteral("21.12.2026") : FirstEditionDate();
}

QString FirstEditionDate()
{
    return QStringLiteral("18.12.2026");
}

const QStringList& EditionOperations()
{
    static const QStringList ops = {"GetRootDemandInfo", "GetOriginalRootDemandInfo"};
    return ops;
}

TScriptedReply EditionsAnswer(TFakeSectionData& d, const TCall& call, const QString& login)
{
    const int id = RequestDemandId(call.Request);
    // The iterator is used after LotsAnswer has run, so that call must not add or remove lots.
    const auto lot = std::find_if(d.Lots.begin(), d.Lots.end(), [&](const TFakeLot& l) { return l.DemandId == id; });
    if (call.Operation == QLatin1String("GetRootDemandInfo")) {
        TScriptedReply reply = LotsAnswer(d, call, login);
        // A refusal from LotsAnswer goes back unchanged, without edition items.
        if (reply.Return && lot != d.Lots.end())
            AddEditionItems(reply, *lot);
        return reply;
    }
    if (lot == d.Lots.end())
        return TScriptedReply::Result(false, "Заявка не найдена", 1);
    // The refusal holds only once this demand is corrected; until then it is answered as its
    // current edition below.
    if (lot->Corrected && lot->DemandId == RefusedOriginalDemandId)
        return TScriptedReply::Result(false, "Первая редакция заявки не сохранилась", 1);
    if (!lot->Corrected) {
        // Never corrected: the first edition is the current one.
        TCall current = call;
        // LotsAnswer picks its answer by the operation name, so a copy of the call asks it for the
        // current detail.
        current.Operation = QStringLiteral("GetRootDemandInfo");
        TScriptedReply reply = LotsAnswer(d, current, login);
        AddEditionItems(reply, *lot);
        return reply;
    }
    return TScriptedReply::Result(true, {}, 0, RecordsText({FirstEdition(*lot)}));
}

} // namespace fake
