/*
 * Turns a record's numbered goods into grid rows and builds the caption and value labels that
 * depend on the record's group. TRootGoodsGrid derives its columns, titles, widths and editable
 * prices from its kind; FillGoods then writes the rows, and selecting one can show its detail text
 * in a memo. ShowGroupFields first takes away the labels of the previous record and closes the
 * gap, then adds the new ones and moves the controls below them down. A control's tag tells the
 * added labels from the others, and the widening of the caption column is remembered on the column
 * itself.
 */
#include "client/common/UMainGoods.h"

#include "client/common/GridTitles.h"
#include "client/common/UMisc.h"
#include "platform/Formats.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>

#include <cmath>

namespace RootGoods {

// A record lists its goods until the first empty name; far more than any lot holds.
constexpr int MaxGoods = 10000;

// Goods are numbered from 1 without gaps: if good 3 has an empty name, only goods 1 and 2 are
// returned, even when good 4 has a name.
QList<TGood> ReadGoods(const TRecordFields& record)
{
    QList<TGood> goods;
    for (int n = 1; n <= MaxGoods; ++n) {
        auto f = [&](const char* name) { return record.Field(TRequestText::Indexed(QLatin1String(name), n)); };
        TGood g;
        g.Work = f("NAME_WORK");
        if (g.Work.isEmpty())
            break;
        // An id that cannot be read becomes -1, the same value FillGoods puts on its blank row.
        g.Id = record.IntField(TRequestText::Indexed(QStringLiteral("ID_GOOD"), n), -1);
        g.Wood = f("WOOD");
        g.Haul = f("DISTANCE_HAUL");
        g.Value = f("LOT_VALUE");
        g.Unit = f("NAME_ED_IZM");
        g.StartPrice = f("START_PRICE");
        g.CurPrice = f("CUR_PRICE");
        g.LimitPrice = f("LIMIT_PRICE");
        g.Detail = f("ADD_STR_CUTTING");
        goods.append(g);
    }
    return goods;
}

// Entry i belongs to grid row i + 1, because this list and FillGoods take their goods from the
// same reading. GoodsSelectCell relies on that match.
QStringList GoodCuttingDetail(const TRecordFields& record)
{
    QStringList detail;
    for (const TGood& g : ReadGoods(record))
        detail.append(g.Detail);
    return detail;
}

// Text that is no number is formatted as an amount of 0.
QString MoneyText(const QString& currency, const QString& text)
{
    return FormatMoney(currency, RoundToPrecision(4, StrToFloatDef(text.trimmed(), 0)));
}

} // namespace RootGoods

namespace {

// Eleven columns include the limit price at column 8 and the two calculated sums after it; ten
// leave out the limit price; eight end with the current price. FillGoods and HasMinPriceColumn
// decide by these counts, so a changed count changes what they write.
int ColumnsOf(TGoodsGridKind kind)
{
    switch (kind) {
    case TGoodsGridKind::RootGoods:
    case TGoodsGridKind::RootEdit:
    case TGoodsGridKind::Per3RootGoods:
        return 11;
    case TGoodsGridKind::Self3RootGoods:
        return 8;
    default:
        return 10;
    }
}

} // namespace

// The name serves as the object name and as the key under which the constructor looks up the
// column titles.
QString TRootGoodsGrid::GridName(TGoodsGridKind kind)
{
    switch (kind) {
    case TGoodsGridKind::RootGoods: return QStringLiteral("sgRootGoods");
    case TGoodsGridKind::RootEdit: return QStringLiteral("sgRootEdit");
    case TGoodsGridKind::BuyRootGoods: return QStringLiteral("sgBuyRootGoods");
    case TGoodsGridKind::CrossRootGoods: return QStringLiteral("sgCrossRootGoods");
    case TGoodsGridKind::Self3RootGoods: return QStringLiteral("sgSelf3RootGoods");
    case TGoodsGridKind::Per3RootGoods: return QStringLiteral("sgPer3RootGoods");
    case TGoodsGridKind::RootDeals: return QStringLiteral("sgRootDeals");
    }
    return {};
}

TRootGoodsGrid::TRootGoodsGrid(TGoodsGridKind kind, QWidget* parent) : TStringGrid(parent), FKind(kind)
{
    setObjectName(GridName(kind));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    f.setBold(true);
    setFont(f);
    setFrameShape(QFrame::NoFrame);
    const int cols = ColumnsOf(kind);
    SetColCount(cols);
    SetFixedRows(1);
    SetRowCount(2);
    SetRowSelect(true);
    SetDefaultRowHeight(20);
    SetMeasureInset(1);
    SetRowFitExtra(3);
    SetColor(0xB0B0B0);
    SetFixedColor(0x696969);
    SetFontColor(0x363636);
    SetTitleFontColor(0x73D8F9);
    if (kind == TGoodsGridKind::Self3RootGoods || kind == TGoodsGridKind::BuyRootGoods ||
        kind == TGoodsGridKind::Per3RootGoods)
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QStringList titles;
    // The lookup needs the object name set above. A grid without an entry gets blank titles, since
    // value(c) returns an empty string outside the list.
    for (const auto& [name, t] : MainGridTitles())
        if (name == objectName())
            titles = t;
    for (int c = 0; c < cols; ++c) {
        SetCells(c, 0, titles.value(c));
        const int title = c == 0 ? Qt::AlignCenter | Qt::TextSingleLine : Qt::AlignCenter | Qt::TextWordWrap;
        const int data = c == 1 || c == 2 ? Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap
                                          : Qt::AlignCenter | Qt::TextSingleLine;
        SetColTextFlags(c, title, data);
    }
    OnDrawCell = [this](TGridCanvas& canvas, int ACol, int ARow, const QRect& rect, TGridDrawState state) {
        DrawGoodsCell(canvas, ACol, ARow, rect, state);
    };
    OnResize = [this] { ResizeColumns(); };
    OnSelectCell = [this](int, int ARow, bool&, TGridSelectOrigin) { GoodsSelectCell(ARow); };
    // The other grids with a limit price column start with it hidden, until ResizeRootGoodsColumns
    // is told to show it.
    FShowMinPrice = kind == TGoodsGridKind::Per3RootGoods;
}

bool TRootGoodsGrid::HasMinPriceColumn() const
{
    return ColCount() == 11;
}

// showMinPrice decides only whether the limit prices are written; the width of their column is set
// by ResizeRootGoodsColumns, so a caller that switches the column has to deal with both.
void TRootGoodsGrid::FillGoods(const TRecordFields& record, bool showMinPrice)
{
    const QString currency = record.Field(u"VALUTA");
    const QString act = record.Field(u"ACT");
    const QList<RootGoods::TGood> goods = RootGoods::ReadGoods(record);
    BeginUpdate();
    // Cutting back to one data row drops the surplus rows of a longer previous record; the loop
    // then adds rows one by one.
    SetRowCount(2);
    if (goods.isEmpty()) {
        // No goods: a blank row, never the previous record's.
        ClearRow(1);
        SetObjects(0, 1, -1);
    }
    const int cols = ColCount();
    for (int i = 0; i < goods.size(); ++i) {
        const RootGoods::TGood& g = goods.at(i);
        const int n = i + 1;
        SetRowCount(n + 1);
        SetObjects(0, n, g.Id);
        SetCells(0, n, QString::number(n));
        SetCells(1, n, g.Work);
        SetCells(2, n, g.Wood);
        SetCells(3, n, g.Haul);
        // This kind shows the amount as a formatted number, with 0 for unreadable text; the others
        // show the text as received.
        SetCells(4, n, FKind == TGoodsGridKind::Per3RootGoods
                           ? FormatFloat(QStringLiteral("### ### ### ### ### ##0.####"), StrToFloatDef(g.Value.trimmed(), 0)).trimmed()
                           : g.Value);
        SetCells(5, n, g.Unit);
        SetCells(6, n, RootGoods::MoneyText(currency, g.StartPrice));
        SetCells(7, n, RootGoods::MoneyText(currency, g.CurPrice));
        int next = 8;
        if (cols == 11) {
            // A hidden column holds no prices either.
            SetCells(8, n, showMinPrice ? RootGoods::MoneyText(currency, g.LimitPrice) : QString());
            next = 9;
        }
        // The sums go to columns 8 and 9 of a ten-column grid and to 9 and 10 of an eleven-column
        // one. With eight columns the test 8 >= 10 fails and none are written.
        if (cols >= next + 2) {
            SetCells(next, n, CalcActSum(g.CurPrice, g.Value, act, currency));
            SetCells(next + 1, n, CalcCostWithAct(g.CurPrice, g.Value, act, currency));
        }
    }
    // The count of real goods: it is 0 for an empty record, although the grid still has its blank
    // data row.
    FGoodsCount = int(goods.size());
    EndUpdate();
}

// Columns 6 and 7 hold unit prices, so each is multiplied by the amount in column 4 and rounded to
// the currency before it is added: 10 x 3 and 5 x 2 give 40. Other columns are added as they are.
// The numbers come from the cells and not from the record, so a price typed into the grid counts.
double TRootGoodsGrid::SumGoodsColumn(int ACol, const QString& currency) const
{
    double sum = 0;
    for (int r = 1; r < RowCount(); ++r) {
        const double v = ReadTypedNumber(Cells(ACol, r));
        if (ACol == 6 || ACol == 7)
            sum += RoundToCurrency(currency, v * ReadTypedNumber(Cells(4, r)));
        else
            sum += v;
    }
    return sum;
}

// The choice is stored so that a later ResizeColumns of the RootGoods and RootEdit kinds applies
// it again. A hidden column keeps its index and gets width 0, and column 1 takes up the space:
// with the shares of those kinds, at a client width of 1000, it grows from about 170 to about 260.
void TRootGoodsGrid::ResizeRootGoodsColumns(bool showMinPrice)
{
    FShowMinPrice = showMinPrice;
    if (!HasMinPriceColumn())
        return;
    const int client = ClientWidth();
    SetColWidths(8, showMinPrice ? Percent(client, 9) : 0);
    int others = 0;
    for (int c = 0; c < ColCount(); ++c)
        if (c != 1)
            others += ColWidths(c);
    SetColWidths(1, client - others - 10);
}

// Each column first gets its percentage; then RestCol is overwritten with what the others leave of
// the client width, less RestLess pixels. Rounding, and the difference between the full and the
// client width, therefore end up in that one column.
void TRootGoodsGrid::ResizeColumns()
{
    struct TShares {
        bool ClientBased;
        std::vector<int> Percent;
        int RestCol;
        int RestLess;
    };
    TShares s;
    switch (FKind) {
    case TGoodsGridKind::RootGoods:
    case TGoodsGridKind::RootEdit:
        s = {true, {3, 18, 12, 9, 9, 4, 9, 9, 9, 9, 9}, 1, 10};
        break;
    case TGoodsGridKind::Self3RootGoods:
        s = {false, {3, 24, 18, 12, 10, 8, 12}, 7, 6};
        break;
    case TGoodsGridKind::Per3RootGoods:
        s = {false, {3, 18, 12, 9, 9, 4, 9, 9, 9, 8, 10}, 1, 10};
        break;
    default:
        s = {false, {3, 23, 14, 12, 9, 4, 9, 9, 9, 9}, 1, 10};
        break;
    }
    const int w = s.ClientBased ? ClientWidth() : width();
    for (int c = 0; c < int(s.Percent.size()) && c < ColCount(); ++c)
        SetColWidths(c, Percent(w, s.Percent[size_t(c)]));
    // The limit price column of these kinds follows the stored choice, and the call also
    // recomputes column 1, so the general remainder below is not needed.
    if (FKind == TGoodsGridKind::RootGoods || FKind == TGoodsGridKind::RootEdit) {
        ResizeRootGoodsColumns(FShowMinPrice);
        return;
    }
    int others = 0;
    for (int c = 0; c < ColCount(); ++c)
        if (c != s.RestCol)
            others += ColWidths(c);
    SetColWidths(s.RestCol, ClientWidth() - others - s.RestLess);
}

// Counted from the right: in eleven columns, 11 - 4 = 7 is the current price and 11 - 3 = 8 the
// limit price; in the ten of BuyRootGoods, 10 - 3 = 7 is again the current price. That last one
// also needs the CounterDemandEntry callback to be set and to return true.
bool TRootGoodsGrid::EditablePriceColumn(int ACol) const
{
    switch (FKind) {
    case TGoodsGridKind::RootEdit:
    case TGoodsGridKind::Per3RootGoods:
        return ACol == ColCount() - 4 || ACol == ColCount() - 3;
    case TGoodsGridKind::BuyRootGoods:
        return ACol == ColCount() - 3 && CounterDemandEntry && CounterDemandEntry();
    default:
        return false;
    }
}

void TRootGoodsGrid::DrawGoodsCell(TGridCanvas& canvas, int ACol, int ARow, const QRect& rect, TGridDrawState state)
{
    // Title cells are left out, so they keep their colours above an editable column. The colours
    // have to be set before DefaultDrawCell draws the cell.
    if (!state.Fixed && EditablePriceColumn(ACol)) {
        canvas.SetBrushColor(0xFFFFFF);
        canvas.SetFontColor(state.Selected ? 0xC00000 : 0x363636);
    }
    DefaultDrawCell(canvas, ACol, ARow, rect, state);
}

// Both pointers are kept, not copied, so memo and list must outlive their use here or be replaced
// with null. The list is read at each selection, so its owner may refill it in place.
void TRootGoodsGrid::SetDetailMemo(QPlainTextEdit* memo, const QStringList* detail)
{
    FDetailMemo = memo;
    FDetail = detail;
}

// OnGoodsSelect runs first and for every kind, also those that then leave without touching a memo.
// Row 1 shows entry 0; a row outside the list leaves the memo's text as it was.
void TRootGoodsGrid::GoodsSelectCell(int ARow)
{
    if (OnGoodsSelect)
        OnGoodsSelect(ARow);
    switch (FKind) {
    case TGoodsGridKind::RootGoods:
    case TGoodsGridKind::RootDeals:
    case TGoodsGridKind::CrossRootGoods:
    case TGoodsGridKind::Per3RootGoods:
        break;
    default:
        return;
    }
    if (!FDetailMemo || !FDetail || FDetail->isEmpty())
        return;
    if (ARow >= 1 && ARow - 1 < FDetail->size())
        FDetailMemo->setPlainText(FDetail->at(ARow - 1));
}

// ---------------------------------------------------------------- group field labels

namespace {

// Keeps a value label's right edge at a fixed distance from its parent's right edge, as an
// anchored label of the old forms did.
class TRightAnchor : public QObject {
public:
    // The anchor is a child of its label and is deleted with it, and Qt then drops the event
    // filter. The label must already have a parent here.
    TRightAnchor(QWidget* label, int rightMargin) : QObject(label), FLabel(label), FRightMargin(rightMargin)
    {
        label->parentWidget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The width follows from the label's current x, so a label that was moved sideways still
        // ends at the same margin. In a parent grown from 500 to 600, a label at x 155 with margin
        // 5 goes from 340 to 440 wide.
        if (event->type() == QEvent::Resize && watched == FLabel->parentWidget())
            FLabel->resize(std::max(0, FLabel->parentWidget()->width() - FLabel->x() - FRightMargin), FLabel->height());
        // False lets the parent handle its own resize as usual.
        return false;
    }

private:
    QWidget* FLabel;
    int FRightMargin;
};

// The returned list is a copy, so callers can delete or move children while they loop. Widgets
// nested deeper are not included.
QList<QWidget*> DirectChildren(QWidget* parent)
{
    return parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

// The width also selects the kind of label: below 1 it is a dark value label that stretches with
// its parent, otherwise a white, right-aligned caption of that width. The tag is what
// RemoveFieldLabels and FillCuttingDetailLabels find it by later.
QLabel* CreateFieldLabel(QWidget* parent, const QString& name, int width, int top, int left, const QString& caption)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(caption);
    SetControlTag(label, FieldLabelTag);
    label->setAutoFillBackground(false);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setBold(true);
    label->setFont(font);
    const int height = label->sizeHint().height();
    QPalette pal = label->palette();
    if (width < 1) {
        // Right of a widened caption column the label keeps the same right margin.
        const int w = std::max(0, parent->width() - 160 - std::max(0, left - 155));
        label->setGeometry(left, top, w, height);
        pal.setColor(QPalette::WindowText, QColor(0x36, 0x36, 0x36));
        // In a parent 500 wide, left 155 gives width 340 and left 175 gives 320; both end at 495,
        // so the margin handed on is 5 either way.
        new TRightAnchor(label, parent->width() - (left + w));
    } else {
        label->setGeometry(left, top, width, height);
        pal.setColor(QPalette::WindowText, Qt::white);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    label->setPalette(pal);
    // Qt keeps a child hidden when it is added to a parent that is already visible, until it is
    // shown explicitly.
    label->show();
    return label;
}

// Controls exactly at `top` stay, and so do those with a negative tag. A negative delta moves the
// rest up.
void ShiftControlsBelow(QWidget* parent, int top, int delta)
{
    for (QWidget* child : DirectChildren(parent))
        if (child->y() > top && ControlTag(child) >= 0)
            child->move(child->x(), child->y() + delta);
}

// Undoes the shift made when the labels were added: three labels at a step of 20 move the controls
// below up by 60. rowStep must be the step the labels were created with, or the controls drift a
// little with each record.
void RemoveFieldLabels(QWidget* parent, int rowStep)
{
    int count = 0;
    int firstTop = 0;
    for (QWidget* child : DirectChildren(parent)) {
        if (ControlTag(child) != FieldLabelTag)
            continue;
        if (count == 0)
            firstTop = child->y();
        ++count;
        delete child;
    }
    // The shift waits until the loop is over, because it needs the full count and must not move
    // labels that are about to go.
    if (count > 0)
        ShiftControlsBelow(parent, firstTop, -count * rowStep);
}

// Refills existing labels without rebuilding them. A label whose name has no field in the record's
// group is cleared, so no value of an earlier record stays behind.
void FillCuttingDetailLabels(QWidget* panel, const QStringList& cuttingFields, const TRecordFields& record)
{
    const QString group = record.Field(u"STAT_GROUP");
    for (QWidget* child : DirectChildren(panel)) {
        if (ControlTag(child) != FieldLabelTag)
            continue;
        auto* label = qobject_cast<QLabel*>(child);
        if (!label)
            continue;
        const QString field = FindCuttingField(cuttingFields, group, child->objectName());
        label->setText(field.isEmpty() ? QString() : record.Field(field));
    }
}

namespace {
constexpr int KCaptionWidth = 145;
const char* const KCaptionExtra = "vgCaptionExtra";
} // namespace

int CaptionColumnExtra(const QWidget* captionColumn)
{
    // Until FitCaptionColumn has stored a value the property is unset, and toInt then gives 0.
    return captionColumn ? captionColumn->property(KCaptionExtra).toInt() : 0;
}

// Sets the column to its longest caption, but never below KCaptionWidth, and moves the controls to
// its right along. Only the difference from the widening already applied is used, so repeated
// calls do not add up: a longest caption of 185 means an extra of 40, and after an earlier extra
// of 15 things move by 25. Shorter captions give a negative difference and move them back.
void FitCaptionColumn(QWidget* captionColumn, QWidget* panel)
{
    if (!captionColumn || !panel)
        return;
    const QList<QLabel*> captions = captionColumn->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    int longest = KCaptionWidth;
    for (QLabel* c : captions) {
        // Applies the style's font first, so that the measurements below match what is drawn.
        c->ensurePolished();
        if (c->text().isEmpty())
            continue;
        if (c->wordWrap()) {
            // A caption on two lines needs its longest word.
            for (const QString& word : c->text().split(u' '))
                longest = std::max(longest, c->fontMetrics().horizontalAdvance(word) + 2 * c->margin() + 4);
        } else {
            longest = std::max(longest, c->sizeHint().width());
        }
    }
    const int extra = longest - KCaptionWidth;
    const int delta = extra - CaptionColumnExtra(captionColumn);
    if (delta == 0)
        return;
    // Taken before the column is resized, since the loop over the panel picks the controls to move
    // by the old right edge.
    const int columnRight = captionColumn->x() + captionColumn->width();
    captionColumn->setProperty(KCaptionExtra, extra);
    for (QLabel* c : captions)
        c->setGeometry(c->x(), c->y(), longest, c->height());
    captionColumn->resize(captionColumn->width() + delta, captionColumn->height());
    // The values, boxes and memos right of the column; the title row above it stays.
    for (QWidget* w : DirectChildren(panel)) {
        if (w == captionColumn || w->x() < columnRight || w->y() < captionColumn->y())
            continue;
        const int right = w->x() + w->width();
        const int x = w->x() + delta;
        int width = w->width();
        // In a panel 600 wide, a control at x 155 with width 425 ends at 580. Moved by 40 it would
        // end at 620, so it gets width 580 - 195 = 385. A control that already reached past the
        // panel is only moved.
        if (x + width > panel->width() - 20 && right <= panel->width())
            width = std::max(40, right - x);   // keeps its right edge
        w->setGeometry(x, w->y(), width, w->height());
    }
}

// The mode is the index into the table, so the order of the rows is part of the contract with the
// callers. `m` is written only for a valid mode.
bool GroupFieldsMode(int mode, TGroupFieldsMode& m)
{
    struct TRow {
        int Step, Base;
        const char *Value, *Caption, *CaptionRef, *ValueRef;
    };
    static const TRow rows[] = {
        {20, 370, "lblInfo", "lblFieldInfo", "lblFieldInfoCertificate", "lblInfoCertificate"},
        {15, 425, "lblEdit", "lblFieldEdit", "lblFieldEditCertificate", "lblEditCertificate"},
        {15, 410, "lblBuy", "lblFieldBuy", "lblFieldBuyCertificate", "lblBuyCertificate"},
        {20, 330, "lblCross", "lblFieldCross", "lblFieldCrossCertificate", "lblCrossCertificate"},
        {20, 430, "lblDeal", "lblFieldDeal", "lblFieldDealCertificate", "lblDealCertificate"},
        {15, 340, "lblSelf3", "lblFieldSelf3", "lblFieldSelf3Certificate", "lblSelf3Certificate"},
        {15, 360, "lblPer3", "lblFieldPer3", "lblFieldPer3Certificate", "lblPer3Certificate"},
        {20, 375, "lblInfoOld", "lblField", "lblFieldCertificate", "lblInfoOldCertificate"},
        {20, 375, "lblInfoNew", "", "lblFieldCertificate", "lblInfoNewCertificate"},
    };
    if (mode < 0 || mode > 8)
        return false;
    const TRow& r = rows[mode];
    m.RowStep = r.Step;
    m.BaseHeight = r.Base;
    m.ValuePrefix = QString::fromLatin1(r.Value);
    m.CaptionPrefix = QString::fromLatin1(r.Caption);
    m.CaptionReference = QString::fromLatin1(r.CaptionRef);
    m.ValueReference = QString::fromLatin1(r.ValueRef);
    // Modes 7 and 8 put their values at the panel's left edge, level with the captions, and size
    // pnClient instead of the detail panel. Mode 8 adds values only.
    const bool frame = mode >= 7;
    m.ValueLeft = frame ? 5 : 155;
    m.ValueOffset = frame ? 0 : 22;
    m.HeightOnClient = frame;
    m.Captions = mode != 8;
    return true;
}

namespace {

// The nearest control of that name in the panel or around it (the compare frame's caption
// row and client panel sit beside its edition panels).
QWidget* FindAround(QWidget* panel, const QString& name)
{
    // Each step searches the panel itself and everything below it before going one parent up, so a
    // match close to the panel wins over one of the same name elsewhere in the window.
    for (QWidget* p = panel; p; p = p->parentWidget()) {
        if (p->objectName() == name)
            return p;
        if (auto* w = p->findChild<QWidget*>(name))
            return w;
    }
    return nullptr;
}

} // namespace

// Rebuilds the group fields for one record. All controls are looked up before anything is changed,
// so a false return leaves the panel as it was.
bool ShowGroupFields(const QStringList& cuttingFields, const TRecordFields& response, int mode, QWidget* detailPanel,
                     QWidget* captionColumn)
{
    TGroupFieldsMode m;
    if (!GroupFieldsMode(mode, m) || !detailPanel || (m.Captions && !captionColumn))
        return false;
    QWidget* captionRef = FindAround(m.Captions ? captionColumn : detailPanel, m.CaptionReference);
    QWidget* valueRef = FindAround(detailPanel, m.ValueReference);
    QWidget* heightPanel = m.HeightOnClient ? FindAround(detailPanel, QStringLiteral("pnClient")) : detailPanel;
    if (!captionRef || !valueRef || !heightPanel)
        return false;

    const int s = m.RowStep;
    // The old labels go before new ones are placed, which also brings the controls below back to
    // their base positions.
    if (m.Captions)
        RemoveFieldLabels(captionColumn, s);
    RemoveFieldLabels(detailPanel, s);

    // A record without a group shows no group fields.
    int group = 0;
    const bool hasGroup = TryStrToInt(response.Field(u"STAT_GROUP"), group);
    const int k = hasGroup ? CountCuttingFields(cuttingFields, group) : 0;
    heightPanel->setFixedHeight(m.BaseHeight);
    int y = captionRef->y();
    if (k > 0) {
        // The list is flat, four entries per field: group, name, caption, and the record field
        // that holds the value. An incomplete group of four at the end is skipped.
        for (int i = 0; i + 3 < cuttingFields.size(); i += 4) {
            int g = 0;
            if (!TryStrToInt(cuttingFields.at(i), g) || g != group)
                continue;
            const QString& name = cuttingFields.at(i + 1);
            // The first field sits one step below the reference caption: with that at y 100 and a
            // step of 20, captions go to 120 and 140, and with an offset of 22 their values to 142
            // and 162.
            y += s;
            // Beside the column as wide as it is now; FitCaptionColumn widens it below if a
            // new caption is longer still.
            const int extra = m.Captions ? CaptionColumnExtra(captionColumn) : 0;
            if (m.Captions)
                CreateFieldLabel(captionColumn, m.CaptionPrefix + name, KCaptionWidth + extra, y, 0,
                                 cuttingFields.at(i + 2));
            // Width 0 asks CreateFieldLabel for a stretching value label.
            CreateFieldLabel(detailPanel, m.ValuePrefix + name, 0, y + m.ValueOffset, m.ValueLeft + extra,
                             response.Field(cuttingFields.at(i + 3)));
        }
        // Room is made for k rows, so k must equal the number of labels created above;
        // RemoveFieldLabels later takes back one step per label it finds.
        if (m.Captions)
            ShiftControlsBelow(captionColumn, captionRef->y(), k * s);
        ShiftControlsBelow(detailPanel, valueRef->y(), k * s);
    }
    // Mode 0 with three fields gives 370 + 3 x 20 = 430; without any, the panel stays at its base
    // height.
    heightPanel->setFixedHeight(m.BaseHeight + k * s);
    // The compare frame lays its own caption column out.
    if (m.Captions && !m.HeightOnClient)
        FitCaptionColumn(captionColumn, detailPanel);
    return true;
}
