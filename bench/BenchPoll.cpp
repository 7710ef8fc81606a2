// One poll's calls to the trading service against the fake exchange on loopback: the
// period state, the session stage and a 60-record page of sale demands. Argument 1: the
// client keeps its connection between calls (as the program does); 0: every call opens
// and closes a connection of its own.
#include "client/service/ENGL_SERVIntf.h"
#include "fakes/exchange/FakeExchange.h"
#include "soap/SoapClient.h"

#include <benchmark/benchmark.h>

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
    TSoapClient client(QLatin1String(ENGL_SERV::Namespace));
    client.SetURL(exchange.TradingAddress() + QStringLiteral("/soap/IENGL_SERV"));
    if (!state.range(0))
        client.Settings().Connection.reset();
    TENGL_SERVRIO service(client);
    QString response, msg;
    int code = 0, all = 0, found = 0;
    const auto key = [&] { service.SOAPHeaders().Send(TAuthHeader{QStringLiteral("SESSIONKEY")}); };
    for (auto _ : state) {
        key();
        service.GetPeriodState(QStringLiteral("ID_SESSION=17\u007FID_MSG=0#"), response, msg, code);
        key();
        service.GetSessionStage(QStringLiteral("ID_SESSION=17#"), response, msg, code);
        key();
        service.GetSaleDemands(QStringLiteral("ID_SESSION=17\u007FFIRST_ROW=1\u007FCOUNT_DEMANDS=60#"), response, all,
                               found, msg, code);
        benchmark::DoNotOptimize(response.size());
    }
    exchange.Stop();
}
BENCHMARK(BM_PollCalls)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
