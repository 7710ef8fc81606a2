/*
 * Builds and runs two panels in which a trader corrects a demand: the period-3 panel (Per3) and
 * the one beside the sale list (Edit). Both work the same way: a fill stores the record as the
 * before snapshot, the handlers change the goods grid and recompute the totals from it, and
 * SendCorrection checks the entries, compares an after snapshot with the first and sends the
 * request. The payment conditions, the price step and the before snapshot are single members
 * shared by both panels, so they belong to the panel filled last. A send button's tag is 0 during
 * a fill and 1 after it, and edits in the controls count as the trader's only at 1.
 */
#include "client/demands/UMainCorrection.h"

#include "client/demands/BuyDemand.h"
#include "client/demands/DemandCorrection.h"
#include "client/demands/GoodsGridCells.h"
#include "client/demands/DemandData.h"
#include "client/demands/EntryEditors.h"
#include "client/demands/DetailPanels.h"
#include "client/service/ENGL_SERVIntf.h"
#include "client/demands/PriceStep.h"
#include "client/common/AreaHost.h"
#include "client/common/SessionContext.h"
#include "client/common/ExceptionText.h"
#include "client/common/UMainReferences.h"
#include "client/common/UMainWidgets.h"
#include "client/common/UMainGoods.h"
#include "client/demands/UPaymentConditions.h"
#include "platform/ButtonEdit.h"
#include "platform/Colors.h"
#include "platform/Formats.h"
#include "platform/MessageBox.h"
#include "platform/PanelButton.h"
#include "platform/SidePanels.h"
#include "platform/SpinEdit.h"

#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QLineEdit>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

using MainWidgets::Css;
using MainWidgets::NewLabel;

// Title of the message boxes below, except the withdrawal question, which has its own.
const QString Caption = QStringLiteral("Varnelgrove");
using DetailPanels::AddCaption;
using DetailPanels::FieldLeft;
using DetailPanels::RowStep;
using DetailPanels::ValueOffset;

// Returns the widget with its own type, so a caller can place a control and return or store it in
// one expression.
template <typename T>
T* Place(T* w, int y, int height)
{
    w->setGeometry(FieldLeft, y + ValueOffset, 260, height);
    return w;
}

// Passed to AddFieldRows as the maker of a row's value label. The label is two pixels lower than
// the row step, which keeps neighbouring rows apart.
QLabel* AddValue(QWidget* panel, const QString& name, int y)
{
    QLabel* v = NewLabel(name, QString(), panel);
    v->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(Css(0x363636)));
    return Place(v, y, RowStep - 2);
}

// The entry rows below a correction panel's value rows, named after the panel ("Edit",
// "Per3"): client code and branch (fixed), the place of work (the correction beside the sale
// list only), the finance source, the term with its start and pickers on one row, the payment
// conditions and the further information.
struct TEntryRows {
    // The members are references to the panel's own pointers: BuildEntryRows creates the controls
    // and writes them straight into the panel. The struct is filled by position, so a change of
    // order here must be repeated at both calls, where two swapped combo boxes would still
    // compile.
    QComboBox*& ClientCode;
    QComboBox*& Branch;
    // A pointer rather than a reference because the row is optional: the Per3 panel passes nullptr
    // and gets no such row.
    QPlainTextEdit** Location;
    QComboBox*& Finance;
    QComboBox*& DelivPeriod;
    QComboBox*& DelivPeriodMethod;
    QDateEdit*& DateFrom;
    QDateEdit*& DateTo;
    TButtonEdit*& PayCondition;
    QPlainTextEdit*& AddInfo;
};

// Starts at the y below the value rows and moves down with each row. The parameter is a copy that
// the row helper advances by reference, so the order of the calls is the order on the screen.
void BuildEntryRows(const QString& panel, QWidget* fields, QWidget* values, int y, const TEntryRows& c)
{
    auto row = [&](const QString& name, const char* text, QWidget* w, int height) {
        w->setObjectName(name);
        // The two-letter prefix is cut off for the caption's name: cbPer3Branch gives
        // lblFieldPer3Branch.
        AddCaption(fields, QStringLiteral("lblField") + name.mid(2), QString::fromUtf8(text), y);
        w->setParent(values);
        Place(w, y, height);
        // Qt hides a widget when its parent is set, so a control created without a parent has to
        // be shown again here.
        w->show();
        // A combo box 22 high moves the next row down by 26, a memo 40 high by 44.
        y += height + 4;
    };
    auto memo = [&](const QString& name, const char* text) {
        auto* m = new QPlainTextEdit;
        m->setReadOnly(true);
        row(name, text, m, 40);
        return m;
    };
    // Client and branch are disabled: they show whose demand it is and are set by the fills alone.
    // The client's name is still read back from this box for the request.
    c.ClientCode = new QComboBox;
    c.ClientCode->setEnabled(false);
    row(QStringLiteral("cb") + panel + QStringLiteral("ClientCode"), "Код клиента", c.ClientCode, 22);
    c.Branch = new QComboBox;
    c.Branch->setEnabled(false);
    row(QStringLiteral("cb") + panel + QStringLiteral("Branch"), "Филиал", c.Branch, 22);
    if (c.Location)
        *c.Location = memo(QStringLiteral("me") + panel + QStringLiteral("Location"), "Место выполнения работ");
    c.Finance = new QComboBox;
    row(QStringLiteral("cb") + panel + QStringLiteral("Finance"), "Источник финансирования", c.Finance, 22);
    // The term, its start and the two pickers share one row; the delivery layout places them.
    AddCaption(fields, QStringLiteral("lblField") + panel + QStringLiteral("DelivPeriod"),
               QStringLiteral("Срок выполнения услуг"), y);
    // These controls get their parent at once and bypass the row helper, which would give each of
    // them a row of its own.
    c.DelivPeriod = new QComboBox(values);
    c.DelivPeriod->setObjectName(QStringLiteral("cb") + panel + QStringLiteral("DelivPeriod"));
    c.DelivPeriod->setGeometry(FieldLeft, y + ValueOffset, 120, 22);
    c.DateFrom = new QDateEdit(values);
    c.DateFrom->setObjectName(QStringLiteral("dtp") + panel + QStringLiteral("DelivPeriodDateFrom"));
    c.DelivPeriodMethod = new QComboBox(values);
    c.DelivPeriodMethod->setObjectName(QStringLiteral("cb") + panel + QStringLiteral("DelivPeriodMethod"));
    c.DelivPeriodMethod->setGeometry(FieldLeft + 130, y + ValueOffset, 150, 22);
    c.DateTo = new QDateEdit(values);
    c.DateTo->setObjectName(QStringLiteral("dtp") + panel + QStringLiteral("DelivPeriodDateTo"));
    for (QDateEdit* d : {c.DateFrom, c.DateTo}) {
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setCalendarPopup(true);
        TakeDateFromCalendarOnly(d);
        d->setGeometry(FieldLeft, y + ValueOffset, 100, 22);
        // The pickers start hidden and the delivery layout decides which of them appear. Their
        // hidden state is also data: the after snapshot stores 0 for a hidden date, and the send
        // checks the pair of dates only when both are shown.
        d->hide();
    }
    // The same step the row helper makes for a control 22 high (22 + 4), done by hand because this
    // row was built without it.
    y += 26;
    c.PayCondition = new TButtonEdit;
    row(QStringLiteral("be") + panel + QStringLiteral("PayCondition"), "Условия оплаты", c.PayCondition, 22);
    c.AddInfo = memo(QStringLiteral("me") + panel + QStringLiteral("AddInfo"), "Дополнительная информация");
}

// The totals under a correction panel's goods: start, current and VAT sums, and the cost
// editor up to `maxCost`.
struct TTotals {
    // References to the panel's pointers again, filled by BuildTotals.
    QLabel*& StartPrice;
    QLabel*& CurPrice;
    QLabel*& SumAct;
    TSpinEdit*& Cost;
};

// The returned layout has no parent yet; the caller must add it to the panel's layout.
QGridLayout* BuildTotals(const QString& panel, QWidget* parent, double maxCost, const TTotals& t)
{
    auto* totals = new QGridLayout;
    const QString look = QStringLiteral("color: %1; font-weight: bold;").arg(Css(0x363636));
    auto total = [&](int r, const QString& name, const QString& text) {
        QLabel* c = NewLabel(QStringLiteral("lblField") + name, text, parent);
        c->setStyleSheet(look);
        totals->addWidget(c, r, 0);
        // The fourth row has a caption only: its second column is left free for the cost editor
        // added below, and the returned caption is not used.
        if (r == 3)
            return c;
        QLabel* v = NewLabel(QStringLiteral("lbl") + name, QString(), parent);
        v->setStyleSheet(look);
        totals->addWidget(v, r, 1);
        return v;
    };
    t.StartPrice = total(0, panel + QStringLiteral("StartPrice"), QStringLiteral("Начальная стоимость"));
    t.CurPrice = total(1, panel + QStringLiteral("CurPrice"), QStringLiteral("Текущая стоимость"));
    t.SumAct = total(2, panel + QStringLiteral("SumAct"), QStringLiteral("Сумма НДС"));
    total(3, panel + QStringLiteral("Cost"), QStringLiteral("Стоимость (с учётом НДС)"));
    t.Cost = new TSpinEdit(parent);
    t.Cost->setObjectName(QStringLiteral("se") + panel + QStringLiteral("Cost"));
    t.Cost->setRange(0, maxCost);
    totals->addWidget(t.Cost, 3, 1);
    return totals;
}

// The send and close buttons under a panel's totals.
QHBoxLayout* BuildButtons(TPanelButton*& send, const QString& sendName, const QString& sendCaption,
                          TPanelButton::THighlight sendLook, TPanelButton*& close, const QString& closeName,
                          QWidget* parent)
{
    // As with the totals, the layout comes back without a parent and the two buttons are written
    // into the caller's pointers.
    auto* buttons = new QHBoxLayout;
    send = new TPanelButton(sendCaption, sendLook, parent);
    send->setObjectName(sendName);
    close = new TPanelButton(QStringLiteral("Закрыть"), TPanelButton::THighlight::Grey, parent);
    close->setObjectName(closeName);
    // Hovering the send button commits an open price editor before the click.
    send->SetFocusFirst(true);
    for (TPanelButton* b : {send, close}) {
        b->setMinimumHeight(28);
        buttons->addWidget(b);
    }
    return buttons;
}

} // namespace

// Static, so a replacement holds for all instances and stays until it is set back.
std::function<int(QDialog& dialog)> TCorrectionPanel::RunDialog = [](QDialog& dialog) { return dialog.exec(); };

// The host and the session are kept as references and must outlive this object. Both panels are
// built here, so the methods below can rely on their controls being there.
TCorrectionPanel::TCorrectionPanel(TAreaHost& host, TSessionContext& session, QWidget* parent)
    : QObject(parent), FHost(host), FSession(session)
{
    setObjectName(QStringLiteral("CorrectionPanel"));
    BuildPer3Panel(parent);
    BuildEditPanel(parent);
}

TCorrectionPanel::~TCorrectionPanel() = default;

void TCorrectionPanel::BuildPer3Panel(QWidget* parent)
{
    pnPer3Correction = new QWidget(parent);
    pnPer3Correction->setObjectName(QStringLiteral("pnPer3Correction"));
    auto* col = new QVBoxLayout(pnPer3Correction);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);

    // The bar's caption is added to its layout by the caller, which lets each panel choose what
    // stands beside it and how the space is shared.
    const DetailPanels::TTitleBar bar = DetailPanels::NewTitleBar(
        QStringLiteral("pnPer3Title"), QStringLiteral("lblPer3Caption"), QStringLiteral("Корректировка заявки"), 6,
        pnPer3Correction);
    QWidget* title = bar.Bar;
    QHBoxLayout* tl = bar.Layout;
    tl->addWidget(bar.Caption);
    lblPer3CrossDemand = NewLabel(QStringLiteral("lblPer3CrossDemand"), QStringLiteral("ВСТРЕЧНАЯ"), title);
    lblPer3CrossDemand->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(Css(0x80FFFF)));
    lblPer3CrossDemand->hide();
    tl->addWidget(lblPer3CrossDemand);
    tl->addStretch(1);
    // This label is never shown: it carries the id of the demand in the panel. Its first text is
    // not a number, so until the first fill Per3DemandId gives -1.
    lblNumDemand = NewLabel(QStringLiteral("lblNumDemand"), QStringLiteral("Информация по заявке"), title);
    lblNumDemand->hide();
    tl->addWidget(lblNumDemand);
    col->addWidget(title);

    panPer3Demand = DetailPanels::NewDetailPanel(QStringLiteral("panPer3Demand"), QStringLiteral("pnFieldsPer3"),
                                                 pnFieldsPer3, pnPer3Correction);
    const DetailPanels::TFieldRow fields[] = {{&lblPer3NumLot, "Per3NumLot", "Номер лота"},
                                              {&lblPer3LotValue, "Per3LotValue", "Объём"},
                                              {&lblPer3Act, "Per3Act", "Ставка НДС"},
                                              {&lblPer3Valuta, "Per3Valuta", "Валюта"},
                                              {&lblPer3StepPrice, "Per3StepPrice", "Шаг цены"},
                                              {&lblPer3Certificate, "Per3Certificate", "Сертификат"}};
    // AddFieldRows runs while the arguments are evaluated, so the value rows exist before the
    // entry rows, and its result is the y at which the entry rows begin.
    BuildEntryRows(QStringLiteral("Per3"), pnFieldsPer3, panPer3Demand,
                   DetailPanels::AddFieldRows(pnFieldsPer3, panPer3Demand, fields, 2, AddValue),
                   {cbPer3ClientCode, cbPer3Branch, nullptr, cbPer3Finance, cbPer3DelivPeriod, cbPer3DelivPeriodMethod,
                    dtpPer3DelivPeriodDateFrom, dtpPer3DelivPeriodDateTo, bePer3PayCondition, mePer3AddInfo});
    panPer3Demand->setFixedHeight(360);
    FitCaptionColumn(pnFieldsPer3, panPer3Demand);
    col->addWidget(panPer3Demand);

    BuildGoods(TGoodsGridKind::Per3RootGoods, QStringLiteral("Per3"), pnPer3Correction, col, sgPer3RootGoods,
               mPer3GoodCuttingDetail, FPer3PriceEditor, edPer3NewPrice, FPer3Pressed);
    // The grid receives a pointer to the shared list of goods details, not a copy, so that list
    // must stay alive as long as the grid uses it.
    sgPer3RootGoods->SetDetailMemo(mPer3GoodCuttingDetail, &FHost.ReferenceLists().FGoodCuttingDetail);
    // A price cell selected counts as a change of the panel.
    sgPer3RootGoods->OnGoodsSelect = [this](int) {
        if (ControlTag(btnEditDemand3) == 1)
            FSession.Demand3Changed = true;
    };
    FPer3PriceEditor->OnExit = [this] { edPer3NewPriceExit(); };
    sgPer3RootGoods->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers Shift) { sgPer3RootGoodsKeyDown(Key, Shift); };
    sgPer3RootGoods->OnDblClick = [this] { sgPer3RootGoodsDblClick(); };

    QGridLayout* totals = BuildTotals(QStringLiteral("Per3"), pnPer3Correction, 100000000000.0,
                                      {lblPer3StartPrice, lblPer3CurPrice, lblPer3SumAct, sePer3Cost});
    totals->setHorizontalSpacing(8);
    col->addLayout(totals);

    col->addLayout(BuildButtons(btnEditDemand3, QStringLiteral("btnEditDemand3"), QStringLiteral("Скорректировать"),
                                TPanelButton::THighlight::AmberDarkText, btnDelDemand3,
                                QStringLiteral("btnDelDemand3"), pnPer3Correction));
    // Until a fill sets the tag to 1, index and date signals from these controls are not taken for
    // edits by the trader.
    SetControlTag(btnEditDemand3, 0);

    // Qt sends currentIndexChanged and dateChanged for changes made by code as well as by the
    // user. That is why the fills below work with the tag at 0 and with signal blockers.
    connect(btnEditDemand3, &TPanelButton::clicked, this, &TCorrectionPanel::btnEditDemand3Click);
    connect(bePer3PayCondition, &TButtonEdit::ButtonClick, this, &TCorrectionPanel::bePer3PayConditionButtonClick);
    connect(cbPer3Finance, &QComboBox::currentIndexChanged, this, [this] { onEditDemand3Change(); });
    connect(cbPer3DelivPeriod, &QComboBox::currentIndexChanged, this, &TCorrectionPanel::cbPer3DelivPeriodChange);
    connect(cbPer3DelivPeriodMethod, &QComboBox::currentIndexChanged, this, &TCorrectionPanel::cbPer3DelivPeriodMethodChange);
    connect(dtpPer3DelivPeriodDateFrom, &QDateEdit::dateChanged, this, &TCorrectionPanel::dtpPer3DelivPeriodDateCloseUp);
    connect(dtpPer3DelivPeriodDateTo, &QDateEdit::dateChanged, this, &TCorrectionPanel::dtpPer3DelivPeriodDateCloseUp);
    // Accepts each proposed value here; the Edit panel's cost field asks OnPriceChanging instead.
    sePer3Cost->OnChanging = [](double) { return true; };
    sePer3Cost->OnButtonClick = [this](bool down) { sePer3CostButtonClick(down); };
    // Installed last, when the fields that the resize handler widens have all been created.
    panPer3Demand->installEventFilter(this);
}

// ---------------------------------------------------------------- change tracking and delivery

void TCorrectionPanel::onEditDemand3Change()
{
    // During a fill the tag is 0 and the call does nothing, which lets the fills use the same
    // delivery methods as the user's own changes.
    if (ControlTag(btnEditDemand3) != 1)
        return;
    FSession.Demand3Changed = true;
    btnEditDemand3->setEnabled(true);
}

// Bundles the Per3 controls for the common methods. It is filled by position, and several
// neighbouring entries have the same type, so the order must match the struct exactly: two swapped
// labels would compile and show the wrong sums. It copies the pointers, so it may be called only
// after the panel is built.
TCorrectionPanel::TPanelParts TCorrectionPanel::Per3Parts() const
{
    return {PriceStep::TCostField::sePer3Cost,
            panPer3Demand,
            sgPer3RootGoods,
            FPer3PriceEditor,
            lblPer3Valuta,
            lblPer3Act,
            lblPer3StartPrice,
            lblPer3CurPrice,
            lblPer3SumAct,
            sePer3Cost,
            cbPer3DelivPeriod,
            cbPer3DelivPeriodMethod,
            dtpPer3DelivPeriodDateFrom,
            dtpPer3DelivPeriodDateTo,
            bePer3PayCondition,
            &TCorrectionPanel::onEditDemand3Change};
}

// The same bundle for the Edit panel. The last entry is a pointer to the panel's own change
// handler; through it the common methods mark the right session flag without knowing which panel
// they serve.
TCorrectionPanel::TPanelParts TCorrectionPanel::EditParts() const
{
    return {PriceStep::TCostField::seEditCost,
            panEditDemand,
            sgRootEdit,
            FEditPriceEditor,
            lblEditValuta,
            lblEditAct,
            lblEditStartPrice,
            lblEditCurPrice,
            lblEditSumAct,
            seEditCost,
            cbEditDelivPeriod,
            cbEditDelivPeriodMethod,
            dtpEditDelivPeriodDateFrom,
            dtpEditDelivPeriodDateTo,
            beEditPayCondition,
            &TCorrectionPanel::onEditDemandChange};
}

// Creates the goods grid, the memo under it and the price editor laid over the grid, and hands
// them back through the references.
void TCorrectionPanel::BuildGoods(TGoodsGridKind kind, const QString& panel, QWidget* parent, QVBoxLayout* layout,
                                  TRootGoodsGrid*& grid, QPlainTextEdit*& memo, TGridPriceEditor*& editor,
                                  QLineEdit*& edit, QPoint& pressed)
{
    grid = new TRootGoodsGrid(kind, parent);
    grid->setMinimumHeight(120);
    layout->addWidget(grid, 1);
    memo = new QPlainTextEdit(parent);
    memo->setObjectName(QStringLiteral("m") + panel + QStringLiteral("GoodCuttingDetail"));
    memo->setReadOnly(true);
    memo->setFixedHeight(44);
    layout->addWidget(memo);
    editor = new TGridPriceEditor(QStringLiteral("ed") + panel + QStringLiteral("NewPrice"), grid, parent);
    edit = editor->Edit();
    // Remembers the cell of the last press for the double-click handlers. The lambda keeps a
    // reference to the caller's point, so it must be a member and not a local variable.
    grid->OnMouseDown = [&pressed](Qt::MouseButton, Qt::KeyboardModifiers, int ACol, int ARow) {
        pressed = QPoint(ACol, ARow);
    };
}

// The date signals are blocked because their handlers end in this layout again: a date changed by
// the layout would otherwise call it recursively and mark the panel as changed.
void TCorrectionPanel::LayoutDeliveryOf(const TPanelParts& p)
{
    const QSignalBlocker from(p.DateFrom);
    const QSignalBlocker to(p.DateTo);
    LayoutDeliveryPeriodControls(p.Panel->width(), p.DelivPeriod, p.DelivPeriodMethod, p.DateFrom, p.DateTo);
}

// The choices in the start box depend on the chosen term. Refilling it moves its index, so its
// signal is blocked and the follow-up is called once, after the list is complete.
void TCorrectionPanel::DelivPeriodChange(const TPanelParts& p)
{
    {
        const QSignalBlocker block(p.DelivPeriodMethod);
        FillDeliveryStartCombo(p.DelivPeriod, p.DelivPeriodMethod);
    }
    DelivPeriodMethodChange(p);
}

// Also serves the date pickers: a new date needs the same layout and the same mark as a new start.
void TCorrectionPanel::DelivPeriodMethodChange(const TPanelParts& p)
{
    LayoutDeliveryOf(p);
    (this->*p.Changed)();
}

// The steps depend on each other: the term is selected first, then the start box is filled for
// that term, and only then can the record's start be selected in it. The caller must have set the
// send button's tag to 0, since the change handler runs on the way.
void TCorrectionPanel::FillDelivery(const TPanelParts& p, const TRecordFields& r)
{
    const QSignalBlocker from(p.DateFrom);
    const QSignalBlocker to(p.DateTo);
    const QDate today = DateTimeToQDate(Date());
    // Both dates begin at today, which also removes the dates of the demand shown before. A date
    // that is empty or unreadable in the record stays at today.
    p.DateFrom->setDate(today);
    p.DateTo->setDate(today);
    {
        const QSignalBlocker term(p.DelivPeriod);
        FHost.ReferenceLists().FillDeliveryCombos(r.Field(u"TERM_ID"), p.DelivPeriod);
        SelectComboItemByID(QString::number(r.IntField(u"STAT_TERM", -1)), p.DelivPeriod);
    }
    // Called directly because the term's own signal was blocked; without it the start box would
    // still hold the choices of the previous term.
    DelivPeriodChange(p);
    {
        const QSignalBlocker method(p.DelivPeriodMethod);
        SelectComboItemByID(QString::number(r.IntField(u"DELIVERY_METHOD", -1)), p.DelivPeriodMethod);
    }
    DelivPeriodMethodChange(p);
    TDateTime date = 0;
    if (TryStrToDate(r.Field(u"DELIVERY_DATE_BEGIN").trimmed(), date))
        p.DateFrom->setDate(DateTimeToQDate(date));
    if (TryStrToDate(r.Field(u"DELIVERY_DATE_END").trimmed(), date))
        p.DateTo->setDate(DateTimeToQDate(date));
    // Laid out once more because the record's dates were set after the last layout.
    LayoutDeliveryOf(p);
}

// The grid is the source of the sums: each total and the cost field itself are computed from its
// rows, so this must follow each change of a price or a volume.
void TCorrectionPanel::ShowTotalsOf(const TPanelParts& p, const QString& currency, bool hasRate)
{
    TGridGoodsCells goods(*p.Grid);
    const PriceStep::TTotals t = PriceStep::PanelTotals(goods, p.Field, currency, hasRate);
    p.StartPrice->setText(t.StartPrice.trimmed());
    p.CurPrice->setText(t.CurPrice.trimmed());
    p.SumAct->setText(t.SumAct.trimmed());
    p.Cost->setValue(t.Cost);
}

// A step of the cost field is worked out on the goods. The step input carries the field's value
// and limits together with the session's period and access settings, and the field gets its new
// value from the totals afterwards.
void TCorrectionPanel::CostButtonClick(const TPanelParts& p, bool down)
{
    TGridGoodsCells goods(*p.Grid);
    PriceStep::TStepInput in;
    in.Field = p.Field;
    in.Currency = p.Valuta->text();
    in.Rate = p.Act->text();
    // Taken from the last fill, so a price step changed in the staff's field since then has no
    // effect on this panel until it is filled again.
    in.PriceStep = FPriceStep;
    in.PeriodType = FSession.CurPeriodType;
    in.AccessCorrection = FSession.bAccessCorrection;
    in.Value = p.Cost->value();
    in.Minimum = p.Cost->minimum();
    in.Maximum = p.Cost->maximum();
    PriceStep::onPriceChange(goods, in, down, -1);
    double rate = 0;
    // The parsed rate is not used, only whether the text is a number: a lot whose VAT field holds
    // words counts as having no rate.
    ShowTotalsOf(p, in.Currency, TryStrToFloat(in.Rate.trimmed(), rate));
    (this->*p.Changed)();
}

// Runs when the in-grid editor is left. The row and column come from the editor and not from the
// grid's current cell, which may already have moved on.
void TCorrectionPanel::NewPriceExit(const TPanelParts& p)
{
    TGridGoodsCells goods(*p.Grid);
    const QString currency = p.Valuta->text();
    // When the price is not taken, the totals and the change mark stay as they are.
    if (!PriceStep::CommitCorrectionPrice(goods, p.Field, p.Editor->Row(), p.Editor->Col(), p.Editor->Text(),
                                          p.Act->text(), currency))
        return;
    double rate = 0;
    ShowTotalsOf(p, currency, TryStrToFloat(p.Act->text().trimmed(), rate));
    // An edited price is the trader's: the poll's detail load must not overwrite it.
    (this->*p.Changed)();
}

// The change is marked before the dialog opens: timers go on running during a modal dialog, and a
// detail load in that time must find the panel marked as changed.
void TCorrectionPanel::PayConditionButtonClick(const TPanelParts& p)
{
    (this->*p.Changed)();
    // The dialog works on a copy, so a fill that replaces the member in the meantime does not
    // alter the data under the open dialog.
    TPayConditionData data = FPayConditionData;
    OpenPaymentConditions(data);
    FPayConditionData = data;
    p.PayCondition->SetText(FPayConditionData.PayCondition);
}

void TCorrectionPanel::LayoutDelivery()
{
    LayoutDeliveryOf(Per3Parts());
}

void TCorrectionPanel::cbPer3DelivPeriodChange()
{
    DelivPeriodChange(Per3Parts());
}

void TCorrectionPanel::cbPer3DelivPeriodMethodChange()
{
    DelivPeriodMethodChange(Per3Parts());
}

void TCorrectionPanel::dtpPer3DelivPeriodDateCloseUp()
{
    DelivPeriodMethodChange(Per3Parts());
}

void TCorrectionPanel::ShowTotals(const QString& currency, bool hasRate)
{
    ShowTotalsOf(Per3Parts(), currency, hasRate);
}

void TCorrectionPanel::ShowPer3CrossMark(bool shown)
{
    lblPer3CrossDemand->setVisible(shown);
}

// ---------------------------------------------------------------- fills

TPer3Totals TCorrectionPanel::FillPer3FromOwn(const TRecordFields& r, bool editable, int demandId)
{
    // The enabled state of the cost field is more than a look: the grid's key and double-click
    // handlers read it to decide whether prices may be edited.
    for (QWidget* w : std::initializer_list<QWidget*>{sePer3Cost, cbPer3DelivPeriod, bePer3PayCondition, cbPer3Finance,
                                                     btnEditDemand3})
        w->setEnabled(editable);
    FPayConditionData = OwnDemands::PayConditionsOf(r);
    lblNumDemand->setText(QString::number(demandId));
    // Takes the before snapshot from the record itself and not from the controls, so rounding or
    // formatting done by the controls does not become part of it.
    CaptureDemandData(&r, true);

    // From here to the end of the method the tag is 0. Leaving early in between would leave the
    // panel deaf to the trader's changes.
    SetControlTag(btnEditDemand3, 0);
    FillDelivery(Per3Parts(), r);
    const QString currency = r.Field(u"VALUTA");
    MainWidgets::FillLotControls({lblPer3NumLot, lblPer3LotValue, lblPer3Act, lblPer3Valuta, lblPer3Certificate}, r);
    lblPer3StepPrice->setText((Host.PriceStepText ? Host.PriceStepText() : QString()) + u'%');
    bePer3PayCondition->SetText(r.Field(u"USL_OPL"));
    {
        const QSignalBlocker finance(cbPer3Finance);
        FHost.ReferenceLists().GetFinanceSources(demandId);
        SelectComboItemByID(r.Field(u"ID_FINANCE").trimmed(), cbPer3Finance);
        // An empty, unreadable or negative id means no finance source, so the box is left without
        // a selection instead of showing one that belongs to another demand.
        if (StrToIntDef(r.Field(u"ID_FINANCE"), -1) < 0)
            cbPer3Finance->setCurrentIndex(-1);
    }
    cbPer3ClientCode->setCurrentIndex(cbPer3ClientCode->findText(FHost.ReferenceLists().ClientNameById(r.Field(u"ID_CLIENT"))));
    FillBranchesCombo(FHost.ReferenceLists().ClientIdByName(cbPer3ClientCode->currentText()), false, cbPer3Branch);
    SelectComboItemByID(QString::number(r.IntField(u"ID_FIRM_BRANCH_SALER", -1)), cbPer3Branch);
    mePer3AddInfo->setPlainText(r.Field(u"ADD_INFORMATION"));

    sgPer3RootGoods->FillGoods(r, true);
    // Shows the detail of the first good; value(0) gives an empty text when the list is empty,
    // where at(0) would fail.
    mPer3GoodCuttingDetail->setPlainText(FHost.ReferenceLists().FGoodCuttingDetail.value(0));
    FPriceStep = Host.PriceStepValue ? Host.PriceStepValue() : 0;
    // The range and the number of decimals are set before the totals are written, so the cost is
    // shown with the precision of this demand's currency.
    sePer3Cost->setMaximum(100000000000.0);
    sePer3Cost->setDecimals(GetCurrencyPrecision(currency));
    double rate = 0;
    ShowTotals(currency, TryStrToFloat(r.Field(u"ACT").trimmed(), rate));
    ShowGroupFields(FHost.ReferenceLists().FCuttingFields, r, 6, panPer3Demand, pnFieldsPer3);
    SetControlTag(btnEditDemand3, 1);
    // Gives the caller the VAT sum and the cost as they are now shown, after the totals were
    // computed from the grid.
    return {lblPer3SumAct->text(), sePer3Cost->value()};
}

// Lays a buyer's counter demand over the panel already filled from the trader's own demand. The
// demand id and the before snapshot are left alone, so a send still corrects the own demand, and
// the comparison shows how far the counter terms differ from it.
void TCorrectionPanel::FillPer3FromCounter(const TRecordFields& c, const TRecordFields& own, const QString& sellerAct)
{
    SetControlTag(btnEditDemand3, 0);
    FPayConditionData = OwnDemands::PayConditionsOf(c);
    FillDelivery(Per3Parts(), c);
    const QString currency = c.Field(u"VALUTA");
    // The VAT rate is left out on purpose: its label must keep the seller's rate, which is read
    // from it a few lines below.
    MainWidgets::FillLotControls({.NumLot = lblPer3NumLot, .LotValue = lblPer3LotValue, .Valuta = lblPer3Valuta}, c);
    lblPer3StepPrice->setText((Host.PriceStepText ? Host.PriceStepText() : QString()) + u'%');
    bePer3PayCondition->SetText(c.Field(u"USL_OPL"));
    mePer3AddInfo->setPlainText(c.Field(u"ADD_INFORMATION"));

    // The seller's rate stays; each good takes the own demand's distance, start and minimum
    // price of the same good, whatever order the buyer sent them in.
    const QString rate = lblPer3Act->text();
    // Compared as text, so 20 and 20.0 would count as different rates.
    const bool sameRate = c.Field(u"ACT") == sellerAct;
    const QList<RootGoods::TGood> goods = RootGoods::ReadGoods(c);
    const QList<RootGoods::TGood> ownGoods = RootGoods::ReadGoods(own);
    const QString ownCurrency = own.Field(u"VALUTA");
    TStringGrid& g = *sgPer3RootGoods;
    g.BeginUpdate();
    // Row 0 is the header, so three goods need four rows. The minimum of two keeps one empty row
    // in place when there are no goods.
    g.SetRowCount(std::max(2, int(goods.size()) + 1));
    if (goods.isEmpty()) {
        // The remaining row may still show a good of the previous demand; it is cleared and its id
        // set to -1.
        g.ClearRow(1);
        g.SetObjects(0, 1, -1);
    }
    for (int i = 0; i < goods.size(); ++i) {
        const RootGoods::TGood& x = goods.at(i);
        const int n = i + 1;
        // Goods are matched by id and not by position. The pointer taken from the match points
        // into ownGoods, which must not change while the loop runs.
        const auto match = std::find_if(ownGoods.begin(), ownGoods.end(), [&](const RootGoods::TGood& o) { return o.Id == x.Id; });
        const RootGoods::TGood* mine = match == ownGoods.end() ? nullptr : &*match;
        g.SetObjects(0, n, x.Id);
        g.SetCells(0, n, QString::number(n));
        g.SetCells(1, n, x.Work);
        g.SetCells(2, n, x.Wood);
        // A good that the own demand does not have gets empty cells for the distance, the start
        // price and the minimum price.
        g.SetCells(3, n, mine ? mine->Haul : QString());
        g.SetCells(4, n, FormatFloat(QStringLiteral("### ### ### ### ### ##0.####"), StrToFloatDef(x.Value.trimmed(), 0)).trimmed());
        g.SetCells(5, n, x.Unit);
        g.SetCells(6, n, mine ? RootGoods::MoneyText(ownCurrency, mine->StartPrice) : QString());
        g.SetCells(8, n, mine ? RootGoods::MoneyText(ownCurrency, mine->LimitPrice) : QString());
        // The buyer's price is usable only under the same VAT rate. With different rates the row
        // keeps the own demand's price, and with no matching good it stays empty. For example, if
        // the buyer offers 120 and the own price is 100, the row shows 120 when the rates agree
        // and 100 when they differ.
        const QString price = sameRate ? x.CurPrice : (mine ? mine->CurPrice : QString());
        g.SetCells(7, n, price.isEmpty() ? QString() : RootGoods::MoneyText(currency, price));
        // The VAT sum and the cost use the seller's rate from the label. Without a price both
        // cells stay empty instead of showing zero.
        g.SetCells(9, n, price.isEmpty() ? QString() : CalcActSum(price, x.Value, rate, currency));
        g.SetCells(10, n, price.isEmpty() ? QString() : CalcCostWithAct(price, x.Value, rate, currency));
    }
    g.EndUpdate();
    double number = 0;
    ShowTotals(currency, TryStrToFloat(rate.trimmed(), number));
    // Asked only after the grid and the totals are filled, so the trader sees the prices the
    // message speaks of.
    if (!sameRate)
        MessageBox(QStringLiteral("Ставки НДС покупателя и продавца не совпадают. При необходимости, выполните "
                                  "корректировку стоимости лота или цен услуг."),
                   Caption, mtInformation, mbOK, mbOK, FHost.DialogParent());
    FHost.ReferenceLists().FillCuttingDetailLabels(panPer3Demand, c);
    // The panel now holds terms that have not been sent, so it counts as changed although the
    // trader typed nothing.
    FSession.Demand3Changed = true;
    SetControlTag(btnEditDemand3, 1);
}

// ---------------------------------------------------------------- snapshots and checks

void TCorrectionPanel::CaptureDemandData(const TRecordFields* record, bool fromRecord)
{
    // The before snapshot is replaced only when a record is given; with a null record the earlier
    // one stays.
    if (fromRecord) {
        if (record)
            FDemandDataBefore = ::CaptureDemandData(*record);
        return;
    }
    TDemandData& d = FDemandDataAfter;
    // Emptied first, so that in a period without a correction panel no values of an earlier send
    // remain in it.
    d = TDemandData();
    // The buy panel takes its own in period types 2 and 4.
    const bool edit = FSession.CurPeriodType == 1;
    // The panel is chosen by the period type and not by the caller: type 1 reads the Edit
    // controls, type 3 the Per3 controls. SendCorrection must therefore be called for the panel
    // that belongs to the current period.
    if (!edit && FSession.CurPeriodType != 3)
        return;
    d.NumLot = StrToIntDef((edit ? lblEditNumLot : lblPer3NumLot)->text(), 0);
    d.DeliveryPeriod = SelectedComboId(edit ? cbEditDelivPeriod : cbPer3DelivPeriod);
    d.DeliveryMethod = SelectedComboId(edit ? cbEditDelivPeriodMethod : cbPer3DelivPeriodMethod);
    const QDateEdit* from = edit ? dtpEditDelivPeriodDateFrom : dtpPer3DelivPeriodDateFrom;
    const QDateEdit* to = edit ? dtpEditDelivPeriodDateTo : dtpPer3DelivPeriodDateTo;
    // isHidden tells whether the picker itself was hidden by the layout. isVisible would also be
    // false when merely a parent is not on the screen, and the date would be lost.
    d.DeliveryDateFrom = from->isHidden() ? 0 : QDateToDateTime(from->date());
    d.DeliveryDateTo = to->isHidden() ? 0 : QDateToDateTime(to->date());
    d.PayCondition = (edit ? beEditPayCondition : bePer3PayCondition)->Text();
    d.Finance = SelectedComboId(edit ? cbEditFinance : cbPer3Finance);
    CaptureDemandGoods(d, TGridGoodsCells(*(edit ? sgRootEdit : sgPer3RootGoods)));
}

// Compares the two stored snapshots only; the caller has to take the after snapshot first.
bool TCorrectionPanel::DemandDataUnchanged() const
{
    return DemandCorrection::DemandDataUnchanged(FDemandDataBefore, FDemandDataAfter);
}

// The rules give back a message, and an empty one means the prices may be sent. Otherwise the
// trader is shown the text and the send stops.
bool TCorrectionPanel::ValidateDemandPrices(const TGoodsCells& goods, int colCount, bool correctionPanel)
{
    const QString message = DemandCorrection::ValidateDemandPrices(goods, colCount, correctionPanel,
                                                                   FSession.CurPeriodType, FSession.bAccessCorrection);
    if (message.isEmpty())
        return true;
    MessageBox(message, Caption, mtInformation, mbOK, mbOK, FHost.DialogParent());
    return false;
}

// ---------------------------------------------------------------- sending

namespace {

// The controls of one correction panel that the send reads.
struct TPanelControls {
    // Carries the demand id as text, in a label that is not shown.
    QLabel* DemandLabel;
    QComboBox *Term, *Method, *Finance, *Client;
    QDateEdit *From, *To;
    TStringGrid* Goods;
    TSpinEdit* Cost;
};

} // namespace

// The checks run from local to remote: entries, prices, a real change, the demand's row in the
// list, and then the request. False means nothing was completed and the panel stays as it is; true
// means the service answered, whatever the answer was, so the callers reload.
bool TCorrectionPanel::SendCorrection(bool correctionPanel)
{
    const TPanelControls p = correctionPanel
                                 ? TPanelControls{lblEditDemand, cbEditDelivPeriod, cbEditDelivPeriodMethod, cbEditFinance,
                                                  cbEditClientCode, dtpEditDelivPeriodDateFrom, dtpEditDelivPeriodDateTo,
                                                  sgRootEdit, seEditCost}
                                 : TPanelControls{lblNumDemand, cbPer3DelivPeriod, cbPer3DelivPeriodMethod, cbPer3Finance,
                                                  cbPer3ClientCode, dtpPer3DelivPeriodDateFrom, dtpPer3DelivPeriodDateTo,
                                                  sgPer3RootGoods, sePer3Cost};
    DemandCorrection::TChecks checks;
    checks.DemandLabel = p.DemandLabel->text();
    checks.TermText = p.Term->currentText();
    checks.MethodText = p.Method->currentText();
    // The order of the dates matters only when both pickers are shown; a hidden one still holds a
    // date, often just today's.
    checks.BothPickersVisible = !p.From->isHidden() && !p.To->isHidden();
    checks.DateFrom = p.From->date();
    checks.DateTo = p.To->date();
    const QString message = DemandCorrection::ValidateSend(checks);
    if (!message.isEmpty()) {
        MessageBox(message, Caption, mtInformation, mbOK, mbOK, FHost.DialogParent());
        return false;
    }
    TGridGoodsCells goods(*p.Goods);
    if (!ValidateDemandPrices(goods, p.Goods->ColCount(), correctionPanel))
        return false;
    // Must stand directly before the comparison, which otherwise would judge the entries of an
    // earlier send.
    CaptureDemandData(nullptr, false);
    if (DemandDataUnchanged()) {
        MessageBox(DemandCorrection::NoChange, Caption, mtInformation, mbOK, mbOK, FHost.DialogParent());
        return false;
    }
    // The volume comes from the list's row of this very demand.
    const int demandId = StrToIntDef(p.DemandLabel->text(), -1);
    // Each panel looks in its own list. A callback that is not set counts the same as a demand no
    // longer in the list: the trader gets a message and nothing is sent.
    const auto& rowOf = correctionPanel ? Host.SaleRowOfDemand : Host.SelfRowOfDemand;
    QString lotVolume;
    if (!(rowOf && rowOf(demandId, lotVolume))) {
        MessageBox(DemandCorrection::Repeat, Caption, mtInformation, mbOK, mbOK, FHost.DialogParent());
        return false;
    }

    // The period-3 panel is not refilled until the answer is handled.
    if (!correctionPanel)
        FSession.Demand3Changed = true;
    DemandCorrection::TRequest rq;
    // Without a callback the index is -1, which stands for no selected period.
    rq.PeriodId = DemandCorrection::PeriodIdAt(FSession.PeriodIds, Host.PeriodIndex ? Host.PeriodIndex() : -1);
    rq.DemandId = demandId;
    rq.SectionId = FSession.SectionId;
    rq.SessionId = FSession.SessionId;
    rq.LotValue = BuyDemand::LotVolume(lotVolume);
    rq.Price = p.Cost->value();
    rq.Finance = SelectedComboId(p.Finance);
    rq.DeliveryBlock = BuildDeliveryRequest(p.Term, p.Method, p.From, p.To);
    // The payment conditions come from the member and not from the text in the field, which only
    // displays them.
    rq.PaymentBlock = BuildPaymentConditionRequest(FPayConditionData);
    // Starts at 1 to leave out the header. Each good is sent as its id, its current price from
    // column 7 and its minimum price from column 8.
    for (int n = 1; n < p.Goods->RowCount(); ++n)
        rq.Goods.append({p.Goods->Objects(0, n), ReadTypedNumber(p.Goods->Cells(7, n)), ReadTypedNumber(p.Goods->Cells(8, n))});
    rq.ClientId = FHost.ReferenceLists().ClientIdByName(p.Client->currentText());

    QString response, errMsg;
    int errCode = 0;
    bool ok = false;
    // The call runs inside a Qt handler, and exceptions must not pass through Qt's event loop, so
    // they are caught and shown here.
    try {
        ok = FHost.Service().EditNewEngRootDemand(DemandCorrection::BuildRequest(rq), response, errMsg, errCode);
    } catch (const std::exception& e) {
        FHost.ShowException(ExceptionText(e));
        return false;
    }
    // The service's text is shown either way: in a message box when it answers false, in the
    // status line when it succeeds.
    if (!ok)
        MessageBox(errMsg, Caption, mtInformation, mbOK, mbOK, FHost.DialogParent());
    else
        FHost.ShowStatus(errMsg);
    return true;
}

// The list is reloaded only after an answer, so a failed check leaves the trader's entries and the
// list untouched.
void TCorrectionPanel::btnEditDemand3Click()
{
    if (SendCorrection(false) && Host.ReloadSelfDemands)
        Host.ReloadSelfDemands();
}

void TCorrectionPanel::btnOKEditDemandClick()
{
    if (!SendCorrection(true))
        return;
    if (Host.ReloadSaleDemands)
        Host.ReloadSaleDemands();
    // Cleared after the list has been reloaded and before the detail is: until then a detail load
    // keeps the entries, and if it were still set the last call would not show the corrected
    // demand.
    FSession.EditDemandChanged = false;
    if (Host.FocusSaleList)
        Host.FocusSaleList();
    if (Host.ReloadSelected)
        Host.ReloadSelected();
}

void TCorrectionPanel::sePer3CostButtonClick(bool down)
{
    CostButtonClick(Per3Parts(), down);
}

// The service is passed as a function, so it is fetched when the dialog needs it and not when the
// dialog is opened.
bool TCorrectionPanel::OpenPaymentConditions(TPayConditionData& data)
{
    return TFPaymentConditions::Edit(
        FHost.DialogParent(), [this]() -> IENGL_SERV& { return FHost.Service(); }, FSession.AccountKey, data, RunDialog);
}

void TCorrectionPanel::bePer3PayConditionButtonClick()
{
    PayConditionButtonClick(Per3Parts());
}

// ---------------------------------------------------------------- withdrawal

void TCorrectionPanel::btnDelLastBuyDemandClick()
{
    // The id is read before the question: a poll during it may move the list.
    const int demandId = Host.SelectedSaleDemandId ? Host.SelectedSaleDemandId() : -1;
    // Covers the missing callback (-1) as well as a list without a selected demand.
    if (demandId < 1)
        return;
    if (MessageBox(QStringLiteral("Снять заявку на продажу?"), QStringLiteral("Заявки"), mtInformation, mbYesNo, mbYes,
                   FHost.DialogParent()) != mrYes)
        return;
    QString errMsg;
    int errCode = 0;
    bool ok = false;
    try {
        ok = FHost.Service().DelEngLastBuyDemandById(
            DemandCorrection::WithdrawalRequest(FSession.SectionId, FSession.SessionId, demandId), errMsg, errCode);
    } catch (const std::exception& e) {
        FHost.ShowException(ExceptionText(e));
        return;
    }
    // When the service answers false the list is not reloaded, since nothing was withdrawn.
    if (!ok) {
        MessageBox(errMsg, Caption, mtInformation, mbOK, mbOK, FHost.DialogParent());
        return;
    }
    FHost.ShowStatus(errMsg);
    if (Host.ReloadSaleDemands)
        Host.ReloadSaleDemands();
}

// ---------------------------------------------------------------- the correction panel of the sale list

void TCorrectionPanel::BuildEditPanel(QWidget* parent)
{
    sbPanelEditDemand = new QWidget(parent);
    sbPanelEditDemand->setObjectName(QStringLiteral("sbPanelEditDemand"));
    // The panel starts hidden; the side panels open it and give it its width.
    sbPanelEditDemand->hide();
    auto* col = new QVBoxLayout(sbPanelEditDemand);
    col->setContentsMargins(2, 0, 0, 0);
    col->setSpacing(2);

    const DetailPanels::TTitleBar bar = DetailPanels::NewTitleBar(
        QStringLiteral("pnEditTitle"), QStringLiteral("lblEditCaption"), QStringLiteral("Корректировка заявки"), 2,
        sbPanelEditDemand);
    QWidget* title = bar.Bar;
    QHBoxLayout* tl = bar.Layout;
    tl->addWidget(bar.Caption, 1);
    // Holds the demand id like lblNumDemand in the other panel, and also starts with a text that
    // is not a number, so it can't be taken for an id before the first fill.
    lblEditDemand = NewLabel(QStringLiteral("lblEditDemand"), QStringLiteral("Корректировка заявки"), title);
    lblEditDemand->hide();
    tl->addWidget(lblEditDemand);
    RzPanel12 = new TPanelButton(QStringLiteral(">"), TPanelButton::THighlight::Grey, title);
    RzPanel12->setObjectName(QStringLiteral("RzPanel12"));
    RzPanel12->setFixedSize(22, 18);
    tl->addWidget(RzPanel12);
    col->addWidget(title);

    QScrollArea* scroll = MainWidgets::NewScrollArea(QStringLiteral("sbEditDemandContent"), sbPanelEditDemand);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("pnEditDemandContent"));
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    scroll->setWidget(content);
    col->addWidget(scroll, 1);

    panEditDemand = DetailPanels::NewDetailPanel(QStringLiteral("panEditDemand"), QStringLiteral("pnFieldsEdit"),
                                                 pnFieldsEdit, content);
    const DetailPanels::TFieldRow fields[] = {{&lblEditNumLot, "EditNumLot", "Номер лота"},
                                              {&lblEditLotValue, "EditLotValue", "Объём"},
                                              {&lblEditAct, "EditAct", "Ставка НДС"},
                                              {&lblEditValuta, "EditValuta", "Валюта"},
                                              {&lblEditPriceStep, "EditPriceStep", "Шаг цены"},
                                              {&lblEditCertificate, "EditCertificate", "Сертификат"}};
    BuildEntryRows(QStringLiteral("Edit"), pnFieldsEdit, panEditDemand,
                   DetailPanels::AddFieldRows(pnFieldsEdit, panEditDemand, fields, 2, AddValue),
                   {cbEditClientCode, cbEditBranch, &meEditLocation, cbEditFinance, cbEditDelivPeriod,
                    cbEditDelivPeriodMethod, dtpEditDelivPeriodDateFrom, dtpEditDelivPeriodDateTo, beEditPayCondition,
                    meEditAddInfo});
    // Taller than the Per3 panel's 360 because this one has a place-of-work row as well.
    panEditDemand->setFixedHeight(425);
    FitCaptionColumn(pnFieldsEdit, panEditDemand);
    v->addWidget(panEditDemand);

    BuildGoods(TGoodsGridKind::RootEdit, QStringLiteral("Edit"), content, v, sgRootEdit, mEditGoodCuttingDetail,
               FEditPriceEditor, edEditNewPrice, FEditPressed);
    sgRootEdit->OnGoodsSelect = [this](int ARow) { sgRootEditSelectCell(ARow); };
    FEditPriceEditor->OnExit = [this] { edEditNewPriceExit(); };
    sgRootEdit->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers Shift) { sgRootEditKeyDown(Key, Shift); };
    sgRootEdit->OnDblClick = [this] { sgRootEditDblClick(); };
    QGridLayout* totals = BuildTotals(QStringLiteral("Edit"), content, 1000000000000.0,
                                      {lblEditStartPrice, lblEditCurPrice, lblEditSumAct, seEditCost});
    v->addLayout(totals);
    v->addLayout(BuildButtons(btnOKEditDemand, QStringLiteral("btnOKEditDemand"), QStringLiteral("Применить"),
                              TPanelButton::THighlight::Amber, btnCancelEditDemand,
                              QStringLiteral("btnCancelEditDemand"), content));
    // As in the other panel, changes are not counted before the first fill.
    SetControlTag(btnOKEditDemand, 0);
    SetControlTag(btnCancelEditDemand, 0);

    connect(btnOKEditDemand, &TPanelButton::clicked, this, &TCorrectionPanel::btnOKEditDemandClick);
    connect(btnCancelEditDemand, &TPanelButton::clicked, this, &TCorrectionPanel::btnCancelEditDemandClick);
    connect(RzPanel12, &TPanelButton::clicked, this, &TCorrectionPanel::RzPanel12Click);
    connect(beEditPayCondition, &TButtonEdit::ButtonClick, this, &TCorrectionPanel::beEditPayConditionButtonClick);
    connect(cbEditFinance, &QComboBox::currentIndexChanged, this, [this] { onEditDemandChange(); });
    connect(cbEditDelivPeriod, &QComboBox::currentIndexChanged, this, &TCorrectionPanel::cbEditDelivPeriodChange);
    connect(cbEditDelivPeriodMethod, &QComboBox::currentIndexChanged, this, &TCorrectionPanel::cbEditDelivPeriodMethodChange);
    // The date pickers share the start box's handler, because a new date needs the same layout and
    // change mark.
    connect(dtpEditDelivPeriodDateFrom, &QDateEdit::dateChanged, this, &TCorrectionPanel::cbEditDelivPeriodMethodChange);
    connect(dtpEditDelivPeriodDateTo, &QDateEdit::dateChanged, this, &TCorrectionPanel::cbEditDelivPeriodMethodChange);
    seEditCost->OnChanging = [](double proposed) { return OnPriceChanging(proposed); };
    panEditDemand->installEventFilter(this);
    seEditCost->OnButtonClick = [this](bool down) { seEditCostButtonClick(down); };
}

// ---------------------------------------------------------------- the in-grid price editors

bool TCorrectionPanel::OpenCorrectionEditor(TGridPriceEditor& editor, TRootGoodsGrid& grid, int key,
                                            const QPoint* pressed)
{
    // Prices can be edited in columns 7 and 8, the current and the minimum price. A column of
    // width 0 is hidden, and an editor must not open over it.
    const auto priceColumn = [&grid](int col) { return (col == 7 || col == 8) && grid.ColWidths(col) > 0; };
    if (pressed) {
        // The double click's first press made its row current.
        if (!priceColumn(pressed->x()) || pressed->y() < 1 || pressed->y() != grid.Row())
            return false;
        // Opened by a double click, the editor stands in the very cell that was pressed; a press
        // in the header, in another column or in a row that is not current opens nothing.
        return editor.Open(pressed->x(), pressed->y(), key);
    }
    int col = -1, row = -1;
    grid.MouseToCell(grid.mapFromGlobal(QCursor::pos()), col, row);
    // Opened from the keyboard, the row is the current one, whatever row the pointer is over. The
    // pointer chooses only the column: over column 8 the minimum price is edited, anywhere else
    // the current price in column 7.
    return editor.Open(priceColumn(col) ? col : 7, grid.Row(), key);
}

void TCorrectionPanel::sgRootEditKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    if (!PriceStep::OpensPriceEditor(Key, Shift))
        return;
    // The key is cleared only when an editor opened; otherwise it stays for the grid's own
    // handling.
    if (OpenCorrectionEditor(*FEditPriceEditor, *sgRootEdit, Key, nullptr))
        Key = 0;
}

void TCorrectionPanel::sgRootEditDblClick()
{
    // Return is passed as the key because a double click brings no typed character to start the
    // price with.
    OpenCorrectionEditor(*FEditPriceEditor, *sgRootEdit, Qt::Key_Return, &FEditPressed);
}

void TCorrectionPanel::edEditNewPriceExit()
{
    NewPriceExit(EditParts());
}

void TCorrectionPanel::sgPer3RootGoodsKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // Only the owner's demand is corrected.
    if (!sePer3Cost->isEnabled() || !PriceStep::OpensPriceEditor(Key, Shift))
        return;
    if (OpenCorrectionEditor(*FPer3PriceEditor, *sgPer3RootGoods, Key, nullptr))
        Key = 0;
}

void TCorrectionPanel::sgPer3RootGoodsDblClick()
{
    // The same condition as for the keyboard: a panel filled as not editable has its cost field
    // disabled and opens no editor.
    if (sePer3Cost->isEnabled())
        OpenCorrectionEditor(*FPer3PriceEditor, *sgPer3RootGoods, Qt::Key_Return, &FPer3Pressed);
}

void TCorrectionPanel::edPer3NewPriceExit()
{
    NewPriceExit(Per3Parts());
}

void TCorrectionPanel::sgRootEditSelectCell(int ARow)
{
    // Row 1 belongs to detail 0, so row 3 shows detail 2. For the header, or a row beyond the
    // list, the memo keeps its text.
    const QStringList& detail = FHost.ReferenceLists().FGoodCuttingDetail;
    if (!detail.isEmpty() && ARow >= 1 && ARow - 1 < detail.size())
        mEditGoodCuttingDetail->setPlainText(detail.at(ARow - 1));
    // Selecting a row already counts as a change, which keeps a poll from refilling the grid while
    // the trader works in it. During a fill the tag is 0, so the selections made by the fill
    // itself do not count.
    if (ControlTag(btnOKEditDemand) == 1)
        FSession.EditDemandChanged = true;
}

void TCorrectionPanel::splDemandPer3Change()
{
    // The term box is not in the list: it shares its row with the start and the pickers, and the
    // layout called next places that row.
    WidenFields(panPer3Demand, {cbPer3ClientCode, cbPer3Branch, cbPer3DelivPeriodMethod, bePer3PayCondition,
                                cbPer3Finance, mePer3AddInfo});
    LayoutDelivery();
}

void TCorrectionPanel::WidenFields(QWidget* panel, std::initializer_list<QWidget*> fields)
{
    // Keeps a margin of 20 pixels on the right but never goes below 40. In a panel 400 wide a
    // field at x 140 becomes 240 wide; in one 150 wide it would be -10 and gets 40.
    for (QWidget* w : fields)
        w->resize(std::max(40, panel->width() - w->x() - 20), w->height());
}

bool TCorrectionPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Does not consume an event: it returns false in each case, so the panels still handle their
    // own resizing.
    if (event->type() != QEvent::Resize)
        return false;
    if (watched == panPer3Demand) {
        splDemandPer3Change();
    } else if (watched == panEditDemand) {
        // The fields reach to 20 pixels from the panel's edge, the delivery term's boxes too.
        WidenFields(panEditDemand, {cbEditClientCode, cbEditBranch, meEditLocation, cbEditFinance,
                                    cbEditDelivPeriodMethod, beEditPayCondition, meEditAddInfo});
        LayoutEditDelivery();
    }
    return false;
}

void TCorrectionPanel::onEditDemandChange()
{
    // Unlike onEditDemand3Change this sets the flag only and does not touch the send button.
    if (ControlTag(btnOKEditDemand) == 1)
        FSession.EditDemandChanged = true;
}

void TCorrectionPanel::LayoutEditDelivery()
{
    LayoutDeliveryOf(EditParts());
}

void TCorrectionPanel::cbEditDelivPeriodChange()
{
    DelivPeriodChange(EditParts());
}

void TCorrectionPanel::cbEditDelivPeriodMethodChange()
{
    DelivPeriodMethodChange(EditParts());
}

void TCorrectionPanel::ShowEditTotals(const QString& currency, bool hasRate)
{
    ShowTotalsOf(EditParts(), currency, hasRate);
}

void TCorrectionPanel::FillEditPanel(int demandId, const TRecordFields& r, bool showMinPrice)
{
    // A detail load also comes from polling. Once the trader has changed something, nothing of the
    // record is taken over, neither the fields nor the before snapshot; only the cost's upper
    // limit is brought up to date and the grid redrawn.
    if (FSession.EditDemandChanged) {
        // The trader's entries stay; with no raises allowed the cost can't go up.
        seEditCost->setMaximum(FSession.bAccessCorrection == 1 ? seEditCost->value() : 1000000000000.0);
        sgRootEdit->viewport()->update();
        return;
    }
    FPayConditionData = OwnDemands::PayConditionsOf(r);
    // Change tracking stops here and starts again near the end; without this the fill's own
    // delivery changes would set EditDemandChanged and block the next fill.
    SetControlTag(btnOKEditDemand, 0);
    SetControlTag(btnCancelEditDemand, 0);
    CaptureDemandData(&r, true);
    FillDelivery(EditParts(), r);
    SetControlTag(btnCancelEditDemand, 1);

    const QString currency = r.Field(u"VALUTA");
    // The previous fill narrowed the range to its own cost. It is opened again first, so the new
    // cost is not held to the old demand's limits.
    seEditCost->setMinimum(0);
    seEditCost->setMaximum(1000000000000.0);
    seEditCost->setDecimals(GetCurrencyPrecision(currency));
    lblEditDemand->setText(QString::number(demandId));
    MainWidgets::FillLotControls({.NumLot = lblEditNumLot,
                                   .LotValue = lblEditLotValue,
                                   .Act = lblEditAct,
                                   .Valuta = lblEditValuta,
                                   .Certificate = lblEditCertificate,
                                   .Location = meEditLocation,
                                   .AddInfo = meEditAddInfo},
                                  r);
    lblEditPriceStep->setText((Host.PriceStepText ? Host.PriceStepText() : QString()) + u'%');
    beEditPayCondition->SetText(r.Field(u"USL_OPL"));
    {
        const QSignalBlocker finance(cbEditFinance);
        FHost.ReferenceLists().GetFinanceSources(demandId);
        // Cleared before the search, so an id that is not in the list leaves no source selected.
        cbEditFinance->setCurrentIndex(-1);
        SelectComboItemByID(r.Field(u"ID_FINANCE").trimmed(), cbEditFinance);
    }
    cbEditClientCode->setCurrentIndex(cbEditClientCode->findText(FHost.ReferenceLists().ClientNameById(r.Field(u"ID_CLIENT"))));
    if (cbEditClientCode->currentIndex() >= 0)
        FillBranchesCombo(FHost.ReferenceLists().ClientIdByName(cbEditClientCode->currentText()), false, cbEditBranch);
    SelectComboItemByID(QString::number(r.IntField(u"ID_FIRM_BRANCH_SALER", -1)), cbEditBranch);

    sgRootEdit->FillGoods(r, showMinPrice);
    mEditGoodCuttingDetail->setPlainText(FHost.ReferenceLists().FGoodCuttingDetail.value(0));
    double rate = 0;
    // Writes the cost field from the grid, so it must come after the goods are filled and before
    // the cost is read for the limits below.
    ShowEditTotals(currency, TryStrToFloat(r.Field(u"ACT").trimmed(), rate));
    FPriceStep = Host.PriceStepValue ? Host.PriceStepValue() : 0;
    // The cost can go down by the price step at most once; up only when raises are allowed.
    const double cost = seEditCost->value();
    seEditCost->setMinimum(RoundToCurrency(currency, cost * FPriceStep / 100.0));
    // The value 1 means raises are not allowed, so the cost just loaded becomes the upper limit.
    if (FSession.bAccessCorrection == 1)
        seEditCost->setMaximum(cost);
    seEditCost->setValue(cost);
    // From here on the trader's changes are counted.
    SetControlTag(btnOKEditDemand, 1);
    sgRootEdit->ResizeRootGoodsColumns(showMinPrice);
    ShowGroupFields(FHost.ReferenceLists().FCuttingFields, r, 1, panEditDemand, pnFieldsEdit);
}

void TCorrectionPanel::seEditCostButtonClick(bool down)
{
    CostButtonClick(EditParts(), down);
}

void TCorrectionPanel::beEditPayConditionButtonClick()
{
    PayConditionButtonClick(EditParts());
}

void TCorrectionPanel::btnEditDemandClick()
{
    // Cleared first, because the detail loaded at the end would otherwise keep the old entries. A
    // click therefore discards unsent changes, also when it closes the panel.
    FSession.EditDemandChanged = false;
    if (Host.ResetDetailButtons)
        Host.ResetDetailButtons();
    if (!Host.SidePanels)
        return;
    // A second click on the button closes the panel and loads nothing.
    if (Host.SidePanels->IsOpen(sbPanelEditDemand)) {
        Host.SidePanels->CloseAll();
        return;
    }
    // Takes 70 percent of the list's width: 1000 gives 700. The multiplication comes first because
    // these are whole numbers, and 70 / 100 alone would be 0.
    Host.SidePanels->Open(sbPanelEditDemand, (Host.ListWidth ? Host.ListWidth() : 0) * 70 / 100);
    if (Host.ReloadSelected)
        Host.ReloadSelected();
}

// Closes by setting the width to 0 and opens at half the list's width. Unlike btnEditDemandClick
// it neither loads the detail nor touches the change flag.
void TCorrectionPanel::ToggleEditPanel()
{
    if (!Host.SidePanels)
        return;
    if (Host.SidePanels->IsOpen(sbPanelEditDemand))
        Host.SidePanels->SetWidth(sbPanelEditDemand, 0);
    else
        Host.SidePanels->SetWidth(sbPanelEditDemand, (Host.ListWidth ? Host.ListWidth() : 0) / 2);
}

void TCorrectionPanel::btnCancelEditDemandClick()
{
    ToggleEditPanel();
    // Cancelling gives up the entries, so the next detail load fills the panel from the record
    // again.
    FSession.EditDemandChanged = false;
}

void TCorrectionPanel::RzPanel12Click()
{
    // Hides the panel without clearing the change flag, so detail loads that follow still leave
    // the trader's entries alone.
    ToggleEditPanel();
}

int TCorrectionPanel::Per3DemandId() const
{
    // Gives -1 as long as no demand has been filled in, because the label then holds a text and
    // not an id.
    return StrToIntDef(lblNumDemand->text(), -1);
}
