/*
 * Shows a grid of texts on top of a table view, which supplies only scrolling, section positions
 * and events; texts, sizes and the current cell live in the grid's own vectors. A changed text
 * marks its row dirty, Remeasure fits the dirty rows, and the heights go to the hidden row header
 * or, for the title row, to the column header's size hint. Painting from the delegate and from the
 * title row meets in PaintCell, and user moves meet in MoveCurrent. Grid row numbers count the
 * title row while view rows don't, so the two differ by FixedRows. Between BeginUpdate and
 * EndUpdate the dirty rows only pile up and are fitted once at the end.
 */
#include "platform/StringGrid.h"

#include "platform/Colors.h"

#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include <algorithm>
#include <exception>

namespace {

// A callback started by the user's input must not throw into the event loop.
template <typename F>
void Guarded(const char* what, F&& f)
{
    // The exception is logged and dropped here, so the caller carries on as if the callback had
    // returned; whatever it changed before throwing stays changed.
    try {
        f();
    } catch (const std::exception& e) {
        qWarning("TStringGrid: %s: %s", what, e.what());
    } catch (...) {
        qWarning("TStringGrid: %s: unknown exception", what);
    }
}

// Widths are those of the cell alone; the header section is GridLineWidth wider.
constexpr int DefaultColWidth = 64;
constexpr int DefaultTitleFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
constexpr int DefaultDataFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;

} // namespace

// The view's rows are the grid's data rows; row 0 (when fixed) is the title row above them.
class TStringGridModel : public QAbstractTableModel {
public:
    // The grid is the parent and so owns the model. The row count it gets leaves out the title
    // row.
    TStringGridModel(TStringGrid* grid, int rows, int cols) : QAbstractTableModel(grid), FGrid(grid), FRows(rows), FCols(cols) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : FRows; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : FCols; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // With a title row, view row 0 reads grid row 1.
        return FGrid->Cells(index.column(), index.row() + FGrid->FixedRows());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal || FGrid->FixedRows() == 0)
            return {};
        return FGrid->Cells(section, 0);
    }

    // Qt's protocol wants the inclusive range announced before the count changes and closed after
    // it. Growing from 5 to 8 rows announces 5 to 7, and shrinking from 8 to 5 removes 5 to 7. An
    // equal count sends no signal at all.
    void SetRows(int rows)
    {
        if (rows > FRows) {
            beginInsertRows(QModelIndex(), FRows, rows - 1);
            FRows = rows;
            endInsertRows();
        } else if (rows < FRows) {
            beginRemoveRows(QModelIndex(), rows, FRows - 1);
            FRows = rows;
            endRemoveRows();
        }
    }

    void SetCols(int cols)
    {
        if (cols > FCols) {
            beginInsertColumns(QModelIndex(), FCols, cols - 1);
            FCols = cols;
            endInsertColumns();
        } else if (cols < FCols) {
            beginRemoveColumns(QModelIndex(), cols, FCols - 1);
            FCols = cols;
            endRemoveColumns();
        }
    }

    // For a change of the fixed row, where each grid row moves to another view row. The headers
    // build their sections anew after it, so the caller must give them their sizes again.
    void Reset(int rows, int cols)
    {
        beginResetModel();
        FRows = rows;
        FCols = cols;
        endResetModel();
    }

private:
    TStringGrid* FGrid;
    int FRows;
    int FCols;
};

class TStringGridDelegate : public QAbstractItemDelegate {
public:
    explicit TStringGridDelegate(TStringGrid* grid) : QAbstractItemDelegate(grid), FGrid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The rectangle handed over is the whole section, grid line included; PaintCell takes the
        // line off.
        FGrid->PaintCell(*painter, index.column(), index.row() + FGrid->FixedRows(), option.rect);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override { return option.rect.size(); }

private:
    TStringGrid* FGrid;
};

// The title row: painted by the grid's own cell painter and fixed above the scrolling rows.
class TStringGridTitleRow : public QHeaderView {
public:
    explicit TStringGridTitleRow(TStringGrid* grid) : QHeaderView(Qt::Horizontal, grid), FGrid(grid)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
        setHighlightSections(false);
        // Without this the style's minimum section size would widen narrow columns.
        setMinimumSectionSize(0);
        setFocusPolicy(Qt::NoFocus);
    }

    // The table view takes its column header's height from this hint, which is how the measured
    // height of row 0 reaches the screen.
    QSize sizeHint() const override { return QSize(length(), FGrid->RowHeights(0) + TStringGrid::GridLineWidth); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(viewport());
        // Covers the strip to the right of the last column, which no cell paints.
        p.fillRect(event->rect(), BGRToColor(FGrid->Color()));
        const int h = viewport()->height();
        for (int i = 0; i < count(); ++i) {
            if (isSectionHidden(i))
                continue;
            const QRect r(sectionViewportPosition(i), 0, sectionSize(i), h);
            // The test rectangle is a pixel larger on each side because the default cell painting
            // also reaches one pixel beyond its cell.
            if (r.adjusted(-1, -1, 1, 1).intersects(event->rect()))
                FGrid->PaintCell(p, i, 0, r);
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // Reported as row 0, which UserMouseDown passes on to OnMouseDown but doesn't make current
        // while the title row is fixed. The column is -1 beside the last one.
        FGrid->UserMouseDown(event, logicalIndexAt(event->position().toPoint().x()), 0);
    }
    void mouseDoubleClickEvent(QMouseEvent*) override { FGrid->UserDblClick(); }
    // Moves and releases stop here, so the header's own drag handling never sees them.
    void mouseMoveEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}

private:
    TStringGrid* FGrid;
};


// Line breaking and heights of cell texts in one font. Texts of the scripts the window shows
// (Latin, Cyrillic, common punctuation) are broken here from cached character advances,
// which is many times cheaper than a text layout per cell; the canvas draws such texts on the
// same lines, so the measured height and the painted lines always agree. Other texts go to
// Qt's own layout for both.
class TGridTextMetrics {
public:
    struct TLine {
        int Start;
        int Length;
    };

    explicit TGridTextMetrics(const QFont& font) : FFont(font), FMetricsF(font)
    {
        const QFontMetrics fm(font);
        FLineHeight = fm.height();
        FLineSpacing = fm.lineSpacing();
        // A negative entry means the advance hasn't been asked for yet; Advance fills it on first
        // use.
        FTable.assign(TableSize, -1);
    }

    const QFont& Font() const { return FFont; }
    int LineHeight() const { return FLineHeight; }
    int LineSpacing() const { return FLineSpacing; }

    static bool Simple(const QString& text)
    {
        // One character outside these ranges sends the whole text to Qt's layout, for instance a
        // tab, a combining mark from 0x300 to 0x36F, half of a surrogate pair or the line
        // separator 0x2028. For the others a line's width is taken as the sum of its characters'
        // advances.
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            const bool ok = (c >= 0x20 && c < 0x300) || (c >= 0x370 && c < TableSize) || c == u'\n' || c == u'\r' ||
                            (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) || (c >= 0x20A0 && c < 0x20D0) ||
                            c == 0x2116;
            if (!ok)
                return false;
        }
        return true;
    }

    // The last line adds only its own height, not the gap to a next one: with a height of 15 and a
    // spacing of 18, three lines take 2 * 18 + 15 = 51.
    int Height(int lines) const { return lines <= 0 ? 0 : (lines - 1) * FLineSpacing + FLineHeight; }

    // The height of a text broken at word boundaries to the width.
    int WrappedHeight(const QString& text, int width)
    {
        if (text.isEmpty())
            return 0;
        if (!Simple(text)) {
            const QFontMetrics fm(FFont);
            // The height of 1 << 20 leaves the width as the only limit. The width can come in at 0
            // or below when the insets eat up a narrow column, hence the minimum of 1.
            return fm.boundingRect(QRect(0, 0, std::max(width, 1), 1 << 20), Qt::TextWordWrap, text).height();
        }
        return Height(Wrap(text, width, nullptr));
    }

    // Breaks at line breaks, at blanks (which then vanish) and after hyphens between letters;
    // a word wider than the width stays whole on its own line.
    int Wrap(const QString& text, int width, std::vector<TLine>* lines)
    {
        // With null for the lines only the count is made. Measuring uses it that way and drawing
        // asks for the lines, and since both take the same walk they break at the same places. An
        // empty text counts as one line, so callers that want 0 for it test it first.
        const QChar* s = text.constData();
        const int n = int(text.size());
        int count = 0;
        int i = 0;
        while (i <= n) {
            // One paragraph: up to the next line break.
            int end = i;
            while (end < n && s[end] != u'\n' && s[end] != u'\r')
                ++end;
            count += WrapParagraph(s, i, end, width, lines);
            if (end >= n)
                break;
            // A "\r\n" pair is one break: in "a\r\nb" the paragraph ends at 1 and the next one
            // starts at 3.
            i = end + ((s[end] == u'\r' && end + 1 < n && s[end + 1] == u'\n') ? 2 : 1);
            if (i == n) { // a text ending in a line break has an empty last line
                ++count;
                if (lines)
                    lines->push_back({n, 0});
                break;
            }
        }
        return count;
    }

private:
    // Bounds both the advance table and the second range in Simple; characters from here up go
    // through the hash.
    static constexpr char16_t TableSize = 0x530;

    qreal Advance(char16_t c)
    {
        if (c < TableSize) {
            // Cached advances hold for this object's font only, so the grid builds a new object
            // when its font changes.
            qreal& a = FTable[c];
            if (a < 0)
                a = FMetricsF.horizontalAdvance(QChar(c));
            return a;
        }
        auto it = FOther.find(c);
        if (it == FOther.end())
            it = FOther.insert(c, FMetricsF.horizontalAdvance(QChar(c)));
        return *it;
    }

    int WrapParagraph(const QChar* s, int begin, int end, int width, std::vector<TLine>* lines)
    {
        // Fills each line greedily. With advances of 10 and a width of 50, "ab cd ef" takes "ab"
        // (20), then a blank and "cd" (50, still fits); "ef" would make 80, so the line {0, 5} is
        // stored and the next one starts at index 6. The blank at index 5 belongs to neither.
        int count = 0;
        int lineStart = begin;
        int lineEnd = begin; // end of the line's last word
        qreal lineWidth = 0;
        bool hasWord = false;
        int i = begin;
        // Leading blanks of a paragraph stay on its first line.
        while (i < end && s[i] == u' ')
            lineWidth += Advance(u' '), ++i;
        lineEnd = i;
        // The small allowance absorbs rounding in the summed fractional advances, so a text that
        // fits exactly isn't broken.
        const qreal limit = width + 0.01;
        while (i < end) {
            qreal blanks = 0;
            while (i < end && s[i] == u' ')
                blanks += Advance(u' '), ++i;
            if (i >= end)
                break; // trailing blanks take no room
            const int wordStart = i;
            qreal word = 0;
            while (i < end && s[i] != u' ') {
                word += Advance(s[i].unicode());
                // A hyphen between letters may end a line ("Валочно-|пакетирующая"); one in
                // "1-20" or "-5" may not.
                const bool hyphen = s[i] == u'-' && i > wordStart && s[i - 1].isLetter() && i + 1 < end && s[i + 1].isLetter();
                ++i;
                // What follows the hyphen comes round as a word of its own with no blanks before
                // it, so it still joins this line when it fits.
                if (hyphen)
                    break;
            }
            // The first word is taken without a width test. Together with the branch that starts a
            // new line, which doesn't test either, this is what keeps an overlong word whole and
            // the loop moving forward.
            if (!hasWord) {
                lineWidth += blanks + word;
                hasWord = true;
            } else if (lineWidth + blanks + word <= limit) {
                lineWidth += blanks + word;
            } else {
                ++count;
                if (lines)
                    lines->push_back({lineStart, lineEnd - lineStart});
                // Starting at the word rather than at the blanks before it makes those blanks
                // vanish.
                lineStart = wordStart;
                lineWidth = word;
            }
            lineEnd = i;
        }
        // The last line has no word after it to push it out, so it is stored here. A paragraph
        // without any text gives a line of length 0 this way.
        ++count;
        if (lines)
            lines->push_back({lineStart, lineEnd - lineStart});
        return count;
    }

    QFont FFont;
    QFontMetricsF FMetricsF;
    int FLineHeight = 0;
    int FLineSpacing = 0;
    std::vector<qreal> FTable;
    QHash<char16_t, qreal> FOther;
};

// ---------------------------------------------------------------------------------------

TGridCanvas::TGridCanvas(QPainter& painter, const QFont& font, quint32 brushColor, quint32 fontColor,
                         TGridTextMetrics* metrics)
    : FPainter(painter), FFont(font), FBrushColor(brushColor), FFontColor(fontColor), FMetrics(metrics)
{
}

void TGridCanvas::SetFont(const QFont& font)
{
    // When this font differs from the one FMetrics was built for, TextRect leaves wrapped texts to
    // Qt, since the cached advances no longer apply.
    FFont = font;
}

void TGridCanvas::FillRect(const QRect& rect)
{
    FPainter.fillRect(rect, BGRToColor(FBrushColor));
}

void TGridCanvas::TextRect(const QRect& rect, const QString& text, int flags)
{
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return;
    FPainter.setFont(FFont);
    FPainter.setPen(BGRToColor(FFontColor));
    // A line wider than its cell stays inside the cell and starts at the cell's left edge,
    // where centring it cut both ends and it ran into its neighbours; a one-line text ends in
    // "…", a word of a wrapped text is cut at the cell's right edge.
    const QFontMetrics fm(FFont);
    // Puts the text to draw into shown and returns the flags to draw it with. A line that fits
    // keeps its alignment; for a wider one only the horizontal alignment is replaced, so the
    // vertical one still holds.
    const auto fitted = [&](const QString& line, int lineFlags, QString& shown) {
        shown = line;
        if (fm.horizontalAdvance(line) <= rect.width())
            return lineFlags;
        if (!(flags & Qt::TextWordWrap))
            shown = fm.elidedText(line, Qt::ElideRight, rect.width());
        return (lineFlags & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
    };
    // The grid's own line breaking serves only wrapped texts of simple characters in the font of
    // FMetrics. The Simple test has to stay the same as in WrappedHeight, or a text would be
    // painted on other lines than its row height was measured for.
    if (!(flags & Qt::TextWordWrap) || !FMetrics || FMetrics->Font() != FFont || !TGridTextMetrics::Simple(text)) {
        if (flags & Qt::TextWordWrap) {
            FPainter.drawText(rect, flags, text);
            return;
        }
        QString shown;
        const int f = fitted(text, flags, shown);
        FPainter.drawText(rect, f, shown);
        return;
    }
    std::vector<TGridTextMetrics::TLine> lines;
    FMetrics->Wrap(text, rect.width(), &lines);
    const int height = FMetrics->Height(int(lines.size()));
    int y = rect.top();
    // Centring 40 pixels of text in a cell 60 high starts 10 below the top; in a cell 30 high it
    // starts 5 above, and the clip cuts both ends alike. QRect's bottom is the last row of pixels
    // inside, so bottom alignment adds 1.
    if (flags & Qt::AlignVCenter)
        y += (rect.height() - height) / 2;
    else if (flags & Qt::AlignBottom)
        y = rect.bottom() + 1 - height;
    // The vertical place of each line is already in y, so the lines are drawn top-aligned one by
    // one. Cutting is left to the clip of the whole cell, not to each line's own rectangle.
    const int lineFlags = (flags & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
    FPainter.save();
    // Intersecting keeps a clip that is already set on the painter; replacing it could let the
    // text reach outside it.
    FPainter.setClipRect(rect, Qt::IntersectClip);
    for (const auto& line : lines) {
        QString shown;
        const int f = fitted(text.mid(line.Start, line.Length), lineFlags, shown);
        FPainter.drawText(QRect(rect.left(), y, rect.width(), FMetrics->LineHeight()), f, shown);
        y += FMetrics->LineSpacing();
    }
    FPainter.restore();
}

void TGridCanvas::Draw(int x, int y, const QPixmap& pixmap)
{
    FPainter.drawPixmap(x, y, pixmap);
}

int TGridCanvas::TextWidth(const QString& text) const
{
    return QFontMetrics(FFont).horizontalAdvance(text);
}

// ---------------------------------------------------------------------------------------

TStringGrid::TStringGrid(QWidget* parent) : QTableView(parent)
{
    // The current cell is FRow and FCol, kept by the grid; the view's own selection stays out of
    // it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFocusPolicy(Qt::StrongFocus);

    // These come before the model and the title row, because the row's size hint and ApplyColWidth
    // read them.
    FCells.resize(FRowCount, std::vector<TCell>(FColCount));
    FRowHeights.assign(FRowCount, FDefaultRowHeight);
    FRowDirty.assign(FRowCount, 0);
    FColWidths.assign(FColCount, DefaultColWidth);
    FTitleFlags.assign(FColCount, DefaultTitleFlags);
    FDataFlags.assign(FColCount, DefaultDataFlags);
    FMetrics = std::make_unique<TGridTextMetrics>(font());

    // The model, the title row and the delegate are children of the grid and are deleted with it.
    FModel = new TStringGridModel(this, FRowCount - FFixedRows, FColCount);
    FTitleRow = new TStringGridTitleRow(this);
    setModel(FModel);
    setHorizontalHeader(FTitleRow);
    setItemDelegate(new TStringGridDelegate(this));

    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Lets a row be lower than the style's minimum section size.
    rows->setMinimumSectionSize(0);
    rows->setDefaultSectionSize(FDefaultRowHeight + GridLineWidth);
    FTitleRow->setDefaultSectionSize(DefaultColWidth + GridLineWidth);
    // Works only now that the model is set and the title row installed: before that the header has
    // no sections to size.
    for (int c = 0; c < FColCount; ++c)
        ApplyColWidth(c);
    ApplyPalette();
    SyncTitleRow();
}

// Defined here, where TGridTextMetrics is a complete type, as the unique_ptr to it needs for
// deletion.
TStringGrid::~TStringGrid() = default;

// --- storage -------------------------------------------------------------------------------

const TStringGrid::TCell* TStringGrid::CellAt(int ACol, int ARow) const
{
    // The test is against the storage, not the counts: rows and columns beyond the present counts
    // may still hold texts, while a row that was never written has no cells. Null means nothing is
    // stored, which readers take as an empty text or object 0.
    if (ARow < 0 || ACol < 0 || size_t(ARow) >= FCells.size())
        return nullptr;
    const auto& row = FCells[size_t(ARow)];
    if (size_t(ACol) >= row.size())
        return nullptr;
    return &row[size_t(ACol)];
}

void TStringGrid::EnsureRows(int rows)
{
    // Storage only grows. The cells, heights and dirty flags keep the same number of rows, so one
    // index serves all three, and new rows get their cells on the first write.
    if (size_t(rows) <= FCells.size())
        return;
    FCells.resize(size_t(rows));
    FRowHeights.resize(FCells.size(), FDefaultRowHeight);
    FRowDirty.resize(FCells.size(), 0);
}

TStringGrid::TCell* TStringGrid::WritableCell(int ACol, int ARow)
{
    // Writing beyond the present row or column count is allowed up to the maximums; the text shows
    // once the count reaches it. Null tells the caller that the cell is out of range.
    if (ARow < 0 || ACol < 0 || ARow >= MaxRows || ACol >= MaxCols)
        return nullptr;
    EnsureRows(ARow + 1);
    auto& row = FCells[size_t(ARow)];
    // Widening to the full column count at once means that a row filled from left to right is
    // resized once: writing column 2 of a 10-column grid makes 10 cells. Pointers to cells of this
    // row don't survive the resize.
    if (size_t(ACol) >= row.size())
        row.resize(std::max(size_t(ACol) + 1, size_t(FColCount)));
    return &row[size_t(ACol)];
}

QString TStringGrid::Cells(int ACol, int ARow) const
{
    const TCell* c = CellAt(ACol, ARow);
    return c ? c->Text : QString();
}

void TStringGrid::SetCells(int ACol, int ARow, const QString& text)
{
    const TCell* old = CellAt(ACol, ARow);
    // Clearing a cell that was never written counts as unchanged too, so it creates no storage.
    if (old ? old->Text == text : text.isEmpty())
        return; // an unchanged text is not measured again
    TCell* c = WritableCell(ACol, ARow);
    if (!c)
        return;
    c->Text = text;
    // An empty text has height 0 at any width, so it counts as measured already.
    c->Measured = text.isEmpty();
    c->Height = 0;
    MarkRowDirty(ARow);
    if (!Updating()) {
        Remeasure();
        InvalidateRow(ARow);
    }
}

int TStringGrid::Objects(int ACol, int ARow) const
{
    const TCell* c = CellAt(ACol, ARow);
    return c ? c->Object : 0;
}

void TStringGrid::SetObjects(int ACol, int ARow, int object)
{
    const TCell* old = CellAt(ACol, ARow);
    // A cell without storage already reads as 0. Objects have no part in row heights, so the row
    // isn't marked dirty.
    if (old ? old->Object == object : object == 0)
        return;
    if (TCell* c = WritableCell(ACol, ARow))
        c->Object = object;
}

void TStringGrid::ClearRow(int ARow)
{
    if (ARow < 0 || size_t(ARow) >= FCells.size())
        return;
    bool changed = false;
    for (TCell& c : FCells[size_t(ARow)]) {
        if (!c.Text.isEmpty()) {
            c.Text.clear();
            c.Measured = true;
            c.Height = 0;
            changed = true;
        }
        // The object goes even when the cell had no text; only a removed text makes the row worth
        // fitting and painting again.
        c.Object = 0;
    }
    if (!changed)
        return;
    MarkRowDirty(ARow);
    if (!Updating()) {
        Remeasure();
        InvalidateRow(ARow);
    }
}

// --- size ----------------------------------------------------------------------------------

void TStringGrid::SetColCount(int count)
{
    count = std::clamp(count, 1, MaxCols);
    if (count == FColCount)
        return;
    const int old = FColCount;
    // The count and the column vectors change before the model tells the view, because
    // ApplyColWidth and the painting code index the vectors by the new count. A column that goes
    // loses its width and flags and starts from the defaults when it returns.
    FColCount = count;
    FColWidths.resize(size_t(count), DefaultColWidth);
    FTitleFlags.resize(size_t(count), DefaultTitleFlags);
    FDataFlags.resize(size_t(count), DefaultDataFlags);
    FModel->SetCols(count);
    for (int c = old; c < count; ++c)
        ApplyColWidth(c);
    // The current column is moved directly, without OnSelectCell or OnClick.
    if (FCol >= count)
        FCol = count - 1;
    // Columns that come back bring their kept texts; columns that go take theirs out of the fit.
    MarkAllDirty();
    if (!Updating())
        Remeasure();
    viewport()->update();
    FTitleRow->viewport()->update();
}

void TStringGrid::SetRowCount(int count)
{
    // At least one data row remains under the title row.
    count = std::clamp(count, FFixedRows + 1, MaxRows);
    if (count == FRowCount)
        return;
    const int old = FRowCount;
    // Storage must cover the count before the count rises, because FitRow indexes the cells
    // without a test of its own.
    EnsureRows(count);
    FRowCount = count;
    FModel->SetRows(count - FFixedRows);
    // Rows that come back keep their texts; give them their heights again.
    for (int r = old; r < count; ++r)
        MarkRowDirty(r);
    if (!Updating())
        Remeasure();
    // Heights are fitted before this outside an update, so the scroll uses the new ones. The move
    // to the last row can't be refused and doesn't run OnClick.
    if (FRow >= count)
        MoveCurrent(FCol, count - 1, TGridSelectOrigin::RowCount, false);
}

void TStringGrid::SetFixedRows(int count)
{
    count = std::clamp(count, 0, 1);
    if (count == FFixedRows)
        return;
    FFixedRows = count;
    // Keeps a data row below a new title row: a grid of 1 row becomes 2 when the title row is
    // switched on.
    FRowCount = std::max(FRowCount, count + 1);
    EnsureRows(FRowCount);
    // The title row can't be current.
    if (FRow < count)
        FRow = count;
    // Texts stay at their grid row numbers, so with a title row switched on, the text of row 0
    // becomes the title. The column widths and row heights that follow restore what the headers
    // lose in the reset.
    FModel->Reset(FRowCount - FFixedRows, FColCount);
    FTitleRow->setVisible(count > 0);
    for (int c = 0; c < FColCount; ++c)
        ApplyColWidth(c);
    MarkAllDirty();
    if (!Updating())
        Remeasure();
    SyncTitleRow();
}

// --- current cell -----------------------------------------------------------------------

void TStringGrid::SetRow(int ARow)
{
    // The same row or one out of range does nothing and calls no handler.
    if (ARow == FRow || ARow < FFixedRows || ARow >= FRowCount)
        return;
    // A move made by the program asks OnSelectCell and runs OnClick just as the user's does; only
    // the origin tells them apart.
    MoveCurrent(FCol, ARow, TGridSelectOrigin::Program, true);
}

void TStringGrid::SetCol(int ACol)
{
    if (ACol == FCol || ACol < 0 || ACol >= FColCount)
        return;
    MoveCurrent(ACol, FRow, TGridSelectOrigin::Program, true);
}

void TStringGrid::SetRowSelect(bool on)
{
    if (on == FRowSelect)
        return;
    FRowSelect = on;
    if (on)
        FCol = 0;
    viewport()->update();
}

bool TStringGrid::MoveCurrent(int ACol, int ARow, TGridSelectOrigin origin, bool click)
{
    // The handler is asked while FRow and FCol still hold the old cell, so it can compare the two.
    // The result is false when the current cell stays where it was.
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(ACol, ARow, canSelect, origin);
    if (origin == TGridSelectOrigin::RowCount) {
        // The old row is gone: the move can't be refused. A handler that already made
        // another row current keeps it.
        if (FRow >= FFixedRows && FRow < FRowCount)
            return false;
        canSelect = true;
        // Taken from the count again, as the handler may have changed it once more.
        ARow = FRowCount - 1;
    }
    if (!canSelect)
        return false;
    // The handler may have changed the grid's size meanwhile.
    if (ARow < FFixedRows || ARow >= FRowCount || ACol < 0 || ACol >= FColCount)
        return false;
    const int oldRow = FRow;
    FRow = ARow;
    // Under row select the column stays 0, though the handler was given the one asked for.
    FCol = FRowSelect ? 0 : ACol;
    InvalidateRow(oldRow);
    InvalidateRow(ARow);
    if (FModel->rowCount(QModelIndex()) > ViewRow(ARow)) {
        // Rows just added or grown: the scroll bar takes their heights first, else the
        // scroll stops at the range the old rows had.
        executeDelayedItemsLayout();
        updateGeometries();
        scrollTo(FModel->index(ViewRow(ARow), std::clamp(ACol, 0, FColCount - 1)));
    }
    // Runs last, when the new cell is current and scrolled to. Exceptions aren't caught here: the
    // key and mouse paths wrap the whole move in Guarded, while SetRow and SetCol let them reach
    // their caller.
    if (click && OnClick)
        OnClick();
    return true;
}

void TStringGrid::InvalidateRow(int ARow)
{
    // Row 0 as the title lies in the header's own viewport. A row that no longer exists needs no
    // repaint.
    if (ARow < FFixedRows || ARow >= FRowCount) {
        if (ARow >= 0 && ARow < FFixedRows)
            FTitleRow->viewport()->update();
        return;
    }
    const int y = rowViewportPosition(ViewRow(ARow));
    const int h = rowHeight(ViewRow(ARow));
    // One pixel more on each side: cells paint over their neighbours' lines.
    viewport()->update(QRect(0, y - 1, viewport()->width(), h + 2));
}

// --- geometry ------------------------------------------------------------------------------

int TStringGrid::ColWidths(int ACol) const
{
    return ACol >= 0 && ACol < FColCount ? FColWidths[size_t(ACol)] : 0;
}

void TStringGrid::SetColWidths(int ACol, int width)
{
    if (ACol < 0 || ACol >= FColCount || FColWidths[size_t(ACol)] == width)
        return;
    FColWidths[size_t(ACol)] = width;
    ApplyColWidth(ACol);
    // Another width breaks the texts at other places, so the column's cached heights are dropped,
    // not just the rows refitted.
    MarkColumnDirty(ACol);
    if (!Updating())
        Remeasure();
}

void TStringGrid::ApplyColWidth(int ACol)
{
    const int w = FColWidths[size_t(ACol)];
    // A width of 0 or less hides the column; its texts stay stored but leave the row heights.
    if (w <= 0) {
        FTitleRow->hideSection(ACol);
    } else {
        if (FTitleRow->isSectionHidden(ACol))
            FTitleRow->showSection(ACol);
        // Resizing only on a difference spares the view a new layout.
        if (FTitleRow->sectionSize(ACol) != w + GridLineWidth)
            FTitleRow->resizeSection(ACol, w + GridLineWidth);
    }
}

int TStringGrid::RowHeights(int ARow) const
{
    if (ARow < 0 || size_t(ARow) >= FRowHeights.size())
        return FDefaultRowHeight;
    return FRowHeights[size_t(ARow)];
}

void TStringGrid::SetDefaultRowHeight(int height)
{
    height = std::max(0, height);
    if (height == FDefaultRowHeight)
        return;
    FDefaultRowHeight = height;
    verticalHeader()->setDefaultSectionSize(height + GridLineWidth);
    // The texts keep their measured heights; only the choice between them and the default is made
    // again.
    MarkAllDirty();
    if (!Updating())
        Remeasure();
}

void TStringGrid::SetMeasureInset(int pixels)
{
    pixels = std::max(0, pixels);
    if (pixels == FMeasureInset)
        return;
    FMeasureInset = pixels;
    // The inset narrows the width the texts are broken to, so they have to be measured again,
    // unlike in SetRowFitExtra, where the cached heights still hold.
    for (int c = 0; c < FColCount; ++c)
        MarkColumnDirty(c);
    if (!Updating())
        Remeasure();
}

void TStringGrid::SetRowFitExtra(int pixels)
{
    pixels = std::max(0, pixels);
    if (pixels == FRowFitExtra)
        return;
    FRowFitExtra = pixels;
    MarkAllDirty();
    if (!Updating())
        Remeasure();
}

int TStringGrid::ClientWidth() const
{
    return viewport()->width();
}

int TStringGrid::ClientHeight() const
{
    // The viewport holds the data rows only, so the title row above it is added.
    return viewport()->height() + (FTitleRow->isVisible() ? FTitleRow->height() : 0);
}

QRect TStringGrid::CellRect(int ACol, int ARow) const
{
    // The result is in the grid widget's coordinates, leaves out the grid line, and may lie
    // outside the visible part when the cell is scrolled away. A hidden column or a cell out of
    // range gives an empty rectangle.
    if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount || FColWidths[size_t(ACol)] <= 0)
        return {};
    if (ARow < FFixedRows) {
        const QPoint o = FTitleRow->geometry().topLeft();
        return QRect(o.x() + FTitleRow->sectionViewportPosition(ACol), o.y(), FColWidths[size_t(ACol)], RowHeights(ARow));
    }
    const QPoint o = viewport()->geometry().topLeft();
    return QRect(o.x() + columnViewportPosition(ACol), o.y() + rowViewportPosition(ViewRow(ARow)), FColWidths[size_t(ACol)],
                 RowHeights(ARow));
}

bool TStringGrid::MouseToCell(const QPoint& pos, int& ACol, int& ARow) const
{
    // Takes a point in the grid widget's coordinates, like CellRect, but a point on a grid line
    // counts as the cell before it. On a miss both results are -1.
    ACol = -1;
    ARow = -1;
    if (FFixedRows > 0 && FTitleRow->isVisible() && FTitleRow->geometry().contains(pos)) {
        ACol = FTitleRow->logicalIndexAt(pos.x() - FTitleRow->x());
        ARow = ACol >= 0 ? 0 : -1;
    } else if (viewport()->geometry().contains(pos)) {
        const QPoint v = pos - viewport()->geometry().topLeft();
        const int c = columnAt(v.x());
        const int r = rowAt(v.y());
        if (c >= 0 && r >= 0) {
            ACol = c;
            ARow = r + FFixedRows;
        }
    }
    if (ACol < 0 || ARow < 0) {
        ACol = ARow = -1;
        return false;
    }
    return true;
}

int TStringGrid::TopRow() const
{
    // The row under the top edge counts even when it is partly scrolled out; with no row there the
    // first data row is given.
    const int r = rowAt(0);
    return r < 0 ? FFixedRows : r + FFixedRows;
}

int TStringGrid::VisibleRowCount() const
{
    const int h = viewport()->height();
    int n = 0;
    // Counts rows whose lower edge is inside the viewport: at a height of 100, rows of 30 end at
    // 30, 60, 90 and 120, which gives 3. The minimum of 1 keeps the page keys moving when a single
    // row is taller than the viewport.
    for (int r = TopRow(); r < FRowCount; ++r) {
        const int vr = ViewRow(r);
        if (rowViewportPosition(vr) + rowHeight(vr) > h)
            break;
        ++n;
    }
    return std::max(1, n);
}

// --- measuring -----------------------------------------------------------------------------

void TStringGrid::MarkRowDirty(int ARow)
{
    // The flag mirrors the list, so a row changed many times during an update is queued once.
    if (ARow < 0 || size_t(ARow) >= FRowDirty.size() || FRowDirty[size_t(ARow)])
        return;
    FRowDirty[size_t(ARow)] = 1;
    FDirtyRows.push_back(ARow);
}

void TStringGrid::MarkColumnDirty(int ACol)
{
    // Goes over all stored rows, also those beyond the count, so that their heights aren't stale
    // when they return. Empty texts are passed over, as their height doesn't depend on the width.
    for (size_t r = 0; r < FCells.size(); ++r) {
        auto& row = FCells[r];
        if (size_t(ACol) < row.size() && !row[size_t(ACol)].Text.isEmpty()) {
            row[size_t(ACol)].Measured = false;
            MarkRowDirty(int(r));
        }
    }
}

void TStringGrid::MarkAllDirty()
{
    for (int r = 0; r < FRowCount; ++r)
        MarkRowDirty(r);
}

void TStringGrid::Remeasure()
{
    if (FDirtyRows.empty())
        return;
    std::vector<int> rows;
    // Takes the list away first, so a row marked while others are being fitted goes into a fresh
    // list and not into the one being walked.
    rows.swap(FDirtyRows);
    // With the row header's updates on, every resized row makes the header find that row's
    // place again, which walks every row before it: a fill of many rows would take time
    // quadratic in their number. The heights go in with its updates off; the view then
    // lays out and repaints once.
    QHeaderView* header = verticalHeader();
    // A single row isn't worth the switch, and a header whose updates are already off is left for
    // whoever turned them off.
    const bool suspend = rows.size() > 1 && header->updatesEnabled();
    if (suspend)
        header->setUpdatesEnabled(false);
    for (int r : rows) {
        // Cleared before the fit, so the row can be queued again from then on.
        FRowDirty[size_t(r)] = 0;
        // Rows beyond the count are fitted when the count brings them back.
        if (r < FRowCount)
            FitRow(r);
    }
    if (suspend) {
        header->setUpdatesEnabled(true);
        viewport()->update();
    }
}

void TStringGrid::FitRow(int ARow)
{
    int tallest = 0;
    auto& row = FCells[size_t(ARow)];
    // A stored row can be longer than the column count, after columns went, or shorter, when it
    // was never fully written.
    const int n = std::min(int(row.size()), FColCount);
    for (int c = 0; c < n; ++c) {
        const int w = FColWidths[size_t(c)];
        // A hidden column's text stays unmeasured, and is measured when the column gets a width
        // again.
        if (w <= 0)
            continue;
        TCell& cell = row[size_t(c)];
        if (!cell.Measured) {
            // The inset counts on both sides: a column of 64 with an inset of 3 breaks its text to
            // 58.
            cell.Height = MeasureText(cell.Text, w - 2 * FMeasureInset);
            cell.Measured = true;
        }
        tallest = std::max(tallest, cell.Height);
    }
    // The extra is added only to rows that outgrow the default. With a default of 20 and an extra
    // of 4, a text 15 high leaves 20 and one 36 high gives 40.
    FRowHeights[size_t(ARow)] = tallest > FDefaultRowHeight ? tallest + FRowFitExtra : FDefaultRowHeight;
    ApplyRowHeight(ARow);
}

int TStringGrid::MeasureText(const QString& text, int width)
{
    if (text.isEmpty())
        return 0;
    // Counts the texts really laid out, not the cached or empty ones.
    ++FMeasureCount;
    return FMetrics->WrappedHeight(text, width);
}

void TStringGrid::ApplyRowHeight(int ARow)
{
    // The title row has no section in the row header; its height travels through the title row's
    // size hint.
    if (ARow < FFixedRows) {
        SyncTitleRow();
        return;
    }
    const int vr = ViewRow(ARow);
    QHeaderView* rows = verticalHeader();
    const int want = FRowHeights[size_t(ARow)] + GridLineWidth;
    // The section may not exist yet when the model has fewer rows, and an equal size isn't set
    // again because each resize costs the view work.
    if (vr < rows->count() && rows->sectionSize(vr) != want)
        rows->resizeSection(vr, want);
}

void TStringGrid::SyncTitleRow()
{
    if (FFixedRows == 0)
        return;
    const int want = RowHeights(0) + GridLineWidth;
    if (FTitleRow->height() != want) {
        // The view reads the title row's hint again only when its geometries are updated, which
        // also moves the viewport below the new height.
        FTitleRow->updateGeometry();
        updateGeometries();
    }
    FTitleRow->viewport()->update();
}

void TStringGrid::BeginUpdate()
{
    // Calls nest: only the EndUpdate that brings the counter back to 0 fits the rows and repaints.
    ++FUpdateCount;
}

void TStringGrid::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored, so the counter can't go below 0.
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount > 0)
        return;
    Remeasure();
    viewport()->update();
    FTitleRow->viewport()->update();
}

// --- looks ---------------------------------------------------------------------------------

void TStringGrid::ApplyPalette()
{
    QPalette p = viewport()->palette();
    // The view fills the area beside and below the cells from the palette, so the colour has to go
    // there as well as into FColor, which the cells use.
    p.setColor(QPalette::Base, BGRToColor(FColor));
    p.setColor(QPalette::Window, BGRToColor(FColor));
    viewport()->setPalette(p);
    viewport()->update();
    FTitleRow->viewport()->update();
}

void TStringGrid::SetColor(quint32 bgr)
{
    FColor = bgr;
    ApplyPalette();
}

void TStringGrid::SetFixedColor(quint32 bgr)
{
    FFixedColor = bgr;
    FTitleRow->viewport()->update();
}

void TStringGrid::SetFontColor(quint32 bgr)
{
    FFontColor = bgr;
    viewport()->update();
}

void TStringGrid::SetTitleFontColor(quint32 bgr)
{
    FTitleFontColor = bgr;
    FTitleRow->viewport()->update();
}

void TStringGrid::SetSelectedColor(quint32 bgr)
{
    FSelectedColor = bgr;
    viewport()->update();
}

void TStringGrid::SetSelectedFontColor(quint32 bgr)
{
    FSelectedFontColor = bgr;
    viewport()->update();
}

void TStringGrid::SetColTextFlags(int ACol, int titleFlags, int dataFlags)
{
    if (ACol < 0 || ACol >= FColCount)
        return;
    // The flags act on painting only. Heights are measured as wrapped text whatever the flags say,
    // so no row is marked dirty.
    FTitleFlags[size_t(ACol)] = titleFlags;
    FDataFlags[size_t(ACol)] = dataFlags;
    viewport()->update();
    FTitleRow->viewport()->update();
}

int TStringGrid::TitleTextFlags(int ACol) const
{
    return ACol >= 0 && ACol < FColCount ? FTitleFlags[size_t(ACol)] : DefaultTitleFlags;
}

int TStringGrid::DataTextFlags(int ACol) const
{
    return ACol >= 0 && ACol < FColCount ? FDataFlags[size_t(ACol)] : DefaultDataFlags;
}

void TStringGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The new metrics must be in place before Remeasure runs, because the old ones hold the
        // advances of the previous font; all cached text heights go for the same reason.
        FMetrics = std::make_unique<TGridTextMetrics>(font());
        for (int c = 0; c < FColCount; ++c)
            MarkColumnDirty(c);
        if (!Updating())
            Remeasure();
    }
}

// --- painting ------------------------------------------------------------------------------

void TStringGrid::PaintCell(QPainter& painter, int ACol, int ARow, const QRect& sectionRect) const
{
    if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount || FColWidths[size_t(ACol)] <= 0)
        return;
    // The section includes the grid line and the cell doesn't: if GridLineWidth is 1, a section of
    // 65 by 21 gives a cell of 64 by 20.
    const QRect cell(sectionRect.x(), sectionRect.y(), FColWidths[size_t(ACol)],
                     std::max(0, sectionRect.height() - GridLineWidth));
    TGridDrawState state;
    state.Fixed = ARow < FFixedRows;
    // Under row select the whole row looks selected, while Focused still names the one current
    // cell. The title row is neither.
    state.Selected = !state.Fixed && ARow == FRow && (FRowSelect || ACol == FCol);
    state.Focused = !state.Fixed && ARow == FRow && ACol == FCol && hasFocus();
    const quint32 brush = state.Fixed ? FFixedColor : state.Selected ? FSelectedColor : FColor;
    const quint32 text = state.Fixed ? FTitleFontColor : state.Selected ? FSelectedFontColor : FFontColor;
    painter.save();
    TGridCanvas canvas(painter, font(), brush, text, FMetrics.get());
    // Guarded also makes sure the restore below runs after a handler throws, so pen, font and clip
    // changes don't leak into the next cell.
    Guarded("OnDrawCell", [&] {
        if (OnDrawCell)
            OnDrawCell(canvas, ACol, ARow, cell, state);
        else
            DefaultDrawCell(canvas, ACol, ARow, cell, state);
    });
    painter.restore();
}

void TStringGrid::DefaultDrawCell(TGridCanvas& canvas, int ACol, int ARow, const QRect& rect, TGridDrawState state) const
{
    // Reaches a pixel beyond the cell on each side and so covers the lines around it;
    // InvalidateRow widens its area to match.
    canvas.FillRect(rect.adjusted(-1, -1, 1, 1));
    canvas.TextRect(rect, Cells(ACol, ARow), state.Fixed ? TitleTextFlags(ACol) : DataTextFlags(ACol));
}

// --- user input ----------------------------------------------------------------------------

void TStringGrid::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    const Qt::KeyboardModifiers shift = event->modifiers();
    if (OnKeyDown)
        Guarded("OnKeyDown", [&] { OnKeyDown(key, shift); });
    // A key of 0 after OnKeyDown counts as dealt with: the grid accepts it and moves nothing.
    if (key == 0) {
        event->accept();
        return;
    }
    int row = FRow;
    int col = FCol;
    const bool ctrl = shift & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    // A page is the number of rows that fit completely; going past either end is put right by the
    // clamp below.
    case Qt::Key_PageUp: row -= VisibleRowCount(); break;
    case Qt::Key_PageDown: row += VisibleRowCount(); break;
    case Qt::Key_Home:
        if (FRowSelect || ctrl)
            row = FFixedRows;
        else
            col = 0;
        break;
    case Qt::Key_End:
        if (FRowSelect || ctrl)
            row = FRowCount - 1;
        else
            col = FColCount - 1;
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // With whole rows selected there is no column to move to, so these keys scroll sideways by
        // one step instead.
        if (FRowSelect) {
            QScrollBar* bar = horizontalScrollBar();
            bar->setValue(bar->value() + (key == Qt::Key_Left ? -1 : 1) * bar->singleStep());
            event->accept();
            return;
        }
        col += key == Qt::Key_Left ? -1 : 1;
        break;
    default:
        // Other keys, such as Escape, are left for the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    row = std::clamp(row, FFixedRows, FRowCount - 1);
    col = std::clamp(col, 0, FColCount - 1);
    // Up on the first data row is clamped back to the same cell, so no handler is asked.
    if (row != FRow || col != FCol)
        Guarded("select by key", [&] { MoveCurrent(col, row, TGridSelectOrigin::User, true); });
}

void TStringGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const int c = columnAt(p.x());
    const int r = rowAt(p.y());
    // A press beside the cells is still reported, as column and row -1, but leaves the current
    // cell alone.
    if (c >= 0 && r >= 0)
        UserMouseDown(event, c, r + FFixedRows);
    else
        UserMouseDown(event, -1, -1);
}

void TStringGrid::UserMouseDown(QMouseEvent* event, int ACol, int ARow)
{
    // Focus moves before the selection, so a field that loses it can finish its work while the old
    // cell is still current.
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    const Qt::MouseButton button = event->button();
    const Qt::KeyboardModifiers shift = event->modifiers();
    event->accept();
    Guarded("mouse down", [&] {
        // Only the left button on a data row moves the current cell. OnMouseDown follows for all
        // buttons, also after a refused move, and then sees the new position; an exception in the
        // move skips it, as one guard covers both.
        if (button == Qt::LeftButton && ACol >= 0 && ARow >= FFixedRows && ARow < FRowCount)
            MoveCurrent(ACol, ARow, TGridSelectOrigin::User, true);
        if (OnMouseDown)
            OnMouseDown(button, shift, ACol, ARow);
    });
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event)
{
    // Not passed to the view, whose own handling would react to dragging.
    event->accept();
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this in place of the second press, so the first press has already offered the cell
    // for selection and OnMouseDown isn't repeated.
    event->accept();
    UserDblClick();
}

void TStringGrid::UserDblClick()
{
    if (OnDblClick)
        Guarded("OnDblClick", [&] { OnDblClick(); });
}

bool TStringGrid::viewportEvent(QEvent* event)
{
    // The view adjusts to the new size first, so OnResize finds the geometry up to date.
    const bool result = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        UserResize();
    return result;
}

void TStringGrid::UserResize()
{
    const QSize s = viewport()->size();
    // A handler that changes column widths can show or hide a scroll bar, which resizes the
    // viewport again; the flag stops that from calling the handler within itself. An unchanged
    // size is passed over too.
    if (FInResize || (s.width() == FLastViewportWidth && s.height() == FLastViewportHeight))
        return;
    FLastViewportWidth = s.width();
    FLastViewportHeight = s.height();
    if (!OnResize)
        return;
    FInResize = true;
    // Guarded swallows exceptions, so the flag is cleared even after a handler fails; otherwise no
    // later resize would be reported.
    Guarded("OnResize", [&] { OnResize(); });
    FInResize = false;
}
