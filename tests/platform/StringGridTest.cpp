// The string grid driven as the lists drive it: through its cells and row count from the
// program, and through real mouse and key events on the widget, shown offscreen.
#include "platform/StringGrid.h"

#include "platform/Colors.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Drives a TStringGrid of 4 columns and 6 rows through program calls and simulated mouse and key
// events, and compares what its handlers report with expected lines. SetUp fills and shows the
// grid before it installs the logging handlers, so a test body starts with an empty Log and row 1
// current. The select handler notes the target cell, the origin of the move and the row still
// current; the click handler notes the row after the move, so the order in Log shows how a move
// proceeds. Painting tests compare pixels of a grabbed image, and the last test builds a grid of
// its own.
struct GridFixture : ::testing::Test {
    TStringGrid Grid;
    std::vector<std::string> Log;
    bool Refuse = false;

    void SetUp() override
    {
        // A pixel size keeps text heights independent of the screen's DPI, so that one line still
        // fits the default row height of 18 that later tests compare with.
        QFont f = Grid.font();
        f.setPixelSize(11);
        f.setBold(true);
        Grid.setFont(f);
        Grid.SetColCount(4);
        Grid.SetRowCount(6);
        Grid.SetDefaultRowHeight(18);
        for (int c = 0; c < 4; ++c) {
            Grid.SetColWidths(c, 80);
            Grid.SetCells(c, 0, QStringLiteral("Т%1").arg(c));
        }
        // Data texts go into column 1 alone, "строка 1" to "строка 5"; the other data cells stay
        // empty until a test fills them.
        for (int r = 1; r < 6; ++r)
            Grid.SetCells(1, r, QStringLiteral("строка %1").arg(r));
        Grid.resize(360, 300);
        Grid.show();
        // Handles the pending show and layout events, so that cell rectangles and click positions
        // are real before a test uses them.
        QApplication::processEvents();
        Grid.OnSelectCell = [this](int c, int r, bool& can, TGridSelectOrigin o) {
            const char* origin = o == TGridSelectOrigin::User ? "user" : o == TGridSelectOrigin::Program ? "program" : "rowcount";
            Log.push_back("select " + std::to_string(c) + "," + std::to_string(r) + " " + origin + " (row " +
                          std::to_string(Grid.Row()) + ")");
            // The entry is already in Log when the move is refused, so a refused move leaves a
            // select line with no click line after it.
            if (Refuse)
                can = false;
        };
        Grid.OnClick = [this] { Log.push_back("click row " + std::to_string(Grid.Row())); };
    }

    // CellRect counts from the grid's own corner, but events sent to the viewport count from the
    // viewport's. With a cell centre at (100, 60) and the viewport at (1, 20), for example, the
    // click goes to (99, 40).
    QPoint InViewport(int col, int row) const
    {
        return Grid.CellRect(col, row).center() - Grid.viewport()->geometry().topLeft();
    }
};

using Lines = std::vector<std::string>;

TEST_F(GridFixture, CellsAndObjectsOutliveASmallerRowCount)
{
    Grid.SetObjects(0, 4, 4711);
    Grid.SetObjects(0, 5, -1);
    // Rows 3 to 5 leave the grid here, but their texts and numbers must stay stored for the checks
    // below.
    Grid.SetRowCount(3);
    EXPECT_EQ(Grid.RowCount(), 3);
    // The model leaves out the title row: 3 grid rows are 2 model rows, and model row 3, read
    // further down, is grid row 4.
    EXPECT_EQ(Grid.model()->rowCount(), 2);
    // Still addressable beyond the count, as the goods fills rely on.
    EXPECT_EQ(Grid.Cells(1, 4), "строка 4");
    Grid.SetCells(2, 5, "позже");
    Grid.SetRowCount(6);
    EXPECT_EQ(Grid.Cells(1, 4), "строка 4");
    EXPECT_EQ(Grid.Cells(2, 5), "позже");
    EXPECT_EQ(Grid.Objects(0, 4), 4711);
    EXPECT_EQ(Grid.Objects(0, 5), -1);
    EXPECT_EQ(Grid.Objects(3, 3), 0); // "nothing"
    EXPECT_EQ(Grid.model()->data(Grid.model()->index(3, 1)).toString(), "строка 4");

    Grid.ClearRow(4);
    EXPECT_EQ(Grid.Cells(1, 4), "");
    EXPECT_EQ(Grid.Objects(0, 4), 0);

    // Bad addresses neither crash nor write.
    Grid.SetCells(-1, 2, "x");
    Grid.SetCells(2, -5, "x");
    // The limits are themselves outside the range: valid rows end at MaxRows - 1 and valid columns
    // at MaxCols - 1. Reading there gives an empty text or 0.
    Grid.SetCells(2, TStringGrid::MaxRows, "x");
    Grid.SetObjects(TStringGrid::MaxCols, 1, 9);
    EXPECT_EQ(Grid.Cells(-1, 2), "");
    EXPECT_EQ(Grid.Cells(2, TStringGrid::MaxRows), "");
    EXPECT_EQ(Grid.Objects(TStringGrid::MaxCols, 1), 0);
    Grid.SetRowCount(0);
    EXPECT_EQ(Grid.RowCount(), 2); // the title row and one data row at least
}

TEST_F(GridFixture, ProgramMovesSelectThenClick)
{
    Grid.SetRow(3);
    EXPECT_EQ(Log, (Lines{"select 0,3 program (row 1)", "click row 3"}));
    EXPECT_EQ(Grid.Row(), 3);

    Log.clear();
    Grid.SetRow(3); // the same row
    Grid.SetRow(0); // the title row
    // Six rows are numbered 0 to 5, so 6 is the first number outside.
    Grid.SetRow(6); // beyond the rows
    EXPECT_TRUE(Log.empty());

    Refuse = true;
    // The handler is asked and says no, so the select line stands alone and row 3 stays current.
    Grid.SetRow(2);
    EXPECT_EQ(Log, (Lines{"select 0,2 program (row 3)"}));
    EXPECT_EQ(Grid.Row(), 3);
}

TEST_F(GridFixture, ARowCountThatLeavesTheCurrentRowOutsideMovesItToTheLastRowWithoutClick)
{
    Grid.SetRow(5);
    Log.clear();
    Refuse = true; // the old row is gone: the move is not the handler's to refuse
    // Rows 0 to 2 remain, so current row 5 is forced to 2. The handler is told with the origin
    // "rowcount" while Row() is still 5, and no click follows.
    Grid.SetRowCount(3);
    EXPECT_EQ(Log, (Lines{"select 0,2 rowcount (row 5)"}));
    EXPECT_EQ(Grid.Row(), 2);

    Log.clear();
    // Two rows leave row 1 as the one data row, so the current row goes from 2 to 1; growing to 5
    // afterwards must add no line to Log.
    Grid.SetRowCount(2);
    Grid.SetRowCount(5); // growing moves nothing
    EXPECT_EQ(Log, (Lines{"select 0,1 rowcount (row 2)"}));
    EXPECT_EQ(Grid.Row(), 1);
}

TEST_F(GridFixture, AHandlerThatMovesTheRowDuringTheForcedMoveKeepsItsRow)
{
    Grid.SetRow(5);
    // SetRow runs nested inside SetRowCount, before the forced move to row 3 is finished, and the
    // outer call must not then overwrite row 1 with 3. The test of the origin is needed because
    // the nested SetRow calls this handler again with the origin Program, which would otherwise
    // recurse.
    Grid.OnSelectCell = [this](int, int, bool&, TGridSelectOrigin o) {
        if (o == TGridSelectOrigin::RowCount)
            Grid.SetRow(1);
    };
    Grid.SetRowCount(4);
    EXPECT_EQ(Grid.Row(), 1);
}

TEST_F(GridFixture, UserClicksSelectThenClickAndPressOnTheCurrentRowAgain)
{
    std::vector<std::string> downs;
    // Written as button:column,row with Qt's numbers for the buttons, 1 for left and 2 for right.
    Grid.OnMouseDown = [&](Qt::MouseButton b, Qt::KeyboardModifiers, int c, int r) {
        downs.push_back(std::to_string(int(b)) + ":" + std::to_string(c) + "," + std::to_string(r));
    };
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, InViewport(2, 4));
    EXPECT_EQ(Log, (Lines{"select 2,4 user (row 1)", "click row 4"}));
    EXPECT_EQ(Grid.Row(), 4);
    EXPECT_EQ(Grid.Col(), 0); // whole-row selection keeps the column at 0

    Log.clear();
    // A user's press on the current row is reported again in full, unlike SetRow with the current
    // row, which is silent.
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, InViewport(1, 4));
    EXPECT_EQ(Log, (Lines{"select 1,4 user (row 4)", "click row 4"}));

    Log.clear();
    Refuse = true;
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, InViewport(1, 2));
    EXPECT_EQ(Log, (Lines{"select 1,2 user (row 4)"}));
    EXPECT_EQ(Grid.Row(), 4);

    // The title row and the right button report the press but select nothing.
    Log.clear();
    // The same shift as in InViewport, but from the grid to its header, because title cells belong
    // to the header widget and not to the viewport.
    const QPoint title = Grid.CellRect(3, 0).center() - Grid.horizontalHeader()->geometry().topLeft();
    QTest::mouseClick(Grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, title);
    QTest::mouseClick(Grid.viewport(), Qt::RightButton, {}, InViewport(0, 2));
    EXPECT_TRUE(Log.empty());
    // Presses are reported apart from selection: the refused press on (1,2), the title press and
    // the right button are all in the list.
    EXPECT_EQ(downs, (Lines{"1:2,4", "1:1,4", "1:1,2", "1:3,0", "2:0,2"}));
}

TEST_F(GridFixture, KeysReachTheHandlerBeforeTheGridMoves)
{
    std::vector<int> keys;
    Grid.OnKeyDown = [&](int& key, Qt::KeyboardModifiers) {
        keys.push_back(key);
        // Traced for PageDown on row 5 of 6: the new count of 4 forces row 3 (a rowcount line),
        // SetRow(1) adds a program select and a click, and then the grid handles the key itself
        // from row 1 and ends on row 3 as a user move.
        if (key == Qt::Key_PageDown && Grid.Row() == Grid.RowCount() - 1) {
            // As a list turning its page: a new, shorter page, then the grid moves as usual.
            Grid.SetRowCount(4);
            Grid.SetRow(1);
        }
        // The key comes by reference, so the grid sees the 0 once the handler returns. Log must
        // show no move for F2.
        if (key == Qt::Key_F2)
            key = 0;
    };
    Grid.setFocus();
    QTest::keyClick(&Grid, Qt::Key_Down);
    EXPECT_EQ(Log, (Lines{"select 0,2 user (row 1)", "click row 2"}));

    Log.clear();
    QTest::keyClick(&Grid, Qt::Key_End);
    QTest::keyClick(&Grid, Qt::Key_Down); // already on the last row: no event
    EXPECT_EQ(Log, (Lines{"select 0,5 user (row 2)", "click row 5"}));

    Log.clear();
    QTest::keyClick(&Grid, Qt::Key_PageDown);
    EXPECT_EQ(Grid.RowCount(), 4);
    EXPECT_EQ(Log, (Lines{"select 0,3 rowcount (row 5)", "select 0,1 program (row 3)", "click row 1",
                          "select 0,3 user (row 1)", "click row 3"}));

    Log.clear();
    QTest::keyClick(&Grid, Qt::Key_Home);
    QTest::keyClick(&Grid, Qt::Key_Up); // the title row is not a row to move to
    QTest::keyClick(&Grid, Qt::Key_F2);
    EXPECT_EQ(Log, (Lines{"select 0,1 user (row 3)", "click row 1"}));
    // The handler gets the keys that move nothing as well: the second Down on the last row, Up on
    // row 1 and F2.
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Down, Qt::Key_End, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Home,
                                      Qt::Key_Up, Qt::Key_F2}));
}

TEST_F(GridFixture, AThrowingHandlerNeverLeavesTheEventLoop)
{
    // Qt does not support exceptions passing through its event handling, so the grid has to stop
    // them for moves a user starts.
    Grid.OnSelectCell = [](int, int, bool&, TGridSelectOrigin) { throw std::runtime_error("handler failed"); };
    Grid.OnKeyDown = [](int&, Qt::KeyboardModifiers) { throw std::runtime_error("key failed"); };
    // An int is not a std::exception, so a catch clause for that type alone would let this one
    // through.
    Grid.OnDblClick = [] { throw 42; };
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, InViewport(1, 3));
    QTest::keyClick(&Grid, Qt::Key_Down);
    QTest::mouseDClick(Grid.viewport(), Qt::LeftButton, {}, InViewport(1, 3));
    // The select handler threw before the row changed, so neither the click nor the Down key moved
    // it.
    EXPECT_EQ(Grid.Row(), 1);
    // A move the program started reports the failure to the program.
    EXPECT_THROW(Grid.SetRow(2), std::runtime_error);
    EXPECT_EQ(Grid.Row(), 1);
}

TEST_F(GridFixture, RowsGrowToTheirWrappedTextsAndShrinkWhenTheTextsDo)
{
    const int line = QFontMetrics(Grid.font()).height();
    const QString threeLines = QStringLiteral("Валочно-пакетирующая машина и скиддер на участке");
    Grid.SetColWidths(2, 90);
    Grid.SetCells(2, 3, threeLines);
    const int grown = Grid.RowHeights(3);
    EXPECT_GT(grown, 2 * line);
    // The view counts rows without the title row, hence 3 - 1. RowHeights leaves out the one pixel
    // of grid line that rowHeight includes.
    EXPECT_EQ(Grid.rowHeight(3 - 1), grown + 1); // the view's row includes the grid line

    // A wider column needs fewer lines; a hidden column none; the row follows.
    Grid.SetColWidths(2, 400);
    // The text now fits on one line, and the default height of 18 is the lower bound for a fitted
    // row.
    EXPECT_EQ(Grid.RowHeights(3), 18);
    Grid.SetColWidths(2, 90);
    EXPECT_EQ(Grid.RowHeights(3), grown);
    // Width 0 hides the column, and its text no longer counts towards the row height.
    Grid.SetColWidths(2, 0);
    EXPECT_EQ(Grid.RowHeights(3), 18);
    EXPECT_TRUE(Grid.horizontalHeader()->isSectionHidden(2));
    Grid.SetColWidths(2, 90);

    // The extra pixels and the measuring inset of the goods grids.
    Grid.SetRowFitExtra(3);
    // The extra starts at 1, the value put back on the next step, so 3 makes the row 2 pixels
    // higher.
    EXPECT_EQ(Grid.RowHeights(3), grown + 2);
    Grid.SetRowFitExtra(1);

    // A title wraps and grows the title row the same way.
    Grid.SetCells(3, 0, QStringLiteral("Доступность места выполнения работ"));
    EXPECT_GT(Grid.RowHeights(0), 2 * line);
    QApplication::processEvents();
    EXPECT_EQ(Grid.horizontalHeader()->height(), Grid.RowHeights(0) + 1);

    // Shorter text, shorter row; a row that comes back keeps its fitted height.
    Grid.SetCells(2, 3, "коротко");
    EXPECT_EQ(Grid.RowHeights(3), 18);
    Grid.SetCells(2, 5, threeLines);
    // Row 5 is outside the count for a moment. Its text is unchanged when it returns, and so must
    // be its fitted height.
    Grid.SetRowCount(3);
    Grid.SetRowCount(6);
    EXPECT_EQ(Grid.rowHeight(5 - 1), grown + 1);
}

// The messages list writes every row in one update: each row gets its height, and the view
// lays out and scrolls by them.
TEST_F(GridFixture, AFillOfManyRowsSetsEveryHeightAndTheViewFollows)
{
    const QString threeLines = QStringLiteral("Валочно-пакетирующая машина и скиддер на участке");
    const int rows = 400;
    Grid.SetColWidths(2, 90);
    Grid.BeginUpdate();
    Grid.SetRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r)
        Grid.SetCells(2, r, r % 3 ? QStringLiteral("коротко") : threeLines);
    Grid.EndUpdate();

    const int grown = Grid.RowHeights(3);
    EXPECT_GT(grown, 18);
    int total = 0;
    for (int r = 1; r <= rows; ++r) {
        ASSERT_EQ(Grid.RowHeights(r), r % 3 ? 18 : grown) << "row " << r;
        ASSERT_EQ(Grid.rowHeight(r - 1), Grid.RowHeights(r) + 1) << "row " << r;
        total += Grid.RowHeights(r) + 1;
    }
    EXPECT_EQ(Grid.verticalHeader()->length(), total);
    EXPECT_TRUE(Grid.verticalHeader()->updatesEnabled());

    QApplication::processEvents();
    Grid.SetRow(rows);
    QApplication::processEvents();
    EXPECT_GT(Grid.verticalScrollBar()->maximum(), 0);
    const QRect last = Grid.CellRect(2, rows).translated(-Grid.viewport()->geometry().topLeft());
    EXPECT_TRUE(Grid.viewport()->rect().contains(last)) << "the last row is scrolled into view";
}

TEST_F(GridFixture, WhereTextsBreak)
{
    const QFontMetrics fm(Grid.font());
    Grid.SetDefaultRowHeight(1); // every measured height shows
    // Turns a row height back into a number of lines. A row is 1 extra pixel, one font height for
    // the first line and one line spacing for each further line: with height 13 and spacing 14, a
    // row of 42 gives (42 - 1 - 13) / 14 + 1 = 3. Column 1 is emptied so that column 2 alone
    // decides the height.
    auto linesOf = [&](const QString& text, int width) {
        Grid.SetColWidths(2, width);
        Grid.SetCells(2, 2, text);
        Grid.SetCells(1, 2, "");
        return (Grid.RowHeights(2) - 1 - fm.height()) / fm.lineSpacing() + 1;
    };
    struct Case {
        const char* text;
        const char* fits; // the widest piece that must fit on a line
        int lines;
    };
    // The case with two kinds of line end expects 3 lines, so a carriage return followed by a line
    // feed counts as one break.
    const Case cases[] = {
        {"один два", "один два", 1},
        {"один два три", "один два", 2},
        {"Валочно-пакетирующая", "Валочно-", 2},  // after a hyphen between letters
        {"Сроки 2024-2025", "Сроки 20", 2},       // not inside a number
        {"Сверхдлинноесловобезпробелов", "Сверх", 1}, // a long word stays whole
        {"одна\nдве\r\nтри", "одна", 3},
        {"  с отступом", "  с отступом", 1},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // The column is one pixel wider than the piece that must fit. For "один два три" that is
        // the width of "один два" plus 1, so the third word goes to a second line.
        EXPECT_EQ(linesOf(text, fm.horizontalAdvance(QString::fromUtf8(c.fits)) + 1), c.lines) << c.text;
    }
}

TEST_F(GridFixture, MeasuresOnlyChangedTextsAndNeverWhilePainting)
{
    Grid.SetColWidths(2, 200);
    // Writes 5 rows of 4 cells, 20 texts, inside one update. The same tail gives the same texts,
    // and another tail changes all 20, which is where the 20 below comes from.
    auto fill = [&](const QString& tail) {
        Grid.BeginUpdate();
        for (int r = 1; r < 6; ++r)
            for (int c = 0; c < 4; ++c)
                Grid.SetCells(c, r, QStringLiteral("%1.%2 ").arg(c).arg(r) + tail);
        Grid.EndUpdate();
    };
    fill("один");
    const quint64 after = Grid.MeasureCount();
    fill("один");
    EXPECT_EQ(Grid.MeasureCount(), after);
    // Grabbing paints the whole grid, so an unchanged count afterwards shows that painting
    // measured nothing.
    Grid.grab();
    EXPECT_EQ(Grid.MeasureCount(), after);
    fill("два");
    EXPECT_EQ(Grid.MeasureCount(), after + 20);

    // Inside an update nothing is measured until it ends.
    Grid.BeginUpdate();
    Grid.SetCells(2, 1, QStringLiteral("длинный текст, которому нужно несколько строк"));
    EXPECT_EQ(Grid.MeasureCount(), after + 20);
    // The row keeps its old height until EndUpdate, so code that reads heights inside an update
    // gets the earlier value.
    EXPECT_EQ(Grid.RowHeights(1), 18);
    Grid.EndUpdate();
    EXPECT_EQ(Grid.MeasureCount(), after + 21);
    EXPECT_GT(Grid.RowHeights(1), 18);
}

QColor Pixel(const QImage& img, QPoint p)
{
    return img.pixelColor(p);
}

// Looks for an exact match, so half-covered edge pixels of smoothed letters do not count. QRect's
// right() and bottom() are the last pixels inside, hence the <= in both loops; an empty rectangle
// gives false.
bool HasColor(const QImage& img, const QRect& r, const QColor& c)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixelColor(x, y) == c)
                return true;
    return false;
}

TEST_F(GridFixture, PaintsTitlesSelectionAndTheOwnersColours)
{
    Grid.SetColor(0xD4D4D4);
    // Changes the canvas colours for one data cell and leaves the drawing to DefaultDrawCell,
    // which has to be called for the other cells too, or they would stay undrawn.
    Grid.OnDrawCell = [this](TGridCanvas& canvas, int c, int r, const QRect& rect, TGridDrawState s) {
        if (!s.Fixed && r == 2 && c == 1) {
            canvas.SetBrushColor(0xEEEEEE);
            canvas.SetFontColor(0x1C772E);
        }
        Grid.DefaultDrawCell(canvas, c, r, rect, s);
    };
    // Both cells get the same text, so a difference between them in the image comes from the
    // colours set in the handler.
    Grid.SetCells(1, 2, QStringLiteral("ЖЖЖЖЖЖ"));
    Grid.SetCells(2, 2, QStringLiteral("ЖЖЖЖЖЖ"));
    Grid.SetRow(4);
    // Cell rectangles can index this image directly as long as the device pixel ratio is 1.
    const QImage img = Grid.grab().toImage();
    auto at = [&](int c, int r, int dx, int dy) { return Grid.CellRect(c, r).topLeft() + QPoint(dx, dy); };

    EXPECT_EQ(Pixel(img, at(0, 0, 1, 1)), BGRToColor(0x696969));
    EXPECT_TRUE(HasColor(img, Grid.CellRect(1, 0), BGRToColor(0x73D8F9)));
    EXPECT_EQ(Pixel(img, at(1, 2, 70, 15)), BGRToColor(0xEEEEEE));
    EXPECT_TRUE(HasColor(img, Grid.CellRect(1, 2), BGRToColor(0x1C772E)));
    // The owner's colours stay in their cell.
    EXPECT_EQ(Pixel(img, at(2, 2, 70, 15)), BGRToColor(0xD4D4D4));
    EXPECT_TRUE(HasColor(img, Grid.CellRect(2, 2), BGRToColor(0x363636)));
    EXPECT_FALSE(HasColor(img, Grid.CellRect(2, 2), BGRToColor(0x1C772E)));
    // The selected row in every column; each cell also covers its grid lines.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(Pixel(img, at(c, 4, 75, 16)), BGRToColor(Grid.SelectedColor())) << c;
    // An offset of -1 steps out of the cell rectangle onto the grid line, which must carry the
    // cell's own background.
    EXPECT_EQ(Pixel(img, at(1, 2, -1, 5)), BGRToColor(0xEEEEEE));  // the line left of (1,2)
    EXPECT_EQ(Pixel(img, at(1, 2, -1, -1)), BGRToColor(0xEEEEEE)); // and the corner above it
}

TEST_F(GridFixture, WrappedTextIsPaintedOnTheLinesItWasMeasuredFor)
{
    Grid.SetColWidths(2, 90);
    Grid.SetColTextFlags(2, Qt::AlignHCenter | Qt::TextWordWrap, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    Grid.SetFontColor(0x000000);
    const QString text = QStringLiteral("Северное лесничество, Борисовское участковое, квартал 112");
    Grid.SetCells(2, 2, text);
    // Read after the text is set, because the row has grown by then and the rectangle with it.
    const QRect cell = Grid.CellRect(2, 2);
    const int line = QFontMetrics(Grid.font()).lineSpacing();
    // The same arithmetic as in WhereTextsBreak.
    const int lines = (Grid.RowHeights(2) - 1 - QFontMetrics(Grid.font()).height()) / line + 1;
    ASSERT_GE(lines, 3);
    const QImage img = Grid.grab().toImage();
    // Every measured line carries text, the last one too (nothing is cut off).
    for (int i = 0; i < lines; ++i) {
        const QRect band(cell.left(), cell.top() + i * line + 2, cell.width(), line - 4);
        EXPECT_TRUE(HasColor(img, band, QColor(0, 0, 0))) << "line " << i;
    }
}

TEST_F(GridFixture, CellGeometryAndResize)
{
    int resized = 0;
    int width = 0;
    Grid.OnResize = [&] {
        ++resized;
        width = Grid.ClientWidth();
        // A column takes one more pixel for its grid line, hence the - 1. A client width of 498
        // gives 498 / 4 = 124, a column width of 123 and a header length of 4 * 124 = 496, with 2
        // pixels left over.
        for (int c = 0; c < 4; ++c)
            Grid.SetColWidths(c, width / 4 - 1);
    };
    Grid.resize(500, 300);
    QApplication::processEvents();
    EXPECT_GE(resized, 1);
    EXPECT_EQ(width, Grid.viewport()->width());
    EXPECT_EQ(Grid.ColWidths(3), width / 4 - 1);
    EXPECT_EQ(Grid.horizontalHeader()->length(), 4 * (width / 4));

    for (const auto& [c, r] : std::vector<std::pair<int, int>>{{0, 0}, {3, 0}, {1, 1}, {2, 5}}) {
        // Values that no cell has, so a call that failed to write its results would show.
        int col = -9, row = -9;
        EXPECT_TRUE(Grid.MouseToCell(Grid.CellRect(c, r).center(), col, row));
        EXPECT_EQ(col, c);
        EXPECT_EQ(row, r);
    }
    int col = 0, row = 0;
    // The point is near the lower edge, below the last row. A miss returns false and also sets the
    // column to -1.
    EXPECT_FALSE(Grid.MouseToCell(QPoint(5, Grid.height() - 3), col, row));
    EXPECT_EQ(col, -1);
    EXPECT_TRUE(Grid.CellRect(4, 1).isEmpty());
}

TEST_F(GridFixture, WithoutATitleRowEveryRowIsARow)
{
    // Row 0 turns from a title into a data row, so the model now has all 6 rows and row 0 can be
    // selected.
    Grid.SetFixedRows(0);
    QApplication::processEvents();
    EXPECT_FALSE(Grid.horizontalHeader()->isVisible());
    EXPECT_EQ(Grid.model()->rowCount(), 6);
    EXPECT_EQ(Grid.Cells(0, 0), "Т0"); // texts stay where they were
    Log.clear();
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, InViewport(1, 0));
    EXPECT_EQ(Log, (Lines{"select 1,0 user (row 1)", "click row 0"}));
    Grid.SetFixedRows(1);
    // Row 0 was current and is a title again, so the current row has to move on to 1.
    EXPECT_EQ(Grid.Row(), 1);
    EXPECT_EQ(Grid.model()->rowCount(), 5);
}

// A picture for looking at: written only when VG_SCREENSHOT_DIR names a folder.
TEST(StringGrid, ScreenshotOfAFilledList)
{
    const QString dir = qEnvironmentVariable("VG_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "VG_SCREENSHOT_DIR not set";
    TStringGrid grid;
    QFont f = grid.font();
    f.setPixelSize(11);
    f.setBold(true);
    grid.setFont(f);
    grid.SetColCount(5);
    grid.SetRowCount(5);
    grid.SetDefaultRowHeight(18);
    const int widths[] = {40, 50, 160, 110, 120};
    const char* titles[] = {"Сост.", "Лот", "Наименование", "Вид рубки", "Стоимость (с учётом НДС)"};
    for (int c = 0; c < 5; ++c) {
        grid.SetColWidths(c, widths[c]);
        grid.SetCells(c, 0, QString::fromUtf8(titles[c]));
        // Columns 2 and 3 wrap and so can raise the data rows; the others are single-line. All
        // titles wrap.
        grid.SetColTextFlags(c, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                             c == 2 || c == 3 ? Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap
                                              : Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine);
    }
    const char* names[] = {"Услуги по заготовке древесины, квартал 12, выдел 3", "Рубка ухода", "Заготовка",
                           "Услуги по заготовке древесины в Северном лесничестве"};
    for (int r = 1; r < 5; ++r) {
        grid.SetCells(1, r, QString::number(100 + r));
        grid.SetCells(2, r, QString::fromUtf8(names[r - 1]));
        grid.SetCells(3, r, r % 2 ? QStringLiteral("Сплошная рубка") : QStringLiteral("Выборочная"));
        grid.SetCells(4, r, QStringLiteral("152 34%1,75").arg(r));
    }
    grid.OnDrawCell = [&grid](TGridCanvas& canvas, int c, int r, const QRect& rect, TGridDrawState s) {
        // The selected row is left out, so that the handler's colours do not hide the selection.
        if (!s.Fixed && r == 2 && !s.Selected) {
            canvas.SetBrushColor(0xEEEEEE);
            canvas.SetFontColor(0x1C772E);
        }
        grid.DefaultDrawCell(canvas, c, r, rect, s);
    };
    grid.resize(492, 200);
    grid.show();
    grid.SetRow(3);
    QApplication::processEvents();
    const QImage img = grid.grab().toImage();
    // Creates the folder with its missing parents, since saving an image does not create them.
    QDir().mkpath(dir);
    ASSERT_TRUE(img.save(QDir(dir).filePath(QStringLiteral("string-grid.png"))));
    // Row 1 has a long name in the column of 160 pixels, and a long title does the same for row 0.
    EXPECT_GT(grid.RowHeights(1), 18);
    EXPECT_GT(grid.RowHeights(0), 18);
}

} // namespace

TEST_F(GridFixture, ARowMadeCurrentByTheProgramIsScrolledIntoView)
{
    // As a list appends a batch: the rows grow, then the last one becomes current.
    for (int batch : {40, 80}) {
        Grid.BeginUpdate();
        Grid.SetRowCount(batch + 1);
        for (int r = 1; r <= batch; ++r)
            Grid.SetCells(3, r, r % 3 ? QStringLiteral("x") : QStringLiteral("длинный текст, который переносится на строки"));
        Grid.EndUpdate();
        Grid.SetRow(Grid.RowCount() - 1);
        const QRect last = Grid.CellRect(0, batch);
        EXPECT_GT(Grid.TopRow(), 1) << batch;
        EXPECT_FALSE(last.isEmpty()) << batch;
        EXPECT_LE(last.bottom(), Grid.viewport()->geometry().bottom() + 1) << batch;
    }
}

TEST_F(GridFixture, ATextWiderThanItsCellStartsAtTheCellsLeftAndEndsInside)
{
    Grid.SetColor(0xD4D4D4);
    Grid.SetFontColor(0x1C772E);
    Grid.SetColWidths(1, 40);
    Grid.SetColTextFlags(1, Qt::AlignCenter | Qt::TextSingleLine, Qt::AlignCenter | Qt::TextSingleLine);
    Grid.SetCells(1, 2, QStringLiteral("Расстояние трелёвки"));
    // The same text where it fits, from the left.
    Grid.resize(700, 300);
    Grid.SetColWidths(3, 300);
    Grid.SetColTextFlags(3, Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignVCenter);
    Grid.SetCells(3, 2, QStringLiteral("Расстояние трелёвки"));
    QApplication::processEvents();
    const QImage img = Grid.grab().toImage();
    const QRect cell = Grid.CellRect(1, 2);
    const QRect whole = Grid.CellRect(3, 2);
    const QColor ink = BGRToColor(0x1C772E);
    // Its first letters, as where the text fits.
    ASSERT_TRUE(HasColor(img, QRect(cell.left(), cell.top(), 10, cell.height()), ink));
    EXPECT_EQ(img.copy(cell.left(), cell.top(), 10, cell.height()), img.copy(whole.left(), whole.top(), 10, whole.height()));
    // Nothing beyond the cell on either side.
    EXPECT_FALSE(HasColor(img, Grid.CellRect(0, 2), ink));
    EXPECT_FALSE(HasColor(img, Grid.CellRect(2, 2), ink));
}
