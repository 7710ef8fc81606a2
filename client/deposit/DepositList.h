#pragma once
// The deposit page as values: the GetFirmDepositInfo request and the page read from its
// response. TFDeposit puts them on its widgets.
#include <QList>
#include <QString>

// One firm and client of the page, texts as sent.
struct TFirmDeposit {
    QString FirmID;
    QString FirmName;
    QString ClientID;
    QString ClientName;
    QString Currency;
    QString FullDeposit;
    QString FreeDeposit;
    QString LockDeposit;
    quint8 State = 0;   // 1: excluded from deposit control
};
using TFirmDepositInfo = QList<TFirmDeposit>;

namespace DepositList {

struct TRequest {
    int SessionId = 0;
    QString FirmName;     // as typed
    QString ClientName;   // as typed
    int FirstRecord = 1;
    int Count = 30;
};
QString FirmDepositRequest(const TRequest& request);

// The first findCount records of the response, never more than it holds nor than the count
// the request asked for.
TFirmDepositInfo ReadPage(const QString& response, int findCount, int asked);

} // namespace DepositList
