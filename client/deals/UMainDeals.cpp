/*
 * Runs the deals tab: it builds the controls, loads pages of deals, shows the detail of the
 * selected deal in a side panel, withdraws deals and exports their reports. User choices end in
 * GetDealsList, which sends the request and has ApplyPage fill the grid; ApplyPage then calls
 * sgDealsSelectCell so that an open panel follows the new page. Grid row r and DealRows[r]
 * describe the same deal, and the two must change together. FDealsFilling keeps row moves during a
 * fill from loading details, and FDealDrawing forces the next detail load even when the same deal
 * is shown.
 */
#include "client/deals/UMainDeals.h"

#include "client/service/ENGL_SERVIntf.h"
#include "client/common/PagingControls.h"
#include "client/deals/UDealsList.h"
#include "client/common/AreaHost.h"
#include "client/common/ListLoad.h"
#include "client/common/SessionContext.h"
#include "client/common/ExceptionText.h"
#include "client/common/GridTitles.h"
#include "client/common/UMainGoods.h"
#include "client/common/UMainReferences.h"
#include "client/common/UMainWidgets.h"
#include "client/common/UMisc.h"
#include "client/common/ViewByRolePeriod.h"
#include "components/VGUpdate.h"
#include "platform/Clock.h"
#include "platform/Colors.h"
#include "platform/Exception.h"
#include "platform/Formats.h"
#include "platform/MessageBox.h"
#include "platform/PanelButton.h"
#include "platform/Shell.h"
#include "platform/StringGrid.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString KDeals = QStringLiteral("Сделки");
const QString KVarnelgrove = QStringLiteral("Varnelgrove");
const QString KInfoDeal = QStringLiteral("О сделке");
const QString KInfoDealHide = QStringLiteral("О сделке / Скрыть");

using MainWidgets::NewLabel;

// The tab's buttons are 24 pixels high; its memos stand on the panel's grey.
constexpr int KButtonHeight = 24;
const QString Transparent = QStringLiteral("transparent");

// A counter of the tab: dark text on the amber of counters.
QLabel* NewCounter(const QString& name, QWidget* parent)
{
    QLabel* l = NewLabel(name, QStringLiteral("0"), parent);
    l->setAlignment(Qt::AlignCenter);
    // Lower limit of the width; ShowTotals uses the same 70 and raises it when a sum is longer.
    l->setMinimumWidth(70);
    l->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    l->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; font-weight: bold; border-radius: 4px;"
                                    " padding: 3px 6px; }")
                         .arg(BGRToColor(0x73D8F9).name(), BGRToColor(0x363636).name()));
    return l;
}

// A caption over a control, as the tab's choices stand in a row.
QWidget* Captioned(const QString& caption, QWidget* control, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    QLabel* title = NewLabel(QString(), caption, box);
    title->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(BGRToColor(0x454545).name()));
    v->addWidget(title);
    // The control may have been created under another parent. It moves into the box, so hiding or
    // deleting the box takes the control along.
    control->setParent(box);
    v->addWidget(control);
    return box;
}

} // namespace

// The paging object is built on the session's first row and page size. GetDealsList reads these
// two from the session, not from DealPaging, so a page turn has to pass through DealPaging before
// the list is requested.
TDealsArea::TDealsArea(TAreaHost& host, TSessionContext& session, QWidget* sheet)
    : QWidget(sheet), DealPaging(session.DealFirstRow, session.PageSize), FHost(host), FSession(session)
{
    setObjectName(QStringLiteral("DealsArea"));
    auto* sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(4, 4, 4, 4);
    sheetLayout->addWidget(this);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);

    // The text filters stand above the grid's first two columns; sgDealsResize places them.
    auto* filterBar = new QWidget(this);
    filterBar->setObjectName(QStringLiteral("pnDealFilter"));
    filterBar->setFixedHeight(26);
    sgDealFilter = new QWidget(filterBar);
    sgDealFilter->setObjectName(QStringLiteral("sgDealFilter"));
    sgDealFilter->setAutoFillBackground(true);
    QPalette pal = sgDealFilter->palette();
    pal.setColor(QPalette::Window, BGRToColor(0xD7D7D7));
    sgDealFilter->setPalette(pal);
    // The two cells filter by lot and by deal number, in the order of the grid columns below them.
    // Index 0 becomes LotFilter and index 1 DealFilter in GetDealsList.
    for (int c = 0; c < 2; ++c) {
        auto* cell = new QLineEdit(sgDealFilter);
        cell->setObjectName(QStringLiteral("sgDealFilterCell%1").arg(c));
        cell->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; }")
                                .arg(BGRToColor(0xD7D7D7).name(), BGRToColor(0x909090).name()));
        // Qt emits returnPressed for both Return and the keypad's Enter, so one fixed key code is
        // enough here.
        connect(cell, &QLineEdit::returnPressed, this, [this] { sgDealFilterKeyDown(Qt::Key_Return); });
        sgDealFilterCells[c] = cell;
    }
    btnSetDealFilter = MainWidgets::NewButton(QStringLiteral("btnSetDealFilter"), QStringLiteral("Применить"),
                                              TPanelButton::THighlight::Grey, filterBar, false, KButtonHeight);
    btnClearDealFilter = MainWidgets::NewButton(QStringLiteral("btnClearDealFilter"), QStringLiteral("Очистить"),
                                                TPanelButton::THighlight::Grey, filterBar, false, KButtonHeight);
    v->addWidget(filterBar);

    auto* body = new QHBoxLayout;
    body->setSpacing(4);
    v->addLayout(body, 1);
    sgDeals = new TStringGrid(this);
    sgDeals->setObjectName(QStringLiteral("sgDeals"));
    sgDeals->SetColCount(DealsPage::ColCount);
    // A title row and one data row, the shape of an empty list that ClearDealsGrid goes back to.
    sgDeals->SetRowCount(2);
    sgDeals->SetRowSelect(true);
    sgDeals->SetColor(0xD4D4D4);
    sgDeals->SetFixedColor(0x696969);
    sgDeals->SetFontColor(0x363636);
    // Titles are looked up by the grid's name; the double bound keeps a title list of another
    // length from writing outside the columns.
    for (const auto& [grid, titles] : MainGridTitles())
        if (grid == u"sgDeals")
            for (int c = 0; c < titles.size() && c < DealsPage::ColCount; ++c)
                sgDeals->SetCells(c, 0, titles[c]);
    const int centred = Qt::AlignCenter;
    const int wrapped = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
    for (int c = 0; c < DealsPage::ColCount; ++c) {
        // Lot, deal code, distance, volume and sum are short values and stay centred on one line.
        // The other five columns hold words and wrap at the left.
        const bool oneLine = c == 0 || c == 1 || c == 6 || c == 7 || c == 9;
        sgDeals->SetColTextFlags(c, c <= 3 ? centred : centred | Qt::TextWordWrap, oneLine ? centred : wrapped);
    }
    body->addWidget(sgDeals, 1);
    // Has to come before the next line, which puts the panel it creates into the layout, and
    // before anything that clears or fills the detail.
    CreateDealPanel();
    body->addWidget(sbPanelInfoDeal);

    // The counters and choices under the grid in two rows, the page and its order above, the
    // sums by currency and unit below: in one row they were wider than a 1280 screen beside
    // the staff panel.
    auto* bar = new QHBoxLayout;
    bar->setSpacing(6);
    v->addLayout(bar);
    auto* sums = new QHBoxLayout;
    sums->setSpacing(6);
    v->addLayout(sums);
    rpPanNumDeal = NewCounter(QStringLiteral("rpPanNumDeal"), this);
    bar->addWidget(Captioned(QStringLiteral("Всего сделок"), rpPanNumDeal, this));
    auto* pages = new QWidget(this);
    auto* ph = new QHBoxLayout(pages);
    ph->setContentsMargins(0, 0, 0, 0);
    ph->setSpacing(3);
    btnPreviousDeal = MainWidgets::NewButton(QStringLiteral("btnPreviousDeal"), QStringLiteral("<<"),
                                             TPanelButton::THighlight::Grey, pages, false, KButtonHeight);
    rpPanCurDeal = NewCounter(QStringLiteral("rpPanCurDeal"), pages);
    btnNextDeal = MainWidgets::NewButton(QStringLiteral("btnNextDeal"), QStringLiteral(">>"),
                                         TPanelButton::THighlight::Grey, pages, false, KButtonHeight);
    btnPreviousDeal->setFixedWidth(32);
    btnNextDeal->setFixedWidth(32);
    ph->addWidget(btnPreviousDeal);
    ph->addWidget(rpPanCurDeal);
    ph->addWidget(btnNextDeal);
    bar->addWidget(Captioned(QStringLiteral("Сделки"), pages, this));

    cbDealFilter = new QComboBox(this);
    cbDealFilter->setObjectName(QStringLiteral("cbDealFilter"));
    cbDealFilter->setMaximumWidth(230);
    bar->addWidget(Captioned(QStringLiteral("Отображать"), cbDealFilter, this));
    cbDealsCount = new QComboBox(this);
    cbDealsCount->setObjectName(QStringLiteral("cbDealsCount"));
    cbDealsCount->addItems(Paging::PageSizeItems());
    // Found by text, so "20" must remain among the page size items; otherwise findText gives -1
    // and the box starts without a choice.
    cbDealsCount->setCurrentIndex(cbDealsCount->findText(QStringLiteral("20")));
    bar->addWidget(Captioned(QStringLiteral("Выводить по"), cbDealsCount, this));
    cbDealsOrder = new QComboBox(this);
    cbDealsOrder->setObjectName(QStringLiteral("cbDealsOrder"));
    // The sort key travels as the item's data. SortKey and the click on a column title both work
    // with that data, so the items' order in the box is free.
    for (const DealsPage::TChoice& item : DealsPage::DealOrderItems())
        cbDealsOrder->addItem(item.Text, item.Value);
    cbDealsOrder->setCurrentIndex(0);
    cbDealsOrder->setMaximumWidth(260);
    bar->addWidget(Captioned(QStringLiteral("Сортировка по"), cbDealsOrder, this));
    cbDealsCurrency = new QComboBox(this);
    cbDealsCurrency->setObjectName(QStringLiteral("cbDealsCurrency"));
    sums->addWidget(Captioned(QStringLiteral("Валюта"), cbDealsCurrency, this));
    rpPanSumDeals = NewCounter(QStringLiteral("rpPanSumDeals"), this);
    sums->addWidget(Captioned(QStringLiteral("Сумма сделок"), rpPanSumDeals, this));
    cbDealsUnit = new QComboBox(this);
    cbDealsUnit->setObjectName(QStringLiteral("cbDealsUnit"));
    sums->addWidget(Captioned(QStringLiteral("Ед. изм."), cbDealsUnit, this));
    rpPanVolDeals = NewCounter(QStringLiteral("rpPanVolDeals"), this);
    sums->addWidget(Captioned(QStringLiteral("Объем услуг"), rpPanVolDeals, this));
    // The combos may shrink below their longest item (the list still shows it whole): at their
    // full widths the row alone was wider than most screens and pushed the window off them.
    for (QComboBox* combo : {cbDealFilter, cbDealsOrder})
        combo->setMinimumWidth(90);
    bar->addStretch(1);
    sums->addStretch(1);
    btnInfoDeal = MainWidgets::NewButton(QStringLiteral("btnInfoDeal"), KInfoDeal, TPanelButton::THighlight::Grey, this,
                                         false, KButtonHeight);
    btnInfoDeal->setMinimumWidth(130);
    bar->addWidget(btnInfoDeal, 0, Qt::AlignBottom);
    btnDealAccountList = MainWidgets::NewButton(QStringLiteral("btnDealAccountList"),
                                                QStringLiteral("Информация о совершенной биржевой сделке"),
                                                TPanelButton::THighlight::Grey, this, false, KButtonHeight);
    {
        // Two lines, so the row of choices fits a screen beside the staff panel.
        const QFontMetrics fm(btnDealAccountList->font());
        // The width is set by the longer of the caption's two halves plus 24 pixels of margin, and
        // the height below by two lines of the same font, so a larger system font still fits.
        btnDealAccountList->setMinimumWidth(
            std::max(fm.horizontalAdvance(QStringLiteral("Информация о совершенной")),
                     fm.horizontalAdvance(QStringLiteral("биржевой сделке"))) + 24);
        btnDealAccountList->setMaximumWidth(btnDealAccountList->sizeHint().width());
        btnDealAccountList->setFixedHeight(2 * fm.height() + 10);
    }
    // Hidden until ApplyView decides, from the view's state, whether this user gets the report
    // button.
    btnDealAccountList->hide();
    sums->addWidget(btnDealAccountList, 0, Qt::AlignBottom);

    // Row 1 exists in the grid from the start, so it needs a mark too: -1 makes selecting, drawing
    // and withdrawing treat it as a row without a deal.
    DealRows.Set(1, TDealMark{-1, 0});
    ShowPaging();

    // ---- events
    sgDeals->OnSelectCell = [this](int col, int row, bool&, TGridSelectOrigin) {
        // Rows that move while a page is written load nothing.
        if (!FDealsFilling)
            sgDealsSelectCell(col, row);
    };
    sgDeals->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { sgDealsKeyDown(key); };
    sgDeals->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers, int col, int row) { sgDealsMouseDown(col, row); };
    sgDeals->OnDblClick = [this] { btnInfoDealClick(); };
    sgDeals->OnResize = [this] { sgDealsResize(); };
    sgDeals->OnDrawCell = [this](TGridCanvas& canvas, int col, int row, const QRect& rect, TGridDrawState state) {
        if (row == 0) {
            // Sort keys are column numbers plus one, so the title of the column sorted by gets a
            // colour of its own. The last column has no sort key and cannot match.
            canvas.SetFontColor(col + 1 == SortKey() ? 0xFFFFFF : 0x73D8F9);
        } else {
            const TDealMark& mark = DealRows[row];
            // A row without a deal counts as not own, whatever its second value holds, and keeps
            // the grid's colours.
            const int own = mark.iDeal == -1 ? 0 : mark.bSelfDeal;
            if (own >= 1 && !state.Selected) {
                canvas.SetBrushColor(0xEEEEEE);
                canvas.SetFontColor(0x1C772E);
            } else if (own >= 1) {
                canvas.SetFontColor(0x80FFFF);
            }
        }
        // Comes last because it paints with the colours set on the canvas above.
        sgDeals->DefaultDrawCell(canvas, col, row, rect, state);
    };
    connect(btnSetDealFilter, &TPanelButton::clicked, this, &TDealsArea::btnSetDealFilterClick);
    connect(btnClearDealFilter, &TPanelButton::clicked, this, &TDealsArea::btnClearDealFilterClick);
    connect(btnNextDeal, &TPanelButton::clicked, this, &TDealsArea::btnNextDealClick);
    connect(btnPreviousDeal, &TPanelButton::clicked, this, &TDealsArea::btnPreviousDealClick);
    connect(btnInfoDeal, &TPanelButton::clicked, this, &TDealsArea::btnInfoDealClick);
    connect(RzPanel3, &TPanelButton::clicked, this, &TDealsArea::RzPanel3Click);
    connect(btnDealAccountList, &TPanelButton::clicked, this, &TDealsArea::btnDealAccountListClick);
    // The user's choices only: the reference lists refill these boxes without a reload.
    connect(cbDealFilter, &QComboBox::activated, this, &TDealsArea::cbDealFilterChange);
    connect(cbDealsCount, &QComboBox::activated, this, &TDealsArea::cbDealsCountChange);
    connect(cbDealsOrder, &QComboBox::activated, this, &TDealsArea::cbDealsCountChange);
    connect(cbDealsCurrency, &QComboBox::activated, this, &TDealsArea::cbDealsCurrencyChange);
    connect(cbDealsUnit, &QComboBox::activated, this, &TDealsArea::cbDealsUnitChange);
}

// Places everything by hand from a running offset and fills the members through the pointers in
// the tables below; adding a row to a table moves all that follows it. Two coordinate systems meet
// here: captions are children of pnFieldsDeal, which starts 22 pixels down, while values and memos
// are children of panInfoDeal.
void TDealsArea::CreateDealPanel()
{
    sbPanelInfoDeal = MainWidgets::NewScrollArea(QStringLiteral("sbPanelInfoDeal"), this);
    panInfoDeal = MainWidgets::NewFilledWidget(QStringLiteral("panInfoDeal"), 0xD4D4D4);
    panInfoDeal->setMinimumHeight(430);
    sbPanelInfoDeal->setWidget(panInfoDeal);

    // The title bar with the deal's number and ">" that closes the panel.
    auto* title = new QWidget(panInfoDeal);
    title->setObjectName(QStringLiteral("pnDealTitle"));
    title->setAutoFillBackground(true);
    QPalette tp = title->palette();
    tp.setColor(QPalette::Window, BGRToColor(0x696969));
    title->setPalette(tp);
    title->setGeometry(0, 0, 2000, 22);
    auto* th = new QHBoxLayout(title);
    th->setContentsMargins(6, 0, 0, 0);
    RzPanel3 = MainWidgets::NewButton(QStringLiteral("RzPanel3"), QStringLiteral(">"), TPanelButton::THighlight::Glyph,
                                      title, false, KButtonHeight);
    RzPanel3->setFixedSize(22, 20);
    th->addWidget(RzPanel3);
    lbNumDeal = NewLabel(QStringLiteral("lbNumDeal"), QString(), title);
    lbNumDeal->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(BGRToColor(0x73D8F9).name()));
    th->addWidget(lbNumDeal, 1);

    // The caption column, 150 pixels at the left below the title bar; the values stand 155
    // pixels in, each 22 pixels lower in the panel than its caption in the column.
    pnFieldsDeal = new QWidget(panInfoDeal);
    pnFieldsDeal->setObjectName(QStringLiteral("pnFieldsDeal"));
    pnFieldsDeal->setGeometry(0, 22, 150, 2000);
    const QString captionCss = QStringLiteral("QLabel { color: white; font-weight: bold; }");
    const QString valueCss = QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(BGRToColor(0x363636).name());
    // Offset within the caption column. Six rows of 20 take it from 6 to 126 and six memos of 44
    // to 390; the goods grid then stands at 390 + 26 = 416, the totals at 390 + 218 = 608, and
    // three of those end at 668, giving the panel a minimum height of 678.
    int y = 6;
    auto caption = [&](const QString& name, const QString& text, int top) {
        QLabel* l = NewLabel(name, text, pnFieldsDeal);
        l->setStyleSheet(captionCss);
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        l->setGeometry(0, top, 145, 18);
        return l;
    };
    auto value = [&](const QString& name, int top) {
        QLabel* l = NewLabel(name, QString(), panInfoDeal);
        l->setStyleSheet(valueCss);
        l->setGeometry(155, top + 22, 300, 18);
        return l;
    };
    // Value holds the address of a member pointer, so the loop can create the label and store it
    // in the right member in one step.
    struct TRow {
        const char* Caption;
        const char* CaptionName;
        QLabel** Value;
        const char* ValueName;
    };
    const TRow rows[] = {
        {"Лот:", "lblFieldDealNumLot", &lblDealNumLot, "lblDealNumLot"},
        {"Объём:", "lblFieldDealLotValue", &lblDealLotValue, "lblDealLotValue"},
        {"Ставка НДС:", "lblFieldDealAct", &lblDealAct, "lblDealAct"},
        {"Валюта:", "lblFieldDealValuta", &lblDealValuta, "lblDealValuta"},
        {"Финансирование:", "lblFieldDealFinance", &lblDealFinance, "lblDealFinance"},
        {"Сертификат:", "lblFieldDealCertificate", &lblDealCertificate, "lblDealCertificate"},
    };
    for (const TRow& r : rows) {
        QLabel* c = caption(QLatin1String(r.CaptionName), QString::fromUtf8(r.Caption), y);
        // Of the captions in this table the certificate's alone is kept in a member; the others
        // live on as children of the column.
        if (r.Value == &lblDealCertificate)
            lblFieldDealCertificate = c;
        *r.Value = value(QLatin1String(r.ValueName), y);
        y += 20;
    }
    struct TMemo {
        const char* Caption;
        const char* CaptionName;
        QPlainTextEdit** Memo;
        const char* MemoName;
    };
    const TMemo memos[] = {
        {"Место работ:", "lblFieldDealLocation", &meDealLocation, "meDealLocation"},
        {"Срок услуг:", "lblFieldDealDeliveryPeriod", &meDealDeliveryPeriod, "meDealDeliveryPeriod"},
        {"Условия оплаты:", "lblFieldDealPayCondition", &meDealPayCondition, "meDealPayCondition"},
        {"Доп. информация:", "lblFieldDealAddInfo", &meDealAddInfo, "meDealAddInfo"},
        {"Продавец:", "lblFieldDealSaler", &meDealNameSaler, "meDealNameSaler"},
        {"Покупатель:", "lblFieldDealBuyer", &meDealNameBuyer, "meDealNameBuyer"},
    };
    for (const TMemo& m : memos) {
        QLabel* c = caption(QLatin1String(m.CaptionName), QString::fromUtf8(m.Caption), y);
        if (m.Memo == &meDealNameSaler)
            lblFieldDealSaler = c;
        if (m.Memo == &meDealNameBuyer)
            lblFieldDealBuyer = c;
        *m.Memo = MainWidgets::NewFlatMemo(QLatin1String(m.MemoName), Transparent, true, panInfoDeal);
        (*m.Memo)->setGeometry(150, y + 22 - 4, 300, 40);
        y += 44;
    }
    FitCaptionColumn(pnFieldsDeal, panInfoDeal);
    // Seller and buyer start hidden, captions and memos alike; ApplyView shows the four together
    // when the view allows the parties to be seen.
    lblFieldDealSaler->hide();
    lblFieldDealBuyer->hide();
    meDealNameSaler->hide();
    meDealNameBuyer->hide();

    sgRootDeals = new TRootGoodsGrid(TGoodsGridKind::RootDeals, panInfoDeal);
    sgRootDeals->setGeometry(5, y + 22 + 4, 440, 140);
    mDealGoodCuttingDetail = MainWidgets::NewFlatMemo(QStringLiteral("mDealGoodCuttingDetail"), Transparent, true, panInfoDeal);
    mDealGoodCuttingDetail->setGeometry(5, y + 22 + 150, 440, 40);
    // The grid gets the address of the shared list, not a copy. FillDealDetail replaces the list's
    // contents, and the list object must stay where it is for as long as the grid uses it.
    sgRootDeals->SetDetailMemo(mDealGoodCuttingDetail, &FHost.ReferenceLists().FGoodCuttingDetail);
    struct TTotal {
        const char* Caption;
        QLabel** Value;
        const char* Name;
    };
    const TTotal totals[] = {{"Сумма сделки:", &lblDealSumDeal, "lblDealSumDeal"},
                             {"Сумма НДС:", &lblDealSumAct, "lblDealSumAct"},
                             {"Стоимость (с учётом НДС):", &lblDealCost, "lblDealCost"}};
    int ty = y + 22 + 196;
    for (const TTotal& t : totals) {
        QLabel* c = NewLabel(QString(), QString::fromUtf8(t.Caption), panInfoDeal);
        c->setStyleSheet(captionCss);
        c->setGeometry(5, ty, 200, 18);
        // A design-time caption on the panel itself: keep it out of the panel's clearing.
        c->setProperty("DealCaption", true);
        *t.Value = NewLabel(QLatin1String(t.Name), QString(), panInfoDeal);
        (*t.Value)->setStyleSheet(valueCss);
        (*t.Value)->setGeometry(210, ty, 200, 18);
        ty += 20;
    }
    panInfoDeal->setMinimumHeight(ty + 10);
    // Registers the same closing step as the ">" button, so that a close through the panel group
    // also puts the caption of btnInfoDeal back.
    FPanels.Register(sbPanelInfoDeal, [this] { RzPanel3Click(); });
}

// ---------------------------------------------------------------- the list

int TDealsArea::SortKey() const
{
    // A box without a selection counts as sorting by lot, the first key, instead of turning
    // missing data into 0.
    return cbDealsOrder->currentIndex() < 0 ? 1 : cbDealsOrder->currentData().toInt();
}

void TDealsArea::ShowPaging()
{
    ::ShowPaging(DealPaging, {rpPanCurDeal, rpPanNumDeal, btnPreviousDeal, btnNextDeal});
}

void TDealsArea::ShowTotals(const DealsPage::TTotals& totals)
{
    for (auto [label, text] : {std::pair{rpPanSumDeals, totals.SumDeals}, std::pair{rpPanVolDeals, totals.VolDeals}}) {
        label->setText(text);
        // A counter is never narrower than its figure.
        label->setMinimumWidth(std::max(70, label->fontMetrics().horizontalAdvance(text) + 24));
    }
}

void TDealsArea::FirstPage()
{
    DealPaging.FirstPage();
    ShowPaging();
}

void TDealsArea::ReloadWithUnits()
{
    // The units are read before the list because the request carries a unit code taken from the
    // unit box. If that read fails, no list is requested and the page on screen stays.
    if (FHost.ReferenceLists().GetDealUnits())
        GetDealsList();
}

// Collects the choices into one request and sends it. Two handlers take the reply: one for a reply
// without deals, the other passing a filled page to ApplyPage. Callers set the paging first, since
// the first row and the page size are read here as they stand.
void TDealsArea::GetDealsList()
{
    // No section is chosen yet, so there is nothing to ask for.
    if (FSession.SectionId < 0)
        return;
    DealsPage::TDealsRequest r;
    r.SectionId = FSession.SectionId;
    r.SelfDeal = SelectedComboId(cbDealFilter);
    r.SessionId = FSession.SessionId;
    // Taken from the applied values, not from the edit cells: a text that is typed but not yet
    // applied does not affect a page turn or a reload.
    r.LotFilter = DealFilterValues.value(0);
    r.DealFilter = DealFilterValues.value(1);
    r.OrderKey = SortKey();
    r.UnitCode = GetDealUnitCode(cbDealsUnit->currentText());
    r.FirstRow = FSession.DealFirstRow;
    r.CurrencyCode = SelectedComboId(cbDealsCurrency);
    r.PageSize = FSession.PageSize;
    const int asked = r.PageSize;
    const QString request = DealsPage::GetDealsRequest(r);

    // The name shown when the request is made formats the totals too. Both handlers capture this
    // local by reference, so they may run only while LoadPage has not returned.
    const QString currency = cbDealsCurrency->currentText();
    const auto empty = [this, &currency](const ListLoad::TListPage& page) {
        // Nothing matches: an empty first page with the totals the reply carries.
        DealPaging.Empty();
        ShowPaging();
        ClearDealsGrid();
        // After ClearDealsGrid, which sets both sums to "0" and would wipe out the totals written
        // before it.
        ShowTotals(DealsPage::ReadTotals(page.Response, currency));
    };
    ListLoad::LoadPage(
        FHost, &IENGL_SERV::GetDeals, request, asked, empty,
        [this, &currency](const ListLoad::TListPage& page) { ApplyPage(page, currency); },
        ListLoad::TOnReadFailure::Status, ListLoad::TOnUnchanged::Status);
}

// Puts a page into the grid while row events are held back, then loads the detail once by a direct
// call. The selection is kept by deal id and not by row, because a reload can move a deal.
void TDealsArea::ApplyPage(const ListLoad::TListPage& reply, const QString& currency)
{
    DealPaging.SetTotal(reply.AllCount);
    rpPanNumDeal->setText(DealPaging.Total());
    const DealsPage::TPage page = DealsPage::ReadPage(reply.Response, reply.FindCount, reply.Asked, currency);
    const int n = int(page.Rows.size());
    {
        // While this scope lives, OnSelectCell does nothing; without it, changing the row count or
        // the row could request details for rows that are half written. The scope must close
        // before sgDealsSelectCell is called below.
        const TFillScope fill(FDealsFilling, *sgDeals);
        DealRows.Resize(n);
        sgDeals->SetRowCount(Paging::PageRowCount(n));
        int reselect = 0;
        // The grid still shows one data row when the page is empty, so that row is blanked and
        // marked as holding no deal.
        if (n == 0) {
            sgDeals->ClearRow(1);
            DealRows.Set(1, TDealMark{-1, 0});
        }
        for (int i = 0; i < n; ++i) {
            const DealsPage::TDealRow& row = page.Rows[i];
            for (int c = 0; c < DealsPage::ColCount; ++c)
                sgDeals->SetCells(c, i + 1, row.Cells.value(c));
            DealRows.Set(i + 1, row.Mark);
            // If the selected deal stood in row 3 and now comes as the fifth record, reselect
            // becomes 5. When the deal is no longer on the page it stays 0 and the grid's row is
            // left alone.
            if (row.Mark.iDeal == SelectedDealId)
                reselect = i + 1;
        }
        if (reselect > 0)
            sgDeals->SetRow(reselect);
    }
    // The open detail follows the reloaded page.
    FDealDrawing = true;
    // Called directly because SetRow above ran while the fill was on and so loaded nothing. With
    // the panel closed, the call goes no further than the report button.
    sgDealsSelectCell(sgDeals->Col(), sgDeals->Row());
    ShowTotals(page.Totals);
}

void TDealsArea::ClearDealsGrid()
{
    // Shrinking the grid can move its current row; the flag keeps that move from asking for a
    // detail while DealRows still holds the old marks.
    FDealsFilling = true;
    sgDeals->SetRowCount(2);
    sgDeals->ClearRow(1);
    FDealsFilling = false;
    // Drops the marks of the former page, then gives the one remaining row its mark for no deal,
    // in step with the grid's two rows.
    DealRows.Resize(0);
    DealRows.Set(1, TDealMark{-1, 0});
    DealPaging.SetTotal(0);
    rpPanNumDeal->setText(QStringLiteral("0"));
    rpPanSumDeals->setText(QStringLiteral("0"));
    rpPanVolDeals->setText(QStringLiteral("0"));
    // Walks the direct children only. The captions in pnFieldsDeal lie one level deeper and are
    // not reached; those of the totals lie on the panel itself and are passed over by their
    // DealCaption property.
    for (QObject* child : panInfoDeal->children()) {
        if (child->property("DealCaption").toBool())
            continue;
        if (auto* label = qobject_cast<QLabel*>(child))
            label->clear();
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(child))
            memo->clear();
    }
}

void TDealsArea::FillDealFilter(int role)
{
    const QSignalBlocker block(cbDealFilter);
    cbDealFilter->clear();
    for (const DealsPage::TChoice& item : DealsPage::DealFilterItems(role))
        cbDealFilter->addItem(item.Text, item.Value);
    cbDealFilter->setCurrentIndex(0);
}

void TDealsArea::ApplyView(const TViewState& view)
{
    if (view.CloseSidePanels)
        RzPanel3Click();
    // Filled while still empty, so applying a view again does not throw away the filter that the
    // user has chosen.
    if (view.FillFilters && cbDealFilter->count() == 0)
        FillDealFilter(FSession.UserRole);
    btnDealAccountList->setVisible(view.btnDealAccountListVisible);
    for (QWidget* w : {static_cast<QWidget*>(lblFieldDealBuyer), static_cast<QWidget*>(lblFieldDealSaler),
                       static_cast<QWidget*>(meDealNameBuyer), static_cast<QWidget*>(meDealNameSaler)})
        w->setVisible(view.DealPartiesVisible);
}

// ---------------------------------------------------------------- paging and choices

void TDealsArea::btnNextDealClick()
{
    // False means that there is no page to turn to; the display and the list then stay as they are
    // and no request goes out.
    if (!DealPaging.Next())
        return;
    ShowPaging();
    ReloadWithUnits();
}

void TDealsArea::btnPreviousDealClick()
{
    if (!DealPaging.Previous())
        return;
    ShowPaging();
    ReloadWithUnits();
}

// Also serves the sort box and the click on a column title. It sends the page size through the
// paging object again before loading, so the list matches this tab's box even if another list
// changed the shared size.
void TDealsArea::cbDealsCountChange()
{
    // The page size is shared with the other lists: the box's choice applies again.
    DealPaging.SetPageSize(Paging::PageSizeFromText(cbDealsCount->currentText()));
    ShowPaging();
    ReloadWithUnits();
}

void TDealsArea::cbDealsUnitChange()
{
    DealPaging.SetPageSize(Paging::PageSizeFromText(cbDealsCount->currentText()));
    ShowPaging();
    // Goes straight to the list, unlike the other choices: the unit has just been picked from the
    // box, and the units are not read again before its code is used.
    GetDealsList();
}

void TDealsArea::cbDealsCurrencyChange()
{
    ReloadWithUnits();
}

void TDealsArea::cbDealFilterChange()
{
    // The first row of the old selection may lie beyond the end of the new one, so the list starts
    // again from its first page.
    FirstPage();
    // Clearing an edit does not emit returnPressed, so no request goes out here. The one load
    // comes from the call below, which also applies the emptied texts.
    for (QLineEdit* cell : sgDealFilterCells)
        cell->clear();
    btnSetDealFilterClick();
}

void TDealsArea::btnSetDealFilterClick()
{
    // Moves the typed texts into the values that GetDealsList sends; until this runs, typing has
    // no effect on the list.
    for (int c = 0; c < 2; ++c)
        DealFilterValues[c] = sgDealFilterCells[c]->text();
    sgDeals->setFocus();
    ReloadWithUnits();
}

void TDealsArea::btnClearDealFilterClick()
{
    for (QLineEdit* cell : sgDealFilterCells)
        cell->clear();
    btnSetDealFilterClick();
}

void TDealsArea::sgDealFilterKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    sgDeals->setFocus();
    btnSetDealFilterClick();
}

void TDealsArea::sgDealsKeyDown(int& key)
{
    // A key that turns the page ends here, since the reload selects a row and loads its detail
    // itself.
    switch (Paging::KeyTurn(key, sgDeals->Row(), sgDeals->RowCount())) {
    case Paging::TKeyTurn::Next: btnNextDealClick(); return;
    case Paging::TKeyTurn::Previous: btnPreviousDealClick(); return;
    case Paging::TKeyTurn::None: break;
    }
    // These keys move the row. The flag makes the detail load for the row they lead to, even if
    // its deal number equals the one already shown.
    if (key == Qt::Key_End || key == Qt::Key_Home || key == Qt::Key_Up || key == Qt::Key_Down)
        FDealDrawing = true;
}

void TDealsArea::sgDealsMouseDown(int col, int row)
{
    // Clicks on data rows are left to the selection event; the titles alone sort.
    if (row != 0 || col < 0 || col >= DealsPage::ColCount)
        return;
    // Keys are column numbers plus one: a click on column 7, the volume, finds key 8. The last
    // column looks for 10, which no item has, so findData returns -1 and a click on the sum
    // changes nothing.
    const int index = cbDealsOrder->findData(col + 1);
    if (index < 0)
        return;
    {
        const QSignalBlocker block(cbDealsOrder);
        cbDealsOrder->setCurrentIndex(index);
    }
    cbDealsCountChange();
}

void TDealsArea::sgDealsResize()
{
    // The grid's own font measures the lot column's sample text, so the widths follow the font as
    // well as the size.
    const QList<int> widths =
        DealsPage::ColumnWidths(sgDeals->width(), sgDeals->ClientWidth(), sgDeals->fontMetrics().horizontalAdvance("234"));
    for (int c = 0; c < widths.size(); ++c)
        sgDeals->SetColWidths(c, widths[c]);
    const int left = sgDeals->x();
    // Keeps the edits in line with the first two columns. With widths 30 and 100 the strip is 134
    // wide and its cells are 32 and 102. Qt's right() is the last pixel inside a rectangle, hence
    // the 1 added before the gap of 4 in the button positions.
    sgDealFilter->setGeometry(left, 1, widths[0] + widths[1] + 4, 24);
    sgDealFilterCells[0]->setGeometry(0, 0, widths[0] + 2, 24);
    sgDealFilterCells[1]->setGeometry(widths[0] + 2, 0, widths[1] + 2, 24);
    btnSetDealFilter->setGeometry(sgDealFilter->geometry().right() + 1 + 4, 1, 90, 24);
    btnClearDealFilter->setGeometry(btnSetDealFilter->geometry().right() + 1 + 4, 1, 90, 24);
}

// ---------------------------------------------------------------- withdrawal

bool TDealsArea::AskYesNo(const QString& text)
{
    // Closing the box without an answer counts as no, although yes is the preselected button.
    return MessageBox(text, KDeals, mtConfirmation, mbYesNo, mbYes, this) == mrYes;
}

void TDealsArea::btnDelDealClick()
{
    // The deal asked about: the poll may reload the page while a question is open.
    const int dealId = DealRows[sgDeals->Row()].iDeal;
    // Catches both marks for no deal: -1 of an empty row and 0 of a record without an ID_DEAL.
    if (dealId <= 0)
        return;
    if (!AskYesNo(QStringLiteral("Снять сделку?")))
        return;
    // This question does not cancel. Answering no still withdraws the deal and keeps the price
    // reached; the way out is the question before it.
    const bool startPrice = AskYesNo(QStringLiteral("Установить стартовую цену?"));
    const QString request = DealsPage::DelDealRequest(FSession.SectionId, FSession.SessionId, dealId, startPrice);
    TAreaHost::TCallOutcome outcome;
    const bool ok = FHost.CallService(
        [&](IENGL_SERV& s, QString& errMsg, int& errCode) { return s.DelDeal(request, errMsg, errCode); },
        TAreaHost::TOnException::Show, &outcome);
    if (ok) {
        FHost.ShowStatus(outcome.ErrMsg);
        // A withdrawal can change the units in use, so they are read again before the list. If
        // that fails, the grid is emptied, because it would still show the withdrawn deal, and the
        // signal tells its receivers that withdrawing is off.
        const bool units = FHost.ReferenceLists().GetDealUnits();
        emit DelDealEnabled(units);
        if (units)
            GetDealsList();
        else
            ClearDealsGrid();
    } else if (outcome.Refused) {
        MessageBox(outcome.ErrMsg, KVarnelgrove, mtInformation, mbOK, mbOK, this);
    }
}

// ---------------------------------------------------------------- deal detail

bool TDealsArea::DealPanelOpen() const
{
    return FPanels.IsOpen(sbPanelInfoDeal);
}

// Reached by row events, by a reload and by opening the panel. It sets the report button, then
// loads the detail if the panel is open and the deal is not already shown there. Loading sets
// SelectedDealId, which ApplyPage uses to find the row again.
void TDealsArea::sgDealsSelectCell(int col, int row)
{
    Q_UNUSED(col);
    // A copy, so that the id used for the request stays the same even if DealRows changes during
    // the call.
    const TDealMark mark = DealRows[row];
    if (mark.iDeal <= 0)
        return;
    const int role = FSession.UserRole;
    btnDealAccountList->setEnabled(mark.bSelfDeal == 1 || role == 3 || role == 4 || role == 10);
    if (!DealPanelOpen())
        return;
    // The title label holds the REG_NUMBER of the deal shown, and column 1 of the grid holds the
    // same field. Equal texts mean that the detail is already there, unless a reload or a key
    // asked for a fresh one.
    if (!FDealDrawing && lbNumDeal->text() == sgDeals->Cells(1, row))
        return;
    // The request for a fresh load is used up before the call, so it does not carry over to a
    // later selection if the call fails.
    FDealDrawing = false;
    SelectedDealId = mark.iDeal;

    // The poll waits while the detail loads; a poll stopped meanwhile stays stopped.
    const TPollHold hold(FSession);
    const QString request = DealsPage::DealRequest(FSession.SectionId, FSession.SessionId, mark.iDeal);
    QString response;
    TAreaHost::TCallOutcome outcome;
    const bool ok = FHost.CallService(
        [&](IENGL_SERV& s, QString& errMsg, int& errCode) {
            return s.GetRootGoodByDeal(request, response, errMsg, errCode);
        },
        TAreaHost::TOnException::Show, &outcome);
    // On failure the panel keeps the former deal's detail along with its number in the title, so
    // the two still belong together.
    if (!ok) {
        if (outcome.Refused)
            MessageBox(outcome.ErrMsg, KVarnelgrove, mtInformation, mbOK, mbOK, this);
        return;
    }
    FillDealDetail(response);
}

void TDealsArea::FillDealDetail(const QString& response)
{
    const TRecordFields deal = TResponseText::ReadSingle(response);
    // Set before the goods grid and its memo are filled, since both work from this list.
    FHost.ReferenceLists().FGoodCuttingDetail = RootGoods::GoodCuttingDetail(deal);

    lbNumDeal->setText(deal.Field(u"REG_NUMBER"));
    MainWidgets::FillLotControls({lblDealNumLot, lblDealLotValue, lblDealAct, lblDealValuta, lblDealCertificate,
                                  meDealLocation, meDealDeliveryPeriod, meDealPayCondition, meDealAddInfo},
                                 deal);
    const QString currency = deal.Field(u"VALUTA");
    lblDealFinance->setText(deal.Field(u"NAME_FINANCE"));
    const int role = FSession.UserRole;
    // The names are put in for these roles alone. Whether the memos can be seen is a separate
    // matter, decided in ApplyView.
    if (role == 3 || role == 4 || role == 10) {
        meDealNameSaler->setPlainText(deal.Field(u"NAME_SALER"));
        meDealNameBuyer->setPlainText(deal.Field(u"NAME_BUYER"));
    }

    // Must come before the sums below: they are added up from the grid's columns, not read from
    // the reply.
    sgRootDeals->FillGoods(deal, false);
    // Shows the detail of the first good; value(0) gives an empty text when the deal has none.
    mDealGoodCuttingDetail->setPlainText(FHost.ReferenceLists().FGoodCuttingDetail.value(0));
    double rate = 0;
    // Same rule as in the printed report: a tax entry that is not a number has no sum and shows a
    // dash.
    const bool actIsNumber = TryStrToFloat(deal.Field(u"ACT"), rate);
    lblDealSumDeal->setText(FormatMoney(currency, sgRootDeals->SumGoodsColumn(7, currency)));
    lblDealSumAct->setText(actIsNumber ? FormatMoney(currency, sgRootDeals->SumGoodsColumn(8, currency))
                                       : QStringLiteral("-"));
    lblDealCost->setText(FormatMoney(currency, sgRootDeals->SumGoodsColumn(9, currency)));

    ShowGroupFields(FHost.ReferenceLists().FCuttingFields, deal, 4, panInfoDeal, pnFieldsDeal);
    // The fields moved the rows below them down: the panel grows to hold them all.
    int bottom = 0;
    // pnFieldsDeal is left out because it is created 2000 pixels high and would set the height by
    // itself. isVisibleTo asks whether a child would show with its panel, so hidden party memos do
    // not count while the check still works with the panel closed.
    for (QWidget* child : panInfoDeal->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != pnFieldsDeal && child->isVisibleTo(panInfoDeal))
            bottom = std::max(bottom, child->geometry().bottom());
    // The panel grows and does not shrink: with a height of 678 and a lowest edge at 700 it
    // becomes 710, and a later, shorter deal leaves it there.
    if (panInfoDeal->height() < bottom + 10)
        panInfoDeal->setFixedHeight(bottom + 10);
}

// Works from the width passed in. At 500, a memo at x 150 becomes 330 wide and the goods grid 470;
// the lower limits keep a narrow panel from giving zero or negative sizes.
void TDealsArea::FitDealPanel(int width)
{
    for (QPlainTextEdit* memo :
         {meDealAddInfo, meDealLocation, meDealPayCondition, meDealDeliveryPeriod, meDealNameSaler, meDealNameBuyer})
        memo->resize(std::max(20, width - memo->x() - 20), memo->height());
    const int inner = std::max(100, width - 30);
    sgRootDeals->resize(inner, sgRootDeals->height());
    sgRootDeals->ResizeColumns();
    mDealGoodCuttingDetail->resize(inner, mDealGoodCuttingDetail->height());
}

void TDealsArea::btnInfoDealClick()
{
    if (DealPanelOpen()) {
        btnInfoDeal->SetCaption(KInfoDeal);
        FPanels.SetWidth(sbPanelInfoDeal, 0);
        return;
    }
    // Measured while the panel is still closed, so it is 70 percent of the full grid: 1000 pixels
    // give 700.
    const int width = sgDeals->width() * 70 / 100;
    FPanels.Open(sbPanelInfoDeal, width);
    FitDealPanel(width);
    btnInfoDeal->SetCaption(KInfoDealHide);
    // The panel is open by now, which sgDealsSelectCell checks before it loads anything. The flag
    // is needed because the title may still hold this deal's number from an earlier opening, and
    // the detail would then not be read again.
    FDealDrawing = true;
    sgDealsSelectCell(sgDeals->Col(), sgDeals->Row());
}

// Closes without asking whether the panel is open, so ApplyView and the panel group can call it at
// any time.
void TDealsArea::RzPanel3Click()
{
    btnInfoDeal->SetCaption(KInfoDeal);
    FPanels.SetWidth(sbPanelInfoDeal, 0);
}

// ---------------------------------------------------------------- the deal report

void TDealsArea::btnDealAccountListClick()
{
    // The deals of the page as they are now: the poll may reload the page while a question
    // is open.
    QList<TDealMark> page;
    // Marks are copied by value, the empty row's included; the loop that writes the reports passes
    // over rows without a deal.
    for (int r = 1; r < sgDeals->RowCount(); ++r)
        page.append(DealRows[r]);
    // Starts with the current row alone, so answering no to the question means this one deal, not
    // a cancel.
    QList<TDealMark> rows{DealRows[sgDeals->Row()]};
    if (MessageBox(QStringLiteral("Сформировать информацию по всем совершённым биржевым сделкам?"), KDeals,
                   mtConfirmation, mbYesNo, mbYes, this) == mrYes)
        rows = page;
    bool open = MessageBox(QStringLiteral("Загружать Microsoft Excel?"), KDeals, mtConfirmation, mbYesNo, mbYes,
                                 this) == mrYes;

    // Taken after the questions, so polling goes on while they are open and waits while the files
    // are made.
    const TPollHold hold(FSession);
    const int role = FSession.UserRole;
    int written = 0;
    for (const TDealMark& mark : rows) {
        // Own deals, or every deal for the exchange's staff; a row without a deal is no deal.
        if (mark.iDeal < 1 || (mark.bSelfDeal != 1 && role != 3 && role != 4))
            continue;
        const QString request = DealsPage::DealRequest(FSession.SectionId, FSession.SessionId, mark.iDeal);
        QString firms, traders, deal;
        using TCall = bool (IENGL_SERV::*)(const QString&, QString&, QString&, int&);
        // The three service methods have the same signature and take the same request, so a table
        // of member pointers with their targets does for three separate calls.
        const std::pair<TCall, QString*> calls[] = {{&IENGL_SERV::GetFirmsParamsByDeal, &firms},
                                                    {&IENGL_SERV::GetTradersParamsByDeal, &traders},
                                                    {&IENGL_SERV::GetDealParamsByID, &deal}};
        for (const auto& [call, response] : calls) {
            TAreaHost::TCallOutcome outcome;
            // The names from the structured binding are captured by explicit copies, because C++17
            // does not let a lambda capture them directly.
            if (FHost.CallService(
                    [&, call = call, response = response](IENGL_SERV& s, QString& errMsg, int& errCode) {
                        return (s.*call)(request, *response, errMsg, errCode);
                    },
                    TAreaHost::TOnException::Show, &outcome))
                continue;
            if (outcome.Refused)
                MessageBox(outcome.ErrMsg, KVarnelgrove, mtInformation, mbOK, mbOK, this);
            // One failed call ends the whole export, since a report needs all three replies. Files
            // written for earlier deals stay on disk.
            return;
        }
        QString path;
        try {
            // Raises an exception when the folder or the file cannot be written. The next deal
            // would go to the same folder, so the export stops here and not just this deal.
            path = ExportDealInfo(firms, traders, deal, FSession.SessionId, mark.iDeal);
        } catch (const std::exception& e) {
            MessageBox(ExceptionText(e), KVarnelgrove, mtInformation, mbOK, mbOK, this);
            return;
        }
        // Counted once the file is saved, before the attempt to open it: a missing program does
        // not make the report count as unwritten.
        ++written;
        if (open && !ShellOpenDocument(path)) {
            // Once is enough: the next files have no program either.
            open = false;
            MessageBox(QStringLiteral("Не удалось открыть файл \"") + QDir::toNativeSeparators(path) +
                           QStringLiteral("\": нет программы для файлов этого типа. Файл сохранён, его можно "
                                          "открыть вручную."),
                       KVarnelgrove, mtInformation, mbOK, mbOK, this);
        }
    }
    // Reached with 0 when each chosen row was passed over, being empty or not open to this user;
    // the message about the folder would be untrue then.
    if (written == 0) {
        MessageBox(QStringLiteral("Нет сделок, по которым можно сформировать информацию."), KVarnelgrove, mtInformation,
                   mbOK, mbOK, this);
        return;
    }
    const QString folder = DealReportFolder(TUpdateComp::GetUserDocDir(), TClock::Now().date());
    MessageBox(QStringLiteral("Информация по совершённым биржевым сделкам успешно сохранена в директорию ") + u'"' +
                   folder + u'"',
               KVarnelgrove, mtInformation, mbOK, mbOK, this);
}

void TDealsArea::ReloadAfterFixing()
{
    // Follows the rule of ReloadWithUnits: without fresh units no list is requested and the grid
    // keeps its page.
    if (FHost.ReferenceLists().GetDealUnits())
        GetDealsList();
}
