// One poll's calls to the trading service on loopback: the period state, the session stage
// and a 60-record page of sale demands, against the fake exchange (http) and against a
// server that answers the same over https. Argument 1: the client keeps its connection
// between calls (as the program does); 0: every call opens and closes a connection of its
// own (over https, each with its own handshake).
#include "BenchApp.h"
#include "client/service/ENGL_SERVIntf.h"
#include "fakes/exchange/FakeExchange.h"
#include "soap/SoapClient.h"
#include "soap/SoapCodec.h"

#include <httplib.h>

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <thread>

namespace {

QString Page()
{
    const QChar us(0x7F);
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringList{QString("ID_DEMAND=%1").arg(7001 + i), QString("NUM_LOT=%1").arg(101 + i),
                            QString("NAME_GOOD=Услуги по заготовке древесины, квартал %1").arg(10 + i),
                            QString("PRICE=%1.75").arg(152340 + 1000 * i), "VALUTA=RUB",
                            "TIME_LIFE=22.12.2026 00:10:25"}
                    .join(us) +
                u'#';
    return text;
}

// The three calls of one poll.
void Poll(TENGL_SERVRIO& service, QString& response)
{
    QString msg;
    int code = 0, all = 0, found = 0;
    const auto key = [&] { service.SOAPHeaders().Send(TAuthHeader{QStringLiteral("SESSIONKEY")}); };
    key();
    service.GetPeriodState(QStringLiteral("ID_SESSION=17\u007FID_MSG=0#"), response, msg, code);
    key();
    service.GetSessionStage(QStringLiteral("ID_SESSION=17#"), response, msg, code);
    key();
    service.GetSaleDemands(QStringLiteral("ID_SESSION=17\u007FFIRST_ROW=1\u007FCOUNT_DEMANDS=60#"), response, all,
                           found, msg, code);
}

// The polls, timed, through a client at `url`; argument 0 drops the kept connection.
void RunPolls(benchmark::State& state, const QString& url, const QString& caFile = {})
{
    TSoapClient client(QLatin1String(ENGL_SERV::Namespace));
    client.SetURL(url);
    if (!caFile.isEmpty())
        client.Settings().CAFile = caFile;
    if (!state.range(0))
        client.Settings().Connection.reset();
    TENGL_SERVRIO service(client);
    QString response;
    for (auto _ : state) {
        Poll(service, response);
        benchmark::DoNotOptimize(response.size());
    }
}

void BM_PollCalls(benchmark::State& state)
{
    fake::TFakeExchange exchange;
    exchange.EditModel([](fake::TFakeModel& m) {
        fake::TTradingAnswer page;
        page.Response = Page();
        page.AllCount = 412;
        page.FindCount = 60;
        m.TradingAnswers.insert(QStringLiteral("GetSaleDemands"), page);
    });
    exchange.Start();
    RunPolls(state, exchange.TradingAddress() + QStringLiteral("/soap/IENGL_SERV"));
    exchange.Stop();
}
BENCHMARK(BM_PollCalls)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PollCallsHttps(benchmark::State& state)
{
    BenchApplication();
    QTemporaryDir dir;
    const QString cert = dir.filePath("cert.pem"), key = dir.filePath("key.pem");
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=bench",
                              "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        state.SkipWithError("openssl could not make a certificate");
        return;
    }
    soap::TSoapMessage m;
    m.Namespace = QLatin1String(ENGL_SERV::Namespace);
    m.Operation = QStringLiteral("GetSaleDemands");
    m.Parts = {TSoapNode::Bool("return", true), TSoapNode::String("Response", Page()), TSoapNode::Int("AllCount", 412),
               TSoapNode::Int("FindCount", 60), TSoapNode::String("ErrMsg", ""), TSoapNode::Int("ErrCode", 0)};
    const std::string reply = soap::WriteReply(m).toStdString();
    httplib::SSLServer server(cert.toLocal8Bit().constData(), key.toLocal8Bit().constData());
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(1u << 30);
    server.Post(R"(.*)", [&](const httplib::Request&, httplib::Response& res) { res.set_content(reply, "text/xml"); });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    RunPolls(state, QStringLiteral("https://127.0.0.1:%1/soap/IENGL_SERV").arg(port), cert);
    server.stop();
    thread.join();
}
BENCHMARK(BM_PollCallsHttps)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
