// The fake exchange's server side: routing, dispatch, the trading operations' shapes, the
// call log and every kind of scripted reply, through real HTTP on loopback.
#include "tests/fakes/FakeSupport.h"

#include "fakes/exchange/FakeServices.h"
#include "soap/SoapErrors.h"

#include <httplib.h>

#include <QDateTime>

#include <atomic>
#include <thread>

using namespace fakestest;
using fake::TScriptedReply;
using ::testing::HasSubstr;

namespace {

// The trading interface as the client declares it, in its declaration order.
struct TOp {
    // Must match the fake's own table entry at the same index, letter for letter.
    const char* Name;
    // Letters for the parts that go both ways: R is a request, S a response, C the two counts. A
    // has just ErrMsg and ErrCode, and T has no parameters, its reply being a time.
    const char* Shape;
};
// The order matters: the shape test walks this list and the fake's table side by side by index. A
// new operation needs its entry at the same place in both, and the expected count of 63 raised.
const TOp KTradingOps[] = {
    {"ResetInterface", "A"}, {"GetTime", "T"}, {"GetSections", "S"}, {"GetSessionTime", "RS"},
    {"GetSessions", "RS"}, {"SetSessionForTrader", "RS"}, {"GetPeriods", "RS"}, {"SetPeriod", "R"},
    {"GetPeriodState", "RS"}, {"SetPeriodState", "R"}, {"GetSaleDemands", "RSC"}, {"GetBuyDemands", "RSC"},
    {"GetDeals", "RSC"}, {"GetInfoTraders", "RSC"}, {"GetRootGoodByDeal", "RS"}, {"GetRootDemandInfo", "RS"},
    {"GetOriginalRootDemandInfo", "RS"}, {"DelDeal", "R"}, {"DelEngDemandById", "R"},
    {"DelEngLastBuyDemandById", "R"}, {"AddEngRootDemand", "RS"}, {"EditNewEngRootDemand", "RS"},
    {"AddEngAlterRootDemand", "RS"}, {"GetCrossRootDemandInfo", "RS"}, {"FixedDeals", "R"},
    {"GetSalerBuyerState", "RS"}, {"GetBuyerClients", "RS"}, {"SetTradeTime", "R"}, {"SetPriceStep", "R"},
    {"SetEditSign", "R"}, {"SetAccessCorrection", "R"}, {"GetFirmsParamsByDeal", "RS"},
    {"GetTradersParamsByDeal", "RS"}, {"GetDealParamsByID", "RS"}, {"GetCorrectedDemands", "RSC"},
    {"NoDemandForDeal", "R"}, {"Create_Deals_For_Sched", "R"}, {"SetSessionStage", "R"},
    {"GetSessionStage", "RS"}, {"GetAllTraders", "RS"}, {"GetActiveTraders", "RS"}, {"SendMessage", "RS"},
    {"ReceiveMessage", "RS"}, {"GetCountNewMsg", "RS"}, {"GetAllDelivery", "S"}, {"GetAllDeliveryPeriod", "RS"},
    {"GetAllDeliveryMethod", "S"}, {"GetMessageTempl", "RS"}, {"GetAllFinance", "RS"},
    {"GetSessionCurrency", "RS"}, {"GetAllAct", "S"}, {"SetObservedDemand", "R"}, {"GetBranchesList", "RS"},
    {"GetDealsEdIzm", "RS"}, {"GetFirmDepositInfo", "RSC"}, {"SetNeedControlDeposit", "R"},
    {"SetExcludedFDC", "R"}, {"SetNeedControlLotVal", "R"}, {"GetPaymentMoments", "S"}, {"GetVolumes", "S"},
    {"GetPaymentConditions", "S"}, {"GetPaymentCondTxt", "RS"}, {"GetAllInterTrMod", "S"},
};

// The parameters the client sends for a shape (var parameters both ways).
QList<TSoapNode> ParamsOf(const QString& shape, const QString& request) {
    // Works from the letters of the shape: "RS" gives Request, Response, ErrMsg and ErrCode; "A"
    // gives the last two; "T" gives an empty list.
    QList<TSoapNode> p;
    if (shape.startsWith('R'))
        p.append(TSoapNode::String("Request", request));
    if (shape.contains('S'))
        p.append(TSoapNode::String("Response", {}));
    if (shape == "RSC") {
        p.append(TSoapNode::Int("AllCount", 0));
        p.append(TSoapNode::Int("FindCount", 0));
    }
    if (shape != "T") {
        p.append(TSoapNode::String("ErrMsg", {}));
        p.append(TSoapNode::Int("ErrCode", 0));
    }
    return p;
}

// Sorted, so that a comparison checks which parts are there and not the order they came in. The
// expected list has to be sorted as well.
QStringList PartNames(const soap::TSoapMessage& m) {
    QStringList names;
    for (const auto& p : m.Parts)
        names.append(p.Name());
    names.sort();
    return names;
}

// Goes round the SOAP client, so a test can send a body the client would never write and see the
// status, headers and text the client would turn into an exception. The result is empty when no
// reply came, so check it before using it.
httplib::Result RawPost(int port, const std::string& path, const std::string& body) {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(10, 0);
    return c.Post(path.c_str(), body, "text/xml; charset=utf-8");
}

} // namespace

TEST_F(FakeTest, EveryTradingOperationAnswersWithItsShape) {
    // Both sizes are asserted, not just expected, because the loop below uses one index for both
    // tables.
    ASSERT_EQ(std::size(KTradingOps), 63u);
    const auto& table = fake::detail::TradingOperations();
    ASSERT_EQ(table.size(), 63);

    // Two seconds of slack on either side, so that a time rounded to whole seconds does not fall
    // outside the range.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    for (size_t i = 0; i < std::size(KTradingOps); ++i) {
        const QString op = KTradingOps[i].Name;
        const QString shape = KTradingOps[i].Shape;
        SCOPED_TRACE(op.toStdString());
        EXPECT_EQ(QString(table[i].Name), op) << "declaration order";

        const soap::TSoapMessage reply = Trading().Invoke(op, ParamsOf(shape, "ID_SESSION=1#"));
        EXPECT_EQ(reply.Operation, op + "Response");
        if (shape == "T") {
            EXPECT_EQ(PartNames(reply), QStringList{"return"});
            EXPECT_EQ(reply.Part("return")->TypeName(), "dateTime");
            const QDateTime t = QDateTime::fromString(Str(reply, "return"), Qt::ISODateWithMs);
            EXPECT_TRUE(t.isValid() && t >= before && t <= QDateTime::currentDateTime().addSecs(2))
                << Str(reply, "return").toStdString();
            // A time reply has neither a boolean result nor the error parts, so the checks below
            // do not apply to it.
            continue;
        }
        // Request is missing from the expected parts: it goes to the server and does not come
        // back.
        QStringList expected{"return", "ErrMsg", "ErrCode"};
        if (shape.contains('S'))
            expected << "Response";
        if (shape == "RSC")
            expected << "AllCount" << "FindCount";
        expected.sort();
        EXPECT_EQ(PartNames(reply), expected);
        EXPECT_TRUE(reply.Part("return")->AsBool());
        EXPECT_EQ(reply.Part("return")->TypeName(), "boolean");
        EXPECT_EQ(Int(reply, "ErrCode"), 0);
        EXPECT_EQ(Str(reply, "ErrMsg"), "");
        if (shape.contains('S')) {
            EXPECT_EQ(Str(reply, "Response"), "");
        }
        if (shape == "RSC") {
            EXPECT_EQ(Int(reply, "AllCount"), 0);
            EXPECT_EQ(Int(reply, "FindCount"), 0);
        }
    }
    // One logged call for each operation.
    EXPECT_EQ(Fake.Calls().size(), 63);
}

TEST_F(FakeTest, UnknownOperationAndForeignNamespaceAreFaults) {
    // Caught by hand rather than with EXPECT_THROW, because the text of the fault must name the
    // operation that was asked for.
    try {
        CallRS("GetEverything");
        FAIL() << "no fault";
    } catch (const ERemotableException& e) {
        EXPECT_THAT(e.Message().toStdString(), HasSubstr("GetEverything"));
    }

    // The login's namespace on the trading endpoint.
    TSoapClient wrong = ClientFor(Fake.TradingAddress(), TService::Trading);
    // The address is right and the operation exists; the namespace alone makes this call foreign.
    wrong.SetNamespace(fake::ServiceNamespace(TService::Login));
    try {
        wrong.Invoke("GetSessions", {TSoapNode::String("Request", "")});
        FAIL() << "no fault";
    } catch (const ERemotableException& e) {
        EXPECT_THAT(e.Message().toStdString(), HasSubstr("urn:LoginIntf-ILogin"));
    }
    // Both calls are in the log all the same.
    ASSERT_EQ(Fake.Calls().size(), 2);
    // The log keeps the namespace as it was sent, not the one the endpoint expects.
    EXPECT_EQ(Fake.Calls()[1].Message.Namespace, "urn:LoginIntf-ILogin");
}

TEST_F(FakeTest, RoutesByServiceAndAddressPrefix) {
    // The trading service at its own address and at the fake's root.
    CallRS("GetSessions");
    // The bare root is logged with an empty prefix, while the service's own address gives
    // "/trade".
    ClientFor(Fake.BaseURL(), TService::Trading)
        .Invoke("GetSessionStage", {TSoapNode::String("Request", "ID_SESSION=1#")});
    // Two connection-path addresses told apart by their prefix.
    Fake.ScriptNext(TService::PathLoader, "GetDllPathAndMenu", TScriptedReply::HttpStatus(503),
                    fake::TFakeExchange::PathLoaderPrefix("pl1"));
    // Calls one named connection path; the name becomes part of the address and so of the logged
    // prefix.
    auto pathLoader = [&](const QString& name) {
        return ClientFor(Fake.PathLoaderAddress(name), TService::PathLoader)
            .Invoke("GetDllPathAndMenu", {TSoapNode::String("SoftwareID", "{1}"), TSoapNode::String("MenuID", "")});
    };
    // The 503 was queued for pl1's prefix, so pl1 fails and pl2 gets the normal answer.
    EXPECT_THROW(pathLoader("pl1"), ESOAPHTTPException);
    EXPECT_TRUE(pathLoader("pl2").Part("return")->AsBool());
    ClientFor(Fake.UpdateAddress(), TService::Update)
        .Invoke("CheckVersionNew", {TSoapNode::String("strSoftwareID", "{1}"), TSoapNode::String("strVersion", "1")});

    const QList<fake::TCall> calls = Fake.Calls();
    // One call at each of the two trading addresses, one for each of the two connection paths, and
    // one update. The call answered with 503 is logged too.
    ASSERT_EQ(calls.size(), 5);
    EXPECT_EQ(calls[0].Prefix, "/trade");
    EXPECT_EQ(calls[1].Prefix, "");
    EXPECT_EQ(calls[1].Operation, "GetSessionStage");
    EXPECT_EQ(calls[2].Service, TService::PathLoader);
    EXPECT_EQ(calls[2].Prefix, "/pl1/scripts/PathLoaderSrv.dll");
    EXPECT_EQ(calls[3].Prefix, "/pl2/scripts/PathLoaderSrv.dll");
    EXPECT_EQ(calls[4].Service, TService::Update);
    EXPECT_EQ(calls[4].Prefix, "/update");

    // No service at the path: 404, nothing logged.
    Fake.ClearCalls();
    TSoapClient nowhere(fake::ServiceNamespace(TService::Trading));
    // The host and port are the fake's, but the last part of the path names no service.
    nowhere.SetURL(Fake.BaseURL() + "/trade/soap/INothing");
    try {
        nowhere.Invoke("GetSessions", {});
        FAIL() << "no failure";
    } catch (const ESOAPHTTPException& e) {
        EXPECT_EQ(e.StatusCode(), 404);
    }
    EXPECT_TRUE(Fake.Calls().isEmpty());
}

TEST_F(FakeTest, CallLogKeepsWhatWasSent) {
    // Holds what could be damaged on the way: the 0x7F separator, Cyrillic letters, and "&" and
    // "<", which XML has to escape. The log must give back the same text.
    const QString request = QString("ID_SECTION=2") + QChar(0x7F) + "NAME=Лес & <сосна>#";
    Trading().Invoke("GetSaleDemands", ParamsOf("RSC", request),
                     {TSoapNode::Struct("TAuthHeader", "urn:ENGL_SERVIntf", "TAuthHeader",
                                        {TSoapNode::String("Account", "KEY-1")})});
    CallRS("GetSessions", "ID_SECTION=2#");

    const QList<fake::TCall> calls = Fake.Calls();
    ASSERT_EQ(calls.size(), 2);
    const fake::TCall& c = calls[0];
    EXPECT_EQ(c.Service, TService::Trading);
    EXPECT_EQ(c.Operation, "GetSaleDemands");
    EXPECT_EQ(c.Request, request);
    // Taken from the Account field of the TAuthHeader header; the second call sends no such header
    // and is logged with an empty account.
    EXPECT_EQ(c.Account, "KEY-1");
    EXPECT_THAT(c.SoapAction.toStdString(), HasSubstr("urn:ENGL_SERVIntf-IENGL_SERV#GetSaleDemands"));
    EXPECT_THAT(c.ContentType.toLower().toStdString(), HasSubstr("text/xml"));
    // Asserted first, as the next line goes through the pointer.
    ASSERT_NE(c.Message.Header("TAuthHeader"), nullptr);
    EXPECT_EQ(c.Message.Header("TAuthHeader")->TypeNamespace(), "urn:ENGL_SERVIntf");
    EXPECT_NE(c.Message.Part("AllCount"), nullptr);
    EXPECT_TRUE(c.Body.contains("GetSaleDemands"));
    EXPECT_EQ(calls[1].Account, "");

    // Picks the calls of one operation out of the log, whatever was called in between.
    ASSERT_EQ(Fake.CallsOf("GetSessions").size(), 1);
    EXPECT_EQ(Fake.CallsOf("GetSessions")[0].Request, "ID_SECTION=2#");
    EXPECT_TRUE(Fake.CallsOf("GetDeals").isEmpty());
    Fake.ClearCalls();
    EXPECT_TRUE(Fake.Calls().isEmpty());
}

TEST_F(FakeTest, BodyThatIsNoSoapIsAFaultAndLogged) {
    // A tag that is never closed, so the body cannot be parsed as XML, let alone as SOAP.
    const auto res = RawPost(Port, "/trade/soap/IENGL_SERV", "<not soap");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);
    EXPECT_THAT(res->body, HasSubstr("faultstring"));
    ASSERT_EQ(Fake.Calls().size(), 1);
    // No operation could be read, so its name stays empty; the raw body is kept so that the call
    // can still be recognised.
    EXPECT_EQ(Fake.Calls()[0].Operation, "");
    EXPECT_EQ(Fake.Calls()[0].Body, "<not soap");
}

TEST_F(FakeTest, ModelAnswersAndScriptedResults) {
    // The model's answer is lasting: it serves each later call of the operation until something
    // queued or a handler goes before it.
    Fake.EditModel([](fake::TFakeModel& m) { m.TradingAnswers["GetSessions"].Response = "ID_SESSION=17#"; });
    EXPECT_EQ(Str(CallRS("GetSessions"), "Response"), "ID_SESSION=17#");

    // A scripted result answers one call, by the operation's shape; then the model again.
    Fake.ScriptNext(TService::Trading, "GetSaleDemands", TScriptedReply::Result(false, "Нет записей", 6, "A=1#", 5, 1));
    auto sale = [&] { return Trading().Invoke("GetSaleDemands", ParamsOf("RSC", "")); };
    // Takes the queued result. Its arguments land in order in return, ErrMsg, ErrCode, Response,
    // AllCount and FindCount, the counts being there because the shape is RSC.
    soap::TSoapMessage r = sale();
    EXPECT_FALSE(r.Part("return")->AsBool());
    EXPECT_EQ(Str(r, "ErrMsg"), "Нет записей");
    EXPECT_EQ(Int(r, "ErrCode"), 6);
    EXPECT_EQ(Str(r, "Response"), "A=1#");
    EXPECT_EQ(Int(r, "AllCount"), 5);
    EXPECT_EQ(Int(r, "FindCount"), 1);
    // The queue is empty now, so the same call falls back to the model with success and zero
    // counts.
    r = sale();
    EXPECT_TRUE(r.Part("return")->AsBool());
    EXPECT_EQ(Int(r, "AllCount"), 0);

    // Queued replies go in order; one for the call's own prefix goes first.
    Fake.ScriptNext(TService::Trading, "GetPeriods", TScriptedReply::Result(true, {}, 0, "any-1"));
    Fake.ScriptNext(TService::Trading, "GetPeriods", TScriptedReply::Result(true, {}, 0, "any-2"));
    Fake.ScriptNext(TService::Trading, "GetPeriods", TScriptedReply::Result(true, {}, 0, "trade"), "/trade");
    Fake.ScriptNext(TService::Trading, "GetPeriods", TScriptedReply::Result(true, {}, 0, "other"), "/other");
    // The calls arrive under "/trade". The reply queued third goes first because it names that
    // prefix, then the two without a prefix follow in the order they were queued.
    EXPECT_EQ(Str(CallRS("GetPeriods"), "Response"), "trade");
    EXPECT_EQ(Str(CallRS("GetPeriods"), "Response"), "any-1");
    EXPECT_EQ(Str(CallRS("GetPeriods"), "Response"), "any-2");
    // The reply for "/other" is still waiting, but it does not fit this prefix, so the model
    // answers with an empty response.
    EXPECT_EQ(Str(CallRS("GetPeriods"), "Response"), "");

    // Extra parts replace or add; Exactly sends only the given parts.
    Fake.ScriptNext(TService::Trading, "GetPeriods",
                    TScriptedReply::Default().WithPart(TSoapNode::Int("ErrCode", 101)).WithPart(TSoapNode::Int("X", 1)));
    r = CallRS("GetPeriods");
    // The default reply already has an ErrCode of 0; the given part takes its place, while X is
    // new and is added.
    EXPECT_EQ(Int(r, "ErrCode"), 101);
    EXPECT_EQ(Int(r, "X"), 1);
    Fake.ScriptNext(TService::Trading, "GetPeriods", TScriptedReply::Exactly({TSoapNode::Bool("return", true)}));
    // Not even the error parts of the operation's shape are filled in.
    EXPECT_EQ(PartNames(CallRS("GetPeriods")), QStringList{"return"});

    // A fixed time for GetTime.
    Fake.EditModel([](fake::TFakeModel& m) {
        m.ServerTime = QDateTime::fromString("2024-05-01T12:00:00+03:00", Qt::ISODate);
    });
    const QDateTime t =
        QDateTime::fromString(Str(Trading().Invoke("GetTime", {}), "return"), Qt::ISODateWithMs);
    // Noon at +03:00 is 09:00 in UTC. Comparing in UTC keeps the time zone of the machine out of
    // the result.
    EXPECT_EQ(t.toUTC(), QDateTime::fromString("2024-05-01T09:00:00Z", Qt::ISODate));
}

// Runs the kinds of failure in turn against one fake, each followed by a normal call, so a failure
// that harmed the server or stayed in the queue would show up in its own case.
TEST_F(FakeTest, ScriptedFailuresReachTheClientAsTheyWould) {
    struct TCase {
        const char* Name;
        TScriptedReply Reply;
        const char* Expected;   // substring of the client's exception text
    };
    const TCase cases[] = {
        {"fault", TScriptedReply::Fault("Вы не зарегистрированы"), "Вы не зарегистрированы"},
        {"404", TScriptedReply::HttpStatus(404, "<html>gone</html>"), "(404)"},
        {"503", TScriptedReply::HttpStatus(503), "(503)"},
        {"text/html", TScriptedReply::Content("text/html", "<html>busy</html>"), "text/xml"},
        {"drop", TScriptedReply::Drop(), "The connection with the server was reset"},
        {"delayed drop", TScriptedReply::Drop().WithDelay(50), "The connection with the server was reset"},
    };
    for (const TCase& c : cases) {
        // Puts the name of the case into the message of a failed check, as all cases share the
        // same lines.
        SCOPED_TRACE(c.Name);
        Fake.ScriptNext(TService::Trading, "GetSessions", c.Reply);
        try {
            CallRS("GetSessions");
            // Records the failure and goes on, so the other cases are still tried; FAIL would
            // leave the test.
            ADD_FAILURE() << "no failure";
        } catch (const Exception& e) {
            // The base class is caught because the cases raise different exceptions; the text is
            // what tells them apart.
            EXPECT_THAT(e.Message().toStdString(), HasSubstr(c.Expected));
        }
        // The fake goes on serving.
        EXPECT_TRUE(CallRS("GetSessions").Part("return")->AsBool());
    }
}

TEST_F(FakeTest, RawRepliesKeepStatusAndContentType) {
    // The arguments are the fault's text, code and detail. This reply and the next are queued
    // together and used up by the two posts in this order.
    Fake.ScriptNext(TService::Trading, "GetSessions", TScriptedReply::Fault("broken", "SOAP-ENV:Client", "why"));
    Fake.ScriptNext(TService::Trading, "GetSessions", TScriptedReply::HttpStatus(503, "<html>down</html>"));
    const std::string body = soap::WriteRequest({fake::ServiceNamespace(TService::Trading), "GetSessions", {}, {}})
                                 .toStdString();
    auto res = RawPost(Port, "/trade/soap/IENGL_SERV", body);
    ASSERT_TRUE(res);
    // SOAP 1.1 over HTTP sends a fault with status 500, so the status alone does not tell a fault
    // from a broken server; the XML content type does.
    EXPECT_EQ(res->status, 500);
    EXPECT_THAT(res->get_header_value("Content-Type"), HasSubstr("text/xml"));
    try {
        // Called for its exception: reading a fault reply must throw and carry the code, text and
        // detail given above.
        soap::ReadReply(QByteArray::fromStdString(res->body));
        ADD_FAILURE() << "no fault";
    } catch (const ERemotableException& e) {
        EXPECT_EQ(e.FaultCode(), "SOAP-ENV:Client");
        EXPECT_EQ(e.FaultString(), "broken");
        EXPECT_EQ(e.Detail(), "why");
    }
    res = RawPost(Port, "/trade/soap/IENGL_SERV", body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503);
    // A scripted status goes out as a plain web page, with its text unwrapped by any envelope.
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html");
    EXPECT_EQ(res->body, "<html>down</html>");
}

TEST_F(FakeTest, DelayHoldsTheReplyBack) {
    TSoapClient impatient = Trading();
    // The client gives up after 300 ms while the reply is held for 3000 ms, which leaves a wide
    // margin on a slow machine.
    impatient.Settings().ReceiveTimeoutMs = 300;
    Fake.ScriptNext(TService::Trading, "GetSessions", TScriptedReply::Result(true, {}, 0, "late").WithDelay(3000));
    try {
        impatient.Invoke("GetSessions", {TSoapNode::String("Request", "")});
        FAIL() << "no time-out";
    } catch (const ESOAPHTTPException& e) {
        EXPECT_THAT(e.Message().toStdString(), HasSubstr("time-out"));
    }
    // A short delay still gives the scripted answer.
    Fake.ScriptNext(TService::Trading, "GetSessions", TScriptedReply::Result(true, {}, 0, "soon").WithDelay(50));
    // Also shows that the late reply was used up by the call that timed out; otherwise it would be
    // the one to arrive here.
    EXPECT_EQ(Str(CallRS("GetSessions"), "Response"), "soon");
}

TEST_F(FakeTest, StopCutsAWaitingReplyShort) {
    Fake.ScriptNext(TService::Trading, "GetSessions", TScriptedReply::Default().WithDelay(120000));
    // Set on the caller's thread and read on the test's, hence atomic.
    std::atomic<bool> failed{false};
    // The call blocks until its reply comes, so it needs a thread of its own while the test stops
    // the fake.
    std::thread caller([&] {
        try {
            CallRS("GetSessions");
        } catch (const Exception&) {
            failed = true;
        }
    });
    // Waits until the call has reached the fake, at most 500 times 10 ms, or about five seconds.
    // Stopping before that would not test a waiting reply.
    for (int i = 0; i < 500 && Fake.Calls().isEmpty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(Fake.Calls().size(), 1);
    Fake.Stop();   // would wait out the two minutes if the delay ignored it
    // The caller must have finished before its result is read.
    caller.join();
    EXPECT_TRUE(failed);
    EXPECT_FALSE(Fake.IsRunning());
    // It starts again.
    Port = Fake.Start();
    // The delayed reply was taken by the first call, so the restarted fake gives its normal
    // answer.
    EXPECT_TRUE(CallRS("GetSessions").Part("return")->AsBool());
}

TEST_F(FakeTest, ReplyStylesAreReadBackAlike) {
    // Differs in the envelope's and the body's prefixes, in the way values are written and in the
    // schema's year. None of this may change what the client reads.
    soap::TReplyStyle style;
    style.EnvelopePrefix = "soapenv";
    style.BodyPrefix = "ns9";
    style.MultiRef = true;
    style.Schema1999 = true;
    // A sign-in is used because its reply holds a nested structure, which puts more of the style
    // to the test than plain values would.
    const auto login = [&] {
        return ClientFor(Fake.LoginAddress(), TService::Login)
            .Invoke("LoginByPassword",
                    {TSoapNode::Struct("AuthorisationData", "urn:LoginClasses", "TAuthorisationData",
                                       {TSoapNode::String("Login", "demo"),
                                        TSoapNode::String("Password", fake::PasswordDigest("demo")),
                                        TSoapNode::String("IDApplication", "{1}"),
                                        TSoapNode::String("ApplicationVersion", "1.0.0.1")})});
    };
    // Per reply, then for every reply of the fake.
    Fake.ScriptNext(TService::Login, "LoginByPassword", TScriptedReply::Default().WithStyle(style));
    // The first round gets its style from the queued reply. At its end the style is set for the
    // whole fake, so the second round gets it with nothing queued.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const soap::TSoapMessage r = login();
        const TSoapNode* user = r.Part("AuthorizedUserData");
        // Asserted, since the lines below go through these pointers.
        ASSERT_NE(user, nullptr);
        ASSERT_NE(user->Child("IDTrader"), nullptr);
        EXPECT_EQ(user->Child("IDTrader")->AsInt(), 1);
        EXPECT_FALSE(user->Child("SessionKey")->AsString().isEmpty());
        Fake.SetReplyStyle(style);
    }
    // The wire really was of the other style.
    const std::string body = soap::WriteRequest({fake::ServiceNamespace(TService::Trading), "GetSessions", {}, {}})
                                 .toStdString();
    // The client hides such differences, so a raw post is needed to see them. Nothing is queued
    // for this call, so the style must come from the fake's own setting.
    const auto res = RawPost(Port, "/trade/soap/IENGL_SERV", body);
    ASSERT_TRUE(res);
    EXPECT_THAT(res->body, HasSubstr("soapenv:Envelope"));
    EXPECT_THAT(res->body, HasSubstr("ns9:GetSessionsResponse"));
    EXPECT_THAT(res->body, HasSubstr("http://www.w3.org/1999/XMLSchema"));
}

TEST_F(FakeTest, HandlerComputesReplies) {
    // Replaces the model for this operation. The reply depends on the request: session 9 gets a
    // fault, and the others get a stage followed by their own request text.
    Fake.SetHandler(TService::Trading, "GetSessionStage", [this](const fake::TCall& call) {
        // Calls() reads the shared log; if the fake held a lock that is not recursive while
        // running the handler, this line would hang. The call being handled is already logged, so
        // the list is not empty.
        EXPECT_FALSE(Fake.Calls().isEmpty());   // the fake's lock is not held
        if (call.Request.contains("ID_SESSION=9"))
            return TScriptedReply::Fault("no such session");
        return TScriptedReply::Result(true, {}, 0, "STAGE=14#" + call.Request);
    });
    // The echoed request after "STAGE=14#" shows that the handler saw the text of this very call.
    EXPECT_EQ(Str(CallRS("GetSessionStage", "ID_SESSION=1#"), "Response"), "STAGE=14#ID_SESSION=1#");
    EXPECT_THROW(CallRS("GetSessionStage", "ID_SESSION=9#"), ERemotableException);
    // A queued reply goes before the handler.
    Fake.ScriptNext(TService::Trading, "GetSessionStage", TScriptedReply::Result(true, {}, 0, "queued"));
    // Had the handler run, the response would begin with "STAGE=14#".
    EXPECT_EQ(Str(CallRS("GetSessionStage"), "Response"), "queued");
    // A handler that throws makes a fault, not a crash.
    Fake.SetHandler(TService::Trading, "GetPeriods",
                    [](const fake::TCall&) -> TScriptedReply { throw Exception("handler failed"); });
    // The exception becomes a SOAP fault on the server's side, which the client raises again as
    // its own exception type.
    EXPECT_THROW(CallRS("GetPeriods"), ERemotableException);
    // Removed, the model answers again.
    Fake.SetHandler(TService::Trading, "GetSessionStage", {});
    // Asks for session 9, which the handler answered with a fault, so a normal empty response
    // proves that the handler is gone.
    EXPECT_EQ(Str(CallRS("GetSessionStage", "ID_SESSION=9#"), "Response"), "");
}
