/*
 * Builds the correction panel for a demand, fills it from records and sends the edited values to
 * the service. FillPer3FromOwn writes the demand's values into the widgets and keeps a snapshot of
 * the record; FillPer3FromCounter then overlays a counter-demand on that state, so it needs the
 * own fill first. The tag of btnEditDemand3 is the gate for change tracking: 0 while a fill runs,
 * 1 once edits count and may set FSession.Demand3Changed. On sending, the widgets are captured
 * into a second snapshot, compared with the first, and turned into a request. Host callbacks
 * supply list data and reload the lists afterwards.
 */
#include "client/UMainCorrection.h"

#include "client/BuyDemand.h"
#include "client/DemandCorrection.h"
#include "client/DemandData.h"
#include "client/ENGL_SERVIntf.h"
#include "client/PriceStep.h"
#include "client/UMain.h"
#include "client/UMainGoods.h"
#include "client/UPaymentConditions.h"
#include "platform/ButtonEdit.h"
#include "platform/Colors.h"
#include "platform/Formats.h"
#include "platform/MessageBox.h"
#include "platform/PanelButton.h"
#include "platform/SpinEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QString Caption = QStringLiteral("Varnelgrove");
constexpr int FieldLeft = 155;
// Captions sit inside pnFieldsPer3, which itself starts at y 22 of panPer3Demand, while the values
// are direct children of panPer3Demand. Adding 22 to a value's y lines the two up: for y = 2 both
// end at 24. Change this together with the top of pnFieldsPer3.
constexpr int ValueOffset = 22;
constexpr int RowStep = 20;

QString Css(quint32 bgr)
{
    // QColor::name() gives the #rrggbb text that style sheets accept, so the same kind of literal
    // can serve both palettes and style sheets.
    return BGRToColor(bgr).name();
}

QLabel* NewLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    // QLabel would otherwise guess the format and render text that looks like markup. Record
    // fields go into these labels, so they must appear literally.
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLabel* AddCaption(QWidget* column, const QString& name, const QString& caption, int y)
{
    QLabel* c = NewLabel(name, caption, column);
    c->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 10px;"));
    c->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // With the column at x 4, a caption's right edge falls at 149, six pixels before the values at
    // FieldLeft. The height of 18 leaves a two-pixel gap in a 20-pixel row.
    c->setGeometry(0, y, 145, RowStep - 2);
    return c;
}

// Takes y in caption coordinates and adds ValueOffset itself, so callers pass the same y to
// AddCaption and to Place. Returns the widget with its own type, which lets AddValue return it
// directly.
template <typename T>
T* Place(T* w, int y, int height)
{
    w->setGeometry(FieldLeft, y + ValueOffset, 260, height);
    return w;
}

QLabel* AddValue(QWidget* panel, const QString& name, int y)
{
    QLabel* v = NewLabel(name, QString(), panel);
    v->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(Css(0x363636)));
    return Place(v, y, RowStep - 2);
}

} // namespace

// Static and replaceable: OpenPaymentConditions runs its dialog through this function and reads
// the result as a QDialog code, so a substitute must return QDialog::Accepted for the edits to be
// kept.
std::function<int(QDialog& dialog)> TCorrectionPanel::RunDialog = [](QDialog& dialog) { return dialog.exec(); };

// Main and session are held by reference and must outlive this object. The build takes
// cbPer3ClientCode and cbPer3Finance from main, so main must have created both before this
// constructor runs. The widget tree hangs on parent, not on this QObject.
TCorrectionPanel::TCorrectionPanel(TFMain& main, TSessionContext& session, QWidget* parent)
    : QObject(parent), FMain(main), FSession(session)
{
    setObjectName(QStringLiteral("CorrectionPanel"));
    BuildPer3Panel(parent);
}

TCorrectionPanel::~TCorrectionPanel() = default;

// Creates the widgets from top to bottom and connects their signals at the end, when the handlers
// can rely on the members they read.
void TCorrectionPanel::BuildPer3Panel(QWidget* parent)
{
    pnPer3Correction = new QWidget(parent);
    pnPer3Correction->setObjectName(QStringLiteral("pnPer3Correction"));
    auto* col = new QVBoxLayout(pnPer3Correction);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);

    auto* title = new QWidget(pnPer3Correction);
    title->setObjectName(QStringLiteral("pnPer3Title"));
    title->setAutoFillBackground(true);
    QPalette tp = title->palette();
    tp.setColor(QPalette::Window, BGRToColor(0x696969));
    title->setPalette(tp);
    auto* tl = new QHBoxLayout(title);
    tl->setContentsMargins(6, 2, 6, 2);
    QLabel* caption = NewLabel(QStringLiteral("lblPer3Caption"), QStringLiteral("Корректировка заявки"), title);
    caption->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(Css(0x73D8F9)));
    tl->addWidget(caption);
    lblPer3CrossDemand = NewLabel(QStringLiteral("lblPer3CrossDemand"), QStringLiteral("ВСТРЕЧНАЯ"), title);
    lblPer3CrossDemand->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(Css(0x80FFFF)));
    lblPer3CrossDemand->hide();
    tl->addWidget(lblPer3CrossDemand);
    tl->addStretch(1);
    lblNumDemand = NewLabel(QStringLiteral("lblNumDemand"), QStringLiteral("Информация по заявке"), title);
    // Never shown by this code, yet it stores the id of the demand being corrected:
    // FillPer3FromOwn writes the number here and btnEditDemand3Click reads it back. Until the
    // first fill the text is no number and is read as -1.
    lblNumDemand->hide();
    tl->addWidget(lblNumDemand);
    col->addWidget(title);

    panPer3Demand = new QWidget(pnPer3Correction);
    panPer3Demand->setObjectName(QStringLiteral("panPer3Demand"));
    panPer3Demand->setAutoFillBackground(true);
    QPalette pal = panPer3Demand->palette();
    pal.setColor(QPalette::Window, BGRToColor(0x909090));
    panPer3Demand->setPalette(pal);
    pnFieldsPer3 = new QWidget(panPer3Demand);
    pnFieldsPer3->setObjectName(QStringLiteral("pnFieldsPer3"));
    // Far taller than the 360-pixel panel around it; Qt clips the child to its parent, so captions
    // can be added lower down without resizing the column.
    pnFieldsPer3->setGeometry(4, ValueOffset, 148, 2000);
    struct TField {
        // A pointer to the member pointer, because the labels do not exist when the table is
        // built; the loop below creates each one and stores it through this address.
        QLabel** Value;
        const char* Name;
        const char* Caption;
    };
    const TField fields[] = {{&lblPer3NumLot, "Per3NumLot", "Номер лота"},
                             {&lblPer3LotValue, "Per3LotValue", "Объём"},
                             {&lblPer3Act, "Per3Act", "Ставка НДС"},
                             {&lblPer3Valuta, "Per3Valuta", "Валюта"},
                             {&lblPer3StepPrice, "Per3StepPrice", "Шаг цены"},
                             {&lblPer3Certificate, "Per3Certificate", "Сертификат"}};
    // Running top of the next row, in caption coordinates. Six label rows of 20 move it from 2 to
    // 122, where the first input row starts.
    int y = 2;
    for (const TField& f : fields) {
        AddCaption(pnFieldsPer3, QStringLiteral("lblField") + QLatin1String(f.Name), QString::fromUtf8(f.Caption), y);
        *f.Value = AddValue(panPer3Demand, QStringLiteral("lbl") + QLatin1String(f.Name), y);
        y += RowStep;
    }
    // Adds one captioned input row and moves y down by its height plus 4. setParent hides a widget
    // in Qt, so the explicit show is needed both for the new widgets and for the combos taken from
    // the main form.
    auto row = [&](const char* name, const char* text, QWidget* w, int height) {
        AddCaption(pnFieldsPer3, QStringLiteral("lblField") + QLatin1String(name), QString::fromUtf8(text), y);
        w->setParent(panPer3Demand);
        Place(w, y, height);
        w->show();
        y += height + 4;
    };
    // The combo belongs to the main form's fields but is moved into this panel by row, which makes
    // panPer3Demand its Qt parent. It stays disabled, yet its text matters: sending looks the
    // client id up by it.
    cbPer3ClientCode = FMain.cbPer3ClientCode;
    cbPer3ClientCode->setEnabled(false);
    row("Per3ClientCode", "Код клиента", cbPer3ClientCode, 22);
    cbPer3Branch = new QComboBox;
    cbPer3Branch->setObjectName(QStringLiteral("cbPer3Branch"));
    cbPer3Branch->setEnabled(false);
    row("Per3Branch", "Филиал", cbPer3Branch, 22);
    cbPer3Finance = FMain.cbPer3Finance;
    row("Per3Finance", "Источник финансирования", cbPer3Finance, 22);
    // The term, its start and the two pickers share one row; the delivery layout places them.
    AddCaption(pnFieldsPer3, QStringLiteral("lblFieldPer3DelivPeriod"), QStringLiteral("Срок выполнения услуг"), y);
    cbPer3DelivPeriod = new QComboBox(panPer3Demand);
    cbPer3DelivPeriod->setObjectName(QStringLiteral("cbPer3DelivPeriod"));
    cbPer3DelivPeriod->setGeometry(FieldLeft, y + ValueOffset, 120, 22);
    dtpPer3DelivPeriodDateFrom = new QDateEdit(panPer3Demand);
    dtpPer3DelivPeriodDateFrom->setObjectName(QStringLiteral("dtpPer3DelivPeriodDateFrom"));
    cbPer3DelivPeriodMethod = new QComboBox(panPer3Demand);
    cbPer3DelivPeriodMethod->setObjectName(QStringLiteral("cbPer3DelivPeriodMethod"));
    cbPer3DelivPeriodMethod->setGeometry(FieldLeft + 130, y + ValueOffset, 150, 22);
    dtpPer3DelivPeriodDateTo = new QDateEdit(panPer3Demand);
    dtpPer3DelivPeriodDateTo->setObjectName(QStringLiteral("dtpPer3DelivPeriodDateTo"));
    // Both pickers start hidden at the same spot. Their hidden state carries meaning later: the
    // snapshot stores 0 for a hidden picker, and the send check looks at the two dates as a pair
    // only if neither is hidden.
    for (QDateEdit* d : {dtpPer3DelivPeriodDateFrom, dtpPer3DelivPeriodDateTo}) {
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setCalendarPopup(true);
        d->setGeometry(FieldLeft, y + ValueOffset, 100, 22);
        d->hide();
    }
    y += 26;
    bePer3PayCondition = new TButtonEdit;
    bePer3PayCondition->setObjectName(QStringLiteral("bePer3PayCondition"));
    row("Per3PayCondition", "Условия оплаты", bePer3PayCondition, 22);
    mePer3AddInfo = new QPlainTextEdit;
    mePer3AddInfo->setObjectName(QStringLiteral("mePer3AddInfo"));
    mePer3AddInfo->setReadOnly(true);
    row("Per3AddInfo", "Дополнительная информация", mePer3AddInfo, 40);
    // The last row starts at y 252, so its memo spans 274 to 314 of these 360 pixels. A new row or
    // a taller field has to fit in the remaining 46 or the height must grow.
    panPer3Demand->setFixedHeight(360);
    col->addWidget(panPer3Demand);

    sgPer3RootGoods = new TRootGoodsGrid(TGoodsGridKind::Per3RootGoods, pnPer3Correction);
    sgPer3RootGoods->setMinimumHeight(120);
    col->addWidget(sgPer3RootGoods, 1);
    mPer3GoodCuttingDetail = new QPlainTextEdit(pnPer3Correction);
    mPer3GoodCuttingDetail->setObjectName(QStringLiteral("mPer3GoodCuttingDetail"));
    mPer3GoodCuttingDetail->setReadOnly(true);
    mPer3GoodCuttingDetail->setFixedHeight(44);
    col->addWidget(mPer3GoodCuttingDetail);
    // The grid receives the address of the list, not a copy, so the list must stay a living member
    // of the main form as long as the grid uses it.
    sgPer3RootGoods->SetDetailMemo(mPer3GoodCuttingDetail, &FMain.FGoodCuttingDetail);
    // A price cell selected counts as a change of the panel.
    sgPer3RootGoods->OnGoodsSelect = [this](int) {
        if (ControlTag(btnEditDemand3) == 1)
            FSession.Demand3Changed = true;
    };

    auto* totals = new QGridLayout;
    totals->setHorizontalSpacing(8);
    // Adds a caption and an empty value label to one row of the totals grid and returns the value
    // label, which ShowTotals fills later.
    auto total = [&](int r, const char* name, const char* text) {
        QLabel* c = NewLabel(QStringLiteral("lblField") + QLatin1String(name), QString::fromUtf8(text), pnPer3Correction);
        c->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(Css(0x363636)));
        totals->addWidget(c, r, 0);
        QLabel* v = NewLabel(QStringLiteral("lbl") + QLatin1String(name), QString(), pnPer3Correction);
        v->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(Css(0x363636)));
        totals->addWidget(v, r, 1);
        return v;
    };
    lblPer3StartPrice = total(0, "Per3StartPrice", "Начальная стоимость");
    lblPer3CurPrice = total(1, "Per3CurPrice", "Текущая стоимость");
    lblPer3SumAct = total(2, "Per3SumAct", "Сумма НДС");
    QLabel* costCaption = NewLabel(QStringLiteral("lblFieldPer3Cost"), QStringLiteral("Стоимость (с учётом НДС)"), pnPer3Correction);
    costCaption->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(Css(0x363636)));
    totals->addWidget(costCaption, 3, 0);
    sePer3Cost = new TSpinEdit(pnPer3Correction);
    sePer3Cost->setObjectName(QStringLiteral("sePer3Cost"));
    sePer3Cost->setRange(0, 100000000000.0);
    totals->addWidget(sePer3Cost, 3, 1);
    col->addLayout(totals);

    auto* buttons = new QHBoxLayout;
    btnEditDemand3 = new TPanelButton(QStringLiteral("Скорректировать"), TPanelButton::THighlight::Amber, pnPer3Correction);
    btnEditDemand3->setObjectName(QStringLiteral("btnEditDemand3"));
    btnDelDemand3 = new TPanelButton(QStringLiteral("Закрыть"), TPanelButton::THighlight::Amber, pnPer3Correction);
    btnDelDemand3->setObjectName(QStringLiteral("btnDelDemand3"));
    for (TPanelButton* b : {btnEditDemand3, btnDelDemand3}) {
        b->SetFocusStyles(true);
        b->setMinimumHeight(28);
        buttons->addWidget(b);
    }
    col->addLayout(buttons);
    // Closed until the first fill ends, so that changes made to the widgets before then do not
    // mark the session as changed.
    SetControlTag(btnEditDemand3, 0);

    connect(btnEditDemand3, &TPanelButton::clicked, this, &TCorrectionPanel::btnEditDemand3Click);
    connect(bePer3PayCondition, &TButtonEdit::ButtonClick, this, &TCorrectionPanel::bePer3PayConditionButtonClick);
    connect(cbPer3Finance, &QComboBox::currentIndexChanged, this, [this] { onEditDemand3Change(); });
    connect(cbPer3DelivPeriod, &QComboBox::currentIndexChanged, this, &TCorrectionPanel::cbPer3DelivPeriodChange);
    connect(cbPer3DelivPeriodMethod, &QComboBox::currentIndexChanged, this, &TCorrectionPanel::cbPer3DelivPeriodMethodChange);
    // dateChanged also fires for dates set by code, not just for a choice in the calendar, so code
    // that sets dates without wanting the handler must block the signal.
    connect(dtpPer3DelivPeriodDateFrom, &QDateEdit::dateChanged, this, &TCorrectionPanel::dtpPer3DelivPeriodDateCloseUp);
    connect(dtpPer3DelivPeriodDateTo, &QDateEdit::dateChanged, this, &TCorrectionPanel::dtpPer3DelivPeriodDateCloseUp);
    sePer3Cost->OnChanging = [](double) { return true; };
    sePer3Cost->OnButtonClick = [this](bool down) { sePer3CostButtonClick(down); };
}

// ---------------------------------------------------------------- change tracking and delivery

void TCorrectionPanel::onEditDemand3Change()
{
    // Fills change the same widgets as the user does. Without this test loading a record would
    // look like an edit and set Demand3Changed.
    if (ControlTag(btnEditDemand3) != 1)
        return;
    FSession.Demand3Changed = true;
    btnEditDemand3->setEnabled(true);
}

void TCorrectionPanel::LayoutDelivery()
{
    // The pickers' dateChanged handlers call this method. Blocking them keeps a date changed by
    // the layout from calling back into it.
    const QSignalBlocker from(dtpPer3DelivPeriodDateFrom);
    const QSignalBlocker to(dtpPer3DelivPeriodDateTo);
    // A width below 560 is treated as 560, so a panel of 300 is laid out for 560 while one of 700
    // keeps its own width.
    LayoutDeliveryPeriodControls(std::max(panPer3Demand->width(), 560), cbPer3DelivPeriod, cbPer3DelivPeriodMethod,
                                 dtpPer3DelivPeriodDateFrom, dtpPer3DelivPeriodDateTo);
}

void TCorrectionPanel::cbPer3DelivPeriodChange()
{
    {
        // The choices for the start depend on the term, so the combo is refilled here. Blocking
        // its signal keeps the refill from running the method handler at each index change; layout
        // and change marking then follow once, below.
        const QSignalBlocker block(cbPer3DelivPeriodMethod);
        FillDeliveryStartCombo(cbPer3DelivPeriod, cbPer3DelivPeriodMethod);
    }
    LayoutDelivery();
    onEditDemand3Change();
}

void TCorrectionPanel::cbPer3DelivPeriodMethodChange()
{
    LayoutDelivery();
    onEditDemand3Change();
}

void TCorrectionPanel::dtpPer3DelivPeriodDateCloseUp()
{
    LayoutDelivery();
    onEditDemand3Change();
}

void TCorrectionPanel::FillDelivery(const TRecordFields& r)
{
    // The order is fixed: the term decides the contents of the method combo, so the method can be
    // selected only after the term handler has refilled it, and the dates follow last. The
    // handlers called here end in onEditDemand3Change, so the caller must have set the tag of
    // btnEditDemand3 to 0. The blockers cover the whole method, so setting dates does not start
    // the handlers.
    const QSignalBlocker from(dtpPer3DelivPeriodDateFrom);
    const QSignalBlocker to(dtpPer3DelivPeriodDateTo);
    const QDate today = DateTimeToQDate(Date());
    // Today is the fallback: if a date field is empty or cannot be parsed, the matching setDate
    // below is skipped and today's date stays instead of one left from the previous demand.
    dtpPer3DelivPeriodDateFrom->setDate(today);
    dtpPer3DelivPeriodDateTo->setDate(today);
    {
        const QSignalBlocker term(cbPer3DelivPeriod);
        FMain.FillDeliveryCombos(r.Field(u"TERM_ID"), cbPer3DelivPeriod);
        SelectComboItemByID(QString::number(r.IntField(u"STAT_TERM", -1)), cbPer3DelivPeriod);
    }
    cbPer3DelivPeriodChange();
    {
        const QSignalBlocker method(cbPer3DelivPeriodMethod);
        SelectComboItemByID(QString::number(r.IntField(u"DELIVERY_METHOD", -1)), cbPer3DelivPeriodMethod);
    }
    cbPer3DelivPeriodMethodChange();
    TDateTime date = 0;
    if (TryStrToDate(r.Field(u"DELIVERY_DATE_BEGIN").trimmed(), date))
        dtpPer3DelivPeriodDateFrom->setDate(DateTimeToQDate(date));
    if (TryStrToDate(r.Field(u"DELIVERY_DATE_END").trimmed(), date))
        dtpPer3DelivPeriodDateTo->setDate(DateTimeToQDate(date));
    LayoutDelivery();
}

void TCorrectionPanel::ShowTotals(const QString& currency, bool hasRate)
{
    // Totals are computed from the grid's cells, so the goods must be in the grid before this
    // call. hasRate tells whether the tax rate parsed as a number; with an empty rate text it is
    // false. The cost field is overwritten with the computed cost.
    TGridGoodsCells goods(*sgPer3RootGoods);
    const PriceStep::TTotals t = PriceStep::PanelTotals(goods, PriceStep::TCostField::sePer3Cost, currency, hasRate);
    lblPer3StartPrice->setText(t.StartPrice.trimmed());
    lblPer3CurPrice->setText(t.CurPrice.trimmed());
    lblPer3SumAct->setText(t.SumAct.trimmed());
    sePer3Cost->setValue(t.Cost);
}

void TCorrectionPanel::ShowPer3CrossMark(bool shown)
{
    // Neither fill method touches this mark, so the caller has to set it whenever another demand
    // is loaded.
    lblPer3CrossDemand->setVisible(shown);
}

// ---------------------------------------------------------------- fills

TOwnDemandsArea::TPer3Totals TCorrectionPanel::FillPer3FromOwn(const TRecordFields& r, bool editable, int demandId)
{
    // The list type is spelled out because the pointers have different classes and the compiler
    // could not deduce a common one from the braces.
    for (QWidget* w : std::initializer_list<QWidget*>{sePer3Cost, cbPer3DelivPeriod, bePer3PayCondition, cbPer3Finance,
                                                     btnEditDemand3})
        w->setEnabled(editable);
    FPayConditionData = OwnDemands::PayConditionsOf(r);
    lblNumDemand->setText(QString::number(demandId));
    // The reference snapshot comes from the record itself, not from the widgets, and is what the
    // sending code later compares the panel with.
    CaptureDemandData(&r, true);

    // Closes the change gate for the whole fill; it opens again just before the return.
    SetControlTag(btnEditDemand3, 0);
    FillDelivery(r);
    const QString currency = r.Field(u"VALUTA");
    lblPer3NumLot->setText(r.Field(u"NUM_LOT"));
    lblPer3LotValue->setText(r.Field(u"LOT_VALUE") + u' ' + r.Field(u"NAME_ED_IZM"));
    lblPer3Act->setText(r.Field(u"ACT"));
    lblPer3Valuta->setText(currency);
    // If the host has set no callback, the label shows just the percent sign.
    lblPer3StepPrice->setText((Host.PriceStepText ? Host.PriceStepText() : QString()) + u'%');
    lblPer3Certificate->setText(r.Field(u"SERTIFICATE"));
    bePer3PayCondition->SetText(r.Field(u"USL_OPL"));
    {
        const QSignalBlocker finance(cbPer3Finance);
        FMain.GetFinanceSources(demandId);
        SelectComboItemByID(r.Field(u"ID_FINANCE").trimmed(), cbPer3Finance);
        // An empty, non-numeric or negative id means that no source is chosen. For example, an
        // empty field gives -1, which clears the combo rather than leaving an earlier selection.
        if (StrToIntDef(r.Field(u"ID_FINANCE"), -1) < 0)
            cbPer3Finance->setCurrentIndex(-1);
    }
    // The record's client id is turned into a name and searched in the combo. If the name is not
    // there, findText returns -1 and the combo is cleared, so the branch lookup on the next line
    // works with an empty name.
    cbPer3ClientCode->setCurrentIndex(cbPer3ClientCode->findText(FMain.ClientNameById(r.Field(u"ID_CLIENT"))));
    FillBranchesCombo(FMain.ClientIdByName(cbPer3ClientCode->currentText()), false, cbPer3Branch);
    SelectComboItemByID(QString::number(r.IntField(u"ID_FIRM_BRANCH_SALER", -1)), cbPer3Branch);
    mePer3AddInfo->setPlainText(r.Field(u"ADD_INFORMATION"));

    sgPer3RootGoods->FillGoods(r, true);
    mPer3GoodCuttingDetail->setPlainText(FMain.FGoodCuttingDetail.value(0));
    // Kept for the cost buttons, which may be pressed long after this fill; 0 if the host has set
    // no callback.
    FPriceStep = Host.PriceStepValue ? Host.PriceStepValue() : 0;
    sePer3Cost->setMaximum(100000000000.0);
    sePer3Cost->setDecimals(GetCurrencyPrecision(currency));
    double rate = 0;
    // Must follow FillGoods, as the totals are read from the grid. The parsed rate is not used
    // here, only whether parsing succeeded.
    ShowTotals(currency, TryStrToFloat(r.Field(u"ACT").trimmed(), rate));
    ShowGroupFields(FMain.FCuttingFields, r, 6, panPer3Demand, pnFieldsPer3);
    SetControlTag(btnEditDemand3, 1);
    // Read back from the widgets after ShowTotals, so the caller gets the figures that the panel
    // displays.
    return {lblPer3SumAct->text(), sePer3Cost->value()};
}

void TCorrectionPanel::FillPer3FromCounter(const TRecordFields& c, const TRecordFields& own, const QString& sellerAct)
{
    // Expects FillPer3FromOwn to have run for the seller's demand: the demand id, tax rate,
    // client, branch, finance source and price step are left as they are. The reference snapshot
    // is not retaken either, so on sending the buyer's terms are compared with the seller's former
    // ones and count as changes.
    SetControlTag(btnEditDemand3, 0);
    FPayConditionData = OwnDemands::PayConditionsOf(c);
    FillDelivery(c);
    const QString currency = c.Field(u"VALUTA");
    lblPer3NumLot->setText(c.Field(u"NUM_LOT"));
    lblPer3LotValue->setText(c.Field(u"LOT_VALUE") + u' ' + c.Field(u"NAME_ED_IZM"));
    lblPer3Valuta->setText(currency);
    lblPer3StepPrice->setText((Host.PriceStepText ? Host.PriceStepText() : QString()) + u'%');
    bePer3PayCondition->SetText(c.Field(u"USL_OPL"));
    mePer3AddInfo->setPlainText(c.Field(u"ADD_INFORMATION"));

    // The seller's rate stays; each good takes the own demand's distance, start and minimum
    // price of the same good, whatever order the buyer sent them in.
    const QString rate = lblPer3Act->text();
    // Compares text, not numbers: "20" and "20.00" count as different rates, which makes the
    // prices come from the own demand and brings up the message below.
    const bool sameRate = c.Field(u"ACT") == sellerAct;
    const QList<RootGoods::TGood> goods = RootGoods::ReadGoods(c);
    const QList<RootGoods::TGood> ownGoods = RootGoods::ReadGoods(own);
    const QString ownCurrency = own.Field(u"VALUTA");
    TStringGrid& g = *sgPer3RootGoods;
    g.BeginUpdate();
    // Row 0 is the header and the grid keeps at least one row below it. Three goods give 4 rows;
    // none gives 2, with row 1 cleared and its id set to -1 so that no former good stays in it.
    g.SetRowCount(std::max(2, int(goods.size()) + 1));
    if (goods.isEmpty()) {
        g.ClearRow(1);
        g.SetObjects(0, 1, -1);
    }
    for (int i = 0; i < goods.size(); ++i) {
        const RootGoods::TGood& x = goods.at(i);
        const int n = i + 1;
        // Goods are paired by id, so the order of the lists does not matter; if an id occurs twice
        // among the own goods, the first one is used. The pointer taken next stays valid because
        // ownGoods is not modified.
        const auto match = std::find_if(ownGoods.begin(), ownGoods.end(), [&](const RootGoods::TGood& o) { return o.Id == x.Id; });
        const RootGoods::TGood* mine = match == ownGoods.end() ? nullptr : &*match;
        g.SetObjects(0, n, x.Id);
        g.SetCells(0, n, QString::number(n));
        g.SetCells(1, n, x.Work);
        g.SetCells(2, n, x.Wood);
        g.SetCells(3, n, mine ? mine->Haul : QString());
        // A volume that cannot be parsed is shown as 0.
        g.SetCells(4, n, FormatFloat(QStringLiteral("### ### ### ### ### ##0.####"), StrToFloatDef(x.Value.trimmed(), 0)).trimmed());
        g.SetCells(5, n, x.Unit);
        // Start and limit prices come from the own demand and are formatted in its currency, while
        // the current price and the sums below use the counter-demand's currency.
        g.SetCells(6, n, mine ? RootGoods::MoneyText(ownCurrency, mine->StartPrice) : QString());
        g.SetCells(8, n, mine ? RootGoods::MoneyText(ownCurrency, mine->LimitPrice) : QString());
        // With equal rates the buyer's price is taken; otherwise the own price of the same good.
        // Say the buyer offers 150 and the own price is 140: rates "20" and "20" give 150, "10"
        // and "20" give 140. A good without an own counterpart has no price in the second case,
        // and columns 7, 9 and 10 stay empty.
        const QString price = sameRate ? x.CurPrice : (mine ? mine->CurPrice : QString());
        g.SetCells(7, n, price.isEmpty() ? QString() : RootGoods::MoneyText(currency, price));
        g.SetCells(9, n, price.isEmpty() ? QString() : CalcActSum(price, x.Value, rate, currency));
        g.SetCells(10, n, price.isEmpty() ? QString() : CalcCostWithAct(price, x.Value, rate, currency));
    }
    g.EndUpdate();
    double number = 0;
    ShowTotals(currency, TryStrToFloat(rate.trimmed(), number));
    // The message appears after the grid and totals are filled, so the user sees the prices it
    // speaks of, and while the tag is still 0.
    if (!sameRate)
        MessageBox(QStringLiteral("Ставки НДС покупателя и продавца не совпадают. При необходимости, выполните "
                                  "корректировку стоимости лота или цен услуг."),
                   Caption, mtInformation, mbOK, mbOK, &FMain);
    FMain.FillCuttingDetailLabels(panPer3Demand, c);
    // Set directly, since onEditDemand3Change does nothing while the tag is 0. Taking over the
    // buyer's terms already is a change, even if the user edits nothing more.
    FSession.Demand3Changed = true;
    SetControlTag(btnEditDemand3, 1);
}

// ---------------------------------------------------------------- snapshots and checks

void TCorrectionPanel::CaptureDemandData(const TRecordFields* record, bool fromRecord)
{
    // Two modes: with fromRecord the reference snapshot is replaced, and a null record leaves it
    // as it was; otherwise the current state of the widgets goes into FDemandDataAfter.
    if (fromRecord) {
        // The leading :: picks the free function; without it the name would resolve to this
        // member.
        if (record)
            FDemandDataBefore = ::CaptureDemandData(*record);
        return;
    }
    TDemandData& d = FDemandDataAfter;
    // Reset before the period test, so for a period type other than 3 the snapshot holds defaults
    // rather than values of an earlier capture.
    d = TDemandData();
    if (FSession.CurPeriodType != 3)
        return;   // the sale tab's correction and the buy panel take their own
    d.NumLot = StrToIntDef(lblPer3NumLot->text(), 0);
    d.DeliveryPeriod = SelectedComboId(cbPer3DelivPeriod);
    d.DeliveryMethod = SelectedComboId(cbPer3DelivPeriodMethod);
    // isHidden reports the picker's own state, whereas isVisible would also be false while a
    // parent is not shown. A hidden picker gives 0, so a date the user cannot see does not count
    // as a difference.
    d.DeliveryDateFrom = dtpPer3DelivPeriodDateFrom->isHidden() ? 0 : QDateToDateTime(dtpPer3DelivPeriodDateFrom->date());
    d.DeliveryDateTo = dtpPer3DelivPeriodDateTo->isHidden() ? 0 : QDateToDateTime(dtpPer3DelivPeriodDateTo->date());
    d.PayCondition = bePer3PayCondition->Text();
    d.Finance = SelectedComboId(cbPer3Finance);
    CaptureDemandGoods(d, TGridGoodsCells(*sgPer3RootGoods));
}

bool TCorrectionPanel::DemandDataUnchanged() const
{
    // Meaningful only right after CaptureDemandData(nullptr, false); otherwise the second snapshot
    // is from an earlier send.
    return DemandCorrection::DemandDataUnchanged(FDemandDataBefore, FDemandDataAfter);
}

// Returns true if the checks yield an empty message. On failure it shows the message itself, so
// callers just stop.
bool TCorrectionPanel::ValidateDemandPrices(const TGoodsCells& goods, int colCount, bool correctionPanel)
{
    const QString message = DemandCorrection::ValidateDemandPrices(goods, colCount, correctionPanel,
                                                                   FSession.CurPeriodType, FSession.bAccessCorrection);
    if (message.isEmpty())
        return true;
    MessageBox(message, Caption, mtInformation, mbOK, mbOK, &FMain);
    return false;
}

// ---------------------------------------------------------------- sending

void TCorrectionPanel::btnEditDemand3Click()
{
    // The checks run from the form's fields through the goods' prices and the comparison of
    // snapshots to the lookup in the own list. Each failure shows its message and returns before
    // Demand3Changed is set or the service is called.
    DemandCorrection::TChecks checks;
    checks.DemandLabel = lblNumDemand->text();
    checks.TermText = cbPer3DelivPeriod->currentText();
    checks.MethodText = cbPer3DelivPeriodMethod->currentText();
    checks.BothPickersVisible = !dtpPer3DelivPeriodDateFrom->isHidden() && !dtpPer3DelivPeriodDateTo->isHidden();
    checks.DateFrom = dtpPer3DelivPeriodDateFrom->date();
    checks.DateTo = dtpPer3DelivPeriodDateTo->date();
    QString message = DemandCorrection::ValidateSend(checks);
    if (!message.isEmpty()) {
        MessageBox(message, Caption, mtInformation, mbOK, mbOK, &FMain);
        return;
    }
    TGridGoodsCells goods(*sgPer3RootGoods);
    if (!ValidateDemandPrices(goods, sgPer3RootGoods->ColCount(), false))
        return;
    // Has to come before DemandDataUnchanged, which compares the stored snapshots and does not
    // look at the widgets.
    CaptureDemandData(nullptr, false);
    if (DemandDataUnchanged()) {
        MessageBox(DemandCorrection::NoChange, Caption, mtInformation, mbOK, mbOK, &FMain);
        return;
    }
    // The volume comes from the own list's row of this very demand.
    const int demandId = StrToIntDef(lblNumDemand->text(), -1);
    QString lotVolume;
    // The callback reports whether the demand is still in the own list and fills lotVolume. An
    // unset callback is handled like a missing row: the user is asked to act again and nothing is
    // sent.
    if (!(Host.SelfRowOfDemand && Host.SelfRowOfDemand(demandId, lotVolume))) {
        MessageBox(DemandCorrection::Repeat, Caption, mtInformation, mbOK, mbOK, &FMain);
        return;
    }

    // The panel is not refilled until the answer is handled.
    FSession.Demand3Changed = true;
    DemandCorrection::TRequest rq;
    // Without a host callback the index is -1, so PeriodIdAt must cope with an index outside the
    // list.
    rq.PeriodId = DemandCorrection::PeriodIdAt(FSession.PeriodIds, Host.PeriodIndex ? Host.PeriodIndex() : -1);
    rq.DemandId = demandId;
    rq.SectionId = FSession.SectionId;
    rq.SessionId = FSession.SessionId;
    rq.LotValue = BuyDemand::LotVolume(lotVolume);
    rq.Price = sePer3Cost->value();
    rq.Finance = SelectedComboId(cbPer3Finance);
    rq.DeliveryBlock = BuildDeliveryRequest(cbPer3DelivPeriod, cbPer3DelivPeriodMethod, dtpPer3DelivPeriodDateFrom,
                                            dtpPer3DelivPeriodDateTo);
    rq.PaymentBlock = BuildPaymentConditionRequest(FPayConditionData);
    // Starts at 1 to skip the header. The good's id is the object stored in column 0; columns 7
    // and 8 hold the current and the limit price as formatted text, hence the conversion back to
    // numbers.
    for (int n = 1; n < sgPer3RootGoods->RowCount(); ++n)
        rq.Goods.append({sgPer3RootGoods->Objects(0, n), ReadTypedNumber(sgPer3RootGoods->Cells(7, n)),
                         ReadTypedNumber(sgPer3RootGoods->Cells(8, n))});
    rq.ClientId = FMain.ClientIdByName(cbPer3ClientCode->currentText());

    QString response, errMsg;
    int errCode = 0;
    bool ok = false;
    try {
        ok = FMain.Service().EditNewEngRootDemand(DemandCorrection::BuildRequest(rq), response, errMsg, errCode);
    } catch (const std::exception& e) {
        // After an exception the lists are not reloaded and Demand3Changed stays true, so the
        // user's input remains marked as changed.
        FMain.ShowException(ExceptionText(e));
        return;
    }
    // errMsg serves both outcomes: the reason for a refusal, shown in a box, or the text for the
    // status line on success. The reload below follows in both cases.
    if (!ok)
        MessageBox(errMsg, Caption, mtInformation, mbOK, mbOK, &FMain);
    else
        FMain.ShowStatus(errMsg);
    if (Host.ReloadSelfDemands)
        Host.ReloadSelfDemands();
}

void TCorrectionPanel::sePer3CostButtonClick(bool down)
{
    // The step is applied to the goods through this adapter over the grid, not to the cost field.
    // ShowTotals then recomputes the cost from the grid, so the field and the goods' prices stay
    // in agreement.
    TGridGoodsCells goods(*sgPer3RootGoods);
    PriceStep::TStepInput in;
    in.Field = PriceStep::TCostField::sePer3Cost;
    in.Currency = lblPer3Valuta->text();
    in.Rate = lblPer3Act->text();
    in.PriceStep = FPriceStep;
    in.PeriodType = FSession.CurPeriodType;
    in.AccessCorrection = FSession.bAccessCorrection;
    in.Value = sePer3Cost->value();
    in.Minimum = sePer3Cost->minimum();
    in.Maximum = sePer3Cost->maximum();
    PriceStep::onPriceChange(goods, in, down, -1);
    double rate = 0;
    ShowTotals(in.Currency, TryStrToFloat(in.Rate.trimmed(), rate));
    onEditDemand3Change();
}

bool TCorrectionPanel::OpenPaymentConditions(TPayConditionData& data)
{
    // The dialog works on a copy, and data is written only if it was accepted; after a cancel the
    // caller's value is unchanged. The service is passed as a function, so it is fetched from the
    // main form when the dialog asks for it.
    const TPayConditionData copy = data;
    TFPaymentConditions dialog(
        &FMain, [this]() -> IENGL_SERV& { return FMain.Service(); }, FSession.AccountKey, MiscLists.Volumes,
        MiscLists.PaymentMoments, MiscLists.PaymentConditions, copy);
    const bool ok = RunDialog(dialog) == QDialog::Accepted;
    if (ok)
        data = dialog.PayConditionData();
    return ok;
}

void TCorrectionPanel::bePer3PayConditionButtonClick()
{
    // Marks the panel as changed before the dialog opens, so the mark stays even if the user
    // cancels. The result of the call is not needed: after a cancel, data still equals the old
    // conditions and assigning it back changes nothing.
    onEditDemand3Change();
    TPayConditionData data = FPayConditionData;
    OpenPaymentConditions(data);
    FPayConditionData = data;
    bePer3PayCondition->SetText(FPayConditionData.PayCondition);
}

// ---------------------------------------------------------------- withdrawal

void TCorrectionPanel::btnDelLastBuyDemandClick()
{
    // The id is read before the question: a poll during it may move the list.
    const int demandId = Host.SelectedSaleDemandId ? Host.SelectedSaleDemandId() : -1;
    // Covers both a missing callback, which gives -1, and a list without a valid selection; no
    // question is asked then.
    if (demandId < 1)
        return;
    if (MessageBox(QStringLiteral("Снять заявку на продажу?"), QStringLiteral("Заявки"), mtInformation, mbYesNo, mbYes,
                   &FMain) != mrYes)
        return;
    QString errMsg;
    int errCode = 0;
    bool ok = false;
    try {
        ok = FMain.Service().DelEngLastBuyDemandById(
            DemandCorrection::WithdrawalRequest(FSession.SectionId, FSession.SessionId, demandId), errMsg, errCode);
    } catch (const std::exception& e) {
        FMain.ShowException(ExceptionText(e));
        return;
    }
    // Unlike in btnEditDemand3Click, a refusal ends here without a reload; the list is fetched
    // again only after a successful withdrawal.
    if (!ok) {
        MessageBox(errMsg, Caption, mtInformation, mbOK, mbOK, &FMain);
        return;
    }
    FMain.ShowStatus(errMsg);
    if (Host.ReloadSaleDemands)
        Host.ReloadSaleDemands();
}
