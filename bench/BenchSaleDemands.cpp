// One poll's reload of the sale-demand list: a 60-record response read, written into the
// list's grid with its marks and its rows measured wrapped, on the main window offscreen;
// against the same response put into a plain QTableWidget with resizeRowsToContents().
#include "BenchApp.h"
#include "client/service/ENGL_SERVRecords.h"
#include "client/demands/SaleDemandsList.h"
#include "client/window/UMain.h"
#include "client/demands/UMainSaleDemands.h"
#include "client/common/UMisc.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int Records = 60;

// A page as the exchange sends it. `seconds` moves every lot's remaining time (what changes
// between two polls); `variant` changes every text.
QString Response(int variant, int seconds)
{
    static const char* const chopping[] = {"Сплошная рубка", "Выборочная рубка", "Проходная рубка ухода за лесом",
                                           "Санитарная рубка"};
    static const char* const passable[] = {"Круглогодичная", "Только в зимний период при промерзании грунта",
                                           "Летне-осенний период"};
    static const char* const cutting[] = {"Харвестер и форвардер", "Бензопила, трелёвка трактором ТДТ-55",
                                          "Валочно-пакетирующая машина и скиддер"};
    const QChar us(0x7F);
    QString text;
    for (int i = 0; i < Records; ++i) {
        const int k = i + 7 * variant;
        const int left = 3600 - 37 * i - seconds;
        const QStringList items = {
            QString("ID_DEMAND=%1").arg(7001 + k),
            QString("NUM_LOT=%1").arg(101 + k),
            QString("NAME_GOOD=Услуги по заготовке древесины, квартал %1, выдел %2").arg(10 + k).arg(k % 9 + 1),
            QString("TYPE_CHOPPING=") + chopping[k % 4],
            QString("NAME_PASSABLE=") + passable[k % 3],
            QString("CUTTING=") + cutting[(k + 1) % 3],
            QString("EXTRACT_DISTANCE=%1").arg(300 + 25 * (k % 12)),
            QString("LOT_VALUE=%1").arg(850 + 37 * k),
            QString("DELIVERY_PERIOD=с %1.02.2027 по 30.06.2027").arg(k % 27 + 1, 2, 10, QChar('0')),
            QString("LOCATION=Северное лесничество, %1 участковое лесничество, квартал %2")
                .arg(k % 2 ? "Борисовское" : "Заречное")
                .arg(10 + k),
            QString("PRICE=%1.75").arg(152340 + 1000 * k),
            "VALUTA=RUB",
            QString("TIME_LIFE=22.12.2026 %1:%2:%3")
                .arg(left / 3600, 2, 10, QChar('0'))
                .arg(left / 60 % 60, 2, 10, QChar('0'))
                .arg(left % 60, 2, 10, QChar('0')),
            QString("BUY_COUNT=%1").arg(k % 4),
            QString("SELF_DEMAND=%1").arg(k % 5 == 0),
            QString("BUYING=%1").arg(k % 3 != 0),
            QString("BUY_SELF=%1").arg(k % 7 == 1),
            QString("ALTER_DEMAND=%1").arg(k % 8 == 1),
            QString("PR_CORRECT=%1").arg(k % 7 == 4),
            QString("OBSERVED_DEMAND=%1").arg(k % 5 == 3),
        };
        text += items.join(us) + u'#';
    }
    return text;
}

struct TWindow {
    QApplication& Application = BenchApplication();
    TFMain Main;
    TSaleDemandsArea& Area = *Main.SaleDemands;
    TWindow()
    {
        ResetMiscListsForTest();
        const QChar us(0x7F);
        AppendCurrencies(QStringLiteral("CODE_VAL=643") + us + "VAL_NAME_ENG=RUB" + us + "PRECISION=2" + us +
                         "IS_NATIONAL_CURRENCY=1" + us + "IS_PREFFERED=1#");
        for (QTimer* t : Main.findChildren<QTimer*>())
            t->stop();
        Main.Session.PageSize = 60;
        Main.resize(1280, 900);
        Main.show();
        QApplication::processEvents();
    }
};

// The poll: every lot's time has moved on one poll interval; nothing else changed.
void BM_SaleDemandsPollReload(benchmark::State& state)
{
    TWindow w;
    const QString pages[2] = {Response(1, 0), Response(1, 15)};
    w.Area.ApplyPage(pages[0], 470, Records, Records);
    const quint64 before = w.Area.sgSaleDemands->MeasureCount();
    int n = 1;
    for (auto _ : state) {
        w.Area.ApplyPage(pages[n++ & 1], 470, Records, Records);
        benchmark::DoNotOptimize(w.Area.sgSaleDemands->RowHeights(Records));
    }
    state.counters["measured/reload"] =
        double(w.Area.sgSaleDemands->MeasureCount() - before) / double(state.iterations());
}
BENCHMARK(BM_SaleDemandsPollReload)->Unit(benchmark::kMicrosecond);

// A reload that changes nothing re-measures no row.
void BM_SaleDemandsReloadUnchanged(benchmark::State& state)
{
    TWindow w;
    const QString page = Response(1, 0);
    w.Area.ApplyPage(page, 470, Records, Records);
    const quint64 before = w.Area.sgSaleDemands->MeasureCount();
    for (auto _ : state) {
        w.Area.ApplyPage(page, 470, Records, Records);
        benchmark::DoNotOptimize(w.Area.sgSaleDemands->RowHeights(Records));
    }
    state.counters["measured/reload"] =
        double(w.Area.sgSaleDemands->MeasureCount() - before) / double(state.iterations());
}
BENCHMARK(BM_SaleDemandsReloadUnchanged)->Unit(benchmark::kMicrosecond);

// Another page: every text differs from the last one.
void BM_SaleDemandsNewPage(benchmark::State& state)
{
    TWindow w;
    const QString pages[2] = {Response(1, 0), Response(2, 0)};
    int n = 0;
    for (auto _ : state) {
        w.Area.ApplyPage(pages[n++ & 1], 470, Records, Records);
        benchmark::DoNotOptimize(w.Area.sgSaleDemands->RowHeights(Records));
    }
}
BENCHMARK(BM_SaleDemandsNewPage)->Unit(benchmark::kMicrosecond);

// The same poll as a Qt programmer would write it first: the response read, every cell a new
// item, the rows fitted by the view.
void BM_QTableWidgetSalePollReload(benchmark::State& state)
{
    TWindow w;   // the same currencies and fonts
    QTableWidget table;
    table.setFont(w.Area.sgSaleDemands->font());
    table.setColumnCount(SaleDemands::ColCount);
    table.setWordWrap(true);
    table.verticalHeader()->hide();
    QStringList titles;
    for (int c = 0; c < SaleDemands::ColCount; ++c) {
        titles << w.Area.sgSaleDemands->Cells(c, 0);
        table.setColumnWidth(c, w.Area.sgSaleDemands->ColWidths(c));
    }
    table.setHorizontalHeaderLabels(titles);
    table.resize(w.Area.sgSaleDemands->size());
    table.show();
    QApplication::processEvents();
    const QString pages[2] = {Response(1, 0), Response(1, 15)};
    int n = 0;
    for (auto _ : state) {
        const QList<SaleDemands::TPageRow> rows = SaleDemands::ReadPage(pages[n++ & 1], Records, Records);
        table.setRowCount(int(rows.size()));
        for (int i = 0; i < rows.size(); ++i)
            for (int c = 0; c < SaleDemands::ColCount; ++c)
                table.setItem(i, c, new QTableWidgetItem(rows[i].Cells[size_t(c)]));
        table.resizeRowsToContents();
        benchmark::DoNotOptimize(table.rowHeight(Records - 1));
    }
}
BENCHMARK(BM_QTableWidgetSalePollReload)->Unit(benchmark::kMicrosecond);

} // namespace
