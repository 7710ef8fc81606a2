// One connection attempt against the fake exchange: fail-over over the address list and
// what reaches the error callback when every address fails.
#include "components/krxPathLoaderIntf.h"
#include "components/krxPathLoaderThread.h"
#include "fakes/exchange/FakeExchange.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <httplib.h>

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

using fake::TScriptedReply;
using fake::TService;

namespace {

// Runs TPathLoaderThread attempts against a scripted local service and compares the callbacks they
// make with the calls the service recorded. RunAttempt gathers one attempt in a TOutcome, pumping
// the Qt event loop until the end callback has run and no worker is alive. Tests that abandon an
// attempt, wait for it as at exit or throw from a callback start the thread themselves. Replies
// must be queued with ScriptNext before the thread starts, and the prefixes pl1 to pl3 tell which
// address took a call. The last test checks SplitTextLines on its own.
struct TOutcome {
    int Sent = 0;
    int Errors = 0;
    QString Menu, Paths;
    QString ErrorText;
    int ErrorCode = 0;
    bool Ended = false;
};

// Runs one attempt over addresses and waits until the thread has freed itself.
TOutcome RunAttempt(const QStringList& addresses, const QString& softwareID = "{SW}", const QString& menuID = "M1")
{
    // The callbacks hold references to this and to the parameters, so the function must not return
    // while the thread can still call them.
    TOutcome out;
    QObject receiver;
    new TPathLoaderThread(
        &receiver, TWorkerAttempt::Create(),
        [&](QString& urls, QString& proxy, QString& user, QString& password, QString& sid, QString& mid) {
            // The thread takes the addresses as one text with a line each; empty entries stay as
            // blank lines, which BlankAddressesAreSkipped relies on.
            urls = addresses.join("\r\n");
            proxy.clear();
            user.clear();
            password.clear();
            sid = softwareID;
            mid = menuID;
        },
        [&](const QString& menu, const QString& paths) {
            ++out.Sent;
            out.Menu = menu;
            out.Paths = paths;
        },
        [&](const Exception& e, int code) {
            ++out.Errors;
            out.ErrorText = e.Message();
            out.ErrorCode = code;
        },
        [&] { out.Ended = true; });
    QElapsedTimer t;
    t.start();
    // The end callback alone is not enough: LiveCount must also be zero, so that no worker
    // overlaps the next attempt. Events are pumped while waiting so that calls posted to this
    // thread can run, and the 20 s limit turns a hang into a failed check.
    while ((!out.Ended || TWorkerThread::LiveCount() > 0) && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(out.Ended);
    return out;
}

// An address on which nothing listens.
QString ClosedAddress()
{
    // Port 0 lets the system pick a free port. The number must be read before close(), because a
    // closed server reports port 0; after that a connection to it is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return QString("http://127.0.0.1:%1/scripts/PathLoaderSrv.dll").arg(port);
}

class PathLoaderThreadTest : public ::testing::Test {
protected:
    void SetUp() override { Fake.Start(); }
    // Waits before Fake is destroyed, since a worker may still be in a call to it.
    void TearDown() override { EXPECT_TRUE(TWorkerThread::WaitForAll(20000)); }
    fake::TFakeExchange Fake;
};

} // namespace

TEST_F(PathLoaderThreadTest, FirstAddressFailsWith503SecondAnswers)
{
    // The script is bound to the prefix of pl1, so the call to pl2 gets the fake's default answer.
    Fake.ScriptNext(TService::PathLoader, "GetDllPathAndMenu", TScriptedReply::HttpStatus(503),
                    fake::TFakeExchange::PathLoaderPrefix("pl1"));
    const TOutcome out = RunAttempt({Fake.PathLoaderAddress("pl1"), Fake.PathLoaderAddress("pl2")});
    EXPECT_EQ(out.Sent, 1);
    EXPECT_EQ(out.Errors, 0);
    EXPECT_EQ(out.Menu, fake::DefaultConnectionCaption);
    EXPECT_EQ(out.Paths, Fake.ConnectionLine().join('\t'));

    const QList<fake::TCall> calls = Fake.CallsOf("GetDllPathAndMenu");
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].Prefix, fake::TFakeExchange::PathLoaderPrefix("pl1"));
    EXPECT_EQ(calls[1].Prefix, fake::TFakeExchange::PathLoaderPrefix("pl2"));
    // The wire of the call.
    EXPECT_EQ(calls[1].SoapAction, "\"urn:uPathLoaderIntf-IPathLoaderSrv#GetDllPathAndMenu\"");
    EXPECT_EQ(calls[1].Message.Namespace, IPathLoaderSrv::Namespace);
    ASSERT_NE(calls[1].Message.Part("SoftwareID"), nullptr);
    EXPECT_EQ(calls[1].Message.Part("SoftwareID")->Text(), "{SW}");
    ASSERT_NE(calls[1].Message.Part("MenuID"), nullptr);
    EXPECT_EQ(calls[1].Message.Part("MenuID")->Text(), "M1");
}

TEST_F(PathLoaderThreadTest, FailureOfTheLastAddressIsReported)
{
    struct TCase {
        const char* Name;
        TScriptedReply Reply;
        int Code;   // -2: any positive transport code
        QString Text;
    };
    // An HTTP failure reports its status, a refusal by the service -1, and a fault or an answer
    // without its return value 0. A dropped connection gives the transport's own code, so only its
    // sign is checked.
    const QList<TCase> cases = {
        {"http status", TScriptedReply::HttpStatus(503), 503, "Сервис недоступен"},
        {"proxy auth", TScriptedReply::HttpStatus(407), 407, "Необходима авторизация прокси"},
        {"refusal", TScriptedReply::Result(false, "Приложение не зарегистрировано"), -1,
         "Приложение не зарегистрировано"},
        {"fault", TScriptedReply::Fault("Access violation at address 0"), 0, "Access violation at address 0"},
        {"reset", TScriptedReply::Drop(), -2, "Соединение с сервером было сброшено"},
        {"no return", TScriptedReply::Exactly({TSoapNode::String("Menu", "Биржа")}), 0,
         "Ответ сервера на запрос GetDllPathAndMenu не содержит значения \"return\""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Without this the count of two calls at the end would include the previous cases.
        Fake.ClearCalls();
        // The first address fails differently: only the last failure may be reported.
        Fake.ScriptNext(TService::PathLoader, "GetDllPathAndMenu", TScriptedReply::HttpStatus(404),
                        fake::TFakeExchange::PathLoaderPrefix("pl1"));
        Fake.ScriptNext(TService::PathLoader, "GetDllPathAndMenu", c.Reply, fake::TFakeExchange::PathLoaderPrefix("pl2"));
        const TOutcome out = RunAttempt({Fake.PathLoaderAddress("pl1"), Fake.PathLoaderAddress("pl2")});
        EXPECT_EQ(out.Sent, 0);
        EXPECT_EQ(out.Errors, 1);
        if (c.Code == -2)
            EXPECT_GT(out.ErrorCode, 0);
        else
            EXPECT_EQ(out.ErrorCode, c.Code);
        EXPECT_EQ(out.ErrorText, c.Text);
        EXPECT_EQ(Fake.CallsOf("GetDllPathAndMenu").size(), 2);
    }
}

TEST_F(PathLoaderThreadTest, AbandonedAttemptEndsWithItsCurrentCall)
{
    // The first address hangs; the user gives up during its call.
    Fake.ScriptNext(TService::PathLoader, "GetDllPathAndMenu", TScriptedReply::Default().WithDelay(30000),
                    fake::TFakeExchange::PathLoaderPrefix("pl1"));
    // Two more addresses wait behind the hanging one, so moving on after the abandon would show up
    // as a second call.
    const QStringList addresses{Fake.PathLoaderAddress("pl1"), Fake.PathLoaderAddress("pl2"),
                                Fake.PathLoaderAddress("pl3")};
    QObject receiver;
    TWorkerAttemptPtr attempt = TWorkerAttempt::Create();
    // Send, error and end share one counter: an abandoned attempt must call none of them, not even
    // end. RunAttempt waits for end and so cannot be used here.
    int callbacks = 0;
    new TPathLoaderThread(
        &receiver, attempt,
        [&](QString& urls, QString&, QString&, QString&, QString& sid, QString&) {
            urls = addresses.join("\r\n");
            sid = "{SW}";
        },
        [&](const QString&, const QString&) { ++callbacks; }, [&](const Exception&, int) { ++callbacks; },
        [&] { ++callbacks; });
    QElapsedTimer t;
    t.start();
    // Abandon must fall inside the call, so wait until the service has recorded the request.
    while (Fake.CallsOf("GetDllPathAndMenu").isEmpty() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(Fake.CallsOf("GetDllPathAndMenu").size(), 1);

    attempt->Abandon();
    t.restart();
    while (TWorkerThread::LiveCount() > 0 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(TWorkerThread::LiveCount(), 0);
    // The reply is held back for 30 s, so ending in under 1 s shows that the running call was cut
    // short.
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(callbacks, 0);
    const QList<fake::TCall> calls = Fake.CallsOf("GetDllPathAndMenu");
    ASSERT_EQ(calls.size(), 1);   // no further address was asked
    EXPECT_EQ(calls[0].Prefix, fake::TFakeExchange::PathLoaderPrefix("pl1"));
}

TEST_F(PathLoaderThreadTest, ExitEndsAHangingCallWithinTheBound)
{
    // The program ends while an attempt nobody abandoned waits on a hanging service.
    Fake.ScriptNext(TService::PathLoader, "GetDllPathAndMenu", TScriptedReply::Default().WithDelay(30000));
    QObject receiver;
    new TPathLoaderThread(
        &receiver, TWorkerAttempt::Create(),
        [&](QString& urls, QString&, QString&, QString&, QString&, QString&) { urls = Fake.PathLoaderAddress(); },
        {}, {});
    QElapsedTimer t;
    t.start();
    while (Fake.CallsOf("GetDllPathAndMenu").isEmpty() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(Fake.CallsOf("GetDllPathAndMenu").size(), 1);

    t.restart();
    // The test no longer pumps events itself, so this wait has to bring the thread to its end.
    // With a reply delayed by 30 s, finishing in under 3 s rules out waiting for the service.
    EXPECT_TRUE(TWorkerThread::WaitForAll(TWorkerThread::ExitWaitMs));
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(TWorkerThread::LiveCount(), 0);
}

TEST_F(PathLoaderThreadTest, ThrowingCallbacksAreReportedOrDroppedNeverEscape)
{
    // A send callback that fails: its failure reaches the error callback.
    QObject receiver;
    QString errorText;
    int ended = 0;
    // The service answers normally; the failure starts in the send callback. One end is expected,
    // so the throw must neither skip nor repeat it.
    new TPathLoaderThread(
        &receiver, TWorkerAttempt::Create(),
        [&](QString& urls, QString&, QString&, QString&, QString&, QString&) { urls = Fake.PathLoaderAddress(); },
        [](const QString&, const QString&) { throw Exception("Меню не разобрано"); },
        [&](const Exception& e, int) { errorText = e.Message(); }, [&] { ++ended; });
    QElapsedTimer t;
    t.start();
    while ((ended == 0 || TWorkerThread::LiveCount() > 0) && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(errorText, "Меню не разобрано");
    EXPECT_EQ(ended, 1);

    // An error callback that fails: dropped, and the attempt still ends (the dialog then
    // leaves its connecting state through the end callback).
    Fake.ScriptNext(TService::PathLoader, "GetDllPathAndMenu", TScriptedReply::HttpStatus(503));
    ended = 0;
    new TPathLoaderThread(
        &receiver, TWorkerAttempt::Create(),
        [&](QString& urls, QString&, QString&, QString&, QString&, QString&) { urls = Fake.PathLoaderAddress(); },
        {}, [](const Exception&, int) { throw Exception("сбой"); }, [&] { ++ended; });
    t.restart();
    while ((ended == 0 || TWorkerThread::LiveCount() > 0) && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(ended, 1);
}

TEST_F(PathLoaderThreadTest, RefusedConnectionReadsAsNoConnection)
{
    const TOutcome out = RunAttempt({ClosedAddress()});
    EXPECT_EQ(out.Errors, 1);
    EXPECT_GT(out.ErrorCode, 0);   // the transport's own code
    EXPECT_EQ(out.ErrorText, "Невозможно установить соединение с сервером");
}

TEST_F(PathLoaderThreadTest, BlankAddressesAreSkipped)
{
    // Trailing blank lines: the failure of the last address actually tried is reported.
    Fake.ScriptNext(TService::PathLoader, "GetDllPathAndMenu", TScriptedReply::HttpStatus(500));
    // Four entries hold one real address, padded with blanks that are trimmed. If a blank line
    // counted as the last address, its own outcome would replace the 500 expected below.
    TOutcome out = RunAttempt({"   ", "  " + Fake.PathLoaderAddress("pl1") + "  ", "", " \t "});
    EXPECT_EQ(out.Errors, 1);
    EXPECT_EQ(out.ErrorCode, 500);
    EXPECT_EQ(out.ErrorText, "Внутренняя ошибка сервера");
    EXPECT_EQ(Fake.CallsOf("GetDllPathAndMenu").size(), 1);

    // No address at all: no call, and still an error rather than silence.
    Fake.ClearCalls();
    out = RunAttempt({"", "  "});
    EXPECT_EQ(out.Sent, 0);
    EXPECT_EQ(out.Errors, 1);
    EXPECT_EQ(out.ErrorCode, 0);
    // A fault reports code 0 as well, so the text is what identifies this case.
    EXPECT_EQ(out.ErrorText, TPathLoaderThread::NoAddressText());
    EXPECT_TRUE(Fake.CallsOf("GetDllPathAndMenu").isEmpty());
}

TEST_F(PathLoaderThreadTest, UntrustedCertificateIsAnOrdinaryFailure)
{
    // A self-signed certificate that no CA of the system vouches for.
    QTemporaryDir dir;
    QProcess openssl;
    // The certificate names the loopback address being called and is valid for two days, so
    // missing trust is what makes the client reject it. -nodes leaves the key without a
    // passphrase, so the server can load it unattended.
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                              "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                              "-keyout", dir.path() + "/key.pem", "-out", dir.path() + "/cert.pem"});
    ASSERT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
    httplib::SSLServer tls((dir.path() + "/cert.pem").toStdString().c_str(),
                           (dir.path() + "/key.pem").toStdString().c_str());
    ASSERT_TRUE(tls.is_valid());
    // Atomic because the handler runs on a server thread while the test reads the count.
    std::atomic<int> served{0};
    tls.Post(R"(.*)", [&](const httplib::Request&, httplib::Response& res) {
        ++served;
        res.status = 500;
    });
    const int port = tls.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until the server stops, so it needs its own thread; the port is
    // bound before, so the address is known by then.
    std::thread listener([&] { tls.listen_after_bind(); });
    const QString untrusted = QString("https://127.0.0.1:%1/scripts/PathLoaderSrv.dll").arg(port);

    // Not the last address: the next one is tried and answers.
    TOutcome out = RunAttempt({untrusted, Fake.PathLoaderAddress("pl1")});
    EXPECT_EQ(out.Sent, 1);
    EXPECT_EQ(out.Errors, 0);
    EXPECT_EQ(Fake.CallsOf("GetDllPathAndMenu").size(), 1);
    // The last address: its failure is reported as one the connection could not be made.
    out = RunAttempt({untrusted});
    EXPECT_EQ(out.Errors, 1);
    EXPECT_GT(out.ErrorCode, 0);
    EXPECT_EQ(out.ErrorText, "Невозможно установить соединение с сервером");
    EXPECT_EQ(served, 0);   // no request got past the handshake

    // stop() takes effect on a running server, so wait up to 500 times 2 ms, about 1 s, for the
    // start; stopping too early could leave join() waiting for good.
    for (int i = 0; i < 500 && !tls.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    tls.stop();
    // Joining must come before the end of the scope, since destroying a joinable std::thread
    // terminates the program.
    listener.join();
}

TEST(SplitTextLinesTest, LineEnds)
{
    EXPECT_EQ(SplitTextLines(""), QStringList());
    EXPECT_EQ(SplitTextLines("a\r\nb\rc\nd"), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(SplitTextLines("a\n"), QStringList({"a"}));
    // A final line end closes its line and opens no new one: "a\n\n" has two ends and gives two
    // lines, "a" and an empty one.
    EXPECT_EQ(SplitTextLines("a\n\n"), QStringList({"a", ""}));
    EXPECT_EQ(SplitTextLines("\nb"), QStringList({"", "b"}));
}
