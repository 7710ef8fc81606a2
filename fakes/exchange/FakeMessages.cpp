// The traders, messages and message templates of the fake exchange.
#include "fakes/exchange/FakeFrames.h"
#include "fakes/exchange/FakeSection.h"

namespace fake {

namespace {

QList<TFakeTrader> DemoTraders()
{
    const QStringList firms = {
        "ООО «Северлес»",   "АО «Двинской леспромхоз»", "ООО «Вологдалес»", "ООО «Устьялес»",
        "ЗАО «Онега-Лес»",  "ООО «Пинега»",             "ИП Корнилов А. В.", "ООО «Лесозаготовитель»",
        "ООО «Вельсклес»",  "АО «Котласлес»",           "ООО «Мезень»",      "ООО «Тарнога»",
    };
    const QStringList names = {
        "Абрамов П. С.",   "Борисова Е. А.",  "Васильев Д. И.",  "Григорьев О. Н.", "Денисова М. В.",
        "Ершов К. Л.",     "Жуков А. А.",     "Зайцева Т. П.",   "Ильин С. Г.",     "Козлов В. Ф.",
        "Лебедева Н. Ю.",  "Морозов Г. Е.",   "Никитин Р. О.",   "Орлова И. С.",    "Павлов Л. М.",
        "Романова А. Д.",  "Соколов Е. В.",   "Тихонов Б. Б.",   "Уварова Ж. К.",   "Фёдоров Н. Н.",
        "Харитонов Ю. А.", "Цветкова Л. Р.",  "Чернов А. П.",    "Шилов М. М.",     "Щукина В. Т.",
        "Юдин Ф. С.",      "Яковлева О. И.",  "Антонов Г. Г.",   "Белкина С. Е.",   "Волков П. П.",
        "Гусева Д. А.",    "Дмитриев Т. Л.",  "Егорова К. В.",   "Захаров Э. Р.",   "Исаева Н. Б.",
        "Киселёв Я. О.",   "Лукин Д. Д.",     "Макарова Е. Ю.",  "Новиков И. В.",   "Осипов С. А.",
        "Попова У. Н.",    "Рыбаков Х. Г.",
    };
    QList<TFakeTrader> traders;
    // The demo users first, then the others from id 2001 on.
    traders.append({301, "Белов С. Н.", "АО «Товарная биржа»", "broker", 2, QString()});
    traders.append({501, "Корнилов А. В.", firms.at(6), "trader5", 2, "Нет"});
    traders.append({601, "Сергеева М. А.", firms.at(0), "trader6", 1, "Нет"});
    traders.append({1001, "Прохоров В. К.", firms.at(2), "trader10", 2, "Да"});
    for (int i = 0; i < 39; ++i)
        traders.append({2001 + i, names.at(i), firms.at(i % firms.size()), QString("trd%1").arg(2001 + i),
                        i % 3 == 0 ? 1 : 2, i % 4 == 1 ? "Да" : "Нет"});
    // Namesakes in two firms.
    traders.append({2101, "Смирнов А. В.", firms.at(1), "smirnov1", 1, "Нет"});
    traders.append({2102, "Смирнов А. В.", firms.at(4), "smirnov2", 2, "Нет"});
    return traders;
}

TScriptedReply Refused(const QString& text, int code = 1)
{
    return TScriptedReply::Result(false, text, code);
}

} // namespace

TFakeMessages::TFakeMessages()
    : FTraders(DemoTraders()),
      FTemplates{"Уважаемые участники торгов! Период будет продлён на 10 минут.",
                 "Начинается второй период торгов. Проверьте свои заявки.",
                 "Торги по лотам 3 & 4 приостановлены до 14:00."}
{
}

std::shared_ptr<TFakeMessages> TFakeMessages::Install(TFakeExchange& exchange, std::shared_ptr<TFakeSection> section)
{
    auto messages = std::make_shared<TFakeMessages>();
    messages->InstallOn(exchange, std::move(section));
    return messages;
}

void TFakeMessages::InstallOn(TFakeExchange& exchange, std::shared_ptr<TFakeSection> section)
{
    std::shared_ptr<TFakeMessages> self = shared_from_this();
    TFakeExchange* fx = &exchange;
    for (const char* op : {"GetAllTraders", "SendMessage", "ReceiveMessage", "GetMessageTempl"})
        exchange.SetHandler(TService::Trading, op, [self, fx](const TCall& call) { return self->Answer(*fx, call); });
    if (section) {
        std::weak_ptr<TFakeMessages> weak = self;
        section->Edit([weak, fx](TFakeSectionData& d) {
            d.NewMessages = [weak, fx](const QString& key, int sessionId, quint32 lastId) {
                const std::shared_ptr<TFakeMessages> messages = weak.lock();
                return messages ? messages->CountNewMessages(messages->CallerOf(*fx, key), sessionId, lastId) : 0;
            };
        });
    }
}

TFakeCaller TFakeMessages::CallerOf(TFakeExchange& exchange, const QString& sessionKey) const
{
    std::function<TFakeCaller(const QString&)> callerOf;
    {
        std::lock_guard lock(FMutex);
        callerOf = FCallerOf;
    }
    if (callerOf)
        return callerOf(sessionKey);
    const TFakeModel model = exchange.Model();
    if (const TFakeSession* s = model.FindSession(sessionKey))
        return {s->TraderID, s->Role};
    return {};
}

void TFakeMessages::SetCallerOf(std::function<TFakeCaller(const QString&)> callerOf)
{
    std::lock_guard lock(FMutex);
    FCallerOf = std::move(callerOf);
}

QList<TFakeTrader> TFakeMessages::Traders() const
{
    std::lock_guard lock(FMutex);
    return FTraders;
}

void TFakeMessages::SetTraders(QList<TFakeTrader> traders)
{
    std::lock_guard lock(FMutex);
    FTraders = std::move(traders);
}

void TFakeMessages::EditTraders(const std::function<void(QList<TFakeTrader>&)>& edit)
{
    std::lock_guard lock(FMutex);
    edit(FTraders);
}

QStringList TFakeMessages::Templates() const
{
    std::lock_guard lock(FMutex);
    return FTemplates;
}

void TFakeMessages::SetTemplates(QStringList templates)
{
    std::lock_guard lock(FMutex);
    FTemplates = std::move(templates);
}

QList<TFakeMessage> TFakeMessages::Messages() const
{
    std::lock_guard lock(FMutex);
    return FMessages;
}

quint32 TFakeMessages::AddMessage(int sessionId, int from, int to, const QString& text, const QString& time)
{
    std::lock_guard lock(FMutex);
    const quint32 id = FNextId++;
    FMessages.append({id, sessionId, from, to, time.isEmpty() ? QStringLiteral("12:00:00") : time, text});
    return id;
}

bool TFakeMessages::Reads(const TFakeCaller& caller, const TFakeMessage& m)
{
    if (caller.Role == 4)
        return m.From == -2 || m.To == -2;
    return m.From == caller.TraderId || m.To == caller.TraderId || m.To == -1;
}

int TFakeMessages::CountNewMessages(const TFakeCaller& caller, int sessionId, quint32 lastId) const
{
    std::lock_guard lock(FMutex);
    int count = 0;
    for (const TFakeMessage& m : FMessages)
        if (m.SessionId == sessionId && m.Id > lastId && Reads(caller, m))
            ++count;
    return count;
}

TScriptedReply TFakeMessages::Answer(TFakeExchange& exchange, const TCall& call)
{
    const TFakeCaller caller = CallerOf(exchange, call.Account);
    const QString time = exchange.Model().Now().toString(QStringLiteral("hh:mm:ss"));

    std::lock_guard lock(FMutex);
    const QString& op = call.Operation;
    if (op == "GetMessageTempl") {
        if (call.Request != "ID_SOFT=24#")
            return Refused(QStringLiteral("Неизвестное приложение"));
        QString text;
        for (const QString& t : FTemplates)
            text += t + u'#';
        return TScriptedReply::Result(true, {}, 0, text);
    }

    const int sessionId = RequestItemInt(call.Request, "ID_SESSION", -1);
    if (sessionId < 0)
        return Refused(QStringLiteral("Торговая сессия не найдена"), 5);
    if (op == "GetAllTraders") {
        QList<TFakeRecord> records;
        for (const TFakeTrader& t : FTraders)
            records.append({{"FIO_TRADER", t.Name}, {"ID_TRADER", QString::number(t.Id)}, {"NAME_FIRM", t.Firm}});
        return TScriptedReply::Result(true, {}, 0, RecordsText(records));
    }
    if (caller.TraderId == 0)
        return Refused(QStringLiteral("Пользователь не зарегистрирован в сессии"));
    if (op == "SendMessage") {
        const QString text = RequestItem(call.Request, "MSG_TEXT");
        const int to = RequestItemInt(call.Request, "ID_TO", 0);
        if (text.isEmpty())
            return Refused(QStringLiteral("Пустое сообщение не отправлено"));
        if (caller.Role != 4 && to != -2)
            return Refused(QStringLiteral("Сообщение можно отправить только маклеру"));
        const int from = caller.Role == 4 ? -2 : caller.TraderId;
        FMessages.append({FNextId++, sessionId, from, to, time, text});
        return TScriptedReply::Result(true);
    }
    if (op == "ReceiveMessage") {
        bool ok = false;
        const quint32 lastId = RequestItem(call.Request, "ID_MSG").toUInt(&ok);
        QList<TFakeRecord> records;
        for (const TFakeMessage& m : FMessages)
            if (m.SessionId == sessionId && (!ok || m.Id > lastId) && Reads(caller, m))
                records.append({{"ID_FROM", QString::number(m.From)},
                                {"ID_TO", QString::number(m.To)},
                                {"ID_MSG", QString::number(m.Id)},
                                {"MSG_TIME", m.Time},
                                {"MSG_TEXT", m.Text}});
        return TScriptedReply::Result(true, {}, 0, RecordsText(records));
    }
    return TScriptedReply::Default();
}

} // namespace fake
