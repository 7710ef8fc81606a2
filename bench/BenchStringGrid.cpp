// The string grid under a list reload: a 60-row page of sale-demand texts written into the
// grid with its rows measured wrapped, against the same page put into a plain QTableWidget
// with resizeRowsToContents(); and a reload that changes nothing.
#include "BenchApp.h"
#include "platform/StringGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace {

// Counts the page's data rows. TStringGrid keeps its headings in row 0, so its last data row is
// Rows; the QTableWidget has a separate header, so its last one is Rows - 1.
constexpr int Rows = 60;
constexpr int Cols = 12;
constexpr int Width = 1280;

using TPage = std::vector<std::array<QString, Cols>>;

QApplication& App()
{
    return BenchApplication();
}

// The order must match the columns MakePage fills and the percentages in Widths(). A shorter list
// would still compile and leave the last titles empty.
const std::array<QString, Cols> Titles = {
    "Сост.", "Лот", "Наименование", "Вид рубки", "Доступность места выполнения работ",
    "Способ разработки лесосеки", "Расстояние вывозки", "Объём", "Срок выполнения услуг",
    "Место выполнения работ", "Стоимость (с учётом НДС)", "Время"};

// A page as the sale-demand list writes it; `variant` changes every text but keeps the shapes.
TPage MakePage(int variant)
{
    static const QString chopping[] = {"Сплошная рубка", "Выборочная рубка", "Проходная рубка ухода за лесом",
                                       "Санитарная рубка"};
    static const QString passable[] = {"Круглогодичная", "Только в зимний период при промерзании грунта",
                                       "Летне-осенний период"};
    static const QString cutting[] = {"Харвестер и форвардер", "Бензопила, трелёвка трактором ТДТ-55",
                                      "Валочно-пакетирующая машина и скиддер"};
    TPage page(Rows);
    for (int i = 0; i < Rows; ++i) {
        // The shift of 7 is no multiple of 3 or 4, so the texts picked by k % 3 and k % 4 change
        // along with the numbers. Row 0 has k = 7 in variant 1 and k = 14 in variant 2, which
        // picks chopping[3] and then chopping[2].
        const int k = i + 7 * variant;
        auto& r = page[size_t(i)];
        // This column stays empty in both variants, so the other eleven carry the changes.
        r[0] = QString();
        r[1] = QString::number(100 + k);
        r[2] = QStringLiteral("Услуги по заготовке древесины, квартал %1, выдел %2").arg(10 + k).arg(k % 9 + 1);
        r[3] = chopping[k % 4];
        r[4] = passable[k % 3];
        r[5] = cutting[(k + 1) % 3];
        r[6] = QString::number(300 + 25 * k);
        r[7] = QString::number(1250.5 + k, 'f', 1);
        r[8] = QStringLiteral("с %1.02.2025 по 30.06.2025").arg(k % 27 + 1, 2, 10, QLatin1Char('0'));
        // k % 27 + 1 stays within 1 to 27, so the date exists in February, and the padding keeps
        // it two digits wide: k = 7 gives 08.02.2025.
        r[9] = QStringLiteral("Северное лесничество, %1 участковое лесничество, квартал %2, выдел %3")
                   .arg(k % 2 ? "Борисовское" : "Заречное")
                   .arg(100 + k)
                   .arg(k % 17);
        r[10] = QStringLiteral("%1 %2,75").arg(152 + k).arg(340 + k % 600, 3, 10, QLatin1Char('0'));
        // The middle number runs from 10 to 59 and so keeps two digits; k = 7 gives "3/00:17:25".
        // BM_StringGridPollReload relies on this text ending in 5.
        r[11] = QStringLiteral("%1/00:%2:25").arg(k % 4).arg(10 + k % 50);
    }
    return page;
}

// Column widths of the sale-demand list at this width.
std::array<int, Cols> Widths()
{
    static const int percent[Cols - 1] = {3, 3, 10, 10, 8, 10, 6, 7, 9, 14, 8};
    std::array<int, Cols> w{};
    int used = 0;
    for (int c = 0; c < Cols - 1; ++c)
        used += w[size_t(c)] = Width * percent[c] / 100;
    // The last column takes what the rounded-down percentages leave, less one pixel per column. At
    // 1280 the first eleven add up to 1123, so it gets 1280 - 1123 - 12 = 145.
    w[Cols - 1] = Width - used - Cols;
    return w;
}

// Used for the grids and the stock table alike, since a different font would wrap the texts
// differently and spoil the comparison. It reads the application's font, so the application has to
// exist first.
QFont GridFont()
{
    QFont f = QApplication::font();
    f.setPixelSize(11);
    f.setBold(true);
    return f;
}

void Fill(TStringGrid& grid, const TPage& page)
{
    // The whole page is written inside one BeginUpdate/EndUpdate pair, so the time of a fill
    // covers the closing EndUpdate as well.
    grid.BeginUpdate();
    // One row more than the page, for the headings in row 0, which a fill leaves as they are.
    grid.SetRowCount(int(page.size()) + 1);
    for (size_t i = 0; i < page.size(); ++i) {
        // The number depends on the row alone, so it is the same for every page and a refill
        // writes equal values here.
        grid.SetObjects(0, int(i) + 1, int(100000 + i));
        for (int c = 0; c < Cols; ++c)
            grid.SetCells(c, int(i) + 1, page[i][size_t(c)]);
    }
    grid.EndUpdate();
}

struct TGridFixture {
    // Must stay declared before Grid: members are constructed in this order, and a widget cannot
    // be created before the application.
    QApplication& Application = App();
    TStringGrid Grid;
    TGridFixture()
    {
        Grid.setFont(GridFont());
        Grid.SetColCount(Cols);
        Grid.SetDefaultRowHeight(18);
        Grid.resize(Width + 4, 700);
        const auto w = Widths();
        for (int c = 0; c < Cols; ++c) {
            Grid.SetColWidths(c, w[size_t(c)]);
            Grid.SetCells(c, 0, Titles[size_t(c)]);
        }
        Grid.show();
        // Handles the events of the first show here, so that they do not fall into the first timed
        // iteration.
        QApplication::processEvents();
    }
};

// Argument 1: the event loop also lays out and paints the page after each fill.
void BM_StringGridFillPage(benchmark::State& state)
{
    TGridFixture f;
    const TPage pages[2] = {MakePage(1), MakePage(2)};
    int n = 0;
    // Taken after the set-up and subtracted below, so measuring done for the headings is not
    // counted as part of a fill.
    const quint64 before = f.Grid.MeasureCount();
    for (auto _ : state) {
        Fill(f.Grid, pages[n++ & 1]); // every text differs from the last fill
        if (state.range(0))
            QApplication::processEvents();
        // Reads the last data row's height inside the timed loop, so work that such a read may set
        // off is timed too, and the result counts as used.
        benchmark::DoNotOptimize(f.Grid.RowHeights(Rows));
    }
    // A plain counter is reported as it stands, so the division by the iterations is done here.
    state.counters["measured/fill"] = double(f.Grid.MeasureCount() - before) / double(state.iterations());
    // Runs after the timed loop: events the fills left behind are handled while the grid still
    // exists, without adding to the result.
    QApplication::processEvents();
}
BENCHMARK(BM_StringGridFillPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_StringGridRefillUnchanged(benchmark::State& state)
{
    TGridFixture f;
    const TPage page = MakePage(1);
    // An untimed first fill, so that every timed one writes texts equal to those already in the
    // grid.
    Fill(f.Grid, page);
    const quint64 before = f.Grid.MeasureCount();
    for (auto _ : state) {
        Fill(f.Grid, page);
        benchmark::DoNotOptimize(f.Grid.RowHeights(Rows));
    }
    state.counters["measured/fill"] = double(f.Grid.MeasureCount() - before) / double(state.iterations());
    QApplication::processEvents();
}
BENCHMARK(BM_StringGridRefillUnchanged)->Unit(benchmark::kMicrosecond);

// A poll's reload of the page it shows: only the countdown column has moved on.
void BM_StringGridPollReload(benchmark::State& state)
{
    TGridFixture f;
    TPage pages[2] = {MakePage(1), MakePage(1)};
    // Swaps the last character, so "3/00:17:25" becomes "3/00:17:24". The other columns stay equal
    // in both pages, which leaves one changed cell per row.
    for (auto& r : pages[1])
        r[11] = r[11].left(r[11].size() - 1) + u'4';
    Fill(f.Grid, pages[0]);
    // Starts at 1 because pages[0] is already in the grid; starting at 0 would make the first
    // timed fill one without changes.
    int n = 1;
    const quint64 before = f.Grid.MeasureCount();
    for (auto _ : state) {
        Fill(f.Grid, pages[n++ & 1]);
        benchmark::DoNotOptimize(f.Grid.RowHeights(Rows));
    }
    state.counters["measured/fill"] = double(f.Grid.MeasureCount() - before) / double(state.iterations());
    QApplication::processEvents();
}
BENCHMARK(BM_StringGridPollReload)->Unit(benchmark::kMicrosecond);

// What one would write first with the stock widget.
void BM_QTableWidgetFillPage(benchmark::State& state)
{
    // The application has to exist before the table below is constructed.
    App();
    QTableWidget table;
    table.setFont(GridFont());
    table.setColumnCount(Cols);
    table.setWordWrap(true);
    table.verticalHeader()->hide();
    QStringList titles;
    for (const QString& t : Titles)
        titles << t;
    table.setHorizontalHeaderLabels(titles);
    const auto w = Widths();
    for (int c = 0; c < Cols; ++c)
        table.setColumnWidth(c, w[size_t(c)]);
    table.resize(Width + 4, 700);
    table.show();
    QApplication::processEvents();
    const TPage pages[2] = {MakePage(1), MakePage(2)};
    int n = 0;
    for (auto _ : state) {
        const TPage& page = pages[n++ & 1];
        table.setRowCount(int(page.size()));
        // The table owns the items and deletes the one it replaces, so nothing leaks, and the
        // allocation and deletion of 720 items are part of the time of each later fill.
        for (size_t i = 0; i < page.size(); ++i)
            for (int c = 0; c < Cols; ++c)
                table.setItem(int(i), c, new QTableWidgetItem(page[i][size_t(c)]));
        // Measures the rows within the timed part, as the counterpart of what Fill has the string
        // grid do.
        table.resizeRowsToContents();
        if (state.range(0))
            QApplication::processEvents();
        benchmark::DoNotOptimize(table.rowHeight(Rows - 1));
    }
    QApplication::processEvents();
}
BENCHMARK(BM_QTableWidgetFillPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// The messages list's first fill: every message since the program started, in one update,
// many of whose rows grow to fit a wrapped text. Argument: the number of messages.
void BM_StringGridFirstFill(benchmark::State& state)
{
    App();
    const int count = int(state.range(0));
    static const QString texts[] = {
        QStringLiteral("Добрый день"),
        QStringLiteral("Прошу подтвердить участие в торговой сессии и проверить условия оплаты по лоту"),
        QStringLiteral("Торги по лоту приостановлены до окончания проверки документов. Повторное начало торгов "
                       "будет объявлено дополнительно всем участникам секции"),
    };
    // Built once before the loop, so making the texts is not timed.
    QList<std::array<QString, 4>> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("Иванов Иван ( ООО Лес %1)").arg(i % 40), QStringLiteral("Маклер"),
                     QStringLiteral("%1:%2").arg(10 + i % 8).arg(i % 60, 2, 10, QLatin1Char('0')), texts[i % 3]});
    for (auto _ : state) {
        // Each iteration needs a new grid, since a second fill of the same one would no longer be
        // a first fill. Building and showing it is kept out of the time.
        state.PauseTiming();
        auto grid = std::make_unique<TStringGrid>();
        grid->setFont(GridFont());
        grid->SetColCount(4);
        grid->SetDefaultRowHeight(18);
        grid->resize(900, 600);
        const int widths[] = {200, 200, 60, 420};
        for (int c = 0; c < 4; ++c)
            grid->SetColWidths(c, widths[c]);
        // Begins with the heading row and one blank row, so the timed SetRowCount grows the grid
        // by count - 1 rows.
        grid->SetRowCount(2);
        grid->show();
        QApplication::processEvents();
        state.ResumeTiming();

        grid->BeginUpdate();
        grid->SetRowCount(count + 1);
        for (int r = 0; r < count; ++r)
            for (int c = 0; c < 4; ++c)
                grid->SetCells(c, r + 1, rows[r][size_t(c)]);
        grid->EndUpdate();
        // With count + 1 rows, index count is the last message. Going there and running the event
        // loop are timed with the fill.
        grid->SetRow(count);
        QApplication::processEvents();
        benchmark::DoNotOptimize(grid->RowHeights(count));

        state.PauseTiming();
        // Destroys the grid while the clock is stopped, as freeing up to 30000 rows would
        // otherwise be counted. Timing must be resumed afterwards, because the next iteration
        // begins by pausing it.
        grid.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StringGridFirstFill)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace
