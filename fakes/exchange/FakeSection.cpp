// The section data of the fake exchange and the trading operations answered from it.
#include "fakes/exchange/FakeSection.h"

#include "fakes/exchange/FakeDemands.h"
#include "fakes/exchange/FakeOriginals.h"
#include "fakes/exchange/FakeRequest.h"
#include "fakes/exchange/FakeServices.h"

#include <QRegularExpression>
#include <QTime>

#include <algorithm>

namespace fake {

namespace {

// Separates the items both in requests and in the records of a reply.
const QChar KItem = QChar(0x7F);

TFakeRecord R(std::initializer_list<QPair<QString, QString>> items)
{
    return TFakeRecord(items);
}

// A successful reply with the records as its data; an empty list is still a success, with empty
// text.
TScriptedReply Records(const QList<TFakeRecord>& records)
{
    return TScriptedReply::Result(true, {}, 0, RecordsText(records));
}

// How a request text of an operation ends, as the exchange reads it.
enum class TEnd { Hash, EachItem, None };

// Gate refuses a request that ends otherwise than this says. An operation not named here must end
// with "#", so one with another ending has to be added.
TEnd EndOf(const QString& op)
{
    if (op == "GetSessionCurrency")
        return TEnd::None;
    static const QStringList eachItem = {"GetAllFinance", "GetDealsEdIzm", "SetEditSign", "SetAccessCorrection",
                                         "SetObservedDemand", "GetPaymentCondTxt"};
    return eachItem.contains(op) ? TEnd::EachItem : TEnd::Hash;
}

// Empty when the request is well formed: name=value items joined by U+007F, ended as the
// operation wants it, and no other "#".
QString RequestFault(const QString& request, TEnd end)
{
    QString body = request;
    switch (end) {
    case TEnd::Hash:
        // The request must have at least the "#": an empty text is refused, while "#" alone passes
        // as a request without items.
        if (!body.endsWith(u'#'))
            return "запрос не завершён символом \"#\"";
        body.chop(1);
        break;
    case TEnd::EachItem:
        // Here an empty text is a valid request without items.
        if (!body.isEmpty() && !body.endsWith(KItem))
            return "элемент запроса не завершён разделителем";
        body.chop(body.isEmpty() ? 0 : 1);
        break;
    case TEnd::None:
        if (body.endsWith(KItem) || body.endsWith(u'#'))
            return "лишний разделитель в конце запроса";
        break;
    }
    // The proper ending is already cut off, so "A=1#B=2#" is refused here, although RequestItem
    // would read both items.
    if (body.contains(u'#'))
        return "лишний символ \"#\" в запросе";
    // Must come before the split, which makes one empty item out of an empty text and would report
    // it as nameless.
    if (body.isEmpty())
        return {};
    // Position 0 means an empty name and -1 no "=" at all. An empty value, as in "A=", is allowed,
    // but a doubled separator leaves an empty item and is refused.
    for (const QString& item : body.split(KItem))
        if (item.indexOf(u'=') <= 0)
            return QString("элемент \"%1\" без имени или без \"=\"").arg(item);
    return {};
}

// Negative values become "00:00:00". QTime wraps at midnight, so the result is right only below 24
// hours; TextSeconds gives nothing larger.
QString SecondsText(int seconds)
{
    return QTime(0, 0).addSecs(std::max(0, seconds)).toString("HH:mm:ss");
}

// "h:mm:ss" or "hh:mm:ss" as seconds; -1 when it is no time.
int TextSeconds(const QString& text)
{
    QTime t = QTime::fromString(text.trimmed(), "H:mm:ss");
    if (!t.isValid())
        t = QTime::fromString(text.trimmed(), "HH:mm:ss");
    return t.isValid() ? t.msecsSinceStartOfDay() / 1000 : -1;
}

// Used only by Gate for the role check. The list below decides what goes to StaffAnswer, and the
// two differ: ResetInterface and GetAllFinance are answered there but are open to other roles too.
const QStringList KStaffOperations = {"SetPeriod",          "SetPeriodState",   "FixedDeals",       "SetTradeTime",
                                      "SetPriceStep",       "SetEditSign",      "SetAccessCorrection", "NoDemandForDeal",
                                      "Create_Deals_For_Sched", "SetSessionStage", "DelDeal",       "SetNeedControlDeposit",
                                      "SetExcludedFDC",     "SetNeedControlLotVal"};
// What the section answers besides the start-up's lists.
const QStringList KModelOperations = {"SetPeriod",    "SetPeriodState", "FixedDeals",  "SetTradeTime",
                                      "SetPriceStep", "SetEditSign",    "NoDemandForDeal", "Create_Deals_For_Sched",
                                      "SetSessionStage", "ResetInterface", "GetAllFinance"};

} // namespace

// Each record ends with "#", the last one too, so two records give "A=1", U+007F, "B=2#A=3#".
// Nothing is escaped, so names and values must not contain "#" or U+007F.
QString RecordsText(const QList<TFakeRecord>& records)
{
    QString text;
    for (const TFakeRecord& rec : records) {
        QStringList items;
        for (const auto& [name, value] : rec)
            items.append(name + u'=' + value);
        text += items.join(KItem) + u'#';
    }
    return text;
}

const char* const TFakeSection::NotRegisteredFault =
    "Вы не зарегистрированы в торговой системе: ключ сессии неизвестен или устарел";

// Tells whether a polling request would get the same page again. Only the last page for each
// account and operation is remembered, so asking for another page in between makes the next poll
// send its text in full. It also records the page, so call it once per answer, with the final
// text.
bool TFakeSectionData::PageUnchanged(const TCall& call, int allCount, const QString& text)
{
    QString key = call.Request;
    // Matches the whole item only, so UPDATE=10 or a longer name ending in UPDATE does not count
    // as a poll.
    const bool update = key.contains(QRegularExpression(QStringLiteral("(^|\\x{7F})UPDATE=1(\\x{7F}|#|$)")));
    // The mark is taken out of the key so that a first load without it and a later poll with it
    // can compare equal.
    key.remove(QRegularExpression(QStringLiteral("UPDATE=1\\x{7F}?")));
    const QString sent = key + u'\n' + QString::number(allCount) + u'\n' + text;
    // A reference to the stored entry, so the assignment below updates the map. A new entry is
    // empty, while the text to compare has at least its line breaks, so the first request is not
    // reported as unchanged.
    QString& last = LotPagesSent[call.Account + u'|' + call.Operation];
    // Without UPDATE=1 the page goes out even when nothing has changed.
    if (update && last == sent)
        return true;
    last = sent;
    return false;
}

// Follows the system clock until ModelTime is set; after that the time stands still except when it
// is moved.
QDateTime TFakeSectionData::ModelNow() const
{
    return ModelTime ? *ModelTime : QDateTime::currentDateTime();
}

// Counts the running period down. No timer does this: the time passed since the last count is
// taken off when a request arrives, which is why Answer calls it before anything reads
// PeriodState.
void TFakeSectionData::Advance()
{
    TFakePeriodState& p = PeriodState;
    const QDateTime now = ModelNow();
    // Only state 3 runs. Dropping the mark in other states keeps a pause from being counted once
    // the period goes on.
    if (p.State != 3) {
        p.CountedTo.reset();
        return;
    }
    // A period in state 3 without a mark, for instance one set through Edit, starts counting at
    // this read.
    if (!p.CountedTo) {
        p.CountedTo = now;
        return;
    }
    // Less than a second, or a clock that went back, changes nothing and leaves the mark where it
    // is.
    const qint64 elapsed = p.CountedTo->secsTo(now);
    if (elapsed <= 0)
        return;
    // Whole seconds only; the rest of a second is counted with the next read.
    *p.CountedTo = p.CountedTo->addSecs(elapsed);
    // With "00:00:05" left and 8 seconds passed the result is 0, not -3. A remaining time that
    // cannot be read also comes out as 0 and so ends the period.
    const int left = std::max<qint64>(0, TextSeconds(p.Remaining) - elapsed);
    p.Remaining = SecondsText(left);
    // A period that has run out goes to state 4, and no other one starts by itself; that takes a
    // SetPeriodState request.
    if (left == 0) {
        p.State = 4;
        p.CountedTo.reset();
    }
}

// Starts the period from its full length, whatever state the previous one was in. An unknown id
// returns false and changes nothing.
bool TFakeSectionData::StartPeriod(int id)
{
    const TFakePeriodType* type = FindPeriodType(id);
    if (!type)
        return false;
    PeriodState.PeriodId = id;
    PeriodState.Type = id;
    PeriodState.Length = type->Length;
    PeriodState.Remaining = type->Length;
    PeriodState.State = 3;
    // Marked at once, so the time up to the next request counts as well.
    PeriodState.CountedTo = ModelNow();
    return true;
}

const TFakePeriodType* TFakeSectionData::FindPeriodType(int id) const
{
    for (const auto& p : PeriodTypes)
        if (p.Id == id)
            return &p;
    return nullptr;
}

// Used where the session is to be changed, as in SetSessionStage. The pointer leads into Sessions
// and holds only while that list is not altered; an unknown id, including the -1 of a missing
// item, gives nullptr.
TFakeTradingSession* TFakeSectionData::FindSession(int id)
{
    for (auto& s : Sessions)
        if (s.Id == id)
            return &s;
    return nullptr;
}

// The same search for read-only data, which Answer uses for its lookups.
const TFakeTradingSession* TFakeSectionData::FindSession(int id) const
{
    for (const auto& s : Sessions)
        if (s.Id == id)
            return &s;
    return nullptr;
}

// Builds the demo data. Several lists refer to each other by id, so an id changed in one must be
// followed in the others: clients and branches, payment moments and conditions, lots and counter
// demands.
TFakeSectionData TFakeSectionData::Demo()
{
    TFakeSectionData d;
    d.Sessions = {
        {17, 1, 0, "Сессия № 17. Услуги по заготовке древесины. Архангельское лесничество", 15},
        {18, 1, 0, "Сессия № 18. Услуги по заготовке древесины. Вологодское лесничество", 15},
    };
    // The lengths are read back by TextSeconds, so they must stay in the hours, minutes and
    // seconds form.
    d.PeriodTypes = {
        {1, "Первый период: подача заявок", "00:20:00"},
        {2, "Второй период: торг на понижение", "00:15:00"},
        {3, "Третий период: встречные заявки", "00:10:00"},
        {4, "Четвёртый период: завершающий торг", "00:10:00"},
    };
    // A login not listed here gets 2 in GetSalerBuyerState.
    d.SideByLogin = {{"trader5", 2}, {"trader6", 1}, {"demo", 2}};

    d.Currencies = {
        R({{"CODE_VAL", "643"}, {"VAL_NAME_ENG", "RUB"}, {"PRECISION", "2"}, {"IS_NATIONAL_CURRENCY", "1"}, {"IS_PREFFERED", "1"}}),
        R({{"CODE_VAL", "933"}, {"VAL_NAME_ENG", "BYN"}, {"PRECISION", "2"}, {"IS_NATIONAL_CURRENCY", "0"}, {"IS_PREFFERED", "0"}}),
    };
    d.VatRates = {
        R({{"NDS_NAME", "Без НДС"}, {"NDS_VAL", "0"}}),
        R({{"NDS_NAME", "НДС 10%"}, {"NDS_VAL", "10"}}),
        R({{"NDS_NAME", "НДС 20%"}, {"NDS_VAL", "20"}}),
    };
    // Lot groups: 1 clear felling, 2 selective felling, 3 sanitary felling.
    const QList<QPair<QString, QString>> common = {
        {"Forestry", "Лесничество"}, {"District", "Участковое лесничество"}, {"Quarter", "Квартал"},
        {"Plot", "Выдел"}, {"Area", "Площадь лесосеки, га"},
    };
    // Goes with the list above by index, so both need the same number of entries in the same
    // order.
    const QString responses[] = {"FORESTRY", "DISTRICT", "QUARTER", "PLOT", "AREA"};
    // Each of the three groups gets its own copy of the five common fields, 15 records; the two
    // additions after the loop make 17.
    for (int group = 1; group <= 3; ++group) {
        for (int i = 0; i < common.size(); ++i)
            d.InterfaceFields.append(R({{"STAT_GROUP", QString::number(group)}, {"FIELD_NAME", common[i].first},
                                        {"FIELD_CAPTION", common[i].second}, {"FIELD_RESPONSE", responses[i]}}));
    }
    d.InterfaceFields.append(R({{"STAT_GROUP", "2"}, {"FIELD_NAME", "Intensity"}, {"FIELD_CAPTION", "Интенсивность рубки, %"},
                                {"FIELD_RESPONSE", "INTENSITY"}}));
    d.InterfaceFields.append(R({{"STAT_GROUP", "3"}, {"FIELD_NAME", "Damage"}, {"FIELD_CAPTION", "Причина повреждения насаждений"},
                                {"FIELD_RESPONSE", "DAMAGE_CAUSE"}}));
    d.DeliveryTerms = {
        R({{"ID_TERM", "30"}, {"TERM", "до 1 месяца"}, {"SIGN_LONGTIME_DEAL", "0"}, {"PERIOD", "1"}}),
        R({{"ID_TERM", "31"}, {"TERM", "до 3 месяцев"}, {"SIGN_LONGTIME_DEAL", "0"}, {"PERIOD", "3"}}),
        R({{"ID_TERM", "33"}, {"TERM", "до 6 месяцев"}, {"SIGN_LONGTIME_DEAL", "1"}, {"PERIOD", "6"}}),
        R({{"ID_TERM", "32"}, {"TERM", "в установленный период"}, {"SIGN_LONGTIME_DEAL", "1"}, {"PERIOD", "12"}}),
    };
    d.PaymentMoments = {
        R({{"ID_PAYMENT_MOMENT", "1"}, {"PAYMENT_MOMENT", "с даты регистрации договора на Бирже"}, {"SIGN_TYPE_DAY", "0"}}),
        R({{"ID_PAYMENT_MOMENT", "2"}, {"PAYMENT_MOMENT", "с даты подписания акта выполненных работ"}, {"SIGN_TYPE_DAY", "1"}}),
        R({{"ID_PAYMENT_MOMENT", "3"}, {"PAYMENT_MOMENT", "с даты начала оказания услуг"}, {"SIGN_TYPE_DAY", "1"}}),
    };
    // The two moment items name ids of PaymentMoments; 0 matches none of them and stands where
    // that part does not apply.
    d.PaymentConditions = {
        R({{"ID_PAYMENT_CONDITION", "1"}, {"ID_VOLUME", "100"}, {"ID_PAYMENT_TYPE", "1"}, {"ID_MOMENT_PREPAYMENT", "1"}, {"ID_MOMENT_DELAY", "0"}}),
        R({{"ID_PAYMENT_CONDITION", "2"}, {"ID_VOLUME", "100"}, {"ID_PAYMENT_TYPE", "2"}, {"ID_MOMENT_PREPAYMENT", "0"}, {"ID_MOMENT_DELAY", "2"}}),
        R({{"ID_PAYMENT_CONDITION", "3"}, {"ID_VOLUME", "30"}, {"ID_PAYMENT_TYPE", "3"}, {"ID_MOMENT_PREPAYMENT", "1"}, {"ID_MOMENT_DELAY", "2"}}),
    };
    d.BuyerClients = {
        R({{"ID_CLIENT", "501"}, {"NAME_CLIENT", "ООО «Северлес»"}}),
        R({{"ID_CLIENT", "502"}, {"NAME_CLIENT", "АО «Двинской леспромхоз»"}}),
        R({{"ID_CLIENT", "503"}, {"NAME_CLIENT", "ИП Корнилов А. В."}}),
    };
    // GetBranchesList sends all of these whichever client is asked about, so ID_CLIENT in the
    // record tells whose branch it is.
    d.Branches = {
        R({{"ID_CLIENT", "501"}, {"ID_FIRM_BRANCH", "5011"}, {"NAME_SHORT", "Котласский филиал"}}),
        R({{"ID_CLIENT", "501"}, {"ID_FIRM_BRANCH", "5012"}, {"NAME_SHORT", "Вельский филиал"}}),
        R({{"ID_CLIENT", "502"}, {"ID_FIRM_BRANCH", "5021"}, {"NAME_SHORT", "Головное подразделение"}}),
    };
    // AddOwnDemandFields has the same three names by number and must be kept in step.
    d.FinanceSources = {
        R({{"ID_FINANCE", "1"}, {"NAME_FINANCE", "Собственные средства"}}),
        R({{"ID_FINANCE", "2"}, {"NAME_FINANCE", "Кредит банка"}}),
        R({{"ID_FINANCE", "3"}, {"NAME_FINANCE", "Бюджетные средства"}}),
    };
    // Only 9002 is marked as due, so Create_Deals_For_Sched makes one deal of these and leaves two
    // demands.
    d.Demands = {
        {9001, 1, "trader5", false},
        {9002, 2, "trader6", true},
        {9003, 3, "trader5", false},
    };
    d.Lots = DemoLots();
    // Must follow the lots: it makes demands against them and rewrites their AlterCount.
    d.CounterDemands = DemoCounterDemands(d.Lots);
    d.DealUnits = {
        R({{"NAME_SH", "м3"}, {"CODE", "113"}}),
        R({{"NAME_SH", "га"}, {"CODE", "059"}}),
    };
    return d;
}

TFakeSection::TFakeSection(TFakeSectionData data) : FData(std::move(data)) {}

// The section has to be made as a shared object, because InstallOn calls shared_from_this.
std::shared_ptr<TFakeSection> TFakeSection::Install(TFakeExchange& exchange, TFakeSectionData data)
{
    auto section = std::make_shared<TFakeSection>(std::move(data));
    section->InstallOn(exchange);
    return section;
}

// The names that get a handler; one missing here does not reach Answer through the exchange.
// GetOriginalRootDemandInfo is added by itself, as the lot operations are listed in another place
// than the edition ones.
QStringList TFakeSection::Operations()
{
    return QStringList{"GetSessions",      "GetSessionStage",    "SetSessionForTrader",  "GetSessionCurrency",
                       "GetPeriods",       "GetPeriodState",     "GetSalerBuyerState",   "GetBuyerClients",
                       "GetBranchesList",  "GetAllInterTrMod",   "GetAllDeliveryPeriod", "GetPaymentMoments",
                       "GetPaymentConditions", "GetAllAct",      "GetDealsEdIzm"} +
           KModelOperations + LotOperations() + QStringList{"GetOriginalRootDemandInfo"} + DemandOperations() +
           OwnDemandOperations();
}

void TFakeSection::InstallOn(TFakeExchange& exchange)
{
    // The handlers and the gate each hold this pointer, so the section lives as long as they do,
    // even when the caller drops the one Install returned.
    std::shared_ptr<TFakeSection> self = shared_from_this();
    // A bare pointer: the handlers must not be called once the exchange is gone.
    TFakeExchange* fx = &exchange;
    for (const QString& op : Operations())
        exchange.SetHandler(TService::Trading, op, [self, fx](const TCall& call) { return self->Answer(*fx, call); });
    // Set for the trading service as a whole and not for single operations, so the checks in Gate
    // do not depend on the list above.
    exchange.SetGate(TService::Trading, [self](const TCall& call) { return self->Gate(call); });
}

// Turns on the session and role checks in Gate and takes the logins from the same users. A later
// SetLoginOf replaces only the login lookup. The pointer must not be null, since the lookup uses
// it without a test.
void TFakeSection::SetUsers(std::shared_ptr<TFakeUsers> users)
{
    std::lock_guard lock(FMutex);
    FUsers = users;
    FLoginOf = [users](const QString& key) { return users->FindSession(key).Login; };
}

// Moves the model time and from then on holds it fixed. The periods are not touched here: after
// 600 seconds a running period with "00:10:00" left still shows that in Data, and goes to state 4
// with the next answered request.
void TFakeSection::AdvanceClock(int seconds)
{
    std::lock_guard lock(FMutex);
    FData.ModelTime = FData.ModelNow().addSecs(seconds);
}

// Checks a request before it is answered: first the session, then the role, then the format, so a
// malformed request from an unknown key is reported as unregistered. Default() at the end means
// there is no objection.
TScriptedReply TFakeSection::Gate(const TCall& call)
{
    std::shared_ptr<TFakeUsers> users;
    {
        // Only the pointer is copied under the lock, so FindSession runs without FMutex held.
        std::lock_guard lock(FMutex);
        users = FUsers;
    }
    // Without users there is no session or role check, and only the format below is tested.
    if (users) {
        const TFakeSession session = users->FindSession(call.Account);
        // An unknown key is a fault of the call itself, while a wrong role is an ordinary reply
        // with code 7.
        if (session.SessionKey.isEmpty())
            return TScriptedReply::Fault(QString::fromUtf8(NotRegisteredFault));
        if (KStaffOperations.contains(call.Operation) && session.Role != 3 && session.Role != 4)
            return TScriptedReply::Result(false, "Операция доступна только сотрудникам биржи", 7);
    }
    // Every request text is read strictly, as the exchange does.
    const auto shape = detail::TradingShape(call.Operation);
    // Operations of these three shapes, and those TradingShape does not know, skip the format
    // check.
    const bool hasRequest = shape && *shape != detail::TTradingShape::A && *shape != detail::TTradingShape::S &&
                            *shape != detail::TTradingShape::Time;
    if (hasRequest) {
        // The check reads what WithoutLeadingBuyer gives, not call.Request as it came.
        const QString fault = RequestFault(WithoutLeadingBuyer(call), EndOf(call.Operation));
        if (!fault.isEmpty())
            return TScriptedReply::Result(false, "Неверный формат запроса: " + fault, 1);
    }
    return TScriptedReply::Default();
}

// An empty function brings back the lookup in the exchange's own model.
void TFakeSection::SetLoginOf(std::function<QString(const QString&)> loginOf)
{
    std::lock_guard lock(FMutex);
    FLoginOf = std::move(loginOf);
}

// The function runs with FMutex held, so it must not call methods of this section that take the
// lock, nor keep the reference after it returns.
void TFakeSection::Edit(const std::function<void(TFakeSectionData&)>& edit)
{
    std::lock_guard lock(FMutex);
    edit(FData);
}

// A copy, so later requests do not change it. The period is not counted down first: the remaining
// time is that of the last answered request.
TFakeSectionData TFakeSection::Data() const
{
    std::lock_guard lock(FMutex);
    return FData;
}

// Finds the caller's login, counts the period down and passes the request to the first group that
// knows its name; the start-up's lists are answered here. Everything after the login lookup runs
// under one lock, so the helpers can work on FData by reference and a request sees no half-made
// change.
TScriptedReply TFakeSection::Answer(TFakeExchange& exchange, const TCall& call)
{
    // The login of the caller, for the side; read before taking our own lock.
    std::function<QString(const QString&)> loginOf;
    {
        std::lock_guard lock(FMutex);
        loginOf = FLoginOf;
    }
    QString login;
    if (loginOf) {
        login = loginOf(call.Account);
    } else {
        // The copy must have a name, because the session pointer found below leads into it. A key
        // that is not found leaves the login empty.
        const TFakeModel model = exchange.Model();
        if (const TFakeSession* s = model.FindSession(call.Account))
            login = s->Login;
    }

    std::lock_guard lock(FMutex);
    FData.Advance();
    if (KModelOperations.contains(call.Operation))
        return StaffAnswer(FData, call, login);
    // Has to stand before the lot operations: LotsAnswer also knows GetRootDemandInfo, and its
    // plain detail would lack the edition date and the comparison prices.
    if (EditionOperations().contains(call.Operation))
        return EditionsAnswer(FData, call, login);
    if (LotOperations().contains(call.Operation))
        return LotsAnswer(FData, call, login);
    if (OwnDemandOperations().contains(call.Operation))
        return OwnDemandsAnswer(FData, call, login);
    if (DemandOperations().contains(call.Operation))
        return DemandsAnswer(FData, call, login);
    // From here on the data is only read; the const reference also picks the const FindSession.
    const TFakeSectionData& d = FData;
    const QString& op = call.Operation;
    const int sessionId = RequestItemInt(call.Request, "ID_SESSION", -1);

    if (op == "GetSessions") {
        QList<TFakeRecord> records;
        // Another section gives an empty list and not a refusal. The session test below does not
        // apply yet, since this request is how sessions are found.
        if (RequestItemInt(call.Request, "ID_SECTION", -1) == d.SectionId) {
            const int market = RequestItemInt(call.Request, "ID_TYPE_MARKET", 1);
            for (const auto& s : d.Sessions)
                if (s.MarketType == market)
                    records.append(R({{"ID_SESSION", QString::number(s.Id)}, {"ID_TYPE_MARKET", QString::number(s.MarketType)},
                                      {"TYPE_SESSION", QString::number(s.Type)}, {"NAME_SESSION", s.Name}}));
        }
        return Records(records);
    }

    const TFakeTradingSession* session = d.FindSession(sessionId);
    // Some lists do not depend on a session and are sent without one, so the pointer may be null
    // further down. A new branch that uses session must have its operation named here.
    const bool needsSession = op == "GetSessionStage" || op == "SetSessionForTrader" || op == "GetSessionCurrency" ||
                              op == "GetPeriods" || op == "GetPeriodState" || op == "GetSalerBuyerState" ||
                              op == "GetBuyerClients" || op == "GetBranchesList" || op == "GetAllDeliveryPeriod" ||
                              op == "GetDealsEdIzm";
    if (needsSession && !session)
        return TScriptedReply::Result(false, "Торговая сессия не найдена", 5);

    if (op == "GetSessionStage")
        return Records({R({{"ID_SESSION_STAGE", QString::number(session->Stage)}})});
    // Accepted without storing anything; later requests name their session themselves.
    if (op == "SetSessionForTrader")
        return TScriptedReply::Result(true);
    if (op == "GetSessionCurrency")
        return Records(d.Currencies);
    if (op == "GetPeriods") {
        QList<TFakeRecord> records;
        for (const auto& p : d.PeriodTypes)
            records.append(R({{"ID_TYPE_PERIOD", QString::number(p.Id)}, {"NAME_TYPE_PERIOD", p.Name}, {"TIME_PERIOD", p.Length}}));
        return Records(records);
    }
    if (op == "GetPeriodState") {
        const TFakePeriodState& p = d.PeriodState;
        // When NewMessages is set it counts for this account and session from ID_MSG, with a
        // missing one read as 0; otherwise the fixed number is sent. It is called with FMutex
        // held, so it must not come back to this section.
        const int newMessages = d.NewMessages ? d.NewMessages(call.Account, sessionId,
                                                              RequestItem(call.Request, "ID_MSG").toUInt())
                                              : p.CountNewMsg;
        // Only the stage belongs to the session asked about. The section has a single PeriodState,
        // so sessions 17 and 18 report the same period and time left.
        return Records({R({{"ID_PERIOD", QString::number(p.PeriodId)},
                           {"ID_TYPE_PERIOD", QString::number(p.Type)},
                           {"STATE_PERIOD", QString::number(p.State)},
                           {"ID_SESSION_STAGE", QString::number(session->Stage)},
                           {"LENGTH_PERIOD", p.Length},
                           {"REMAIND_PERIOD", p.Remaining},
                           {"PRICE_STEP", p.PriceStep},
                           {"SIGN_TIME", QString::number(p.SignTime)},
                           {"COUNT_NEW_MSG", QString::number(newMessages)},
                           {"EDIT_SIGN", QString::number(p.EditSign)},
                           {"ACCESS_CORRECTION", QString::number(p.AccessCorrection)},
                           {"IS_NEED_CONTROL_DEPOSIT", QString::number(p.NeedControlDeposit)}})});
    }
    if (op == "GetSalerBuyerState")
        return Records({R({{"BUYER_STATE", QString::number(d.SideByLogin.value(login, 2))},
                           {"PERIOD1", QString::number(d.PollSeconds[0])},
                           {"PERIOD2", QString::number(d.PollSeconds[1])},
                           {"PERIOD3", QString::number(d.PollSeconds[2])},
                           {"PERIOD4", QString::number(d.PollSeconds[3])}})});
    if (op == "GetBuyerClients")
        return Records(d.BuyerClients);
    if (op == "GetBranchesList")
        return Records(d.Branches);
    if (op == "GetAllInterTrMod")
        return Records(d.InterfaceFields);
    if (op == "GetAllDeliveryPeriod")
        return Records(d.DeliveryTerms);
    if (op == "GetPaymentMoments")
        return Records(d.PaymentMoments);
    if (op == "GetPaymentConditions")
        return Records(d.PaymentConditions);
    if (op == "GetAllAct")
        return Records(d.VatRates);
    if (op == "GetDealsEdIzm")
        return Records(d.DealUnits);
    return TScriptedReply::Default();
}

} // namespace fake

namespace fake {

// Carries out the period, session and deal operations on data the caller has locked and counted
// down. It does not look at the role: that is left to Gate, which tests it only when users are
// set.
TScriptedReply TFakeSection::StaffAnswer(TFakeSectionData& d, const TCall& call, const QString& login)
{
    const QString& op = call.Operation;
    const QString& rq = call.Request;
    // This one and GetAllFinance come before the session test, so they need neither a session nor
    // a section.
    if (op == "ResetInterface")
        return TScriptedReply::Result(true);
    if (op == "GetAllFinance")
        return Records(d.FinanceSources);

    TFakeTradingSession* session = d.FindSession(RequestItemInt(rq, "ID_SESSION", -1));
    if (RequestItemInt(rq, "ID_SECTION", -1) != d.SectionId || !session)
        return TScriptedReply::Result(false, "Торговая сессия не найдена", 5);
    TFakePeriodState& p = d.PeriodState;
    auto refuse = [](const QString& text) { return TScriptedReply::Result(false, text, 1); };
    // Only adds the deal, with the type of the period now set; the caller must take the demand off
    // the list itself, or the next request would make a second deal of it.
    auto makeDeal = [&](const TFakeDemand& demand) {
        d.Deals.append({d.NextDealId++, demand.Id, demand.Lot, demand.Login, p.Type});
    };

    if (op == "SetSessionStage") {
        const int stage = RequestItemInt(rq, "ID_SESSION_STAGE", -1);
        // Of these stages only 15 lets SetPeriodState pause, resume or start a period.
        if (stage != 14 && stage != 15 && stage != 20 && stage != 25 && stage != 30)
            return refuse("Недопустимый этап сессии");
        session->Stage = stage;
        return TScriptedReply::Result(true, "Этап сессии изменён");
    }
    if (op == "SetPeriodState") {
        const int id = RequestItemInt(rq, "ID_PERIOD", -1);
        const int state = RequestItemInt(rq, "STATE", -1);
        if (!d.FindPeriodType(id))
            return refuse("Период не найден");
        // Stopping comes before the stage test, so the current period can be stopped at any stage
        // of the session. The time left is lost, and starting again gives the full length.
        if (state == 1) {
            if (id != p.PeriodId)
                return refuse("Период не запущен");
            p.State = 1;
            p.Remaining = "00:00:00";
            p.CountedTo.reset();
            return TScriptedReply::Result(true, "Период остановлен");
        }
        if (session->Stage != 15)
            return refuse("Торговая сессия не активна");
        if (state == 2) {
            // Only the running period can be paused. Advance has just brought Remaining up to
            // date, so dropping the mark loses less than a second.
            if (id != p.PeriodId || p.State != 3)
                return refuse("Период не запущен");
            p.State = 2;
            p.CountedTo.reset();
            return TScriptedReply::Result(true, "Период приостановлен");
        }
        if (state == 3) {
            // A paused period goes on with the time it had left, such as "00:07:30", and is
            // counted from now. In any other case, even for a period that is already running,
            // StartPeriod begins again at the full length.
            if (id == p.PeriodId && p.State == 2) {
                p.State = 3;
                p.CountedTo = d.ModelNow();
            } else if (!d.StartPeriod(id)) {
                return refuse("Период не найден");
            }
            return TScriptedReply::Result(true, "Период активен");
        }
        return refuse("Недопустимое состояние периода");
    }
    if (op == "SetPeriod") {
        const int id = RequestItemInt(rq, "ID_PERIOD", -1);
        const int length = TextSeconds(RequestItem(rq, "TIME_LENGTH"));
        // Covers both a zero length and the -1 of a text that is no time.
        if (length <= 0)
            return refuse("Недопустимая продолжительность периода");
        auto type = std::find_if(d.PeriodTypes.begin(), d.PeriodTypes.end(), [&](const auto& t) { return t.Id == id; });
        if (type == d.PeriodTypes.end())
            return refuse("Период не найден");
        // The time already passed is kept: with length "00:10:00" and "00:07:00" left, 180 seconds
        // have passed, so a new length of "00:15:00" leaves "00:12:00".
        if (id == p.PeriodId && (p.State == 2 || p.State == 3)) {
            const int elapsed = TextSeconds(p.Length) - TextSeconds(p.Remaining);
            // Refused before anything is changed; a length equal to the time passed is accepted
            // and leaves nothing.
            if (length < elapsed)
                return refuse("Продолжительность меньше прошедшего времени периода");
            p.Remaining = SecondsText(length - elapsed);
        }
        // Kept for later starts and written in the full form, so "0:15:00" becomes "00:15:00".
        type->Length = SecondsText(length);
        // The current period has its own copy of the length, and the next change works out the
        // time passed from it.
        if (id == p.PeriodId)
            p.Length = type->Length;
        if (!RequestItem(rq, "TRADE_TIME").isEmpty())
            p.TradeTime = RequestItem(rq, "TRADE_TIME");
        return TScriptedReply::Result(true, "Параметры периода изменены");
    }
    if (op == "SetTradeTime") {
        // Midnight is allowed; only text that is no time gives a negative number.
        if (TextSeconds(RequestItem(rq, "TRADE_TIME")) < 0)
            return refuse("Недопустимое время подачи заявок");
        p.TradeTime = RequestItem(rq, "TRADE_TIME");
        return TScriptedReply::Result(true, "Время подачи заявок изменено");
    }
    if (op == "SetPriceStep") {
        bool ok = false;
        // A step of 0 is allowed. The number is only tested, and the text is stored as it came, so
        // GetPeriodState gives back "0.50" and not "0.5".
        const double step = RequestItem(rq, "PRICE_STEP").toDouble(&ok);
        if (!ok || step < 0)
            return refuse("Недопустимый шаг цены");
        p.PriceStep = RequestItem(rq, "PRICE_STEP");
        return TScriptedReply::Result(true, "Шаг цены изменён");
    }
    if (op == "SetEditSign") {
        const int sign = RequestItemInt(rq, "EDIT_SIGN", -1);
        if (sign != 1 && sign != 2)
            return refuse("Недопустимый признак редактирования");
        p.EditSign = sign;
        return TScriptedReply::Result(true, sign == 2 ? "Редактирование разрешено" : "Редактирование запрещено");
    }
    // The result itself is the answer: true when no demand is left, false otherwise, with no
    // message.
    if (op == "NoDemandForDeal")
        return TScriptedReply::Result(d.Demands.isEmpty());
    if (op == "FixedDeals") {
        for (const TFakeDemand& demand : d.Demands)
            makeDeal(demand);
        // Taken before the list is cleared, or the message would report 0.
        const qsizetype count = d.Demands.size();
        d.Demands.clear();
        return TScriptedReply::Result(true, QString("Зафиксировано сделок: %1").arg(count));
    }
    if (op == "Create_Deals_For_Sched") {
        for (const TFakeDemand& demand : d.Demands)
            if (demand.DueBySchedule)
                makeDeal(demand);
        // The condition must match the loop above, so that exactly the demands that became deals
        // leave the list.
        d.Demands.removeIf([](const TFakeDemand& demand) { return demand.DueBySchedule; });
        return TScriptedReply::Result(true);
    }
    Q_UNUSED(login);
    // Reached only if a name is added to KModelOperations without a branch here.
    return TScriptedReply::Default();
}

} // namespace fake
