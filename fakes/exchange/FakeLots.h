#pragma once
// The lots of the fake exchange's section: the sale demands with their goods and group
// fields, who bids on and observes them, and the paged lists and details the trading
// service answers from them (GetSaleDemands, GetCorrectedDemands, GetRootDemandInfo).
#include "fakes/exchange/FakeExchange.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace fake {

struct TFakeSectionData;

// One felling work of a lot.
struct TFakeGood {
    int Id = 0;
    QString Work;        // NAME_WORK
    QString Wood;        // WOOD
    QString Haul;        // DISTANCE_HAUL
    QString Value;       // LOT_VALUE
    QString Unit = "м3"; // NAME_ED_IZM
    QString StartPrice;
    QString CurPrice;
    QString LimitPrice;
    QString Detail;      // ADD_STR_CUTTING
};

struct TFakeLot {
    int DemandId = 0;
    int NumLot = 0;
    QString Owner;               // login of the trader whose demand it is
    QString NameGood;
    QString TypeChopping;
    QString Passable;
    QString Cutting;
    QString ExtractDistance;
    QString LotValue;
    QString Unit = "м3";
    QString DeliveryPeriod;
    QString Location;
    QString Price;               // current cost with VAT
    QString Currency = "RUB";
    QString Act = "20";
    bool Certificate = true;
    bool Budget = false;
    bool Corrected = false;
    int AlterCount = 0;          // counter demands against the lot
    QString TimeLife;            // "dd.MM.yyyy hh:mm:ss"
    QStringList Bidders;         // logins with a demand on the lot; the last is the leader
    QStringList Observers;
    int StatGroup = 0;           // 0: the record carries no STAT_GROUP
    QMap<QString, QString> GroupValues;   // by FIELD_RESPONSE
    QString PayCondition;        // USL_OPL
    QString AddInformation;
    bool TradeIn = false;
    // Delivery, client and payment terms of the demand, by their record names
    // (TERM_ID, STAT_TERM, DELIVERY_METHOD, ID_FINANCE, ID_CLIENT, PREPAYMENT_CUR, ...).
    QList<QPair<QString, QString>> Terms;
    QList<TFakeGood> Goods;
};

// The operations answered from the lots.
const QStringList& LotOperations();
// The reply of one of them; `login` is the caller's. Requests with UPDATE=1 are remembered
// per caller and list, and one that would bring the same page again is answered with
// ErrCode 101; a list that matches no lot is ErrCode 6.
TScriptedReply LotsAnswer(TFakeSectionData& data, const TCall& call, const QString& login);
// 47 lots of the demo section.
QList<TFakeLot> DemoLots();

} // namespace fake
