/*
 * Builds and runs the sale-demand tab: the paged and filtered list, the side panels for the
 * selected demand and the buttons that open them. A change of page or filter ends in
 * GetSaleDemands, whose answer goes to ApplyPage; that writes the rows and selects the current one
 * through sgSaleDemandsSelectCell. The selection sets the buttons and lets LoadSelectedDemand
 * fetch the record for the panel that is open. SaleDemandRows runs parallel to the grid's rows,
 * SelectedDemandId carries the selection across reloads, and FDemandDrawing forces a detail load
 * for an unchanged id.
 */
#include "client/demands/UMainSaleDemands.h"

#include "client/service/ENGL_SERVIntf.h"
#include "client/demands/DetailPanels.h"
#include "client/demands/ListLoad.h"
#include "client/common/PagingControls.h"
#include "client/common/SessionContext.h"
#include "client/common/AreaHost.h"
#include "client/common/GridTitles.h"
#include "client/common/UMainGoods.h"
#include "client/common/UMainReferences.h"
#include "client/common/UMainWidgets.h"
#include "client/common/ViewByRolePeriod.h"
#include "platform/Colors.h"
#include "platform/Formats.h"
#include "platform/PanelButton.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

// The row-mark pictures live in the client library's own resource file.
static void InitMarkPictures()
{
    // Resources linked in from a static library are not sure to register themselves, so they are
    // named here. The macro must stand in a function outside any namespace, which keeps this one
    // out of the anonymous namespace below.
    Q_INIT_RESOURCE(marks);
}

namespace {

using namespace SaleDemands;

using MainWidgets::Css;
using MainWidgets::NewLabel;
using MainWidgets::NewListButton;

QComboBox* NewCombo(const QString& name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
}

// Keeps a control's right edge a fixed distance from its parent's right edge.
class TFollowWidth : public QObject {
public:
    // The follower is a child of the control it moves, so it dies with it and callers can drop the
    // pointer. The control must already have its parent, as the filter goes on that parent here; a
    // later change of parent would not be followed.
    TFollowWidth(QWidget* control, int rightMargin) : QObject(control), FControl(control), FRight(rightMargin)
    {
        control->parentWidget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == FControl->parentWidget())
            FControl->resize(std::max(0, FControl->parentWidget()->width() - FControl->x() - FRight), FControl->height());
        // The parent's resize is watched, not taken: returning true would keep the event from the
        // parent itself.
        return false;
    }

private:
    QWidget* FControl;
    int FRight;
};

} // namespace

// ---------------------------------------------------------------- the filter row

TSaleFilterRow::TSaleFilterRow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sgSaleFilter"));
    setFixedHeight(18);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The black window colour shows in the gaps that Place leaves between and around the editors
    // and so draws the grid lines of the row.
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    font.setBold(true);
    for (int c = 0; c < FilterCount; ++c) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("sgSaleFilterCell%1").arg(c));
        e->setFont(font);
        e->setFrame(false);
        e->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: black; border: none; padding: 0 2px; }")
                             .arg(Css(0xD7D7D7)));
        // Each editor's key presses pass through this widget first, which is how OnKeyDown hears
        // Enter whichever cell has the focus.
        e->installEventFilter(this);
        FEditors[size_t(c)] = e;
        FWidths[size_t(c)] = 60;
    }
    Place();
}

// A column outside 0 to FilterCount - 1 gives an empty text, and SetCells ignores such a column,
// so callers need no range check.
QString TSaleFilterRow::Cells(int ACol) const
{
    return ACol >= 0 && ACol < FilterCount ? FEditors[size_t(ACol)]->text() : QString();
}

void TSaleFilterRow::SetCells(int ACol, const QString& text)
{
    if (ACol >= 0 && ACol < FilterCount)
        FEditors[size_t(ACol)]->setText(text);
}

// The widths come from sgSaleDemandsResize, which derives them from the list's columns; until its
// first call each cell is 60 pixels wide.
void TSaleFilterRow::SetColWidths(const std::array<int, FilterCount>& widths)
{
    FWidths = widths;
    Place();
}

int TSaleFilterRow::ColWidths(int ACol) const
{
    return ACol >= 0 && ACol < FilterCount ? FWidths[size_t(ACol)] : 0;
}

// Each cell takes its width and a black line of one pixel after it.
void TSaleFilterRow::Place()
{
    // With widths 60, 0 and 40 the cells start at 0, 61 and 62: a cell of no width is hidden but
    // still moves the next one by its line. In the 18-pixel row an editor is 16 high and starts at
    // 1, leaving a black line above and below.
    int x = 0;
    for (int c = 0; c < FilterCount; ++c) {
        const int w = std::max(0, FWidths[size_t(c)]);
        FEditors[size_t(c)]->setGeometry(x, 1, w, std::max(0, height() - 2));
        FEditors[size_t(c)]->setVisible(w > 0);
        x += w + 1;
    }
}

void TSaleFilterRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Place();
}

// The handler gets the key by reference and sets it to 0 to say that it has dealt with it; the
// press then stops here. Any other value goes on to the editor as usual.
bool TSaleFilterRow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && OnKeyDown) {
        int key = static_cast<QKeyEvent*>(event)->key();
        OnKeyDown(key);
        if (key == 0)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the area

TSaleDemandsArea::TSaleDemandsArea(TAreaHost& host, TSessionContext& session, QWidget* sheet)
    : QObject(sheet), FHost(host), FSession(session), FPaging(session.SaleFirstRow, session.PageSize)
{
    setObjectName(QStringLiteral("SaleDemandsArea"));
    // Must come before the pictures are read: until the resource is registered the ":/marks/"
    // paths lead nowhere and the pixmaps would be null.
    InitMarkPictures();
    // The index is the picture's file name, 0 to 5, and also the number that RowIcon's result is
    // turned into when a row is drawn.
    for (int i = 0; i < 6; ++i)
        ImgLstInfo[i] = QPixmap(QStringLiteral(":/marks/%1.png").arg(i));
    // Has to be first: it makes pnSidePanels, its layout and the buttons that the clients and
    // compare panels attach to. The list is blanked and the paging shown last, when their controls
    // exist.
    BuildControls(sheet);
    BuildClientsPanel();
    BuildComparePanel();
    ClearDemandsGrid();
    ShowPaging();
}

TSaleDemandsArea::~TSaleDemandsArea() = default;

// Builds the tab from top to bottom and connects the events at the very end, so filling the combos
// and setting their first choice on the way calls no handler and sends no request.
void TSaleDemandsArea::BuildControls(QWidget* sheet)
{
    // The filter row's buttons stand after its last cell and may reach over the right
    // column, so the filter's strip spans both columns.
    auto* tab = new QGridLayout(sheet);
    tab->setContentsMargins(4, 4, 4, 4);
    tab->setHorizontalSpacing(6);
    tab->setVerticalSpacing(4);
    // Row 2 of column 0, with the list and the side panels, takes all the spare room; the right
    // column keeps its fixed 180 pixels.
    tab->setColumnStretch(0, 1);
    tab->setRowStretch(2, 1);

    // Paging, page size and the two filter combos above the list.
    pnDemandNavigation = new QWidget(sheet);
    pnDemandNavigation->setObjectName(QStringLiteral("pnDemandNavigation"));
    auto* nav = new QHBoxLayout(pnDemandNavigation);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(4);
    const QString dark = QStringLiteral("color: %1; font-weight: bold;").arg(Css(0x363636));
    auto caption = [&](const QString& name, const QString& text) {
        QLabel* l = NewLabel(name, text, pnDemandNavigation);
        l->setStyleSheet(dark);
        // On a narrow tab (a 1280 screen beside the staff panel) a caption of two words takes
        // two lines; it never gets narrower than its longest word.
        l->setWordWrap(true);
        l->ensurePolished();   // measured in the bold font of its style
        int longest = 0;
        for (const QString& word : text.split(u' '))
            longest = std::max(longest, l->fontMetrics().horizontalAdvance(word));
        l->setMinimumWidth(longest + 2);
        // The upper limit is the whole text on one line, so a caption never takes room the combos
        // could use. "Всего заявок" thus ranges from the width of its longer word plus 2 to its
        // full width plus 4.
        l->setMaximumWidth(l->fontMetrics().horizontalAdvance(text) + 4);
        l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        nav->addWidget(l);
        return l;
    };
    caption(QStringLiteral("lblDemandFilter"), QStringLiteral("Отображать"));
    cbDemandFilter = NewCombo(QStringLiteral("cbDemandFilter"), pnDemandNavigation);
    nav->addWidget(cbDemandFilter);
    caption(QStringLiteral("lblCertificateFilter"), QStringLiteral("Наличие сертификата"));
    cbCertificateFilter = NewCombo(QStringLiteral("cbCertificateFilter"), pnDemandNavigation);
    cbCertificateFilter->addItems({QStringLiteral("Все"), QStringLiteral("С сертификатом"), QStringLiteral("Без сертификата")});
    cbCertificateFilter->setCurrentIndex(0);
    for (QComboBox* c : {cbDemandFilter, cbCertificateFilter}) {
        // As wide as the longest item while the tab has room, down to six characters on a
        // narrow one.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(6);
        // The order matters: the minimum is measured while the six-character policy is in force
        // and then fixed as a number, which outlives the switch back to AdjustToContents on the
        // next line.
        c->setMinimumWidth(c->minimumSizeHint().width());
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        c->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    nav->addWidget(cbCertificateFilter);
    nav->addStretch(1);
    caption(QStringLiteral("lblDemandsCount"), QStringLiteral("Выводить по"));
    cbDemandsCount = NewCombo(QStringLiteral("cbDemandsCount"), pnDemandNavigation);
    cbDemandsCount->addItems(Paging::PageSizeItems());
    // The change signal is not connected yet, so this sets the shown text alone; FPaging has its
    // page size from the session.
    cbDemandsCount->setCurrentText(QStringLiteral("20"));
    nav->addWidget(cbDemandsCount);
    btnPreviousLot = NewListButton(QStringLiteral("btnPreviousLot"), QStringLiteral("<<"), pnDemandNavigation);
    btnPreviousLot->setFixedWidth(36);
    nav->addWidget(btnPreviousLot);
    const QString counter = QStringLiteral("QLabel { background: %1; color: %2; font-weight: bold; border-radius: 4px;"
                                           " padding: 3px 8px; }")
                                .arg(Css(0x696969), Css(0x73D8F9));
    rpPanCurDemand = NewLabel(QStringLiteral("rpPanCurDemand"), QString(), pnDemandNavigation);
    rpPanCurDemand->setStyleSheet(counter);
    rpPanCurDemand->setAlignment(Qt::AlignCenter);
    rpPanCurDemand->setMinimumWidth(70);
    nav->addWidget(rpPanCurDemand);
    btnNextLot = NewListButton(QStringLiteral("btnNextLot"), QStringLiteral(">>"), pnDemandNavigation);
    btnNextLot->setFixedWidth(36);
    nav->addWidget(btnNextLot);
    caption(QStringLiteral("lblNumDemandCaption"), QStringLiteral("Всего заявок"));
    rpPanNumDemand = NewLabel(QStringLiteral("rpPanNumDemand"), QStringLiteral("0"), pnDemandNavigation);
    rpPanNumDemand->setStyleSheet(counter);
    rpPanNumDemand->setAlignment(Qt::AlignCenter);
    rpPanNumDemand->setMinimumWidth(50);
    nav->addWidget(rpPanNumDemand);
    tab->addWidget(pnDemandNavigation, 0, 0);

    // The text filter; the list's resize lays it over columns 1 to 10.
    pnSaleFilter = new QWidget(sheet);
    pnSaleFilter->setObjectName(QStringLiteral("pnSaleFilter"));
    pnSaleFilter->setFixedHeight(40);
    // The strip has no layout. Its label, cells and buttons are placed by sgSaleDemandsResize,
    // because they must line up with the list's columns.
    lblSaleFilter = NewLabel(QStringLiteral("lblSaleFilter"), QStringLiteral("Поиск"), pnSaleFilter);
    lblSaleFilter->setStyleSheet(dark);
    sgSaleFilter = new TSaleFilterRow(pnSaleFilter);
    btnSetFilter = NewListButton(QStringLiteral("btnSetFilter"), QStringLiteral("Применить"), pnSaleFilter);
    btnClearFilter = NewListButton(QStringLiteral("btnClearFilter"), QStringLiteral("Очистить"), pnSaleFilter);
    for (TPanelButton* b : {btnSetFilter, btnClearFilter})
        b->resize(80, 22);
    tab->addWidget(pnSaleFilter, 1, 0, 1, 2);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    tab->addLayout(row, 2, 0);
    sgSaleDemands = new TStringGrid(sheet);
    sgSaleDemands->setObjectName(QStringLiteral("sgSaleDemands"));
    QFont gridFont(QStringLiteral("MS Sans Serif"));
    gridFont.setPixelSize(11);
    gridFont.setBold(true);
    sgSaleDemands->setFont(gridFont);
    sgSaleDemands->setFrameShape(QFrame::NoFrame);
    sgSaleDemands->SetColCount(ColCount);
    sgSaleDemands->SetFixedRows(1);
    sgSaleDemands->SetRowSelect(true);
    sgSaleDemands->SetDefaultRowHeight(18);
    sgSaleDemands->SetColor(0xD4D4D4);
    sgSaleDemands->SetFixedColor(0x696969);
    sgSaleDemands->SetFontColor(0x363636);
    sgSaleDemands->SetTitleFontColor(0x73D8F9);
    const QStringList titles = MainGridTitles().front().second;
    for (int c = 0; c < ColCount; ++c) {
        // value() gives an empty text when the title list is shorter than ColCount, where an index
        // would run past its end.
        sgSaleDemands->SetCells(c, 0, titles.value(c));
        const bool wrapTitle = c >= 4 && c <= 10;
        const bool wrapData = (c >= 2 && c <= 5) || c == 8 || c == 9;
        sgSaleDemands->SetColTextFlags(
            c, Qt::AlignHCenter | Qt::AlignTop | (wrapTitle ? Qt::TextWordWrap : Qt::TextSingleLine),
            wrapData ? Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap : Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine);
    }
    // The stretch gives the list whatever width the side panels leave, so a panel that opens takes
    // its room from the list.
    row->addWidget(sgSaleDemands, 1);
    pnSidePanels = new QWidget(sheet);
    pnSidePanels->setObjectName(QStringLiteral("pnSidePanels"));
    SidePanelsLayout = new QHBoxLayout(pnSidePanels);
    SidePanelsLayout->setContentsMargins(0, 0, 0, 0);
    SidePanelsLayout->setSpacing(0);
    row->addWidget(pnSidePanels);
    // The queue panel comes before the information panel, since BuildInfoPanel registers both with
    // SidePanels. Both calls must come before the events below, which connect the closing buttons
    // RzPanel1 and RzPanel14 made in them.
    BuildCrossPanel();
    BuildInfoPanel();

    // The right column: demand buttons, legend, last update.
    pnDemandButtons = new QWidget(sheet);
    pnDemandButtons->setObjectName(QStringLiteral("pnDemandButtons"));
    pnDemandButtons->setFixedWidth(180);
    auto* col = new QVBoxLayout(pnDemandButtons);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    // The table holds the addresses of the member pointers, so the loop below can create each
    // button and store it in its member. The rows' order is the order of the buttons in the
    // column.
    struct TButton {
        TPanelButton** Button;
        const char* Name;
        const char* Caption;
    };
    const TButton buttons[] = {
        {&btnInfoDemand, "btnInfoDemand", "О заявке"},
        {&btnCrossDemand, "btnCrossDemand", "Очередь встречных заявок"},
        {&btnCompareDemands, "btnCompareDemands", "Сравнить"},
        {&btnSetObserved, "btnSetObserved", "Добавить заявку в наблюдаемые"},
        {&btnEditDemand, "btnEditDemand", "Скорректировать"},
        {&btnAddDemand, "btnAddDemand", "Заявка на продажу"},
        {&btnAddAlterDemand, "btnAddAlterDemand", "Встречная заявка на продажу"},
        {&btnDelLastBuyDemand, "btnDelLastBuyDemand", "Снять последнюю заявку на продажу"},
        {&btnClientsList, "btnClientsList", "Список клиентов"},
    };
    for (const TButton& b : buttons) {
        *b.Button = NewListButton(QLatin1String(b.Name), QString::fromUtf8(b.Caption), pnDemandButtons);
        (*b.Button)->setMinimumHeight(34);
        col->addWidget(*b.Button);
    }
    // These wait for ApplyView to show the ones the role and period allow. The buttons for
    // information, comparison and observing are not touched by it and stay visible.
    for (TPanelButton* b : {btnCrossDemand, btnEditDemand, btnAddDemand, btnAddAlterDemand, btnDelLastBuyDemand,
                            btnClientsList})
        b->hide();
    // Stays disabled until the selection of a row with a time text enables it in period type 2 or
    // 4.
    btnDelLastBuyDemand->setEnabled(false);
    col->addStretch(1);

    // The first three legend rows use the same ImgLstInfo pictures that the list draws in column
    // 0; the fourth has a filled square made on the spot, as it explains a colour.
    auto* legend = new QWidget(pnDemandButtons);
    legend->setObjectName(QStringLiteral("pnLegend"));
    legend->setAutoFillBackground(true);
    QPalette pal = legend->palette();
    pal.setColor(QPalette::Window, BGRToColor(0xC0C0C0));
    legend->setPalette(pal);
    auto* lg = new QGridLayout(legend);
    lg->setContentsMargins(6, 6, 6, 6);
    lg->setHorizontalSpacing(6);
    const QString legendText = QStringLiteral("color: %1; font-weight: bold;").arg(Css(0x404040));
    auto legendRow = [&](int r, const QPixmap& picture, const QString& name, const QString& text) {
        auto* pic = new QLabel(legend);
        pic->setObjectName(name + QStringLiteral("Picture"));
        pic->setPixmap(picture);
        pic->setFixedSize(16, 16);
        QLabel* l = NewLabel(name, text, legend);
        l->setStyleSheet(legendText);
        l->setWordWrap(true);
        lg->addWidget(pic, r, 0, Qt::AlignTop);
        lg->addWidget(l, r, 1);
    };
    QPixmap corrected(16, 16);
    corrected.fill(BGRToColor(0xC04040));
    legendRow(0, ImgLstInfo[4], QStringLiteral("lblLegendCross"), QStringLiteral("- Очередь\nвстречных заявок"));
    legendRow(1, ImgLstInfo[0], QStringLiteral("lblLegendSelf"), QStringLiteral("- Своя заявка на продажу"));
    legendRow(2, ImgLstInfo[2], QStringLiteral("lblLegendOther"), QStringLiteral("- Чужая заявка на продажу"));
    legendRow(3, corrected, QStringLiteral("lblLegendCorrected"), QStringLiteral("- Скорректированная заявка на покупку"));
    col->addWidget(legend);

    QLabel* refresh = NewLabel(QStringLiteral("lblRefreshCaption"), QStringLiteral("Время последнего обновления:"),
                               pnDemandButtons);
    refresh->setStyleSheet(dark);
    refresh->setWordWrap(true);
    col->addWidget(refresh);
    lblRefreshTime = NewLabel(QStringLiteral("lblRefreshTime"), QString(), pnDemandButtons);
    lblRefreshTime->setStyleSheet(dark);
    col->addWidget(lblRefreshTime);
    tab->addWidget(pnDemandButtons, 2, 1);

    // Events.
    sgSaleDemands->OnSelectCell = [this](int ACol, int ARow, bool&, TGridSelectOrigin) {
        // Sent as TSender::Grid so the handler can drop the moves the grid makes while a page is
        // being written; this file's own calls use TSender::Form and are not dropped.
        sgSaleDemandsSelectCell(TSender::Grid, ACol, ARow);
    };
    sgSaleDemands->OnClick = [this] { sgSaleDemandsClick(); };
    sgSaleDemands->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers Shift) { sgSaleDemandsKeyDown(Key, Shift); };
    sgSaleDemands->OnDrawCell = [this](TGridCanvas& Canvas, int ACol, int ARow, const QRect& Rect, TGridDrawState State) {
        sgDrawHeaderDrawCell(Canvas, ACol, ARow, Rect, State);
    };
    sgSaleDemands->OnResize = [this] { sgSaleDemandsResize(); };
    sgSaleDemands->OnDblClick = [this] { btnInfoDemandClick(); };
    connect(btnInfoDemand, &TPanelButton::clicked, this, &TSaleDemandsArea::btnInfoDemandClick);
    // RzPanel14 and RzPanel1 are the ">" buttons in the title bars. They change a panel's width
    // directly and do not go through the toggles of btnInfoDemand and btnCrossDemand.
    connect(RzPanel14, &TPanelButton::clicked, this, &TSaleDemandsArea::RzPanel14Click);
    connect(btnCrossDemand, &TPanelButton::clicked, this, &TSaleDemandsArea::btnCrossDemandClick);
    connect(RzPanel1, &TPanelButton::clicked, this, &TSaleDemandsArea::RzPanel1Click);
    sgSaleFilter->OnKeyDown = [this](int& Key) { sgSaleFilterKeyDown(Key); };
    connect(btnSetFilter, &TPanelButton::clicked, this, &TSaleDemandsArea::btnSetFilterClick);
    connect(btnClearFilter, &TPanelButton::clicked, this, &TSaleDemandsArea::btnClearFilterClick);
    connect(btnNextLot, &TPanelButton::clicked, this, &TSaleDemandsArea::btnNextLotClick);
    connect(btnPreviousLot, &TPanelButton::clicked, this, &TSaleDemandsArea::btnPreviousLotClick);
    connect(cbDemandFilter, &QComboBox::currentIndexChanged, this, &TSaleDemandsArea::cbDemandFilterChange);
    connect(cbCertificateFilter, &QComboBox::currentIndexChanged, this, &TSaleDemandsArea::cbCertificateFilterChange);
    connect(cbDemandsCount, &QComboBox::currentIndexChanged, this, &TSaleDemandsArea::cbDemandsCountChange);
}

// ---------------------------------------------------------------- paging

void TSaleDemandsArea::ShowPaging()
{
    ::ShowPaging(FPaging, {rpPanCurDemand, rpPanNumDemand, btnPreviousLot, btnNextLot});
}

// Resets the position and its display but requests nothing, so the list shows its old rows until
// the next load.
void TSaleDemandsArea::ShowFirstSalePage()
{
    FPaging.FirstPage();
    ShowPaging();
}

// Both flags live in the session. They are dropped whenever the list moves on to other rows, since
// they speak of entries made for the demand that was selected.
void TSaleDemandsArea::ClearEntryFlags()
{
    FSession.BuyDemandChanged = false;
    FSession.EditDemandChanged = false;
}

void TSaleDemandsArea::btnNextLotClick()
{
    // False means there is no further page, and then neither a request is sent nor a flag touched.
    if (!FPaging.Next())
        return;
    ShowPaging();
    GetSaleDemands(true);
    // Cleared after the load, so the reselection inside GetSaleDemands still runs with
    // BuyDemandChanged as it was before the page turn. The filter buttons do it the other way
    // round and clear first.
    ClearEntryFlags();
}

void TSaleDemandsArea::btnPreviousLotClick()
{
    if (!FPaging.Previous())
        return;
    ShowPaging();
    GetSaleDemands(true);
    ClearEntryFlags();
}

void TSaleDemandsArea::cbDemandsCountChange()
{
    // The new size must be in FPaging before the counters are shown and the request is built,
    // because both read it from there.
    FPaging.SetPageSize(Paging::PageSizeFromText(cbDemandsCount->currentText()));
    ShowPaging();
    GetSaleDemands(true);
}

// The key, the current row and the row count decide whether the page turns. The turn itself goes
// through the button handlers, so the keyboard gets the same stop at the first and last page and
// the same clearing of the flags.
void TSaleDemandsArea::sgSaleDemandsKeyDown(int& Key, Qt::KeyboardModifiers)
{
    switch (Paging::KeyTurn(Key, sgSaleDemands->Row(), sgSaleDemands->RowCount())) {
    case Paging::TKeyTurn::Next: btnNextLotClick(); break;
    case Paging::TKeyTurn::Previous: btnPreviousLotClick(); break;
    case Paging::TKeyTurn::None: break;
    }
}

// ---------------------------------------------------------------- filters

int TSaleDemandsArea::FilterKindId() const
{
    // An empty combo has no current data; kind 0 is then sent, which also happens before
    // FillDemandFilter has run.
    const QVariant id = cbDemandFilter->currentData();
    return id.isValid() ? id.toInt() : 0;
}

void TSaleDemandsArea::FillDemandFilter(int role, int periodType)
{
    // Choosing an item here loads nothing.
    const QSignalBlocker block(cbDemandFilter);
    cbDemandFilter->clear();
    const TFilterKinds kinds = FilterKinds(role, periodType, FSession.TraderSide);
    for (const TFilterKind& k : kinds.Items)
        cbDemandFilter->addItem(k.Text, k.Id);
    // Must follow the adding of the items. If the chosen text is not among them, findText gives
    // -1, nothing is selected and FilterKindId falls back to 0.
    cbDemandFilter->setCurrentIndex(cbDemandFilter->findText(kinds.Chosen));
}

// Empties the editors alone. The values used for requests stay until btnSetFilterClick copies the
// cells again.
void TSaleDemandsArea::ClearFilterRow()
{
    for (int c = 0; c < FilterCount; ++c)
        sgSaleFilter->SetCells(c, QString());
}

// Takes the typed texts over into SaleFilterValues and reloads. Requests read that copy and not
// the editors, so a text typed but not yet applied does not slip into a page turn or a refresh.
void TSaleDemandsArea::btnSetFilterClick()
{
    for (int c = 0; c < FilterCount; ++c)
        SaleFilterValues[c] = sgSaleFilter->Cells(c);
    sgSaleDemands->setFocus();
    ClearEntryFlags();
    GetSaleDemands(true);
}

void TSaleDemandsArea::btnClearFilterClick()
{
    ClearFilterRow();
    // Applying the emptied cells is what clears the stored values and reloads the list; without
    // this call the old filter would still hold.
    btnSetFilterClick();
    sgSaleDemands->setFocus();
    ClearEntryFlags();
}

void TSaleDemandsArea::sgSaleFilterKeyDown(int& Key)
{
    // Qt reports the main Enter key as Key_Return and the one on the number pad as Key_Enter, so
    // both are accepted.
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return;
    // Tells TSaleFilterRow::eventFilter to swallow the press, so the editor does not handle Enter
    // as well.
    Key = 0;
    ClearEntryFlags();
    btnSetFilterClick();
}

// Shared by both filter combos. A new kind makes the old page position and text filter
// meaningless, so both are reset, and this must happen before btnSetFilterClick, whose request
// reads them. The view is set last, on the reloaded list.
void TSaleDemandsArea::ApplyFilterKindChange()
{
    FPaging.FirstPage();
    ShowPaging();
    ClearFilterRow();
    btnSetFilterClick();
    FHost.SetViewByRolePeriod(FSession.UserRole, FSession.CurPeriodType, false);
}

void TSaleDemandsArea::cbDemandFilterChange()
{
    ApplyFilterKindChange();
}

void TSaleDemandsArea::cbCertificateFilterChange()
{
    ApplyFilterKindChange();
}

// ---------------------------------------------------------------- loading

void TSaleDemandsArea::GetSaleDemands(bool bUpdate)
{
    // Gathers the whole state of the list into one request: section, session, applied text filter,
    // kind, certificate and page. LoadPage sends it and ends in one of the two callbacks,
    // EmptyList or ApplyPage.
    TRequest rq;
    rq.SectionId = FSession.SectionId;
    rq.SessionId = FSession.SessionId;
    rq.FilterValues = SaleFilterValues;
    rq.FilterKind = FilterKindId();
    // A combo without a choice has index -1, which is sent as 0, the entry "Все".
    rq.Certificate = std::max(0, cbCertificateFilter->currentIndex());
    // bUpdate is just the caller's wish. FUpdate decides whether changes alone may be asked for;
    // it is told of a cleared list in ClearDemandsGrid and of a successful load below.
    rq.Update = FUpdate.Ask(bUpdate);
    rq.FirstRow = FPaging.RequestFirst();
    rq.PageSize = FPaging.RequestCount();
    // The corrected kind has its own service call, but it takes the same request and its answer is
    // read by the same ApplyPage.
    if (ListLoad::LoadPage(
            FHost, rq.FilterKind == KindCorrected ? &IENGL_SERV::GetCorrectedDemands : &IENGL_SERV::GetSaleDemands,
            BuildRequest(rq), rq.PageSize, [this](const ListLoad::TListPage&) { EmptyList(); },
            [this](const ListLoad::TListPage& page) {
                ApplyPage(page.Response, page.AllCount, page.FindCount, page.Asked);
            }))
        FUpdate.Loaded();
}

// The cells, the row's object and the mark in SaleDemandRows are blanked together; if one were
// left out, a row that looks empty could still lead to the demand it held before.
void TSaleDemandsArea::WriteBlankRow(int row)
{
    sgSaleDemands->ClearRow(row);
    sgSaleDemands->SetObjects(0, row, -1);
    SaleDemandRows.Reset(row);
}

// Brings the tab in line with an answer: refresh time, buttons, counters, rows and then the
// selection. The counters are set before the rows are read, so they follow the answer's total even
// when the page itself has no rows.
void TSaleDemandsArea::ApplyPage(const QString& response, int allCount, int findCount, int asked)
{
    lblRefreshTime->setText(FHost.ExchangeTimeText());
    // Undoes what EmptyList disabled, apart from the buttons for adding and editing; those depend
    // on the selected row and are set by sgSaleDemandsSelectCell.
    for (TPanelButton* b : {btnInfoDemand, btnCrossDemand, btnCompareDemands, btnSetObserved})
        b->setEnabled(true);
    FPaging.SetTotal(allCount);
    ShowPaging();

    const QList<TPageRow> rows = ReadPage(response, findCount, asked);
    if (rows.isEmpty()) {
        // The old selection stays for the next page that holds it.
        ClearDemandsGrid();
        return;
    }
    // A row keeps its trading mark from its last detail load.
    ListLoad::WritePage(*sgSaleDemands, SaleDemandRows, SaleDemandsFilling, rows, SelectedDemandId,
                        [this](int r, const TPageRow& page) -> std::optional<TSaleDemandRow> {
                            if (page.Skipped)
                                return std::nullopt;
                            // The mark read from the answer replaces the row's old one, and the
                            // trading flag is carried over because a detail load sets it, not the
                            // page.
                            TSaleDemandRow mark = page.Mark;
                            mark.bTrading = SaleDemandRows[r].bTrading;
                            return mark;
                        });
    // Row 0 is the title, so a selection needs at least row 1.
    if (sgSaleDemands->Row() >= 1) {
        // After a reload the same demand is usually current again. Without the flag the selection
        // would see the id unchanged, say 17, and return early, leaving the open panel and the
        // buttons with the old data.
        FDemandDrawing = true;
        sgSaleDemandsSelectCell(TSender::Form, 1, sgSaleDemands->Row());
    }
}

// Leaves the title and one blank row. SelectedDemandId is kept on purpose, so a later page that
// holds the demand can select it again.
void TSaleDemandsArea::ClearDemandsGrid()
{
    // Held to the end of the method, so the moves the grid makes while it shrinks are taken as the
    // list's own and select nothing.
    const TFillScope filling(SaleDemandsFilling, *sgSaleDemands);
    // With no rows left, an answer holding changes alone would have nothing to apply to, so
    // FUpdate has to know.
    FUpdate.Emptied();
    SaleDemandRows.Resize(0);
    sgSaleDemands->SetRowCount(2);
    WriteBlankRow(1);
}

// Goes further than the empty page in ApplyPage, which clears the grid alone: here the paging and
// the current lot are reset too, the buttons that need a row are disabled and the open side panel
// is closed.
void TSaleDemandsArea::EmptyList()
{
    FPaging.Empty();
    ShowPaging();
    FHost.ClearCurLot();
    ClearDemandsGrid();
    for (TPanelButton* b : {btnCompareDemands, btnInfoDemand, btnCrossDemand, btnAddDemand, btnAddAlterDemand,
                            btnEditDemand, btnSetObserved})
        b->setEnabled(false);
    SidePanels.CloseOpenPanel();
}

// ---------------------------------------------------------------- selection

void TSaleDemandsArea::sgSaleDemandsClick()
{
    // A click that comes while the list writes a page is not the user's, so it must not drop the
    // mark of an unsaved entry.
    if (!SaleDemandsFilling)
        FSession.BuyDemandChanged = false;
}

// Passes three gates before it loads: a move of the list's own, an unchanged id without
// FDemandDrawing, and a row without a demand. To force a reload, callers set FDemandDrawing first
// and call this with TSender::Form.
void TSaleDemandsArea::sgSaleDemandsSelectCell(TSender Sender, int, int ARow)
{
    if (Sender == TSender::Grid) {
        if (!SaleDemandsFilling)
            FSession.BuyDemandChanged = false;
        FSession.EditDemandChanged = false;
        // A move of the list's own while it writes a page selects nothing: the rows still
        // carry the old page's marks, and the reselection by id follows.
        if (SaleDemandsFilling)
            return;
    }
    const TSaleDemandRow& mark = SaleDemandRows[ARow];
    // Moving along the columns of one row ends here, so it costs no request.
    if (!FDemandDrawing && mark.iDemand == SelectedDemandId)
        return;
    // The flag serves one selection. LoadSelectedDemand passes it on to LoadRecord, so a failed
    // load can raise it again.
    FDemandDrawing = false;
    // Stored before the check below, so choosing a row without a demand also gives up the old id
    // and does not leave the panels' buttons acting on it.
    SelectedDemandId = mark.iDemand;
    if (SelectedDemandId <= 0)
        return;

    btnSetObserved->SetCaption(mark.bObserved ? QStringLiteral("Убрать заявку из наблюдаемых")
                                              : QStringLiteral("Добавить заявку в наблюдаемые"));
    const bool running = FSession.CurPeriodState == 3;
    const bool own = mark.bSelfDemand;
    // Which buttons depend on the row changes with the period type. In type 1 the user's own
    // demand can be corrected; in types 2 and 4 a sale demand can be added against a demand that
    // is not the user's own. Both need the running state.
    switch (FSession.CurPeriodType) {
    case 1:
        btnEditDemand->setEnabled(own && running);
        break;
    case 2:
    case 4:
        btnAddDemand->setEnabled(!own && running);
        btnAddAlterDemand->setEnabled(!own && running);
        // The time cell must hold a text as well: with an empty cell the button stays off even in
        // a running period.
        btnDelLastBuyDemand->setEnabled(!sgSaleDemands->Cells(TimeCol, ARow).isEmpty() && running);
        break;
    default:
        break;
    }
    LoadSelectedDemand(ARow);
}

// Fills the one panel that is open. The queue comes first and returns, as it has its own request;
// the others share one record, taken in the order information, edit, buy, compare.
void TSaleDemandsArea::LoadSelectedDemand(int ARow)
{
    if (SidePanels.IsOpen(sbPanelCrossDemand)) {
        if (Detail.GetCrossDemandsList)
            Detail.GetCrossDemandsList(SelectedDemandId);
        return;
    }
    const bool info = SidePanels.IsOpen(sbPanelInfoDemand);
    const bool edit = SidePanels.IsOpen(Detail.sbPanelEditDemand);
    const bool buy = SidePanels.IsOpen(Detail.sbPanelBuyDemand);
    const bool compare = SidePanels.IsOpen(Detail.sbPanCompareDemands);
    // With no panel open nothing is requested, so moving through the list stays cheap. The panel's
    // button selects the row again when it opens and so loads what was skipped here.
    if (!info && !edit && !buy && !compare)
        return;

    // The poll waits while the record loads and fills its panel; a stop that comes meanwhile
    // stays. A failed load leaves the row to try again at its next selection.
    const TPollHold hold(FSession);
    QString response;
    TRecordFields record;
    if (!ListLoad::LoadRecord(FHost, &IENGL_SERV::GetRootDemandInfo,
                              DetailRequest(FSession.SectionId, FSession.SessionId, SelectedDemandId), response, record,
                              &FDemandDrawing))
        return;
    // Must be set before the panels are filled: FillInfoPanel reads the first entry from this
    // shared list, and the goods grid holds a pointer to it.
    FHost.ReferenceLists().FGoodCuttingDetail = RootGoods::GoodCuttingDetail(record);
    if (info)
        FillInfoPanel(record, ARow);
    else if (edit) {
        if (Detail.FillEditPanel)
            Detail.FillEditPanel(record, response, ARow);
    } else if (buy) {
        // The question whether the buy panel is due needs the loaded record, so it can't be asked
        // before the request. With no BuyPanelDue link set, the panel is filled each time.
        if (Detail.FillBuyPanel && (!Detail.BuyPanelDue || Detail.BuyPanelDue(record)))
            Detail.FillBuyPanel(record, response, ARow);
    } else if (compare && Detail.FillComparePanel) {
        Detail.FillComparePanel(record, response, ARow);
    }
}

// ---------------------------------------------------------------- the information panel

namespace {

QPlainTextEdit* NewMemo(const QString& name, QWidget* parent)
{
    return MainWidgets::NewFlatMemo(name, Css(0xD4D4D4), true, parent);
}

// A side panel's title bar, 22 pixels high, with ">" that closes the panel.
QWidget* NewTitleBar(const QString& name, const QString& title, TPanelButton*& close, const QString& closeName,
                     QWidget* parent)
{
    const DetailPanels::TTitleBar bar =
        DetailPanels::NewTitleBar(name, name + QStringLiteral("Caption"), title, 2, parent, 0);
    bar.Bar->setFixedHeight(22);
    bar.Layout->addWidget(bar.Caption, 1);
    // The button is returned through the reference parameter, so the panel's member is set here
    // and can be connected by the caller afterwards.
    close = NewListButton(closeName, QStringLiteral(">"), bar.Bar);
    close->setFixedSize(22, 18);
    close->setMinimumHeight(18);
    bar.Layout->addWidget(close);
    return bar.Bar;
}

} // namespace

// Makes the frame of the queue: a scrolling panel with its title bar. The queue's grid and detail
// go into CrossDemandLayout from outside, below the title bar. The panel is registered later, in
// BuildInfoPanel.
void TSaleDemandsArea::BuildCrossPanel()
{
    // The queue scrolls inside the tab, as the information does: its grid, detail and goods
    // are taller than the tab on a screen of 800 pixels.
    QScrollArea* scroll = MainWidgets::NewScrollArea(QStringLiteral("sbPanelCrossDemand"), pnSidePanels);
    sbPanelCrossDemand = scroll;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("pnCrossDemandContent"));
    CrossDemandLayout = new QVBoxLayout(content);
    CrossDemandLayout->setContentsMargins(0, 0, 0, 0);
    CrossDemandLayout->setSpacing(0);
    CrossDemandLayout->addWidget(NewTitleBar(QStringLiteral("pnCrossDemandTitle"), QStringLiteral("Встречные заявки"),
                                             RzPanel1, QStringLiteral("RzPanel1"), content));
    scroll->setWidget(content);
    SidePanelsLayout->addWidget(sbPanelCrossDemand);
}

void TSaleDemandsArea::BuildClientsPanel()
{
    sbPanClientsList = new QWidget(pnSidePanels);
    sbPanClientsList->setObjectName(QStringLiteral("sbPanClientsList"));
    auto* v = new QVBoxLayout(sbPanClientsList);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    v->addWidget(NewTitleBar(QStringLiteral("pnClientsListTitle"), QStringLiteral("Список клиентов"), RzPanel4,
                             QStringLiteral("RzPanel4"), sbPanClientsList));
    // The start-up fills the list with the clients' names; it reaches to 20 pixels from the
    // panel's edge.
    lbClientsList = new QListWidget(sbPanClientsList);
    lbClientsList->setObjectName(QStringLiteral("lbClientsList"));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 0, 20, 4);
    row->addWidget(lbClientsList);
    v->addLayout(row, 1);
    SidePanelsLayout->addWidget(sbPanClientsList);
    // SidePanels gets the button's own toggle as the callback, so closing from there runs the same
    // steps as a click.
    SidePanels.Register(sbPanClientsList, [this] { btnClientsListClick(); });
    connect(btnClientsList, &TPanelButton::clicked, this, &TSaleDemandsArea::btnClientsListClick);
    connect(RzPanel4, &TPanelButton::clicked, this, &TSaleDemandsArea::RzPanel4Click);
}

// Both captions go back to their closed form in either branch, since neither the information nor
// the comparison is the panel being shown after this click.
void TSaleDemandsArea::btnClientsListClick()
{
    btnInfoDemand->SetCaption(QStringLiteral("О заявке"));
    btnCompareDemands->SetCaption(QStringLiteral("Сравнить"));
    if (SidePanels.IsOpen(sbPanClientsList)) {
        SidePanels.CloseAll();
        return;
    }
    SidePanels.Open(sbPanClientsList, ListWidthPercent(69));
}

// Takes the panel's width away without touching the other buttons' captions, which
// btnClientsListClick has already reset.
void TSaleDemandsArea::RzPanel4Click()
{
    SidePanels.SetWidth(sbPanClientsList, 0);
}

// Builds the header by fixed positions, then the goods grid, the detail memo and the totals in a
// layout. Captions and values of the header are separate widgets with different parents, so their
// tops must be kept in step by hand.
void TSaleDemandsArea::BuildInfoPanel()
{
    sbPanelInfoDemand = MainWidgets::NewScrollArea(QStringLiteral("sbPanelInfoDemand"), pnSidePanels);
    QWidget* content = MainWidgets::NewFilledWidget(QStringLiteral("pnInfoDemandContent"), 0xB0B0B0);
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 4);
    v->setSpacing(4);

    // The header: rows of 20 pixels; a value stands 22 pixels lower in the panel than its
    // caption in the column, which starts below the 22-pixel title bar.
    panAboutDemand = new QWidget(content);
    panAboutDemand->setObjectName(QStringLiteral("panAboutDemand"));
    // Holds the rows exactly: six of 20 pixels from 4 reach 124, four memos of 56 reach 348. The
    // last memo starts at 292 + 22 = 314 and ends at 366, 4 pixels above the edge. A further row
    // needs a greater height.
    panAboutDemand->setFixedHeight(370);
    QWidget* title = NewTitleBar(QStringLiteral("pnInfoDemandTitle"), QStringLiteral("Информация по заявке"), RzPanel14,
                                 QStringLiteral("RzPanel14"), panAboutDemand);
    title->setGeometry(0, 0, 100, 22);
    new TFollowWidth(title, 0);
    pnFieldsInfo = new QWidget(panAboutDemand);
    pnFieldsInfo->setObjectName(QStringLiteral("pnFieldsInfo"));
    // Far taller than the panel, which clips it, so the darker column reaches the bottom whatever
    // height the panel gets.
    pnFieldsInfo->setGeometry(0, 22, 150, 4000);
    pnFieldsInfo->setAutoFillBackground(true);
    QPalette column = pnFieldsInfo->palette();
    column.setColor(QPalette::Window, BGRToColor(0x909090));
    pnFieldsInfo->setPalette(column);

    const QString captionLook = QStringLiteral("color: white; font-weight: bold;");
    const QString valueLook = QStringLiteral("color: %1; font-weight: bold;").arg(Css(0x363636));
    auto caption = [&](QWidget* parent, const QString& name, const QString& text, int top) {
        QLabel* l = NewLabel(name, text, parent);
        l->setStyleSheet(captionLook);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // 145 pixels in a column of 150: the right-aligned caption ends 5 pixels before the
        // column's edge, and the values start 5 pixels after it, at 155.
        l->setGeometry(0, top, 145, 18);
        return l;
    };
    auto value = [&](const QString& name, int top) {
        QLabel* l = NewLabel(name, QString(), panAboutDemand);
        l->setStyleSheet(valueLook);
        l->setGeometry(155, top, 100, 18);
        // The width of 100 is a start value; the follower stretches the label to 5 pixels from the
        // panel's edge. In a panel 400 wide that gives 400 - 155 - 5 = 240.
        new TFollowWidth(l, 5);
        return l;
    };
    struct TRow {
        QLabel** Value;
        const char* Name;
        const char* Caption;
    };
    const TRow rows[] = {
        {&lblInfoNumLot, "NumLot", "Лот №"},        {&lblInfoLotValue, "LotValue", "Объем"},
        {&lblInfoAct, "Act", "Ставка НДС"},         {&lblInfoValuta, "Valuta", "Валюта"},
        {&lblInfoPriceStep, "PriceStep", "Шаг цены"}, {&lblInfoCertificate, "Certificate", "Сертификат"},
    };
    int y = 4;
    for (const TRow& r : rows) {
        // The first caption stands at 4 in the column, which itself starts at 22, so its value
        // goes to 26 in the panel and both are level. The object names are put together from one
        // stem, as lblFieldInfoNumLot and lblInfoNumLot.
        caption(pnFieldsInfo, QStringLiteral("lblFieldInfo") + QLatin1String(r.Name), QString::fromUtf8(r.Caption), y);
        *r.Value = value(QStringLiteral("lblInfo") + QLatin1String(r.Name), y + 22);
        y += 20;
    }
    struct TMemoRow {
        QPlainTextEdit** Memo;
        const char* Name;
        const char* Field;
        const char* Caption;
    };
    const TMemoRow memos[] = {
        {&meInfoLocation, "meInfoLocation", "Location", "Место выполнения работ"},
        {&meInfoDeliveryPeriod, "meInfoDeliveryPeriod", "DeliveryPeriod", "Срок выполнения услуг"},
        {&meInfoPayCondition, "meInfoPayCondition", "PayCondition", "Условия оплаты"},
        {&meInfoAddInfo, "meInfoAddInfo", "AddInfo", "Доп. информация"},
    };
    for (const TMemoRow& m : memos) {
        QLabel* c = caption(pnFieldsInfo, QStringLiteral("lblFieldInfo") + QLatin1String(m.Field),
                            QString::fromUtf8(m.Caption), y + 2);
        c->setWordWrap(true);
        // Twice the usual 18 pixels, so that a wrapped caption such as "Место выполнения работ"
        // has room for two lines beside its memo of 52.
        c->resize(c->width(), 36);
        *m.Memo = NewMemo(QLatin1String(m.Name), panAboutDemand);
        (*m.Memo)->setGeometry(155, y + 22, 100, 52);
        y += 56;
    }
    FitCaptionColumn(pnFieldsInfo, panAboutDemand);
    v->addWidget(panAboutDemand);

    sgRootGoods = new TRootGoodsGrid(TGoodsGridKind::RootGoods, content);
    sgRootGoods->setMinimumHeight(150);
    // The grid has no memo to write to until mInfoGoodCuttingDetail is made a few lines below.
    sgRootGoods->SetDetailMemo(nullptr, nullptr);
    v->addWidget(sgRootGoods);
    mInfoGoodCuttingDetail = NewMemo(QStringLiteral("mInfoGoodCuttingDetail"), content);
    mInfoGoodCuttingDetail->setFixedHeight(48);
    v->addWidget(mInfoGoodCuttingDetail);
    // The grid keeps the address of the shared list. LoadSelectedDemand assigns new content to
    // that same list, so the pointer holds across loads.
    sgRootGoods->SetDetailMemo(mInfoGoodCuttingDetail, &FHost.ReferenceLists().FGoodCuttingDetail);

    auto* totals = new QWidget(content);
    totals->setObjectName(QStringLiteral("pnInfoTotals"));
    auto* g = new QGridLayout(totals);
    g->setContentsMargins(0, 0, 6, 0);
    g->setVerticalSpacing(2);
    struct TTotal {
        QLabel** Value;
        const char* Name;
        const char* Caption;
    };
    const TTotal sums[] = {
        {&lblInfoStartPrice, "StartPrice", "Стартовая стоимость"},
        {&lblInfoCurPrice, "CurPrice", "Текущая стоимость"},
        {&lblInfoSumAct, "SumAct", "Сумма НДС"},
        {&lblInfoCost, "Cost", "Стоимость (с уч. НДС)"},
    };
    int r = 0;
    for (const TTotal& t : sums) {
        QLabel* c = NewLabel(QStringLiteral("lblFieldInfo") + QLatin1String(t.Name), QString::fromUtf8(t.Caption), totals);
        c->setStyleSheet(captionLook);
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Wider when a bold caption needs it ("Стоимость (с уч. НДС)").
        c->setMinimumWidth(145);
        *t.Value = NewLabel(QStringLiteral("lblInfo") + QLatin1String(t.Name), QString(), totals);
        (*t.Value)->setStyleSheet(valueLook);
        g->addWidget(c, r, 0);
        g->addWidget(*t.Value, r, 1);
        ++r;
    }
    g->setColumnStretch(1, 1);
    v->addWidget(totals);
    v->addStretch(1);
    sbPanelInfoDemand->setWidget(content);
    SidePanelsLayout->addWidget(sbPanelInfoDemand);

    // Opened and closed by their buttons, so their captions follow.
    SidePanels.Register(sbPanelInfoDemand, [this] { btnInfoDemandClick(); });
    // The queue panel was made in BuildCrossPanel, which has to run before this method.
    SidePanels.Register(sbPanelCrossDemand, [this] { btnCrossDemandClick(); });
}

// Shows a loaded record for row ARow. The goods must be in the grid before the totals, because
// these are summed from the grid's columns and not read from the record.
void TSaleDemandsArea::FillInfoPanel(const TRecordFields& rec, int ARow)
{
    const QString currency = rec.Field(u"VALUTA");
    const QString act = rec.Field(u"ACT");
    MainWidgets::FillLotControls({lblInfoNumLot, lblInfoLotValue, lblInfoAct, lblInfoValuta, lblInfoCertificate,
                                   meInfoLocation, meInfoDeliveryPeriod, meInfoPayCondition, meInfoAddInfo},
                                  rec);
    // With no PriceStepText link the label shows just the percent sign.
    lblInfoPriceStep->setText((Detail.PriceStepText ? Detail.PriceStepText() : QString()) + u'%');

    const TSaleDemandRow& mark = SaleDemandRows[ARow];
    // Worked out once from the row's mark and the user's role and used for both the filling and
    // the column widths, so the two agree on whether the minimum price is shown.
    const bool showMinPrice = ::ShowsMinPrice(mark, FSession.UserRole);
    sgRootGoods->FillGoods(rec, showMinPrice);
    const QStringList& detail = FHost.ReferenceLists().FGoodCuttingDetail;
    mInfoGoodCuttingDetail->setPlainText(detail.isEmpty() ? QString() : detail.first());

    // Needed just as the output of TryStrToFloat, which tests whether the rate is a number. A rate
    // of "20" shows the VAT sum; a text that is no number shows a dash.
    double number = 0;
    lblInfoStartPrice->setText(FormatMoney(currency, sgRootGoods->SumGoodsColumn(6, currency)));
    lblInfoCurPrice->setText(FormatMoney(currency, sgRootGoods->SumGoodsColumn(7, currency)));
    lblInfoSumAct->setText(TryStrToFloat(act, number) ? FormatMoney(currency, sgRootGoods->SumGoodsColumn(9, currency))
                                                      : QStringLiteral("-"));
    lblInfoCost->setText(FormatMoney(currency, sgRootGoods->SumGoodsColumn(10, currency)));

    // Follows the filling, so the columns are sized with the goods of this record in place.
    sgRootGoods->ResizeRootGoodsColumns(showMinPrice);
    ShowGroupFields(FHost.ReferenceLists().FCuttingFields, rec, 0, panAboutDemand, pnFieldsInfo);
}

// ---------------------------------------------------------------- the panel buttons

int TSaleDemandsArea::ListWidthPercent(int percent) const
{
    // The base is the strip above the list, which spans the list and the side panels together, so
    // it does not shrink when a panel opens. Whole-number division drops the rest: 70 percent of
    // 905 is 633.
    return pnDemandNavigation->width() * percent / 100;
}

// Opens or closes the information panel and keeps the button's caption in step. On opening, the
// order is panel, memo widths, then selection, since the load needs the panel to be open.
void TSaleDemandsArea::btnInfoDemandClick()
{
    FSession.BuyDemandChanged = false;
    btnCompareDemands->SetCaption(QStringLiteral("Сравнить"));
    if (SidePanels.IsOpen(sbPanelInfoDemand)) {
        SidePanels.CloseAll();
        btnInfoDemand->SetCaption(QStringLiteral("О заявке"));
        return;
    }
    SidePanels.Open(sbPanelInfoDemand, ListWidthPercent(70));
    const int width = SidePanels.Width(sbPanelInfoDemand);
    // The memos have no TFollowWidth as the labels do, so they get their width here: a panel of
    // 700 gives 700 - 155 - 20 = 525. The limit of 0 covers a panel narrower than that.
    for (QPlainTextEdit* m : {meInfoAddInfo, meInfoLocation, meInfoDeliveryPeriod, meInfoPayCondition})
        m->resize(std::max(0, width - m->x() - 20), m->height());
    btnInfoDemand->SetCaption(QStringLiteral("О заявке / Скрыть"));
    FDemandDrawing = true;
    sgSaleDemandsSelectCell(TSender::Form, sgSaleDemands->Col(), sgSaleDemands->Row());
}

// Changes the width and the caption but selects nothing, so unlike btnInfoDemandClick it sends no
// request.
void TSaleDemandsArea::RzPanel14Click()
{
    if (SidePanels.IsOpen(sbPanelInfoDemand)) {
        SidePanels.SetWidth(sbPanelInfoDemand, 0);
        btnInfoDemand->SetCaption(QStringLiteral("О заявке"));
    } else {
        SidePanels.SetWidth(sbPanelInfoDemand, ListWidthPercent(50));
        btnInfoDemand->SetCaption(QStringLiteral("О заявке / Скрыть"));
    }
}

// Both captions are reset because the queue takes the place of those panels. With the queue open,
// the selection at the end leads LoadSelectedDemand to GetCrossDemandsList instead of the demand's
// record.
void TSaleDemandsArea::btnCrossDemandClick()
{
    btnInfoDemand->SetCaption(QStringLiteral("О заявке"));
    btnCompareDemands->SetCaption(QStringLiteral("Сравнить"));
    if (SidePanels.IsOpen(sbPanelCrossDemand)) {
        SidePanels.CloseAll();
        return;
    }
    SidePanels.Open(sbPanelCrossDemand, ListWidthPercent(70));
    FDemandDrawing = true;
    sgSaleDemandsSelectCell(TSender::Form, sgSaleDemands->Col(), sgSaleDemands->Row());
    // Called after the selection, so the queue's list has been asked for before the link acts on
    // it.
    if (Detail.CrossDemandsShown)
        Detail.CrossDemandsShown();
}

void TSaleDemandsArea::RzPanel1Click()
{
    SidePanels.SetWidth(sbPanelCrossDemand, SidePanels.IsOpen(sbPanelCrossDemand) ? 0 : ListWidthPercent(50));
}

// ---------------------------------------------------------------- view and clock

void TSaleDemandsArea::ApplyView(const TViewState& view)
{
    // Closing comes before the buttons are shown or hidden, and the captions are reset with it, so
    // no button still offers to hide a panel that is gone.
    if (view.CloseSidePanels) {
        btnInfoDemand->SetCaption(QStringLiteral("О заявке"));
        btnCompareDemands->SetCaption(QStringLiteral("Сравнить"));
        SidePanels.CloseAll();
    }
    // An already filled combo is left alone, which keeps the user's choice when the view is
    // applied again; ApplyFilterKindChange itself asks for the view after each choice.
    if (view.FillFilters && cbDemandFilter->count() == 0)
        FillDemandFilter(FSession.UserRole, FSession.CurPeriodType);
    btnDelLastBuyDemand->setVisible(view.btnDelLastBuyDemandVisible);
    // Off after each change of view, even when visible; the next selection of a fitting row turns
    // it on.
    btnDelLastBuyDemand->setEnabled(false);
    btnCrossDemand->setVisible(view.btnCrossDemandVisible);
    btnEditDemand->setVisible(view.btnEditDemandVisible);
    btnAddDemand->setVisible(view.btnAddDemandVisible);
    btnAddAlterDemand->setVisible(view.btnAddAlterDemandVisible);
    btnClientsList->setVisible(view.btnClientsListVisible);
}

// Moves the remaining times on by one step. The text in the cell is itself the state of the clock:
// it is read, counted down and written back, until a new page brings fresh times. Rows without a
// time are passed over.
void TSaleDemandsArea::CountDownLots()
{
    // Cell by cell, outside an update scope: each changed time repaints its own cell, where
    // the end of a scope would repaint the whole list every second.
    for (int r = 1; r < sgSaleDemands->RowCount(); ++r) {
        const QString t = sgSaleDemands->Cells(TimeCol, r);
        if (!t.isEmpty())
            sgSaleDemands->SetCells(TimeCol, r, CountDown(t));
    }
}

// Gives false, with the three results left as they were, when the current row is the title or past
// the end. The blank row of an empty list does count and gives empty texts.
bool TSaleDemandsArea::SelectedLot(QString& lot, QString& time, bool& ownPurchase) const
{
    const int r = sgSaleDemands->Row();
    if (r < 1 || r >= sgSaleDemands->RowCount())
        return false;
    lot = sgSaleDemands->Cells(1, r);
    time = sgSaleDemands->Cells(TimeCol, r);
    const TSaleDemandRow& m = SaleDemandRows[r];
    ownPurchase = m.iDemand != -1 && m.bSelfBuying;
    return true;
}

// ---------------------------------------------------------------- drawing and sizing

void TSaleDemandsArea::sgDrawHeaderDrawCell(TGridCanvas& Canvas, int ACol, int ARow, const QRect& Rect,
                                            TGridDrawState State)
{
    // The mark belongs to the row, so each cell of it gets the same colours. The title is drawn
    // with the grid's own.
    const TSaleDemandRow& mark = SaleDemandRows[ARow];
    if (!State.Fixed) {
        const TRowLook look = RowLook(mark, State.Selected, {Canvas.FontColor(), Canvas.BrushColor()});
        // Has to come before DefaultDrawCell, which paints with the colours then set on the
        // canvas.
        Canvas.SetFontColor(look.Font);
        Canvas.SetBrushColor(look.Brush);
    }
    sgSaleDemands->DefaultDrawCell(Canvas, ACol, ARow, Rect, State);
    if (State.Fixed || ACol != 0)
        return;
    // A negative number means the row has no picture; any other is an index into ImgLstInfo. A
    // picture that could not be loaded is skipped as well.
    const int icon = int(RowIcon(mark));
    if (icon < 0 || ImgLstInfo[icon].isNull())
        return;
    // Centres the 16-pixel picture: a cell 22 wide puts it 3 pixels in, a row 18 high 1 pixel
    // down. Dividing by 2.0 keeps the half pixel of odd sizes for RoundEven to settle.
    Canvas.Draw(Rect.x() + RoundEven((Rect.width() - 16) / 2.0), Rect.y() + RoundEven((Rect.height() - 16) / 2.0),
                ImgLstInfo[icon]);
}

// Sets the column widths first and then lays the filter over them, as each position in the filter
// strip follows from those widths.
void TSaleDemandsArea::sgSaleDemandsResize()
{
    TStringGrid& g = *sgSaleDemands;
    const auto widths = ColumnWidths(g.width(), g.ClientWidth(), g.fontMetrics().horizontalAdvance(QStringLiteral("234")));
    for (int c = 0; c < ColCount; ++c)
        g.SetColWidths(c, widths[size_t(c)]);

    // The filter row over columns 1 to 10, its buttons after it.
    const int left = g.mapTo(pnSaleFilter->parentWidget(), QPoint(0, 0)).x() - pnSaleFilter->x() + widths[0] + 4;
    int width = ColCount - 1 - 4;
    for (int c = 1; c <= 10; ++c)
        width += widths[size_t(c)];
    std::array<int, FilterCount> cells{};
    // Gives back the 4 pixels by which the filter row starts inside column 1: a column of 50 makes
    // a cell of 46, and the cells after it stay in step with their columns.
    cells[0] = widths[1] - 4;
    // Filter cell c belongs to list column c + 1, since column 0 holds the row's picture and has
    // no filter.
    for (int c = 1; c < FilterCount; ++c)
        cells[size_t(c)] = widths[size_t(c) + 1];
    sgSaleFilter->SetColWidths(cells);
    sgSaleFilter->setGeometry(left, 18, std::max(0, width), sgSaleFilter->height());
    lblSaleFilter->move(left, 1);
    btnSetFilter->move(left + width + 4, 16);
    btnClearFilter->move(btnSetFilter->x() + btnSetFilter->width() + 4, 16);
    // Row heights follow the new widths by themselves.
}

// ---------------------------------------------------------------- for the panels beside the list

TSaleDemandRow TSaleDemandsArea::SelectedRow() const
{
    // Returns a copy, so a later page does not change what the caller holds; to alter a row's
    // mark, use RowMark.
    return SaleDemandRows[sgSaleDemands->Row()];
}

// Gives the row's mark for changing in place. The reference should be used at once, as the next
// page rewrites the rows.
TSaleDemandRow& TSaleDemandsArea::RowMark(int row)
{
    if (TSaleDemandRow* mark = SaleDemandRows.Entry(row))
        return *mark;
    // A row without an entry gets a spare mark, reset on each call, so what the caller writes to
    // it touches no real row and does not show up in a later call.
    FBlankRow = TSaleDemandRow{};
    return FBlankRow;
}

bool TSaleDemandsArea::RowOfDemand(int demandId, QString& lotVolume) const
{
    return ListLoad::RowOfDemand(*sgSaleDemands, SaleDemandRows, demandId, lotVolume);
}

bool TSaleDemandsArea::ShowsMinPrice(int row) const
{
    return ::ShowsMinPrice(SaleDemandRows[row], FSession.UserRole);
}

// Changes the id alone: no row moves and nothing loads. The next page written uses it to find the
// row to select.
void TSaleDemandsArea::SelectDemandId(int demandId)
{
    SelectedDemandId = demandId;
}

// Changes the texts and closes nothing, so it fits where the panels are closed or replaced by the
// caller.
void TSaleDemandsArea::ResetDetailButtons()
{
    btnInfoDemand->SetCaption(QStringLiteral("О заявке"));
    btnCompareDemands->SetCaption(QStringLiteral("Сравнить"));
}

// Loads the current row's detail again although its id is unchanged, for instance after a change
// made in a panel beside the list. Without an open panel it refreshes just the buttons.
void TSaleDemandsArea::ReloadSelectedRow(bool currentColumn)
{
    FDemandDrawing = true;
    sgSaleDemandsSelectCell(TSender::Form, currentColumn ? sgSaleDemands->Col() : 1, sgSaleDemands->Row());
}

void TSaleDemandsArea::FocusList()
{
    sgSaleDemands->setFocus();
}

// The full width shared by the list and the side panels, the same base as ListWidthPercent, and
// not the grid's current width.
int TSaleDemandsArea::ListWidth() const
{
    return pnDemandNavigation->width();
}
