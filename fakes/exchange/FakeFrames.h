#pragma once
// The fake exchange's answers for the client's frames and dialogs: the wording of payment
// conditions, and (further down) the messages and deposit data.
#include "fakes/exchange/FakeExchange.h"

#include <QString>

namespace fake {

// The value of an item NAME=value of a request text ("" when absent); names without regard
// to case, the first item of a name wins; "#" and U+007F both end an item.
QString RequestItem(const QString& request, const QString& name);
int RequestItemInt(const QString& request, const QString& name, int def);

// The wording of the payment terms of a GetPaymentCondTxt request: the prepayment and the
// deferral with their shares, terms and moments; refused (False, ErrCode 1) when neither
// share is above 0 or the request does not come from the trading client (ID_APPLICATION=24).
struct TPaymentConditionText {
    bool Ok = false;
    QString Text;
    QString ErrMsg;
};
TPaymentConditionText PaymentConditionText(const QString& request);
// Installs GetPaymentCondTxt answered by PaymentConditionText.
void InstallPaymentConditionText(TFakeExchange& exchange);

} // namespace fake
