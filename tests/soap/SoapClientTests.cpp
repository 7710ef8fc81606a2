// The SOAP client over real loopback sockets: what it sends, how it reads what comes
// back, and the texts of every transport failure.
#include "soap/SoapClient.h"
#include "soap/SoapErrors.h"
#include "tests/soap/SoapTestServers.h"

#include <gmock/gmock.h>

#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <set>

using namespace soap;
using soaptest::THttpServer;
using soaptest::TRawServer;
using ::testing::HasSubstr;

namespace {

// Used as the message namespace, and also as the front part of the SOAPAction header, where "#"
// and the operation name follow it.
const QString NsTrading = QStringLiteral("urn:ENGL_SERVIntf-IENGL_SERV");

TSoapNode AuthHeader(const QString& key)
{
    return TSoapNode::Struct("TAuthHeader", "urn:ENGL_SERVIntf", "TAuthHeader", {TSoapNode::String("Account", key)});
}

QList<TSoapNode> ShapeRS(const QString& request)
{
    // The out parameters are sent along as empty or zero parts; the reply brings the same names
    // back with values, plus "return".
    return {TSoapNode::String("Request", request), TSoapNode::String("Response", ""),
            TSoapNode::String("ErrMsg", ""), TSoapNode::Int("ErrCode", 0)};
}

// The default text holds U+007F and Cyrillic letters, so every test that compares it also checks
// that both survive the trip through XML and HTTP.
std::string SessionsReply(const QString& response = QStringLiteral("ID_SESSION=17\u007FNAME=Лес#"))
{
    TSoapMessage m;
    m.Namespace = NsTrading;
    m.Operation = "GetSessions";
    m.Parts = {TSoapNode::Bool("return", true), TSoapNode::String("Response", response),
               TSoapNode::String("ErrMsg", ""), TSoapNode::Int("ErrCode", 0)};
    return WriteReply(m).toStdString();
}

// What a test peer saw of one request.
struct TSeen {
    std::mutex Lock;
    int Count = 0;
    std::string Method, Target, Path, SoapAction, ContentType, UserAgent, ProxyAuth, Body;

    void Record(const httplib::Request& req)
    {
        std::lock_guard<std::mutex> g(Lock);
        ++Count;
        Method = req.method;
        Target = req.target;
        Path = req.path;
        SoapAction = req.get_header_value("SOAPAction");
        ContentType = req.get_header_value("Content-Type");
        UserAgent = req.get_header_value("User-Agent");
        // A header that was not sent reads as an empty string, which is how the tests tell that no
        // credentials went out.
        ProxyAuth = req.get_header_value("Proxy-Authorization");
        Body = req.body;
    }
    int Calls()
    {
        std::lock_guard<std::mutex> g(Lock);
        return Count;
    }
};

TSoapClient Client(const QString& url, int connectMs = 2000, int receiveMs = 5000)
{
    TSoapClient c(NsTrading);
    c.SetURL(url);
    c.Settings().ConnectTimeoutMs = connectMs;
    c.Settings().ReceiveTimeoutMs = receiveMs;
    return c;
}

// Sends the same request every time and lets exceptions through, so a test can expect a reply or
// hand the client to Failure.
soap::TSoapMessage CallGetSessions(const TSoapClient& c)
{
    return c.Invoke("GetSessions", ShapeRS("ID_SECTION=2#"), {AuthHeader("SESSIONKEY")});
}

// The failure of one call, as "kind|status|http|text".
std::string Failure(const TSoapClient& c)
{
    try {
        CallGetSessions(c);
    } catch (const ESOAPHTTPException& e) {
        return "http|" + std::to_string(e.StatusCode()) + "|" + (e.IsHttpStatus() ? "status|" : "curl|") +
               e.Message().toStdString();
    } catch (const ERemotableException& e) {
        return "fault|" + e.FaultCode().toStdString() + "|" + e.Message().toStdString();
    } catch (const ESOAPDomConvertError& e) {
        return "dom|" + e.Message().toStdString();
    }
    return "no failure";
}

} // namespace

TEST(SoapClient, SendsTheTradingServiceWireAndReadsTheOutParameters)
{
    // Declared before the server, so it is destroyed after it, and a handler still running cannot
    // write into a dead object.
    TSeen seen;
    THttpServer server;
    server.Srv.Post("/soap/IENGL_SERV", [&](const httplib::Request& req, httplib::Response& res) {
        seen.Record(req);
        res.set_content(SessionsReply(), "text/xml; charset=utf-8");
    });
    server.Start();

    const TSoapMessage reply = CallGetSessions(Client(server.Url()));

    EXPECT_EQ(seen.Method, "POST");
    EXPECT_EQ(seen.Path, "/soap/IENGL_SERV");
    // The quotes are part of the header's value, as SOAP 1.1 has it.
    EXPECT_EQ(seen.SoapAction, "\"urn:ENGL_SERVIntf-IENGL_SERV#GetSessions\"");
    EXPECT_EQ(seen.ContentType, "text/xml; charset=utf-8");
    EXPECT_THAT(seen.UserAgent, HasSubstr("Varnelgrove"));
    // The body is parsed back and not compared as text, so the test fixes names, namespaces and
    // values but not the XML layout.
    const TSoapMessage req = ReadRequest(QByteArray::fromStdString(seen.Body));
    EXPECT_EQ(req.Operation, "GetSessions");
    EXPECT_EQ(req.Namespace, NsTrading);
    ASSERT_NE(req.Header("TAuthHeader"), nullptr);
    EXPECT_EQ(req.Header("TAuthHeader")->TypeNamespace(), "urn:ENGL_SERVIntf");
    EXPECT_EQ(req.Header("TAuthHeader")->Child("Account")->AsString(), "SESSIONKEY");
    EXPECT_EQ(req.Part("Request")->AsString(), "ID_SECTION=2#");

    EXPECT_TRUE(reply.RequiredPart("return").AsBool());
    EXPECT_EQ(reply.RequiredPart("Response").AsString(), QStringLiteral("ID_SESSION=17\u007FNAME=Лес#"));
    EXPECT_EQ(reply.RequiredPart("ErrCode").AsInt(), 0);
}

TEST(SoapClient, StatusesFaultsAndContentTypes)
{
    // A fault is recognised under status 500 as well as 200, while a 500 whose body is not a
    // readable fault falls back to the HTTP status. On 200 the content type is judged first:
    // well-formed XML sent as application/soap+xml is still refused. The reply cut at 300 bytes
    // must be told apart from an empty one.
    struct TCase {
        const char* Path;
        int Status;
        const char* ContentType;
        std::string Body;
        std::string Want;
    } cases[] = {
        {"/404", 404, "text/html", "<html>gone</html>", "http|404|status|(404) Not Found"},
        {"/503", 503, "text/html", "busy", "http|503|status|(503) Service Unavailable"},
        {"/500html", 500, "text/html", "<html>oops</html>", "http|500|status|(500) Internal Server Error"},
        {"/500xml", 500, "text/xml", "<broken", "http|500|status|(500) Internal Server Error"},
        {"/302", 302, "text/html", "", "http|302|status|(302) Found"},
        {"/fault500", 500, "text/xml; charset=utf-8",
         WriteFault("SOAP-ENV:Server", QStringLiteral("Ошибка EnVarnelSrv.dll")).toStdString(),
         "fault|SOAP-ENV:Server|Ошибка EnVarnelSrv.dll"},
        {"/fault200", 200, "text/xml", WriteFault("SOAP-ENV:Client", "Refused").toStdString(),
         "fault|SOAP-ENV:Client|Refused"},
        {"/html200", 200, "text/html", "<html>proxy login</html>",
         "dom|Received content of invalid Content-Type setting: text/html - SOAP expects \"text/xml\""},
        {"/soap12", 200, "application/soap+xml", SessionsReply(),
         "dom|Received content of invalid Content-Type setting: application/soap+xml - SOAP expects \"text/xml\""},
        {"/truncated", 200, "text/xml", SessionsReply().substr(0, 300), "dom|The server's reply is incomplete"},
        {"/empty", 200, "text/xml", "", "dom|The server's reply is empty"},
    };
    THttpServer server;
    for (const TCase& c : cases) {
        // The handler keeps a reference to its case, which holds because the array is declared
        // before the server and outlives it.
        server.Srv.Post(c.Path, [&c](const httplib::Request&, httplib::Response& res) {
            res.status = c.Status;
            if (c.Status == 302)
                res.set_header("Location", "/elsewhere");
            res.set_content(c.Body, c.ContentType);
        });
    }
    server.Start();
    for (const TCase& c : cases)
        EXPECT_THAT(Failure(Client(server.Url(c.Path))), HasSubstr(c.Want)) << c.Path;
}

TEST(SoapClient, ConnectionFailures)
{
    // 7 is curl's code for a connection that could not be made; 1, further down, is its code for a
    // protocol it does not support. Callers get the same text for both.
    const std::string closed = Failure(Client(QStringLiteral("http://127.0.0.1:%1/soap/IENGL_SERV").arg(soaptest::ClosedPort())));
    EXPECT_EQ(closed, "http|7|curl|A connection with the server could not be established");
    EXPECT_THAT(Failure(Client("127.0.0.1:notaport/x")), HasSubstr("A connection with the server could not be established"));
    EXPECT_THAT(Failure(Client("ftp://127.0.0.1/x")), HasSubstr("http|1|curl|A connection with the server could not be established"));
}

TEST(SoapClient, ServerSlowerThanTheReceiveTimeOut)
{
    std::atomic<bool> release{false};
    THttpServer server;
    server.Srv.Post("/soap/IENGL_SERV", [&](const httplib::Request&, httplib::Response& res) {
        // Holds the reply back for up to 5 seconds (500 times 10 ms), far beyond the 300 ms limit
        // of the client, but ends early once release is set.
        for (int i = 0; i < 500 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.set_content(SessionsReply(), "text/xml");
    });
    server.Start();
    const std::string got = Failure(Client(server.Url(), 300, 300));
    // Set before the comparison and before the server is destroyed, so shutting down does not have
    // to sit out the handler's wait. 28 is curl's time-out code.
    release = true;
    EXPECT_EQ(got, "http|28|curl|The operation timed out (time-out)");
}

TEST(SoapClient, AbortFlagEndsAHangingCallAtOnce)
{
    // A peer that takes the request and never answers.
    std::atomic<bool> release{false};
    std::atomic<int> requests{0};
    // The peer holds the connection for up to 10 seconds and the client would wait 30, so within
    // the time allowed below only the flag can end the call.
    TRawServer raw([&](int s) {
        TRawServer::ReadHead(s);
        ++requests;
        for (int i = 0; i < 2000 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    auto abort = std::make_shared<std::atomic<bool>>(false);
    TSoapClient client = Client(raw.Url(), 2000, 30000);
    client.SetAbortFlag(abort);

    std::thread setter([&] {
        // Waits until the request has really arrived, so the flag hits a call in progress and not
        // one about to start. Checking release as well lets this thread finish if the call fails
        // before a request gets through; otherwise join would wait for good.
        while (requests == 0 && !release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        *abort = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(CallGetSessions(client), ESOAPAborted);
    const auto took = std::chrono::steady_clock::now() - start;
    // Frees the peer and the setter thread, and has to come before join.
    release = true;
    setter.join();
    EXPECT_EQ(requests, 1);
    EXPECT_LT(took, std::chrono::milliseconds(1500));   // the flag came after ~100 ms

    // A flag already set: nothing is sent.
    EXPECT_THROW(CallGetSessions(client), ESOAPAborted);
    // Leaves time for a request sent by mistake to arrive and be counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(requests, 1);
}

TEST(SoapClient, DroppedConnectionsAreResets)
{
    const std::function<void(int)> behaviours[] = {
        [](int) {},                                                    // accept and close at once
        [](int s) { TRawServer::ReadHead(s); },                        // read the request, close
        [](int s) {                                                    // half a reply
            TRawServer::ReadHead(s);
            // The head promises 5000 bytes and only the 5 of "<SOAP" follow, so the close comes in
            // the middle of the body. MSG_NOSIGNAL keeps a send to a closed peer from killing the
            // test process with SIGPIPE.
            const char part[] = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 5000\r\n\r\n<SOAP";
            (void)::send(s, part, sizeof part - 1, MSG_NOSIGNAL);
        },
    };
    for (const auto& b : behaviours) {
        TRawServer raw(b);
        // The pattern begins after the number, so curl's code may differ between the three ways of
        // dropping the connection while the text must be the same.
        EXPECT_THAT(Failure(Client(raw.Url())), HasSubstr("|curl|The connection with the server was reset"));
    }
}

TEST(SoapClient, ReplyOverTheLimitIsCutOff)
{
    THttpServer server;
    server.Srv.Post("/soap/IENGL_SERV", [&](const httplib::Request&, httplib::Response& res) {
        // The 5000 characters alone exceed the limit of 1000 passed below, whatever the envelope
        // adds.
        res.set_content(SessionsReply(QString(5000, u'x')), "text/xml");
    });
    server.Start();
    TTransportSettings s;
    s.URL = server.Url();
    try {
        // Goes to the transport directly, because the size limit is an argument there.
        THTTPTransport::Post(s, "urn:a#b", "<x/>", 1000);
        ADD_FAILURE();
    } catch (const ESOAPDomConvertError& e) {
        EXPECT_EQ(e.Message(), "The server's reply is too large to be read");
    }
    // The same reply passes under a limit of 100000, so the failure above came from the limit and
    // not from the content.
    EXPECT_EQ(THTTPTransport::Post(s, "urn:a#b", "<x/>", 100000).Status, 200);
}

namespace {

// A forward proxy that answers itself: it asks for credentials when told to, then records
// the request and replies as the trading service would.
struct TTestProxy {
    TSeen Seen;
    THttpServer Server;
    explicit TTestProxy(bool wantAuth)
    {
        // The pattern takes any target, since a proxy is sent the full URL and not just a path.
        Server.Srv.Post(R"(.*)", [this, wantAuth](const httplib::Request& req, httplib::Response& res) {
            // A request without credentials is refused before it is recorded, so Seen counts a
            // call once whether or not the client waited for the challenge first.
            if (wantAuth && !req.has_header("Proxy-Authorization")) {
                res.status = 407;
                res.set_header("Proxy-Authenticate", "Basic realm=\"test\"");
                return;
            }
            Seen.Record(req);
            res.set_content(SessionsReply(), "text/xml");
        });
        Server.Start();
    }
    QString HostPort() const { return QStringLiteral("127.0.0.1:%1").arg(Server.Port()); }
};

} // namespace

TEST(SoapClient, ProxyOfTheClientIsUsedAndAChangeAppliesToTheNextCall)
{
    TSeen direct;
    THttpServer server;
    server.Srv.Post("/soap/IENGL_SERV", [&](const httplib::Request& req, httplib::Response& res) {
        direct.Record(req);
        res.set_content(SessionsReply(), "text/xml");
    });
    server.Start();
    TTestProxy first(true), second(false);
    TSoapClient c = Client(server.Url());

    // The password holds a colon and a blank on purpose. In Basic credentials the name ends at the
    // first colon, so "trader:pa:ss word" still splits correctly.
    c.SetProxy(first.HostPort(), "trader", "pa:ss word");
    EXPECT_TRUE(CallGetSessions(c).RequiredPart("return").AsBool());
    EXPECT_EQ(first.Seen.Calls(), 1);
    EXPECT_EQ(first.Seen.Target, server.Url().toStdString());
    EXPECT_EQ(first.Seen.ProxyAuth, "Basic " + QByteArray("trader:pa:ss word").toBase64().toStdString());
    EXPECT_EQ(first.Seen.SoapAction, "\"urn:ENGL_SERVIntf-IENGL_SERV#GetSessions\"");

    // Setting a proxy without credentials must also drop the old ones, which the empty ProxyAuth
    // below confirms.
    c.SetProxy(second.HostPort(), "", "");
    CallGetSessions(c);
    EXPECT_EQ(second.Seen.Calls(), 1);
    EXPECT_EQ(second.Seen.ProxyAuth, "");
    EXPECT_EQ(first.Seen.Calls(), 1);

    // An empty proxy returns the client to direct calls. The final sum of 2 shows that neither
    // proxy saw this one.
    c.SetProxy("", "", "");
    CallGetSessions(c);
    EXPECT_EQ(direct.Calls(), 1);
    EXPECT_EQ(first.Seen.Calls() + second.Seen.Calls(), 2);
}

// With no proxy of its own the client takes the environment's, except for loopback.
TEST(SoapClient, EnvironmentProxyIsUsedButNotForLoopback)
{
    TSeen direct;
    THttpServer server;
    server.Srv.Post("/soap/IENGL_SERV", [&](const httplib::Request& req, httplib::Response& res) {
        direct.Record(req);
        res.set_content(SessionsReply(), "text/xml");
    });
    server.Start();
    TTestProxy envProxy(false);
    const QByteArray oldProxy = qgetenv("http_proxy"), oldNoProxy = qgetenv("no_proxy"),
                     oldNoProxyUpper = qgetenv("NO_PROXY");
    qputenv("http_proxy", ("http://" + envProxy.HostPort()).toUtf8());
    // Either variable could exempt a host on the machine that runs the test, so both are taken
    // away and later put back.
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");

    CallGetSessions(Client(server.Url()));
    EXPECT_EQ(direct.Calls(), 1);
    EXPECT_EQ(envProxy.Seen.Calls(), 0);

    // The host name need not resolve here: the request goes to the proxy, which receives the name
    // inside the full URL and answers it itself.
    CallGetSessions(Client("http://trading.example.test/soap/IENGL_SERV"));
    EXPECT_EQ(envProxy.Seen.Calls(), 1);
    EXPECT_EQ(envProxy.Seen.Target, "http://trading.example.test/soap/IENGL_SERV");

    auto restore = [](const char* name, const QByteArray& v) {
        // A null value means the variable was not set before, so it is removed again; a variable
        // that was set but empty is put back as empty.
        if (v.isNull())
            qunsetenv(name);
        else
            qputenv(name, v);
    };
    restore("http_proxy", oldProxy);
    restore("no_proxy", oldNoProxy);
    restore("NO_PROXY", oldNoProxyUpper);
}

namespace {

// A self-signed certificate for the given subjectAltName, made with the openssl tool.
bool MakeCertificate(const QString& dir, const QString& altName)
{
    QProcess p;
    // With -nodes the key is stored unencrypted, so the test server can load it without a
    // passphrase.
    p.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=test",
                        "-addext", "subjectAltName=" + altName, "-keyout", dir + "/key.pem", "-out",
                        dir + "/cert.pem"});
    // Starting the tool is not checked separately: if it cannot run, waitForFinished returns false
    // and so does this function.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

TEST(SoapClient, HttpsVerifiesTheCertificateAndTheHostName)
{
    // Trust and host name are tested apart: the right address without trust, trust with another
    // host's name, then both right. An empty Want means that the call has to succeed.
    struct TCase {
        const char* AltName;
        bool TrustIt;
        const char* Want;
    } cases[] = {
        {"IP:127.0.0.1", false, "A connection with the server could not be established (the server's certificate"},
        {"DNS:other.example", true, "A connection with the server could not be established (the server's certificate"},
        {"IP:127.0.0.1", true, ""},
    };
    for (const TCase& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(MakeCertificate(dir.path(), c.AltName));
        soaptest::THttpsServer server((dir.path() + "/cert.pem").toStdString().c_str(),
                                      (dir.path() + "/key.pem").toStdString().c_str());
        // Becomes false if the certificate or key could not be loaded, which would otherwise look
        // like a failure of the client.
        ASSERT_TRUE(server.Srv.is_valid());
        server.Srv.Post("/soap/IENGL_SERV", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(SessionsReply(), "text/xml");
        });
        server.Start();
        TSoapClient client = Client(server.Url());
        if (c.TrustIt)
            client.Settings().CAFile = dir.path() + "/cert.pem";
        if (*c.Want)
            EXPECT_THAT(Failure(client), HasSubstr(c.Want)) << c.AltName;
        else
            EXPECT_TRUE(CallGetSessions(client).RequiredPart("return").AsBool());
    }
}

// The login and path-loader threads each call through a client of their own at once.
TEST(SoapClient, ClientsOnSeveralThreadsAtOnce)
{
    THttpServer server;
    server.Srv.Post("/soap/IENGL_SERV", [](const httplib::Request& req, httplib::Response& res) {
        // The request text is echoed back, so each thread can see whether it got the answer to its
        // own call.
        const TSoapMessage m = ReadRequest(QByteArray::fromStdString(req.body));
        res.set_content(SessionsReply(m.Part("Request")->AsString()), "text/xml");
    });
    server.Start();
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            const TSoapClient c = Client(server.Url());
            for (int i = 0; i < 5; ++i) {
                // The text is unique to the thread and the round. 4 threads with 5 calls each must
                // give 20 matches; a reply that reached the wrong client would lower the count.
                const QString text = QStringLiteral("T=%1\u007FI=%2#").arg(t).arg(i);
                if (c.Invoke("GetSessions", ShapeRS(text)).RequiredPart("Response").AsString() == text)
                    ++good;
            }
        });
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(good, 20);
}

// A client keeps its connection between calls; a new address, other proxy settings or a
// failed call start a new one. The server tells connections apart by the client's port.
TEST(SoapClient, ConnectionIsKeptWhileAddressAndProxyStay)
{
    std::mutex lock;
    std::set<int> ports;
    std::atomic<bool> fail{false};
    THttpServer server;
    // The test makes 14 calls in all, so the server's cap of 100 requests per connection never
    // ends one. Any new port is then the client's doing.
    server.Srv.set_keep_alive_max_count(100);
    server.Srv.Post(R"(.*)", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard<std::mutex> g(lock);
            // Each connection has a client port of its own, so the size of the set is the number
            // of connections seen. Repeated calls over a kept one add nothing.
            ports.insert(req.remote_port);
        }
        if (fail)
            res.status = 503;
        else
            res.set_content(SessionsReply(), "text/xml");
    });
    server.Start();
    const auto connections = [&] {
        std::lock_guard<std::mutex> g(lock);
        return int(ports.size());
    };
    // The server doubles as the proxy: its handler takes any target, so proxied calls land in the
    // same set of ports as direct ones.
    const QString self = QStringLiteral("127.0.0.1:%1").arg(server.Port());

    TSoapClient c = Client(server.Url());
    for (int i = 0; i < 3; ++i)
        CallGetSessions(c);
    EXPECT_EQ(connections(), 1) << "three calls, one connection";

    fail = true;
    // This call still travels over the first connection. The count rises to 2 only with the next
    // call, and the one after that shows that the new connection is kept in turn.
    EXPECT_THAT(Failure(c), HasSubstr("(503) Service Unavailable"));
    fail = false;
    CallGetSessions(c);
    CallGetSessions(c);
    EXPECT_EQ(connections(), 2) << "a failed call starts afresh";

    c.SetURL(server.Url("/soap/ILoginSRV"));
    CallGetSessions(c);
    CallGetSessions(c);
    EXPECT_EQ(connections(), 3) << "a new address starts afresh";

    c.SetProxy(self, "", "");
    CallGetSessions(c);
    CallGetSessions(c);
    EXPECT_EQ(connections(), 4) << "a proxy starts afresh";
    // The proxy's address is the same as before and only the credentials change, yet the old
    // connection must not be reused under another login.
    c.SetProxy(self, "trader", "secret");
    CallGetSessions(c);
    EXPECT_EQ(connections(), 5) << "other proxy credentials start afresh";

    const TSoapClient other = Client(server.Url());
    CallGetSessions(other);
    // The two clients take turns, and neither call may add a port: each finds its own connection
    // still open. Only the first call of the other client raised the count, from 5 to 6.
    CallGetSessions(c);
    CallGetSessions(other);
    EXPECT_EQ(connections(), 6) << "each client has its own connection";
}

namespace {

// Reads one whole request (head and Content-Length body); empty when the peer went away.
std::string ReadWholeRequest(int s, std::string& pending)
{
    char buf[4096];
    for (;;) {
        const size_t head = pending.find("\r\n\r\n");
        if (head != std::string::npos) {
            const size_t at = pending.find("Content-Length: ");
            // The length counts only if it stands inside the head; with no such header, find
            // returns npos, which is greater than head, and the body is taken as empty. 16 is the
            // length of "Content-Length: ".
            const size_t length = at < head ? std::stoul(pending.substr(at + 16)) : 0;
            // The 4 covers the blank line's "\r\n\r\n". With the head ending at 150 and a length
            // of 400, the request is complete at 554 bytes; until then the loop goes on receiving.
            if (pending.size() >= head + 4 + length) {
                std::string request = pending.substr(0, head + 4 + length);
                pending.erase(0, request.size());
                return request;
            }
        }
        const ssize_t n = ::recv(s, buf, sizeof buf, 0);
        // A closed or failed socket ends the reading, and so does a peer that sends more than a
        // million bytes without completing a request.
        if (n <= 0 || pending.size() > 1000000)
            return {};
        pending.append(buf, size_t(n));
    }
}

} // namespace

// A kept connection whose server takes the request and goes away without an answer: the
// call fails as a reset and the request is not sent again behind the caller's back (the
// service may have acted on it); the next call opens a new connection.
TEST(SoapClient, AKeptConnectionThatDiesIsNotSentTheRequestAgain)
{
    std::atomic<int> requests{0};
    std::atomic<int> connection{0};
    const std::string reply = SessionsReply();
    // The exact length in bytes lets the client see where the reply ends without a close, which is
    // what allows it to keep the connection.
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                               std::to_string(reply.size()) + "\r\n\r\n" + reply;
    TRawServer raw([&](int s) {
        std::string pending;
        // Only the first connection is the one that dies. Later ones answer every request, so the
        // third call can succeed.
        const bool first = connection++ == 0;
        while (!ReadWholeRequest(s, pending).empty()) {
            ++requests;
            if (first && requests == 2)
                return;   // took the second request, answers nothing
            (void)::send(s, answer.data(), answer.size(), MSG_NOSIGNAL);
        }
    });
    const TSoapClient c = Client(raw.Url());
    // Opens the connection that the next call finds still open.
    EXPECT_TRUE(CallGetSessions(c).RequiredPart("return").AsBool());
    EXPECT_THAT(Failure(c), HasSubstr("|curl|The connection with the server was reset"));
    EXPECT_EQ(requests, 2) << "the second request went out once";
    EXPECT_TRUE(CallGetSessions(c).RequiredPart("return").AsBool());
    // curl may open a connection for its retry before it finds that it must not send again.
    EXPECT_GE(connection, 2);
    // One request for each of the three calls. A silent repeat of the second would have made it 4.
    EXPECT_EQ(requests, 3);
}
