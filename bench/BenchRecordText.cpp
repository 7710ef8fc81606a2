// Record text of the trading service: reading a page of 60 sale demands as it arrives (inside
// its SOAP reply), beside the reading of before, and building the requests the client sends
// most.
#include "bench/LegacyReading.h"
#include "client/service/ENGL_SERVIntf.h"
#include "client/service/ENGL_SERVRecords.h"
#include "client/demands/SaleDemandsList.h"
#include "platform/Exception.h"
#include "platform/Formats.h"
#include "soap/SoapCodec.h"

#include <benchmark/benchmark.h>

#include <QXmlStreamReader>

#include <algorithm>

namespace {

const QChar D = QChar(0x7F);

// Repeated runs are compared by their medians and their fastest (a loaded machine only adds).
double Fastest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

// One sale demand with the fields the sale-demand list reads, in the order the exchange
// writes them (not the order the list reads them in).
QString DemandRecord(int i)
{
    QString r;
    auto item = [&](const char* name, const QString& value) {
        if (!r.isEmpty())
            r += D;
        r += QLatin1String(name) + u'=' + value;
    };
    item("ID_DEMAND", QString::number(100000 + i));
    item("NUM_LOT", QString::number(i + 1));
    item("NAME_GOOD", QStringLiteral("Услуги по заготовке древесины, квартал %1, выдел %2").arg(10 + i).arg(i % 9));
    item("TYPE_CHOPPING", QStringLiteral("Сплошная рубка"));
    item("NAME_PASSABLE", QStringLiteral("Круглогодичная"));
    item("CUTTING", QStringLiteral("Харвестер и форвардер"));
    item("EXTRACT_DISTANCE", QString::number(300 + 25 * i));
    item("LOT_VALUE", QString::number(1250.5 + i, 'f', 1));
    item("DELIVERY_PERIOD", QStringLiteral(" до 31.12.2024 "));
    item("LOCATION", QStringLiteral(" Северное лесничество, участок %1 ").arg(i));
    item("PRICE", QString::number(152340.75 + 1000 * i, 'f', 2));
    item("VALUTA", QStringLiteral("BYN"));
    item("TIME_LIFE", QStringLiteral("1 00:%1:25").arg(10 + i % 50));
    item("BUY_COUNT", QString::number(i % 4));
    item("SELF_DEMAND", QString::number(i % 3 == 0));
    item("BUYING", QString::number(i % 5 == 0));
    item("BUY_SELF", "0");
    item("ALTER_DEMAND", QString::number(i % 7 == 0));
    item("PR_CORRECT", "0");
    item("OBSERVED_DEMAND", "0");
    return r + u'#';
}

QByteArray SaleDemandsReply(int records)
{
    QString page;
    for (int i = 0; i < records; ++i)
        page += DemandRecord(i);
    soap::TSoapMessage reply;
    reply.Namespace = QLatin1String(ENGL_SERV::Namespace);
    reply.Operation = QStringLiteral("GetSaleDemands");
    reply.Parts = {TSoapNode::Bool("return", true), TSoapNode::String("Response", page),
                   TSoapNode::Int("AllCount", 412), TSoapNode::Int("FindCount", records),
                   TSoapNode::String("ErrMsg", ""), TSoapNode::Int("ErrCode", 0)};
    return soap::WriteReply(reply);
}

// The calls the list makes alike with either reading: its flags and counts, and the cells
// it keeps as they are read.
template <typename TRecord>
qint64 ReadAlikeFields(const TRecord& rec)
{
    qint64 sink = 0;
    sink += rec.IntField(u"ID_DEMAND", -1);
    sink += rec.IntField(u"SELF_DEMAND", 0) > 0;
    sink += rec.IntField(u"BUYING", 0) > 0;
    sink += rec.IntField(u"BUY_SELF", 0) > 0;
    sink += rec.IntField(u"ALTER_DEMAND", 0) > 0;
    sink += rec.IntField(u"OBSERVED_DEMAND", 0) > 0;
    sink += rec.IntField(u"PR_CORRECT", 0) > 0;
    sink += rec.IntField(u"BUY_COUNT", 0);
    sink += rec.Field(u"NUM_LOT").size();
    sink += rec.Field(u"NAME_GOOD").size();
    sink += rec.Field(u"TYPE_CHOPPING").size();
    sink += rec.Field(u"NAME_PASSABLE").size();
    sink += rec.Field(u"CUTTING").size();
    sink += rec.Field(u"EXTRACT_DISTANCE").size();
    sink += rec.Field(u"LOT_VALUE").size();
    return sink;
}

// What the list takes from each record, call for call as SaleDemands::ReadPage reads it
// (names as literals; its formatting of money and times left out): a QString for each cell
// it keeps, views for what it only trims, parses or formats.
qint64 ReadPage(const QString& response, int findCount)
{
    const TResponseText records(response);
    qint64 sink = 0;
    for (int i = 0; i < findCount; ++i) {
        const TRecordFields& rec = records[i];
        sink += ReadAlikeFields(rec);
        sink += rec.FieldView(u"DELIVERY_PERIOD").trimmed().toString().size();
        sink += rec.FieldView(u"LOCATION").trimmed().toString().size();
        sink += rec.FieldView(u"VALUTA").size();
        sink += qint64(rec.FloatField(u"PRICE", 0));
        sink += rec.FieldView(u"TIME_LIFE").size();
    }
    return sink;
}

// The same page as the list read it before, with the reading of before: a QString for
// every text field, trimmed and parsed from there.
qint64 ReadPageBefore(const QString& response, int findCount)
{
    const legacy::TLegacyResponseText records(response);
    qint64 sink = 0;
    for (int i = 0; i < findCount; ++i) {
        const auto& rec = records[i];
        sink += ReadAlikeFields(rec);
        sink += rec.Field(u"DELIVERY_PERIOD").trimmed().size();
        sink += rec.Field(u"LOCATION").trimmed().size();
        sink += rec.Field(u"VALUTA").size();
        sink += qint64(StrToFloatDef(rec.Field(u"PRICE").trimmed(), 0));
        sink += rec.Field(u"TIME_LIFE").size();
    }
    return sink;
}

// The whole page as the list reads it: the SOAP reply, then its record text.
void BM_ReadSaleDemandPage(benchmark::State& state)
{
    const QByteArray body = SaleDemandsReply(60);
    for (auto _ : state) {
        const soap::TSoapMessage reply = soap::ReadReply(body);
        const QString response = reply.Part("Response")->AsString();
        const int findCount = int(reply.Part("FindCount")->AsInt());
        benchmark::DoNotOptimize(ReadPage(response, findCount));
    }
    state.counters["reply_bytes"] = double(body.size());
}
BENCHMARK(BM_ReadSaleDemandPage)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

// The same with the reading of before (QXmlStreamReader, records searched linearly).
void BM_ReadSaleDemandPageBefore(benchmark::State& state)
{
    const QByteArray body = SaleDemandsReply(60);
    for (auto _ : state) {
        const legacy::TReply reply = legacy::ReadReply(body);
        QString response;
        int findCount = 0;
        for (const auto& [name, text] : reply.Parts) {
            if (name == u"Response")
                response = text;
            else if (name == u"FindCount")
                findCount = text.trimmed().toInt();
        }
        benchmark::DoNotOptimize(ReadPageBefore(response, findCount));
    }
}
BENCHMARK(BM_ReadSaleDemandPageBefore)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

// A bare QXmlStreamReader pass over the same bytes: the floor of any reader built on it.
void BM_QXmlStreamReaderPass(benchmark::State& state)
{
    const QByteArray body = SaleDemandsReply(60);
    for (auto _ : state) {
        QXmlStreamReader r(body);
        qint64 tokens = 0;
        while (!r.atEnd()) {
            r.readNext();
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
}
BENCHMARK(BM_QXmlStreamReaderPass)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

// The SOAP reply alone, now and before.
void BM_ReadSaleDemandReply(benchmark::State& state)
{
    const QByteArray body = SaleDemandsReply(60);
    for (auto _ : state)
        benchmark::DoNotOptimize(soap::ReadReply(body).Parts.size());
}
BENCHMARK(BM_ReadSaleDemandReply)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

void BM_ReadSaleDemandReplyBefore(benchmark::State& state)
{
    const QByteArray body = SaleDemandsReply(60);
    for (auto _ : state)
        benchmark::DoNotOptimize(legacy::ReadReply(body).Parts.size());
}
BENCHMARK(BM_ReadSaleDemandReplyBefore)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

// The record text alone, now and before.
void BM_ReadSaleDemandRecords(benchmark::State& state)
{
    const QString response = soap::ReadReply(SaleDemandsReply(60)).Part("Response")->AsString();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadPage(response, 60));
    state.counters["chars"] = double(response.size());
}
BENCHMARK(BM_ReadSaleDemandRecords)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

void BM_ReadSaleDemandRecordsBefore(benchmark::State& state)
{
    const QString response = soap::ReadReply(SaleDemandsReply(60)).Part("Response")->AsString();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadPageBefore(response, 60));
}
BENCHMARK(BM_ReadSaleDemandRecordsBefore)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

// Plain decimal digits read as the reader reads its integer fields.
int PlainDigits(QStringView v)
{
    int r = 0;
    for (QChar c : v)
        r = r * 10 + (c.unicode() - u'0');
    return r;
}

// The list's own share of ReadPage: the same calls with every field found beforehand, so
// only making its QStrings, trimming and parsing remain. No reader can go below it.
void BM_ReadSaleDemandRecordsCallerShare(benchmark::State& state)
{
    const QString response = soap::ReadReply(SaleDemandsReply(60)).Part("Response")->AsString();
    const TResponseText records(response);
    static const char16_t* const names[] = {
        u"ID_DEMAND", u"SELF_DEMAND",      u"BUYING",    u"BUY_SELF",        u"ALTER_DEMAND", u"OBSERVED_DEMAND",
        u"PR_CORRECT", u"BUY_COUNT",       u"NUM_LOT",   u"NAME_GOOD",       u"TYPE_CHOPPING", u"NAME_PASSABLE",
        u"CUTTING",   u"EXTRACT_DISTANCE", u"LOT_VALUE", u"DELIVERY_PERIOD", u"LOCATION",     u"VALUTA",
        u"PRICE",     u"TIME_LIFE"};
    constexpr int PerRecord = int(std::size(names));
    std::vector<QStringView> found;
    for (int i = 0; i < 60; ++i)
        for (const char16_t* name : names)
            found.push_back(TRecordFields(records[i]).FieldView(name));
    for (auto _ : state) {
        qint64 sink = 0;
        for (const QStringView* f = found.data(); f != found.data() + found.size(); f += PerRecord) {
            for (int k = 0; k < 8; ++k)
                sink += PlainDigits(f[k]);
            for (int k = 8; k < 15; ++k)
                sink += f[k].toString().size();
            sink += f[15].trimmed().toString().size();
            sink += f[16].trimmed().toString().size();
            sink += f[17].size();
            sink += qint64(StrToFloatDef(f[18], 0));
            sink += f[19].size();
        }
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(BM_ReadSaleDemandRecordsCallerShare)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

// The list's own reading of the same page (its cells formatted, money and times too).
void BM_SaleDemandsReadPage(benchmark::State& state)
{
    const QString response = soap::ReadReply(SaleDemandsReply(60)).Part("Response")->AsString();
    for (auto _ : state)
        benchmark::DoNotOptimize(SaleDemands::ReadPage(response, 60, 60).size());
}
BENCHMARK(BM_SaleDemandsReadPage)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

// A hostile reply: one start tag with 200 000 attributes (about 2.4 MB), read or refused.
void BM_ReadReplyWithManyAttributes(benchmark::State& state)
{
    QByteArray attributes;
    for (int i = 0; i < 200000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    const QByteArray body =
        "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><m:R xmlns:m=\"urn:x\"><return" +
        attributes + ">7</return></m:R></e:Body></e:Envelope>";
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(soap::ReadReply(body).Parts.size());
        } catch (const Exception&) {
        }
    }
    state.counters["reply_bytes"] = double(body.size());
}
BENCHMARK(BM_ReadReplyWithManyAttributes)->Unit(benchmark::kMillisecond);

// The list's request with two filters set.
void BM_BuildSaleDemandsRequest(benchmark::State& state)
{
    const QString nameFilter = QStringLiteral("квартал 12");
    for (auto _ : state) {
        TRequestText r;
        r.AddInt("ID_SECTION", 2)
            .AddInt("ID_SESSION", 17)
            .Add("NUM_LOT", "12")
            .Add("NAME_GOOD", nameFilter)
            .AddInt("CERTIFICATE", 0)
            .Add("UPDATE", "1")
            .AddInt("CUR_DEMAND", 41)
            .AddInt("COUNT_DEMANDS", 20);
        benchmark::DoNotOptimize(r.Text());
    }
}
BENCHMARK(BM_BuildSaleDemandsRequest)->Unit(benchmark::kMicrosecond);

// A buy demand with three goods rows and the delivery and payment blocks.
void BM_BuildBuyDemandRequest(benchmark::State& state)
{
    const TDateTime from = EncodeDate(2024, 6, 1), to = EncodeDate(2024, 12, 31);
    for (auto _ : state) {
        TRequestText delivery;
        delivery.AddInt("STAT_TERM", 3).AddInt("DELIVERY_METHOD", 2).AddDate("DELIVERY_DATE_BEGIN", from).AddDate(
            "DELIVERY_DATE_END", to);
        TRequestText payment;
        payment.AddInt("PREPAYMENT_CUR", 30).AddInt("PREPAYMENT_TERM_CUR", 1).AddInt("PREPAYMENT_MOMENT_CUR", 2).Add(
            "USL_OPL", QStringLiteral("предоплата 30% в течение 5 банковских дней"));
        TRequestText r;
        r.AddInt("ID_SECTION", 2).AddInt("ID_SESSION", 17).AddInt("ID_DEMAND", 100042).AddInt("ID_NAPRAV", 1);
        for (int n = 1; n <= 3; ++n)
            r.AddInt(TRequestText::Indexed("ID_GOOD", n), 300 + n)
                .AddFloat(TRequestText::Indexed("LOT_VALUE", n), 120.5 * n)
                .AddFloat(TRequestText::Indexed("CUR_PRICE", n), 17.25 + n);
        r.AddFloat("SUM_COST", 152340.75).AddBlock(delivery).AddBlock(payment).AddInt("ID_CLIENT", 9);
        benchmark::DoNotOptimize(r.Text());
    }
}
BENCHMARK(BM_BuildBuyDemandRequest)->Unit(benchmark::kMicrosecond);


} // namespace

BENCHMARK_MAIN();
