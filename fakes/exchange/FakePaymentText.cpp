// GetPaymentCondTxt of the fake exchange.
#include "fakes/exchange/FakeFrames.h"

namespace fake {

namespace {

// "в течение 5 банковских дней" or "до 15 числа месяца", and the moment.
QString TermText(int term, bool bankDays, int moment)
{
    QString text = bankDays ? QStringLiteral("в течение %1 банковских дней").arg(term)
                            : QStringLiteral("до %1 числа месяца").arg(term);
    // Callers pass -1 when the request has no moment, so the suffix appears only for a positive
    // number.
    if (moment > 0)
        text += QStringLiteral(" (момент %1)").arg(moment);
    return text;
}

} // namespace

TPaymentConditionText PaymentConditionText(const QString& request)
{
    TPaymentConditionText result;
    // An absent or non-numeric ID_APPLICATION reads as -1 and is refused like any other number but
    // 24.
    if (RequestItemInt(request, "ID_APPLICATION", -1) != 24) {
        result.ErrMsg = QStringLiteral("Неизвестное приложение");
        return result;
    }
    const int prepayment = RequestItemInt(request, "PREPAYMENT_CUR", 0);
    const int delay = RequestItemInt(request, "DEFERRED_1_CUR", 0);
    QStringList parts;
    // The percentage decides whether the part is written at all. PREPAYMENT_CUR=30 with term 5,
    // day 1 and moment 2 gives "Предоплата 30% в течение 5 банковских дней (момент 2)"; with day 0
    // the same term becomes a day of the month.
    if (prepayment > 0)
        parts.append(QStringLiteral("Предоплата %1% ").arg(prepayment) +
                     TermText(RequestItemInt(request, "PREPAYMENT_TERM_CUR", 0),
                              RequestItemInt(request, "PREPAYMENT_DAY_CUR", 0) == 1,
                              RequestItemInt(request, "PREPAYMENT_MOMENT_CUR", -1)));
    if (delay > 0)
        parts.append(QStringLiteral("Отсрочка %1% ").arg(delay) +
                     TermText(RequestItemInt(request, "DEFERRED_TERM_1_CUR", 0),
                              RequestItemInt(request, "DEFERRED_DAY_CUR", 0) == 1,
                              RequestItemInt(request, "DEFERRED_MOMENT_CUR", -1)));
    // With neither percentage above zero there is nothing to describe, so the request is refused
    // instead of succeeding with an empty text.
    if (parts.isEmpty()) {
        result.ErrMsg = QStringLiteral("Условие оплаты не задано");
        return result;
    }
    result.Ok = true;
    result.Text = parts.join(QStringLiteral("; "));
    return result;
}

QList<TFakeRecord> DialogPaymentConditions()
{
    // An empty prepayment or delay argument means that the condition has no such moment. ID_VOLUME
    // is empty in all of these records.
    auto condition = [](const char* id, const char* type, const char* prepayment, const char* delay) {
        return TFakeRecord{{"ID_PAYMENT_CONDITION", id}, {"ID_VOLUME", ""}, {"ID_PAYMENT_TYPE", type},
                           {"ID_MOMENT_PREPAYMENT", prepayment}, {"ID_MOMENT_DELAY", delay}};
    };
    return {condition("11", "1", "1", ""), condition("12", "1", "2", ""), condition("13", "2", "2", "3"),
            condition("14", "2", "1", "2"), condition("15", "3", "", "2"), condition("16", "3", "", "3")};
}

void InstallPaymentConditionText(TFakeExchange& exchange)
{
    // The handler captures nothing, so the answer depends on the request text alone. A refusal
    // goes out with code 1 and its message.
    exchange.SetHandler(TService::Trading, "GetPaymentCondTxt", [](const TCall& call) {
        const TPaymentConditionText text = PaymentConditionText(call.Request);
        return text.Ok ? TScriptedReply::Result(true, {}, 0, text.Text) : TScriptedReply::Result(false, text.ErrMsg, 1);
    });
}

} // namespace fake
