// Demands on the fake section's lots.
#include "fakes/exchange/FakeDemands.h"

#include "fakes/exchange/FakeSection.h"

#include <algorithm>

namespace fake {

namespace {

// Answers the two demand operations on section data handed in by the caller. DemandsAnswer splits
// a request at "#", reads the items before it, goes through the refusals in a fixed order and only
// then changes the lot and records the demand. The confirmation after "#" matters for a buy demand
// alone, and WithoutLeadingBuyer cuts that same marker off. Nothing here takes a lock, so the
// caller must guard the data.
const QString KConfirmation = QStringLiteral("LEADING_BUYER=1");

// Splits at 0x7F and then at the first "=", so a value may itself hold "=". Names are upper-cased
// and the first of a repeated name wins: "price=5" followed by "PRICE=9" leaves PRICE as 5.
QMap<QString, QString> Items(const QString& text)
{
    QMap<QString, QString> items;
    for (const QString& item : text.split(QChar(0x7F), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq > 0 && !items.contains(item.left(eq).toUpper()))
            items.insert(item.left(eq).toUpper(), item.mid(eq + 1));
    }
    return items;
}

int Int(const QMap<QString, QString>& items, const QString& name, int def)
{
    bool ok = false;
    const int v = items.value(name).trimmed().toInt(&ok);
    return ok ? v : def;
}

double Number(const QMap<QString, QString>& items, const QString& name, double def)
{
    bool ok = false;
    const double v = items.value(name).trimmed().toDouble(&ok);
    return ok ? v : def;
}

TScriptedReply Refuse(const QString& text, int code)
{
    return TScriptedReply::Result(false, text, code);
}

} // namespace

const QStringList& DemandOperations()
{
    static const QStringList ops = {"AddEngRootDemand", "AddEngAlterRootDemand"};
    return ops;
}

QString WithoutLeadingBuyer(const TCall& call)
{
    if (call.Operation != QLatin1String("AddEngRootDemand"))
        return call.Request;
    QString text = call.Request;
    // Repeated markers go one by one and the "#" stays: "#LEADING_BUYER=1LEADING_BUYER=1" becomes
    // "#".
    while (text.endsWith(KConfirmation))
        text.chop(KConfirmation.size());
    return text;
}

TScriptedReply DemandsAnswer(TFakeSectionData& d, const TCall& call, const QString& login)
{
    const qsizetype hash = call.Request.indexOf(u'#');
    // Without a "#" the index is -1, and left(-1) returns the whole request.
    const QMap<QString, QString> rq = Items(call.Request.left(hash));
    const bool counter = call.Operation == QLatin1String("AddEngAlterRootDemand");
    const bool confirmed = hash >= 0 && call.Request.mid(hash + 1).startsWith(KConfirmation);

    if (Int(rq, "ID_SECTION", -1) != d.SectionId || !d.FindSession(Int(rq, "ID_SESSION", -1)))
        return Refuse("Торговая сессия не найдена", DemandRefusal::NoSession);
    const TFakePeriodState& period = d.PeriodState;
    if (period.State != 3 || (period.Type != 2 && period.Type != 4))
        return Refuse("Подача заявок в текущем периоде невозможна", DemandRefusal::PeriodClosed);
    const int id = Int(rq, "ID_DEMAND", -1);
    const auto lot = std::find_if(d.Lots.begin(), d.Lots.end(), [&](const TFakeLot& l) { return l.DemandId == id; });
    if (lot == d.Lots.end())
        return Refuse("Заявка не найдена", DemandRefusal::NoLot);
    if (!login.isEmpty() && lot->Owner == login)
        return Refuse("Нельзя подать заявку на собственный лот", DemandRefusal::OwnLot);
    if (rq.value("ID_CLIENT").trimmed().isEmpty())
        return Refuse("Не указан клиент", DemandRefusal::NoClient);
    const double price = Number(rq, "PRICE", 0);
    // A missing or unreadable price was read as 0 and is refused here too.
    if (price <= 0)
        return Refuse("Неверная стоимость заявки", DemandRefusal::BadPrice);

    if (counter) {
        ++lot->AlterCount;
    } else {
        // Half of 0.01 absorbs rounding: at a lot price of 100.00 a bid of 100.004 passes and is
        // stored as 100.00, while 100.01 is refused.
        if (price > lot->Price.toDouble() + 0.005)
            return Refuse("Стоимость заявки не может превышать текущую стоимость лота", DemandRefusal::AboveCurrent);
        if (!confirmed && !lot->Bidders.isEmpty() && lot->Bidders.last() == login)
            return Refuse("Вы уже являетесь лидером торгов по лоту. Подать заявку повторно?",
                          DemandRefusal::ConfirmLeader);
        lot->Price = QString::number(price, 'f', 2);
        // Goods are numbered from 1 and reading stops at the first gap, so ID_GOOD3 without
        // ID_GOOD2 is not applied.
        for (int n = 1; rq.contains("ID_GOOD" + QString::number(n)); ++n) {
            const QString k = QString::number(n);
            const int good = Int(rq, "ID_GOOD" + k, -1);
            for (TFakeGood& g : lot->Goods)
                if (g.Id == good)
                    g.CurPrice = QString::number(Number(rq, "CUR_PRICE" + k, 0), 'f', 2);
        }
        // The last bidder is the leader that the confirmation check above compares with.
        lot->Bidders.append(login);
    }
    // The id follows from the list's size before the append: 9100 for an empty list, 9103 when it
    // holds three.
    const int demandId = 9100 + int(d.Demands.size());
    d.Demands.append({demandId, lot->NumLot, login, false});
    return TScriptedReply::Result(true, counter ? "Встречная заявка принята" : "Заявка принята", 0);
}

} // namespace fake
