#pragma once
// The string grid every list of the window is built on: a table of texts addressed as
// Cells(col, row) with an integer object per cell, row 0 the title row (it stays put while
// the rows scroll), the current row moved only after its select event allowed it, and rows
// that grow to fit their texts wrapped to the column widths.
//
// Layout follows the old grids the window was designed for: each column takes its width
// plus a one-pixel grid line, each row its height plus one, so "client width minus the
// columns minus one pixel per column" fills the grid exactly. A column of width 0 or less is
// hidden: it takes no space, is not painted and does not grow its row.
//
// Rows are measured when their texts, the column widths or the font change (at EndUpdate
// while an update is open), never while painting. A row's height is the default height, or
// the tallest wrapped text of the row plus RowFitExtra when that is taller; unchanged texts
// are not measured again.
//
// Events are plain callbacks, run on the GUI thread in this order:
//   OnKeyDown      before the grid navigates; setting Key to 0 takes the key.
//   OnSelectCell   before the current cell moves, with where the move came from; clearing
//                  CanSelect refuses it (a move forced by a smaller row count can't be refused).
//   OnClick        after a move by the user or by SetRow (not after a forced move).
//   OnMouseDown    after the select and click of a press, with the cell under the mouse
//                  (row 0 for the title row, -1 outside the cells).
//   OnDblClick     a double click anywhere on the grid.
//   OnResize       the visible area changed size (set column widths here).
//   OnDrawCell     paints one cell instead of DefaultDrawCell.
// An exception thrown by a callback that the user's input started is caught here, so it
// never crosses the event loop; one started by the program reaches the program's caller.
//
// A list writes a page between BeginUpdate and EndUpdate (rows are fitted once, at the end);
// its OnDrawCell chooses the cell's colours on the canvas, calls DefaultDrawCell and adds its
// icons. Column widths are set in OnResize; row heights follow by themselves.
#include <QFont>
#include <QRect>
#include <QString>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPixmap;
class TStringGridModel;
class TStringGridTitleRow;
class TGridTextMetrics;

// Where a move of the current cell came from.
enum class TGridSelectOrigin {
    User,     // mouse or keyboard
    Program,  // SetRow / SetCol
    RowCount  // the row count left the current row outside; it moves to the last row
};

struct TGridDrawState {
    bool Fixed = false;    // the title row
    bool Selected = false; // the current row (the current cell without row selection)
    bool Focused = false;  // the current cell while the grid holds the focus
};

// The painter of one cell with the colours the grid chose for it (title, selected or normal).
// Everything set here lasts for this cell only.
class TGridCanvas {
public:
    TGridCanvas(QPainter& painter, const QFont& font, quint32 brushColor, quint32 fontColor,
                TGridTextMetrics* metrics = nullptr);

    quint32 BrushColor() const { return FBrushColor; }
    void SetBrushColor(quint32 bgr) { FBrushColor = bgr; }
    quint32 FontColor() const { return FFontColor; }
    void SetFontColor(quint32 bgr) { FFontColor = bgr; }
    const QFont& Font() const { return FFont; }
    void SetFont(const QFont& font);

    // Solid fill in the brush colour.
    void FillRect(const QRect& rect);
    // Text in the font colour, clipped to the rectangle; flags are Qt alignment and text flags.
    // With Qt::TextWordWrap the lines break where the grid's measuring broke them.
    void TextRect(const QRect& rect, const QString& text, int flags);
    void Draw(int x, int y, const QPixmap& pixmap);
    int TextWidth(const QString& text) const;
    QPainter& Painter() { return FPainter; }

private:
    QPainter& FPainter;
    QFont FFont;
    quint32 FBrushColor;
    quint32 FFontColor;
    TGridTextMetrics* FMetrics;
};

class TStringGrid : public QTableView {
    Q_OBJECT

public:
    using TSelectCellEvent = std::function<void(int ACol, int ARow, bool& CanSelect, TGridSelectOrigin Origin)>;
    using TKeyDownEvent = std::function<void(int& Key, Qt::KeyboardModifiers Shift)>;
    using TMouseDownEvent = std::function<void(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int ACol, int ARow)>;
    using TDrawCellEvent = std::function<void(TGridCanvas& Canvas, int ACol, int ARow, const QRect& Rect, TGridDrawState State)>;
    using TNotifyEvent = std::function<void()>;

    // Writes beyond these are ignored (reads give an empty cell).
    static constexpr int MaxRows = 100000;
    static constexpr int MaxCols = 1000;
    static constexpr int GridLineWidth = 1;

    explicit TStringGrid(QWidget* parent = nullptr);
    ~TStringGrid() override;

    // --- size ---
    int ColCount() const { return FColCount; }
    void SetColCount(int count);
    // At least FixedRows + 1. Texts and objects of rows beyond the count are kept and show
    // again when the count grows over them.
    int RowCount() const { return FRowCount; }
    void SetRowCount(int count);
    // 0 or 1: with 1, row 0 is the title row.
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int count);

    // --- cells ---
    QString Cells(int ACol, int ARow) const;
    void SetCells(int ACol, int ARow, const QString& text);
    int Objects(int ACol, int ARow) const;
    void SetObjects(int ACol, int ARow, int object);
    // Empty texts and objects 0 in every column of the row.
    void ClearRow(int ARow);

    // --- current cell ---
    int Row() const { return FRow; }
    int Col() const { return FCol; }
    // A move to another row runs OnSelectCell (Program) and then OnClick; the same row or a
    // row outside the data rows does nothing.
    void SetRow(int ARow);
    void SetCol(int ACol);
    // Whole-row selection (on by default): the current row is drawn selected in every column.
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool on);

    // --- geometry ---
    int ColWidths(int ACol) const;
    void SetColWidths(int ACol, int width);
    int RowHeights(int ARow) const;
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int height);
    // Pixels taken from each side of a cell before its text is measured.
    int MeasureInset() const { return FMeasureInset; }
    void SetMeasureInset(int pixels);
    // Added to the measured height when a text needs more than the default height.
    int RowFitExtra() const { return FRowFitExtra; }
    void SetRowFitExtra(int pixels);
    // The visible area of the cells, without frame and scroll bars.
    int ClientWidth() const;
    int ClientHeight() const;
    // A cell's rectangle in the grid's own coordinates (empty when not on screen).
    QRect CellRect(int ACol, int ARow) const;
    // The cell at a point in the grid's own coordinates; false (and -1, -1) outside.
    bool MouseToCell(const QPoint& pos, int& ACol, int& ARow) const;
    int TopRow() const;
    int VisibleRowCount() const;

    // --- repaint and measure suspension (nests) ---
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

    // --- looks, 0xBBGGRR ---
    quint32 Color() const { return FColor; }
    void SetColor(quint32 bgr);
    quint32 FixedColor() const { return FFixedColor; }
    void SetFixedColor(quint32 bgr);
    quint32 FontColor() const { return FFontColor; }
    void SetFontColor(quint32 bgr);
    quint32 TitleFontColor() const { return FTitleFontColor; }
    void SetTitleFontColor(quint32 bgr);
    quint32 SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(quint32 bgr);
    quint32 SelectedFontColor() const { return FSelectedFontColor; }
    void SetSelectedFontColor(quint32 bgr);
    // How DefaultDrawCell places a column's text (Qt alignment and text flags) in the title
    // row and in the data rows.
    void SetColTextFlags(int ACol, int titleFlags, int dataFlags);
    int TitleTextFlags(int ACol) const;
    int DataTextFlags(int ACol) const;

    // Paints the cell one pixel larger than its rectangle on every side in the canvas's
    // brush colour, then its text by the column's flags. Owners' OnDrawCell may call it after
    // choosing colours.
    void DefaultDrawCell(TGridCanvas& canvas, int ACol, int ARow, const QRect& rect, TGridDrawState state) const;

    // --- events ---
    TSelectCellEvent OnSelectCell;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TKeyDownEvent OnKeyDown;
    TMouseDownEvent OnMouseDown;
    TDrawCellEvent OnDrawCell;
    TNotifyEvent OnResize;

    // How many cell texts have been measured so far (for checking that a refill measures
    // nothing).
    quint64 MeasureCount() const { return FMeasureCount; }

    // Painting entry of the delegate and the title row.
    void PaintCell(QPainter& painter, int ACol, int ARow, const QRect& sectionRect) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TStringGridTitleRow;

    struct TCell {
        QString Text;
        int Object = 0;
        int Height = 0;      // measured wrapped height of Text
        bool Measured = true;
    };

    const TCell* CellAt(int ACol, int ARow) const;
    TCell* WritableCell(int ACol, int ARow);
    void EnsureRows(int rows);
    void MarkRowDirty(int ARow);
    void MarkColumnDirty(int ACol);
    void MarkAllDirty();
    void Remeasure();
    void FitRow(int ARow);
    int MeasureText(const QString& text, int width);
    void ApplyRowHeight(int ARow);
    void ApplyColWidth(int ACol);
    void SyncTitleRow();
    bool MoveCurrent(int ACol, int ARow, TGridSelectOrigin origin, bool click);
    void InvalidateRow(int ARow);
    void InvalidateCell(int ACol, int ARow);
    void UserMouseDown(QMouseEvent* event, int ACol, int ARow);
    void UserDblClick();
    void UserResize();
    int ViewRow(int ARow) const { return ARow - FFixedRows; }
    void ApplyPalette();

    TStringGridModel* FModel = nullptr;
    TStringGridTitleRow* FTitleRow = nullptr;

    std::vector<std::vector<TCell>> FCells; // [row][col], may reach beyond RowCount
    std::vector<int> FColWidths;
    std::vector<int> FRowHeights;            // fitted heights, per stored row
    std::vector<char> FRowDirty;
    std::vector<int> FDirtyRows;
    std::vector<int> FTitleFlags, FDataFlags;

    int FColCount = 5;
    int FRowCount = 5;
    int FFixedRows = 1;
    int FRow = 1;
    int FCol = 0;
    bool FRowSelect = true;
    int FDefaultRowHeight = 24;
    int FMeasureInset = 0;
    int FRowFitExtra = 1;
    int FUpdateCount = 0;
    bool FInResize = false;
    int FLastViewportWidth = -1, FLastViewportHeight = -1;
    std::unique_ptr<TGridTextMetrics> FMetrics;
    quint64 FMeasureCount = 0;

    quint32 FColor = 0xD4D4D4;
    quint32 FFixedColor = 0x696969;
    quint32 FFontColor = 0x363636;
    quint32 FTitleFontColor = 0x73D8F9;
    quint32 FSelectedColor = 0xD77800;
    quint32 FSelectedFontColor = 0xFFFFFF;
};
