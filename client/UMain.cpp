/*
 * Builds the main trading window and handles its start-up and closing. The constructor creates the
 * controls and timers through the small New... helpers, leaving many of them hidden, and stores
 * them in the members that later code works on. FormCreate then resets the state, and
 * InitializeComponents fills the header and loads four reference lists, giving up at the first
 * that fails. FormCreate has to come first, because it clears the FatalStop flag that
 * InitializeComponents may set. On the way out, closeEvent lets FormClose decide whether the
 * window goes.
 */
#include "client/UMain.h"

#include "client/UMisc.h"
#include "client/UModule.h"
#include "platform/Colors.h"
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
#include <QListWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Turns a colour written blue-green-red into the "#rrggbb" text a style sheet takes: 0x73D8F9
// becomes #f9d873. Greys such as 0xD4D4D4 read the same either way, so a swapped order shows up on
// the amber alone.
QString Css(quint32 bgr)
{
    return BGRToColor(bgr).name();
}

// Plain text keeps Qt from guessing at rich text: a caption holding "<b>" is shown as written
// instead of being formatted.
QLabel* NewLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// The 26 pixel minimum is a default that callers override afterwards: setFixedSize replaces it for
// the header glyphs, and the two session buttons raise it to 30.
TPanelButton* NewButton(const QString& name, const QString& caption, TPanelButton::THighlight look, QWidget* parent,
                        bool focusStyles = false)
{
    auto* b = new TPanelButton(caption, look, parent);
    b->setObjectName(name);
    b->SetFocusStyles(focusStyles);
    b->setMinimumHeight(26);
    return b;
}

// The timer belongs to owner and is deleted with it. Name, interval and mode are set before
// start(), so an enabled timer runs its first wait with the right length; its ticks arrive once
// the event loop runs.
QTimer* NewTimer(QObject* owner, const QString& name, int interval, bool enabled, bool singleShot = false)
{
    auto* t = new QTimer(owner);
    t->setObjectName(name);
    t->setInterval(interval);
    t->setSingleShot(singleShot);
    if (enabled)
        t->start();
    return t;
}

// Hidden explicitly, because the combo is in no layout: otherwise it would appear in the top left
// corner of its sheet as soon as the sheet is shown.
QComboBox* NewCombo(const QString& name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->hide();
    return c;
}

} // namespace

// InitializeComponents holds the address of each of these four texts next to its loader, so a text
// and its loader must stay paired there.
const QString TFMain::CuttingFieldsFailure = QStringLiteral(
    "Возникла ошибка при получении списка полей для построения интерфейса. Пожалуйста, перезапустите программу.");
const QString TFMain::DeliveryTermsFailure =
    QStringLiteral("Возникла ошибка при получении сроков поставки. Пожалуйста, перезапустите программу.");
const QString TFMain::PaymentMomentsFailure =
    QStringLiteral("Возникла ошибка при получении моментов оплаты. Пожалуйста, перезапустите программу.");
const QString TFMain::PaymentConditionsFailure =
    QStringLiteral("Возникла ошибка при получении условий оплаты. Пожалуйста, перезапустите программу.");

// The control members have no initial value, so the order counts here: a control must exist before
// it is used as a parent or put in a layout. In particular the tab sheets come before
// CreateReferenceCombos, which parents its combos to them.
TFMain::TFMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("Varnelgrove"));
    resize(1280, 800);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("panMain"));
    // A plain child widget does not paint its palette's Window colour by itself; without this the
    // grey set below would not show.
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
    // The stretch of 1 gives the body the height that remains under the header, which is fixed at
    // 96 pixels.
    mainLayout->addLayout(body, 1);

    pageControl = new QTabWidget(central);
    pageControl->setObjectName(QStringLiteral("pageControl"));
    pageControl->setDocumentMode(false);
    // %1 is used twice, for the pane's border and for the selected tab, so the current tab runs
    // into its page; a new colour for one changes both.
    pageControl->setStyleSheet(
        QStringLiteral("QTabWidget::pane { border: 1px solid %1; background: %2; top: -1px; }"
                       "QTabBar::tab { background: %3; color: white; font-weight: bold; padding: 6px 16px;"
                       " margin-right: 2px; border-top-left-radius: 5px; border-top-right-radius: 5px; }"
                       "QTabBar::tab:selected { background: %1; color: %4; }"
                       "QTabBar::tab:hover:!selected { background: %5; color: %6; }")
            .arg(Css(0x696969), Css(0xD4D4D4), Css(0x909090), Css(0x73D8F9), Css(0xD4D4D4), Css(0x454545)));
    // Sheet points at the window's member, so one loop can create the page and store it there. The
    // names are ASCII and read as Latin-1; the captions are Cyrillic and must go through fromUtf8.
    struct TSheet {
        QWidget** Sheet;
        const char* Name;
        const char* Caption;
    };
    // The order here is the tab order, and so the page index: tsDemands is 0, tsDeals 2 and
    // tsMessages 5. Moving a row shifts the indexes after it.
    const TSheet sheets[] = {
        {&tsDemands, "tsDemands", " Заявки "},   {&tsDemands3, "tsDemands3", " Заявки - 3 период "},
        {&tsDeals, "tsDeals", " Сделки "},       {&tsTraders, "tsTraders", " Трейдеры "},
        {&tsDeposit, "tsDeposit", "Задаток"},    {&tsMessages, "tsMessages", "Сообщения"},
    };
    for (const TSheet& s : sheets) {
        auto* w = new QWidget(pageControl);
        w->setObjectName(QLatin1String(s.Name));
        *s.Sheet = w;
        pageControl->addTab(w, QString::fromUtf8(s.Caption));
    }
    // The tabs take the width the staff panel leaves. While that panel is hidden the layout
    // reserves nothing for it, and the tabs reach the right edge.
    body->addWidget(pageControl, 1);

    CreateStaffPanel(central);
    body->addWidget(panForMacler);

    lblCurrentState = NewLabel(QStringLiteral("lblCurrentState"), QStringLiteral("..."), this);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->setStyleSheet(QStringLiteral("QStatusBar { background: %1; } QStatusBar::item { border: none; }"
                                              "QLabel { color: %2; font-weight: bold; padding: 3px 8px; }")
                                   .arg(Css(0x363636), Css(0xFFFFFF)));
    // A label added with addWidget is covered while a temporary showMessage text is up, so status
    // texts belong in the label itself.
    statusBar()->addWidget(lblCurrentState, 1);

    CreateReferenceCombos();

    // Four of the seven timers run from here on: CurTimer, ServerInfoTimer, SynchroTimer and
    // UpdateTimeDemandTimer. The others wait for a start() elsewhere. Intervals are in
    // milliseconds, so 300000 is five minutes.
    CurTimer = NewTimer(this, QStringLiteral("CurTimer"), 1000, true);
    ServerInfoTimer = NewTimer(this, QStringLiteral("ServerInfoTimer"), 15000, true);
    SynchroTimer = NewTimer(this, QStringLiteral("SynchroTimer"), 300000, true);
    TimerGetPeriodState = NewTimer(this, QStringLiteral("TimerGetPeriodState"), 7000, false);
    tmCreateDeals = NewTimer(this, QStringLiteral("tmCreateDeals"), 3000, false);
    UpdateTimeDemandTimer = NewTimer(this, QStringLiteral("UpdateTimeDemandTimer"), 1000, true);
    // The one single-shot timer: it fires once for each start and then stops by itself.
    TimerBtnBuyEnable = NewTimer(this, QStringLiteral("TimerBtnBuyEnable"), 1000, false, true);
}

// The controls and timers made here have Qt parents that lead up to this window, so they are
// deleted with it and need no delete of their own.
TFMain::~TFMain() = default;

// The header has no layout: its labels are placed by fixed coordinates and do not grow with their
// text. Whoever changes a text must call adjustSize afterwards, or the new text may be cut off.
void TFMain::CreateHeader(QWidget* parent)
{
    panHeader = new QFrame(parent);
    panHeader->setObjectName(QStringLiteral("panHeader"));
    panHeader->setFixedHeight(96);
    // QLabel derives from QFrame, so a bare QFrame rule would also give the labels inside this
    // gradient and border. The #panHeader part prevents that and depends on the object name set
    // above.
    panHeader->setStyleSheet(QStringLiteral("QFrame#panHeader { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                            " stop:0 %1, stop:1 %2); border-bottom: 3px solid %3; }")
                                 .arg(Css(0x363636), Css(0x5A5A5A), Css(0x73D8F9)));

    QFont title = font();
    title.setPointSize(17);
    title.setBold(true);
    // Siblings stack in order of creation, so the shade is made before KORXLabel to lie beneath
    // it. It sits two pixels lower and further right, at (16, 3) against (14, 1), which makes the
    // drop shadow; both must carry the same text.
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
    struct TRole {
        QLabel** Label;
        const char* Name;
        const char* Caption;
    };
    // The three captions share one place, (16, 70), and start hidden. Showing two at once would
    // print one over the other.
    const TRole roles[] = {{&lbCaptionBuyer, "lbCaptionBuyer", "П о к у п а т е л ь"},
                           {&lbCaptionSaler, "lbCaptionSaler", "П р о д а в е ц"},
                           {&lbCaptionViewer, "lbCaptionViewer", "Н а б л ю д а т е л ь"}};
    for (const TRole& r : roles) {
        QLabel* l = NewLabel(QLatin1String(r.Name), QString::fromUtf8(r.Caption), panHeader);
        l->setFont(role);
        l->setStyleSheet(amber);
        // Sized after the font and style are set, since both affect how much room the caption
        // needs.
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
    // close() sends a close event, so this button goes through FormClose and its question like any
    // other way of closing the window.
    connect(RzPanel2, &TPanelButton::clicked, this, &QWidget::close);
    connect(btnMinimize, &TPanelButton::clicked, this, &QWidget::showMinimized);
}

// Stacks the staff controls from top to bottom in a panel of fixed width. Each group box has a
// layout of its own and is the parent of the controls inside it.
void TFMain::CreateStaffPanel(QWidget* parent)
{
    using H = TPanelButton::THighlight;
    panForMacler = new QFrame(parent);
    panForMacler->setObjectName(QStringLiteral("panForMacler"));
    panForMacler->setFixedWidth(272);
    panForMacler->setStyleSheet(
        QStringLiteral("QFrame#panForMacler { background: %1; border-radius: 6px; }"
                       "QGroupBox { color: white; font-weight: bold; border: 1px solid %2; border-radius: 5px;"
                       " margin-top: 9px; padding-top: 6px; }"
                       "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }"
                       "QLabel { color: white; }")
            .arg(Css(0x696969), Css(0x909090)));
    auto* v = new QVBoxLayout(panForMacler);
    // No top margin, so that the heading touches the panel's upper edge; its own style accordingly
    // rounds just the bottom corners.
    v->setContentsMargins(8, 0, 8, 10);
    v->setSpacing(8);

    lbMacler = NewLabel(QStringLiteral("lbMacler"), QStringLiteral("М а к л е р"), panForMacler);
    QFont heading = font();
    heading.setPointSize(12);
    heading.setBold(true);
    lbMacler->setFont(heading);
    lbMacler->setAlignment(Qt::AlignCenter);
    lbMacler->setMinimumHeight(34);
    // A widget's own style sheet wins over its parent's, so this colour replaces the white that
    // the panel gives its labels.
    lbMacler->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-bottom-left-radius: 5px;"
                                           " border-bottom-right-radius: 5px; }")
                                .arg(Css(0x73D8F9), Css(0x363636)));
    v->addWidget(lbMacler);

    auto* periodButtons = new QHBoxLayout;
    periodButtons->setSpacing(6);
    btnStartPeriod = NewButton(QStringLiteral("btnStartPeriod"), QStringLiteral("Старт"), H::Amber, panForMacler);
    btnPausePeriod = NewButton(QStringLiteral("btnPausePeriod"), QStringLiteral("Пауза"), H::Amber, panForMacler);
    btnStopPeriod = NewButton(QStringLiteral("btnStopPeriod"), QStringLiteral("Стоп"), H::Amber, panForMacler);
    periodButtons->addWidget(btnStartPeriod);
    periodButtons->addWidget(btnPausePeriod);
    periodButtons->addWidget(btnStopPeriod);
    v->addLayout(periodButtons);
    btnDelDeal = NewButton(QStringLiteral("btnDelDeal"), QStringLiteral("Снять сделку"), H::Amber, panForMacler);
    btnFixDeals = NewButton(QStringLiteral("btnFixDeals"), QStringLiteral("Зафиксировать сделки"), H::Amber, panForMacler);
    v->addWidget(btnDelDeal);
    v->addWidget(btnFixDeals);

    gbPeriod = new QGroupBox(QStringLiteral("Период"), panForMacler);
    gbPeriod->setObjectName(QStringLiteral("gbPeriod"));
    auto* pg = new QGridLayout(gbPeriod);
    pg->setContentsMargins(8, 8, 8, 8);
    pg->setVerticalSpacing(6);
    cbPeriods = new QComboBox(gbPeriod);
    cbPeriods->setObjectName(QStringLiteral("cbPeriods"));
    pg->addWidget(cbPeriods, 0, 0, 1, 2);
    pg->addWidget(NewLabel(QStringLiteral("lbLengthCaption"), QStringLiteral("Продолжительность периода"), gbPeriod), 1, 0, 1, 2);
    dtpLengthPerodTime = new QTimeEdit(gbPeriod);
    dtpLengthPerodTime->setObjectName(QStringLiteral("dtpLengthPerodTime"));
    dtpLengthPerodTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // Starts the editor at 15 minutes rather than at midnight, which would read as a zero length.
    dtpLengthPerodTime->setTime(QTime(0, 15, 0));
    pg->addWidget(dtpLengthPerodTime, 2, 0);
    lbLengthPeriodTime = NewLabel(QStringLiteral("lbLengthPeriodTime"), QString(), gbPeriod);
    lbLengthPeriodTime->setAlignment(Qt::AlignCenter);
    pg->addWidget(lbLengthPeriodTime, 2, 1);
    btnSetPeriod = NewButton(QStringLiteral("btnSetPeriod"), QStringLiteral("Изменить"), H::Amber, gbPeriod);
    pg->addWidget(btnSetPeriod, 3, 0, 1, 2);
    v->addWidget(gbPeriod);

    gbTradeTime = new QGroupBox(QStringLiteral("Время подачи заявок"), panForMacler);
    gbTradeTime->setObjectName(QStringLiteral("gbTradeTime"));
    auto* tg = new QHBoxLayout(gbTradeTime);
    tg->setContentsMargins(8, 8, 8, 8);
    dtTradeTime = new QTimeEdit(gbTradeTime);
    dtTradeTime->setObjectName(QStringLiteral("dtTradeTime"));
    dtTradeTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    tg->addWidget(dtTradeTime, 1);
    btnSetTradeTime = NewButton(QStringLiteral("btnSetTradeTime"), QStringLiteral("Изменить"), H::Grey, gbTradeTime, true);
    tg->addWidget(btnSetTradeTime, 1);
    v->addWidget(gbTradeTime);

    gbPriceStep = new QGroupBox(QStringLiteral("Шаг цены"), panForMacler);
    gbPriceStep->setObjectName(QStringLiteral("gbPriceStep"));
    auto* sg = new QHBoxLayout(gbPriceStep);
    sg->setContentsMargins(8, 8, 8, 8);
    sePriceStep = new QDoubleSpinBox(gbPriceStep);
    sePriceStep->setObjectName(QStringLiteral("sePriceStep"));
    // The spin box rounds its values to this many decimals. With one decimal, a step of 0.01 would
    // be rounded away and the arrows would do nothing.
    sePriceStep->setDecimals(2);
    sePriceStep->setRange(0, 100);
    sePriceStep->setSingleStep(0.01);
    sg->addWidget(sePriceStep, 1);
    btnSetPriceStep = NewButton(QStringLiteral("btnSetPriceStep"), QStringLiteral("Изменить"), H::Grey, gbPriceStep, true);
    sg->addWidget(btnSetPriceStep, 1);
    v->addWidget(gbPriceStep);

    // Hidden, it takes no room in the column; showing it moves nothing but the free space below.
    pnAllowEdit = NewButton(QStringLiteral("pnAllowEdit"), QStringLiteral("Разрешить редактирование"), H::Amber, panForMacler);
    pnAllowEdit->hide();
    v->addWidget(pnAllowEdit);
    // The stretch takes up the spare height and so keeps the two session buttons at the bottom of
    // the panel, apart from the period controls.
    v->addStretch(1);
    pnActSession = NewButton(QStringLiteral("pnActSession"), QStringLiteral("Активировать сессию"), H::Amber, panForMacler);
    pnCloseSession = NewButton(QStringLiteral("pnCloseSession"), QStringLiteral("Завершить сессию"), H::Amber, panForMacler);
    pnActSession->setMinimumHeight(30);
    pnCloseSession->setMinimumHeight(30);
    v->addWidget(pnActSession);
    v->addWidget(pnCloseSession);

    connect(pnActSession, &TPanelButton::clicked, this, &TFMain::pnActSessionClick);
    connect(pnCloseSession, &TPanelButton::clicked, this, &TFMain::pnCloseSessionClick);
    // The user's choice only; the loaders run the handler themselves.
    connect(cbPeriods, &QComboBox::activated, this, [this] { cbPeriodsChange(); });
    // An explicit hide also holds when the window itself is shown, so the panel stays away until
    // something calls show() on it.
    panForMacler->hide();
}

// Must run after the sheets are created, since they are the parents here; the combos are deleted
// together with their sheet.
void TFMain::CreateReferenceCombos()
{
    cbDealsCurrency = NewCombo(QStringLiteral("cbDealsCurrency"), tsDeals);
    cbDealsUnit = NewCombo(QStringLiteral("cbDealsUnit"), tsDeals);
    cbDealFilter = NewCombo(QStringLiteral("cbDealFilter"), tsDeals);
    cbBuyAct = NewCombo(QStringLiteral("cbBuyAct"), tsDemands);
    cbBuyClientCode = NewCombo(QStringLiteral("cbBuyClientCode"), tsDemands);
    cbEditClientCode = NewCombo(QStringLiteral("cbEditClientCode"), tsDemands);
    cbEditFinance = NewCombo(QStringLiteral("cbEditFinance"), tsDemands);
    cbPer3ClientCode = NewCombo(QStringLiteral("cbPer3ClientCode"), tsDemands3);
    cbPer3Finance = NewCombo(QStringLiteral("cbPer3Finance"), tsDemands3);
    lbClientsList = new QListWidget(tsDemands);
    lbClientsList->setObjectName(QStringLiteral("lbClientsList"));
    lbClientsList->hide();
}

// ---------------------------------------------------------------- creation

void TFMain::FormCreate()
{
    // The Russian keyboard layout needs nothing on this platform.
    strPriceStep = QStringLiteral("0");
    ExchangeTimeAtSync = 0;
    LocalTimeAtSync = 0;
    // Both tick one second after creation, then at their own pace.
    SynchroTimer->setInterval(1000);
    // The constructor has already started this timer. Setting the interval of a running QTimer
    // restarts it, so the 15000 ms wait begun there is dropped, as is the 300000 ms wait of
    // SynchroTimer.
    ServerInfoTimer->setInterval(1000);
    FClients.clear();
    FCuttingFields.clear();
    FGoodCuttingDetail.clear();
    // Calling FormCreate again after a failed start would clear the flag and lose the stop.
    FatalStop = false;
    // Returns no result, so unlike the four lists in InitializeComponents it gives the caller
    // nothing to end the start-up on.
    GetVatRates();
}

// The table is built by the first call and kept until the program ends, so the returned reference
// stays valid and later calls cost nothing. Grids with equal columns share one list, and an edit
// to sale or goods reaches the grids derived from it.
const QList<QPair<QString, QStringList>>& MainGridTitles()
{
    static const QList<QPair<QString, QStringList>> titles = [] {
        // Other title lists are cut out of this one by position. Inserting or moving a column here
        // shifts those cuts, so check the mid() calls below at the same time.
        const QStringList sale = {"Сост.", "Лот", "Наименование", "Вид рубки", "Доступность места выполнения работ",
                                  "Способ разработки лесосеки", "Расстояние вывозки", "Объём", "Срок выполнения услуг",
                                  "Место выполнения работ", "Стоимость (с учётом НДС)", "Время"};
        const QStringList cross = {"№", "Объём", "Стоимость (с учётом НДС)", "Время"};
        const QStringList goods = {"№", "Выполняемые работы по оказанию услуг на заготовку древесины", "Группа пород",
                                   "Расстояние трелёвки", "Количество", "Ед. изм.", "Стартовая цена", "Текущая цена",
                                   "Минимальная цена", "Сумма НДС", "Стоимость (с учётом НДС)"};
        QStringList goodsNoLimit = goods;
        // Matches by exact text: if the title is reworded in goods but not here, nothing is
        // removed and the column stays in the shorter lists.
        goodsNoLimit.removeAll(QStringLiteral("Минимальная цена"));
        QStringList deals = {"Лот", "Код сделки"};
        // Takes indexes 2 to 8 of sale, the name of the lot up to the term of the services. With
        // the two titles before and the cost after, sgDeals has ten columns.
        deals += sale.mid(2, 7);
        deals << "Стоимость (с учётом НДС)";
        // sgSelfDemands takes indexes 0 to 8 of sale and adds the cost, so it lacks the place of
        // work and the time. sgSelf3RootGoods stops at index 7 of goods, the current price,
        // leaving out the minimum price, the VAT and the cost.
        return QList<QPair<QString, QStringList>>{
            {"sgSaleDemands", sale},
            {"sgSelfDemands", sale.mid(0, 9) + QStringList{"Стоимость (с учётом НДС)"}},
            {"sgDeals", deals},
            {"sgPer3CrossDemands", cross},
            {"sgCrossDemands", cross},
            {"sgTraders", {"№", "Регистрационное имя", "Фирма", "ФИО", "Роль", "Разрешение корректировки"}},
            {"sgRootGoods", goods},
            {"sgRootEdit", goods},
            {"sgPer3RootGoods", goods},
            {"sgRootDeals", goodsNoLimit},
            {"sgCrossRootGoods", goodsNoLimit},
            {"sgBuyRootGoods", goodsNoLimit},
            {"sgSelf3RootGoods", goods.mid(0, 8)},
        };
    }();
    return titles;
}

// Meant to run once, after FormCreate. A false result means that a message has been shown,
// FatalStop is set and the lists after the failed one were never requested.
bool TFMain::InitializeComponents()
{
    const QString exchange = QStringLiteral("Северная сырьевая площадка");
    KORXLabel->setText(exchange);
    KORXLabelShade->setText(exchange);
    // Both labels were created empty and have no layout to size them, so they are fitted once the
    // name is in.
    KORXLabel->adjustSize();
    KORXLabelShade->adjustSize();
    lbPVersion->move(lbPVersion->x(), 50);
    // Appends to the caption already in the label, so a second call would show the version twice.
    lbPVersion->setText(lbPVersion->text() + GetFileVersion(TVersionInfo::ProgramPath()));
    lbPVersion->adjustSize();
    lbPVersion->show();
    for (QLabel* l : {lbCaptionBuyer, lbCaptionSaler, lbCaptionViewer})
        l->move(l->x(), 70);
    // The grids, cost editors, filter rows and detail panels are set up by their own
    // parts as they are added to the sheets (MainGridTitles holds the titles).

    struct TList {
        // A pointer to a member function, called on this window in the loop below; a new list
        // needs just a row here and a failure text.
        bool (TFMain::*Load)();
        const QString* Failure;
    };
    const TList lists[] = {{&TFMain::GetCuttingFields, &CuttingFieldsFailure},
                           {&TFMain::GetDeliveryTerms, &DeliveryTermsFailure},
                           {&TFMain::GetPaymentMomentsList, &PaymentMomentsFailure},
                           {&TFMain::GetPaymentConditionsList, &PaymentConditionsFailure}};
    // Loads in table order and stops at the first failure: if GetPaymentMomentsList returns false,
    // GetPaymentConditionsList is not called.
    for (const TList& list : lists) {
        if ((this->*list.Load)())
            continue;
        // The flag and the timers come before the message, because events go on being processed
        // while the box is open and the polling would otherwise keep ticking behind it.
        FatalStop = true;
        StopTimers(true);
        MessageBox(*list.Failure, QStringLiteral("Varnelgrove"), mtInformation, mbOK, mbOK, this);
        return false;
    }
    return true;
}

void TFMain::CreateFrames()
{
    // The messages, demand-comparison and deposit frames take their sheets here as they
    // are added; until then the sheets stay empty.
}

// ---------------------------------------------------------------- closing

bool TFMain::FormClose()
{
    // Needs all three: the last period type is 4, its state is 4 (ended) and the role is 3 or 4.
    // With the state still at 3 (running), the same user gets the ordinary question below.
    if (LastStatePeriodType == 4 && CurPeriodState == 4 && (UserRole == 3 || UserRole == 4)) {
        // After the last period the staff close the session instead.
        pnCloseSessionClick();
        // Read after the handler has run, so its effect counts: stage 25 (closed) lets the window
        // go, while a stage still at 20 keeps it open. The closing question is not asked on this
        // path.
        return SessionStage == 25;
    }
    // Yes is the default button. Any other answer keeps the program running, with nothing changed
    // yet.
    if (MessageBox(QStringLiteral("Завершить программу?"), QStringLiteral("Завершение работы"), mtConfirmation, mbYesNo,
                   mbYes, this) != mrYes)
        return false;
    // Done after the user has agreed, so a declined close leaves the interface as it was. It
    // applies to roles 5 and 6 on the seller's side: role 5 with TraderSide 1 closes without the
    // reset.
    if ((UserRole == 5 || UserRole == 6) && TraderSide == 2)
        ResetInterface();
    return true;
}

// Qt calls this for the window frame's close button as well as for close(). Ignoring the event
// keeps the window open, so FormClose has the last word in both cases.
void TFMain::closeEvent(QCloseEvent* event)
{
    if (FormClose())
        event->accept();
    else
        event->ignore();
}
