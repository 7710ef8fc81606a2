// Deposit control of the fake exchange.
#include "fakes/exchange/FakeFrames.h"
#include "fakes/exchange/FakeSection.h"

namespace fake {

namespace {

// Keeps a table of deposits by firm and client, filled with generated rows, and answers three
// operations on it. InstallOn remembers the section and registers Answer as the handler of the
// three; Answer then pages through the rows, marks a row as excluded or switches deposit control.
// FMutex guards the rows, the control sign and the section pointer. The control sign is also
// copied into the section's period state, so both places must change together.
QList<TFakeDepositRow> DemoDepositRows()
{
    const QStringList firms = {
        "Северлес",  "Двинской ЛПХ", "Вологдалес", "Устьялес", "Онега-Лес", "Пинега",   "Корнилов",
        "Лесозаготовитель", "Вельсклес", "Котласлес", "Мезень", "Тарнога", "Сухона", "Кокшеньга",
    };
    const QStringList clients = {"Лесхоз", "Леспромхоз", "Деревообработка", "Лесопилка", "Заготовка"};
    QList<TFakeDepositRow> rows;
    // 14 firms with 5 clients make 70 rows, more than two of the default pages of 30.
    for (int f = 0; f < firms.size(); ++f) {
        for (int c = 0; c < clients.size(); ++c) {
            TFakeDepositRow r;
            r.FirmId = QString::number(100 + f);
            r.FirmName = firms.at(f);
            // The client's index becomes the last digit after the firm's id, so ids stay unique
            // for up to ten clients: f = 2, c = 3 gives 1023.
            r.ClientId = QString::number((100 + f) * 10 + c);
            r.ClientName = clients.at(c) + QStringLiteral(" №") + QString::number(c + 1);
            r.Currency = c == 4 ? QStringLiteral("BYN") : QStringLiteral("RUB");
            const int full = 100000 * (f + 1) + 5000 * c;
            // Free plus locked equals full. For f = 2, c = 3 full is 315000, lock is 2500 * (5 %
            // 4) = 2500 and free is 312500. The lock is at most 7500, so free stays positive.
            const int lock = 2500 * ((f + c) % 4);
            r.FullDeposit = QString::number(full) + QStringLiteral(".00");
            r.FreeDeposit = QString::number(full - lock) + QStringLiteral(".00");
            r.LockDeposit = QString::number(lock) + QStringLiteral(".00");
            // With five clients f * 5 + c is the row's index from 0, so rows 4, 13, 22 and so on
            // are excluded.
            r.Excluded = (f * 5 + c) % 9 == 4 ? 1 : 0;
            rows.append(r);
        }
    }
    return rows;
}

} // namespace

TFakeDeposits::TFakeDeposits() : FRows(DemoDepositRows()) {}

std::shared_ptr<TFakeDeposits> TFakeDeposits::Install(TFakeExchange& exchange, std::shared_ptr<TFakeSection> section)
{
    // InstallOn calls shared_from_this, which needs the object to be owned by a shared_ptr
    // already.
    auto deposits = std::make_shared<TFakeDeposits>();
    deposits->InstallOn(exchange, std::move(section));
    return deposits;
}

void TFakeDeposits::InstallOn(TFakeExchange& exchange, std::shared_ptr<TFakeSection> section)
{
    {
        std::lock_guard lock(FMutex);
        FSection = std::move(section);
    }
    std::shared_ptr<TFakeDeposits> self = shared_from_this();
    // The handlers hold self, so the table lives for as long as the exchange keeps them.
    for (const char* op : {"GetFirmDepositInfo", "SetNeedControlDeposit", "SetExcludedFDC"})
        exchange.SetHandler(TService::Trading, op, [self](const TCall& call) { return self->Answer(call); });
}

QList<TFakeDepositRow> TFakeDeposits::Rows() const
{
    std::lock_guard lock(FMutex);
    return FRows;
}

void TFakeDeposits::SetRows(QList<TFakeDepositRow> rows)
{
    std::lock_guard lock(FMutex);
    FRows = std::move(rows);
}

int TFakeDeposits::NeedControlDeposit() const
{
    std::lock_guard lock(FMutex);
    return FNeedControl;
}

TScriptedReply TFakeDeposits::Answer(const TCall& call)
{
    const QString& op = call.Operation;
    const QString& rq = call.Request;
    // Only a negative id is refused; the id is not compared with the section's sessions.
    if (RequestItemInt(rq, "ID_SESSION", -1) < 0)
        return TScriptedReply::Result(false, QStringLiteral("Торговая сессия не найдена"), 5);

    if (op == "SetNeedControlDeposit") {
        const int sign = RequestItemInt(rq, "NCD_SIGN", -1);
        if (sign != 0 && sign != 1)
            return TScriptedReply::Result(false, QStringLiteral("Неверный признак контроля задатка"), 1);
        std::shared_ptr<TFakeSection> section;
        {
            // The section is copied out under the lock and edited after it is released, so the two
            // objects' locks are not nested.
            std::lock_guard lock(FMutex);
            FNeedControl = sign;
            section = FSection;
        }
        if (section)
            section->Edit([sign](TFakeSectionData& d) { d.PeriodState.NeedControlDeposit = sign; });
        return TScriptedReply::Result(true, sign ? QStringLiteral("Контроль задатка включён")
                                                 : QStringLiteral("Контроль задатка отключён"));
    }

    std::lock_guard lock(FMutex);
    if (op == "SetExcludedFDC") {
        const QString firm = RequestItem(rq, "ID_FIRM");
        const QString client = RequestItem(rq, "ID_CLIENT");
        const int sign = RequestItemInt(rq, "EXCLUDED_FDC_SIGN", -1);
        if (sign != 0 && sign != 1)
            return TScriptedReply::Result(false, QStringLiteral("Неверный признак исключения"), 1);
        // Firm and client must both match; the first such row is changed and the search ends.
        for (TFakeDepositRow& r : FRows)
            if (r.FirmId == firm && r.ClientId == client) {
                r.Excluded = sign;
                return TScriptedReply::Result(true, sign ? QStringLiteral("Клиент исключён из контроля задатка")
                                                         : QStringLiteral("Клиент включён в контроль задатка"));
            }
        return TScriptedReply::Result(false, QStringLiteral("Клиент не найден"), 1);
    }
    if (op == "GetFirmDepositInfo") {
        const QString firmFilter = RequestItem(rq, "FIRM_NAME_SH");
        const QString clientFilter = RequestItem(rq, "CLIENT_NAME_SH");
        // CUR_RECORD counts from 1, and 0 or less is read as 1. With 70 matches, CUR_RECORD=31 and
        // COUNT_RECORDS=30 return rows 31 to 60, with 70 as the total and 30 as the page's count.
        const int first = std::max(1, RequestItemInt(rq, "CUR_RECORD", 1));
        const int count = std::max(0, RequestItemInt(rq, "COUNT_RECORDS", 30));
        QList<TFakeRecord> matching;
        for (const TFakeDepositRow& r : FRows) {
            // An empty filter is contained in any name, so it lets the row through.
            if (!r.FirmName.contains(firmFilter, Qt::CaseInsensitive) ||
                !r.ClientName.contains(clientFilter, Qt::CaseInsensitive))
                continue;
            matching.append({{"ID_FIRM", r.FirmId},
                             {"FIRM_NAME_SH", r.FirmName},
                             {"ID_CLIENT", r.ClientId},
                             {"CLIENT_NAME_SH", r.ClientName},
                             {"NAME_CODE_VAL", r.Currency},
                             {"FULL_DEPOSIT", r.FullDeposit},
                             {"FREE_DEPOSIT", r.FreeDeposit},
                             {"LOCK_DEPOSIT", r.LockDeposit},
                             {"IS_EXCLUDED_FROM_DEPOSIT_CTRL", QString::number(r.Excluded)}});
        }
        const QList<TFakeRecord> page = matching.mid(first - 1, count);
        // A page past the end or a count of 0 gets code 6 as well, even when rows match.
        if (page.isEmpty())
            return TScriptedReply::Result(false, QStringLiteral("Записи не найдены"), 6);
        return TScriptedReply::Result(true, {}, 0, RecordsText(page), int(matching.size()), int(page.size()));
    }
    return TScriptedReply::Default();
}

} // namespace fake
