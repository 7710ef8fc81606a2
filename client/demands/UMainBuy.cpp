/*
 * Builds and runs the side panel where a trader enters a bid on a lot, either a plain bid or a
 * counter bid with its own terms and prices. OpenInMode opens the panel in one of the two modes, a
 * loaded record comes in through DetailLoaded and FillFromRecord, and btnOKBuyDemandClick checks
 * the entries and sends them. Price arithmetic runs on a TBuyPrices snapshot that ReadPrices takes
 * from the controls and WritePrices puts back. FSession.BuyDemandChanged marks entries a reload
 * should not overwrite, while the tag of btnOKBuyDemand tells the trader's edits (1) from a
 * running fill (0). Attach has to supply the side panels before the panel can open.
 */
#include "client/demands/UMainBuy.h"

#include "client/demands/BuyDemand.h"
#include "client/demands/EntryEditors.h"
#include "client/demands/DemandData.h"
#include "client/demands/GoodsGridCells.h"
#include "client/service/ENGL_SERVIntf.h"
#include "client/demands/SaleDemandsList.h"
#include "client/common/AreaHost.h"
#include "client/common/SessionContext.h"
#include "client/common/ExceptionText.h"
#include "client/common/UMainGoods.h"
#include "client/common/UMainReferences.h"
#include "client/common/UMainWidgets.h"
#include "client/demands/UPaymentConditions.h"
#include "platform/ButtonEdit.h"
#include "platform/Colors.h"
#include "platform/Formats.h"
#include "platform/MessageBox.h"
#include "platform/PanelButton.h"
#include "platform/SidePanels.h"
#include "platform/SpinEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

using namespace PriceStep;

namespace {

using MainWidgets::Css;
using MainWidgets::NewButton;
using MainWidgets::NewMemo;
using MainWidgets::NewLabel;

const QString KBoxCaption = QStringLiteral("Varnelgrove");

// Captions at the left in a 150-pixel column, values at 155 a row lower (the column stands
// below the panel's 22-pixel title bar).
constexpr int KTitleHeight = 22;
constexpr int KValueLeft = 155;
constexpr int KBaseHeight = 410;

// The label is 145 pixels wide in a 150-pixel column, so right-aligned text ends 5 pixels short of
// the values.
QLabel* CaptionLabel(const QString& name, const QString& text, int top, QWidget* column)
{
    QLabel* l = NewLabel(name, text, column);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setStyleSheet(QStringLiteral("color: white;"));
    l->setGeometry(0, top, 145, 18);
    return l;
}

// Takes the top in the caption column's coordinates and adds the title bar, since values are
// children of the whole panel and not of the column. The cost field with top 170 lands at y = 192,
// next to its caption at 172 + 22 = 194.
void Place(QWidget* w, int top, int height, int width = 200)
{
    w->setGeometry(KValueLeft, top + KTitleHeight, width, height);
}

QDateEdit* NewPicker(const QString& name, QWidget* parent)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setCalendarPopup(true);
    d->setFixedWidth(100);
    return d;
}

void SetDecimals(TSpinEdit* edit, const QString& currency)
{
    edit->setDecimals(GetCurrencyPrecision(currency));
}

} // namespace

// The way the payment conditions dialog is run, handed on by OpenPaymentConditions. It is a
// replaceable function, and the default blocks in exec() until the dialog closes.
std::function<int(QDialog& dialog)> TBuyPanel::RunDialog = [](QDialog& dialog) { return dialog.exec(); };

TBuyPanel::TBuyPanel(TAreaHost& host, TSessionContext& session, QWidget* parent)
    : QObject(parent), FHost(host), FSession(session)
{
    setObjectName(QStringLiteral("BuyPanel"));
    // Created before BuildControls, which connects its timeout signal.
    TimerBtnBuyEnable = new QTimer(this);
    TimerBtnBuyEnable->setObjectName(QStringLiteral("TimerBtnBuyEnable"));
    TimerBtnBuyEnable->setInterval(1000);
    TimerBtnBuyEnable->setSingleShot(true);
    BuildControls(parent);
}

TBuyPanel::~TBuyPanel() = default;

// Creates the controls first and wires the events last, because the handlers and lambdas use
// nearly all of the controls. The widgets belong to their Qt parents, so nothing is deleted by
// hand.
void TBuyPanel::BuildControls(QWidget* parent)
{
    // Scrolls when the tab is lower than the panel, so the window never has to grow past
    // the screen for the send button to be reached.
    QScrollArea* scroll = MainWidgets::NewScrollArea(QStringLiteral("sbPanelBuyDemand"), parent);
    sbPanelBuyDemand = scroll;
    QWidget* content = MainWidgets::NewFilledWidget(QStringLiteral("pnBuyDemandContent"), 0xB0B0B0);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(4);

    panBuyDemand = new QWidget(content);
    panBuyDemand->setObjectName(QStringLiteral("panBuyDemand"));
    panBuyDemand->setFixedHeight(KBaseHeight);
    column->addWidget(panBuyDemand);

    // The title bar: the mode and the close button.
    auto* title = new QWidget(panBuyDemand);
    title->setObjectName(QStringLiteral("panBuyTitle"));
    // Far wider than the panel gets in practice, so the bar needs no resizing; the parent clips
    // the excess.
    title->setGeometry(0, 0, 2000, KTitleHeight);
    title->setStyleSheet(QStringLiteral("background: %1;").arg(Css(0x696969)));
    lblBuyCaption = NewLabel(QStringLiteral("lblBuyCaption"), QStringLiteral("Заявка на покупку"), title);
    lblBuyCaption->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(Css(0x73D8F9)));
    lblBuyCaption->setGeometry(8, 2, 400, 18);
    RzPanel21 = NewButton(QStringLiteral("RzPanel21"), QStringLiteral(">"), TPanelButton::THighlight::Grey, panBuyDemand);
    RzPanel21->setFixedSize(20, 18);

    pnFieldsBuy = new QWidget(panBuyDemand);
    pnFieldsBuy->setObjectName(QStringLiteral("pnFieldsBuy"));
    // The extra 2000 pixels keep the column's background going down if the panel becomes taller
    // than its base height. The parent clips what sticks out.
    pnFieldsBuy->setGeometry(0, KTitleHeight, 150, KBaseHeight + 2000);

    // Captions and values, one row each (tops in the caption column).
    struct TRow {
        const char* Caption;
        const char* CaptionName;
        int Top;
    };
    // Tops count from the upper edge of the column, below the title bar. The value controls
    // further down repeat these numbers within a few pixels, so a row has to be moved in both
    // places.
    const TRow rows[] = {
        {"Лот №", "lblFieldBuyNumLot", 5},
        {"Объем", "lblFieldBuyLotValue", 25},
        {"Валюта", "lblFieldBuyValuta", 45},
        {"Шаг цены", "lblFieldBuyPriceStep", 65},
        {"Сертификат", "lblFieldBuyCertificate", 85},
        {"Стартовая стоимость", "lblFieldBuyStartPrice", 110},
        {"Текущая стоимость", "lblFieldBuyCurPrice", 130},
        {"Сумма НДС", "lblFieldBuySumAct", 150},
        {"Стоимость (с уч. НДС)", "lblFieldBuyCost", 172},
        {"Ставка НДС", "lblFieldBuyAct", 198},
        {"Клиент", "lblFieldBuyClient", 222},
        {"Филиал", "lblFieldBuyBranch", 246},
        {"Срок выполнения услуг", "lblFieldBuyDelivPeriod", 270},
        {"Место выполнения работ", "lblFieldBuyLocation", 296},
        {"Условия оплаты", "lblFieldBuyPayCondition", 340},
        {"Доп. информация", "lblFieldBuyAddInfo", 366},
    };
    for (const TRow& r : rows) {
        QLabel* l = CaptionLabel(QLatin1String(r.CaptionName), QString::fromUtf8(r.Caption), r.Top, pnFieldsBuy);
        // This caption is the one kept in a member; the others can be found by object name.
        if (l->objectName() == QLatin1String("lblFieldBuyCertificate"))
            lblFieldBuyCertificate = l;
    }
    auto value = [&](QLabel*& label, const char* name, int top) {
        label = NewLabel(QLatin1String(name), QString(), panBuyDemand);
        Place(label, top, 18, 300);
    };
    // Never shown: it carries the id of the loaded demand as text. FillFromRecord writes it, and
    // btnOKBuyDemandClick reads it to know which demand the bid is for.
    lblBuyDemand = NewLabel(QStringLiteral("lblBuyDemand"), QString(), panBuyDemand);
    lblBuyDemand->hide();
    value(lblBuyNumLot, "lblBuyNumLot", 5);
    value(lblBuyLotValue, "lblBuyLotValue", 25);
    value(lblBuyValuta, "lblBuyValuta", 45);
    value(lblBuyPriceStep, "lblBuyPriceStep", 65);
    lblBuyPriceStep->setText(QStringLiteral("2 %"));
    value(lblBuyCertificate, "lblBuyCertificate", 85);
    value(lblBuyStartPrice, "lblBuyStartPrice", 110);
    value(lblBuyCurPrice, "lblBuyCurPrice", 130);
    value(lblBuySumAct, "lblBuySumAct", 150);

    seBuyCost = new TSpinEdit(panBuyDemand);
    seBuyCost->setObjectName(QStringLiteral("seBuyCost"));
    seBuyCost->setRange(0, BuyCostMaximum);
    seBuyCost->setDecimals(2);
    Place(seBuyCost, 170, 22, 180);
    // Never shown either: its value holds the record's current price and its tag says whether the
    // list row is marked as buying. ReadPrices takes both from here.
    seBuyCurCostWithVat = new TSpinEdit(panBuyDemand);
    seBuyCurCostWithVat->setObjectName(QStringLiteral("seBuyCurCostWithVat"));
    seBuyCurCostWithVat->setRange(0, BuyCostMaximum);
    seBuyCurCostWithVat->hide();

    auto combo = [&](QComboBox*& box, const char* name, int top, int width) {
        box = new QComboBox(panBuyDemand);
        box->setObjectName(QLatin1String(name));
        Place(box, top, 22, width);
    };
    combo(cbBuyAct, "cbBuyAct", 196, 180);
    combo(cbBuyClientCode, "cbBuyClientCode", 220, 300);
    combo(cbBuyBranch, "cbBuyBranch", 244, 300);

    combo(cbBuyDelivPeriod, "cbBuyDelivPeriod", 268, 150);
    // The start date picker and the method combo share one spot at x = 315, and the end date
    // stands at 525, 10 pixels right of the 200-pixel combo. Both pickers start hidden, and
    // LayoutDelivery arranges the group for the chosen term.
    dtpBuyDelivPeriodDateFrom = NewPicker(QStringLiteral("dtpBuyDelivPeriodDateFrom"), panBuyDemand);
    dtpBuyDelivPeriodDateFrom->move(KValueLeft + 160, 268 + KTitleHeight);
    combo(cbBuyDelivPeriodMethod, "cbBuyDelivPeriodMethod", 268, 200);
    cbBuyDelivPeriodMethod->move(KValueLeft + 160, 268 + KTitleHeight);
    dtpBuyDelivPeriodDateTo = NewPicker(QStringLiteral("dtpBuyDelivPeriodDateTo"), panBuyDemand);
    dtpBuyDelivPeriodDateTo->move(KValueLeft + 370, 268 + KTitleHeight);
    for (QDateEdit* d : {dtpBuyDelivPeriodDateFrom, dtpBuyDelivPeriodDateTo}) {
        TakeDateFromCalendarOnly(d);
        d->hide();
    }

    meBuyLocation = NewMemo(QStringLiteral("meBuyLocation"), panBuyDemand);
    Place(meBuyLocation, 294, 40, 300);
    beBuyPayCondition = new TButtonEdit(panBuyDemand);
    beBuyPayCondition->setObjectName(QStringLiteral("beBuyPayCondition"));
    Place(beBuyPayCondition, 338, 22, 300);
    meBuyAddInfo = NewMemo(QStringLiteral("meBuyAddInfo"), panBuyDemand);
    Place(meBuyAddInfo, 364, 22, 300);
    FitCaptionColumn(pnFieldsBuy, panBuyDemand);

    sgBuyRootGoods = new TRootGoodsGrid(TGoodsGridKind::BuyRootGoods, content);
    sgBuyRootGoods->setMinimumHeight(120);
    // The stretch of 1 gives the goods grid the height left over by the fixed-height parts around
    // it.
    column->addWidget(sgBuyRootGoods, 1);
    FPriceEditor = new TGridPriceEditor(QStringLiteral("edBuyNewPrice"), sgBuyRootGoods, content);
    // Leaving the editor is what commits a price, so any way of taking the focus from it ends in
    // edBuyNewPriceExit.
    FPriceEditor->OnExit = [this] { edBuyNewPriceExit(); };
    edBuyNewPrice = FPriceEditor->Edit();
    mBuyGoodCuttingDetail = NewMemo(QStringLiteral("mBuyGoodCuttingDetail"), content);
    mBuyGoodCuttingDetail->setFixedHeight(50);
    column->addWidget(mBuyGoodCuttingDetail);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 0, 6, 0);
    btnOKBuyDemand = NewButton(QStringLiteral("btnOKBuyDemand"), QStringLiteral("Подать заявку"),
                               TPanelButton::THighlight::Amber, content);
    // Hovering commits an open price editor before the click.
    btnOKBuyDemand->SetFocusFirst(true);
    btnCancelBuyDemand = NewButton(QStringLiteral("btnCancelBuyDemand"), QStringLiteral("Закрыть"),
                                   TPanelButton::THighlight::Grey, content);
    buttons->addWidget(btnOKBuyDemand, 1);
    buttons->addWidget(btnCancelBuyDemand);
    column->addLayout(buttons);
    scroll->setWidget(content);
    panBuyDemand->installEventFilter(this);

    // ---- events
    sgBuyRootGoods->CounterDemandEntry = [this] { return CounterDemand(); };
    sgBuyRootGoods->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers Shift) { sgBuyRootGoodsKeyDown(Key, Shift); };
    sgBuyRootGoods->OnDblClick = [this] { sgBuyRootGoodsDblClick(); };
    sgBuyRootGoods->OnGoodsSelect = [this](int ARow) { sgBuyRootGoodsSelectCell(ARow); };
    seBuyCost->OnChanging = [this](double proposed) { return seBuyCostChanging(proposed); };
    seBuyCost->OnButtonClick = [this](bool down) { seBuyCostButtonClick(down); };
    connect(RzPanel21, &TPanelButton::clicked, this, &TBuyPanel::RzPanel21Click);
    connect(btnCancelBuyDemand, &TPanelButton::clicked, this, &TBuyPanel::btnCancelBuyDemandClick);
    connect(btnOKBuyDemand, &TPanelButton::clicked, this, &TBuyPanel::btnOKBuyDemandClick);
    connect(TimerBtnBuyEnable, &QTimer::timeout, this, &TBuyPanel::TimerBtnBuyEnableTimer);
    // The user's choices only: a fill sets the combos without running the handlers.
    connect(cbBuyClientCode, &QComboBox::activated, this, [this] { onBuyDemandChange(cbBuyClientCode); });
    connect(cbBuyBranch, &QComboBox::activated, this, [this] { onBuyDemandChange(cbBuyBranch); });
    connect(cbBuyAct, &QComboBox::activated, this, &TBuyPanel::cbBuyActChange);
    connect(cbBuyDelivPeriod, &QComboBox::activated, this, &TBuyPanel::cbBuyDelivPeriodChange);
    connect(cbBuyDelivPeriodMethod, &QComboBox::activated, this, &TBuyPanel::cbBuyDelivPeriodMethodChange);
    // Unlike activated, dateChanged also fires when code sets a date, so FFilling has to keep the
    // fill's own dates from being handled as a choice.
    for (QDateEdit* d : {dtpBuyDelivPeriodDateFrom, dtpBuyDelivPeriodDateTo})
        connect(d, &QDateEdit::dateChanged, this, [this] {
            if (!FFilling)
                dtpBuyDelivPeriodDateCloseUp();
        });
    connect(beBuyPayCondition, &TButtonEdit::ButtonClick, this, &TBuyPanel::beBuyPayConditionButtonClick);
}

// Stores the callbacks of the window around the panel and registers the panel with its side
// panels. Each callback is tested before use, so a missing one skips its step or gives a default
// such as 0 or an empty text. Without SidePanels, IsOpen stays false and OpenInMode returns before
// it shows anything.
void TBuyPanel::Attach(const THost& host)
{
    Host = host;
    if (Host.SidePanels)
        Host.SidePanels->Register(sbPanelBuyDemand, [this] { btnCancelBuyDemandClick(); });
}

bool TBuyPanel::IsOpen() const
{
    return Host.SidePanels && Host.SidePanels->IsOpen(sbPanelBuyDemand);
}

// The title text itself is the mode; there is no separate flag. ShowMode is where it changes, and
// whatever it shows here also decides whether btnOKBuyDemandClick sends a counter bid.
bool TBuyPanel::CounterDemand() const
{
    return lblBuyCaption->text() == BuyDemand::AlterCaption();
}

// ---------------------------------------------------------------- opening and closing

void TBuyPanel::btnAddDemandClick()
{
    OpenInMode(BuyDemand::BuyCaption(), false);
}

void TBuyPanel::btnAddAlterDemandClick()
{
    OpenInMode(BuyDemand::AlterCaption(), true);
}

// Switches the mode by setting the title that CounterDemand compares. The button text includes the
// lot number for a plain bid, so the method has to run again once another lot is loaded. The
// location can't be edited in either mode, and payment conditions can be edited in a counter bid
// alone.
void TBuyPanel::ShowMode(const QString& caption, bool counter)
{
    meBuyLocation->setReadOnly(true);
    beBuyPayCondition->setEnabled(counter);
    lblBuyCaption->setText(caption);
    btnOKBuyDemand->SetCaption(counter ? QStringLiteral("Подать встречную заявку")
                                       : QStringLiteral("Подать заявку на лот №") + lblBuyNumLot->text());
}

// Stretches each control from where it stands to 20 pixels before the right edge, but never below
// 20 pixels. At a width of 700 the client combo at x = 155 becomes 700 - 155 - 20 = 525 wide, and
// the method combo at x = 315 becomes 365.
void TBuyPanel::WidenControls(int width)
{
    for (QWidget* w : std::initializer_list<QWidget*>{cbBuyClientCode, cbBuyBranch, meBuyLocation, cbBuyDelivPeriodMethod,
                                                      beBuyPayCondition, meBuyAddInfo})
        w->resize(std::max(20, width - w->x() - 20), w->height());
}

// Pressing the button of the current mode again closes the panel, while the other mode's button
// switches an open panel without resizing it. The mode is set before the reload, because the fill
// asks CounterDemand which mode it is in.
void TBuyPanel::OpenInMode(const QString& caption, bool counter)
{
    // Cleared before the reload below: while it is set, FillDue turns down a record with the same
    // lot and price step.
    FSession.BuyDemandChanged = false;
    if (Host.ResetDetailButtons)
        Host.ResetDetailButtons();
    // The delivery term can be changed in a counter bid alone; a plain bid accepts the lot's own
    // term.
    for (QWidget* w : std::initializer_list<QWidget*>{cbBuyDelivPeriod, cbBuyDelivPeriodMethod, dtpBuyDelivPeriodDateFrom,
                                                      dtpBuyDelivPeriodDateTo})
        w->setEnabled(counter);
    if (!Host.SidePanels)
        return;
    if (IsOpen()) {
        if (lblBuyCaption->text() == caption) {
            // The button that opened the panel closes every side panel.
            Host.SidePanels->CloseAll();
            return;
        }
        ShowMode(caption, counter);
    } else {
        ShowMode(caption, counter);
        // 70 percent of the list in whole pixels: a list of 1000 gives 700, and 0 stands in when
        // the host supplies no width.
        const int width = (Host.ListWidth ? Host.ListWidth() : 0) * 70 / 100;
        Host.SidePanels->Open(sbPanelBuyDemand, width);
        WidenControls(width);
    }
    // Comes after the panel is open, since FillDue declines any record while it is closed.
    if (Host.ReloadSelected)
        Host.ReloadSelected();
    sgBuyRootGoods->viewport()->update();
    if (counter)
        cbBuyDelivPeriod->setFocus();
    else
        seBuyCost->setFocus();
}

void TBuyPanel::btnCancelBuyDemandClick()
{
    RzPanel21Click();
}

// A toggle, also used by the cancel button: an open panel shrinks to width 0, and a closed one
// opens at half the list's width.
void TBuyPanel::RzPanel21Click()
{
    if (Host.SidePanels) {
        if (IsOpen())
            Host.SidePanels->SetWidth(sbPanelBuyDemand, 0);
        else
            Host.SidePanels->Open(sbPanelBuyDemand, (Host.ListWidth ? Host.ListWidth() : 0) * 50 / 100);
    }
    // Dropped in both directions, so the trader's unsent entries no longer hold off the next fill.
    FSession.BuyDemandChanged = false;
}

// ---------------------------------------------------------------- change tracking

void TBuyPanel::onBuyDemandChange(QObject* sender)
{
    // The tag is 0 from the start of FillFromRecord until its values are in place, so handlers
    // called by the fill pass through here without marking a change or enabling the button.
    if (ControlTag(btnOKBuyDemand) == 1) {
        FSession.BuyDemandChanged = true;
        btnOKBuyDemand->setEnabled(true);
    }
    // Runs during a fill as well, whatever the tag, because FillFromRecord relies on it to load
    // the branches of the client it has chosen.
    if (sender == cbBuyClientCode) {
        FillBranchesCombo(FHost.ReferenceLists().ClientIdByName(cbBuyClientCode->currentText()), true, cbBuyBranch);
        SelectComboItemByID(QString(), cbBuyBranch);
    }
}

void TBuyPanel::cbBuyActChange()
{
    // Prices are brought in line with the new rate first. The second call then marks the change
    // even if the recalculation altered no price.
    RecalcBuyDemandVat();
    onBuyDemandChange(nullptr);
}

// ---------------------------------------------------------------- prices

PriceStep::TBuyPrices TBuyPanel::ReadPrices() const
{
    // Copies the controls and flags the price rules need into a plain struct, label texts
    // included, so the PriceStep functions work without touching widgets. Changes to the copy
    // reach the screen through WritePrices.
    TBuyPrices p;
    p.Currency = lblBuyValuta->text();
    p.Rate = SelectedComboId(cbBuyAct);
    // FillFromRecord sets this tag to 1 when the record's ACT field holds no number, which leaves
    // the choice of the rate to the bidder.
    p.BidderChoosesVat = ControlTag(cbBuyAct) == 1;
    p.PriceStep = FPriceStep;
    p.PeriodType = FSession.CurPeriodType;
    p.Cost = seBuyCost->value();
    p.CurCostWithVat = seBuyCurCostWithVat->value();
    p.HasCurCost = FHasCurCost;
    p.Buying = ControlTag(seBuyCurCostWithVat) == 1;
    p.Trading = bTrading;
    p.ZeroPrice = bZeroPrice;
    p.StartPriceText = lblBuyStartPrice->text();
    p.CurPriceText = lblBuyCurPrice->text();
    p.SumActText = lblBuySumAct->text();
    return p;
}

// Puts back the parts of the snapshot that the price rules may change. With trackChange a changed
// price sets the session's flag, but not during a fill, when the button's tag is 0. The flag is
// never cleared here, so an earlier edit stays marked.
void TBuyPanel::WritePrices(const PriceStep::TBuyPrices& p, bool trackChange)
{
    bZeroPrice = p.ZeroPrice;
    lblBuyStartPrice->setText(p.StartPriceText);
    lblBuyCurPrice->setText(p.CurPriceText);
    lblBuySumAct->setText(p.SumActText);
    seBuyCost->setValue(p.Cost);
    if (trackChange && p.Changed && ControlTag(btnOKBuyDemand) == 1)
        FSession.BuyDemandChanged = true;
}

bool TBuyPanel::seBuyCostChanging(double proposed) const
{
    return PriceStep::seBuyCostChanging(ReadPrices(), proposed);
}

// Goods prices are changed in the grid through the adapter, while totals and cost travel in the
// snapshot and show up after WritePrices.
void TBuyPanel::seBuyCostButtonClick(bool down)
{
    TGridGoodsCells goods(*sgBuyRootGoods);
    TBuyPrices p = ReadPrices();
    PriceStep::seBuyCostButtonClick(goods, p, down);
    WritePrices(p, true);
}

// Needs both captures, FDemandDataBefore from the record and FDemandDataAfter from the filled
// grid, so FillFromRecord has to make them before it calls this.
void TBuyPanel::RecalcBuyDemandVat()
{
    TGridGoodsCells goods(*sgBuyRootGoods);
    TBuyPrices p = ReadPrices();
    PriceStep::RecalcBuyDemandVat(goods, p, FDemandDataBefore, FDemandDataAfter);
    WritePrices(p, true);
}

// ---------------------------------------------------------------- delivery term

void TBuyPanel::LayoutDelivery()
{
    // A date set by the layout would fire dateChanged and come back here through
    // dtpBuyDelivPeriodDateCloseUp, marking a change nobody made. The blockers last until the
    // function returns.
    const QSignalBlocker from(dtpBuyDelivPeriodDateFrom);
    const QSignalBlocker to(dtpBuyDelivPeriodDateTo);
    LayoutDeliveryPeriodControls(sbPanelBuyDemand->width(), cbBuyDelivPeriod, cbBuyDelivPeriodMethod,
                                 dtpBuyDelivPeriodDateFrom, dtpBuyDelivPeriodDateTo);
}

void TBuyPanel::cbBuyDelivPeriodChange()
{
    // The method combo is refilled for the new term before the layout, which looks at both combos.
    FillDeliveryStartCombo(cbBuyDelivPeriod, cbBuyDelivPeriodMethod);
    LayoutDelivery();
    onBuyDemandChange(nullptr);
}

void TBuyPanel::cbBuyDelivPeriodMethodChange()
{
    LayoutDelivery();
    onBuyDemandChange(nullptr);
}

void TBuyPanel::dtpBuyDelivPeriodDateCloseUp()
{
    LayoutDelivery();
    onBuyDemandChange(nullptr);
}

// ---------------------------------------------------------------- the price editor

void TBuyPanel::sgBuyRootGoodsKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // Goods prices can be edited in a counter bid alone; other keys and modes leave Key as it
    // came.
    if (!CounterDemand() || !OpensPriceEditor(Key, Shift))
        return;
    // Column 7, the current price, of the current row.
    if (FPriceEditor->Open(sgBuyRootGoods->ColCount() - 3, sgBuyRootGoods->Row(), Key))
        Key = 0;
}

void TBuyPanel::sgBuyRootGoodsDblClick()
{
    if (CounterDemand())
        FPriceEditor->Open(sgBuyRootGoods->ColCount() - 3, sgBuyRootGoods->Row(), Qt::Key_Return);
}

// CommitBuyPrice decides on the typed text and updates the grid and the snapshot. An unchanged or
// refused price writes nothing back to the panel, and a refusal also tells the trader that the
// current price can't be raised.
void TBuyPanel::edBuyNewPriceExit()
{
    TGridGoodsCells goods(*sgBuyRootGoods);
    TBuyPrices p = ReadPrices();
    switch (CommitBuyPrice(goods, p, FPriceEditor->Row(), FPriceEditor->Text())) {
    case TEditorCommit::Unchanged:
        break;
    case TEditorCommit::Refused:
        MessageBox(QStringLiteral("Текущая цена не может быть увеличена!"), KBoxCaption, mtInformation, mbOK);
        break;
    case TEditorCommit::Taken:
        // Set directly because a taken price is an edit in any case, which is why WritePrices is
        // called without tracking.
        FSession.BuyDemandChanged = true;
        WritePrices(p, false);
        break;
    }
}

// Grid row 1 belongs to entry 0, so row 3 shows entry 2. The header row and rows beyond the end of
// the list leave the memo's text as it is.
void TBuyPanel::sgBuyRootGoodsSelectCell(int row)
{
    const QStringList& detail = FHost.ReferenceLists().FGoodCuttingDetail;
    if (!detail.isEmpty() && row >= 1 && row - 1 < detail.size())
        mBuyGoodCuttingDetail->setPlainText(detail.at(row - 1));
}

// Keeps the close button 2 pixels from the right edge: at a panel width of 500 the 20-pixel button
// goes to x = 478. Returning false lets the panel handle the event as well.
bool TBuyPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == panBuyDemand && event->type() == QEvent::Resize)
        RzPanel21->move(panBuyDemand->width() - RzPanel21->width() - 2, 2);
    return false;
}

// ---------------------------------------------------------------- payment conditions

bool TBuyPanel::OpenPaymentConditions(TPayConditionData& data)
{
    // The service is passed as a function, so the dialog gets it from FHost at the moment of each
    // call.
    return TFPaymentConditions::Edit(
        FHost.DialogParent(), [this]() -> IENGL_SERV& { return FHost.Service(); }, FSession.AccountKey, data, RunDialog);
}

void TBuyPanel::beBuyPayConditionButtonClick()
{
    // Marked before the dialog opens. Its event loop can let a reload through, and DetailLoaded
    // leaves the payment conditions alone once the flag is set.
    onBuyDemandChange(nullptr);
    // The dialog works on a copy, so FPayConditionData keeps its old content for as long as the
    // dialog is open.
    TPayConditionData data = FPayConditionData;
    OpenPaymentConditions(data);
    FPayConditionData = data;
    beBuyPayCondition->SetText(FPayConditionData.PayCondition);
}

void TBuyPanel::ResetPayConditionData()
{
    FPayConditionData = TPayConditionData();
}

void TBuyPanel::TakePayConditions(const TRecordFields& r)
{
    FPayConditionData = SaleDemands::PayConditionOf(r);
}

// ---------------------------------------------------------------- filling

bool TBuyPanel::FillDue(const TRecordFields& record) const
{
    if (!IsOpen())
        return false;
    const QString step = Host.PriceStepText ? Host.PriceStepText() : QString();
    // A record is filled in when nothing is waiting to be sent, when it is another lot, or when
    // the staff's price step has changed. The step is compared as text, so it must be put together
    // exactly as FillFromRecord does it: step "2" gives "2%".
    return !FSession.BuyDemandChanged || lblBuyNumLot->text() != record.Field(u"NUM_LOT") ||
           lblBuyPriceStep->text() != step + u'%';
}

// Loads one record into the panel. The order matters: delivery term, lot fields, rate and client
// first, then the goods, then the totals and price rules that read all of these. It also writes
// the record's trading state back into the caller's list row through mark.
void TBuyPanel::FillFromRecord(int demandId, const TRecordFields& r, TSaleDemandRow& mark)
{
    // Two guards work side by side: FFilling silences the date pickers' signals, and the zero tag
    // below keeps the handlers called from here from marking a change.
    FFilling = true;
    FPriceEditor->Hide();
    bZeroPrice = false;
    SetControlTag(btnOKBuyDemand, 0);
    SetControlTag(btnCancelBuyDemand, 0);
    // The default for both dates; an empty or unreadable date in the record leaves today standing.
    const QDate today = DateTimeToQDate(Date());
    dtpBuyDelivPeriodDateFrom->setDate(today);
    dtpBuyDelivPeriodDateTo->setDate(today);
    FDemandDataBefore = CaptureDemandData(r);

    // The delivery term as the record has it.
    FillDeliveryCombos(r.Field(u"TERM_ID"), cbBuyDelivPeriod);
    SelectComboItemByID(QString::number(r.IntField(u"STAT_TERM", -1)), cbBuyDelivPeriod);
    // Called by hand, since selecting from code doesn't fire activated. It refills the method
    // combo, so the record's method has to be selected after it or the choice would be lost.
    cbBuyDelivPeriodChange();
    SelectComboItemByID(QString::number(r.IntField(u"DELIVERY_METHOD", -1)), cbBuyDelivPeriodMethod);
    cbBuyDelivPeriodMethodChange();
    const QString begin = r.Field(u"DELIVERY_DATE_BEGIN"), end = r.Field(u"DELIVERY_DATE_END");
    TDateTime date = 0;
    if (!begin.isEmpty() && TryStrToDate(begin.trimmed(), date)) {
        dtpBuyDelivPeriodDateFrom->setDate(DateTimeToQDate(date));
        dtpBuyDelivPeriodDateCloseUp();
    }
    if (!end.isEmpty() && TryStrToDate(end.trimmed(), date)) {
        dtpBuyDelivPeriodDateTo->setDate(DateTimeToQDate(date));
        dtpBuyDelivPeriodDateCloseUp();
    }
    SetControlTag(btnCancelBuyDemand, 1);
    LayoutDelivery();

    const QString currency = r.Field(u"VALUTA");
    SetDecimals(seBuyCost, currency);
    SetDecimals(seBuyCurCostWithVat, currency);
    double curCost = 0;
    // A price that is no number shows as 0, and FHasCurCost keeps it apart from a real price of 0.
    FHasCurCost = TryStrToFloat(r.Field(u"CUR_PRICE").trimmed(), curCost);
    seBuyCurCostWithVat->setValue(FHasCurCost ? curCost : 0);

    lblBuyDemand->setText(QString::number(demandId));
    MainWidgets::FillLotControls({.NumLot = lblBuyNumLot,
                                   .LotValue = lblBuyLotValue,
                                   .Valuta = lblBuyValuta,
                                   .Certificate = lblBuyCertificate,
                                   .Location = meBuyLocation,
                                   .AddInfo = meBuyAddInfo},
                                  r);
    const QString step = Host.PriceStepText ? Host.PriceStepText() : QString();
    lblBuyPriceStep->setText(step + u'%');
    beBuyPayCondition->SetText(r.Field(u"USL_OPL"));

    double act = 0;
    const bool ownRate = TryStrToFloat(r.Field(u"ACT").trimmed(), act);
    // Tag 0 means the record brings its own rate in ACT; tag 1 lets the bidder choose. The combo
    // is preset from ACT_SALER either way.
    SetControlTag(cbBuyAct, ownRate ? 0 : 1);
    SelectComboItemByID(QString::number(r.IntField(u"ACT_SALER", -1)), cbBuyAct);

    // Same mode as before, but the button's text has to pick up the lot number just filled in.
    ShowMode(lblBuyCaption->text(), CounterDemand());

    // The record's client when the user has it, else the first.
    int client = cbBuyClientCode->findText(FHost.ReferenceLists().ClientNameById(r.Field(u"ID_CLIENT")));
    // The name from the record is tried when the id is empty or leads to no item. If that fails
    // too, or finds a blank item, index 0 is taken, and a combo without items gets -1.
    if (client < 0 || r.Field(u"ID_CLIENT").isEmpty())
        client = cbBuyClientCode->findText(r.Field(u"NAME_CLIENT"));
    if (client < 0 || cbBuyClientCode->itemText(client).isEmpty())
        client = 0;
    cbBuyClientCode->setCurrentIndex(cbBuyClientCode->count() > 0 ? client : -1);
    // setCurrentIndex doesn't fire activated, so the handler is called directly to load this
    // client's branches; the record's branch can be selected only after that.
    onBuyDemandChange(cbBuyClientCode);
    SelectComboItemByID(r.Field(u"ID_FIRM_BRANCH_BUYER"), cbBuyBranch);

    sgBuyRootGoods->FillGoods(r, false);
    // value(0) gives an empty text when there are no entries, where at(0) would be out of range.
    mBuyGoodCuttingDetail->setPlainText(FHost.ReferenceLists().FGoodCuttingDetail.value(0));
    TGridGoodsCells goods(*sgBuyRootGoods);
    {
        const TTotals t = PanelTotals(goods, TCostField::seBuyCost, currency, ownRate);
        lblBuyStartPrice->setText(t.StartPrice);
        lblBuyCurPrice->setText(t.CurPrice);
        lblBuySumAct->setText(t.SumAct);
    }

    // The step, the buying tag and bTrading all go into ReadPrices, so they are set before the
    // recalculation below.
    FPriceStep = Host.PriceStepValue ? Host.PriceStepValue() : 0;
    SetControlTag(seBuyCurCostWithVat, mark.bBuying ? 1 : 0);
    bTrading = r.IntField(u"TRADE_IN", 0) != 0;
    mark.bTrading = bTrading;

    // Taken from the filled grid before any price rule runs, as RecalcBuyDemandVat compares
    // against this state.
    CaptureDemandGoods(FDemandDataAfter, goods);
    // A demand in trading gets the full recalculation of VAT, any other just fresh totals. Neither
    // marks a change, because the button's tag is still 0.
    if (bTrading) {
        RecalcBuyDemandVat();
    } else {
        TBuyPrices p = ReadPrices();
        RefreshBuyTotals(goods, p);
        WritePrices(p, false);
    }
    // From here on the handlers count as the trader's edits, so this has to follow the last price
    // written by the fill.
    SetControlTag(btnOKBuyDemand, 1);
    ShowGroupFields(FHost.ReferenceLists().FCuttingFields, r, 2, panBuyDemand, pnFieldsBuy);
    FFilling = false;
}

// Payment conditions come from the record only while no edit is pending. The fill itself doesn't
// look at the flag; FillDue is the test for whether one is wanted.
void TBuyPanel::DetailLoaded(int demandId, const TRecordFields& record, TSaleDemandRow& mark)
{
    if (!FSession.BuyDemandChanged)
        TakePayConditions(record);
    FillFromRecord(demandId, record, mark);
}

// ---------------------------------------------------------------- sending

void TBuyPanel::TimerBtnBuyEnableTimer()
{
    TimerBtnBuyEnable->stop();
    btnOKBuyDemand->setEnabled(true);
    btnCancelBuyDemand->setEnabled(true);
}

// Checks the entries, collects them into a request, sends it and then reloads the list. A failed
// check ends with a message before any button is disabled or anything is sent.
void TBuyPanel::btnOKBuyDemandClick()
{
    BuyDemand::TChecks checks;
    checks.DemandLabel = lblBuyDemand->text();
    checks.TermText = cbBuyDelivPeriod->currentText();
    checks.MethodText = cbBuyDelivPeriodMethod->currentText();
    // isHidden reports whether the picker itself was hidden, whereas isVisible would also turn
    // false when a parent isn't on screen.
    checks.BothPickersVisible = !dtpBuyDelivPeriodDateFrom->isHidden() && !dtpBuyDelivPeriodDateTo->isHidden();
    checks.DateFrom = dtpBuyDelivPeriodDateFrom->date();
    checks.DateTo = dtpBuyDelivPeriodDateTo->date();
    QString message = BuyDemand::Validate(checks);
    // The volume comes from the list's row of this very lot.
    const int demandId = StrToIntDef(lblBuyDemand->text(), -1);
    QString lotVolume;
    // The list is asked only after the other checks have passed, and the same call fills
    // lotVolume. A missing callback counts as a demand that is not in the list.
    if (message.isEmpty() && !(Host.RowOfDemand && Host.RowOfDemand(demandId, lotVolume)))
        message = QStringLiteral("Повторите, пожалуйста, подачу заявки!");
    if (!message.isEmpty()) {
        MessageBox(message, KBoxCaption, mtInformation, mbOK);
        return;
    }

    BuyDemand::TRequest rq;
    rq.DemandId = demandId;
    rq.SectionId = FSession.SectionId;
    rq.SessionId = FSession.SessionId;
    rq.LotValue = BuyDemand::LotVolume(lotVolume);
    rq.Price = seBuyCost->value();
    rq.Act = SelectedComboId(cbBuyAct);
    rq.DeliveryBlock = BuildDeliveryRequest(cbBuyDelivPeriod, cbBuyDelivPeriodMethod, dtpBuyDelivPeriodDateFrom,
                                            dtpBuyDelivPeriodDateTo);
    rq.PaymentBlock = BuildPaymentConditionRequest(FPayConditionData);
    // A second press can't send it again before the second is over.
    btnOKBuyDemand->setEnabled(false);
    btnCancelBuyDemand->setEnabled(false);
    // Started before the send so that each way out, including the return after an exception, gets
    // both buttons back from the timer.
    TimerBtnBuyEnable->start();
    rq.Branch = SelectedComboId(cbBuyBranch);
    // Row 0 is the header. Each goods row sends the object kept in column 0 and the typed numbers
    // of columns 7 and 4, in that order.
    for (int n = 1; n < sgBuyRootGoods->RowCount(); ++n)
        rq.Goods.append({sgBuyRootGoods->Objects(0, n), ReadTypedNumber(sgBuyRootGoods->Cells(7, n)),
                         ReadTypedNumber(sgBuyRootGoods->Cells(4, n))});
    rq.ClientId = FHost.ReferenceLists().ClientIdByName(cbBuyClientCode->currentText());

    BuyDemand::TSendResult result;
    try {
        // Send may put a question to the trader through the last argument; Yes lets it continue,
        // and No is the preselected answer.
        result = BuyDemand::Send([this]() -> IENGL_SERV& { return FHost.Service(); }, CounterDemand(),
                                 BuyDemand::BuildRequest(rq), [](const QString& errMsg) {
                                     return MessageBox(errMsg, QStringLiteral("Заявки"), mtInformation, mbYesNo,
                                                       mbNo) == mrYes;
                                 });
    } catch (const std::exception& e) {
        // The trader's entries stay: no reload, the change flag as it was.
        FHost.ShowException(ExceptionText(e));
        return;
    }
    // The message box is for a refusal with an error code; a success, or a failure with code 0,
    // goes to the status line.
    if (!result.Result && result.ErrCode != 0)
        MessageBox(result.ErrMsg, KBoxCaption, mtInformation, mbOK);
    else
        FHost.ShowStatus(result.ErrMsg);
    // Cleared after a refusal as well, and before the reload, so that FillDue lets the fresh
    // record replace the entries.
    FSession.BuyDemandChanged = false;
    if (Host.ReloadList)
        Host.ReloadList();
    if (Host.FocusList)
        Host.FocusList();
}
