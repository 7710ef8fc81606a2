/*
 * Builds the main window and joins its tabs, side panels, timers and dialogs into one client. The
 * constructor creates the sheets first, then the areas on them, and WireAreas connects those areas
 * through signals, callback structs and the Hooks table, so that one area reaches another through
 * a function the window supplies. FormCreate resets the session's starting state,
 * InitializeComponents loads the reference lists the program cannot run without, and CreateFrames
 * adds the frames that need session data. Closing goes from closeEvent through FormClose to
 * BeginExit, which stops the timers before requests are aborted. The Session object is shared by
 * the areas and holds the role, period and stop flags that these steps test.
 */
#include "client/window/UMain.h"

#include "client/demands/UCompareDemands.h"
#include "client/deposit/UDeposit.h"
#include "client/demands/UMainBuy.h"
#include "client/demands/UMainCorrection.h"
#include "client/deals/UMainDeals.h"
#include "client/demands/UMainOwnDemands.h"
#include "client/common/UMainReferences.h"
#include "client/demands/UMainSaleDemands.h"
#include "client/staff/UMainStaff.h"
#include "client/traders/UMainTraders.h"
#include "client/common/UMainWidgets.h"
#include "client/messages/UMessage.h"
#include "client/common/UMisc.h"
#include "client/startup/UModule.h"
#include "platform/Colors.h"
#include "platform/Formats.h"
#include "platform/MessageBox.h"
#include "platform/PanelButton.h"
#include "platform/VersionInfo.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using MainWidgets::Css;
using MainWidgets::NewButton;
using MainWidgets::NewLabel;

// The interval is in milliseconds. A timer started here ticks only once control is back in the
// event loop, so the constructor may start it before WireAreas connects its slot.
QTimer* NewTimer(QObject* owner, const QString& name, int interval, bool enabled)
{
    // The owner becomes the parent, which both deletes the timer with the window and lets
    // BeginExit find it through findChildren.
    auto* t = new QTimer(owner);
    t->setObjectName(name);
    t->setInterval(interval);
    if (enabled)
        t->start();
    return t;
}

} // namespace

// The order is binding: sheets, then the areas that take a sheet as parent, then the buy panel
// that sits inside the sale list's side panels, and WireAreas last, because it dereferences every
// one of them.
TFMain::TFMain(QWidget* parent)
    : QMainWindow(parent), References(std::make_unique<TReferenceLists>(*this, Session))
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("Varnelgrove"));
    resize(1280, 800);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("panMain"));
    central->setAutoFillBackground(true);
    QPalette pal = central->palette();
    pal.setColor(QPalette::Window, BGRToColor(0xB0B0B0));
    central->setPalette(pal);
    setCentralWidget(central);
    auto* mainLayout = new QVBoxLayout(central);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    CreateHeader(central);
    mainLayout->addWidget(panHeader);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    body->setSpacing(6);
    mainLayout->addLayout(body, 1);

    pageControl = new QTabWidget(central);
    pageControl->setObjectName(QStringLiteral("pageControl"));
    pageControl->setDocumentMode(false);
    pageControl->setStyleSheet(
        QStringLiteral("QTabWidget::pane { border: 1px solid %1; background: %2; top: -1px; }"
                       "QTabBar::tab { background: %3; font-weight: bold; padding: 6px 16px;"
                       " margin-right: 2px; border-top-left-radius: 5px; border-top-right-radius: 5px; }"
                       "QTabBar::tab:selected { background: %1; color: %4; }"
                       "QTabBar::tab:hover:!selected { background: %5; color: %6; }")
            .arg(Css(0x696969), Css(0xD4D4D4), Css(0x909090), Css(0x73D8F9), Css(0xD4D4D4), Css(0x454545)));
    // Sheet points at the window's own member, so the loop below both creates the page and stores
    // it where the areas look for it.
    struct TSheet {
        QWidget** Sheet;
        const char* Name;
        const char* Caption;
    };
    // The order of the rows is the order of the tabs on screen.
    const TSheet sheets[] = {
        {&tsDemands, "tsDemands", " Заявки "},   {&tsDemands3, "tsDemands3", " Заявки - 3 период "},
        {&tsDeals, "tsDeals", " Сделки "},       {&tsTraders, "tsTraders", " Трейдеры "},
        {&tsDeposit, "tsDeposit", "Задаток"},    {&tsMessages, "tsMessages", "Сообщения"},
    };
    for (const TSheet& s : sheets) {
        auto* w = new QWidget(pageControl);
        w->setObjectName(QLatin1String(s.Name));
        *s.Sheet = w;
        // The text colour is the tab's own, so the messages tab can turn red.
        pageControl->tabBar()->setTabTextColor(pageControl->addTab(w, QString::fromUtf8(s.Caption)), Qt::white);
    }
    // The stretch of 1 gives the tabs the spare width; the staff panel added next has none and
    // keeps to the width it asks for.
    body->addWidget(pageControl, 1);

    panForMacler = new TStaffPanel(*this, Session, central);
    body->addWidget(panForMacler);

    lblCurrentState = NewLabel(QStringLiteral("lblCurrentState"), QStringLiteral("..."), this);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->setStyleSheet(QStringLiteral("QStatusBar { background: %1; } QStatusBar::item { border: none; }"
                                              "QLabel { color: %2; font-weight: bold; padding: 3px 8px; }")
                                   .arg(Css(0x363636), Css(0xFFFFFF)));
    statusBar()->addWidget(lblCurrentState, 1);

    // The sheets must exist by now. The own demands and the correction panel share tsDemands3, so
    // one tab carries both.
    DealsArea = new TDealsArea(*this, Session, tsDeals);
    SaleDemands = new TSaleDemandsArea(*this, Session, tsDemands);
    OwnDemands = new TOwnDemandsArea(*this, Session, tsDemands3);
    Correction = new TCorrectionPanel(*this, Session, tsDemands3);
    Traders = new TTradersArea(*this, Session, tsTraders);

    // Periods are 1 s, 15 s, 5 min, 7 s and 1 s. TimerGetPeriodState alone is created stopped, and
    // FormCreate shortens ServerInfoTimer and SynchroTimer for their first tick.
    CurTimer = NewTimer(this, QStringLiteral("CurTimer"), 1000, true);
    ServerInfoTimer = NewTimer(this, QStringLiteral("ServerInfoTimer"), 15000, true);
    SynchroTimer = NewTimer(this, QStringLiteral("SynchroTimer"), 300000, true);
    TimerGetPeriodState = NewTimer(this, QStringLiteral("TimerGetPeriodState"), 7000, false);
    UpdateTimeDemandTimer = NewTimer(this, QStringLiteral("UpdateTimeDemandTimer"), 1000, true);
    // Created after SaleDemands because its parent is that area's side panel strip, and placed
    // first in the strip's layout; WireAreas puts the correction panel after it.
    BuyPanel = new TBuyPanel(*this, Session, SaleDemands->pnSidePanels);
    SaleDemands->SidePanelsLayout->addWidget(BuyPanel->sbPanelBuyDemand);

    WireAreas();
}

// Joins the finished areas without making them know each other: an area's button may be handled by
// another area, and queries go through lambdas that look up the target when they are called. It
// runs once, from the constructor; a second run would double the signal connections, so one click
// would act twice.
void TFMain::WireAreas()
{
    connect(CurTimer, &QTimer::timeout, this, &TFMain::CurTimerTimer);
    connect(ServerInfoTimer, &QTimer::timeout, this, &TFMain::ServerInfoTimerTimer);
    connect(SynchroTimer, &QTimer::timeout, this, &TFMain::SynchroTimerTimer);
    connect(TimerGetPeriodState, &QTimer::timeout, this, &TFMain::TimerGetPeriodStateTimer);
    connect(UpdateTimeDemandTimer, &QTimer::timeout, this, &TFMain::UpdateTimeDemandTimerTimer);
    // Connected only after the sheets are in place: adding the first tab already emits
    // currentChanged, which would otherwise reach pageControlChange while the areas are still
    // unbuilt.
    connect(pageControl, &QTabWidget::currentChanged, this, &TFMain::pageControlChange);

    // The boxes the reference lists fill, on the areas that show them.
    TReferenceLists::TReferenceBoxes boxes;
    // The lists are loaded in one place but shown on several areas, so References gets the box
    // pointers in a single struct. The areas own the boxes.
    boxes.cbDealsCurrency = DealsArea->cbDealsCurrency;
    boxes.cbDealsUnit = DealsArea->cbDealsUnit;
    boxes.cbDealFilter = DealsArea->cbDealFilter;
    boxes.cbBuyAct = BuyPanel->cbBuyAct;
    boxes.cbBuyClientCode = BuyPanel->cbBuyClientCode;
    boxes.cbEditClientCode = Correction->cbEditClientCode;
    boxes.cbPer3ClientCode = Correction->cbPer3ClientCode;
    boxes.lbClientsList = SaleDemands->lbClientsList;
    boxes.cbEditFinance = Correction->cbEditFinance;
    boxes.cbPer3Finance = Correction->cbPer3Finance;
    References->SetBoxes(boxes);

    // The staff panel.
    connect(panForMacler, &TStaffPanel::DealsFixed, DealsArea, &TDealsArea::ReloadAfterFixing);
    // The deals tab: the staff's withdrawal button, the poll's reloads, the view's share.
    connect(panForMacler->btnDelDeal, &TPanelButton::clicked, DealsArea, &TDealsArea::btnDelDealClick);
    // The button stands on the staff panel, but the deals area decides when a withdrawal is
    // possible and switches it by this signal.
    connect(DealsArea, &TDealsArea::DelDealEnabled, panForMacler->btnDelDeal, &QWidget::setEnabled);
    Hooks.ClearDealsGrid = [this] { DealsArea->ClearDealsGrid(); };
    Hooks.GetDealsList = [this] { DealsArea->GetDealsList(); };
    // The sale-demand list.
    Hooks.ClearDemandsGrid = [this] { SaleDemands->ClearDemandsGrid(); };
    Hooks.GetSaleDemands = [this](bool AUpdate) { SaleDemands->GetSaleDemands(AUpdate); };
    Hooks.ShowFirstSalePage = [this] { SaleDemands->ShowFirstSalePage(); };
    Hooks.CountDownLots = [this] { SaleDemands->CountDownLots(); };
    // The lot and its time come back through the reference parameters, together with the flag for
    // an own lot; the bool result is passed on unchanged.
    Hooks.SelectedLot = [this](QString& lot, QString& time, bool& own) { return SaleDemands->SelectedLot(lot, time, own); };
    // The step is read from the staff panel at each call, so the areas given this function do not
    // keep a copy that could go stale when the step is edited.
    const auto priceStepText = [this] { return panForMacler->PriceStepEditText(); };
    const auto priceStepValue = [this] { return panForMacler->PriceStepValue(); };
    SaleDemands->Detail.PriceStepText = priceStepText;

    // The view's share of the areas.
    Hooks.ApplyView = [this](const TViewState& view) {
        // One view state goes to the three areas in turn. CreateFrames later wraps this hook to
        // add the deposit frame, so it must be set before that.
        SaleDemands->ApplyView(view);
        OwnDemands->ApplyView(view);
        DealsArea->ApplyView(view);
    };

    // The own-demand list on tsDemands3, and the counter-demand queue beside the sale list.
    Hooks.ClearSelfDemandsGrid = [this] { OwnDemands->ClearSelfDemandsGrid(); };
    Hooks.GetSelfDemandsList = [this](bool AUpdate) { OwnDemands->GetSelfDemandsList(AUpdate); };
    // The queue is owned and filled by OwnDemands but displayed beside the sale list. Adding it to
    // this layout moves it under another parent, and show() clears any explicit hide, so that it
    // then follows the visibility of its new surroundings.
    SaleDemands->CrossDemandLayout->addWidget(OwnDemands->pnCrossDemandQueue, 1);
    OwnDemands->pnCrossDemandQueue->show();
    // The two lists call each other: the sale detail asks for the counter-demands of its lot here,
    // and the own-demand area reads the sale selection and reloads the sale list through the
    // callbacks below.
    SaleDemands->Detail.GetCrossDemandsList = [this](int demandId) { OwnDemands->GetCrossDemandsList(demandId); };
    SaleDemands->Detail.CrossDemandsShown = [this] { OwnDemands->FocusCrossDemands(); };
    OwnDemands->PriceStepText = priceStepText;
    OwnDemands->SelectedSaleRow = [this] { return SaleDemands->SelectedRow(); };
    const auto reloadSaleDemands = [this] { SaleDemands->GetSaleDemands(true); };
    const auto focusSaleList = [this] { SaleDemands->FocusList(); };
    OwnDemands->ReloadSaleDemands = reloadSaleDemands;
    OwnDemands->FocusSaleDemands = focusSaleList;
    OwnDemands->SetSelectedDemandId = [this](int id) { SaleDemands->SelectDemandId(id); };
    connect(SaleDemands->btnSetObserved, &TPanelButton::clicked, OwnDemands, &TOwnDemandsArea::btnSetObservedClick);

    // The period-3 correction beside the own demands, and the withdrawal on the sale list.
    OwnDemands->Per3PanelLayout->addWidget(Correction->pnPer3Correction);
    // The own-demand list drives the correction panel through these four callbacks: it reads which
    // demand the panel holds, sets the cross mark, and fills the fields from an own demand or from
    // a counter-demand.
    OwnDemands->Per3DemandId = [this] { return Correction->Per3DemandId(); };
    OwnDemands->ShowPer3CrossMark = [this](bool shown) { Correction->ShowPer3CrossMark(shown); };
    OwnDemands->FillPer3FromOwn = [this](const TRecordFields& record, bool editable, int demandId) {
        return Correction->FillPer3FromOwn(record, editable, demandId);
    };
    OwnDemands->FillPer3FromCounter = [this](const TRecordFields& counter, const TRecordFields& own, const QString& act) {
        Correction->FillPer3FromCounter(counter, own, act);
    };
    // Both buttons sit on one area and act in another: the period-3 withdrawal is clicked on the
    // correction panel and handled by the own demands, the last-buy withdrawal is clicked on the
    // sale list and handled by the correction panel.
    connect(Correction->btnDelDemand3, &TPanelButton::clicked, OwnDemands, &TOwnDemandsArea::btnDelDemand3Click);
    connect(SaleDemands->btnDelLastBuyDemand, &TPanelButton::clicked, Correction, &TCorrectionPanel::btnDelLastBuyDemandClick);
    // The correction and buy panels beside the sale list find their lot's row and reset the
    // list's detail buttons alike.
    const auto saleRowOfDemand = [this](int demandId, QString& lotVolume) {
        // lotVolume is an output, filled by the list along with the row it returns.
        return SaleDemands->RowOfDemand(demandId, lotVolume);
    };
    const auto resetDetailButtons = [this] { SaleDemands->ResetDetailButtons(); };
    const auto listWidth = [this] { return SaleDemands->ListWidth(); };
    // The struct is filled as a local and assigned to Correction->Host at the end, so a callback
    // added after that assignment would not reach the panel.
    TCorrectionPanel::THost correction;
    correction.PriceStepText = priceStepText;
    correction.PriceStepValue = priceStepValue;
    correction.PeriodIndex = [this] { return panForMacler->PeriodIndex(); };
    correction.SelfRowOfDemand = [this](int demandId, QString& lotVolume) {
        return OwnDemands->RowOfDemand(demandId, lotVolume);
    };
    correction.ReloadSelfDemands = [this] { OwnDemands->ReloadSelectedSelfDemand(); };
    correction.SelectedSaleDemandId = [this] { return SaleDemands->SelectedRow().iDemand; };
    correction.ReloadSaleDemands = reloadSaleDemands;
    // The buy panel gets a pointer to this same object, so both side panels work on one shared
    // state. It belongs to SaleDemands, not to the panels.
    correction.SidePanels = &SaleDemands->SidePanels;
    correction.ListWidth = listWidth;
    correction.ResetDetailButtons = resetDetailButtons;
    // The correction passes false here where the buy panel passes true, so the two callbacks
    // cannot be merged like the shared ones above.
    correction.ReloadSelected = [this] { SaleDemands->ReloadSelectedRow(false); };
    correction.FocusSaleList = focusSaleList;
    // The row whose demand the panel holds, not merely the current one.
    correction.SaleRowOfDemand = saleRowOfDemand;
    Correction->Host = correction;

    // The traders tab.
    Hooks.ClearTradersGrid = [this] { Traders->ClearTradersGrid(); };
    Hooks.GetTradersList = [this] { Traders->GetTradersList(); };
    Hooks.ShowEditSign = [this](int editSign, int periodType) { Traders->ShowEditSign(editSign, periodType); };

    // The buy panel beside the sale-demand list.
    TBuyPanel::THost buy;
    buy.SidePanels = &SaleDemands->SidePanels;
    buy.ListWidth = listWidth;
    buy.ResetDetailButtons = resetDetailButtons;
    buy.ReloadSelected = [this] { SaleDemands->ReloadSelectedRow(true); };
    buy.RowOfDemand = saleRowOfDemand;
    buy.ReloadList = reloadSaleDemands;
    buy.FocusList = focusSaleList;
    buy.PriceStepText = priceStepText;
    buy.PriceStepValue = priceStepValue;
    // Attach takes the complete set of callbacks, so every field has to be assigned before this
    // call.
    BuyPanel->Attach(buy);
    connect(SaleDemands->btnAddDemand, &TPanelButton::clicked, BuyPanel, &TBuyPanel::btnAddDemandClick);
    connect(SaleDemands->btnAddAlterDemand, &TPanelButton::clicked, BuyPanel, &TBuyPanel::btnAddAlterDemandClick);
    // The open buy panel follows the selected lot.
    SaleDemands->Detail.sbPanelBuyDemand = BuyPanel->sbPanelBuyDemand;
    // The detail loader first asks whether the open buy panel is due for this record, and
    // FillBuyPanel below then delivers the loaded record.
    SaleDemands->Detail.BuyPanelDue = [this](const TRecordFields& record) { return BuyPanel->FillDue(record); };
    // The text argument is left unnamed because the buy panel has no use for it. The selected
    // demand id is read when the detail arrives, not when this lambda is made.
    SaleDemands->Detail.FillBuyPanel = [this](const TRecordFields& record, const QString&, int row) {
        BuyPanel->DetailLoaded(SaleDemands->SelectedDemandId, record, SaleDemands->RowMark(row));
    };

    // The correction panel beside the sale-demand list, after the buy panel.
    SaleDemands->SidePanelsLayout->addWidget(Correction->sbPanelEditDemand);
    // Besides its place in the layout, the panel must be known to SidePanels, the object that the
    // correction and buy panels both received above.
    SaleDemands->SidePanels.Register(Correction->sbPanelEditDemand);
    SaleDemands->Detail.sbPanelEditDemand = Correction->sbPanelEditDemand;
    SaleDemands->Detail.FillEditPanel = [this](const TRecordFields& record, const QString&, int row) {
        Correction->FillEditPanel(SaleDemands->SelectedDemandId, record, SaleDemands->ShowsMinPrice(row));
    };
    connect(SaleDemands->btnEditDemand, &TPanelButton::clicked, Correction, &TCorrectionPanel::btnEditDemandClick);
}

// Defined here and not in the header, because deleting References through its unique_ptr needs the
// full type of TReferenceLists.
TFMain::~TFMain() = default;

// Lays the header out in two ways: the title, session, version and role labels are placed by hand
// on the left, while the period, lot and clock labels sit in a layout on the right. Labels of the
// first kind need adjustSize after each change of text.
void TFMain::CreateHeader(QWidget* parent)
{
    panHeader = new QFrame(parent);
    panHeader->setObjectName(QStringLiteral("panHeader"));
    // The height is fixed because the labels on the left stand at y positions from 1 to 70, which
    // do not follow a resize.
    panHeader->setFixedHeight(96);
    panHeader->setStyleSheet(QStringLiteral("QFrame#panHeader { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                            " stop:0 %1, stop:1 %2); border-bottom: 3px solid %3; }")
                                 .arg(Css(0x363636), Css(0x5A5A5A), Css(0x73D8F9)));

    QFont title = font();
    title.setPointSize(17);
    title.setBold(true);
    // The shade is created before the title, so the title is drawn over it. It lies at (16, 3)
    // against (14, 1), two pixels right and down, and InitializeComponents has to give both the
    // same text and size.
    KORXLabelShade = NewLabel(QStringLiteral("KORXLabelShade"), QString(), panHeader);
    KORXLabelShade->setFont(title);
    KORXLabelShade->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Css(0x101010)));
    KORXLabelShade->move(16, 3);
    KORXLabel = NewLabel(QStringLiteral("KORXLabel"), QString(), panHeader);
    KORXLabel->setFont(title);
    KORXLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    KORXLabel->move(14, 1);

    QFont caption = font();
    caption.setPointSize(9);
    caption.setBold(true);
    const QString light = QStringLiteral("color: %1; background: transparent;").arg(Css(0xD4D4D4));
    lbSessionName = NewLabel(QStringLiteral("lbSessionName"), QStringLiteral("С е с с и я: "), panHeader);
    lbSessionName->setFont(caption);
    lbSessionName->setStyleSheet(light);
    lbSessionName->move(16, 30);
    lbSessionName->hide();
    lbPVersion = NewLabel(QStringLiteral("lbPVersion"), QStringLiteral("В е р с и я - "), panHeader);
    lbPVersion->setFont(caption);
    lbPVersion->setStyleSheet(light);
    lbPVersion->move(16, 50);
    lbPVersion->hide();

    QFont role = font();
    role.setPointSize(10);
    role.setBold(true);
    const QString amber = QStringLiteral("color: %1; background: transparent;").arg(Css(0x73D8F9));
    // The three role captions share one spot at (16, 70) and start hidden, so no more than one
    // should be shown at a time.
    struct TRole {
        QLabel** Label;
        const char* Name;
        const char* Caption;
    };
    const TRole roles[] = {{&lbCaptionBuyer, "lbCaptionBuyer", "П о к у п а т е л ь"},
                           {&lbCaptionSaler, "lbCaptionSaler", "П р о д а в е ц"},
                           {&lbCaptionViewer, "lbCaptionViewer", "Н а б л ю д а т е л ь"}};
    for (const TRole& r : roles) {
        QLabel* l = NewLabel(QLatin1String(r.Name), QString::fromUtf8(r.Caption), panHeader);
        l->setFont(role);
        l->setStyleSheet(amber);
        l->adjustSize();
        l->move(16, 70);
        l->hide();
        *r.Label = l;
    }

    // Caption-bar glyphs of the borderless window of old; the window manager's frame does
    // their work here, so they stay hidden as in the form.
    RzPanel2 = NewButton(QStringLiteral("RzPanel2"), QStringLiteral("X"), TPanelButton::THighlight::Glyph, panHeader);
    RzPanel2->setFixedSize(24, 20);
    RzPanel2->hide();
    btnMinimize = NewButton(QStringLiteral("btnMinimize"), QStringLiteral("_"), TPanelButton::THighlight::Glyph, panHeader);
    btnMinimize->setFixedSize(24, 20);
    btnMinimize->hide();
    connect(RzPanel2, &TPanelButton::clicked, this, &QWidget::close);
    connect(btnMinimize, &TPanelButton::clicked, this, &QWidget::showMinimized);

    // The period, its state and remaining time, the exchange clock and the selected lot, at
    // the right of the header.
    auto* row = new QHBoxLayout(panHeader);
    row->setContentsMargins(0, 6, 18, 9);
    // The stretch takes the free width on the left, which pushes the grid to the right edge, clear
    // of the labels placed by hand.
    row->addStretch(1);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(2);
    row->addLayout(grid);
    QFont big = font();
    big.setPointSize(14);
    big.setBold(true);
    const QString white = QStringLiteral("color: white; background: transparent;");
    // Creates an empty label with the given look; the texts are set while the program runs.
    // Capturing by reference is fine because the lambda is used only inside this method.
    auto value = [&](const QString& name, const QFont& look, const QString& colour) {
        QLabel* l = NewLabel(name, QString(), panHeader);
        l->setFont(look);
        l->setStyleSheet(colour);
        return l;
    };
    lbNamePeriod = value(QStringLiteral("lbNamePeriod"), caption, amber);
    lbPeriodState = value(QStringLiteral("lbPeriodState"), role, white);
    lbRemaindTime = value(QStringLiteral("lbRemaindTime"), big, amber);
    lbExchangeTime = value(QStringLiteral("lbExchangeTime"), big, white);
    lbCurLot = value(QStringLiteral("lbCurLot"), caption, light);
    lbCurLotTime = value(QStringLiteral("lbCurLotTime"), role,
                         QStringLiteral("color: %1; background: transparent;").arg(Css(0xFF0000)));
    grid->addWidget(lbNamePeriod, 0, 0);
    grid->addWidget(lbPeriodState, 1, 0);
    grid->addWidget(lbRemaindTime, 2, 0);
    grid->addWidget(lbCurLot, 0, 1);
    grid->addWidget(lbCurLotTime, 1, 1);
    grid->addWidget(lbExchangeTime, 2, 1);
}

// ---------------------------------------------------------------- creation

void TFMain::FormCreate()
{
    // The Russian keyboard layout needs nothing on this platform.
    Session.strPriceStep = QStringLiteral("0");
    Session.ExchangeTimeAtSync = 0;
    Session.LocalTimeAtSync = 0;
    // Both tick one second after creation, then at their own pace.
    SynchroTimer->setInterval(1000);
    // Both timers are already running with 15000 and 300000 ms. Setting the interval of a running
    // timer restarts it, so the first tick is due 1000 ms from here.
    ServerInfoTimer->setInterval(1000);
    References->FClients.clear();
    References->FCuttingFields.clear();
    References->FGoodCuttingDetail.clear();
    Session.FatalStop = false;
    References->GetVatRates();
}

// Completes the header and loads the four lists the program needs. It returns false at the first
// list that fails, after telling the user, and the lists after that one are then not requested.
bool TFMain::InitializeComponents()
{
    const QString exchange = QStringLiteral("Северная сырьевая площадка");
    KORXLabel->setText(exchange);
    KORXLabelShade->setText(exchange);
    KORXLabel->adjustSize();
    KORXLabelShade->adjustSize();
    lbPVersion->move(lbPVersion->x(), 50);
    // The version is appended to the caption CreateHeader set, so this step counts on running once
    // per window.
    lbPVersion->setText(lbPVersion->text() + GetFileVersion(TVersionInfo::ProgramPath()));
    lbPVersion->adjustSize();
    lbPVersion->show();
    for (QLabel* l : {lbCaptionBuyer, lbCaptionSaler, lbCaptionViewer})
        l->move(l->x(), 70);
    // The grids, cost editors, filter rows and detail panels are set up by their own
    // parts as they are added to the sheets (MainGridTitles holds the titles).

    struct TList {
        // Each row pairs a loading method with the address of its failure text, so a further
        // required list needs one more row and no new branch.
        bool (TReferenceLists::*Load)();
        const QString* Failure;
    };
    const TList lists[] = {{&TReferenceLists::GetCuttingFields, &TReferenceLists::CuttingFieldsFailure},
                           {&TReferenceLists::GetDeliveryTerms, &TReferenceLists::DeliveryTermsFailure},
                           {&TReferenceLists::GetPaymentMomentsList, &TReferenceLists::PaymentMomentsFailure},
                           {&TReferenceLists::GetPaymentConditionsList, &TReferenceLists::PaymentConditionsFailure}};
    for (const TList& list : lists) {
        // The method pointer is applied to the dereferenced object, as unique_ptr offers no ->*
        // operator.
        if (((*References).*list.Load)())
            continue;
        // The stop flag and the timers come before the message: while the box waits for an answer
        // events are still processed, and a running timer could start new work behind it.
        Session.FatalStop = true;
        StopTimers(true);
        MessageBox(*list.Failure, QStringLiteral("Varnelgrove"), mtInformation, mbOK, mbOK, this);
        return false;
    }
    return true;
}

void TFMain::CreateFrames()
{
    // FMessage doubles as the mark that the frames exist. Without this return a second call would
    // create them again and wrap the ApplyView hook once more, so the deposit frame would get each
    // view twice.
    if (FMessage)
        return;
    // The frames receive a function that yields the service, not the service itself.
    auto service = [this]() -> IENGL_SERV& { return Service(); };
    auto onSheet = [](QWidget* sheet, QWidget* frame) {
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
    };

    // The session's side and ids go in as constructor arguments here, and the role does for the
    // messages below, so they must be settled before CreateFrames is called.
    auto* compare = new TFCompareDemands(
        SaleDemands->Detail.sbPanCompareDemands, [this] { SaleDemands->CompareDemandsClosed(); }, service, {}, {},
        Session.TraderSide, Session.SessionId, Session.SectionId);
    compare->Host.ShowStatus = [this](const QString& text) { ShowStatus(text); };
    compare->Host.ShowException = [this](const QString& text) { ShowException(text); };
    compare->Host.PriceStepText = [this] { return panForMacler->PriceStepEditText(); };
    SaleDemands->FCompareDemands = compare;

    FMessage = new TFMessage(tsMessages, Session.UserRole, service, VarnelgroveSoftwareID);
    FMessage->SetSession(Session.SectionId, Session.SessionId);
    FMessage->OnShowException = [this](const QString& text) { ShowException(text); };
    FMessage->OnShowStatus = [this](const QString& text) { ShowStatus(text); };
    onSheet(tsMessages, FMessage);
    // The message and deposit hooks are set only here, since their targets do not exist earlier.
    Hooks.ReloadMessages = [this] { FMessage->ReloadMessages(); };
    Hooks.LastMessageId = [this] { return FMessage->LastMessageID(); };

    FDeposit = new TFDeposit(tsDeposit, Session.SessionId, service, [this](const QString& text) { ShowStatus(text); });
    FDeposit->OnShowException = [this](const QString& text) { ShowException(text); };
    onSheet(tsDeposit, FDeposit);
    Hooks.GetFirmsDeposit = [this](int iIsNeedControlDeposit) { FDeposit->GetFirmsDeposit(iIsNeedControlDeposit); };
    // The view's share of the other areas stays theirs.
    Hooks.ApplyView = [this, others = Hooks.ApplyView](const TViewState& view) {
        // The earlier hook was copied into the lambda before the assignment replaced it, so this
        // calls the old function and not itself. A view thus reaches the sale, own-demand and
        // deals areas first, and the deposit frame last.
        if (others)
            others(view);
        FDeposit->ApplyView(view);
    };
}

// ---------------------------------------------------------------- closing

bool TFMain::FormClose()
{
    // Roles 3 and 4 skip the question when both the period type and its state are 4. With role 3,
    // type 4 and state 3 the test fails, and the ordinary confirmation below is asked.
    if (Session.LastStatePeriodType == 4 && Session.CurPeriodState == 4 && (Session.UserRole == 3 || Session.UserRole == 4)) {
        // After the last period the staff close the session instead.
        panForMacler->pnCloseSessionClick();
        // The stage is tested after the click because closing the session may have changed it. Any
        // value other than 25 keeps the window open.
        if (Session.SessionStage != 25)
            return false;
        BeginExit();
        return true;
    }
    // Any answer other than Yes leaves the program running, with nothing stopped yet.
    if (MessageBox(QStringLiteral("Завершить программу?"), QStringLiteral("Завершение работы"), mtConfirmation, mbYesNo,
                   mbYes, this) != mrYes)
        return false;
    BeginExit();
    return true;
}

// Performs the shutdown in a fixed order: flags, timers, the goodbye request, then the abort flag.
// It does not close the window itself; FormClose returns true and closeEvent accepts the event.
void TFMain::BeginExit()
{
    if (FExiting)
        return;
    // Set before anything else, so that a further close arriving during the goodbye returns at
    // once and does not send it again.
    FExiting = true;
    Session.FatalStop = true;
    // The window's timers and those of its areas and frames (the deals by schedule, the
    // buy panel's lock): nothing polls while the goodbye is said or after.
    for (QTimer* t : findChildren<QTimer*>())
        t->stop();
    // The goodbye is sent for roles 5 and 6 on side 2 only; role 5 on side 1 leaves without it. It
    // must precede the abort flag below, and it is given its own time limit for the wait on exit.
    if ((Session.UserRole == 5 || Session.UserRole == 6) && Session.TraderSide == 2)
        ResetInterface(ExitReceiveTimeoutMs);
    // The module may not exist at this point, in which case there is no transport to abort.
    if (ClientDataModule) {
        // The flag is created already true, so the transport finds the abort requested as soon as
        // it holds it. Shared ownership keeps the flag alive after this method returns.
        auto abort = std::make_shared<std::atomic<bool>>(true);
        ClientDataModule->HTTPRIO.SetAbortFlag(abort);
    }
}

// Every way of closing the window by Qt's close() passes here, the header's X button included. An
// ignored event leaves the window open.
void TFMain::closeEvent(QCloseEvent* event)
{
    if (FormClose())
        event->accept();
    else
        event->ignore();
}
