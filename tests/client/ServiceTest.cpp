// The trading service through the real SOAP client against the fake exchange on loopback:
// every operation's name, shape and header on the wire, the out-parameters coming back,
// the error codes reaching the caller, failures as exceptions, and GetService taking the
// path loader's settings on every call.
#include "client/service/ENGL_SERVIntf.h"
#include "client/service/ENGL_SERVRecords.h"
#include "client/window/UMain.h"
#include "client/startup/UModule.h"
#include "components/krxPathLoader.h"
#include "fakes/exchange/FakeExchange.h"
#include "platform/MessageBox.h"
#include "soap/SoapErrors.h"

#include <QLabel>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <type_traits>
#include <variant>

namespace {

using fake::TScriptedReply;
using fake::TService;

using FnA = bool (IENGL_SERV::*)(QString&, int&);
using FnS = bool (IENGL_SERV::*)(QString&, QString&, int&);
using FnR = bool (IENGL_SERV::*)(const QString&, QString&, int&);
using FnRS = bool (IENGL_SERV::*)(const QString&, QString&, QString&, int&);
using FnRSC = bool (IENGL_SERV::*)(const QString&, QString&, int&, int&, QString&, int&);

// Ties an operation's name on the wire to the member that must send it, so the test can call by
// pointer and compare what arrives with the name.
struct TOperation {
    const char* Name;
    // The position of the held type serves as the number of the shape: 0 is FnA, 1 FnS, 2 FnR, 3
    // FnRS, 4 FnRSC. The first test works out the expected parts from that index, so reordering
    // the types here means changing its switch and its index checks. A member with some other
    // signature doesn't compile in the table.
    std::variant<FnA, FnS, FnR, FnRS, FnRSC> Fn;
};

// The interface's operations but GetTime, each with the member of its shape.
const TOperation Operations[] = {
    {"ResetInterface", &IENGL_SERV::ResetInterface},
    {"GetSections", &IENGL_SERV::GetSections},
    {"GetSessionTime", &IENGL_SERV::GetSessionTime},
    {"GetSessions", &IENGL_SERV::GetSessions},
    {"SetSessionForTrader", &IENGL_SERV::SetSessionForTrader},
    {"GetPeriods", &IENGL_SERV::GetPeriods},
    {"SetPeriod", &IENGL_SERV::SetPeriod},
    {"GetPeriodState", &IENGL_SERV::GetPeriodState},
    {"SetPeriodState", &IENGL_SERV::SetPeriodState},
    {"GetSaleDemands", &IENGL_SERV::GetSaleDemands},
    {"GetBuyDemands", &IENGL_SERV::GetBuyDemands},
    {"GetDeals", &IENGL_SERV::GetDeals},
    {"GetInfoTraders", &IENGL_SERV::GetInfoTraders},
    {"GetRootGoodByDeal", &IENGL_SERV::GetRootGoodByDeal},
    {"GetRootDemandInfo", &IENGL_SERV::GetRootDemandInfo},
    {"GetOriginalRootDemandInfo", &IENGL_SERV::GetOriginalRootDemandInfo},
    {"DelDeal", &IENGL_SERV::DelDeal},
    {"DelEngDemandById", &IENGL_SERV::DelEngDemandById},
    {"DelEngLastBuyDemandById", &IENGL_SERV::DelEngLastBuyDemandById},
    {"AddEngRootDemand", &IENGL_SERV::AddEngRootDemand},
    {"EditNewEngRootDemand", &IENGL_SERV::EditNewEngRootDemand},
    {"AddEngAlterRootDemand", &IENGL_SERV::AddEngAlterRootDemand},
    {"GetCrossRootDemandInfo", &IENGL_SERV::GetCrossRootDemandInfo},
    {"FixedDeals", &IENGL_SERV::FixedDeals},
    {"GetSalerBuyerState", &IENGL_SERV::GetSalerBuyerState},
    {"GetBuyerClients", &IENGL_SERV::GetBuyerClients},
    {"SetTradeTime", &IENGL_SERV::SetTradeTime},
    {"SetPriceStep", &IENGL_SERV::SetPriceStep},
    {"SetEditSign", &IENGL_SERV::SetEditSign},
    {"SetAccessCorrection", &IENGL_SERV::SetAccessCorrection},
    {"GetFirmsParamsByDeal", &IENGL_SERV::GetFirmsParamsByDeal},
    {"GetTradersParamsByDeal", &IENGL_SERV::GetTradersParamsByDeal},
    {"GetDealParamsByID", &IENGL_SERV::GetDealParamsByID},
    {"GetCorrectedDemands", &IENGL_SERV::GetCorrectedDemands},
    {"NoDemandForDeal", &IENGL_SERV::NoDemandForDeal},
    {"Create_Deals_For_Sched", &IENGL_SERV::Create_Deals_For_Sched},
    {"SetSessionStage", &IENGL_SERV::SetSessionStage},
    {"GetSessionStage", &IENGL_SERV::GetSessionStage},
    {"GetAllTraders", &IENGL_SERV::GetAllTraders},
    {"GetActiveTraders", &IENGL_SERV::GetActiveTraders},
    {"SendMessage", &IENGL_SERV::SendMessage},
    {"ReceiveMessage", &IENGL_SERV::ReceiveMessage},
    {"GetCountNewMsg", &IENGL_SERV::GetCountNewMsg},
    {"GetAllDelivery", &IENGL_SERV::GetAllDelivery},
    {"GetAllDeliveryPeriod", &IENGL_SERV::GetAllDeliveryPeriod},
    {"GetAllDeliveryMethod", &IENGL_SERV::GetAllDeliveryMethod},
    {"GetMessageTempl", &IENGL_SERV::GetMessageTempl},
    {"GetAllFinance", &IENGL_SERV::GetAllFinance},
    {"GetSessionCurrency", &IENGL_SERV::GetSessionCurrency},
    {"GetAllAct", &IENGL_SERV::GetAllAct},
    {"SetObservedDemand", &IENGL_SERV::SetObservedDemand},
    {"GetBranchesList", &IENGL_SERV::GetBranchesList},
    {"GetDealsEdIzm", &IENGL_SERV::GetDealsEdIzm},
    {"GetFirmDepositInfo", &IENGL_SERV::GetFirmDepositInfo},
    {"SetNeedControlDeposit", &IENGL_SERV::SetNeedControlDeposit},
    {"SetExcludedFDC", &IENGL_SERV::SetExcludedFDC},
    {"SetNeedControlLotVal", &IENGL_SERV::SetNeedControlLotVal},
    {"GetPaymentMoments", &IENGL_SERV::GetPaymentMoments},
    {"GetVolumes", &IENGL_SERV::GetVolumes},
    {"GetPaymentConditions", &IENGL_SERV::GetPaymentConditions},
    {"GetPaymentCondTxt", &IENGL_SERV::GetPaymentCondTxt},
    {"GetAllInterTrMod", &IENGL_SERV::GetAllInterTrMod},
};

// The var parameters of one call, with the values they go out with.
struct TArgs {
    QString Request = QStringLiteral("ID_SECTION=2\x7FID_SESSION=17#");
    // The starting values differ from what the replies bring, so a variable that was left alone
    // can be told from one that was written.
    QString Response = QStringLiteral("old response");
    int AllCount = -1, FindCount = -1;
    QString ErrMsg = QStringLiteral("old message");
    // Checked on the wire as "-5", which shows that var parameters carry the caller's value out as
    // well as the answer back.
    int ErrCode = -5;
};

// Calls the operation with the arguments its shape takes and returns its result. The parameters a
// shape lacks stay in TArgs as they were, which the test checks afterwards.
bool Call(IENGL_SERV& service, const TOperation& op, TArgs& a)
{
    return std::visit(
        [&](auto fn) -> bool {
            using F = decltype(fn);
            // The lambda is compiled once for each type in the variant. With a plain `if` every
            // branch would have to compile for every type, and four of the five argument lists
            // would not fit. The last `else` takes FnRSC, so a new shape needs a branch of its own
            // before it.
            if constexpr (std::is_same_v<F, FnA>)
                return (service.*fn)(a.ErrMsg, a.ErrCode);
            else if constexpr (std::is_same_v<F, FnS>)
                return (service.*fn)(a.Response, a.ErrMsg, a.ErrCode);
            else if constexpr (std::is_same_v<F, FnR>)
                return (service.*fn)(a.Request, a.ErrMsg, a.ErrCode);
            else if constexpr (std::is_same_v<F, FnRS>)
                return (service.*fn)(a.Request, a.Response, a.ErrMsg, a.ErrCode);
            else
                return (service.*fn)(a.Request, a.Response, a.AllCount, a.FindCount, a.ErrMsg, a.ErrCode);
        },
        op.Fn);
}

// Keeps the order of the message, so comparing the list also checks the order of the parameters.
QStringList PartNames(const soap::TSoapMessage& m)
{
    QStringList names;
    for (const TSoapNode& p : m.Parts)
        names << p.Name();
    return names;
}

// A fake exchange and a data module that points at it, both built anew for each test. Settings
// changed in one test, such as time-outs or the proxy, therefore don't reach the next.
class Service : public ::testing::Test {
protected:
    fake::TFakeExchange Fake;
    // Its construction makes it the global ClientDataModule, so GetService works on this object
    // instead of creating one of its own.
    TClientDataModule Module;

    void SetUp() override
    {
        // Would fail if an earlier test had left a data module behind; the rest of the fixture
        // relies on GetService finding this one.
        ASSERT_EQ(ClientDataModule, &Module);
        // The fake is started before its addresses are read for the path loader. The tests with a
        // second exchange keep to the same order.
        Fake.Start();
        Module.plVarnelgrove->SetPaths({Fake.TradingAddress(), Fake.UpdateAddress()});
    }
    void TearDown() override { Fake.Stop(); }

    // Lays down the answer to the next call of this operation on the trading service. It has to
    // come before the call it is meant for.
    void Script(const QString& op, TScriptedReply reply) { Fake.ScriptNext(TService::Trading, op, std::move(reply)); }
    // Sets the header that goes out with the next call. It is used up by that call, so a test that
    // wants it again must send it again.
    static void SendKey(IENGL_SERV& s, const QString& key)
    {
        TAuthHeader h;
        h.Account = key;
        s.SOAPHeaders().Send(h);
    }
};

TEST_F(Service, EveryOperationTravelsByNameWithItsShapeAndHeader)
{
    // Guards the table: a row added or dropped without a change here stops the test before the
    // loop.
    ASSERT_EQ(std::size(Operations), 62u);
    for (const TOperation& op : Operations) {
        const QString name = QString::fromLatin1(op.Name);
        SCOPED_TRACE(op.Name);
        // Forgets the calls of the previous round; the check for exactly one call below depends on
        // it.
        Fake.ClearCalls();
        // The result is true although the code is 3: the two travel separately and neither is
        // derived from the other. The 9 and 4 come back as AllCount and FindCount.
        Script(name, TScriptedReply::Result(true, "done " + name, 3, "R=" + name + "#", 9, 4));

        IENGL_SERV& s = GetService();
        // The key differs for each operation, so a header left over from the round before would
        // show.
        SendKey(s, "key-" + name);
        TArgs a;
        EXPECT_TRUE(Call(s, op, a));

        const QList<fake::TCall> calls = Fake.Calls();
        ASSERT_EQ(calls.size(), 1);
        const fake::TCall& c = calls.first();
        EXPECT_EQ(c.Operation, name);
        EXPECT_EQ(c.Prefix, fake::TradingPrefix);
        EXPECT_EQ(c.Message.Namespace, "urn:ENGL_SERVIntf-IENGL_SERV");
        // The quotes belong to the header's value. For GetDeals it reads
        // "urn:ENGL_SERVIntf-IENGL_SERV#GetDeals", quotes included.
        EXPECT_EQ(c.SoapAction, "\"urn:ENGL_SERVIntf-IENGL_SERV#" + name + "\"");
        EXPECT_EQ(c.Account, "key-" + name);
        const TSoapNode* header = c.Message.Header("TAuthHeader");
        ASSERT_NE(header, nullptr);
        // The header's type lives in the namespace of the unit, without the -IENGL_SERV that the
        // operation's namespace ends in.
        EXPECT_EQ(header->TypeNamespace(), "urn:ENGL_SERVIntf");

        // The var parameters go out too, in the interface's order.
        QStringList expected;
        // Switches on the position of the type in TOperation::Fn; the default branch is position
        // 4, the shape with the two counts.
        switch (op.Fn.index()) {
        case 0: expected = QStringList{"ErrMsg", "ErrCode"}; break;
        case 1: expected = QStringList{"Response", "ErrMsg", "ErrCode"}; break;
        case 2: expected = QStringList{"Request", "ErrMsg", "ErrCode"}; break;
        case 3: expected = QStringList{"Request", "Response", "ErrMsg", "ErrCode"}; break;
        default:
            expected = QStringList{"Request", "Response", "AllCount", "FindCount", "ErrMsg", "ErrCode"};
        }
        EXPECT_EQ(PartNames(c.Message), expected);
        // The shapes 2, 3 and 4 start with Request. The others send none, so there is nothing to
        // compare.
        if (expected.first() == "Request") {
            EXPECT_EQ(c.Request, TArgs().Request);
        }
        EXPECT_EQ(c.Message.Part("ErrCode")->Text(), "-5");

        // What comes back lands in the caller's variables; what the shape lacks is untouched.
        EXPECT_EQ(a.ErrMsg, "done " + name);
        EXPECT_EQ(a.ErrCode, 3);
        // Shapes 1, 3 and 4 have a Response; 0 and 2 do not, and for them the caller's "old
        // response" must still be there.
        const bool hasResponse = op.Fn.index() == 1 || op.Fn.index() >= 3;
        EXPECT_EQ(a.Response, hasResponse ? "R=" + name + "#" : QStringLiteral("old response"));
        // Shape 4 alone has the counts, so elsewhere they keep the -1 they started with.
        EXPECT_EQ(a.AllCount, op.Fn.index() == 4 ? 9 : -1);
        EXPECT_EQ(a.FindCount, op.Fn.index() == 4 ? 4 : -1);
    }
}

TEST_F(Service, ErrorCodesAndCountsReachTheCaller)
{
    struct TCase {
        bool Ok;
        int Code;
        const char* Msg;
        int All, Find;
    };
    // The last case fails with code 0: a caller has to go by the returned value, as the code by
    // itself doesn't tell a failure from a success.
    const TCase cases[] = {
        {true, 0, "", 57, 20},
        {false, 6, "Записи не найдены", 0, 0},
        {false, 101, "Список не изменился", 0, 0},
        {false, 85, "Подтвердите заявку", 0, 0},
        {false, 0, "Сессия не активна", 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Code);
        // Two records of two items each, with the separators of the real lists. It is sent with
        // the successful case; the failing ones get an empty response.
        const QString page = QStringLiteral("ID_DEMAND=1\x7FNUM_LOT=7#ID_DEMAND=2\x7FNUM_LOT=8#");
        Script("GetSaleDemands", TScriptedReply::Result(c.Ok, QString::fromUtf8(c.Msg), c.Code, c.Ok ? page : "",
                                                        c.All, c.Find));
        QString response, errMsg;
        // Starting at -1 shows that the zeros of the failing cases were really written by the
        // reply.
        int all = -1, find = -1, errCode = -1;
        IENGL_SERV& s = GetService();
        const bool ok = s.GetSaleDemands(TRequestText().AddInt("ID_SECTION", 2).Text(), response, all, find,
                                         errMsg, errCode);
        EXPECT_EQ(ok, c.Ok);
        EXPECT_EQ(errCode, c.Code);
        EXPECT_EQ(errMsg, QString::fromUtf8(c.Msg));
        EXPECT_EQ(all, c.All);
        EXPECT_EQ(find, c.Find);
        if (c.Ok) {
            const TResponseText records(response);
            // Stops here unless there are two records, since the next line reads the second. The
            // -1 there is what a missing NUM_LOT would give instead of 8.
            ASSERT_EQ(records.Count(), 2);
            EXPECT_EQ(records[1].IntField(u"NUM_LOT", -1), 8);
        }
    }
}

TEST_F(Service, HeaderGoesWithTheNextCallOnly)
{
    IENGL_SERV& s = GetService();
    SendKey(s, "session-key");
    QString msg;
    int code = 0;
    // Two calls after one SendKey: the first carries the key, the second must go without any
    // header.
    s.ResetInterface(msg, code);
    s.ResetInterface(msg, code);

    // A failing call drops its header as well.
    SendKey(s, "second-key");
    Script("ResetInterface", TScriptedReply::HttpStatus(503));
    // The 503 reaches the caller as an exception, yet the request did arrive at the exchange with
    // its header. That is why the count below is 4 and not 3.
    EXPECT_THROW(s.ResetInterface(msg, code), ESOAPHTTPException);
    s.ResetInterface(msg, code);

    const QList<fake::TCall> calls = Fake.CallsOf("ResetInterface");
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[0].Account, "session-key");
    EXPECT_EQ(calls[1].Message.Header("TAuthHeader"), nullptr);
    EXPECT_EQ(calls[2].Account, "second-key");
    // The call after the failed one goes out bare, so the key of a failed call can't slip into a
    // later one.
    EXPECT_EQ(calls[3].Message.Header("TAuthHeader"), nullptr);
}

TEST_F(Service, GetTimeReturnsTheExchangesFieldsAsWritten)
{
    // The exchange's clock in a zone of its own: the fields are taken as they come.
    const QDateTime exchange(QDate(2024, 5, 1), QTime(23, 59, 58, 250), QTimeZone(-5 * 3600));
    // Sets the clock in the fake's data instead of scripting a reply, so the answer is the one the
    // fake itself makes from the model.
    Fake.EditModel([&](fake::TFakeModel& m) { m.ServerTime = exchange; });
    const TDateTime t = GetService().GetTime();
    // With a zone of -5 hours, a conversion to UTC would give 04:59:58.250 on 2 May. The value
    // must stay at 23:59:58.250 on 1 May.
    EXPECT_DOUBLE_EQ(t, EncodeDateTime(2024, 5, 1, 23, 59, 58, 250));
    ASSERT_EQ(Fake.CallsOf("GetTime").size(), 1);
    // GetTime has no parameters, unlike the operations in the table, so its message must have no
    // parts.
    EXPECT_TRUE(Fake.CallsOf("GetTime").first().Message.Parts.isEmpty());
}

TEST(XSDateTimeFields, ReadsTheWrittenFields)
{
    EXPECT_DOUBLE_EQ(XSDateTimeFields("2026-12-21T10:15:30"), EncodeDateTime(2026, 12, 21, 10, 15, 30));
    // Digits past the milliseconds are cut, not rounded: .9999 gives 999 and doesn't carry into
    // the next second. The Z changes nothing.
    EXPECT_DOUBLE_EQ(XSDateTimeFields("2026-12-21T10:15:30.9999Z"), EncodeDateTime(2026, 12, 21, 10, 15, 30, 999));
    // The fraction is read as a decimal, so .5 is 500 ms. The offset is accepted but doesn't shift
    // the hours.
    EXPECT_DOUBLE_EQ(XSDateTimeFields("2026-12-21T10:15:30.5+03:00"), EncodeDateTime(2026, 12, 21, 10, 15, 30, 500));
    // Refused are a missing time, a day the month doesn't have, an hour out of range, and an
    // offset that isn't written in full.
    for (const char* bad : {"", "2026-12-21", "2026-02-30T10:00:00", "2026-12-21T24:00:01", "yesterday",
                            "2026-12-21T10:15:30+3"})
        EXPECT_THROW(XSDateTimeFields(QString::fromLatin1(bad)), ESOAPDomConvertError) << bad;
}

TEST_F(Service, RepliesThatLackPartsOrCarryBadOnes)
{
    IENGL_SERV& s = GetService();
    QString response = "kept", msg = "kept";
    int code = 7;

    // Out-parameters the reply lacks keep the caller's values.
    Script("GetAllAct", TScriptedReply::Exactly({TSoapNode::Bool("return", false)}));
    EXPECT_FALSE(s.GetAllAct(response, msg, code));
    // The reply held nothing but the result, so all three variables keep what they had before the
    // call.
    EXPECT_EQ(response, "kept");
    EXPECT_EQ(msg, "kept");
    EXPECT_EQ(code, 7);

    Script("GetAllAct", TScriptedReply::Exactly({TSoapNode::String("Response", "x")}));
    // The result itself may not be missing: without "return" the call throws, although the
    // Response part is there.
    EXPECT_THROW(s.GetAllAct(response, msg, code), ESOAPDomConvertError);

    Script("GetAllAct", TScriptedReply::Exactly({TSoapNode::Bool("return", true), TSoapNode::Int("ErrCode", 1LL << 33)}));
    // 1LL << 33 is 8589934592, too large for a 32-bit int. It must throw, as cutting it to the low
    // 32 bits would give 0 and pass for a normal code.
    EXPECT_THROW(s.GetAllAct(response, msg, code), ESOAPDomConvertError);

    Script("GetTime", TScriptedReply::Exactly({TSoapNode::String("return", "soon")}));
    EXPECT_THROW(s.GetTime(), ESOAPDomConvertError);
}

TEST_F(Service, FailuresEndInTheUsersMessage)
{
    // The failure texts of the transport meet the message rules.
    struct TCase {
        TScriptedReply Reply;
        QString Message;
        // Tells whether a message box is shown besides the text in the state label. The label gets
        // the text in each of the cases.
        bool Box;
    };
    // A busy server, seen as an HTML page in place of a SOAP reply, is reported in the label
    // without a box. A fault that names a DLL and an address is replaced by a general text, while
    // a plain fault text is shown unchanged.
    const TCase cases[] = {
        {TScriptedReply::HttpStatus(404), "Сервер не найден", true},
        {TScriptedReply::HttpStatus(503), "Сервер временно недоступен", true},
        {TScriptedReply::Content("text/html", "<html>busy</html>"),
         "Сервер временно перегружен. Пожалуйста, повторите операцию позже", false},
        {TScriptedReply::Fault("Exception in EnVarnelSrv.dll at 0040"), "Ошибка подключения к серверу", true},
        {TScriptedReply::Fault("Пользователь не найден"), "Пользователь не найден", true},
    };
    TMessageBoxAnswerer boxes;
    TFMain main;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message.toStdString());
        // The boxes are counted per case, so those of the round before must go first.
        boxes.Clear();
        Script("GetPeriods", c.Reply);
        QString response, msg;
        int code = 0;
        // A catch block instead of EXPECT_THROW, because the exception's message is passed on to
        // the window. ADD_FAILURE records the missing exception without throwing, so it doesn't
        // end up in the handler.
        try {
            GetService().GetPeriods("ID_SECTION=2#", response, msg, code);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            main.ShowException(e.Message());
        }
        EXPECT_EQ(main.lblCurrentState->text(), c.Message);
        EXPECT_EQ(boxes.Count(), c.Box ? 1 : 0);
    }
}

TEST_F(Service, TimeOutWhileTheSessionAwaitsActivation)
{
    // The reply is held back for 3000 ms, ten times the limit set here, so the wait for it runs
    // out well before it comes.
    Module.HTTPRIO.Settings().ConnectTimeoutMs = 300;
    Module.HTTPRIO.Settings().ReceiveTimeoutMs = 300;
    Script("GetPeriodState", TScriptedReply::Default().WithDelay(3000));
    TMessageBoxAnswerer boxes;
    TFMain main;
    // Stage and role are set before ShowException, which has just the message as its argument and
    // must take the rest from the window's session.
    main.Session.SessionStage = 14;
    main.Session.UserRole = 3;
    QString response, msg;
    int code = 0;
    try {
        GetService().GetPeriodState("ID_SESSION=17#", response, msg, code);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        main.ShowException(e.Message());
    }
    // Asserted rather than expected, because the next line reads the last box.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Last().Text.startsWith("Процедура активации сессии"));
}

TEST_F(Service, PathLoaderChangesApplyToTheNextCall)
{
    // A second exchange plays the proxy: it records what it is sent, which shows the route a call
    // took.
    fake::TFakeExchange proxy;
    proxy.Start();
    QString msg;
    int code = 0;

    // The first call goes straight to Fake and sets the count of 1 that the check after the
    // proxied call is compared with.
    GetService().ResetInterface(msg, code);
    EXPECT_EQ(Fake.CallsOf("ResetInterface").size(), 1);

    // Refers to the module's own path loader, so changes take effect without handing it back. Each
    // GetService call below must pick them up.
    TPathLoader& pl = *Module.plVarnelgrove;
    pl.Proxy = "127.0.0.1:" + QString::number(proxy.Port());
    pl.ProxyUserName = "proxy-user";
    pl.ProxyPassword = "proxy-secret";
    GetService().ResetInterface(msg, code);
    const QList<fake::TCall> viaProxy = proxy.CallsOf("ResetInterface");
    ASSERT_EQ(viaProxy.size(), 1);
    // The proxy was asked for the trading address itself.
    EXPECT_EQ(viaProxy.first().Prefix, Fake.TradingAddress());
    // Still the one call made before the proxy was set: the second neither went past the proxy nor
    // was passed on by it.
    EXPECT_EQ(Fake.CallsOf("ResetInterface").size(), 1);
    EXPECT_EQ(Module.HTTPRIO.Settings().ProxyUserName, "proxy-user");
    EXPECT_EQ(Module.HTTPRIO.Settings().ProxyPassword, "proxy-secret");

    // Back without a proxy, and to another connection line.
    pl.Proxy.clear();
    // The credentials are cleared along with the proxy, so the last call starts from settings
    // without any trace of it.
    pl.ProxyUserName.clear();
    pl.ProxyPassword.clear();
    fake::TFakeExchange other;
    other.Start();
    // Replaces the whole list of paths; the next call must go to the new address, though the
    // client object was already used with the old one.
    pl.SetPaths({other.TradingAddress()});
    GetService().ResetInterface(msg, code);
    EXPECT_EQ(other.CallsOf("ResetInterface").size(), 1);
    // The proxy's count stays at 1, which proves that the cleared setting was applied as well.
    EXPECT_EQ(proxy.CallsOf("ResetInterface").size(), 1);
    EXPECT_EQ(Module.HTTPRIO.Settings().URL, other.TradingAddress() + "/soap/IENGL_SERV");
}

// A plain TEST without the fixture, because the fixture's Module would already be the data module
// and nothing would have to be created.
TEST(GetService, CreatesTheDataModuleWhenThereIsNone)
{
    ASSERT_EQ(ClientDataModule, nullptr);
    IENGL_SERV& s = GetService();
    ASSERT_NE(ClientDataModule, nullptr);
    // A second call returns the same service, so repeated calls don't pile up objects.
    EXPECT_EQ(&s, &GetService());
    // No paths were set, so the address in front is empty and just the fixed path remains.
    EXPECT_EQ(ClientDataModule->HTTPRIO.Settings().URL, "/soap/IENGL_SERV");
    // GetService created the module with nobody else to release it here. Its destruction sets the
    // global pointer back to null, which the Service fixture needs in order to install its own.
    delete ClientDataModule;
    EXPECT_EQ(ClientDataModule, nullptr);
}

} // namespace
