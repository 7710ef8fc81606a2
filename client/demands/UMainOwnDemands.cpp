/*
 * Builds and runs the own-demand sheet: a paged list of own demands with the selected one's detail
 * below, a side pane with its counter demands, and a separate queue panel that gets its own
 * counter list and detail. Pages come through ListLoad and are written to a grid, whose selection
 * handler is then called to load the detail record and fill labels, memos and goods. The Filling
 * flags silence the moves a grid makes while it is being written, and the Drawing flags force a
 * load although the id is unchanged. FSession.Demand3Changed stands for an unsent answer and
 * blocks reloads of the own detail until something clears it.
 */
#include "client/demands/UMainOwnDemands.h"

#include "client/demands/DetailPanels.h"
#include "client/service/ENGL_SERVIntf.h"
#include "client/demands/ListLoad.h"
#include "client/common/PagingControls.h"
#include "client/common/SessionContext.h"
#include "client/common/AreaHost.h"
#include "client/common/ExceptionText.h"
#include "client/common/GridTitles.h"
#include "client/common/UMainReferences.h"
#include "client/common/UMainWidgets.h"
#include "client/common/UMainGoods.h"
#include "client/common/UMisc.h"
#include "client/common/ViewByRolePeriod.h"
#include "platform/Formats.h"
#include "platform/MessageBox.h"
#include "platform/PanelButton.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>

// Q_INIT_RESOURCE must not be expanded inside a namespace, so this helper stands at file level,
// ahead of the unnamed namespace.
static void InitOwnMarkPictures()
{
    Q_INIT_RESOURCE(marks);
}

namespace {

using MainWidgets::Css;
using MainWidgets::NewLabel;
using MainWidgets::NewListButton;

using namespace OwnDemands;

const QString Caption = QStringLiteral("Varnelgrove");


// The object name doubles as the key into MainGridTitles, so renaming a grid also changes which
// titles it finds.
TStringGrid* NewListGrid(const QString& name, int cols, quint32 color, QWidget* parent)
{
    auto* g = new TStringGrid(parent);
    g->setObjectName(name);
    QFont font(QStringLiteral("MS Sans Serif"));
    // A font sized in pixels reports a point size of -1, so DrawCrossCell asks for the pixel size
    // first.
    font.setPixelSize(11);
    font.setBold(true);
    g->setFont(font);
    g->setFrameShape(QFrame::NoFrame);
    g->SetColCount(cols);
    g->SetFixedRows(1);
    g->SetRowSelect(true);
    g->SetDefaultRowHeight(18);
    g->SetColor(color);
    g->SetFixedColor(0x696969);
    g->SetFontColor(0x363636);
    g->SetTitleFontColor(0x73D8F9);
    QStringList titles;
    for (const auto& [grid, t] : MainGridTitles())
        if (grid == name)
            titles = t;
    // QStringList::value returns an empty string past the end, so a short or absent title list
    // leaves blank titles instead of failing.
    for (int c = 0; c < cols; ++c)
        g->SetCells(c, 0, titles.value(c));
    return g;
}

// A caption and a value label on a detail panel's grid layout.
QLabel* AddField(QGridLayout* grid, int row, const QString& captionName, const QString& caption, const QString& name,
                 QWidget* parent)
{
    QLabel* c = NewLabel(captionName, caption, parent);
    c->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(Css(0x363636)));
    c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLabel* v = NewLabel(name, QString(), parent);
    v->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(Css(0x363636)));
    grid->addWidget(c, row, 0);
    grid->addWidget(v, row, 1);
    return v;
}

// The detail panels place their fields by position, as the group field labels expect: the
// captions in the caption column (which stands ValueOffset higher), the values at x 155.
using DetailPanels::AddCaption;
using DetailPanels::AddFieldRows;
using DetailPanels::FieldLeft;
using DetailPanels::NewDetailPanel;
using DetailPanels::RowStep;
using DetailPanels::ValueOffset;
// Vertical pitch of the memos. Each memo is MemoStep - 4 = 38 pixels high, which leaves a 4 pixel
// gap before the next one.
constexpr int MemoStep = 42;

// Values reach to 20 pixels from the panel's right edge (the panel's event filter).
QLabel* AddValue(QWidget* panel, const QString& name, int y)
{
    QLabel* v = NewLabel(name, QString(), panel);
    v->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(Css(0x363636)));
    // No layout manages this label. The width of 200 holds only until the panel's first resize,
    // when eventFilter finds the stretchRight property and widens the label.
    v->setGeometry(FieldLeft, y + ValueOffset, 200, RowStep - 2);
    v->setProperty("stretchRight", true);
    return v;
}

QPlainTextEdit* AddMemo(QWidget* column, QWidget* panel, const QString& name, const QString& caption, int y)
{
    // Dropping the two-letter prefix ties the caption's name to the memo's: meSelf3Location gets
    // the caption lblFieldSelf3Location. A memo name must therefore begin with exactly two letters
    // to spare.
    AddCaption(column, QStringLiteral("lblField") + name.mid(2), caption, y);
    QPlainTextEdit* m = MainWidgets::NewFlatMemo(name, Css(0xE0E0E0), false, panel);
    m->setGeometry(FieldLeft, y + ValueOffset, 200, MemoStep - 4);
    m->setProperty("stretchRight", true);
    return m;
}

// The four memos under a detail panel's fields, one MemoStep apart: the place, the period, the
// payment terms and the further information.
struct TMemoRow {
    // Address of the member that receives the new memo, so a table of rows can be written before
    // the widgets exist.
    QPlainTextEdit** Memo;
    const char* Name;
};
// Taking the array by reference with its size makes the compiler insist on four rows, and row i
// gets caption i, so the callers must keep the order of the captions. With y = 100 the memos start
// from 100, 142, 184 and 226.
void AddDetailMemos(QWidget* column, QWidget* panel, int y, const TMemoRow (&memos)[4])
{
    static const char* const captions[] = {"Место выполнения работ", "Срок выполнения услуг", "Условия оплаты",
                                           "Дополнительная информация"};
    for (int i = 0; i < 4; ++i, y += MemoStep)
        *memos[i].Memo = AddMemo(column, panel, QLatin1String(memos[i].Name), QString::fromUtf8(captions[i]), y);
}

QString Money(const QString& currency, double value)
{
    return FormatMoney(currency, value).trimmed();
}

} // namespace

// The sheet becomes the QObject parent, so it deletes this object with itself, and BuildQueuePanel
// gets it back through parent(). The order of the body matters: both build steps create the
// widgets that the Clear methods and ShowPaging then dereference.
TOwnDemandsArea::TOwnDemandsArea(TAreaHost& host, TSessionContext& session, QWidget* sheet)
    : QObject(sheet), FHost(host), FSession(session), FPaging(session.SelfFirstRow, session.PageSize)
{
    setObjectName(QStringLiteral("OwnDemandsArea"));
    // Has to run before the pixmaps are read: a resource linked in from a static library may not
    // be registered by itself, and its paths would then give null pixmaps.
    InitOwnMarkPictures();
    // Pictures 4 and 5 are the ones sgSelfDemandsDrawCell uses, for a plain and a selected row. A
    // picture that fails to load stays null, and the drawing code skips it.
    for (int i = 0; i < 6; ++i)
        ImgLstInfo[i] = QPixmap(QStringLiteral(":/marks/%1.png").arg(i));
    BuildSheet(sheet);
    BuildQueuePanel();
    ClearSelfDemandsGrid();
    ClearPer3CrossDemandsGrid();
    ClearCrossDemandsGrid();
    ShowPaging();
}

TOwnDemandsArea::~TOwnDemandsArea() = default;

// ---------------------------------------------------------------- building

void TOwnDemandsArea::BuildSheet(QWidget* sheet)
{
    auto* tab = new QVBoxLayout(sheet);
    tab->setContentsMargins(4, 4, 4, 4);
    tab->setSpacing(4);

    pnSelfDemandNavigation = new QWidget(sheet);
    pnSelfDemandNavigation->setObjectName(QStringLiteral("pnSelfDemandNavigation"));
    auto* nav = new QHBoxLayout(pnSelfDemandNavigation);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(4);
    const QString dark = QStringLiteral("color: %1; font-weight: bold;").arg(Css(0x363636));
    const QString counter = QStringLiteral("QLabel { background: %1; color: %2; font-weight: bold; border-radius: 4px;"
                                           " padding: 3px 8px; }")
                                .arg(Css(0x696969), Css(0x73D8F9));
    btnCross3InfoDemand = NewListButton(QStringLiteral("btnCross3InfoDemand"), QStringLiteral("Встречные заявки"),
                                    pnSelfDemandNavigation);
    btnCross3InfoDemand->setMinimumWidth(160);
    nav->addWidget(btnCross3InfoDemand);
    nav->addStretch(1);
    QLabel* count = NewLabel(QStringLiteral("lblDemands3Count"), QStringLiteral("Выводить по"), pnSelfDemandNavigation);
    count->setStyleSheet(dark);
    nav->addWidget(count);
    cbDemands3Count = new QComboBox(pnSelfDemandNavigation);
    cbDemands3Count->setObjectName(QStringLiteral("cbDemands3Count"));
    cbDemands3Count->addItems(Paging::PageSizeItems());
    // Chosen before the signal is connected further down, so this initial value doesn't run
    // cbDemands3CountChange.
    cbDemands3Count->setCurrentText(QStringLiteral("20"));
    nav->addWidget(cbDemands3Count);
    btnPreviousSelfLot = NewListButton(QStringLiteral("btnPreviousSelfLot"), QStringLiteral("<<"), pnSelfDemandNavigation);
    btnPreviousSelfLot->setFixedWidth(36);
    nav->addWidget(btnPreviousSelfLot);
    rpPanCurSelfDemand = NewLabel(QStringLiteral("rpPanCurSelfDemand"), QString(), pnSelfDemandNavigation);
    rpPanCurSelfDemand->setStyleSheet(counter);
    rpPanCurSelfDemand->setAlignment(Qt::AlignCenter);
    rpPanCurSelfDemand->setMinimumWidth(70);
    nav->addWidget(rpPanCurSelfDemand);
    btnNextSelfLot = NewListButton(QStringLiteral("btnNextSelfLot"), QStringLiteral(">>"), pnSelfDemandNavigation);
    btnNextSelfLot->setFixedWidth(36);
    nav->addWidget(btnNextSelfLot);
    QLabel* total = NewLabel(QStringLiteral("lblNumSelfDemandCaption"), QStringLiteral("Всего заявок"),
                             pnSelfDemandNavigation);
    total->setStyleSheet(dark);
    nav->addWidget(total);
    rpPanNumSelfDemand = NewLabel(QStringLiteral("rpPanNumSelfDemand"), QStringLiteral("0"), pnSelfDemandNavigation);
    rpPanNumSelfDemand->setStyleSheet(counter);
    rpPanNumSelfDemand->setAlignment(Qt::AlignCenter);
    rpPanNumSelfDemand->setMinimumWidth(50);
    nav->addWidget(rpPanNumSelfDemand);
    tab->addWidget(pnSelfDemandNavigation);

    splDemandPer3 = new QSplitter(Qt::Horizontal, sheet);
    splDemandPer3->setObjectName(QStringLiteral("splDemandPer3"));
    // Keeps the user from dragging a pane down to nothing; the second pane disappears only through
    // hide().
    splDemandPer3->setChildrenCollapsible(false);
    tab->addWidget(splDemandPer3, 1);

    // The first pane: the own demands, and the selected one's information below them.
    auto* left = new QWidget(splDemandPer3);
    left->setObjectName(QStringLiteral("pnSelfDemands"));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(4);
    sgSelfDemands = NewListGrid(QStringLiteral("sgSelfDemands"), SelfColCount, 0xD4D4D4, left);
    for (int c = 0; c < SelfColCount; ++c) {
        // Titles and data wrap independently: column 2 wraps its data but not its title, column 4
        // wraps both, and column 6 wraps only its title. Data that doesn't wrap is centred,
        // wrapped data is aligned left.
        const bool wrapTitle = c >= 4;
        const bool wrapData = (c >= 2 && c <= 5) || c == 8;
        sgSelfDemands->SetColTextFlags(
            c, Qt::AlignHCenter | Qt::AlignTop | (wrapTitle ? Qt::TextWordWrap : Qt::TextSingleLine),
            wrapData ? Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap : Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine);
    }
    leftLayout->addWidget(sgSelfDemands, 3);

    auto* info = new QWidget(left);
    info->setObjectName(QStringLiteral("pnSelf3Info"));
    auto* infoLayout = new QHBoxLayout(info);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->setSpacing(4);
    // pnFieldsSelf3 is handed over here to be set along with the panel, and the field and memo
    // calls below already need it as their caption column.
    panSelf3Demand = NewDetailPanel(QStringLiteral("panSelf3Demand"), QStringLiteral("pnFieldsSelf3"), pnFieldsSelf3, info);
    panSelf3Demand->setMinimumWidth(420);
    // The panel's values are placed by coordinates, so nothing but eventFilter adapts their width
    // when the panel is resized.
    panSelf3Demand->installEventFilter(this);
    {
        const DetailPanels::TFieldRow fields[] = {{&lblSelf3NumLot, "Self3NumLot", "Номер лота"},
                                                  {&lblSelf3LotValue, "Self3LotValue", "Объём"},
                                                  {&lblSelf3Act, "Self3Act", "Ставка НДС"},
                                                  {&lblSelf3Valuta, "Self3Valuta", "Валюта"},
                                                  {&lblSelf3Finance, "Self3Finance", "Источник финансирования"},
                                                  {&lblSelf3StepPrice, "Self3StepPrice", "Шаг цены"},
                                                  {&lblSelf3Certificate, "Self3Certificate", "Сертификат"}};
        // AddFieldRows is evaluated first, as an argument: it creates the field labels and its
        // result is the height at which the memos begin. Adding a row to fields therefore moves
        // the memos down without any other change.
        AddDetailMemos(pnFieldsSelf3, panSelf3Demand, AddFieldRows(pnFieldsSelf3, panSelf3Demand, fields, 2, AddValue),
                       {{&meSelf3Location, "meSelf3Location"},
                        {&meSelf3DelivPeriod, "meSelf3DelivPeriod"},
                        {&meSelf3UslOpl, "meSelf3UslOpl"},
                        {&meSelf3AddInfo, "meSelf3AddInfo"}});
    }
    panSelf3Demand->setFixedHeight(340);
    FitCaptionColumn(pnFieldsSelf3, panSelf3Demand);
    infoLayout->addWidget(panSelf3Demand, 2);

    auto* goods = new QWidget(info);
    goods->setObjectName(QStringLiteral("pnSelf3Goods"));
    auto* goodsLayout = new QVBoxLayout(goods);
    goodsLayout->setContentsMargins(0, 0, 0, 0);
    goodsLayout->setSpacing(2);
    sgSelf3RootGoods = new TRootGoodsGrid(TGoodsGridKind::Self3RootGoods, goods);
    goodsLayout->addWidget(sgSelf3RootGoods, 1);
    auto* totals = new QGridLayout;
    totals->setHorizontalSpacing(8);
    lblSelf3StartPrice = AddField(totals, 0, "lblFieldSelf3StartPrice", "Начальная стоимость", "lblSelf3StartPrice", goods);
    lblSelf3CurPrice = AddField(totals, 1, "lblFieldSelf3CurPrice", "Текущая стоимость", "lblSelf3CurPrice", goods);
    lblSelf3SumAct = AddField(totals, 2, "lblFieldSelf3SumAct", "Сумма НДС", "lblSelf3SumAct", goods);
    lblSelf3Cost = AddField(totals, 3, "lblFieldSelf3Cost", "Стоимость (с учётом НДС)", "lblSelf3Cost", goods);
    goodsLayout->addLayout(totals);
    infoLayout->addWidget(goods, 3);
    // The information scrolls when the pane is short: the group fields make it taller.
    QScrollArea* infoScroll = MainWidgets::NewScrollArea(QStringLiteral("sbSelf3Info"), left, Qt::ScrollBarAsNeeded);
    // The scroll area takes ownership of info here, although info was created as a child of left.
    infoScroll->setWidget(info);
    // No fixed minimum on the content: the panel's own height (the group fields grow it) is
    // what the scroll bar measures.
    leftLayout->addWidget(infoScroll, 2);

    // The second pane: the counter demands of the own demand and the period-3 correction.
    panCrossPer3Demand = new QWidget(splDemandPer3);
    panCrossPer3Demand->setObjectName(QStringLiteral("panCrossPer3Demand"));
    auto* right = new QVBoxLayout(panCrossPer3Demand);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(2);
    const DetailPanels::TTitleBar title =
        DetailPanels::NewTitleBar(QStringLiteral("pnCrossPer3Title"), QStringLiteral("lblCrossPer3Title"),
                                  QStringLiteral("Встречные заявки"), 2, panCrossPer3Demand);
    title.Layout->addWidget(title.Caption, 1);
    btnCloseCrossPanel3 = NewListButton(QStringLiteral("btnCloseCrossPanel3"), QStringLiteral(">"), title.Bar);
    btnCloseCrossPanel3->setFixedSize(26, 22);
    title.Layout->addWidget(btnCloseCrossPanel3);
    right->addWidget(title.Bar);
    sgPer3CrossDemands = NewListGrid(QStringLiteral("sgPer3CrossDemands"), CrossColCount, 0xC0C0C0, panCrossPer3Demand);
    sgPer3CrossDemands->setFixedHeight(150);
    right->addWidget(sgPer3CrossDemands);
    QScrollArea* per3Scroll = MainWidgets::NewScrollArea(QStringLiteral("sbPer3Demand"), panCrossPer3Demand);
    // Created without a parent on purpose: setWidget below gives it to the scroll area. Its layout
    // is kept in a member, so that a panel can be added to it after this function has ended.
    auto* per3Host = new QWidget;
    per3Host->setObjectName(QStringLiteral("pnPer3Host"));
    Per3PanelLayout = new QVBoxLayout(per3Host);
    Per3PanelLayout->setContentsMargins(0, 0, 0, 0);
    per3Scroll->setWidget(per3Host);
    right->addWidget(per3Scroll, 1);
    // The pane starts closed, and btnCross3InfoDemandClick tells from this hidden state whether it
    // has to open or close it.
    panCrossPer3Demand->hide();

    // Events.
    sgSelfDemands->OnSelectCell = [this](int ACol, int ARow, bool&, TGridSelectOrigin) {
        // TSender::Grid marks a selection the grid reports itself, which the handler ignores while
        // a page is being written. Code here that calls the handler directly passes TSender::Form
        // and gets past that check.
        sgSelfDemandsSelectCell(TSender::Grid, ACol, ARow);
    };
    sgSelfDemands->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers Shift) { sgSelfDemandsKeyDown(Key, Shift); };
    sgSelfDemands->OnDrawCell = [this](TGridCanvas& Canvas, int ACol, int ARow, const QRect& Rect, TGridDrawState State) {
        sgSelfDemandsDrawCell(Canvas, ACol, ARow, Rect, State);
    };
    sgSelfDemands->OnResize = [this] { sgSelfDemandsResize(); };
    // A double click does the same as the button, so a second one closes the pane again.
    sgSelfDemands->OnDblClick = [this] { btnCross3InfoDemandClick(); };
    sgPer3CrossDemands->OnSelectCell = [this](int ACol, int ARow, bool&, TGridSelectOrigin) {
        sgPer3CrossDemandsSelectCell(TSender::Grid, ACol, ARow);
    };
    sgPer3CrossDemands->OnDrawCell = [this](TGridCanvas& Canvas, int ACol, int ARow, const QRect& Rect,
                                            TGridDrawState State) { sgPer3CrossDemandsDrawCell(Canvas, ACol, ARow, Rect, State); };
    sgPer3CrossDemands->OnResize = [this] { sgPer3CrossDemandsResize(); };
    connect(btnNextSelfLot, &TPanelButton::clicked, this, &TOwnDemandsArea::btnNextSelfLotClick);
    connect(btnPreviousSelfLot, &TPanelButton::clicked, this, &TOwnDemandsArea::btnPreviousSelfLotClick);
    connect(cbDemands3Count, &QComboBox::currentIndexChanged, this, &TOwnDemandsArea::cbDemands3CountChange);
    connect(btnCross3InfoDemand, &TPanelButton::clicked, this, &TOwnDemandsArea::btnCross3InfoDemandClick);
    connect(btnCloseCrossPanel3, &TPanelButton::clicked, this, &TOwnDemandsArea::btnCloseCrossPanel3Click);
}

void TOwnDemandsArea::BuildQueuePanel()
{
    // Hidden on this sheet until the window places it in the sale-demand tab's queue panel.
    pnCrossDemandQueue = new QWidget(static_cast<QWidget*>(parent()));
    pnCrossDemandQueue->hide();
    pnCrossDemandQueue->setObjectName(QStringLiteral("pnCrossDemandQueue"));
    auto* col = new QVBoxLayout(pnCrossDemandQueue);
    col->setContentsMargins(2, 0, 0, 0);
    col->setSpacing(2);
    sgCrossDemands = NewListGrid(QStringLiteral("sgCrossDemands"), CrossColCount, 0xC0C0C0, pnCrossDemandQueue);
    sgCrossDemands->setFixedHeight(160);
    col->addWidget(sgCrossDemands);

    panCrossDemand = NewDetailPanel(QStringLiteral("panCrossDemand"), QStringLiteral("pnFieldsCross"), pnFieldsCross,
                                    pnCrossDemandQueue);
    // The same filter serves both detail panels; eventFilter compares the watched object with each
    // of them.
    panCrossDemand->installEventFilter(this);
    {
        const DetailPanels::TFieldRow fields[] = {{&lblCrossNumLot, "CrossNumLot", "Номер лота"},
                                                  {&lblCrossLotValue, "CrossLotValue", "Объём"},
                                                  {&lblCrossAct, "CrossAct", "Ставка НДС"},
                                                  {&lblCrossValuta, "CrossValuta", "Валюта"},
                                                  {&lblCrossCertificate, "CrossCertificate", "Сертификат"}};
        // As in BuildSheet, the field rows are created first and give the starting height of the
        // memos. This panel has five fields against the seven of the own demand, so its memos sit
        // higher.
        AddDetailMemos(pnFieldsCross, panCrossDemand, AddFieldRows(pnFieldsCross, panCrossDemand, fields, 2, AddValue),
                       {{&meCrossLocation, "meCrossLocation"},
                        {&meCrossDeliveryPeriod, "meCrossDeliveryPeriod"},
                        {&meCrossPayCondition, "meCrossPayCondition"},
                        {&meCrossAddInfo, "meCrossAddInfo"}});
    }
    // LoadCounterList puts the panel back to this same 330 when the queue list comes back empty,
    // so the two numbers must be changed together.
    panCrossDemand->setFixedHeight(330);
    FitCaptionColumn(pnFieldsCross, panCrossDemand);
    col->addWidget(panCrossDemand);
    sgCrossRootGoods = new TRootGoodsGrid(TGoodsGridKind::CrossRootGoods, pnCrossDemandQueue);
    col->addWidget(sgCrossRootGoods, 1);
    auto* totals = new QGridLayout;
    lblCrossCurPrice = AddField(totals, 0, "lblFieldCrossCurPrice", "Текущая стоимость", "lblCrossCurPrice", pnCrossDemandQueue);
    lblCrossSumAct = AddField(totals, 1, "lblFieldCrossSumAct", "Сумма НДС", "lblCrossSumAct", pnCrossDemandQueue);
    lblCrossCost = AddField(totals, 2, "lblFieldCrossCost", "Стоимость (с учётом НДС)", "lblCrossCost", pnCrossDemandQueue);
    col->addLayout(totals);
    mCrossGoodCuttingDetail = MainWidgets::NewFlatMemo(QStringLiteral("mCrossGoodCuttingDetail"), Css(0xE0E0E0), false,
                                                       pnCrossDemandQueue);
    mCrossGoodCuttingDetail->setFixedHeight(50);
    col->addWidget(mCrossGoodCuttingDetail);
    // The grid receives the address of FGoodCuttingDetail, not a copy, so FillCrossPanel stores
    // the new detail there before it fills the goods. sgSelfDemandsSelectCell writes the same
    // object for the own demand.
    sgCrossRootGoods->SetDetailMemo(mCrossGoodCuttingDetail, &FHost.ReferenceLists().FGoodCuttingDetail);

    sgCrossDemands->OnSelectCell = [this](int ACol, int ARow, bool&, TGridSelectOrigin) {
        sgCrossDemandsSelectCell(TSender::Grid, ACol, ARow);
    };
    sgCrossDemands->OnDrawCell = [this](TGridCanvas& Canvas, int ACol, int ARow, const QRect& Rect, TGridDrawState State) {
        sgCrossDemandsDrawCell(Canvas, ACol, ARow, Rect, State);
    };
    sgCrossDemands->OnResize = [this] { sgCrossDemandsResize(); };
}

// Values and memos of a detail panel reach to 20 pixels from its right edge.
bool TOwnDemandsArea::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && (watched == panSelf3Demand || watched == panCrossDemand)) {
        auto* panel = static_cast<QWidget*>(watched);
        // Only direct children are resized, so widgets nested deeper keep their size. In a panel
        // 500 wide, a value at x 155 becomes 500 - 155 - 20 = 325 wide; in one 200 wide the sum
        // gives 25 and the floor of 40 applies.
        for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->property("stretchRight").toBool() || ControlTag(w) == FieldLabelTag)
                w->resize(std::max(40, panel->width() - w->x() - 20), w->height());
    }
    // The event is only observed, never consumed: the base class returns false, so the panel still
    // handles its own resize.
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the own-demand list

void TOwnDemandsArea::ShowPaging()
{
    ::ShowPaging(FPaging, {rpPanCurSelfDemand, rpPanNumSelfDemand, btnPreviousSelfLot, btnNextSelfLot});
}

// Writes the row an empty list shows under its title. The -1 in its object means no demand;
// sgPer3CrossDemandsSelectCell reads its id from there and stops at anything below 1. The other
// two lists take their ids from their arrays of row marks.
void TOwnDemandsArea::WriteBlankRow(TStringGrid& grid, int row)
{
    grid.ClearRow(row);
    grid.SetObjects(0, row, -1);
}

// Leaves the title and one blank row. The row marks are cut back together with the grid, because
// drawing and selection look a mark up by its grid row and would otherwise find a demand that is
// gone.
void TOwnDemandsArea::ClearSelfDemandsGrid()
{
    // Holds SelfDemandsFilling until the end of the method, so a row move caused by SetRowCount
    // doesn't start loading a detail.
    const TFillScope filling(SelfDemandsFilling, *sgSelfDemands);
    FSelfUpdate.Emptied();
    SelfDemandRows.Resize(0);
    SelfDemandRows.Reset(1);
    sgSelfDemands->SetRowCount(2);
    WriteBlankRow(*sgSelfDemands, 1);
}

// Requests the page FPaging stands on. One of the two callbacks empties the paging and the list,
// the other writes the rows that came.
void TOwnDemandsArea::GetSelfDemandsList(bool bUpdate)
{
    // Read once, so that the request and the reading of its answer work with the same page size
    // even if the paging changes in between.
    const int asked = FPaging.RequestCount();
    const QString request =
        SelfDemandsRequest(FSession.SectionId, FSession.SessionId, FSelfUpdate.Ask(bUpdate), FPaging.RequestFirst(), asked);
    const bool loaded = ListLoad::LoadPage(
        FHost, &IENGL_SERV::GetSaleDemands, request, asked,
        [this](const ListLoad::TListPage&) {
            FPaging.Empty();
            ShowPaging();
            ClearSelfDemandsGrid();
        },
        [this](const ListLoad::TListPage& page) {
            ApplySelfPage(page.Response, page.AllCount, page.FindCount, page.Asked);
        });
    // The update state advances only after a load that succeeded, so a failed one isn't remembered
    // as received.
    if (loaded)
        FSelfUpdate.Loaded();
}

// Takes over the total first, so the counters are right even when the page holds no rows, then
// writes the rows and reloads the detail of the current one.
void TOwnDemandsArea::ApplySelfPage(const QString& response, int allCount, int findCount, int asked)
{
    FPaging.SetTotal(allCount);
    ShowPaging();
    const QList<TSelfRow> rows = ReadSelfPage(response, findCount, asked);
    // The hooks are optional. Without Per3DemandId the value passed on is -1, the id for no
    // demand.
    if (SetSelectedDemandId)
        SetSelectedDemandId(Per3DemandId ? Per3DemandId() : -1);
    if (rows.isEmpty()) {
        ClearSelfDemandsGrid();
        return;
    }
    ListLoad::WritePage(*sgSelfDemands, SelfDemandRows, SelfDemandsFilling, rows, SelectedSelfDemandId,
                        [](int, const TSelfRow& row) { return std::optional<TSaleDemandRow>(row.Mark); });
    if (sgSelfDemands->Row() >= 1) {
        // Without the flag a refresh would show new rows beside an old detail: if demand 57 was
        // selected and still stands in the current row, the handler would see an unchanged id and
        // return.
        FDemand3Drawing = true;
        sgSelfDemandsSelectCell(TSender::Form, 1, sgSelfDemands->Row());
    }
}

// Moves the page number but requests nothing itself, unlike btnPreviousSelfLotClick, which loads
// at once.
void TOwnDemandsArea::btnNextSelfLotClick()
{
    // Total() is compared as text because the paging holds it in the form the label shows.
    if (FPaging.Total() == QLatin1String("0"))
        return;
    // The caption moves now; the next poll of the tab loads the page.
    if (FPaging.Next())
        ShowPaging();
    FSession.Demand3Changed = false;
}

void TOwnDemandsArea::btnPreviousSelfLotClick()
{
    // On the first page nothing moves, so nothing is requested and an unsent answer is left alone.
    if (!FPaging.Previous())
        return;
    ShowPaging();
    GetSelfDemandsList(true);
    FSession.Demand3Changed = false;
}

// Changes the page size and the counters only. The rows in the grid stay until the next
// GetSelfDemandsList asks for a page of the new size.
void TOwnDemandsArea::cbDemands3CountChange()
{
    FPaging.SetPageSize(Paging::PageSizeFromText(cbDemands3Count->currentText()));
    ShowPaging();
    FSession.Demand3Changed = false;
}

// KeyTurn decides from the key, the row and the row count whether the key leaves the page. If so,
// the page turns and the method is done; otherwise the key moves within the list.
void TOwnDemandsArea::sgSelfDemandsKeyDown(int& Key, Qt::KeyboardModifiers)
{
    switch (Paging::KeyTurn(Key, sgSelfDemands->Row(), sgSelfDemands->RowCount())) {
    case Paging::TKeyTurn::Next: btnNextSelfLotClick(); return;
    case Paging::TKeyTurn::Previous: btnPreviousSelfLotClick(); return;
    case Paging::TKeyTurn::None: break;
    }
    // Arms the selection handler, so the move this key causes loads the detail even if the id
    // turns out to be the same.
    if (Key == Qt::Key_End || Key == Qt::Key_Home || Key == Qt::Key_Up || Key == Qt::Key_Down)
        FDemand3Drawing = true;
}

// ---------------------------------------------------------------- the counter-demand lists

void TOwnDemandsArea::ClearPer3CrossDemandsGrid()
{
    // This list has no array of marks to reset, since its ids live in the objects of the grid's
    // first column.
    const TFillScope filling(Per3CrossDemandsFilling, *sgPer3CrossDemands);
    FPer3CrossUpdate.Emptied();
    sgPer3CrossDemands->SetRowCount(2);
    WriteBlankRow(*sgPer3CrossDemands, 1);
}

// Empties the queue list and also the detail panel and goods below it, so that no counter demand
// stays on view without its row.
void TOwnDemandsArea::ClearCrossDemandsGrid()
{
    {
        const TFillScope filling(CrossDemandsFilling, *sgCrossDemands);
        FCrossUpdate.Emptied();
        CrossDemandRows.Resize(0);
        CrossDemandRows.Reset(1);
        sgCrossDemands->SetRowCount(2);
        WriteBlankRow(*sgCrossDemands, 1);
    }
    // Captions are told from values by the name prefix lblField. A value label given such a name
    // would keep its old text here.
    for (QLabel* l : panCrossDemand->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (!l->objectName().startsWith(QStringLiteral("lblField")))
            l->clear();
    for (QPlainTextEdit* m : panCrossDemand->findChildren<QPlainTextEdit*>(Qt::FindDirectChildrenOnly))
        m->clear();
    // The grid keeps its title row and one data row, which has to be cleared separately because
    // lowering the row count doesn't remove it.
    sgCrossRootGoods->SetRowCount(2);
    sgCrossRootGoods->ClearRow(1);
}

void TOwnDemandsArea::GetCrossDemandsList(int demandId)
{
    LoadCounterList(true, demandId);
}

// Returns true only if the load succeeded and at least one counter demand was found; an empty list
// and a failed load both give false.
bool TOwnDemandsArea::GetPer3CrossDemandsList(int demandId)
{
    return LoadCounterList(false, demandId);
}

// Common loader of both counter lists. The queue flag picks the grid, the update state, the way of
// clearing and the handling of an unreadable page; the service call and the request are the same.
bool TOwnDemandsArea::LoadCounterList(bool queue, int demandId)
{
    // Set by the apply callback through a reference, so it counts only because that callback runs
    // before LoadPage returns. If it doesn't run, the answer stays false.
    bool found = false;
    const auto empty = [this, queue](const ListLoad::TListPage&) {
        if (queue) {
            // Group fields of the last counter demand made the panel taller, so they are removed
            // and the height is put back before the remaining values are cleared.
            RemoveFieldLabels(panCrossDemand, 20);
            RemoveFieldLabels(pnFieldsCross, 20);
            panCrossDemand->setFixedHeight(330);
            ClearCrossDemandsGrid();
        } else {
            ClearPer3CrossDemandsGrid();
        }
    };
    const auto apply = [this, queue, &found](const ListLoad::TListPage& page) {
        found = ApplyCounterPage(queue, page.Response, page.FindCount, page.Asked) > 0;
    };
    // Each list has an update state of its own. With a shared one, a load of one list would pass
    // for a load of the other.
    TUpdateAsk& update = queue ? FCrossUpdate : FPer3CrossUpdate;
    // The period-3 list leaves a page it cannot read to its caller.
    const bool loaded = ListLoad::LoadPage(
        FHost, &IENGL_SERV::GetBuyDemands,
        CounterDemandsRequest(FSession.SectionId, FSession.SessionId, demandId, update.Ask(true)),
        OwnDemands::CrossPageCount, empty, apply,
        queue ? ListLoad::TOnReadFailure::Status : ListLoad::TOnReadFailure::Raise);
    if (loaded)
        update.Loaded();
    return loaded && found;
}

// Writes one page into the chosen grid, loads the detail of its current row and returns the number
// of rows. The inner block ends the filling scope before the handlers are called.
int TOwnDemandsArea::ApplyCounterPage(bool queue, const QString& response, int findCount, int asked)
{
    TStringGrid& grid = queue ? *sgCrossDemands : *sgPer3CrossDemands;
    const QList<TCrossRow> rows = ReadCrossPage(response, findCount, asked);
    {
        const TFillScope filling(queue ? CrossDemandsFilling : Per3CrossDemandsFilling, grid);
        if (queue) {
            CrossDemandRows.Resize(int(rows.size()));
            CrossDemandRows.Reset(1);
        }
        grid.SetRowCount(Paging::PageRowCount(int(rows.size())));
        if (rows.isEmpty())
            WriteBlankRow(grid, 1);
        for (int i = 0; i < rows.size(); ++i) {
            // Row 0 holds the titles, so record 0 goes to grid row 1 and its mark has to be stored
            // under the same number.
            const int r = i + 1;
            const TCrossRow& row = rows.at(i);
            if (queue) {
                // Only the id and the alteration flag come from the page; the other members of the
                // mark keep their defaults.
                TSaleDemandRow mark;
                mark.iDemand = row.Id;
                mark.bAlterDemand = row.AlterSelf;
                CrossDemandRows.Set(r, mark);
                grid.SetObjects(0, r, 0);
            } else {
                // The id goes into the grid itself here, where sgPer3CrossDemandsSelectCell looks
                // for it. The queue list writes 0 instead, as its ids are in CrossDemandRows.
                grid.SetObjects(0, r, row.Id);
            }
            for (int c = 0; c < CrossColCount; ++c)
                grid.SetCells(c, r, row.Cells[size_t(c)]);
        }
    }
    // The current row keeps its number; the detail of whatever stands there now is loaded.
    if (grid.Row() >= 1) {
        if (queue) {
            // Makes the handler load the detail again although the current row may still hold the
            // same demand as before the refresh.
            FCrossDemandDrawing = true;
            sgCrossDemandsSelectCell(TSender::Form, 1, grid.Row());
        } else {
            // Here the flag gets the handler past its test for an unchanged id, but the detail is
            // still loaded only if the grid has the focus.
            FCrossDemand3Drawing = true;
            sgPer3CrossDemandsSelectCell(TSender::Form, 1, grid.Row());
        }
    }
    return int(rows.size());
}

// ---------------------------------------------------------------- drawing and sizing

void TOwnDemandsArea::sgSelfDemandsDrawCell(TGridCanvas& Canvas, int ACol, int ARow, const QRect& Rect,
                                            TGridDrawState State)
{
    // Looked up before the test for fixed cells, so the array is asked for title row 0 as well.
    const TSaleDemandRow& mark = SelfDemandRows[ARow];
    if (!State.Fixed) {
        // RowLook receives the canvas colours and returns the ones to use, which have to be set
        // before DefaultDrawCell paints with them.
        const SaleDemands::TRowLook look =
            SaleDemands::RowLook(mark, State.Selected, {Canvas.FontColor(), Canvas.BrushColor()});
        Canvas.SetFontColor(look.Font);
        Canvas.SetBrushColor(look.Brush);
    }
    sgSelfDemands->DefaultDrawCell(Canvas, ACol, ARow, Rect, State);
    // The picture belongs to the first column of a real demand with the alteration flag. It is
    // drawn after the cell, because the cell's background would cover it.
    if (State.Fixed || ACol != 0 || mark.iDemand == -1 || !mark.bAlterDemand)
        return;
    const QPixmap& icon = ImgLstInfo[State.Selected ? 5 : 4];
    // Centres the picture vertically: one 12 pixels high in a row of 18 starts 3 pixels down.
    // Dividing by 2.0 keeps the half of an odd difference for the rounding.
    if (!icon.isNull())
        Canvas.Draw(Rect.x(), Rect.y() + RoundEven((Rect.height() - icon.height()) / 2.0), icon);
}

// Draws a cell of either counter grid completely, without DefaultDrawCell. The marks argument must
// be false for any grid but the queue's: CrossDemandRows is indexed by the queue's rows, and
// another grid's row number would pick the colour of an unrelated demand.
void TOwnDemandsArea::DrawCrossCell(TStringGrid& grid, bool marks, TGridCanvas& Canvas, int ACol, int ARow,
                                    const QRect& Rect, TGridDrawState State)
{
    if (State.Fixed) {
        Canvas.SetFontColor(0x73D8F9);
    } else if (marks && CrossRowMarked(CrossDemandRows[ARow])) {
        if (State.Selected) {
            Canvas.SetFontColor(0x80FFFF);
        } else {
            Canvas.SetBrushColor(0xEEEEEE);
            Canvas.SetFontColor(0x1C772E);
        }
    }
    // One pixel larger on each side, so the fill also covers the edge around the cell. It comes
    // after the colours are chosen and before the text.
    Canvas.FillRect(Rect.adjusted(-1, -1, 1, 1));
    const QString text = grid.Cells(ACol, ARow).trimmed();
    // The grids' font is set in pixels (its point size reads -1, which put the text's top in
    // the middle of the row and cut the line in half).
    const QFont& font = Canvas.Font();
    const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    // With a row of 18 and a font of 11 pixels, 3.5 rounds to 4 and less 1 puts the text 3 pixels
    // down. The max keeps text in a tight row from starting above it.
    const int top = Rect.top() + std::max(0, RoundEven((Rect.height() - size) / 2.0) - 1);
    // QRect::bottom() is top + height - 1, hence the + 1: for a row from 0 to 17 and text starting
    // at 3, the area is 15 high.
    const QRect area(Rect.left(), top, Rect.width(), Rect.bottom() - top + 1);
    // Titles and column 3 are centred; the other columns are aligned right, with 2 pixels kept
    // free at the edge.
    if (State.Fixed || ACol == 3)
        Canvas.TextRect(area, text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine);
    else
        Canvas.TextRect(area.adjusted(0, 0, -2, 0), text, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine);
}

void TOwnDemandsArea::sgCrossDemandsDrawCell(TGridCanvas& Canvas, int ACol, int ARow, const QRect& Rect,
                                             TGridDrawState State)
{
    DrawCrossCell(*sgCrossDemands, true, Canvas, ACol, ARow, Rect, State);
}

void TOwnDemandsArea::sgPer3CrossDemandsDrawCell(TGridCanvas& Canvas, int ACol, int ARow, const QRect& Rect,
                                                 TGridDrawState State)
{
    DrawCrossCell(*sgPer3CrossDemands, false, Canvas, ACol, ARow, Rect, State);
}

void TOwnDemandsArea::sgSelfDemandsResize()
{
    TStringGrid& g = *sgSelfDemands;
    // The sample text is measured in the grid's own font, so the widths follow the font as well as
    // the size of the grid.
    const auto widths = SelfColumnWidths(g.width(), g.ClientWidth(), g.fontMetrics().horizontalAdvance(QStringLiteral("234")));
    for (int c = 0; c < SelfColCount; ++c)
        g.SetColWidths(c, widths[size_t(c)]);
}

void TOwnDemandsArea::sgCrossDemandsResize()
{
    const auto widths = CrossColumnWidths(sgCrossDemands->width(), sgCrossDemands->ClientWidth());
    for (int c = 0; c < CrossColCount; ++c)
        sgCrossDemands->SetColWidths(c, widths[size_t(c)]);
}

void TOwnDemandsArea::sgPer3CrossDemandsResize()
{
    const auto widths = CrossColumnWidths(sgPer3CrossDemands->width(), sgPer3CrossDemands->ClientWidth());
    for (int c = 0; c < CrossColCount; ++c)
        sgPer3CrossDemands->SetColWidths(c, widths[size_t(c)]);
}

// ---------------------------------------------------------------- buttons

void TOwnDemandsArea::btnSetObservedClick()
{
    const TSaleDemandRow mark = SelectedSaleRow ? SelectedSaleRow() : TSaleDemandRow{};
    // The blank row of an empty list names no demand.
    if (mark.iDemand < 1)
        return;
    // The request carries the state wanted, not the present one: 2 for a demand that is observed
    // now, 1 for one that is not, so each click reverses it.
    const int sign = mark.bObserved ? 2 : 1;
    QString errMsg;
    int errCode = 0;
    bool ok = false;
    try {
        ok = FHost.Service().SetObservedDemand(ObservedRequest(FSession.SessionId, mark.iDemand, sign), errMsg, errCode);
    } catch (const std::exception& e) {
        // When the call throws, nothing is known to have changed, so the list is not reloaded and
        // the focus is left where it is.
        FHost.ShowException(ExceptionText(e));
        return;
    }
    // Also runs when the service refused, so the list shows the service's state before the message
    // appears.
    if (ReloadSaleDemands)
        ReloadSaleDemands();
    FHost.ShowStatus(errMsg);
    if (!ok)
        MessageBox(errMsg, Caption, mtInformation, mbOK, mbOK, FHost.DialogParent());
    // Comes last because the message box takes the focus while it is open.
    if (FocusSaleDemands)
        FocusSaleDemands();
}

void TOwnDemandsArea::btnDelDemand3Click()
{
    // Gives up the unsent answer, so the next selection or refresh may load the own detail again.
    FSession.Demand3Changed = false;
    panCrossPer3Demand->hide();
    btnCross3InfoDemand->SetCaption(QStringLiteral("Встречные заявки"));
}

void TOwnDemandsArea::btnCross3InfoDemandClick()
{
    FSession.Demand3Changed = false;
    // isHidden() reports only the pane's own state. isVisible() would also be false whenever a
    // parent is not shown, and the pane would then be opened instead of closed.
    if (!panCrossPer3Demand->isHidden()) {
        panCrossPer3Demand->hide();
        btnCross3InfoDemand->SetCaption(QStringLiteral("Встречные заявки"));
        return;
    }
    panCrossPer3Demand->show();
    // Gives the pane 40 percent: a width of 1000 is split into 600 and 400. The first share is
    // computed as the remainder, so integer division loses no pixel, and the floor of 100 keeps
    // the sizes positive before the splitter has been laid out.
    const int w = std::max(100, splDemandPer3->width());
    splDemandPer3->setSizes({w - w * 40 / 100, w * 40 / 100});
    btnCross3InfoDemand->SetCaption(QStringLiteral("Встречные / Скрыть"));
    // The own demand is usually the selected one already; without the flag the call below would
    // return at once and the counter list would not be refreshed.
    FDemand3Drawing = true;
    sgSelfDemandsSelectCell(TSender::Form, 1, sgSelfDemands->Row());
    // Selected before it takes the focus, so the correction panel keeps the own demand.
    sgPer3CrossDemands->SetRow(1);
    sgPer3CrossDemands->setFocus();
}

void TOwnDemandsArea::btnCloseCrossPanel3Click()
{
    panCrossPer3Demand->hide();
}

// Only closes the side pane, and resets the button text with it; a view that doesn't ask for that
// changes nothing here.
void TOwnDemandsArea::ApplyView(const TViewState& view)
{
    if (view.CloseSidePanels) {
        panCrossPer3Demand->hide();
        btnCross3InfoDemand->SetCaption(QStringLiteral("Встречные заявки"));
    }
}

// ---------------------------------------------------------------- detail views

bool TOwnDemandsArea::LoadDetail(bool counter, int demandId, TRecordFields& record)
{
    // The poll waits while the detail loads; a poll stopped meanwhile stays stopped.
    const TPollHold hold(FSession);
    // One request text serves both calls, and counter only picks the service method. A false
    // result means that record must not be used, and the callers then arm their Drawing flag.
    QString response;
    return ListLoad::LoadRecord(FHost, counter ? &IENGL_SERV::GetCrossRootDemandInfo : &IENGL_SERV::GetRootDemandInfo,
                                DetailRequest(FSession.SectionId, FSession.SessionId, demandId), response, record);
}

// Loads the detail of a queue row. Unlike the handler of the side pane's list it doesn't ask for
// the focus, so a refresh also fills the panel.
void TOwnDemandsArea::sgCrossDemandsSelectCell(TSender Sender, int, int ARow)
{
    // A move of the list's own while it writes a page loads nothing.
    if (Sender == TSender::Grid && CrossDemandsFilling)
        return;
    const int id = CrossDemandRows[ARow].iDemand;
    if (!FCrossDemandDrawing && id == SelectedCrossDemandId)
        return;
    // Cleared before the load, so one forced load is enough; a failure below sets it again.
    FCrossDemandDrawing = false;
    SelectedCrossDemandId = id;
    // The blank row is still recorded as selected, so choosing a real demand afterwards counts as
    // a change.
    if (id <= 0)
        return;
    TRecordFields record;
    if (!LoadDetail(true, id, record)) {
        FCrossDemandDrawing = true;   // the same row tries again
        return;
    }
    FillCrossPanel(record);
}

void TOwnDemandsArea::FillCrossPanel(const TRecordFields& rec)
{
    const QString numLot = rec.Field(u"NUM_LOT");
    // Must be compared before FillLotControls overwrites the label, which is the only place the
    // previous lot number is kept.
    const bool lotChanged = numLot != lblCrossNumLot->text();
    const QString currency = rec.Field(u"VALUTA");
    const QString act = rec.Field(u"ACT");
    MainWidgets::FillLotControls({lblCrossNumLot, lblCrossLotValue, lblCrossAct, lblCrossValuta, lblCrossCertificate,
                                   meCrossLocation, meCrossDeliveryPeriod, meCrossPayCondition, meCrossAddInfo},
                                  rec);
    FHost.ReferenceLists().FGoodCuttingDetail = RootGoods::GoodCuttingDetail(rec);
    sgCrossRootGoods->FillGoods(rec, false);
    double rate = 0;
    lblCrossCurPrice->setText(Money(currency, sgCrossRootGoods->SumGoodsColumn(7, currency)));
    // The conversion serves only as a test and rate itself is not used. A numeric rate such as 20
    // shows the tax sum from column 8; an empty or worded rate shows a dash.
    lblCrossSumAct->setText(TryStrToFloat(act.trimmed(), rate) ? Money(currency, sgCrossRootGoods->SumGoodsColumn(8, currency))
                                                               : QStringLiteral("-"));
    lblCrossCost->setText(Money(currency, sgCrossRootGoods->SumGoodsColumn(9, currency)));
    // The group labels are built again only for another lot. For the same lot the labels already
    // stand in the panel and just get new values.
    if (lotChanged)
        ShowGroupFields(FHost.ReferenceLists().FCuttingFields, rec, 3, panCrossDemand, pnFieldsCross);
    else
        FHost.ReferenceLists().FillCuttingDetailLabels(panCrossDemand, rec);
}

// Loads everything that belongs to an own demand: its counter list, its record, the correction
// panel and the detail below the list. Each early return leaves the later parts as they were.
void TOwnDemandsArea::sgSelfDemandsSelectCell(TSender Sender, int, int ARow)
{
    if (Sender == TSender::Grid && SelfDemandsFilling)
        return;
    // Copied, so the id and the flag used below don't depend on the row array while the loads run.
    const TSaleDemandRow mark = SelfDemandRows[ARow];
    if (!FDemand3Drawing && mark.iDemand == SelectedSelfDemandId)
        return;
    FDemand3Drawing = false;
    // The user's own selection drops an unsent answer; a reload keeps it.
    if (sgSelfDemands->hasFocus())
        FSession.Demand3Changed = false;
    // Returns before the new id is recorded, so the selected demand remains the one the unsent
    // answer belongs to.
    if (FSession.Demand3Changed)
        return;
    if (ShowPer3CrossMark)
        ShowPer3CrossMark(false);
    const bool editable = mark.bSelfDemand;
    SelectedSelfDemandId = mark.iDemand;
    if (SelectedSelfDemandId <= 0)
        return;

    // No counter list of another demand stays beside the panel while this one loads.
    ClearPer3CrossDemandsGrid();
    // The result isn't needed here, because an empty counter list doesn't keep the own detail from
    // loading.
    GetPer3CrossDemandsList(SelectedSelfDemandId);
    // Repeated on purpose: if the counter list has the focus, loading it runs
    // sgPer3CrossDemandsSelectCell, which switches the mark on, while the panel is about to show
    // the own demand.
    if (ShowPer3CrossMark)
        ShowPer3CrossMark(false);
    // Loading the list has already recorded the id of its current row. The flag lets the user
    // still choose that very row and get its detail.
    FCrossDemand3Drawing = true;

    TRecordFields record;
    if (!LoadDetail(false, SelectedSelfDemandId, record)) {
        FDemand3Drawing = true;
        return;
    }
    // Kept because sgPer3CrossDemandsSelectCell later passes it to FillPer3FromCounter together
    // with the counter demand.
    SelfDemandRecord = record;
    FHost.ReferenceLists().FGoodCuttingDetail = RootGoods::GoodCuttingDetail(record);
    // Has to precede FillSelf3Panel, which shows the totals returned here. Without the hook the
    // totals are default values.
    const TPer3Totals totals = FillPer3FromOwn ? FillPer3FromOwn(record, editable, SelectedSelfDemandId) : TPer3Totals{};
    FillSelf3Panel(record, totals);
    ShowGroupFields(FHost.ReferenceLists().FCuttingFields, record, 5, panSelf3Demand, pnFieldsSelf3);
    // Cleared last, so a change flagged while the panels were being filled doesn't pass for an
    // unsent answer of the user.
    FSession.Demand3Changed = false;
}

void TOwnDemandsArea::FillSelf3Panel(const TRecordFields& rec, const TPer3Totals& totals)
{
    const QString currency = rec.Field(u"VALUTA");
    // The step comes from the hook or, without one, from the session, not from the record; a step
    // of 5 is shown as 5%.
    const QString step = (PriceStepText ? PriceStepText() : FSession.strPriceStep) + u'%';
    MainWidgets::FillLotControls({lblSelf3NumLot, lblSelf3LotValue, lblSelf3Act, lblSelf3Valuta, lblSelf3Certificate,
                                   meSelf3Location, meSelf3DelivPeriod, meSelf3UslOpl, meSelf3AddInfo},
                                  rec);
    lblSelf3Finance->setText(rec.Field(u"NAME_FINANCE"));
    lblSelf3StepPrice->setText(step);
    sgSelf3RootGoods->FillGoods(rec, false);
    lblSelf3StartPrice->setText(Money(currency, sgSelf3RootGoods->SumGoodsColumn(6, currency)));
    lblSelf3CurPrice->setText(Money(currency, sgSelf3RootGoods->SumGoodsColumn(7, currency)));
    // SumAct arrives as finished text, while Cost is a number that still needs the currency.
    // FillCrossPanel instead adds both up from its goods grid.
    lblSelf3SumAct->setText(totals.SumAct);
    lblSelf3Cost->setText(Money(currency, totals.Cost));
}

// Puts a counter demand chosen by the user into the correction panel, in place of the own demand's
// values.
void TOwnDemandsArea::sgPer3CrossDemandsSelectCell(TSender Sender, int, int ARow)
{
    if (Sender == TSender::Grid && Per3CrossDemandsFilling)
        return;
    const int id = sgPer3CrossDemands->Objects(0, ARow);
    if (!FCrossDemand3Drawing && id == SelectedPer3CrossDemandId)
        return;
    FCrossDemand3Drawing = false;
    SelectedPer3CrossDemandId = id;
    // Only the user's selection loads a counter demand into the panel.
    if (!sgPer3CrossDemands->hasFocus())
        return;
    // Choosing a counter demand gives up an unsent answer, even if the row turns out to be blank
    // or its detail can't be loaded.
    FSession.Demand3Changed = false;
    if (ShowPer3CrossMark)
        ShowPer3CrossMark(true);
    if (id <= 0)
        return;
    TRecordFields record;
    if (!LoadDetail(true, id, record)) {
        FCrossDemand3Drawing = true;
        return;
    }
    // Needs the own demand's record and rate text as well, so sgSelfDemandsSelectCell must have
    // filled both for the demand this list belongs to.
    if (FillPer3FromCounter)
        FillPer3FromCounter(record, SelfDemandRecord, lblSelf3Act->text());
}

// ---------------------------------------------------------------- for the panels around the lists

bool TOwnDemandsArea::RowOfDemand(int demandId, QString& lotVolume) const
{
    return ListLoad::RowOfDemand(*sgSelfDemands, SelfDemandRows, demandId, lotVolume);
}

// The explicit selection at the end isn't a mere repeat. While an answer is unsent and the list
// lacks the focus, the selection made during the reload returns early; only after the flag is
// cleared here can the detail load.
void TOwnDemandsArea::ReloadSelectedSelfDemand()
{
    GetSelfDemandsList(true);
    FSession.Demand3Changed = false;
    sgSelfDemands->setFocus();
    FDemand3Drawing = true;
    sgSelfDemandsSelectCell(TSender::Form, 1, sgSelfDemands->Row());
}

// Row 1 is there even in an empty list, as the blank row. Selecting it loads its detail if the
// demand differs from the one selected last.
void TOwnDemandsArea::FocusCrossDemands()
{
    sgCrossDemands->SetRow(1);
    sgCrossDemands->setFocus();
}
