/*
 * Declares the trading service as an abstract interface and implements it over a SOAP client. A
 * caller first hands the session key to SOAPHeaders().Send, then calls one operation; that call
 * takes the key with it, so the pair is repeated for every call that needs a key. The outcome
 * comes back in two ways: as an exception when no usable reply arrived, or as a False result with
 * the error pair when the service refused. Callers have to handle both.
 */
#pragma once
// The exchange's trading web service: the invokable interface IENGL_SERV, its SOAP header
// TAuthHeader, and the binding of both on the SOAP client. Every operation but GetTime
// returns True when the service did the work, with ErrMsg and ErrCode as out-parameters;
// requests and responses are record text (client/ENGL_SERVRecords.h).
#include "platform/DateTime.h"

#include <QString>
#include <optional>

class TSoapClient;

namespace ENGL_SERV {
// Kept apart from HeaderNamespace because the two differ: this one ends in the interface's name,
// while the header element is qualified by the shorter one. Using one for the other would give the
// header a different qualified name.
inline constexpr const char* Namespace = "urn:ENGL_SERVIntf-IENGL_SERV";
// Read through QLatin1String when the header node is built, so it must stay within Latin-1.
inline constexpr const char* HeaderNamespace = "urn:ENGL_SERVIntf";
} // namespace ENGL_SERV

// The SOAP header of every call: the session key.
class TAuthHeader {
public:
    // Sent as a text element of the same name inside the header. An empty key still produces a
    // header, since only the absence of a pending TAuthHeader leaves it out.
    QString Account;
};

// The header list of an interface. A header handed to Send travels with the next call
// only, so a key never outlives the call it was made for.
class ISOAPHeaders {
public:
    virtual ~ISOAPHeaders() = default;
    // Despite its name this transmits nothing by itself; the header waits for the next operation.
    // A second Send before that operation replaces the first.
    virtual void Send(const TAuthHeader& header) = 0;
};

// The 63 operations in the interface's declaration order (the binding follows it).
// Shapes: A (ErrMsg, ErrCode); S (Response, ...); R (Request, ...); RS (Request, Response,
// ...); RSC (Request, Response, AllCount, FindCount, ...). GetTime returns the exchange's
// date and time as its fields read (no conversion between time zones).
class IENGL_SERV {
public:
    // Virtual so that an implementation can be destroyed through a pointer to the interface.
    virtual ~IENGL_SERV() = default;

    // Callers reach Send only through this, which keeps them independent of the SOAP binding. It
    // has to be used again before each call that needs the key. In the messages tab the
    // TServiceGetter does this, handing out the service with the key already set.
    virtual ISOAPHeaders& SOAPHeaders() = 0;

    // The shortest shape: nothing but the error pair travels, in both directions.
    virtual bool ResetInterface(QString& ErrMsg, int& ErrCode) = 0;
    // The only operation without a bool result. It cannot report a refusal through ErrMsg, so
    // callers need to catch exceptions around it.
    virtual TDateTime GetTime() = 0;
    // Response is a plain reference, so the text it holds before the call is sent to the service
    // as well. Pass an empty string rather than a reused one, or the old text travels along and
    // remains if the reply has no Response.
    virtual bool GetSections(QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetSessionTime(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetSessions(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    // Returns a Response although it is a setter, unlike SetPeriod and SetPeriodState below. The
    // name does not tell the shape; the parameter list does.
    virtual bool SetSessionForTrader(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetPeriods(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    // No data comes back in this shape. The result and the error pair are all a caller learns
    // about the change.
    virtual bool SetPeriod(const QString& Request, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetPeriodState(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool SetPeriodState(const QString& Request, QString& ErrMsg, int& ErrCode) = 0;
    // Set both counts before the call, because they are sent and are kept when the reply lacks
    // them. Starting from 0, a missing FindCount reads as 0 and looks the same as a count of 0
    // from the service; a start value of -1 would show the difference.
    virtual bool GetSaleDemands(const QString& Request, QString& Response, int& AllCount, int& FindCount, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetBuyDemands(const QString& Request, QString& Response, int& AllCount, int& FindCount, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetDeals(const QString& Request, QString& Response, int& AllCount, int& FindCount, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetInfoTraders(const QString& Request, QString& Response, int& AllCount, int& FindCount, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetRootGoodByDeal(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetRootDemandInfo(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetOriginalRootDemandInfo(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool DelDeal(const QString& Request, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool DelEngDemandById(const QString& Request, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool DelEngLastBuyDemandById(const QString& Request, QString& ErrMsg, int& ErrCode) = 0;
    // Changes data and also returns text, so it needs the RS shape, while the deleting operations
    // above need only R.
    virtual bool AddEngRootDemand(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool EditNewEngRootDemand(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool AddEngAlterRootDemand(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetCrossRootDemandInfo(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool FixedDeals(const QString& Request, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetSalerBuyerState(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetBuyerClients(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool SetTradeTime(const QString& Request, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool SetPriceStep(const QString& Request, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool SetEditSign(const QString& Request, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool SetAccessCorrection(const QString& Request, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetFirmsParamsByDeal(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetTradersParamsByDeal(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetDealParamsByID(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    // Has the two counts like GetSaleDemands and its neighbours, though it stands far from them in
    // the order.
    virtual bool GetCorrectedDemands(const QString& Request, QString& Response, int& AllCount, int& FindCount, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool NoDemandForDeal(const QString& Request, QString& ErrMsg, int& ErrCode) = 0;
    // The underscores belong to the operation name that is sent, so they must stay even though the
    // other methods are written without them.
    virtual bool Create_Deals_For_Sched(const QString& Request, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool SetSessionStage(const QString& Request, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetSessionStage(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetAllTraders(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetActiveTraders(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    // True means only that the service accepted the call. A refusal comes back as False, without
    // an exception, so a caller that ignores the result would take an unsent message for a sent
    // one.
    virtual bool SendMessage(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool ReceiveMessage(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetCountNewMsg(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    // Takes no Request, and neither does GetAllDeliveryMethod, while GetAllDeliveryPeriod between
    // them does. Check the parameter list when copying a call from one to another.
    virtual bool GetAllDelivery(QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetAllDeliveryPeriod(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetAllDeliveryMethod(QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetMessageTempl(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetAllFinance(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetSessionCurrency(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetAllAct(QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool SetObservedDemand(const QString& Request, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetBranchesList(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetDealsEdIzm(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    // The last of the operations with counts; here too AllCount comes before FindCount, and both
    // are int, so the compiler does not notice swapped arguments.
    virtual bool GetFirmDepositInfo(const QString& Request, QString& Response, int& AllCount, int& FindCount, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool SetNeedControlDeposit(const QString& Request, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool SetExcludedFDC(const QString& Request, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool SetNeedControlLotVal(const QString& Request, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetPaymentMoments(QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetVolumes(QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetPaymentConditions(QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    virtual bool GetPaymentCondTxt(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) = 0;
    // A new operation needs three entries that agree: the pure virtual method here, its override
    // in TENGL_SERVRIO, and a VG_OP line of the same shape in the .cpp. Without the override,
    // TENGL_SERVRIO stays abstract and cannot be created; without the VG_OP line, linking fails.
    virtual bool GetAllInterTrMod(QString& Response, QString& ErrMsg, int& ErrCode) = 0;
};

// IENGL_SERV on a SOAP client (the data module's HTTPRIO): the var parameters travel both
// ways, "return" and the out-parameters are read back by name; an out-parameter the reply
// lacks keeps its value. Transport failures, faults and unreadable replies raise the
// exceptions of soap/SoapErrors.h.
class TENGL_SERVRIO : public IENGL_SERV, private ISOAPHeaders {
public:
    // Keeps a reference and does not own the client, so the client must outlive this object.
    explicit TENGL_SERVRIO(TSoapClient& client) : FClient(client) {}

    // Const refers to this object only: the client returned can still be changed, and a change
    // affects every later call made through it.
    TSoapClient& Client() const { return FClient; }
    // The private base is accessible inside the class, so this conversion works here and nowhere
    // outside. It makes SOAPHeaders() the single way to Send.
    ISOAPHeaders& SOAPHeaders() override { return *this; }

    // The bodies of these overrides, except GetTime, come from the VG_OP macros. A text search for
    // a method's definition finds only its VG_OP line; the work is done in the Call helper of that
    // shape.
    bool ResetInterface(QString& ErrMsg, int& ErrCode) override;
    TDateTime GetTime() override;
    bool GetSections(QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetSessionTime(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetSessions(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool SetSessionForTrader(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetPeriods(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool SetPeriod(const QString& Request, QString& ErrMsg, int& ErrCode) override;
    bool GetPeriodState(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool SetPeriodState(const QString& Request, QString& ErrMsg, int& ErrCode) override;
    bool GetSaleDemands(const QString& Request, QString& Response, int& AllCount, int& FindCount, QString& ErrMsg, int& ErrCode) override;
    bool GetBuyDemands(const QString& Request, QString& Response, int& AllCount, int& FindCount, QString& ErrMsg, int& ErrCode) override;
    bool GetDeals(const QString& Request, QString& Response, int& AllCount, int& FindCount, QString& ErrMsg, int& ErrCode) override;
    bool GetInfoTraders(const QString& Request, QString& Response, int& AllCount, int& FindCount, QString& ErrMsg, int& ErrCode) override;
    bool GetRootGoodByDeal(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetRootDemandInfo(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetOriginalRootDemandInfo(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool DelDeal(const QString& Request, QString& ErrMsg, int& ErrCode) override;
    bool DelEngDemandById(const QString& Request, QString& ErrMsg, int& ErrCode) override;
    bool DelEngLastBuyDemandById(const QString& Request, QString& ErrMsg, int& ErrCode) override;
    bool AddEngRootDemand(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool EditNewEngRootDemand(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool AddEngAlterRootDemand(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetCrossRootDemandInfo(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool FixedDeals(const QString& Request, QString& ErrMsg, int& ErrCode) override;
    bool GetSalerBuyerState(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetBuyerClients(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool SetTradeTime(const QString& Request, QString& ErrMsg, int& ErrCode) override;
    bool SetPriceStep(const QString& Request, QString& ErrMsg, int& ErrCode) override;
    bool SetEditSign(const QString& Request, QString& ErrMsg, int& ErrCode) override;
    bool SetAccessCorrection(const QString& Request, QString& ErrMsg, int& ErrCode) override;
    bool GetFirmsParamsByDeal(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetTradersParamsByDeal(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetDealParamsByID(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetCorrectedDemands(const QString& Request, QString& Response, int& AllCount, int& FindCount, QString& ErrMsg, int& ErrCode) override;
    bool NoDemandForDeal(const QString& Request, QString& ErrMsg, int& ErrCode) override;
    bool Create_Deals_For_Sched(const QString& Request, QString& ErrMsg, int& ErrCode) override;
    bool SetSessionStage(const QString& Request, QString& ErrMsg, int& ErrCode) override;
    bool GetSessionStage(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetAllTraders(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetActiveTraders(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool SendMessage(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool ReceiveMessage(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetCountNewMsg(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetAllDelivery(QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetAllDeliveryPeriod(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetAllDeliveryMethod(QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetMessageTempl(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetAllFinance(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetSessionCurrency(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetAllAct(QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool SetObservedDemand(const QString& Request, QString& ErrMsg, int& ErrCode) override;
    bool GetBranchesList(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetDealsEdIzm(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetFirmDepositInfo(const QString& Request, QString& Response, int& AllCount, int& FindCount, QString& ErrMsg, int& ErrCode) override;
    bool SetNeedControlDeposit(const QString& Request, QString& ErrMsg, int& ErrCode) override;
    bool SetExcludedFDC(const QString& Request, QString& ErrMsg, int& ErrCode) override;
    bool SetNeedControlLotVal(const QString& Request, QString& ErrMsg, int& ErrCode) override;
    bool GetPaymentMoments(QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetVolumes(QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetPaymentConditions(QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetPaymentCondTxt(const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode) override;
    bool GetAllInterTrMod(QString& Response, QString& ErrMsg, int& ErrCode) override;

private:
    // Stores a copy, so the caller's header may go away at once. An earlier header not yet used is
    // overwritten.
    void Send(const TAuthHeader& header) override { FHeader = header; }

    // The five helpers differ only in which parameters they send and read back; op is the
    // operation name as the service knows it. Reference parameters are inputs as well as outputs.
    bool CallA(const QString& op, QString& ErrMsg, int& ErrCode);
    bool CallS(const QString& op, QString& Response, QString& ErrMsg, int& ErrCode);
    bool CallR(const QString& op, const QString& Request, QString& ErrMsg, int& ErrCode);
    bool CallRS(const QString& op, const QString& Request, QString& Response, QString& ErrMsg, int& ErrCode);
    // Reads back the result and error pair first, then Response, AllCount and FindCount, each only
    // if the reply has it.
    bool CallRSC(const QString& op, const QString& Request, QString& Response, int& AllCount, int& FindCount,
                 QString& ErrMsg, int& ErrCode);

    // A reference member also means that one TENGL_SERVRIO cannot be assigned to another.
    TSoapClient& FClient;
    // Empty except between a Send and the next operation. Whichever operation comes first takes
    // it: after Send, GetTime, GetDeals the key goes with GetTime and GetDeals travels without
    // one. Nothing else should therefore be called between a Send and the call it is meant for.
    std::optional<TAuthHeader> FHeader;
};

// Reads the fields of an XML Schema dateTime as they are written ("2026-12-21T10:15:30.250",
// with or without a zone, which is not applied). Raises ESOAPDomConvertError for bad text.
TDateTime XSDateTimeFields(const QString& text);
