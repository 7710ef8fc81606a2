// The deals of the fake exchange's section.
#include "fakes/exchange/FakeDeals.h"

#include "fakes/exchange/FakeRequest.h"
#include "fakes/exchange/FakeSection.h"
#include "fakes/exchange/FakeUsers.h"

#include <QVariant>

#include <algorithm>
#include <cmath>

namespace fake {

namespace {

// Answers the exchange's deal operations from a list of records in memory. Install registers one
// shared object as the handler of each operation, and every call goes through Answer. Answer finds
// the caller's login, copies in deals newly made in the section, then takes FMutex and filters,
// deletes or describes records. The same mutex guards Edit and Data, through which other code
// changes or copies the list. Replies are built by Rec and Num in the item format that WellFormed
// demands of requests.
const QChar KItem = QChar(0x7F);

// The request as the exchange reads it: items NAME=value joined by U+007F and ended by "#",
// carrying every named item.
bool WellFormed(const QString& request, const QStringList& required)
{
    // With exactly one "#", at the end, a request holds a single record.
    if (!request.endsWith(u'#') || request.count(u'#') != 1)
        return false;
    // An item needs a name of at least one character before "=", while its value may be empty. A
    // doubled separator gives an empty item and fails, and so does a bare "#".
    for (const QString& item : request.chopped(1).split(KItem))
        if (item.indexOf(u'=') <= 0)
            return false;
    for (const QString& name : required)
        if (!request.contains(name + u'='))
            return false;
    return true;
}

QString Num(double v)
{
    // Trailing zeros go only while a point is left: 60000 becomes "60000.0000", then "60000.",
    // then "60000", and the zeros of the whole part stay. 2.5 gives "2.5".
    QString s = QString::number(v, 'f', 4);
    while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
        s.chop(1);
    return s;
}

TScriptedReply Refuse(const QString& text, int code = 1)
{
    return TScriptedReply::Result(false, text, code);
}

// One record: items joined by U+007F, ended by "#".
QString Rec(const QList<QPair<QString, QString>>& items)
{
    QStringList parts;
    for (const auto& [name, value] : items)
        parts.append(name + u'=' + value);
    return parts.join(KItem) + u'#';
}

bool IsOwn(const TFakeDealRecord& d, const QString& login)
{
    // The check for an empty login keeps a caller without one from owning deals whose seller or
    // buyer login is empty; FromSectionDeal, for one, sets no buyer login.
    return !login.isEmpty() && (d.SellerLogin == login || d.BuyerLogin == login);
}

bool Matches(const TFakeDealRecord& d, int selfDeal, const QString& login)
{
    switch (selfDeal) {
    case 0: return true;
    case 1: return IsOwn(d, login);
    case 2: return d.StateFunded;
    case 3: return d.Unreliable;
    case 4: return d.StateFunded;
    // An unknown or missing SELF_DEAL (read as -1) matches no deal, so GetDeals answers "not
    // found" rather than listing everything.
    default: return false;
    }
}

// The sort value of a deal for an ORDER item; numbers compare as numbers.
QVariant SortValue(const TFakeDealRecord& d, const QString& order)
{
    if (order == "NUM_LOT")
        return d.Lot;
    if (order == "REG_NUM")
        return d.RegNumber;
    if (order == "NAME_GOOD")
        return d.NameGood;
    if (order == "TYPE_CHOPPING")
        return d.TypeChopping;
    if (order == "NAME_PASSABLE")
        return d.Passable;
    if (order == "CUTTING")
        return d.Cutting;
    // The text is "12 км", so the number before the first space is compared. As text, "12 км"
    // would sort before "5 км".
    if (order == "EXTRACT_DISTANCE")
        return d.ExtractDistance.section(u' ', 0, 0).toDouble();
    if (order == "LOT_VALUE")
        return d.LotValue;
    if (order == "DELIVERY_PERIOD")
        return d.DeliveryPeriod;
    // An unknown or empty ORDER sorts by lot number.
    return d.Lot;
}

bool Less(const QVariant& a, const QVariant& b)
{
    // Both values come from SortValue with the same order and so have the same type; testing one
    // is enough.
    if (a.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive) < 0;
    return a.toDouble() < b.toDouble();
}

// Fills a full record from the few fields a section deal has; the rest are fixed texts and sums.
// Id is kept, since TakeOverSectionDeals tracks deals by it and ID_DEAL looks them up by it.
TFakeDealRecord FromSectionDeal(const TFakeDeal& s)
{
    TFakeDealRecord d;
    d.Id = s.Id;
    d.Lot = s.Lot;
    // Numbered after the demo deals' numbers.
    d.RegNumber = QString("02/22122026-%1").arg(500 + s.Id);
    d.NumDeal = QString("22122026-%1").arg(500 + s.Id);
    d.NameGood = QString("Лот %1: услуги по заготовке древесины").arg(s.Lot);
    d.TypeChopping = "Сплошная";
    d.Passable = "Круглогодичная";
    d.Cutting = "Хлыстовой";
    d.ExtractDistance = "10 км";
    d.DeliveryPeriod = "до 3 месяцев";
    d.LotValue = 100;
    d.Price = 500;
    d.Sum = 60000;   // 100 at 500 with 20 % VAT
    d.SellerLogin = s.Login;
    d.SellerName = "ООО «Продавец»";
    d.BuyerName = "ООО «Покупатель»";
    d.Goods = {{1, "Валка, раскряжёвка и трелёвка", "Хвойные", "0.5 км", "100", "м3", "550", "500", "Без сортировки"}};
    d.Firms = {{0, d.SellerName, "0200001"}, {0, d.BuyerName, "0200002"}};
    return d;
}

} // namespace

TFakeDealsData TFakeDealsData::Demo()
{
    TFakeDealsData data;
    const QStringList goods = {"Заготовка древесины на корню, ель", "Заготовка древесины, сосна и ель",
                               "Рубка ухода в молодняках", "Санитарная рубка, береза",
                               "Заготовка древесины, осина и береза"};
    const QStringList choppings = {"Сплошная", "Выборочная", "Санитарная"};
    const QStringList passables = {"Круглогодичная", "Зимняя", "Летняя, по грунтовой дороге"};
    const QStringList cuttings = {"Хлыстовой", "Сортиментный", "Комбинированный"};
    const QStringList periods = {"до 1 месяца", "до 3 месяцев", "до 6 месяцев"};
    const QStringList firms = {"ООО «Северлес»", "АО «Двинской леспромхоз»", "ООО «Пинежский лес»",
                               "ИП Корнилов А. В.", "ООО «Устьялес»"};
    for (int i = 1; i <= 45; ++i) {
        TFakeDealRecord d;
        d.Id = 7000 + i;
        d.Lot = 100 + i;
        // Padding to three digits gives 001 to 045, apart from the numbers of section deals, which
        // start from 500 plus the id.
        d.RegNumber = QString("02/22122026-%1").arg(i, 3, 10, QChar(u'0'));
        d.NumDeal = QString("22122026-%1").arg(i, 3, 10, QChar(u'0'));
        d.NameGood = goods[i % goods.size()];
        d.TypeChopping = choppings[i % choppings.size()];
        d.Passable = passables[(i / 2) % passables.size()];
        d.Cutting = cuttings[(i / 3) % cuttings.size()];
        d.ExtractDistance = QString("%1 км").arg(5 + (i * 7) % 40);
        d.DeliveryPeriod = periods[i % periods.size()];
        const bool hectares = i % 4 == 0;
        d.UnitCode = hectares ? "059" : "113";
        d.UnitName = hectares ? "га" : "м3";
        d.LotValue = hectares ? 2.5 * i : 40.0 * i + 0.25;
        const bool byn = i % 5 == 0;
        d.Currency = byn ? "BYN" : "RUB";
        d.CurrencyCode = byn ? 933 : 643;
        d.Price = byn ? 12.5 * i : 350.0 * i;
        d.Act = "20";
        // trader5 sells when i % 3 is 1 and trader6 buys when i % 6 is 2, which means i % 3 is 2.
        // So no demo deal has both, and each sees a different set of own deals.
        d.SellerLogin = i % 3 == 1 ? "trader5" : "seller" + QString::number(i % 4);
        d.BuyerLogin = i % 6 == 2 ? "trader6" : "buyer" + QString::number(i % 5);
        d.StateFunded = i % 3 == 0;
        d.Unreliable = i % 7 == 0;
        d.SellerName = firms[i % firms.size()];
        d.BuyerName = firms[(i + 2) % firms.size()];
        d.Certificate = QString("Сертификат № %1-ЛС").arg(300 + i);
        d.Location = "Архангельская обл., Пинежский р-н, кв. " + QString::number(10 + i);
        d.PayCondition = "Предоплата 30% в течение 5 банковских дней";
        d.AddInfo = "Подъезд к лесосеке по лесовозной дороге";
        d.Standard = "СТБ 1711-2007";
        d.Finance = d.StateFunded ? "Бюджетные средства" : "Собственные средства";
        d.StatGroup = 1 + i % 3;
        d.GroupFields = {{"FORESTRY", "Пинежское"}, {"DISTRICT", "Сурское"}, {"QUARTER", QString::number(10 + i)},
                         {"PLOT", QString::number(i % 9 + 1)}, {"AREA", Num(1.5 + i / 10.0)}};
        // Groups 2 and 3 each carry one extra field, so the set of items GetRootGoodByDeal returns
        // depends on STAT_GROUP.
        if (d.StatGroup == 2)
            d.GroupFields["INTENSITY"] = "35";
        if (d.StatGroup == 3)
            d.GroupFields["DAMAGE_CAUSE"] = "Ветровал";
        // Each of the two works gets half the lot: for i = 1 the lot is 40.25 and each work
        // 20.125.
        const QString value = Num(d.LotValue / 2);
        d.Goods = {
            {i * 10 + 1, "Валка деревьев и раскряжёвка хлыстов на сортименты с погрузкой", "Хвойные", "0.8 км", value,
             d.UnitName, Num(d.Price * 1.1), Num(d.Price), "Сортименты длиной 4 и 6 м"},
            {i * 10 + 2, "Трелёвка", "Лиственные", "1.2 км", value, d.UnitName, Num(d.Price * 1.05), Num(d.Price),
             "Трелёвка к верхнему складу"},
        };
        // The order matters: the seller is first, the buyer second, and the special cases below
        // replace entries 1 and 3 by index. Type 0 marks the two parties themselves.
        d.Firms = {{0, d.SellerName, QString("02%1").arg(10000 + i)}, {0, d.BuyerName, QString("02%1").arg(20000 + i)},
                   {3, "ООО «Клиент покупателя»", "0290001"}, {4, "ООО «Клиент продавца»", "0290002"},
                   {5, "Котласский филиал", ""}, {6, "Вельский филиал", ""}};
        data.Deals.append(d);
    }
    // The report's cases.
    TFakeDealRecord& same = data.Deals[0];
    // Deal 7001 has one firm on both sides, with the same name and registration number.
    same.BuyerName = same.SellerName;
    same.Firms[1] = {0, same.SellerName, same.Firms[0].RegNumber};
    data.Deals[1].Combined = true;
    data.Deals[2].Act = "Без НДС";
    // Entry 3 is the type 4 firm; in deal 7004 it becomes the seller itself.
    data.Deals[3].Firms[3] = {4, data.Deals[3].SellerName, data.Deals[3].Firms[0].RegNumber};
    data.Deals[4].NumDeal = "12/345";
    // Sums come last because the cases above change Act. Deal 7001 gives 350 * 40.25 * 1.2 =
    // 16905; deal 7003 has a text in Act, so its rate is 0 and its sum is 1050 * 120.25 =
    // 126262.5.
    for (TFakeDealRecord& d : data.Deals) {
        bool rated = false;
        const double rate = d.Act.toDouble(&rated);
        d.Sum = std::round(d.Price * d.LotValue * (1 + (rated ? rate : 0) / 100) * 100) / 100;
    }
    return data;
}

TFakeDeals::TFakeDeals(TFakeDealsData data) : FData(std::move(data)) {}

// The handlers share ownership of the deals object, so it lives as long as they do, even if the
// caller drops the result. The exchange is held by plain pointer and must outlive any call to
// them. The section is not kept alive; once it is gone, no more deals are taken over.
std::shared_ptr<TFakeDeals> TFakeDeals::Install(TFakeExchange& exchange, std::shared_ptr<TFakeSection> section,
                                                TFakeDealsData data)
{
    auto deals = std::make_shared<TFakeDeals>(std::move(data));
    deals->FSection = section;
    TFakeExchange* fx = &exchange;
    for (const QString& op : Operations())
        exchange.SetHandler(TService::Trading, op, [deals, fx](const TCall& call) { return deals->Answer(*fx, call); });
    return deals;
}

// Install registers exactly these names, so a new operation needs an entry here as well as a
// branch in Answer.
QStringList TFakeDeals::Operations()
{
    return {"GetDeals", "DelDeal", "GetRootGoodByDeal", "GetFirmsParamsByDeal", "GetTradersParamsByDeal",
            "GetDealParamsByID"};
}

// Replaces the lookup in the exchange's model: once set, the function alone turns a call's account
// into a login. An empty function brings the model lookup back.
void TFakeDeals::SetLoginOf(std::function<QString(const QString&)> loginOf)
{
    std::lock_guard lock(FMutex);
    FLoginOf = std::move(loginOf);
}

// The lambda keeps the users object alive. It must not be null, as it is dereferenced on the next
// request.
void TFakeDeals::SetUsers(std::shared_ptr<TFakeUsers> users)
{
    SetLoginOf([users](const QString& key) { return users->FindSession(key).Login; });
}

// The callback runs under FMutex, so a request sees either none or all of its changes. It should
// work on its argument and not call Data or Edit, which take the same mutex.
void TFakeDeals::Edit(const std::function<void(TFakeDealsData&)>& edit)
{
    std::lock_guard lock(FMutex);
    edit(FData);
}

// Returns a copy taken under the lock; changing it does not affect the answers.
TFakeDealsData TFakeDeals::Data() const
{
    std::lock_guard lock(FMutex);
    return FData;
}

// Copies each section deal once. TakenOver remembers the ids even after a record is deleted,
// otherwise DelDeal would be undone by the next request. Must be called without FMutex held, since
// it takes the mutex itself after reading the section.
void TFakeDeals::TakeOverSectionDeals()
{
    const std::shared_ptr<TFakeSection> section = FSection.lock();
    if (!section)
        return;
    const QList<TFakeDeal> made = section->Data().Deals;
    std::lock_guard lock(FMutex);
    for (const TFakeDeal& s : made) {
        if (FData.TakenOver.contains(s.Id))
            continue;
        FData.TakenOver.insert(s.Id);
        FData.Deals.append(FromSectionDeal(s));
    }
}

TScriptedReply TFakeDeals::Answer(TFakeExchange& exchange, const TCall& call)
{
    std::function<QString(const QString&)> loginOf;
    {
        // The function is copied under the lock but called outside it, so it may take other locks
        // or call back into this object.
        std::lock_guard lock(FMutex);
        loginOf = FLoginOf;
    }
    QString login;
    if (loginOf) {
        login = loginOf(call.Account);
    } else {
        const TFakeModel model = exchange.Model();
        if (const TFakeSession* s = model.FindSession(call.Account))
            login = s->Login;
    }
    // Runs before the lock below, which it would otherwise try to take a second time.
    TakeOverSectionDeals();

    std::lock_guard lock(FMutex);
    const QString& op = call.Operation;
    const QString& rq = call.Request;
    const int sessionId = RequestItemInt(rq, "ID_SESSION", -1);
    // Checked ahead of the operation and the format, so a missing or different section gives code
    // 5 whatever else is wrong.
    if (RequestItemInt(rq, "ID_SECTION", -1) != 2)
        return Refuse("Секция не найдена", 5);

    if (op == "GetDeals") {
        if (!WellFormed(rq, {"SELF_DEAL", "ID_SESSION", "ORDER", "CODE_ED_IZM", "CUR_DEAL", "CODE_VAL_OUT", "COUNT_DEALS"}))
            return Refuse("Неверный формат запроса");
        const int selfDeal = RequestItemInt(rq, "SELF_DEAL", -1);
        // NUM_LOT and NUM_DEAL are optional, and an empty value filters nothing. The lot must
        // match exactly, while NUM_DEAL may be any part of the registration number: "-01" finds
        // the demo deals 010 to 019.
        const QString lot = RequestItem(rq, "NUM_LOT").trimmed();
        const QString number = RequestItem(rq, "NUM_DEAL").trimmed();
        // Pointers into FData.Deals stay valid because the lock is held and the list does not
        // change before the reply is built.
        QList<const TFakeDealRecord*> found;
        for (const TFakeDealRecord& d : FData.Deals)
            if (d.SessionId == sessionId && Matches(d, selfDeal, login) && (lot.isEmpty() || QString::number(d.Lot) == lot) &&
                (number.isEmpty() || d.RegNumber.contains(number, Qt::CaseInsensitive)))
                found.append(&d);
        const QString order = RequestItem(rq, "ORDER");
        // A stable sort keeps equal deals in list order, so pages requested one after another
        // neither repeat nor skip a deal while the list is unchanged.
        std::stable_sort(found.begin(), found.end(), [&](const TFakeDealRecord* a, const TFakeDealRecord* b) {
            return Less(SortValue(*a, order), SortValue(*b, order));
        });
        const int codeOut = RequestItemInt(rq, "CODE_VAL_OUT", 643);
        const QString unit = RequestItem(rq, "CODE_ED_IZM");
        double sum = 0, volume = 0;
        for (const TFakeDealRecord* d : found) {
            // Converts through roubles into the requested currency; a code without a rate counts
            // as 1. With a rate of 30 for 933 and none for 643, a sum of 100 BYN adds 3000 to a
            // total in code 643.
            sum += d->Sum * FData.RateToRub.value(d->CurrencyCode, 1.0) / FData.RateToRub.value(codeOut, 1.0);
            // Hectares and cubic metres cannot be added, so the volume counts deals in the
            // requested unit, while the sum counts all found.
            if (d->UnitCode == unit)
                volume += d->LotValue;
        }
        // Totals cover every deal found, not just the page, and are also sent with the "not found"
        // reply.
        const QString totals = Rec({{"SUM_DEALS", Num(std::round(sum * 100) / 100)}, {"VOL_DEALS", Num(volume)}});
        if (found.isEmpty())
            return TScriptedReply::Result(false, "Сделки не найдены", 6, totals);
        // CUR_DEAL counts from 1 and is raised to 1 if lower; the page size is held between 1 and
        // 100. With 45 deals found, CUR_DEAL=41 and COUNT_DEALS=20 give rows 41 to 45. A start
        // past the end still succeeds, with no rows.
        const int first = std::max(1, RequestItemInt(rq, "CUR_DEAL", 1));
        const int count = std::clamp(RequestItemInt(rq, "COUNT_DEALS", 20), 1, 100);
        QString response;
        int rows = 0;
        for (qsizetype i = first - 1; i < found.size() && rows < count; ++i, ++rows) {
            const TFakeDealRecord& d = *found[i];
            response += Rec({{"ID_DEAL", QString::number(d.Id)},
                             {"REG_NUMBER", d.RegNumber},
                             {"NUM_LOT", QString::number(d.Lot)},
                             {"NAME_GOOD", d.NameGood},
                             {"TYPE_CHOPPING", d.TypeChopping},
                             {"NAME_PASSABLE", d.Passable},
                             {"CUTTING", d.Cutting},
                             {"EXTRACT_DISTANCE", d.ExtractDistance},
                             {"DELIVERY_PERIOD", d.DeliveryPeriod},
                             {"LOT_VALUE", Num(d.LotValue) + " " + d.UnitName},
                             {"SUM_DEAL", Num(d.Sum)},
                             {"PRICE", Num(d.Price)},
                             {"SELF_DEAL", IsOwn(d, login) ? "1" : "0"},
                             {"VALUTA", d.Currency}});
        }
        // The totals record follows the rows, and the last two numbers are the deals found and the
        // rows sent, 45 and 5 in that example.
        return TScriptedReply::Result(true, {}, 0, response + totals, int(found.size()), rows);
    }

    const int dealId = RequestItemInt(rq, "ID_DEAL", -1);
    // The deal must belong to the request's session; an id from another session is reported as not
    // found.
    const auto it = std::find_if(FData.Deals.begin(), FData.Deals.end(),
                                 [&](const TFakeDealRecord& d) { return d.Id == dealId && d.SessionId == sessionId; });
    // Tested before the lookup result is used, so a malformed request gets the format error even
    // when its deal does not exist.
    if (!WellFormed(rq, {"ID_SESSION", "ID_DEAL"}))
        return Refuse("Неверный формат запроса");
    if (it == FData.Deals.end())
        return Refuse("Сделка не найдена");
    const TFakeDealRecord& d = *it;

    if (op == "DelDeal") {
        const int sign = RequestItemInt(rq, "START_CUR_SIGN", -1);
        if (sign != 1 && sign != 2)
            return Refuse("Неверный признак цены");
        // Copied first, because erasing the record leaves d referring to nothing valid.
        const QString reg = d.RegNumber;
        FData.Deals.erase(it);
        return TScriptedReply::Result(true, "Сделка " + reg + " снята");
    }
    if (op == "GetRootGoodByDeal") {
        QList<QPair<QString, QString>> items = {
            {"REG_NUMBER", d.RegNumber},   {"NUM_LOT", QString::number(d.Lot)}, {"LOT_VALUE", Num(d.LotValue)},
            {"NAME_ED_IZM", d.UnitName},   {"ACT", d.Act},                      {"VALUTA", d.Currency},
            {"NAME_FINANCE", d.Finance},   {"SERTIFICATE", d.Certificate},      {"LOCATION", d.Location},
            {"DELIVERY_PERIOD", d.DeliveryPeriod}, {"USL_OPL", d.PayCondition}, {"ADD_INFORMATION", d.AddInfo},
            {"NAME_SALER", d.SellerName},  {"NAME_BUYER", d.BuyerName},         {"STAT_GROUP", QString::number(d.StatGroup)},
        };
        for (auto f = d.GroupFields.begin(); f != d.GroupFields.end(); ++f)
            items.append({f.key(), f.value()});
        // All works share the deal's single record, told apart by a number from 1 added to the
        // names. For deal 7001, LOT_VALUE is 40.25 for the whole lot, and LOT_VALUE1 and
        // LOT_VALUE2 are 20.125 each.
        for (int n = 0; n < d.Goods.size(); ++n) {
            const TFakeDealGood& g = d.Goods[n];
            const QString k = QString::number(n + 1);
            items += {{"NAME_WORK" + k, g.Work},      {"ID_GOOD" + k, QString::number(g.Id)},
                      {"ADD_STR_CUTTING" + k, g.AddCutting}, {"WOOD" + k, g.Wood},
                      {"DISTANCE_HAUL" + k, g.Haul},  {"LOT_VALUE" + k, g.Value},
                      {"NAME_ED_IZM" + k, g.Unit},    {"START_PRICE" + k, g.StartPrice},
                      {"CUR_PRICE" + k, g.CurPrice}};
        }
        return TScriptedReply::Result(true, {}, 0, Rec(items));
    }
    if (op == "GetFirmsParamsByDeal") {
        QString response;
        for (const TFakeDealFirm& f : d.Firms) {
            QList<QPair<QString, QString>> items = {{"PARTICIPANT", f.Participant}, {"REG_NUMBER", f.RegNumber}};
            // Seller and buyer, type 0, are sent without ID_FIRM_TYPE; a reader knows them by its
            // absence and by their order. Unlike works, each firm has its own record.
            if (f.Type != 0)
                items.prepend({"ID_FIRM_TYPE", QString::number(f.Type)});
            response += Rec(items);
        }
        return TScriptedReply::Result(true, {}, 0, response);
    }
    // Both records use the same item names, so their order, seller then buyer, is what tells them
    // apart.
    if (op == "GetTradersParamsByDeal")
        return TScriptedReply::Result(true, {}, 0,
                                      Rec({{"FIO", d.SellerTrader}, {"REG_NUMBER", d.SellerTraderReg}}) +
                                          Rec({{"FIO", d.BuyerTrader}, {"REG_NUMBER", d.BuyerTraderReg}}));
    if (op == "GetDealParamsByID") {
        const double net = d.Price * d.LotValue;
        const bool actNumber = [&] {
            bool ok = false;
            d.Act.toDouble(&ok);
            return ok;
        }();
        // Multiplying by the percentage and dividing by 100 after rounding leaves two decimals.
        // For deal 7001, 14087.5 * 20 = 281750 gives 2817.5, which with the net price makes its
        // sum of 16905. A text in Act gives 0.
        const double vat = actNumber ? std::round(net * d.Act.toDouble()) / 100 : 0;
        return TScriptedReply::Result(
            true, {}, 0,
            Rec({{"NUM_DEAL", d.NumDeal},         {"REG_NUMBER", d.RegNumber},   {"NAME_GOOD", d.NameGood},
                 {"STANDART", d.Standard},        {"LOCATION", d.Location},      {"LOT_VALUE", Num(d.LotValue)},
                 {"NAME_ED_IZM", d.UnitName},     {"COMBINED_LOT", d.Combined ? "1" : "0"}, {"VALUTA", d.Currency},
                 {"PRICE", Num(d.Price)},         {"ACT", d.Act},                {"SUM_ACT", Num(vat)},
                 {"SUM_DEAL", Num(d.Sum)},        {"USL_OPL", d.PayCondition},   {"DELIVERY_PERIOD", d.DeliveryPeriod},
                 {"ADD_INFORMATION", d.AddInfo},  {"NAME_FINANCE", d.Finance}}));
    }
    // Reached by an operation that is registered but has no branch above.
    return TScriptedReply::Default();
}

} // namespace fake
