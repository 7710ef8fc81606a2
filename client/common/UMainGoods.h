#pragma once
// The goods of a demand or deal as the detail panels show them: the seven goods grids with
// their columns, looks and widths, the goods-detail entries behind their memos, and the
// group field labels that a record's STAT_GROUP puts on a panel (made, refreshed and freed
// here).
#include "client/service/ENGL_SERVRecords.h"
#include "platform/StringGrid.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QWidget;

namespace RootGoods {

// One good of a record (the indexed fields NAME_WORKn ... ADD_STR_CUTTINGn).
struct TGood {
    int Id = -1;   // ID_GOODn; -1 when it is no number
    QString Work, Wood, Haul, Value, Unit, StartPrice, CurPrice, LimitPrice, Detail;
};
// The goods n = 1, 2, ... up to the first empty NAME_WORKn.
QList<TGood> ReadGoods(const TRecordFields& record);
// The goods-detail entries of a record, in row order (ADD_STR_CUTTINGn).
QStringList GoodCuttingDetail(const TRecordFields& record);
// A price of the service as money text: read with "." (0 when no number), four decimals,
// the currency's money mask, trimmed.
QString MoneyText(const QString& currency, const QString& text);

} // namespace RootGoods

enum class TGoodsGridKind { RootGoods, RootEdit, BuyRootGoods, CrossRootGoods, Self3RootGoods, Per3RootGoods, RootDeals };

class TRootGoodsGrid : public TStringGrid {
    Q_OBJECT

public:
    explicit TRootGoodsGrid(TGoodsGridKind kind, QWidget* parent = nullptr);

    TGoodsGridKind Kind() const { return FKind; }
    // sgRootGoods, sgRootEdit, ...
    static QString GridName(TGoodsGridKind kind);
    // The 11-column grids have the minimum-price column 8.
    bool HasMinPriceColumn() const;

    // Rows 1.. from the record's goods; a record without goods leaves one blank row whose
    // object is -1. The minimum prices are written only when the user may see them.
    void FillGoods(const TRecordFields& record, bool showMinPrice);
    // Goods rows of the last fill (0 for the blank row).
    int GoodsCount() const { return FGoodsCount; }
    // The total of a column over the rows (the blank row adds 0); the price columns 6 and 7
    // add each row's price times its quantity, rounded to the currency.
    double SumGoodsColumn(int ACol, const QString& currency) const;

    // Column 8 ("Минимальная цена") of sgRootGoods and sgRootEdit: 9 % of the client width
    // when shown, else 0; column 1 takes the rest.
    void ResizeRootGoodsColumns(bool showMinPrice);
    // The grid's resize: every column its share of the width.
    void ResizeColumns();

    // sgBuyRootGoods: its current prices are editable (white) while this says a counter
    // demand is being entered.
    std::function<bool()> CounterDemandEntry;
    // The memo that shows the selected row's goods-detail entry from `detail`.
    void SetDetailMemo(QPlainTextEdit* memo, const QStringList* detail);
    // Runs first on every selection of a row (the period-3 correction marks itself changed).
    std::function<void(int ARow)> OnGoodsSelect;

private:
    void DrawGoodsCell(TGridCanvas& canvas, int ACol, int ARow, const QRect& rect, TGridDrawState state);
    bool EditablePriceColumn(int ACol) const;
    void GoodsSelectCell(int ARow);

    TGoodsGridKind FKind;
    int FGoodsCount = 0;
    bool FShowMinPrice = false;
    QPlainTextEdit* FDetailMemo = nullptr;
    const QStringList* FDetail = nullptr;
};

// The run-time field labels (tag FieldLabelTag) that ShowGroupFields puts on a panel.
// A caption label (width given, white, right-aligned) or, with a width below 1, a value label
// (the parent's width less 160, following the parent's width, dark text).
QLabel* CreateFieldLabel(QWidget* parent, const QString& name, int width, int top, int left, const QString& caption);
// Frees the run-time labels and moves the controls below them up by count × rowStep.
void RemoveFieldLabels(QWidget* parent, int rowStep);
// Moves every child below top (tag 0 or more) by delta pixels.
void ShiftControlsBelow(QWidget* parent, int top, int delta);
// Each run-time label takes the record's value of the field FindCuttingField names for it.
void FillCuttingDetailLabels(QWidget* panel, const QStringList& cuttingFields, const TRecordFields& record);

// A detail panel's caption column takes the width of its longest caption (145 pixels at
// least, as the forms have it; the fonts here are wider than the forms' fonts, and a cut
// caption lost its first letters): the captions widen, and every control of the panel right
// of the column moves right by as much, keeping its right edge inside the panel. Run again
// after captions were added; a column that already fits changes nothing.
void FitCaptionColumn(QWidget* captionColumn, QWidget* panel);
// How many pixels the column has grown beyond 145 so far.
int CaptionColumnExtra(const QWidget* captionColumn);

// The run-time group field labels of a panel. Modes 0 to 8: 0 sale-demand information,
// 1 correction, 2 buy, 3 counter-demand information, 4 deal information, 5 own demand of
// period 3, 6 period-3 correction, 7 and 8 the old and the new edition of the compare frame.
// A record without STAT_GROUP shows no group fields. Returns false for an unknown mode or a
// panel without its reference labels (nothing changes then).
bool ShowGroupFields(const QStringList& cuttingFields, const TRecordFields& response, int mode, QWidget* detailPanel,
                     QWidget* captionColumn);

struct TGroupFieldsMode {
    int RowStep = 20;
    int BaseHeight = 0;
    QString ValuePrefix, CaptionPrefix;
    QString CaptionReference, ValueReference;
    int ValueLeft = 155;
    int ValueOffset = 22;   // a value label stands this much lower than its caption
    bool HeightOnClient = false;   // the frame's pnClient takes the height
    bool Captions = true;
};
// The layout of a mode; false for a mode outside 0 to 8.
bool GroupFieldsMode(int mode, TGroupFieldsMode& out);
