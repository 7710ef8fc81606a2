// Counter demands, observed marks, corrections and withdrawals of the fake section.
#include "fakes/exchange/FakeOwnDemands.h"

#include "fakes/exchange/FakeRequest.h"
#include "fakes/exchange/FakeSection.h"

#include <algorithm>

namespace fake {

namespace {

// The request's items, read as the exchange reads them.
struct TItems {
    // A reference, so a TItems must not outlive the call whose request it reads.
    const QString& Request;
    QString value(const QString& name) const { return RequestItem(Request, name); }
    // An item with an empty value counts as absent, since RequestItem gives "" for both.
    bool contains(const QString& name) const { return !RequestItem(Request, name).isEmpty(); }
};

int Int(const TItems& items, const QString& name, int def)
{
    return RequestItemInt(items.Request, name, def);
}

// The pointer leads into d.Lots itself, so changes made through it stay in the section; it holds
// only while no lot is added or removed. An unknown id gives nullptr, which the callers turn into
// a refusal.
TFakeLot* FindLot(TFakeSectionData& d, int demandId)
{
    const auto it = std::find_if(d.Lots.begin(), d.Lots.end(), [&](const TFakeLot& l) { return l.DemandId == demandId; });
    return it == d.Lots.end() ? nullptr : &*it;
}

TScriptedReply Refused(const QString& text, int code = 1)
{
    return TScriptedReply::Result(false, text, code);
}

// Gives one page of the counter demands against a lot. All matches are collected first, because
// the reply carries their total count beside the page's own.
TScriptedReply CounterList(TFakeSectionData& d, const TCall& call, const TItems& rq, const QString& login)
{
    const int id = Int(rq, "ID_DEMAND", -1);
    QList<const TFakeCounterDemand*> found;
    for (const TFakeCounterDemand& c : d.CounterDemands)
        if (c.LotDemandId == id)
            found.append(&c);
    // A lot without counter demands is refused with code 6, while a page that starts past the end
    // of a non-empty list is a success with no records.
    if (found.isEmpty())
        return Refused("Встречные заявки не найдены", 6);
    // CUR_DEMAND counts from 1 and smaller values are raised to 1. With 55 found, CUR_DEMAND=41
    // and COUNT_DEMANDS=20, the loop runs i from 40 to 54 and gives 15 records.
    const int first = std::max(1, Int(rq, "CUR_DEMAND", 1));
    const int count = std::clamp(Int(rq, "COUNT_DEMANDS", 20), 0, 1000);
    QList<TFakeRecord> page;
    for (int i = first - 1; i < found.size() && page.size() < count; ++i) {
        const TFakeCounterDemand& c = *found.at(i);
        // ALTER_SELF depends on who asks, so two traders get different texts for the same page.
        page.append({{"ID_DEMAND", QString::number(c.Id)},
                     {"LOT_VALUE", c.LotValue},
                     {"PRICE", c.Price},
                     {"VALUTA", c.Currency},
                     {"TIME_DEMAND", c.TimeDemand},
                     {"ALTER_SELF", c.Login == login ? "1" : "0"}});
    }
    const QString text = RecordsText(page);
    // The page must be built before this test, which compares its text with the one last sent and
    // remembers it. Code 101 stands for an unchanged list.
    if (d.PageUnchanged(call, int(found.size()), text))
        return Refused("Список встречных заявок не изменился", 101);
    return TScriptedReply::Result(true, {}, 0, text, int(found.size()), int(page.size()));
}

// The number in NAME_WORK1, ID_GOOD1 and so on is only the place in the given list. A counter
// demand may list the goods in another order than the lot, so ID_GOOD tells which good it is.
void AddGoods(TFakeRecord& r, const QList<TFakeGood>& goods)
{
    for (int n = 1; n <= goods.size(); ++n) {
        const TFakeGood& g = goods.at(n - 1);
        const QString k = QString::number(n);
        r += TFakeRecord{{"NAME_WORK" + k, g.Work},          {"ID_GOOD" + k, QString::number(g.Id)},
                         {"WOOD" + k, g.Wood},               {"DISTANCE_HAUL" + k, g.Haul},
                         {"LOT_VALUE" + k, g.Value},         {"NAME_ED_IZM" + k, g.Unit},
                         {"START_PRICE" + k, g.StartPrice},  {"CUR_PRICE" + k, g.CurPrice},
                         {"LIMIT_PRICE" + k, g.LimitPrice},  {"ADD_STR_CUTTING" + k, g.Detail}};
    }
}

TScriptedReply CounterDetail(TFakeSectionData& d, const TItems& rq)
{
    const int id = Int(rq, "ID_DEMAND", -1);
    // Id 0 is refused here even though CounterList can show such a demand; the demo has one
    // against lot 106.
    const auto c = std::find_if(d.CounterDemands.begin(), d.CounterDemands.end(),
                                [&](const TFakeCounterDemand& x) { return x.Id == id && id > 0; });
    if (c == d.CounterDemands.end())
        return Refused("Встречная заявка не найдена");
    const TFakeLot* lot = FindLot(d, c->LotDemandId);
    if (!lot)
        return Refused("Заявка не найдена");
    // The volume, VAT rate, currency, payment condition and added information are the counter
    // demand's own; the rest of the head comes from the lot it stands against.
    TFakeRecord r{{"NUM_LOT", QString::number(lot->NumLot)},
                  {"LOT_VALUE", c->LotValue},
                  {"NAME_ED_IZM", lot->Unit},
                  {"ACT", c->Act},
                  {"VALUTA", c->Currency},
                  {"SERTIFICATE", lot->Certificate ? "Есть" : "Нет"},
                  {"LOCATION", lot->Location},
                  {"DELIVERY_PERIOD", lot->DeliveryPeriod},
                  {"USL_OPL", c->PayCondition},
                  {"ADD_INFORMATION", c->AddInformation}};
    r += lot->Terms;
    // A lot without a group sends no STAT_GROUP item at all, rather than a 0.
    if (lot->StatGroup > 0)
        r.append({"STAT_GROUP", QString::number(lot->StatGroup)});
    for (auto it = lot->GroupValues.begin(); it != lot->GroupValues.end(); ++it)
        r.append({it.key(), it.value()});
    AddGoods(r, c->Goods);
    return TScriptedReply::Result(true, {}, 0, RecordsText({r}));
}

TScriptedReply SetObserved(TFakeSectionData& d, const TItems& rq, const QString& login)
{
    TFakeLot* lot = FindLot(d, Int(rq, "ID_DEMAND", -1));
    if (!lot)
        return Refused("Заявка не найдена");
    const int sign = Int(rq, "ADD_DEL_SIGN", 0);
    // Adding twice is harmless: with sign 1 and the login already there, none of the three
    // branches applies and the reply is still a success. A missing sign is read as 0 and refused.
    if (sign == 1 && !lot->Observers.contains(login))
        lot->Observers.append(login);
    else if (sign == 2)
        lot->Observers.removeAll(login);
    else if (sign != 1)
        return Refused("Неверный признак наблюдения");
    return TScriptedReply::Result(true, sign == 1 ? "Заявка добавлена в наблюдаемые" : "Заявка убрана из наблюдаемых");
}

// Takes new prices for the caller's own lot. Both refusals come before the first change, so a
// refused correction leaves the lot as it was.
TScriptedReply Correct(TFakeSectionData& d, const TCall& call, const TItems& rq, const QString& login)
{
    TFakeLot* lot = FindLot(d, Int(rq, "ID_DEMAND", -1));
    if (!lot)
        return Refused("Заявка не найдена");
    if (lot->Owner != login)
        return Refused("Корректировать можно только свои заявки");
    // Goods are read up to the first missing number: with ID_GOOD1 and ID_GOOD3 only the first is
    // taken. The goods are matched by id, so their order in the request does not matter, and an id
    // the lot lacks is passed over.
    for (int n = 1; rq.contains("ID_GOOD" + QString::number(n)); ++n) {
        const QString k = QString::number(n);
        const int goodId = Int(rq, "ID_GOOD" + k, -1);
        for (TFakeGood& g : lot->Goods)
            if (g.Id == goodId) {
                g.CurPrice = rq.value("CUR_PRICE" + k);
                g.LimitPrice = rq.value("LIMIT_PRICE" + k);
            }
    }
    lot->Price = rq.value("PRICE");
    // From now on EditionsAnswer gives the later date and a separate first edition for this
    // demand.
    lot->Corrected = true;
    // The request text is kept whole, so items that are not applied above can still be looked up.
    d.Corrections.append({lot->DemandId, login, call.Request});
    return TScriptedReply::Result(true, "Заявка скорректирована");
}

TScriptedReply Withdraw(TFakeSectionData& d, const TItems& rq, const QString& login)
{
    TFakeLot* lot = FindLot(d, Int(rq, "ID_DEMAND", -1));
    if (!lot)
        return Refused("Заявка не найдена");
    // The last entry of Bidders is the standing demand, and only its owner may take it back. The
    // empty test must come first, as last() needs an entry.
    if (lot->Bidders.isEmpty() || lot->Bidders.last() != login)
        return Refused("Последняя заявка на лот подана не вами");
    // The bidder before becomes the last one: with demands of A and then B, A can withdraw only
    // after B has.
    lot->Bidders.removeLast();
    return TScriptedReply::Result(true, "Заявка снята");
}

} // namespace

// A name added here also needs its own branch in OwnDemandsAnswer, where whatever is left over is
// taken as a withdrawal.
const QStringList& OwnDemandOperations()
{
    static const QStringList ops = {"GetBuyDemands", "GetCrossRootDemandInfo", "SetObservedDemand",
                                    "EditNewEngRootDemand", "DelEngLastBuyDemandById"};
    return ops;
}

TScriptedReply OwnDemandsAnswer(TFakeSectionData& d, const TCall& call, const QString& login)
{
    const TItems rq{call.Request};
    if (!d.FindSession(Int(rq, "ID_SESSION", -1)))
        return Refused("Торговая сессия не найдена", 5);
    const QString& op = call.Operation;
    // Answered before the section test, so an observed mark needs a known session but no
    // ID_SECTION.
    if (op == "SetObservedDemand")
        return SetObserved(d, rq, login);
    if (Int(rq, "ID_SECTION", -1) != d.SectionId)
        return Refused("Торговая секция не найдена", 5);
    if (op == "GetBuyDemands")
        return CounterList(d, call, rq, login);
    if (op == "GetCrossRootDemandInfo")
        return CounterDetail(d, rq);
    if (op == "EditNewEngRootDemand")
        return Correct(d, call, rq, login);
    return Withdraw(d, rq, login);
}

void AddOwnDemandFields(QList<QPair<QString, QString>>& r, const TFakeLot& lot)
{
    // The first ID_FINANCE among the terms counts; without one, or with text that is no number,
    // the result is 0.
    const int finance = [&] {
        for (const auto& [name, value] : lot.Terms)
            if (name == QLatin1String("ID_FINANCE"))
                return value.toInt();
        return 0;
    }();
    // The index is the ID_FINANCE value, and the names repeat those of FinanceSources in
    // TFakeSectionData::Demo, so both must change together.
    static const char* const names[] = {"", "Собственные средства", "Кредит банка", "Бюджетные средства"};
    // The item is added in any case, with an empty value when the source is outside 1 to 3.
    r.append(qMakePair(QStringLiteral("NAME_FINANCE"), QString::fromUtf8(finance >= 1 && finance <= 3 ? names[finance] : "")));
}

// Also changes its argument: AlterCount is read to choose the lots and then overwritten, so the
// lots must be complete before this call.
QList<TFakeCounterDemand> DemoCounterDemands(QList<TFakeLot>& lots)
{
    QList<TFakeCounterDemand> out;
    int next = 9101;
    // Builds one counter demand whose prices are the given share of the lot's start prices; the
    // lot itself stays as it is.
    auto counter = [&](const TFakeLot& lot, int id, const QString& login, double share) {
        TFakeCounterDemand c;
        c.Id = id;
        c.LotDemandId = lot.DemandId;
        c.Login = login;
        c.LotValue = lot.LotValue;
        c.Currency = lot.Currency;
        c.Act = lot.Act;
        // The time follows from the id, which makes it repeatable: 9101 gives 31 minutes and 41
        // seconds past nine.
        c.TimeDemand = QString("22.12.2026 09:%1:%2").arg(id / 60 % 60, 2, 10, QChar('0')).arg(id % 60, 2, 10, QChar('0'));
        c.PayCondition = "Оплата 50% авансом, остаток в течение 20 дней";
        c.AddInformation = "Встречное предложение";
        double total = 0;
        // Each good is a copy, so the new price does not reach the lot.
        for (TFakeGood g : lot.Goods) {
            g.CurPrice = QString::number(g.StartPrice.toDouble() * share, 'f', 2);
            // The total uses the price already rounded to two places: volume 150 and start price
            // 10.00 at share 0.9 give 150 * 9.00 * 1.2 = 1620.00.
            total += g.Value.toDouble() * g.CurPrice.toDouble() * 1.2;
            c.Goods.append(g);
        }
        c.Price = QString::number(total, 'f', 2);
        return c;
    };
    for (TFakeLot& lot : lots) {
        int count = 0;
        if (lot.NumLot == 101) {
            // The shares fall from 0.9 to 0.846, and 55 demands fill three pages of the default
            // size: 20, 20 and 15. Only the fourth belongs to trader5.
            for (int i = 0; i < 55; ++i)
                out.append(counter(lot, next++, i == 3 ? "trader5" : "demo", 0.9 - i * 0.001));
            count = 55;
        } else if (lot.NumLot == 106) {
            out.append(counter(lot, next++, "trader5", 0.92));
            // Does not use up a number from next, so the ids of the others stay consecutive.
            out.append(counter(lot, 0, "trader5", 0.91));
            TFakeCounterDemand other = counter(lot, next++, "demo", 0.9);
            // Set after the total was worked out, so the price does not follow the other rate.
            other.Act = "10";
            out.append(other);
            TFakeCounterDemand reversed = counter(lot, next++, "demo", 0.88);
            std::reverse(reversed.Goods.begin(), reversed.Goods.end());
            out.append(reversed);
            count = 4;
        } else if (lot.AlterCount > 0) {
            out.append(counter(lot, next++, "trader5", 0.93));
            out.append(counter(lot, next++, "demo", 0.9));
            count = 2;
        }
        // Makes the count agree with the demands just made; a lot that got none ends with 0.
        lot.AlterCount = count;
    }
    return out;
}

} // namespace fake
