#include "client/demands/UMainCorrection.h"

#include "client/demands/BuyDemand.h"
#include "client/demands/DemandCorrection.h"
#include "client/demands/GoodsGridCells.h"
#include "client/demands/DemandData.h"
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

const QString Caption = QStringLiteral("Varnelgrove");
using DetailPanels::AddCaption;
using DetailPanels::FieldLeft;
using DetailPanels::RowStep;
using DetailPanels::ValueOffset;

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

std::function<int(QDialog& dialog)> TCorrectionPanel::RunDialog = [](QDialog& dialog) { return dialog.exec(); };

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
    int y = DetailPanels::AddFieldRows(pnFieldsPer3, panPer3Demand, fields, 2, AddValue);
    auto row = [&](const char* name, const char* text, QWidget* w, int height) {
        AddCaption(pnFieldsPer3, QStringLiteral("lblField") + QLatin1String(name), QString::fromUtf8(text), y);
        w->setParent(panPer3Demand);
        Place(w, y, height);
        w->show();
        y += height + 4;
    };
    cbPer3ClientCode = new QComboBox;
    cbPer3ClientCode->setObjectName(QStringLiteral("cbPer3ClientCode"));
    cbPer3ClientCode->setEnabled(false);
    row("Per3ClientCode", "Код клиента", cbPer3ClientCode, 22);
    cbPer3Branch = new QComboBox;
    cbPer3Branch->setObjectName(QStringLiteral("cbPer3Branch"));
    cbPer3Branch->setEnabled(false);
    row("Per3Branch", "Филиал", cbPer3Branch, 22);
    cbPer3Finance = new QComboBox;
    cbPer3Finance->setObjectName(QStringLiteral("cbPer3Finance"));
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
    sgPer3RootGoods->SetDetailMemo(mPer3GoodCuttingDetail, &FHost.ReferenceLists().FGoodCuttingDetail);
    // A price cell selected counts as a change of the panel.
    sgPer3RootGoods->OnGoodsSelect = [this](int) {
        if (ControlTag(btnEditDemand3) == 1)
            FSession.Demand3Changed = true;
    };

    auto* totals = new QGridLayout;
    totals->setHorizontalSpacing(8);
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
    SetControlTag(btnEditDemand3, 0);

    connect(btnEditDemand3, &TPanelButton::clicked, this, &TCorrectionPanel::btnEditDemand3Click);
    connect(bePer3PayCondition, &TButtonEdit::ButtonClick, this, &TCorrectionPanel::bePer3PayConditionButtonClick);
    connect(cbPer3Finance, &QComboBox::currentIndexChanged, this, [this] { onEditDemand3Change(); });
    connect(cbPer3DelivPeriod, &QComboBox::currentIndexChanged, this, &TCorrectionPanel::cbPer3DelivPeriodChange);
    connect(cbPer3DelivPeriodMethod, &QComboBox::currentIndexChanged, this, &TCorrectionPanel::cbPer3DelivPeriodMethodChange);
    connect(dtpPer3DelivPeriodDateFrom, &QDateEdit::dateChanged, this, &TCorrectionPanel::dtpPer3DelivPeriodDateCloseUp);
    connect(dtpPer3DelivPeriodDateTo, &QDateEdit::dateChanged, this, &TCorrectionPanel::dtpPer3DelivPeriodDateCloseUp);
    sePer3Cost->OnChanging = [](double) { return true; };
    sePer3Cost->OnButtonClick = [this](bool down) { sePer3CostButtonClick(down); };
}

// ---------------------------------------------------------------- change tracking and delivery

void TCorrectionPanel::onEditDemand3Change()
{
    if (ControlTag(btnEditDemand3) != 1)
        return;
    FSession.Demand3Changed = true;
    btnEditDemand3->setEnabled(true);
}

void TCorrectionPanel::LayoutDelivery()
{
    const QSignalBlocker from(dtpPer3DelivPeriodDateFrom);
    const QSignalBlocker to(dtpPer3DelivPeriodDateTo);
    LayoutDeliveryPeriodControls(std::max(panPer3Demand->width(), 560), cbPer3DelivPeriod, cbPer3DelivPeriodMethod,
                                 dtpPer3DelivPeriodDateFrom, dtpPer3DelivPeriodDateTo);
}

void TCorrectionPanel::cbPer3DelivPeriodChange()
{
    {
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
    const QSignalBlocker from(dtpPer3DelivPeriodDateFrom);
    const QSignalBlocker to(dtpPer3DelivPeriodDateTo);
    const QDate today = DateTimeToQDate(Date());
    dtpPer3DelivPeriodDateFrom->setDate(today);
    dtpPer3DelivPeriodDateTo->setDate(today);
    {
        const QSignalBlocker term(cbPer3DelivPeriod);
        FHost.ReferenceLists().FillDeliveryCombos(r.Field(u"TERM_ID"), cbPer3DelivPeriod);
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
    TGridGoodsCells goods(*sgPer3RootGoods);
    const PriceStep::TTotals t = PriceStep::PanelTotals(goods, PriceStep::TCostField::sePer3Cost, currency, hasRate);
    lblPer3StartPrice->setText(t.StartPrice.trimmed());
    lblPer3CurPrice->setText(t.CurPrice.trimmed());
    lblPer3SumAct->setText(t.SumAct.trimmed());
    sePer3Cost->setValue(t.Cost);
}

void TCorrectionPanel::ShowPer3CrossMark(bool shown)
{
    lblPer3CrossDemand->setVisible(shown);
}

// ---------------------------------------------------------------- fills

TPer3Totals TCorrectionPanel::FillPer3FromOwn(const TRecordFields& r, bool editable, int demandId)
{
    for (QWidget* w : std::initializer_list<QWidget*>{sePer3Cost, cbPer3DelivPeriod, bePer3PayCondition, cbPer3Finance,
                                                     btnEditDemand3})
        w->setEnabled(editable);
    FPayConditionData = OwnDemands::PayConditionsOf(r);
    lblNumDemand->setText(QString::number(demandId));
    CaptureDemandData(&r, true);

    SetControlTag(btnEditDemand3, 0);
    FillDelivery(r);
    const QString currency = r.Field(u"VALUTA");
    lblPer3NumLot->setText(r.Field(u"NUM_LOT"));
    lblPer3LotValue->setText(r.Field(u"LOT_VALUE") + u' ' + r.Field(u"NAME_ED_IZM"));
    lblPer3Act->setText(r.Field(u"ACT"));
    lblPer3Valuta->setText(currency);
    lblPer3StepPrice->setText((Host.PriceStepText ? Host.PriceStepText() : QString()) + u'%');
    lblPer3Certificate->setText(r.Field(u"SERTIFICATE"));
    bePer3PayCondition->SetText(r.Field(u"USL_OPL"));
    {
        const QSignalBlocker finance(cbPer3Finance);
        FHost.ReferenceLists().GetFinanceSources(demandId);
        SelectComboItemByID(r.Field(u"ID_FINANCE").trimmed(), cbPer3Finance);
        if (StrToIntDef(r.Field(u"ID_FINANCE"), -1) < 0)
            cbPer3Finance->setCurrentIndex(-1);
    }
    cbPer3ClientCode->setCurrentIndex(cbPer3ClientCode->findText(FHost.ReferenceLists().ClientNameById(r.Field(u"ID_CLIENT"))));
    FillBranchesCombo(FHost.ReferenceLists().ClientIdByName(cbPer3ClientCode->currentText()), false, cbPer3Branch);
    SelectComboItemByID(QString::number(r.IntField(u"ID_FIRM_BRANCH_SALER", -1)), cbPer3Branch);
    mePer3AddInfo->setPlainText(r.Field(u"ADD_INFORMATION"));

    sgPer3RootGoods->FillGoods(r, true);
    mPer3GoodCuttingDetail->setPlainText(FHost.ReferenceLists().FGoodCuttingDetail.value(0));
    FPriceStep = Host.PriceStepValue ? Host.PriceStepValue() : 0;
    sePer3Cost->setMaximum(100000000000.0);
    sePer3Cost->setDecimals(GetCurrencyPrecision(currency));
    double rate = 0;
    ShowTotals(currency, TryStrToFloat(r.Field(u"ACT").trimmed(), rate));
    ShowGroupFields(FHost.ReferenceLists().FCuttingFields, r, 6, panPer3Demand, pnFieldsPer3);
    SetControlTag(btnEditDemand3, 1);
    return {lblPer3SumAct->text(), sePer3Cost->value()};
}

void TCorrectionPanel::FillPer3FromCounter(const TRecordFields& c, const TRecordFields& own, const QString& sellerAct)
{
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
    const bool sameRate = c.Field(u"ACT") == sellerAct;
    const QList<RootGoods::TGood> goods = RootGoods::ReadGoods(c);
    const QList<RootGoods::TGood> ownGoods = RootGoods::ReadGoods(own);
    const QString ownCurrency = own.Field(u"VALUTA");
    TStringGrid& g = *sgPer3RootGoods;
    g.BeginUpdate();
    g.SetRowCount(std::max(2, int(goods.size()) + 1));
    if (goods.isEmpty()) {
        g.ClearRow(1);
        g.SetObjects(0, 1, -1);
    }
    for (int i = 0; i < goods.size(); ++i) {
        const RootGoods::TGood& x = goods.at(i);
        const int n = i + 1;
        const auto match = std::find_if(ownGoods.begin(), ownGoods.end(), [&](const RootGoods::TGood& o) { return o.Id == x.Id; });
        const RootGoods::TGood* mine = match == ownGoods.end() ? nullptr : &*match;
        g.SetObjects(0, n, x.Id);
        g.SetCells(0, n, QString::number(n));
        g.SetCells(1, n, x.Work);
        g.SetCells(2, n, x.Wood);
        g.SetCells(3, n, mine ? mine->Haul : QString());
        g.SetCells(4, n, FormatFloat(QStringLiteral("### ### ### ### ### ##0.####"), StrToFloatDef(x.Value.trimmed(), 0)).trimmed());
        g.SetCells(5, n, x.Unit);
        g.SetCells(6, n, mine ? RootGoods::MoneyText(ownCurrency, mine->StartPrice) : QString());
        g.SetCells(8, n, mine ? RootGoods::MoneyText(ownCurrency, mine->LimitPrice) : QString());
        const QString price = sameRate ? x.CurPrice : (mine ? mine->CurPrice : QString());
        g.SetCells(7, n, price.isEmpty() ? QString() : RootGoods::MoneyText(currency, price));
        g.SetCells(9, n, price.isEmpty() ? QString() : CalcActSum(price, x.Value, rate, currency));
        g.SetCells(10, n, price.isEmpty() ? QString() : CalcCostWithAct(price, x.Value, rate, currency));
    }
    g.EndUpdate();
    double number = 0;
    ShowTotals(currency, TryStrToFloat(rate.trimmed(), number));
    if (!sameRate)
        MessageBox(QStringLiteral("Ставки НДС покупателя и продавца не совпадают. При необходимости, выполните "
                                  "корректировку стоимости лота или цен услуг."),
                   Caption, mtInformation, mbOK, mbOK, FHost.DialogParent());
    FHost.ReferenceLists().FillCuttingDetailLabels(panPer3Demand, c);
    FSession.Demand3Changed = true;
    SetControlTag(btnEditDemand3, 1);
}

// ---------------------------------------------------------------- snapshots and checks

void TCorrectionPanel::CaptureDemandData(const TRecordFields* record, bool fromRecord)
{
    if (fromRecord) {
        if (record)
            FDemandDataBefore = ::CaptureDemandData(*record);
        return;
    }
    TDemandData& d = FDemandDataAfter;
    d = TDemandData();
    // The buy panel takes its own in period types 2 and 4.
    const bool edit = FSession.CurPeriodType == 1;
    if (!edit && FSession.CurPeriodType != 3)
        return;
    d.NumLot = StrToIntDef((edit ? lblEditNumLot : lblPer3NumLot)->text(), 0);
    d.DeliveryPeriod = SelectedComboId(edit ? cbEditDelivPeriod : cbPer3DelivPeriod);
    d.DeliveryMethod = SelectedComboId(edit ? cbEditDelivPeriodMethod : cbPer3DelivPeriodMethod);
    const QDateEdit* from = edit ? dtpEditDelivPeriodDateFrom : dtpPer3DelivPeriodDateFrom;
    const QDateEdit* to = edit ? dtpEditDelivPeriodDateTo : dtpPer3DelivPeriodDateTo;
    d.DeliveryDateFrom = from->isHidden() ? 0 : QDateToDateTime(from->date());
    d.DeliveryDateTo = to->isHidden() ? 0 : QDateToDateTime(to->date());
    d.PayCondition = (edit ? beEditPayCondition : bePer3PayCondition)->Text();
    d.Finance = SelectedComboId(edit ? cbEditFinance : cbPer3Finance);
    CaptureDemandGoods(d, TGridGoodsCells(*(edit ? sgRootEdit : sgPer3RootGoods)));
}

bool TCorrectionPanel::DemandDataUnchanged() const
{
    return DemandCorrection::DemandDataUnchanged(FDemandDataBefore, FDemandDataAfter);
}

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
    QLabel* DemandLabel;
    QComboBox *Term, *Method, *Finance, *Client;
    QDateEdit *From, *To;
    TStringGrid* Goods;
    TSpinEdit* Cost;
};

} // namespace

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
    CaptureDemandData(nullptr, false);
    if (DemandDataUnchanged()) {
        MessageBox(DemandCorrection::NoChange, Caption, mtInformation, mbOK, mbOK, FHost.DialogParent());
        return false;
    }
    // The volume comes from the list's row of this very demand.
    const int demandId = StrToIntDef(p.DemandLabel->text(), -1);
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
    rq.PeriodId = DemandCorrection::PeriodIdAt(FSession.PeriodIds, Host.PeriodIndex ? Host.PeriodIndex() : -1);
    rq.DemandId = demandId;
    rq.SectionId = FSession.SectionId;
    rq.SessionId = FSession.SessionId;
    rq.LotValue = BuyDemand::LotVolume(lotVolume);
    rq.Price = p.Cost->value();
    rq.Finance = SelectedComboId(p.Finance);
    rq.DeliveryBlock = BuildDeliveryRequest(p.Term, p.Method, p.From, p.To);
    rq.PaymentBlock = BuildPaymentConditionRequest(FPayConditionData);
    for (int n = 1; n < p.Goods->RowCount(); ++n)
        rq.Goods.append({p.Goods->Objects(0, n), ReadTypedNumber(p.Goods->Cells(7, n)), ReadTypedNumber(p.Goods->Cells(8, n))});
    rq.ClientId = FHost.ReferenceLists().ClientIdByName(p.Client->currentText());

    QString response, errMsg;
    int errCode = 0;
    bool ok = false;
    try {
        ok = FHost.Service().EditNewEngRootDemand(DemandCorrection::BuildRequest(rq), response, errMsg, errCode);
    } catch (const std::exception& e) {
        FHost.ShowException(ExceptionText(e));
        return false;
    }
    if (!ok)
        MessageBox(errMsg, Caption, mtInformation, mbOK, mbOK, FHost.DialogParent());
    else
        FHost.ShowStatus(errMsg);
    return true;
}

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
    FSession.EditDemandChanged = false;
    if (Host.FocusSaleList)
        Host.FocusSaleList();
    if (Host.ReloadSelected)
        Host.ReloadSelected();
}

void TCorrectionPanel::sePer3CostButtonClick(bool down)
{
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
    return TFPaymentConditions::Edit(
        FHost.DialogParent(), [this]() -> IENGL_SERV& { return FHost.Service(); }, FSession.AccountKey, data, RunDialog);
}

void TCorrectionPanel::bePer3PayConditionButtonClick()
{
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
    lblEditDemand = NewLabel(QStringLiteral("lblEditDemand"), QStringLiteral("Корректировка заявки"), title);
    lblEditDemand->hide();
    tl->addWidget(lblEditDemand);
    RzPanel12 = new TPanelButton(QStringLiteral(">"), TPanelButton::THighlight::Grey, title);
    RzPanel12->setObjectName(QStringLiteral("RzPanel12"));
    RzPanel12->setFixedSize(22, 18);
    tl->addWidget(RzPanel12);
    col->addWidget(title);

    auto* scroll = new QScrollArea(sbPanelEditDemand);
    scroll->setObjectName(QStringLiteral("sbEditDemandContent"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    int y = DetailPanels::AddFieldRows(pnFieldsEdit, panEditDemand, fields, 2, AddValue);
    auto row = [&](const char* name, const char* text, QWidget* w, int height) {
        AddCaption(pnFieldsEdit, QStringLiteral("lblField") + QLatin1String(name), QString::fromUtf8(text), y);
        w->setParent(panEditDemand);
        Place(w, y, height);
        w->show();
        y += height + 4;
    };
    cbEditClientCode = new QComboBox;
    cbEditClientCode->setObjectName(QStringLiteral("cbEditClientCode"));
    cbEditClientCode->setEnabled(false);
    row("EditClientCode", "Код клиента", cbEditClientCode, 22);
    cbEditBranch = new QComboBox;
    cbEditBranch->setObjectName(QStringLiteral("cbEditBranch"));
    cbEditBranch->setEnabled(false);
    row("EditBranch", "Филиал", cbEditBranch, 22);
    meEditLocation = new QPlainTextEdit;
    meEditLocation->setObjectName(QStringLiteral("meEditLocation"));
    meEditLocation->setReadOnly(true);
    row("EditLocation", "Место выполнения работ", meEditLocation, 40);
    cbEditFinance = new QComboBox;
    cbEditFinance->setObjectName(QStringLiteral("cbEditFinance"));
    row("EditFinance", "Источник финансирования", cbEditFinance, 22);
    AddCaption(pnFieldsEdit, QStringLiteral("lblFieldEditDelivPeriod"), QStringLiteral("Срок выполнения услуг"), y);
    cbEditDelivPeriod = new QComboBox(panEditDemand);
    cbEditDelivPeriod->setObjectName(QStringLiteral("cbEditDelivPeriod"));
    cbEditDelivPeriod->setGeometry(FieldLeft, y + ValueOffset, 120, 22);
    dtpEditDelivPeriodDateFrom = new QDateEdit(panEditDemand);
    dtpEditDelivPeriodDateFrom->setObjectName(QStringLiteral("dtpEditDelivPeriodDateFrom"));
    cbEditDelivPeriodMethod = new QComboBox(panEditDemand);
    cbEditDelivPeriodMethod->setObjectName(QStringLiteral("cbEditDelivPeriodMethod"));
    cbEditDelivPeriodMethod->setGeometry(FieldLeft + 130, y + ValueOffset, 150, 22);
    dtpEditDelivPeriodDateTo = new QDateEdit(panEditDemand);
    dtpEditDelivPeriodDateTo->setObjectName(QStringLiteral("dtpEditDelivPeriodDateTo"));
    for (QDateEdit* d : {dtpEditDelivPeriodDateFrom, dtpEditDelivPeriodDateTo}) {
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setCalendarPopup(true);
        d->setGeometry(FieldLeft, y + ValueOffset, 100, 22);
        d->hide();
    }
    y += 26;
    beEditPayCondition = new TButtonEdit;
    beEditPayCondition->setObjectName(QStringLiteral("beEditPayCondition"));
    row("EditPayCondition", "Условия оплаты", beEditPayCondition, 22);
    meEditAddInfo = new QPlainTextEdit;
    meEditAddInfo->setObjectName(QStringLiteral("meEditAddInfo"));
    meEditAddInfo->setReadOnly(true);
    row("EditAddInfo", "Дополнительная информация", meEditAddInfo, 40);
    panEditDemand->setFixedHeight(425);
    v->addWidget(panEditDemand);

    sgRootEdit = new TRootGoodsGrid(TGoodsGridKind::RootEdit, content);
    sgRootEdit->setMinimumHeight(120);
    v->addWidget(sgRootEdit, 1);
    mEditGoodCuttingDetail = new QPlainTextEdit(content);
    mEditGoodCuttingDetail->setObjectName(QStringLiteral("mEditGoodCuttingDetail"));
    mEditGoodCuttingDetail->setReadOnly(true);
    mEditGoodCuttingDetail->setFixedHeight(44);
    v->addWidget(mEditGoodCuttingDetail);
    sgRootEdit->SetDetailMemo(mEditGoodCuttingDetail, &FHost.ReferenceLists().FGoodCuttingDetail);
    sgRootEdit->OnGoodsSelect = [this](int) {
        if (ControlTag(btnOKEditDemand) == 1)
            FSession.EditDemandChanged = true;
    };
    auto* totals = new QGridLayout;
    auto total = [&](int r, const char* name, const char* text) {
        QLabel* c = NewLabel(QStringLiteral("lblField") + QLatin1String(name), QString::fromUtf8(text), content);
        c->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(Css(0x363636)));
        totals->addWidget(c, r, 0);
        QLabel* l = NewLabel(QStringLiteral("lbl") + QLatin1String(name), QString(), content);
        l->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(Css(0x363636)));
        totals->addWidget(l, r, 1);
        return l;
    };
    lblEditStartPrice = total(0, "EditStartPrice", "Начальная стоимость");
    lblEditCurPrice = total(1, "EditCurPrice", "Текущая стоимость");
    lblEditSumAct = total(2, "EditSumAct", "Сумма НДС");
    QLabel* costCaption = NewLabel(QStringLiteral("lblFieldEditCost"), QStringLiteral("Стоимость (с учётом НДС)"), content);
    costCaption->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(Css(0x363636)));
    totals->addWidget(costCaption, 3, 0);
    seEditCost = new TSpinEdit(content);
    seEditCost->setObjectName(QStringLiteral("seEditCost"));
    seEditCost->setRange(0, 1000000000000.0);
    totals->addWidget(seEditCost, 3, 1);
    v->addLayout(totals);
    auto* buttons = new QHBoxLayout;
    btnOKEditDemand = new TPanelButton(QStringLiteral("Применить"), TPanelButton::THighlight::Amber, content);
    btnOKEditDemand->setObjectName(QStringLiteral("btnOKEditDemand"));
    btnCancelEditDemand = new TPanelButton(QStringLiteral("Закрыть"), TPanelButton::THighlight::Amber, content);
    btnCancelEditDemand->setObjectName(QStringLiteral("btnCancelEditDemand"));
    for (TPanelButton* b : {btnOKEditDemand, btnCancelEditDemand}) {
        b->SetFocusStyles(true);
        b->setMinimumHeight(28);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);
    SetControlTag(btnOKEditDemand, 0);
    SetControlTag(btnCancelEditDemand, 0);

    connect(btnOKEditDemand, &TPanelButton::clicked, this, &TCorrectionPanel::btnOKEditDemandClick);
    connect(btnCancelEditDemand, &TPanelButton::clicked, this, &TCorrectionPanel::btnCancelEditDemandClick);
    connect(RzPanel12, &TPanelButton::clicked, this, &TCorrectionPanel::RzPanel12Click);
    connect(beEditPayCondition, &TButtonEdit::ButtonClick, this, &TCorrectionPanel::beEditPayConditionButtonClick);
    connect(cbEditFinance, &QComboBox::currentIndexChanged, this, [this] { onEditDemandChange(); });
    connect(cbEditDelivPeriod, &QComboBox::currentIndexChanged, this, &TCorrectionPanel::cbEditDelivPeriodChange);
    connect(cbEditDelivPeriodMethod, &QComboBox::currentIndexChanged, this, &TCorrectionPanel::cbEditDelivPeriodMethodChange);
    connect(dtpEditDelivPeriodDateFrom, &QDateEdit::dateChanged, this, &TCorrectionPanel::cbEditDelivPeriodMethodChange);
    connect(dtpEditDelivPeriodDateTo, &QDateEdit::dateChanged, this, &TCorrectionPanel::cbEditDelivPeriodMethodChange);
    seEditCost->OnChanging = [](double) { return true; };
    seEditCost->OnButtonClick = [this](bool down) { seEditCostButtonClick(down); };
}

void TCorrectionPanel::onEditDemandChange()
{
    if (ControlTag(btnOKEditDemand) == 1)
        FSession.EditDemandChanged = true;
}

void TCorrectionPanel::LayoutEditDelivery()
{
    const QSignalBlocker from(dtpEditDelivPeriodDateFrom);
    const QSignalBlocker to(dtpEditDelivPeriodDateTo);
    LayoutDeliveryPeriodControls(std::max(panEditDemand->width(), 560), cbEditDelivPeriod, cbEditDelivPeriodMethod,
                                 dtpEditDelivPeriodDateFrom, dtpEditDelivPeriodDateTo);
}

void TCorrectionPanel::cbEditDelivPeriodChange()
{
    {
        const QSignalBlocker block(cbEditDelivPeriodMethod);
        FillDeliveryStartCombo(cbEditDelivPeriod, cbEditDelivPeriodMethod);
    }
    LayoutEditDelivery();
    onEditDemandChange();
}

void TCorrectionPanel::cbEditDelivPeriodMethodChange()
{
    LayoutEditDelivery();
    onEditDemandChange();
}

void TCorrectionPanel::ShowEditTotals(const QString& currency, bool hasRate)
{
    TGridGoodsCells goods(*sgRootEdit);
    const PriceStep::TTotals t = PriceStep::PanelTotals(goods, PriceStep::TCostField::seEditCost, currency, hasRate);
    lblEditStartPrice->setText(t.StartPrice.trimmed());
    lblEditCurPrice->setText(t.CurPrice.trimmed());
    lblEditSumAct->setText(t.SumAct.trimmed());
    seEditCost->setValue(t.Cost);
}

void TCorrectionPanel::FillEditPanel(int demandId, const TRecordFields& r, bool showMinPrice)
{
    if (FSession.EditDemandChanged) {
        // The trader's entries stay; with no raises allowed the cost can't go up.
        seEditCost->setMaximum(FSession.bAccessCorrection == 1 ? seEditCost->value() : 1000000000000.0);
        sgRootEdit->viewport()->update();
        return;
    }
    FPayConditionData = OwnDemands::PayConditionsOf(r);
    SetControlTag(btnOKEditDemand, 0);
    SetControlTag(btnCancelEditDemand, 0);
    {
        const QSignalBlocker from(dtpEditDelivPeriodDateFrom);
        const QSignalBlocker to(dtpEditDelivPeriodDateTo);
        const QDate today = DateTimeToQDate(Date());
        dtpEditDelivPeriodDateFrom->setDate(today);
        dtpEditDelivPeriodDateTo->setDate(today);
        CaptureDemandData(&r, true);
        {
            const QSignalBlocker term(cbEditDelivPeriod);
            FHost.ReferenceLists().FillDeliveryCombos(r.Field(u"TERM_ID"), cbEditDelivPeriod);
            SelectComboItemByID(QString::number(r.IntField(u"STAT_TERM", -1)), cbEditDelivPeriod);
        }
        cbEditDelivPeriodChange();
        {
            const QSignalBlocker method(cbEditDelivPeriodMethod);
            SelectComboItemByID(QString::number(r.IntField(u"DELIVERY_METHOD", -1)), cbEditDelivPeriodMethod);
        }
        cbEditDelivPeriodMethodChange();
        TDateTime date = 0;
        if (TryStrToDate(r.Field(u"DELIVERY_DATE_BEGIN").trimmed(), date))
            dtpEditDelivPeriodDateFrom->setDate(DateTimeToQDate(date));
        if (TryStrToDate(r.Field(u"DELIVERY_DATE_END").trimmed(), date))
            dtpEditDelivPeriodDateTo->setDate(DateTimeToQDate(date));
    }
    SetControlTag(btnCancelEditDemand, 1);
    LayoutEditDelivery();

    const QString currency = r.Field(u"VALUTA");
    seEditCost->setMinimum(0);
    seEditCost->setMaximum(1000000000000.0);
    seEditCost->setDecimals(GetCurrencyPrecision(currency));
    lblEditDemand->setText(QString::number(demandId));
    lblEditNumLot->setText(r.Field(u"NUM_LOT"));
    lblEditLotValue->setText(r.Field(u"LOT_VALUE") + u' ' + r.Field(u"NAME_ED_IZM"));
    lblEditAct->setText(r.Field(u"ACT"));
    lblEditValuta->setText(currency);
    lblEditPriceStep->setText((Host.PriceStepText ? Host.PriceStepText() : QString()) + u'%');
    lblEditCertificate->setText(r.Field(u"SERTIFICATE"));
    beEditPayCondition->SetText(r.Field(u"USL_OPL"));
    meEditLocation->setPlainText(r.Field(u"LOCATION"));
    meEditAddInfo->setPlainText(r.Field(u"ADD_INFORMATION"));
    {
        const QSignalBlocker finance(cbEditFinance);
        FHost.ReferenceLists().GetFinanceSources(demandId);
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
    ShowEditTotals(currency, TryStrToFloat(r.Field(u"ACT").trimmed(), rate));
    FPriceStep = Host.PriceStepValue ? Host.PriceStepValue() : 0;
    // The cost can go down by the price step at most once; up only when raises are allowed.
    const double cost = seEditCost->value();
    seEditCost->setMinimum(RoundToCurrency(currency, cost * FPriceStep / 100.0));
    if (FSession.bAccessCorrection == 1)
        seEditCost->setMaximum(cost);
    seEditCost->setValue(cost);
    SetControlTag(btnOKEditDemand, 1);
    sgRootEdit->ResizeRootGoodsColumns(showMinPrice);
    ShowGroupFields(FHost.ReferenceLists().FCuttingFields, r, 1, panEditDemand, pnFieldsEdit);
}

void TCorrectionPanel::seEditCostButtonClick(bool down)
{
    TGridGoodsCells goods(*sgRootEdit);
    PriceStep::TStepInput in;
    in.Field = PriceStep::TCostField::seEditCost;
    in.Currency = lblEditValuta->text();
    in.Rate = lblEditAct->text();
    in.PriceStep = FPriceStep;
    in.PeriodType = FSession.CurPeriodType;
    in.AccessCorrection = FSession.bAccessCorrection;
    in.Value = seEditCost->value();
    in.Minimum = seEditCost->minimum();
    in.Maximum = seEditCost->maximum();
    PriceStep::onPriceChange(goods, in, down, -1);
    double rate = 0;
    ShowEditTotals(in.Currency, TryStrToFloat(in.Rate.trimmed(), rate));
    onEditDemandChange();
}

void TCorrectionPanel::beEditPayConditionButtonClick()
{
    onEditDemandChange();
    TPayConditionData data = FPayConditionData;
    OpenPaymentConditions(data);
    FPayConditionData = data;
    beEditPayCondition->SetText(FPayConditionData.PayCondition);
}

void TCorrectionPanel::btnEditDemandClick()
{
    FSession.EditDemandChanged = false;
    if (Host.ResetDetailButtons)
        Host.ResetDetailButtons();
    if (!Host.SidePanels)
        return;
    if (Host.SidePanels->IsOpen(sbPanelEditDemand)) {
        Host.SidePanels->CloseAll();
        return;
    }
    Host.SidePanels->Open(sbPanelEditDemand, (Host.ListWidth ? Host.ListWidth() : 0) * 70 / 100);
    if (Host.ReloadSelected)
        Host.ReloadSelected();
}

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
    FSession.EditDemandChanged = false;
}

void TCorrectionPanel::RzPanel12Click()
{
    ToggleEditPanel();
}

int TCorrectionPanel::Per3DemandId() const
{
    return StrToIntDef(lblNumDemand->text(), -1);
}
