#pragma once
// The fake exchange's answers for the client's frames and dialogs: the wording of payment
// conditions, the traders and messages of the session, the message templates, and the
// deposit control of the session's firms and clients.
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/FakeRequest.h"
#include "fakes/exchange/FakeSection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

namespace fake {

// ---------------------------------------------------------------- payment conditions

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
// Conditions bound to no volume, for the demo's payment moments 1 to 3, as the dialog offers
// them: full prepayment at moment 1 or 2, half and half (2 then 3, or 1 then 2), deferral
// only at moment 2 or 3.
QList<TFakeRecord> DialogPaymentConditions();

// ---------------------------------------------------------------- traders and messages

struct TFakeTrader {
    TFakeTrader() = default;
    TFakeTrader(int id, QString name, QString firm, QString login = {}, int side = 2,
                QString accessCorrection = QStringLiteral("Нет"))
        : Id(id), Name(std::move(name)), Firm(std::move(firm)), Login(std::move(login)), Side(side),
          AccessCorrection(std::move(accessCorrection))
    {
    }

    int Id = 0;
    QString Name;   // FIO_TRADER
    QString Firm;   // NAME_FIRM
    QString Login;  // CURRENT_NAME
    int Side = 2;   // ID_NAPRAV: 1 buyer, 2 seller
    // ACCESS_CORRECTION: "Да" or "Нет"; empty for the exchange's staff.
    QString AccessCorrection = QStringLiteral("Нет");
};

// One message of the session. From and To are trader ids, -2 the session operator, -1 all.
struct TFakeMessage {
    quint32 Id = 0;
    int SessionId = 0;
    int From = 0;
    int To = 0;
    QString Time;   // "hh:mm:ss"
    QString Text;
};

// Who calls: the trader id and role of a session key.
struct TFakeCaller {
    int TraderId = 0;
    int Role = 0;
};

// GetAllTraders, SendMessage, ReceiveMessage and GetMessageTempl. The operator (role 4)
// writes as -2 to one trader or to all (-1); everybody else writes to the operator. A
// trader reads what he sent, what came to him and what went to all; the operator reads
// everything sent by or to the operator.
class TFakeMessages : public std::enable_shared_from_this<TFakeMessages> {
public:
    // 45 traders of twelve firms, the demo users among them (301, 401, 501, 601, 1001), two
    // namesakes "Смирнов А. В." in different firms; three templates, one with "&".
    TFakeMessages();

    // With a section, its period state counts the caller's new messages (COUNT_NEW_MSG).
    static std::shared_ptr<TFakeMessages> Install(TFakeExchange& exchange,
                                                  std::shared_ptr<TFakeSection> section = nullptr);
    void InstallOn(TFakeExchange& exchange, std::shared_ptr<TFakeSection> section = nullptr);
    // The caller of a session key; the fake model's login sessions unless set.
    void SetCallerOf(std::function<TFakeCaller(const QString& sessionKey)> callerOf);

    QList<TFakeTrader> Traders() const;
    void SetTraders(QList<TFakeTrader> traders);
    // Changes the traders under the lock (the setters of the traders tab).
    void EditTraders(const std::function<void(QList<TFakeTrader>&)>& edit);
    QStringList Templates() const;
    void SetTemplates(QStringList templates);
    QList<TFakeMessage> Messages() const;
    // Stores a message as if it was sent; returns its id.
    quint32 AddMessage(int sessionId, int from, int to, const QString& text, const QString& time = {});
    // Messages newer than lastId that this caller reads (COUNT_NEW_MSG of the period state).
    int CountNewMessages(const TFakeCaller& caller, int sessionId, quint32 lastId) const;

private:
    TFakeCaller CallerOf(TFakeExchange& exchange, const QString& sessionKey) const;
    TScriptedReply Answer(TFakeExchange& exchange, const TCall& call);
    static bool Reads(const TFakeCaller& caller, const TFakeMessage& m);

    mutable std::mutex FMutex;
    QList<TFakeTrader> FTraders;
    QStringList FTemplates;
    QList<TFakeMessage> FMessages;
    quint32 FNextId = 1;
    std::function<TFakeCaller(const QString&)> FCallerOf;
};

// ---------------------------------------------------------------- deposits

struct TFakeDepositRow {
    QString FirmId;
    QString FirmName;     // FIRM_NAME_SH
    QString ClientId;
    QString ClientName;   // CLIENT_NAME_SH
    QString Currency;     // NAME_CODE_VAL
    QString FullDeposit, FreeDeposit, LockDeposit;
    int Excluded = 0;     // IS_EXCLUDED_FROM_DEPOSIT_CTRL
};

// GetFirmDepositInfo (filters by part of the firm's and the client's short names without
// regard to case, pages by CUR_RECORD and COUNT_RECORDS; ErrCode 6 when nothing matches),
// SetNeedControlDeposit and SetExcludedFDC. The session's control flag is also written to
// the section's period state (IS_NEED_CONTROL_DEPOSIT) when a section is given.
class TFakeDeposits : public std::enable_shared_from_this<TFakeDeposits> {
public:
    // 70 rows: 14 firms with 5 clients each.
    TFakeDeposits();

    static std::shared_ptr<TFakeDeposits> Install(TFakeExchange& exchange,
                                                  std::shared_ptr<TFakeSection> section = nullptr);
    void InstallOn(TFakeExchange& exchange, std::shared_ptr<TFakeSection> section = nullptr);

    QList<TFakeDepositRow> Rows() const;
    void SetRows(QList<TFakeDepositRow> rows);
    int NeedControlDeposit() const;

private:
    TScriptedReply Answer(const TCall& call);

    mutable std::mutex FMutex;
    QList<TFakeDepositRow> FRows;
    int FNeedControl = 0;
    std::shared_ptr<TFakeSection> FSection;
};

} // namespace fake
