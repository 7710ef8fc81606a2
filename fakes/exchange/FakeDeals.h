#pragma once
// The deals of the fake exchange's section: the demo session's deals with their detail,
// parties and report data; the deals list filtered, sorted and paged with its totals record
// (ErrCode 6 when nothing matches), the withdrawal of a deal, a deal's detail with its goods,
// and the three replies the deal report is built from. Deals the section makes from demands
// (fixing, deals by schedule) join the list as they appear.
#include "fakes/exchange/FakeExchange.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

namespace fake {

class TFakeSection;
class TFakeUsers;

struct TFakeDealGood {
    int Id = 0;
    QString Work, Wood, Haul, Value, Unit, StartPrice, CurPrice, AddCutting;
};

// A firm of a deal's report: PARTICIPANT and REG_NUMBER, and its ID_FIRM_TYPE for the
// records after the two participants (3 buyer's client, 4 seller's client, 5 buyer's
// branch, 6 seller's branch).
struct TFakeDealFirm {
    int Type = 0;
    QString Participant, RegNumber;
};

struct TFakeDealRecord {
    int Id = 0;
    int SessionId = 17;
    QString RegNumber;     // REG_NUMBER, "02/22122026-001"
    QString NumDeal;       // NUM_DEAL of the report
    int Lot = 0;
    QString NameGood, TypeChopping, Passable, Cutting, ExtractDistance, DeliveryPeriod;
    double LotValue = 0;
    QString UnitCode = "113", UnitName = "м3";
    double Price = 0;      // without VAT
    double Sum = 0;        // with VAT
    QString Currency = "RUB";
    int CurrencyCode = 643;
    QString Act = "20";    // VAT rate; may be no number
    QString SellerLogin, BuyerLogin;
    bool StateFunded = false;   // paid from the state's funds
    bool Unreliable = false;    // a party is in the register of unreliable suppliers
    bool Combined = false;
    QString Finance = "Собственные средства", Certificate, Location, PayCondition, AddInfo, Standard;
    QString SellerName, BuyerName;
    int StatGroup = 1;
    QMap<QString, QString> GroupFields;   // FIELD_RESPONSE -> value
    QList<TFakeDealGood> Goods;
    QList<TFakeDealFirm> Firms;            // seller, buyer, then the typed records
    QString SellerTrader = "Иванов Пётр Сергеевич", SellerTraderReg = "Т-0501";
    QString BuyerTrader = "Смирнова Анна Викторовна", BuyerTraderReg = "Т-0601";
};

struct TFakeDealsData {
    QList<TFakeDealRecord> Deals;
    // Ids of the section's deals already taken over (a withdrawn one does not come back).
    QSet<int> TakenOver;
    // RUB for one unit of a currency by its code; 1 for a code not listed.
    QMap<int, double> RateToRub{{643, 1.0}, {933, 28.0}};

    // 45 deals of session 17: own deals of trader5 (seller) and trader6 (buyer) among
    // others', roubles and Belarusian roubles, cubic metres and hectares, some paid from the
    // state's funds and some with a party in the register of unreliable suppliers; the first
    // ones carry the report's cases (seller and buyer the same firm, a combined lot, a VAT
    // rate that is no number, a client equal to its participant, a deal number with "/").
    static TFakeDealsData Demo();
};

class TFakeDeals : public std::enable_shared_from_this<TFakeDeals> {
public:
    explicit TFakeDeals(TFakeDealsData data = TFakeDealsData::Demo());

    // Installs the six deal operations; deals the section makes join the list.
    static std::shared_ptr<TFakeDeals> Install(TFakeExchange& exchange, std::shared_ptr<TFakeSection> section = {},
                                               TFakeDealsData data = TFakeDealsData::Demo());
    // The login of a session key (own deals); the fake's model sessions unless set.
    void SetLoginOf(std::function<QString(const QString& sessionKey)> loginOf);
    void SetUsers(std::shared_ptr<TFakeUsers> users);

    void Edit(const std::function<void(TFakeDealsData&)>& edit);
    TFakeDealsData Data() const;

    static QStringList Operations();

private:
    TScriptedReply Answer(TFakeExchange& exchange, const TCall& call);
    void TakeOverSectionDeals();

    mutable std::mutex FMutex;
    TFakeDealsData FData;
    std::weak_ptr<TFakeSection> FSection;
    std::function<QString(const QString&)> FLoginOf;
};

} // namespace fake
