/*
 * Shows two editions of one demand side by side, the current one in the New controls and the first
 * one, requested from the service, in the Old ones, and colours what differs. CompareDemands
 * drives a pass: the current record fills header and goods rows, then the original is requested
 * and its prices are set into those same rows, paired by good id. Both fills share the grid, so
 * the current demand has to come first, and the totals are summed from the cells after the prices
 * stand there. Header differences are coloured once per pass through the control names, while
 * price differences are worked out each time a cell is drawn.
 */
#include "client/demands/UCompareDemands.h"

#include "client/service/ENGL_SERVIntf.h"
#include "client/service/ENGL_SERVRecords.h"
#include "client/common/ExceptionText.h"
#include "client/common/UMainGoods.h"
#include "client/common/UMainWidgets.h"
#include "client/common/UMisc.h"
#include "platform/Colors.h"
#include "platform/Formats.h"
#include "platform/MessageBox.h"
#include "platform/PanelButton.h"
#include "platform/StringGrid.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

// ---------------------------------------------------------------- values

namespace CompareDemands {

// Sums one total over pairs of quantity and price texts. Each row is rounded before it is added,
// so the total equals the sum of the rounded rows: with two decimals, two rows of 1.004 give 2.00,
// not 2.01. For quantity 3, price 10.5 and rate 20 the row is 31.5, its Vat 6.3 and its Cost 37.8.
double SumColumn(TSumKind kind, const QList<QPair<QString, QString>>& rows, const QString& currency,
                 const QString& rateText)
{
    const double rate = ReadTypedNumber(rateText);
    double sum = 0;
    for (const auto& [quantity, price] : rows) {
        const double r = RoundToCurrency(currency, ReadTypedNumber(price) * ReadTypedNumber(quantity));
        switch (kind) {
        case TSumKind::Start:
        case TSumKind::Current:
            sum += r;
            break;
        // Tax is rounded a second time, from the row amount that is already rounded.
        case TSumKind::Vat:
            sum += RoundToCurrency(currency, r * rate / 100);
            break;
        case TSumKind::Cost:
            sum += RoundToCurrency(currency, r * rate / 100 + r);
            break;
        }
    }
    return sum;
}

// Maps "lblInfoNewCost" to "lblInfoOldCost". The first "New" in any letter case is replaced; a
// name without it gives an empty string, which MarkDifferences takes as having no counterpart.
QString OldControlName(const QString& newName)
{
    const qsizetype at = newName.indexOf(QLatin1String("New"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    QString name = newName;
    name.replace(at, 3, QLatin1String("Old"));
    return name;
}

} // namespace CompareDemands

using CompareDemands::TSumKind;

// Reads the text colour from the palette role that SetFontColor writes: Text for a memo,
// WindowText for other controls. The two functions have to agree on the roles.
quint32 CompareFontColor(const QWidget* control)
{
    if (qobject_cast<const QPlainTextEdit*>(control))
        return ColorToBGR(control->palette().color(QPalette::Text));
    return ColorToBGR(control->palette().color(QPalette::WindowText));
}

namespace {

const QString KEditionTitle = QStringLiteral("Заявка от ");

// Rows of the header fields: labels every 20 pixels, then the four memos.
constexpr int KLabelTop = 5;
// The last of the ten labels ends at 5 + 9 * 20 + 16 = 201, above the memos at 210; the last memo
// ends at 210 + 3 * 40 + 36 = 366, inside the client height of 375. A new row or a larger step has
// to keep both margins.
constexpr int KLabelStep = 20;
constexpr int KLabelHeight = 16;
constexpr int KMemoTop = 210;
constexpr int KMemoStep = 40;
constexpr int KMemoHeight = 36;
constexpr int KClientHeight = 375;
constexpr int KFieldsWidth = 150;

QFont FieldFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    f.setBold(true);
    return f;
}

// A plain child widget does not paint its Window colour by itself, so the palette change shows
// only with auto fill on.
void SetBackground(QWidget* w, quint32 bgr)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, BGRToColor(bgr));
    w->setPalette(pal);
}

void SetFontColor(QWidget* w, quint32 bgr)
{
    QPalette pal = w->palette();
    pal.setColor(qobject_cast<QPlainTextEdit*>(w) ? QPalette::Text : QPalette::WindowText, BGRToColor(bgr));
    w->setPalette(pal);
}

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text = {})
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    // Values come from the service; as plain text, a "<" in them is shown as it is and not read as
    // markup.
    l->setTextFormat(Qt::PlainText);
    l->setFont(FieldFont());
    l->setText(text);
    return l;
}

// The text that MarkDifferences compares; a control that is neither memo nor label gives an empty
// string.
QString ControlText(const QWidget* w)
{
    if (auto* m = qobject_cast<const QPlainTextEdit*>(w))
        return m->toPlainText();
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    return {};
}

// Captions and field names are matched by index, and the pointer arrays in BuildEdition follow the
// same order. An entry added or moved in one of them has to be added or moved in the others, or
// values land beside the wrong caption.
const char* const KCaptions[] = {"Лот №", "Объем", "Стартовая стоимость", "Текущая стоимость", "Валюта",
                                 "Ставка НДС", "Сумма НДС", "Стоимость (с уч. НДС)", "Шаг цены", "Сертификат",
                                 "Место выполнения работ", "Срок выполнения услуг", "Условия оплаты",
                                 "Доп. информация"};
// The controls of an edition in the order of the captions.
const char* const KFields[] = {"NumLot",   "LotValue",    "StartPrice", "CurPrice",       "Valuta",
                               "Act",      "SumAct",      "Cost",       "PriceStep",      "Certificate",
                               "Location", "DeliveryPeriod", "PayCondition", "AddInfo"};
// Entries 0 to 9 are one-line labels, the rest are memos; this index decides the kind, the
// position and the height of a row.
constexpr int KLabelFields = 10;

} // namespace

// ---------------------------------------------------------------- creation

TFCompareDemands::TFCompareDemands(QWidget* owner, TCBExitCompareProcedure closeCallback, TTradeIntf tradeIntf,
                                   const QStringList& templateCaptions, const QStringList& templateGridCaptions,
                                   int salerBuyerState, int sessionId, int sectionId)
    : QWidget(owner),
      FSectionID(sectionId),
      FSessionID(sessionId),
      FCBExitCompareProcedure(std::move(closeCallback)),
      FTradeIntf(std::move(tradeIntf)),
      FSalerBuyerState(salerBuyerState),
      FTemplateCaptions(templateCaptions),
      FTemplateGridCaptions(templateGridCaptions)
{
    setObjectName(QStringLiteral("FCompareDemands"));
    BuildControls();
    if (owner) {
        // Fills the panel it stands on, and scrolls when the tab is lower than the frame, so
        // the window never has to grow past the screen.
        auto* fill = new QVBoxLayout(owner);
        fill->setContentsMargins(0, 0, 0, 0);
        QScrollArea* scroll = MainWidgets::NewScrollArea(QStringLiteral("sbCompareDemandsScroll"), owner);
        // The scroll area takes the frame over: its parent is now the scroll area's viewport, not
        // the owner given to the constructor.
        scroll->setWidget(this);
        fill->addWidget(scroll);
    }
}

TFCompareDemands::~TFCompareDemands() = default;

// Builds the ten labels and four memos of one edition and stores their pointers in e; the panel
// owns them. The word in which, "New" or "Old", becomes part of each object name, and
// OldControlName relies on it to find a control's counterpart.
QWidget* TFCompareDemands::BuildEdition(const QString& which, TEdition& e)
{
    auto* panel = new QWidget(pnClient);
    panel->setObjectName(QStringLiteral("pn%1Demand").arg(which));
    SetBackground(panel, 0xD4D4D4);
    QLabel** labels[] = {&e.NumLot, &e.LotValue, &e.StartPrice, &e.CurPrice, &e.Valuta,
                         &e.Act,    &e.SumAct,   &e.Cost,       &e.PriceStep, &e.Certificate};
    for (int i = 0; i < KLabelFields; ++i) {
        QLabel* l = NewLabel(panel, QStringLiteral("lblInfo%1%2").arg(which, QLatin1String(KFields[i])));
        l->move(5, KLabelTop + i * KLabelStep);
        // Only the height matters here; FrameResize sets the width once the panel's own width is
        // known.
        l->resize(l->width(), KLabelHeight);
        SetFontColor(l, SameColor);
        *labels[i] = l;
    }
    QPlainTextEdit** memos[] = {&e.Location, &e.DeliveryPeriod, &e.PayCondition, &e.AddInfo};
    for (int i = 0; i < 4; ++i) {
        auto* m = new QPlainTextEdit(panel);
        m->setObjectName(QStringLiteral("meInfo%1%2").arg(which, QLatin1String(KFields[KLabelFields + i])));
        m->setReadOnly(true);
        m->setFont(FieldFont());
        m->setFrameShape(QFrame::NoFrame);
        m->setGeometry(5, KMemoTop + i * KMemoStep, 100, KMemoHeight);
        SetFontColor(m, SameColor);
        *memos[i] = m;
    }
    return panel;
}

// Creates the controls from top to bottom: title bar, header fields, goods grid, cutting detail.
// The layout calls stand at the end because they reach into both editions and the grid, which have
// to exist by then.
void TFCompareDemands::BuildControls()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    pnTop = new QWidget(this);
    pnTop->setObjectName(QStringLiteral("pnTop"));
    pnTop->setFixedHeight(24);
    SetBackground(pnTop, 0xD4D4D4);
    lblCompare = NewLabel(pnTop, QStringLiteral("lblCompare"), QStringLiteral("Сравнение заявок"));
    lblCompare->move(5, 4);
    lblEditionNew = NewLabel(pnTop, QStringLiteral("lblEditionNew"), QStringLiteral("редакция1"));
    lblEditionOld = NewLabel(pnTop, QStringLiteral("lblEditionOld"), QStringLiteral("редакция2"));
    for (QLabel* l : {lblCompare, lblEditionNew, lblEditionOld})
        SetFontColor(l, 0x363636);
    for (QLabel* l : {lblEditionNew, lblEditionOld})
        l->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    pnClose = new TPanelButton(QStringLiteral(">"), TPanelButton::THighlight::Glyph, pnTop);
    pnClose->setObjectName(QStringLiteral("pnClose"));
    pnClose->resize(20, 20);
    connect(pnClose, &TPanelButton::clicked, this, &TFCompareDemands::pnCloseClick);
    column->addWidget(pnTop);

    pnClient = new QWidget(this);
    pnClient->setObjectName(QStringLiteral("pnClient"));
    pnClient->setFixedHeight(KClientHeight);
    SetBackground(pnClient, 0xB0B0B0);
    pnFieldsCompare = new QWidget(pnClient);
    pnFieldsCompare->setObjectName(QStringLiteral("pnFieldsCompare"));
    SetBackground(pnFieldsCompare, 0x696969);
    for (int i = 0; i < int(std::size(KCaptions)); ++i) {
        QLabel* c = NewLabel(pnFieldsCompare, QStringLiteral("lblField%1").arg(QLatin1String(KFields[i])),
                             QString::fromUtf8(KCaptions[i]));
        c->setAlignment(Qt::AlignRight | Qt::AlignTop);
        SetFontColor(c, 0xFFFFFF);
        const bool memo = i >= KLabelFields;
        // A memo's caption may take two lines beside it.
        c->setWordWrap(memo);
        // Uses the same row formulas as BuildEdition, so a caption stands level with its values.
        // Caption 12, for instance, is a memo row at 210 + 2 * 40 = 290.
        c->setGeometry(0, memo ? KMemoTop + (i - KLabelFields) * KMemoStep : KLabelTop + i * KLabelStep, 145,
                       memo ? KMemoHeight : KLabelHeight);
        if (i == 9)
            lblFieldCertificate = c;
    }
    pnNewDemand = BuildEdition(QStringLiteral("New"), FNew);
    pnOldDemand = BuildEdition(QStringLiteral("Old"), FOld);
    FNew.Title = lblEditionNew;
    FOld.Title = lblEditionOld;
    // These members are second names for the controls in FNew and FOld, not further widgets;
    // rebuilding an edition would mean setting them again.
    lblInfoNewNumLot = FNew.NumLot;
    lblInfoNewLotValue = FNew.LotValue;
    lblInfoNewStartPrice = FNew.StartPrice;
    lblInfoNewCurPrice = FNew.CurPrice;
    lblInfoNewValuta = FNew.Valuta;
    lblInfoNewAct = FNew.Act;
    lblInfoNewSumAct = FNew.SumAct;
    lblInfoNewCost = FNew.Cost;
    lblInfoNewPriceStep = FNew.PriceStep;
    lblInfoNewCertificate = FNew.Certificate;
    meInfoNewLocation = FNew.Location;
    meInfoNewDeliveryPeriod = FNew.DeliveryPeriod;
    meInfoNewPayCondition = FNew.PayCondition;
    meInfoNewAddInfo = FNew.AddInfo;
    lblInfoOldNumLot = FOld.NumLot;
    lblInfoOldLotValue = FOld.LotValue;
    lblInfoOldStartPrice = FOld.StartPrice;
    lblInfoOldCurPrice = FOld.CurPrice;
    lblInfoOldValuta = FOld.Valuta;
    lblInfoOldAct = FOld.Act;
    lblInfoOldSumAct = FOld.SumAct;
    lblInfoOldCost = FOld.Cost;
    lblInfoOldPriceStep = FOld.PriceStep;
    lblInfoOldCertificate = FOld.Certificate;
    meInfoOldLocation = FOld.Location;
    meInfoOldDeliveryPeriod = FOld.DeliveryPeriod;
    meInfoOldPayCondition = FOld.PayCondition;
    meInfoOldAddInfo = FOld.AddInfo;
    // The group fields change pnClient's height; the panels in it follow.
    pnClient->installEventFilter(this);
    column->addWidget(pnClient);

    sgRootGoods = new TStringGrid(this);
    sgRootGoods->setObjectName(QStringLiteral("sgRootGoods"));
    sgRootGoods->setFont(FieldFont());
    sgRootGoods->setFrameShape(QFrame::NoFrame);
    sgRootGoods->SetColCount(ColumnCount);
    sgRootGoods->SetFixedRows(1);
    // The title row and one blank row, the same state FillCurrentDemand returns to for a demand
    // without goods.
    sgRootGoods->SetRowCount(2);
    sgRootGoods->SetRowSelect(true);
    sgRootGoods->SetDefaultRowHeight(20);
    // Room for the title and a few goods when the frame scrolls.
    sgRootGoods->setMinimumHeight(120);
    sgRootGoods->SetMeasureInset(1);
    // A row that a text outgrows takes the text's height and 3 pixels.
    sgRootGoods->SetRowFitExtra(3);
    sgRootGoods->SetColor(0xB0B0B0);
    sgRootGoods->SetFixedColor(0x696969);
    sgRootGoods->SetFontColor(0x363636);
    sgRootGoods->SetTitleFontColor(0x73D8F9);
    const char* const titles[ColumnCount] = {"№",
                                             "Выполняемые работы по оказанию услуг на заготовку древесины",
                                             "Группа пород",
                                             "Расстояние трелёвки",
                                             "Количество",
                                             "Ед. изм.",
                                             "Старт. цена",
                                             "Старт. цена",
                                             "Тек. цена",
                                             "Тек. цена",
                                             "Мин. цена",
                                             "Мин. цена"};
    for (int c = 0; c < ColumnCount; ++c) {
        sgRootGoods->SetCells(c, 0, QString::fromUtf8(titles[c]));
        // Short titles stay on one line and the long ones wrap. In the data rows only the work and
        // wood texts wrap, so these are the ones that can make a row taller.
        const bool oneLineTitle = c == colNum || c == colValue || c == colUnit;
        const bool wrapData = c == colWork || c == colWood;
        sgRootGoods->SetColTextFlags(
            c, Qt::AlignHCenter | Qt::AlignTop | (oneLineTitle ? Qt::TextSingleLine : Qt::TextWordWrap),
            wrapData ? Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap : Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine);
    }
    sgRootGoods->OnResize = [this] { sgRootGoodsResize(); };
    // The column and the veto flag are ignored: each selection is left as the grid decides, and
    // only the row picks the detail text.
    sgRootGoods->OnSelectCell = [this](int, int ARow, bool&, TGridSelectOrigin) { sgRootGoodsSelectCell(ARow); };
    sgRootGoods->OnDrawCell = [this](TGridCanvas& Canvas, int ACol, int ARow, const QRect& Rect, TGridDrawState State) {
        sgRootGoodsDrawCell(Canvas, ACol, ARow, Rect, State);
    };
    column->addWidget(sgRootGoods, 1);

    mInfoGoodCuttingDetail = new QPlainTextEdit(this);
    mInfoGoodCuttingDetail->setObjectName(QStringLiteral("mInfoGoodCuttingDetail"));
    mInfoGoodCuttingDetail->setReadOnly(true);
    mInfoGoodCuttingDetail->setFont(FieldFont());
    mInfoGoodCuttingDetail->setFixedHeight(33);
    column->addWidget(mInfoGoodCuttingDetail);

    resize(779, 600);
    FrameResize();
    sgRootGoodsResize();
}

// ---------------------------------------------------------------- layout

void TFCompareDemands::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FrameResize();
}

bool TFCompareDemands::eventFilter(QObject* watched, QEvent* event)
{
    // A change of pnClient's height need not change the frame's own size, so resizeEvent alone
    // would miss it. The event is still passed on to the base class.
    if (watched == pnClient && event->type() == QEvent::Resize)
        FrameResize();
    return QWidget::eventFilter(watched, event);
}

// Gives the caption column the width of its widest caption and halves the rest between the
// editions. At width 779 with 150 for captions, New gets 314 and Old the remaining 315, so the odd
// pixel is not lost. When the frame is narrower than the captions, both widths are held at 0.
void TFCompareDemands::FrameResize()
{
    const int h = pnClient->height();
    // The caption column takes its longest caption (the group fields' too): the fonts here
    // are wider than the form's 145 pixels.
    int fieldsWidth = KFieldsWidth;
    const QList<QLabel*> captions = pnFieldsCompare->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (QLabel* c : captions) {
        // The style's font has to be applied before measuring, or the size hint could belong to
        // another font.
        c->ensurePolished();
        int need = c->sizeHint().width();
        // A wrapping caption can break at its spaces, so it needs room for its longest word only,
        // plus 4 pixels.
        if (c->wordWrap()) {
            need = 0;
            for (const QString& word : c->text().split(u' '))
                need = std::max(need, c->fontMetrics().horizontalAdvance(word) + 4);
        }
        // KFieldsWidth - 145 is the 5 pixel gap right of a caption: a caption needing 160 makes
        // the column 165, and the loop below sets the label back to 160.
        fieldsWidth = std::max(fieldsWidth, need + KFieldsWidth - 145);
    }
    for (QLabel* c : captions)
        c->resize(fieldsWidth - (KFieldsWidth - 145), c->height());
    const int newWidth = (width() - fieldsWidth) / 2;
    const int oldWidth = std::max(0, width() - fieldsWidth - newWidth);
    pnFieldsCompare->setGeometry(0, 0, fieldsWidth, h);
    pnNewDemand->setGeometry(fieldsWidth, 0, std::max(0, newWidth), h);
    pnOldDemand->setGeometry(fieldsWidth + std::max(0, newWidth), 0, oldWidth, h);
    for (const TEdition* e : {&FNew, &FOld}) {
        const int w = e == &FNew ? std::max(0, newWidth) : oldWidth;
        // Labels start at 5 and keep 5 pixels free on the right; the memos below keep 15.
        for (QLabel* l : {e->NumLot, e->LotValue, e->StartPrice, e->CurPrice, e->Valuta, e->Act, e->SumAct, e->Cost,
                          e->PriceStep, e->Certificate})
            l->resize(std::max(0, w - 10), l->height());
        for (QPlainTextEdit* m : {e->Location, e->DeliveryPeriod, e->PayCondition, e->AddInfo})
            m->resize(std::max(0, w - 20), m->height());
        // The group fields' values (made for panels whose values stand at 155) as wide as the
        // edition's other values.
        QWidget* panel = e == &FNew ? pnNewDemand : pnOldDemand;
        for (QLabel* l : panel->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            if (ControlTag(l) == FieldLabelTag)
                l->resize(std::max(0, w - 10), l->height());
    }
    // The titles stand in pnTop but take x and width from the panels in pnClient. This lines up
    // because both bars span the frame from its left edge.
    lblEditionNew->setGeometry(pnNewDemand->x(), 0, pnNewDemand->width(), pnTop->height());
    lblEditionOld->setGeometry(pnOldDemand->x(), 0, pnOldDemand->width(), pnTop->height());
    pnClose->move(std::max(0, width() - pnClose->width() - 2), 2);
    // The Old title reaches to the right edge and would otherwise cover the button.
    pnClose->raise();
}

// Sets the widths that depend on FShowMinPrice: 7 per cent for each minimum price column, or 0 to
// hide it. The work column then takes what the others leave, less one pixel per column, and is
// held at 0 when nothing is left.
void TFCompareDemands::SetColumnWidths()
{
    const int cw = sgRootGoods->ClientWidth();
    const int minWidth = FShowMinPrice ? Percent(cw, 7) : 0;
    sgRootGoods->SetColWidths(colMinNew, minWidth);
    sgRootGoods->SetColWidths(colMinOld, minWidth);
    int others = 0;
    for (int c = 0; c < ColumnCount; ++c)
        if (c != colWork)
            others += std::max(0, sgRootGoods->ColWidths(c));
    sgRootGoods->SetColWidths(colWork, std::max(0, cw - others - ColumnCount));
}

// Sets the fixed shares, then lets SetColumnWidths finish. The share given to the work column is
// overwritten there. At a client width of 1000 the other nine shares take 630, so the work column
// gets 1000 - 630 - 12 = 358, or 218 with the two minimum price columns shown.
void TFCompareDemands::sgRootGoodsResize()
{
    static const int shares[] = {3, 9, 14, 7, 7, 4, 7, 7, 7, 7};
    const int cw = sgRootGoods->ClientWidth();
    for (int c = 0; c < int(std::size(shares)); ++c)
        sgRootGoods->SetColWidths(c, Percent(cw, shares[c]));
    SetColumnWidths();
}

// ---------------------------------------------------------------- the comparison

void TFCompareDemands::CompareDemands(const QString& record)
{
    // FShowMinPrice may have changed since the last resize, so the widths are set again before the
    // fill.
    SetColumnWidths();
    // Has to run before the request: it sets the row ids and FGoodsCount that the original's goods
    // are paired against, and empties the old prices.
    FillCurrentDemand(record);
    // Without an original there is nothing to compare, and the failed request has already removed
    // the earlier marks.
    if (RequestOriginalDemand())
        MarkDifferences();
}

// Fills the header of either edition from its record; cols says which three price columns get the
// edition's date in their titles. The totals are left to FillTotals, since they need the goods
// rows.
void TFCompareDemands::FillHeader(const TEdition& e, const TPriceCols& cols, const TRecordFields& r)
{
    const QString dOn = r.Field(u"D_ON");
    e.Title->setText(KEditionTitle + dOn);
    MainWidgets::FillLotControls(
        {e.NumLot, e.LotValue, e.Act, e.Valuta, e.Certificate, e.Location, e.DeliveryPeriod, e.PayCondition, e.AddInfo},
        r);
    // The step comes from the host and not from the record; without a callback the label shows a
    // bare "%".
    e.PriceStep->setText((Host.PriceStepText ? Host.PriceStepText() : QString()) + u'%');
    sgRootGoods->SetCells(cols.Start, 0, QStringLiteral("Старт.цена на ") + dOn);
    sgRootGoods->SetCells(cols.Cur, 0, QStringLiteral("Тек.цена на ") + dOn);
    sgRootGoods->SetCells(cols.Min, 0, QStringLiteral("Мин.цена на ") + dOn);
}

// Writes one good's prices as money texts. These texts are also data: SumCompareColumn reads them
// back for the totals, and the drawing compares them between the editions.
void TFCompareDemands::SetPrices(const TPriceCols& cols, int row, const QString& currency, const QString& start,
                                 const QString& cur, const QString& limit)
{
    sgRootGoods->SetCells(cols.Start, row, RootGoods::MoneyText(currency, start));
    sgRootGoods->SetCells(cols.Cur, row, RootGoods::MoneyText(currency, cur));
    // A hidden column holds no prices.
    if (FShowMinPrice)
        sgRootGoods->SetCells(cols.Min, row, RootGoods::MoneyText(currency, limit));
}

// Call it after the edition's prices are in the grid and FGoodsCount is set, since the sums are
// read from there. Tax and cost are worked out from the current price, not the start price.
void TFCompareDemands::FillTotals(const TEdition& e, const TPriceCols& cols, const TRecordFields& r)
{
    const QString currency = r.Field(u"VALUTA");
    const QString act = r.Field(u"ACT");
    double rate = 0;
    e.StartPrice->setText(FormatMoney(currency, SumCompareColumn(TSumKind::Start, cols.Start, currency, act)));
    e.CurPrice->setText(FormatMoney(currency, SumCompareColumn(TSumKind::Current, cols.Cur, currency, act)));
    // The number in rate is not used, only whether ACT parses: a tax rate that is no number shows
    // "-" in place of a sum.
    e.SumAct->setText(TryStrToFloat(act.trimmed(), rate)
                          ? FormatMoney(currency, SumCompareColumn(TSumKind::Vat, cols.Cur, currency, act))
                          : QStringLiteral("-"));
    e.Cost->setText(FormatMoney(currency, SumCompareColumn(TSumKind::Cost, cols.Cur, currency, act)));
}

double TFCompareDemands::SumCompareColumn(TSumKind kind, int ACol, const QString& currency,
                                          const QString& rateText) const
{
    QList<QPair<QString, QString>> rows;
    // Counting by FGoodsCount and not by the grid's rows leaves out the blank row of an empty
    // demand.
    for (int r = 1; r <= FGoodsCount; ++r)
        rows.append({sgRootGoods->Cells(colValue, r), sgRootGoods->Cells(ACol, r)});
    return CompareDemands::SumColumn(kind, rows, currency, rateText);
}

// Fills the New side and rebuilds the goods rows. Goods are numbered from 1 in the record's field
// names, and good n goes to grid row n, below the title.
void TFCompareDemands::FillCurrentDemand(const QString& record)
{
    const TRecordFields r = TResponseText::ReadSingle(record);
    const QString currency = r.Field(u"VALUTA");
    FillHeader(FNew, KNewCols, r);

    sgRootGoods->BeginUpdate();
    FGoodCuttingDetail.clear();
    FGoodCuttingDetailIds.clear();
    int n = 1;
    for (;; ++n) {
        const auto field = [&](const char* name) { return r.Field(TRequestText::Indexed(QLatin1String(name), n)); };
        const QString work = field("NAME_WORK");
        // The first number without a work name ends the list. The second test keeps n + 1 rows,
        // title included, within MaxRows.
        if (work.isEmpty() || n >= TStringGrid::MaxRows)
            break;
        sgRootGoods->SetRowCount(n + 1);
        // Rows are reused between demands. Clearing also removes old edition prices, which
        // FillOriginalDemand writes only for goods it can pair.
        sgRootGoods->ClearRow(n);
        // The id is kept with the row for pairing; -1 marks a good whose id is missing or no
        // number.
        const int id = StrToIntDef(field("ID_GOOD").trimmed(), -1);
        sgRootGoods->SetObjects(colNum, n, id);
        sgRootGoods->SetCells(colNum, n, QString::number(n));
        sgRootGoods->SetCells(colWork, n, work);
        sgRootGoods->SetCells(colWood, n, field("WOOD"));
        sgRootGoods->SetCells(colHaul, n, field("DISTANCE_HAUL"));
        sgRootGoods->SetCells(colValue, n, field("LOT_VALUE"));
        sgRootGoods->SetCells(colUnit, n, field("NAME_ED_IZM"));
        SetPrices(KNewCols, n, currency, field("START_PRICE"), field("COMPARE_PRICE"), field("LIMIT_PRICE"));
        // Entry n - 1 belongs to grid row n; sgRootGoodsSelectCell counts on this offset, so a
        // good must not be skipped here.
        FGoodCuttingDetail.append(field("ADD_STR_CUTTING"));
        FGoodCuttingDetailIds.append(id);
    }
    // n stands at the first number without a good: after three goods it is 4, and the count 3.
    FGoodsCount = n - 1;
    if (FGoodsCount == 0) {
        // No goods: one blank row, so nothing of the last demand stays in sight.
        sgRootGoods->SetRowCount(2);
        sgRootGoods->ClearRow(1);
        sgRootGoods->SetObjects(colNum, 1, -1);
    }
    sgRootGoods->EndUpdate();
    // Shows the first good's detail; value(0) gives an empty text when there are no goods.
    mInfoGoodCuttingDetail->setPlainText(FGoodCuttingDetail.value(0));
    FillTotals(FNew, KNewCols, r);
}

// Asks the service for the first edition of FDemandID and fills the Old side. True means it was
// filled; after an exception or a refusal the Old header is cleared, the marks are removed and
// false is returned.
bool TFCompareDemands::RequestOriginalDemand()
{
    const QString request = TRequestText()
                                .AddInt(QStringLiteral("ID_SECTION"), FSectionID)
                                .AddInt(QStringLiteral("ID_SESSION"), FSessionID)
                                .AddInt(QStringLiteral("ID_DEMAND"), FDemandID)
                                .Text(RequestEndOf(u"GetOriginalRootDemandInfo"));
    QString response, errMsg;
    int errCode = 0;
    bool ok = false;
    try {
        ok = FTradeIntf().GetOriginalRootDemandInfo(request, response, errMsg, errCode);
    } catch (const std::exception& e) {
        // Nothing of an earlier comparison may stand beside this demand.
        ClearOriginalDemand();
        UnmarkAll();
        if (Host.ShowException)
            Host.ShowException(ExceptionText(e));
        return false;
    }
    if (!ok) {
        ClearOriginalDemand();
        UnmarkAll();
        if (Host.ShowStatus)
            Host.ShowStatus(errMsg);
        // The status gets each refusal, the message box only the first in a row for one demand. If
        // demand 15 is refused twice, the box opens once; a success in between resets the memory,
        // and the next refusal opens it again.
        if (FRefusalShownFor != FDemandID) {
            FRefusalShownFor = FDemandID;
            ShowMessage(errMsg, QStringLiteral("Varnelgrove"), this);
        }
        return false;
    }
    FRefusalShownFor = -1;
    FillOriginalDemand(response);
    return true;
}

// Fills the Old side into the rows built by FillCurrentDemand; it adds no rows, so an original
// good without a current partner is not shown.
void TFCompareDemands::FillOriginalDemand(const QString& response)
{
    const TRecordFields r = TResponseText::ReadSingle(response);
    const QString currency = r.Field(u"VALUTA");
    FillHeader(FOld, KOldCols, r);

    // The first edition's goods pair with the current rows by good id: the service may list
    // them in another order, and a good it no longer has leaves its row's cells empty.
    sgRootGoods->BeginUpdate();
    // Indexed by grid row, so entry 0, the title, stays unused.
    QList<bool> paired(FGoodsCount + 1, false);
    for (int n = 1;; ++n) {
        const auto field = [&](const char* name) { return r.Field(TRequestText::Indexed(QLatin1String(name), n)); };
        if (field("NAME_WORK").isEmpty() || n >= TStringGrid::MaxRows)
            break;
        const int id = StrToIntDef(field("ID_GOOD").trimmed(), -1);
        // Current rows without an id carry -1 too; pairing on it would join unrelated goods.
        if (id == -1)
            continue;
        for (int row = 1; row <= FGoodsCount; ++row) {
            // A row is taken once. When two rows share id 7, the first original good 7 goes to the
            // upper row and the second to the lower one, instead of both writing to the same row.
            if (paired[row] || sgRootGoods->Objects(colNum, row) != id)
                continue;
            paired[row] = true;
            SetPrices(KOldCols, row, currency, field("START_PRICE"), field("CUR_PRICE"), field("LIMIT_PRICE"));
            break;
        }
    }
    sgRootGoods->EndUpdate();
    FillTotals(FOld, KOldCols, r);
}

// Empties the Old header and takes the date out of the price titles. The price cells need no
// clearing here, because FillCurrentDemand cleared the rows earlier in the same pass.
void TFCompareDemands::ClearOriginalDemand()
{
    FOld.Title->clear();
    for (QLabel* l : {FOld.NumLot, FOld.LotValue, FOld.StartPrice, FOld.CurPrice, FOld.Valuta, FOld.Act, FOld.SumAct,
                      FOld.Cost, FOld.PriceStep, FOld.Certificate})
        l->clear();
    for (QPlainTextEdit* m : {FOld.Location, FOld.DeliveryPeriod, FOld.PayCondition, FOld.AddInfo})
        m->clear();
    sgRootGoods->SetCells(colStartOld, 0, QStringLiteral("Старт. цена"));
    sgRootGoods->SetCells(colCurOld, 0, QStringLiteral("Тек. цена"));
    sgRootGoods->SetCells(colMinOld, 0, QStringLiteral("Мин. цена"));
}

// Compares each New label and memo with its Old counterpart by shown text and colours the New one
// only. Labels with a negative tag are passed over. Equal texts get SameColor back, so a mark from
// an earlier demand does not stay.
void TFCompareDemands::MarkDifferences()
{
    for (QWidget* w : pnNewDemand->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const bool label = qobject_cast<QLabel*>(w) && ControlTag(w) >= 0;
        if (!label && !qobject_cast<QPlainTextEdit*>(w))
            continue;
        const QString oldName = CompareDemands::OldControlName(w->objectName());
        QWidget* old = oldName.isEmpty() ? nullptr : findChild<QWidget*>(oldName);
        // A control without a counterpart keeps the colour it has.
        if (!old)
            continue;
        SetFontColor(w, ControlText(w) == ControlText(old) ? SameColor : DifferentColor);
    }
}

// Picks the same controls as MarkDifferences, so whatever that can colour is reset here; the two
// conditions have to change together.
void TFCompareDemands::UnmarkAll()
{
    for (QWidget* w : pnNewDemand->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if ((qobject_cast<QLabel*>(w) && ControlTag(w) >= 0) || qobject_cast<QPlainTextEdit*>(w))
            SetFontColor(w, SameColor);
}

// ---------------------------------------------------------------- grid and close

void TFCompareDemands::sgRootGoodsDrawCell(TGridCanvas& Canvas, int ACol, int ARow, const QRect& Rect,
                                           TGridDrawState State)
{
    // Only the New price columns are marked, and each Old column must stand directly right of its
    // New one, since ACol + 1 finds it.
    if (!State.Fixed && (ACol == colStartNew || ACol == colCurNew || ACol == colMinNew)) {
        const QString old = sgRootGoods->Cells(ACol + 1, ARow);
        // An empty old cell means no paired good or no original, which is not counted as a
        // difference. The colour has to be set before DefaultDrawCell paints the text.
        if (!old.isEmpty() && old != sgRootGoods->Cells(ACol, ARow))
            Canvas.SetFontColor(DifferentColor);
    }
    sgRootGoods->DefaultDrawCell(Canvas, ACol, ARow, Rect, State);
}

// Row 1 shows entry 0. The title row and rows without an entry leave the text as it is.
void TFCompareDemands::sgRootGoodsSelectCell(int ARow)
{
    if (!FGoodCuttingDetail.isEmpty() && ARow >= 1 && ARow - 1 < FGoodCuttingDetail.size())
        mInfoGoodCuttingDetail->setPlainText(FGoodCuttingDetail.at(ARow - 1));
}

// The frame neither hides nor deletes itself; leaving the comparison is up to the callback, and
// without one the button does nothing.
void TFCompareDemands::pnCloseClick()
{
    if (FCBExitCompareProcedure)
        FCBExitCompareProcedure();
}
