// The lots of the fake section and the lists and details answered from them.
#include "fakes/exchange/FakeLots.h"

#include "fakes/exchange/FakeSection.h"

#include <QRegularExpression>

#include <algorithm>

namespace fake {

namespace {

// The items of a request text by upper-case name; the first of a name wins.
QMap<QString, QString> RequestItems(const QString& request)
{
    QMap<QString, QString> items;
    QString text = request;
    // Both '#' and the 0x7F character separate items, so turning one into the other lets a single
    // split handle either form, even mixed in one request. A value can therefore contain neither
    // character: "A=1#2" yields A = "1", and the leftover "2" is dropped for want of an equals
    // sign.
    text.replace(u'#', QChar(0x7F));
    for (const QString& item : text.split(QChar(0x7F), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(u'=');
        // Skips pieces without '=' and pieces with an empty name. Only the first '=' splits, so
        // "X=a=b" keeps "a=b" as its value.
        if (eq <= 0)
            continue;
        const QString name = item.left(eq).toUpper();
        if (!items.contains(name))
            items.insert(name, item.mid(eq + 1));
    }
    return items;
}

// Falls back to def when the item is absent, empty, not a number or too large for an int, so
// callers can't tell a missing item from a malformed one. They choose a def that is harmless in
// their check, such as -1 for an id or 0 for a filter flag.
int ItemInt(const QMap<QString, QString>& items, const QString& name, int def)
{
    bool ok = false;
    const int v = items.value(name).trimmed().toInt(&ok);
    return ok ? v : def;
}

QString Flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The list's text of a lot for the caller.
TFakeRecord ListRecord(const TFakeLot& lot, const QString& login)
{
    return TFakeRecord{
        {"ID_DEMAND", QString::number(lot.DemandId)},
        {"NUM_LOT", QString::number(lot.NumLot)},
        {"NAME_GOOD", lot.NameGood},
        {"TYPE_CHOPPING", lot.TypeChopping},
        {"NAME_PASSABLE", lot.Passable},
        {"CUTTING", lot.Cutting},
        {"EXTRACT_DISTANCE", lot.ExtractDistance},
        {"LOT_VALUE", lot.LotValue},
        {"DELIVERY_PERIOD", lot.DeliveryPeriod},
        {"LOCATION", lot.Location},
        {"PRICE", lot.Price},
        {"VALUTA", lot.Currency},
        {"TIME_LIFE", lot.TimeLife},
        {"BUY_COUNT", QString::number(lot.Bidders.size())},
        {"SELF_DEMAND", Flag(lot.Owner == login)},
        {"BUYING", Flag(!lot.Bidders.isEmpty())},
        {"BUY_SELF", Flag(!login.isEmpty() && lot.Bidders.contains(login))},
        {"ALTER_DEMAND", Flag(lot.AlterCount > 0)},
        {"PR_CORRECT", Flag(lot.Corrected)},
        {"OBSERVED_DEMAND", Flag(lot.Observers.contains(login))},
    };
}

// Maps a request item's name to a getter for the lot text it is searched in. The lambdas capture
// nothing, which is what lets them be stored as plain function pointers. A new text filter needs
// only an entry here, since Matches walks the whole map.
const QMap<QString, QString (*)(const TFakeLot&)>& TextFilters()
{
    static const QMap<QString, QString (*)(const TFakeLot&)> filters = {
        {"NUM_LOT", [](const TFakeLot& l) { return QString::number(l.NumLot); }},
        {"NAME_GOOD", [](const TFakeLot& l) { return l.NameGood; }},
        {"TYPE_CHOPPING", [](const TFakeLot& l) { return l.TypeChopping; }},
        {"NAME_PASSABLE", [](const TFakeLot& l) { return l.Passable; }},
        {"CUTTING", [](const TFakeLot& l) { return l.Cutting; }},
        {"EXTRACT_DISTANCE", [](const TFakeLot& l) { return l.ExtractDistance; }},
        {"LOT_VALUE", [](const TFakeLot& l) { return l.LotValue; }},
        {"DELIVERY_PERIOD", [](const TFakeLot& l) { return l.DeliveryPeriod; }},
        {"LOCATION", [](const TFakeLot& l) { return l.Location; }},
        {"PRICE", [](const TFakeLot& l) { return l.Price; }},
    };
    return filters;
}

// The conditions are combined with AND: the first one that fails rejects the lot, and a filter
// that is absent or blank rejects nothing.
bool Matches(const TFakeLot& lot, const QMap<QString, QString>& rq, const QString& login, bool corrected)
{
    if (corrected && !lot.Corrected)
        return false;
    for (auto it = TextFilters().begin(); it != TextFilters().end(); ++it) {
        const QString want = rq.value(it.key()).trimmed();
        // Numbers are searched as text as well, by substring. With the demo lots NUM_LOT=11 finds
        // 110 to 119, not a lot numbered 11.
        if (!want.isEmpty() && !it.value()(lot).contains(want, Qt::CaseInsensitive))
            return false;
    }
    // The flag filters take effect only at exactly 1; 0, other numbers and unreadable text leave
    // them off.
    if (ItemInt(rq, "ALL_ALTER_DEMANDS", 0) == 1 && lot.AlterCount == 0)
        return false;
    if (ItemInt(rq, "ALL_BUY_DEMANDS", 0) == 1 && lot.Bidders.isEmpty())
        return false;
    if (ItemInt(rq, "SELF_DEMAND", 0) == 1 && lot.Owner != login)
        return false;
    if (ItemInt(rq, "SELF_BUY_DEMAND", 0) == 1 && !lot.Bidders.contains(login))
        return false;
    if (ItemInt(rq, "OBSERVED_DEMANDS", 0) == 1 && !lot.Observers.contains(login))
        return false;
    if (ItemInt(rq, "IS_BUDGET", 0) == 1 && !lot.Budget)
        return false;
    // Three-way filter: 1 keeps lots with a certificate, 2 keeps lots without one, and other
    // values keep both.
    const int certificate = ItemInt(rq, "CERTIFICATE", 0);
    if ((certificate == 1 && !lot.Certificate) || (certificate == 2 && lot.Certificate))
        return false;
    return true;
}

TScriptedReply ListAnswer(TFakeSectionData& d, const TCall& call, const QString& login)
{
    const QMap<QString, QString> rq = RequestItems(call.Request);
    // The defaults of -1 turn a missing section or session into a failed lookup, unless the data
    // itself uses that id. This check comes before the search, so a wrong session is reported with
    // code 5 even when no lot would match.
    if (ItemInt(rq, "ID_SECTION", -1) != d.SectionId || !d.FindSession(ItemInt(rq, "ID_SESSION", -1)))
        return TScriptedReply::Result(false, "Торговая сессия не найдена", 5);
    const bool corrected = call.Operation == QLatin1String("GetCorrectedDemands");
    // Holds pointers into d.Lots, so the list must not be changed until the page records have been
    // built from them.
    QList<const TFakeLot*> found;
    for (const TFakeLot& lot : d.Lots)
        if (Matches(lot, rq, login, corrected))
            found.append(&lot);
    if (found.isEmpty())
        return TScriptedReply::Result(false, "Заявки не найдены", 6);
    // CUR_DEMAND is the 1-based position of the first lot among the matches, not a lot number;
    // values below 1 start at the beginning. With 47 matches, CUR_DEMAND=41 and a count of 20, the
    // loop runs over indexes 40 to 46 and returns 7 records.
    const int first = std::max(1, ItemInt(rq, "CUR_DEMAND", 1));
    // A negative count becomes 0. A zero count, or a start past the last match, still succeeds
    // with an empty page, and the total tells the caller how many lots there are.
    const int count = std::clamp(ItemInt(rq, "COUNT_DEMANDS", 20), 0, 1000);
    QList<TFakeRecord> page;
    for (int i = first - 1; i < found.size() && page.size() < count; ++i)
        page.append(ListRecord(*found.at(i), login));
    const QString text = RecordsText(page);
    const int all = int(found.size());

    // Compared only after the page text is ready, because the text and the total are what the
    // check works on. Failed searches return earlier and never reach it.
    if (d.PageUnchanged(call, all, text))
        return TScriptedReply::Result(false, "Список заявок не изменился", 101);
    return TScriptedReply::Result(true, {}, 0, text, all, int(page.size()));
}

// Looks the lot up by ID_DEMAND alone; unlike the list, it checks neither section nor session. The
// result carries one record and leaves both counts at 0.
TScriptedReply DetailAnswer(const TFakeSectionData& d, const TCall& call, const QString& login)
{
    const QMap<QString, QString> rq = RequestItems(call.Request);
    const int id = ItemInt(rq, "ID_DEMAND", -1);
    const auto lot = std::find_if(d.Lots.begin(), d.Lots.end(), [&](const TFakeLot& l) { return l.DemandId == id; });
    if (lot == d.Lots.end())
        return TScriptedReply::Result(false, "Заявка не найдена", 1);
    TFakeRecord r = ListRecord(*lot, login);
    r += TFakeRecord{{"NAME_ED_IZM", lot->Unit},
                     {"ACT", lot->Act},
                     {"SERTIFICATE", lot->Certificate ? "Есть" : "Нет"},
                     {"USL_OPL", lot->PayCondition},
                     {"ADD_INFORMATION", lot->AddInformation},
                     {"CUR_PRICE", lot->Price},
                     {"TRADE_IN", Flag(lot->TradeIn)}};
    r += lot->Terms;
    AddOwnDemandFields(r, *lot);
    // Group 0 means no group, and the field is then left out rather than sent as 0.
    if (lot->StatGroup > 0)
        r.append({"STAT_GROUP", QString::number(lot->StatGroup)});
    for (auto it = lot->GroupValues.begin(); it != lot->GroupValues.end(); ++it)
        r.append({it.key(), it.value()});
    // Goods are flattened into the lot's own record, with a 1-based number appended to each field
    // name: the first gives NAME_WORK1, ID_GOOD1 and so on. A lot without goods gets no numbered
    // fields.
    for (int n = 1; n <= lot->Goods.size(); ++n) {
        const TFakeGood& g = lot->Goods.at(n - 1);
        const QString k = QString::number(n);
        r += TFakeRecord{{"NAME_WORK" + k, g.Work},        {"ID_GOOD" + k, QString::number(g.Id)},
                         {"WOOD" + k, g.Wood},             {"DISTANCE_HAUL" + k, g.Haul},
                         {"LOT_VALUE" + k, g.Value},       {"NAME_ED_IZM" + k, g.Unit},
                         {"START_PRICE" + k, g.StartPrice}, {"CUR_PRICE" + k, g.CurPrice},
                         {"LIMIT_PRICE" + k, g.LimitPrice}, {"ADD_STR_CUTTING" + k, g.Detail}};
    }
    return TScriptedReply::Result(true, {}, 0, RecordsText({r}));
}

} // namespace

const QStringList& LotOperations()
{
    static const QStringList ops = {"GetSaleDemands", "GetCorrectedDemands", "GetRootDemandInfo"};
    return ops;
}

// Any operation other than GetRootDemandInfo is answered as a list, so callers should pass only
// names from LotOperations. Of the two list operations, GetCorrectedDemands differs just by
// keeping corrected lots.
TScriptedReply LotsAnswer(TFakeSectionData& d, const TCall& call, const QString& login)
{
    if (call.Operation == QLatin1String("GetRootDemandInfo"))
        return DetailAnswer(d, call, login);
    return ListAnswer(d, call, login);
}

QList<TFakeLot> DemoLots()
{
    static const char* const chopping[] = {"Сплошная рубка", "Выборочная рубка", "Проходная рубка ухода за лесом",
                                           "Санитарная рубка"};
    static const char* const passable[] = {"Круглогодичная", "Только в зимний период при промерзании грунта",
                                           "Летне-осенний период"};
    static const char* const cutting[] = {"Харвестер и форвардер", "Бензопила, трелёвка трактором ТДТ-55",
                                          "Валочно-пакетирующая машина и скиддер"};
    static const char* const works[] = {"Валка деревьев с обрезкой сучьев", "Трелёвка сортиментов к верхнему складу",
                                        "Раскряжёвка хлыстов на сортименты", "Погрузка сортиментов на лесовозы"};
    static const char* const woods[] = {"Хвойные", "Мягколиственные", "Твердолиственные"};
    static const char* const districts[] = {"Заречное", "Борисовское", "Пинежское"};
    static const char* const forestries[] = {"Северное", "Двинское", "Вельское"};
    QList<TFakeLot> lots;
    // Everything derives from the index, without randomness or the clock, so repeated calls give
    // identical lots. The different moduli mix the properties: i % 7 == 4, for example, marks
    // seven lots as corrected, 105, 112 and so on up to 147. Changing the count or a modulus
    // shifts such totals.
    for (int i = 0; i < 47; ++i) {
        TFakeLot l;
        l.DemandId = 7001 + i;
        l.NumLot = 101 + i;
        // trader6 buys the services; trader5 and demo offer them.
        l.Owner = i % 5 == 0 ? "trader6" : "demo";
        l.NameGood = QString("Услуги по заготовке древесины, квартал %1, выдел %2").arg(10 + i).arg(i % 9 + 1);
        l.TypeChopping = chopping[i % 4];
        l.Passable = passable[i % 3];
        l.Cutting = cutting[(i + 1) % 3];
        l.ExtractDistance = QString::number(300 + 25 * (i % 12));
        l.LotValue = QString::number(850 + 37 * i);
        // i % 27 + 1 keeps the day between 01 and 27, valid in February.
        l.DeliveryPeriod = QString("с %1.02.2027 по 30.06.2027").arg(i % 27 + 1, 2, 10, QChar('0'));
        l.Location = QString("%1 лесничество, %2 участковое лесничество, квартал %3")
                         .arg(forestries[i % 3], districts[(i / 3) % 3])
                         .arg(10 + i);
        l.Certificate = i % 4 != 3;
        l.Budget = i % 6 == 2;
        l.Corrected = i % 7 == 4;
        l.AlterCount = i % 8 == 1 ? 2 : 0;
        // Minutes run from 05 to 51 for these indexes, so the times grow with the lot number; i =
        // 10 gives 00:15:10.
        l.TimeLife = QString("22.12.2026 00:%1:%2").arg(5 + i % 50, 2, 10, QChar('0')).arg(i * 7 % 60, 2, 10, QChar('0'));
        // Lots with i % 3 == 0 stay without bidders, which also keeps their goods at the start
        // price further down. The repeated "demo" makes a bid count of 3 from two logins.
        if (i % 3 == 1)
            l.Bidders = {"trader5"};
        else if (i % 3 == 2)
            l.Bidders = {"demo", "trader5", "demo"};
        if (i % 5 == 3)
            l.Observers = {"trader5", "trader6"};
        // Every tenth lot has no group and thus no group values; the others cycle through 1 to 3,
        // and groups 2 and 3 each add a value of their own.
        l.StatGroup = i % 10 == 9 ? 0 : i % 3 + 1;
        if (l.StatGroup > 0) {
            l.GroupValues = {{"FORESTRY", QString(forestries[i % 3]) + " лесничество"},
                             {"DISTRICT", QString(districts[(i / 3) % 3]) + " участковое лесничество"},
                             {"QUARTER", QString::number(10 + i)},
                             {"PLOT", QString::number(i % 9 + 1)},
                             {"AREA", QString::number(4.5 + i % 7, 'f', 1)}};
            if (l.StatGroup == 2)
                l.GroupValues.insert("INTENSITY", QString::number(25 + i % 20));
            if (l.StatGroup == 3)
                l.GroupValues.insert("DAMAGE_CAUSE", "Ветровал");
        }
        l.PayCondition = "Оплата 100% в течение 10 банковских дней с даты подписания акта";
        // Odd and even lots differ in STAT_TERM, and only the even ones carry delivery dates.
        l.Terms = {{"TERM_ID", "30,31,33,32"},
                   {"STAT_TERM", i % 2 ? "31" : "32"},
                   {"DELIVERY_METHOD", "1"},
                   {"DELIVERY_DATE_BEGIN", i % 2 ? "" : "01.02.2027"},
                   {"DELIVERY_DATE_END", i % 2 ? "" : "30.06.2027"},
                   {"ID_FINANCE", "1"},
                   {"ID_CLIENT", "501"},
                   {"NAME_CLIENT", "ООО «Северлес»"},
                   {"ID_FIRM_BRANCH_SALER", "5011"},
                   {"ID_FIRM_BRANCH_BUYER", "5021"},
                   {"ACT_SALER", "20"},
                   {"PREPAYMENT_CUR", "0"},
                   {"PREPAYMENT_TERM_CUR", "0"},
                   {"PREPAYMENT_MOMENT_CUR", "0"},
                   {"PREPAYMENT_DAY_CUR", "-1"},
                   {"DEFERRED_1_CUR", "100"},
                   {"DEFERRED_TERM_1_CUR", "10"},
                   {"DEFERRED_MOMENT_CUR", "2"},
                   {"DEFERRED_DAY_CUR", "1"}};
        l.AddInformation = i % 2 ? "Подъезд по лесовозной дороге" : QString();
        // Lot 113 has no goods; the others one to three works.
        const int goods = i == 12 ? 0 : i % 3 + 1;
        double total = 0;
        for (int n = 0; n < goods; ++n) {
            TFakeGood g;
            // Ten ids are reserved per lot, so goods of different lots can't collide while a lot
            // has at most ten; lot 7001 starts at 70010.
            g.Id = l.DemandId * 10 + n;
            g.Work = works[(i + n) % 4];
            g.Wood = woods[(i + n) % 3];
            g.Haul = QString::number(200 + 50 * n);
            const int value = 300 + 20 * ((i + n) % 15);
            g.Value = QString::number(value);
            const double start = 12.5 + (i + 3 * n) % 9;
            g.StartPrice = QString::number(start, 'f', 2);
            g.CurPrice = QString::number(start * (l.Bidders.isEmpty() ? 1.0 : 0.95), 'f', 2);
            g.LimitPrice = QString::number(start * 0.8, 'f', 2);
            g.Detail = QString("Делянка %1, ленточная сплошная рубка, площадь %2 га").arg(n + 1).arg(2 + n);
            // Uses the price text already rounded to two decimals, so the total agrees with the
            // shown prices. For i = 0 there is one good: 300 * 12.50 * 1.2 gives 4500.00.
            total += value * g.CurPrice.toDouble() * 1.2;
            l.Goods.append(g);
        }
        // Without goods the sum would be 0, so a price is made from the index instead: i = 12
        // gives 137000.00.
        l.Price = QString::number(goods ? total : 125000.0 + 1000 * i, 'f', 2);
        lots.append(l);
    }
    return lots;
}

} // namespace fake
