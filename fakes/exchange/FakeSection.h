#pragma once
// The trading section of the fake exchange as the start-up of the client sees it: the
// sessions of section 2 with their stages, the period types and the current period state,
// the trader's side, currencies, VAT rates, the four reference lists (interface fields,
// delivery terms, payment moments and conditions), clients and branches, and deal units.
// The data is a felling-services section of a Russian exchange; the handlers answer from it
// and tests change it through Edit while the fake runs.
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/FakeLots.h"
#include "fakes/exchange/FakeOwnDemands.h"
#include "fakes/exchange/FakeUsers.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace fake {

// One record of a response: name=value items in order.
using TFakeRecord = QList<QPair<QString, QString>>;
// Records as the trading service writes them: items joined by U+007F, each record ended by "#".
QString RecordsText(const QList<TFakeRecord>& records);

struct TFakeTradingSession {
    int Id = 0;
    int MarketType = 1;
    int Type = 0;
    QString Name;
    int Stage = 15;   // 14 waiting, 15 active, 20 ended, 25 closed
};

struct TFakePeriodType {
    int Id = 0;
    QString Name;
    QString Length;   // "hh:mm:ss"
};

// The current period. While it runs its remaining time counts down on the model clock and
// the period ends by itself when it reaches 0.
struct TFakePeriodState {
    int PeriodId = 1;        // the period's id (its type's id in this section)
    int Type = 1;
    int State = 3;           // 0 not active, 1 stopped, 2 paused, 3 running, 4 ended
    QString Length = "00:20:00";
    QString Remaining = "00:12:40";
    QString PriceStep = "0.01";
    QString TradeTime = "00:05:00";
    int SignTime = 0;        // 1: the session is not activated yet
    int CountNewMsg = 0;
    int EditSign = 1;        // 2: correction allowed for all
    int AccessCorrection = 1;
    int NeedControlDeposit = 0;
    // Model time up to which Remaining has been counted down (unset: from the next read).
    std::optional<QDateTime> CountedTo;
};

// A demand still open for a deal; the deals operations turn demands into deals.
struct TFakeDemand {
    int Id = 0;
    int Lot = 0;
    QString Login;
    bool DueBySchedule = false;   // Create_Deals_For_Sched makes its deal
};

struct TFakeDeal {
    int Id = 0;
    int DemandId = 0;
    int Lot = 0;
    QString Login;
    int PeriodType = 0;
};

struct TFakeSectionData {
    int SectionId = 2;
    QList<TFakeTradingSession> Sessions;
    QList<TFakePeriodType> PeriodTypes;
    TFakePeriodState PeriodState;
    // COUNT_NEW_MSG of a caller's period state (messages newer than its ID_MSG); the period
    // state's CountNewMsg while unset.
    std::function<int(const QString& sessionKey, int sessionId, quint32 lastMessageId)> NewMessages;
    // BUYER_STATE by login (1 buyer, 2 seller); 2 for logins not listed. Demo: "trader6" buys.
    QMap<QString, int> SideByLogin;
    int PollSeconds[4] = {15, 10, 15, 10};

    QList<TFakeDemand> Demands;
    QList<TFakeDeal> Deals;
    int NextDealId = 1;

    // The lots offered, and the page last sent by session and list (with or without UPDATE=1).
    QList<TFakeLot> Lots;
    QMap<QString, QString> LotPagesSent;
    // A list page about to be sent: true when the request asks with UPDATE=1 and the session
    // was last sent the same page of the same list (101, "unchanged"). Every page sent is
    // remembered, so a full request followed by UPDATE=1 is unchanged too; a second window
    // of the same trader (another key) still gets its first page.
    bool PageUnchanged(const TCall& call, int allCount, const QString& text);
    // Counter demands against the lots, and the corrections taken.
    QList<TFakeCounterDemand> CounterDemands;
    QList<TFakeCorrection> Corrections;

    // The clock of the period model; the local clock when unset (tests set and move it).
    std::optional<QDateTime> ModelTime;
    QDateTime ModelNow() const;
    // Counts the running period's remaining time down to the model clock; a period whose
    // time runs out ends.
    void Advance();
    // Starts period type `id` afresh with its length.
    bool StartPeriod(int id);

    // Reference data, record by record.
    QList<TFakeRecord> Currencies;         // GetSessionCurrency
    QList<TFakeRecord> VatRates;           // GetAllAct
    QList<TFakeRecord> InterfaceFields;    // GetAllInterTrMod
    QList<TFakeRecord> DeliveryTerms;      // GetAllDeliveryPeriod
    QList<TFakeRecord> PaymentMoments;     // GetPaymentMoments
    QList<TFakeRecord> PaymentConditions;  // GetPaymentConditions
    QList<TFakeRecord> BuyerClients;       // GetBuyerClients
    QList<TFakeRecord> Branches;           // GetBranchesList
    QList<TFakeRecord> DealUnits;          // GetDealsEdIzm
    QList<TFakeRecord> FinanceSources;     // GetAllFinance

    // The demo data: two sessions, four period types, roubles, three VAT rates, the lists.
    static TFakeSectionData Demo();
    const TFakeTradingSession* FindSession(int id) const;
    TFakeTradingSession* FindSession(int id);
    const TFakePeriodType* FindPeriodType(int id) const;
};

// Answers the section's operations of a fake exchange. Installing replaces the handlers of
// those operations; the object must outlive the fake's use of them (the handlers hold it
// shared). Queued replies of a test still go first.
class TFakeSection : public std::enable_shared_from_this<TFakeSection> {
public:
    explicit TFakeSection(TFakeSectionData data = TFakeSectionData::Demo());

    static std::shared_ptr<TFakeSection> Install(TFakeExchange& exchange,
                                                 TFakeSectionData data = TFakeSectionData::Demo());
    void InstallOn(TFakeExchange& exchange);

    // The login of a session key, for the trader's side; the fake's model sessions unless set.
    void SetLoginOf(std::function<QString(const QString& sessionKey)> loginOf);
    // The users whose session keys the trading service accepts: from then on a call with an
    // unknown or ended key is refused with the exchange's registration fault, and the
    // staff's operations are refused for any role but 3 and 4. Also the logins, as
    // SetLoginOf.
    void SetUsers(std::shared_ptr<TFakeUsers> users);
    // Moves the model clock on (it starts at the local time when unset).
    void AdvanceClock(int seconds);

    void Edit(const std::function<void(TFakeSectionData&)>& edit);
    TFakeSectionData Data() const;

    // The operations the section answers.
    static QStringList Operations();
    // The text its refusal of a key carries (the client recognises "зарегистрированы").
    static const char* const NotRegisteredFault;

private:
    TScriptedReply Answer(TFakeExchange& exchange, const TCall& call);
    TScriptedReply Gate(const TCall& call);
    TScriptedReply StaffAnswer(TFakeSectionData& d, const TCall& call, const QString& login);

    mutable std::mutex FMutex;
    TFakeSectionData FData;
    std::function<QString(const QString&)> FLoginOf;
    std::shared_ptr<TFakeUsers> FUsers;
};

} // namespace fake
