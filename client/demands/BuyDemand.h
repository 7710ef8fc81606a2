#pragma once
// A buy or counter demand as the buy panel sends it: the checks before the send, the request
// text, and the call with the leading buyer's confirmation.
#include "client/demands/DemandData.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class IENGL_SERV;

namespace BuyDemand {

// The captions of the two opening buttons; the panel's mode is the one it shows.
QString BuyCaption();     // "Заявка на продажу"
QString AlterCaption();   // "Встречная заявка на продажу"

// The service asks whether the trader wants to lead the lot's buyers.
inline constexpr int ErrConfirmLeadingBuyer = 85;

using TChecks = TEntryChecks;
// The first failed check's message; empty when the demand may be sent.
QString Validate(const TChecks& checks);

// The lot volume of the list's row as it is sent: blanks removed, "," as "."; -1 when it
// is no number.
double LotVolume(const QString& cellText);

struct TGoodItem {
    int Id = -1;
    double Price = 0;      // column 7
    double Quantity = 0;   // column 4
};

struct TRequest {
    int DemandId = -1;
    int SectionId = 0, SessionId = 0;
    double LotValue = -1;
    double Price = 0;        // seBuyCost
    int Act = -1;            // the chosen VAT rate's object
    QString DeliveryBlock;   // each item ended by U+007F
    QString PaymentBlock;
    int Branch = -1;
    QList<TGoodItem> Goods;
    QString ClientId;
};
QString BuildRequest(const TRequest& request);
// The request once more with the confirmation after its closing "#".
QString WithLeadingBuyer(const QString& request);

struct TSendResult {
    bool Result = false;
    QString ErrMsg;
    int ErrCode = 0;
};
// AddEngRootDemand for an ordinary demand, asking `confirm` (the ErrMsg) on each code 85 and
// sending again with the confirmation while it answers yes; a no clears the code and the
// message. AddEngAlterRootDemand once for a counter demand. `service` gives the trading
// service with the header for the next call. Exceptions of the call reach the caller.
TSendResult Send(const std::function<IENGL_SERV&()>& service, bool counterDemand, QString request,
                 const std::function<bool(const QString& errMsg)>& confirm);

} // namespace BuyDemand
