// The section data of the fake exchange and the trading operations answered from it.
#include "fakes/exchange/FakeSection.h"

namespace fake {

namespace {

const QChar KItem = QChar(0x7F);

// The value of an item of a request text ("" when absent); names without regard to case.
QString RequestField(const QString& request, const QString& name)
{
    QString text = request;
    text.replace(u'#', KItem);
    for (const QString& item : text.split(KItem)) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq > 0 && item.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return item.mid(eq + 1);
    }
    return {};
}

int RequestInt(const QString& request, const QString& name, int def)
{
    bool ok = false;
    const int v = RequestField(request, name).trimmed().toInt(&ok);
    return ok ? v : def;
}

TFakeRecord R(std::initializer_list<QPair<QString, QString>> items)
{
    return TFakeRecord(items);
}

TScriptedReply Records(const QList<TFakeRecord>& records)
{
    return TScriptedReply::Result(true, {}, 0, RecordsText(records));
}

} // namespace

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

const TFakeTradingSession* TFakeSectionData::FindSession(int id) const
{
    for (const auto& s : Sessions)
        if (s.Id == id)
            return &s;
    return nullptr;
}

TFakeSectionData TFakeSectionData::Demo()
{
    TFakeSectionData d;
    d.Sessions = {
        {17, 1, 0, "Сессия № 17. Услуги по заготовке древесины. Архангельское лесничество", 15},
        {18, 1, 0, "Сессия № 18. Услуги по заготовке древесины. Вологодское лесничество", 15},
    };
    d.PeriodTypes = {
        {1, "Первый период: подача заявок", "00:20:00"},
        {2, "Второй период: торг на понижение", "00:15:00"},
        {3, "Третий период: встречные заявки", "00:10:00"},
        {4, "Четвёртый период: завершающий торг", "00:10:00"},
    };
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
    const QString responses[] = {"FORESTRY", "DISTRICT", "QUARTER", "PLOT", "AREA"};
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
    d.Branches = {
        R({{"ID_CLIENT", "501"}, {"ID_FIRM_BRANCH", "5011"}, {"NAME_SHORT", "Котласский филиал"}}),
        R({{"ID_CLIENT", "501"}, {"ID_FIRM_BRANCH", "5012"}, {"NAME_SHORT", "Вельский филиал"}}),
        R({{"ID_CLIENT", "502"}, {"ID_FIRM_BRANCH", "5021"}, {"NAME_SHORT", "Головное подразделение"}}),
    };
    d.DealUnits = {
        R({{"NAME_SH", "м3"}, {"CODE", "113"}}),
        R({{"NAME_SH", "га"}, {"CODE", "059"}}),
    };
    return d;
}

TFakeSection::TFakeSection(TFakeSectionData data) : FData(std::move(data)) {}

std::shared_ptr<TFakeSection> TFakeSection::Install(TFakeExchange& exchange, TFakeSectionData data)
{
    auto section = std::make_shared<TFakeSection>(std::move(data));
    section->InstallOn(exchange);
    return section;
}

QStringList TFakeSection::Operations()
{
    return {"GetSessions",      "GetSessionStage",    "SetSessionForTrader",  "GetSessionCurrency", "GetPeriods",
            "GetPeriodState",   "GetSalerBuyerState", "GetBuyerClients",      "GetBranchesList",    "GetAllInterTrMod",
            "GetAllDeliveryPeriod", "GetPaymentMoments", "GetPaymentConditions", "GetAllAct",       "GetDealsEdIzm"};
}

void TFakeSection::InstallOn(TFakeExchange& exchange)
{
    std::shared_ptr<TFakeSection> self = shared_from_this();
    TFakeExchange* fx = &exchange;
    for (const QString& op : Operations())
        exchange.SetHandler(TService::Trading, op, [self, fx](const TCall& call) { return self->Answer(*fx, call); });
}

void TFakeSection::SetLoginOf(std::function<QString(const QString&)> loginOf)
{
    std::lock_guard lock(FMutex);
    FLoginOf = std::move(loginOf);
}

void TFakeSection::Edit(const std::function<void(TFakeSectionData&)>& edit)
{
    std::lock_guard lock(FMutex);
    edit(FData);
}

TFakeSectionData TFakeSection::Data() const
{
    std::lock_guard lock(FMutex);
    return FData;
}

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
        const TFakeModel model = exchange.Model();
        if (const TFakeSession* s = model.FindSession(call.Account))
            login = s->Login;
    }

    std::lock_guard lock(FMutex);
    const TFakeSectionData& d = FData;
    const QString& op = call.Operation;
    const int sessionId = RequestInt(call.Request, "ID_SESSION", -1);

    if (op == "GetSessions") {
        QList<TFakeRecord> records;
        if (RequestInt(call.Request, "ID_SECTION", -1) == d.SectionId) {
            const int market = RequestInt(call.Request, "ID_TYPE_MARKET", 1);
            for (const auto& s : d.Sessions)
                if (s.MarketType == market)
                    records.append(R({{"ID_SESSION", QString::number(s.Id)}, {"ID_TYPE_MARKET", QString::number(s.MarketType)},
                                      {"TYPE_SESSION", QString::number(s.Type)}, {"NAME_SESSION", s.Name}}));
        }
        return Records(records);
    }

    const TFakeTradingSession* session = d.FindSession(sessionId);
    const bool needsSession = op == "GetSessionStage" || op == "SetSessionForTrader" || op == "GetSessionCurrency" ||
                              op == "GetPeriods" || op == "GetPeriodState" || op == "GetSalerBuyerState" ||
                              op == "GetBuyerClients" || op == "GetBranchesList" || op == "GetAllDeliveryPeriod" ||
                              op == "GetDealsEdIzm";
    if (needsSession && !session)
        return TScriptedReply::Result(false, "Торговая сессия не найдена", 5);

    if (op == "GetSessionStage")
        return Records({R({{"ID_SESSION_STAGE", QString::number(session->Stage)}})});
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
        return Records({R({{"ID_PERIOD", QString::number(p.PeriodId)},
                           {"ID_TYPE_PERIOD", QString::number(p.Type)},
                           {"STATE_PERIOD", QString::number(p.State)},
                           {"ID_SESSION_STAGE", QString::number(session->Stage)},
                           {"LENGTH_PERIOD", p.Length},
                           {"REMAIND_PERIOD", p.Remaining},
                           {"PRICE_STEP", p.PriceStep},
                           {"SIGN_TIME", QString::number(p.SignTime)},
                           {"COUNT_NEW_MSG", QString::number(p.CountNewMsg)},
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
