// Readers that must stay linear on any reply: one record whose names share their length and
// their first, middle and last characters beside one of the same size whose names spread,
// the detail record of 10 000 goods, the payment dialog and delivery combos at 1 000 and
// 4 000 entries, and a sale page whose reply claims four million records.
#include "bench/BenchApp.h"
#include "client/common/UMainGoods.h"
#include "client/common/UMisc.h"
#include "client/demands/SaleDemandsList.h"
#include "client/demands/UPaymentConditions.h"
#include "client/service/ENGL_SERVRecords.h"

#include <benchmark/benchmark.h>

#include <QComboBox>

namespace {

const QChar D = QChar(0x7F);

// 8191 items of six-letter names: X??M?Z (colliding: one length, one first, middle and last
// letter), or letters that differ everywhere (spread).
QString NamesRecord(bool colliding)
{
    auto letter = [](int v) { return QChar(u'A' + v % 26); };
    QString text;
    for (int i = 0; i < 8191; ++i) {
        const QChar a = letter(i), b = letter(i / 26), c = letter(i / 676);
        const QChar name[6] = {colliding ? QChar(u'X') : a, colliding ? a : b, colliding ? b : c,
                               colliding ? QChar(u'M') : letter(i * 7), colliding ? c : letter(i / 3),
                               colliding ? QChar(u'Z') : letter(i * 11)};
        text += QString(name, 6) + u'=' + QString::number(i) + D;
    }
    return text + u'#';
}

void ReadNamesRecord(benchmark::State& state, bool colliding)
{
    const QString text = NamesRecord(colliding);
    for (auto _ : state) {
        const TResponseText r(text);
        benchmark::DoNotOptimize(r[0].Field(colliding ? u"XZZMLZ" : u"ZZLAAA"));
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void BM_RecordCollidingNames(benchmark::State& state)
{
    ReadNamesRecord(state, true);
}
BENCHMARK(BM_RecordCollidingNames)->Unit(benchmark::kMicrosecond);

void BM_RecordSpreadNames(benchmark::State& state)
{
    ReadNamesRecord(state, false);
}
BENCHMARK(BM_RecordSpreadNames)->Unit(benchmark::kMicrosecond);

// A detail record of 10 000 goods rows, read as the detail panels read it.
void BM_DetailRecord10000Goods(benchmark::State& state)
{
    QString text = QStringLiteral("ID_DEMAND=1") + D + QStringLiteral("NAME_GOOD=Лот") + D;
    for (int n = 1; n <= 10000; ++n) {
        const QString k = QString::number(n);
        text += "NAME_WORK" + k + "=Валка деревьев " + k + D + "ID_GOOD" + k + u'=' + QString::number(300 + n) + D +
                "WOOD" + k + "=сосна" + D + "DISTANCE_HAUL" + k + "=12" + D + "LOT_VALUE" + k + "=1.5" + D +
                "NAME_ED_IZM" + k + "=м3" + D + "START_PRICE" + k + "=10.25" + D + "CUR_PRICE" + k + "=11.5" + D +
                "LIMIT_PRICE" + k + "=20" + D + "ADD_STR_CUTTING" + k + "=участок " + k + D;
    }
    text += u'#';
    for (auto _ : state) {
        const TRecordFields record = TResponseText::ReadSingle(text);
        const QList<RootGoods::TGood> goods = RootGoods::ReadGoods(record);
        if (goods.size() != 10000)
            state.SkipWithError("goods lost");
        benchmark::DoNotOptimize(goods);
    }
}
BENCHMARK(BM_DetailRecord10000Goods)->Unit(benchmark::kMillisecond);

// n moments and n conditions of the prepayment type the dialog opens with.
void BM_PaymentDialogOpen(benchmark::State& state)
{
    BenchApplication();
    const int n = int(state.range(0));
    QStringList moments, conditions;
    for (int i = 1; i <= n; ++i) {
        moments << QString::number(i) << QStringLiteral("момент %1").arg(i) << QString::number(i % 2);
        conditions << QString::number(10000 + i) << "" << "1" << QString::number(n + 1 - i) << "";
    }
    TPayConditionData data;
    data.Prepayment = 100;
    data.PrepaymentPeriod = 5;
    data.PrepaymentMoment = n / 2;
    for (auto _ : state) {
        TFPaymentConditions dialog(nullptr, {}, QStringLiteral("KEY"), QStringList(), moments, conditions, data);
        benchmark::DoNotOptimize(dialog.cbPrepaymentMoment->count());
    }
}
BENCHMARK(BM_PaymentDialogOpen)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// n delivery terms and a demand that lists all their ids, the last first.
void BM_FillDeliveryCombos(benchmark::State& state)
{
    BenchApplication();
    const int n = int(state.range(0));
    ResetMiscListsForTest();
    QString terms;
    QStringList ids;
    for (int i = 0; i < n; ++i) {
        terms += "ID_TERM=" + QString::number(i) + D + "TERM=срок " + QString::number(i) + D + "SIGN_LONGTIME_DEAL=0" +
                 D + "PERIOD=3#";
        ids.prepend(QString::number(i));
    }
    AppendDeliveryTerms(terms);
    const QString termIds = ids.join(u',');
    QComboBox combo;
    for (auto _ : state) {
        FillDeliveryCombos(termIds, &combo);
        benchmark::DoNotOptimize(combo.count());
    }
    ResetMiscListsForTest();
}
BENCHMARK(BM_FillDeliveryCombos)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// 4 MB of "#" claiming as many records, for a page of 20: only the page is read.
void BM_SalePageOfClaimedRecords(benchmark::State& state)
{
    const QString text(4 << 20, u'#');
    for (auto _ : state)
        benchmark::DoNotOptimize(SaleDemands::ReadPage(text, 4 << 20, 20).size());
}
BENCHMARK(BM_SalePageOfClaimedRecords)->Unit(benchmark::kMicrosecond);

} // namespace
