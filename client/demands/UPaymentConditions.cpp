#include "client/demands/UPaymentConditions.h"

#include "client/service/ENGL_SERVIntf.h"
#include "client/service/ENGL_SERVRecords.h"
#include "client/common/ExceptionText.h"
#include "platform/Formats.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString KCaption = QStringLiteral("Varnelgrove");
constexpr int KApplicationId = 24;
// A term counted as a day of the month.
constexpr int KMaxDayOfMonth = 31;
constexpr int KMaxPercent = 100;
constexpr int KMaxTerm = 99999;

// Whole numbers from 0 to a maximum; blank is allowed (it reads as 0).
class TWholeNumberValidator : public QValidator {
public:
    TWholeNumberValidator(int maximum, QObject* parent) : QValidator(parent), FMaximum(maximum) {}

    State validate(QString& input, int&) const override
    {
        if (input.isEmpty())
            return Acceptable;
        if (input.size() > QString::number(FMaximum).size())
            return Invalid;
        for (const QChar c : input)
            if (!c.isDigit() || c.unicode() > 0x7F)
                return Invalid;
        return input.toInt() <= FMaximum ? Acceptable : Invalid;
    }

private:
    int FMaximum;
};

QLineEdit* NumberEdit(const char* name, int maximum, const QString& text, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setValidator(new TWholeNumberValidator(maximum, edit));
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(70);
    return edit;
}

// The value of a number edit: 0 when blank.
int EditValue(const QLineEdit* edit)
{
    return StrToIntDef(edit->text(), 0);
}

QComboBox* DaysBox(const char* name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItem(QStringLiteral("банковских дней"));
    box->setEnabled(false);
    return box;
}

QComboBox* MomentBox(const char* name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setMinimumWidth(320);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

QGroupBox* TermsGroup(const QString& title, QLineEdit* share, QLineEdit* term, QComboBox* days, QComboBox* moment,
                      QWidget* parent)
{
    auto* group = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Размер, %"), group), 0, 0);
    grid->addWidget(share, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Срок"), group), 1, 0);
    auto* termRow = new QHBoxLayout;
    termRow->addWidget(term);
    termRow->addWidget(days);
    termRow->addStretch(1);
    grid->addLayout(termRow, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Момент"), group), 2, 0);
    grid->addWidget(moment, 2, 1);
    grid->setColumnStretch(1, 1);
    return group;
}

} // namespace

bool TFPaymentConditions::Edit(QWidget* owner, TServiceGetter varnelIntf, const QString& sessionKey,
                               TPayConditionData& data, const std::function<int(QDialog& dialog)>& run)
{
    const TPayConditionData copy = data;
    TFPaymentConditions dialog(owner, std::move(varnelIntf), sessionKey, MiscLists.Volumes, MiscLists.PaymentMoments,
                               MiscLists.PaymentConditions, copy);
    const bool ok = run(dialog) == QDialog::Accepted;
    if (ok)
        data = dialog.PayConditionData();
    return ok;
}

TFPaymentConditions::TFPaymentConditions(QWidget* owner, TServiceGetter varnelIntf, const QString& sessionKey,
                                         const QStringList& volumes, const QStringList& moments,
                                         const QStringList& conditions, const TPayConditionData& payConditionData)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      FVarnelIntf(std::move(varnelIntf)),
      FSessionKey(sessionKey),
      FlstMoments(moments),
      FlstVolumes(volumes),
      FlstConditions(conditions),
      FPayConditionData(payConditionData)
{
    IndexMoments();
    setObjectName(QStringLiteral("FPaymentConditions"));
    setWindowTitle(QStringLiteral("Условия оплаты"));
    setModal(true);

    nePrepayment = NumberEdit("nePrepayment", KMaxPercent, QStringLiteral("100"), this);
    nePrepaymentPeriod = NumberEdit("nePrepaymentPeriod", KMaxTerm, QStringLiteral("0"), this);
    cbPrepaymentPeriod = DaysBox("cbPrepaymentPeriod", this);
    cbPrepaymentMoment = MomentBox("cbPrepaymentMoment", this);
    gbPrepayment = TermsGroup(QStringLiteral("Предоплата"), nePrepayment, nePrepaymentPeriod, cbPrepaymentPeriod,
                              cbPrepaymentMoment, this);
    gbPrepayment->setObjectName(QStringLiteral("gbPrepayment"));

    neDelay = NumberEdit("neDelay", KMaxPercent, QStringLiteral("0"), this);
    neDelay->setEnabled(false);
    neDelayPeriod = NumberEdit("neDelayPeriod", KMaxTerm, QStringLiteral("0"), this);
    neDelayPeriod->setEnabled(false);
    cbDelayPeriod = DaysBox("cbDelayPeriod", this);
    cbDelayMoment = MomentBox("cbDelayMoment", this);
    cbDelayMoment->setEnabled(false);
    gbDelay = TermsGroup(QStringLiteral("Отсрочка"), neDelay, neDelayPeriod, cbDelayPeriod, cbDelayMoment, this);
    gbDelay->setObjectName(QStringLiteral("gbDelay"));

    mPayCondition = new QPlainTextEdit(this);
    mPayCondition->setObjectName(QStringLiteral("mPayCondition"));
    mPayCondition->setReadOnly(true);
    mPayCondition->setFixedHeight(90);

    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setAutoDefault(false);
    btnClose = new QPushButton(QStringLiteral("Выход"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbPrepayment);
    layout->addWidget(gbDelay);
    layout->addWidget(mPayCondition);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Edits react to every change of their text, the program's too; the moment boxes only to
    // the user's choice, as the refills select their first item themselves.
    connect(nePrepayment, &QLineEdit::textChanged, this, &TFPaymentConditions::nePrepaymentChange);
    connect(nePrepaymentPeriod, &QLineEdit::textChanged, this, &TFPaymentConditions::nePrepaymentPeriodChange);
    connect(neDelayPeriod, &QLineEdit::textChanged, this, &TFPaymentConditions::neDelayPeriodChange);
    connect(cbPrepaymentMoment, &QComboBox::activated, this, &TFPaymentConditions::cbPrepaymentMomentChange);
    connect(cbDelayMoment, &QComboBox::activated, this, &TFPaymentConditions::cbDelayMomentChange);
    connect(btnSave, &QPushButton::clicked, this, &TFPaymentConditions::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &TFPaymentConditions::btnCloseClick);

    LoadFromData();
}

int TFPaymentConditions::PaymentTypeOf(int prepayment)
{
    if (prepayment == 100)
        return 1;
    if (prepayment <= 0)
        return 3;
    return 2;
}

void TFPaymentConditions::LoadFromData()
{
    const TPayConditionData& d = FPayConditionData;
    // A share from the service outside 0..100 would leave the deferral negative.
    const int prepayment = d.Prepayment < 0 ? 0 : std::min(d.Prepayment, KMaxPercent);
    const int prepaymentPeriod = d.Prepayment < 0 ? 0 : std::max(d.PrepaymentPeriod, 0);
    nePrepayment->setText(QString::number(prepayment));
    nePrepaymentPeriod->setText(QString::number(prepaymentPeriod));
    // The deferral is always what the prepayment leaves; a record whose two shares do not add
    // up to 100 must not show (and send) a deferral of its own.
    neDelay->setText(QString::number(KMaxPercent - prepayment));
    neDelayPeriod->setText(QString::number(d.Delay < 0 ? 0 : std::max(d.DelayPeriod, 0)));

    FillPrepaymentMoments();
    if (d.PrepaymentMoment > 0) {
        const int index = cbPrepaymentMoment->findData(d.PrepaymentMoment);
        if (index >= 0)
            cbPrepaymentMoment->setCurrentIndex(index);
    }
    FillDelayMoments();
    if (d.DelayMoment > 0) {
        const int index = cbDelayMoment->findData(d.DelayMoment);
        if (index >= 0)
            cbDelayMoment->setCurrentIndex(index);
    }
    UpdateDayUnits();
    RequestConditionText();
}

void TFPaymentConditions::IndexMoments()
{
    FMomentIndex.clear();
    const int records = int(FlstMoments.size()) / MiscRecord::PaymentMoment;
    FMomentIndex.reserve(records);
    for (int i = records - 1; i >= 0; --i) {   // the first record of an id wins
        const int id = StrToIntDef(FlstMoments.at(i * MiscRecord::PaymentMoment), -1);
        if (id >= 0)
            FMomentIndex.insert(id, i);
    }
}

int TFPaymentConditions::FindMoment(int momentId) const
{
    if (momentId < 0)
        return -1;
    return FMomentIndex.value(momentId, -1);
}

QString TFPaymentConditions::MomentName(int momentId) const
{
    const int index = FindMoment(momentId);
    return index < 0 ? QString() : FlstMoments.at(index * MiscRecord::PaymentMoment + 1);
}

void TFPaymentConditions::FillPrepaymentMoments()
{
    cbPrepaymentMoment->clear();
    cbDelayMoment->clear();
    const int type = PaymentTypeOf(EditValue(nePrepayment));
    const int records = int(FlstConditions.size()) / MiscRecord::PaymentCondition;
    for (int i = 0; i < records; ++i) {
        const qsizetype at = qsizetype(i) * MiscRecord::PaymentCondition;
        const QString& volume = FlstConditions.at(at + 1);
        const QString& moment = FlstConditions.at(at + 3);
        if (!volume.isEmpty() || StrToIntDef(FlstConditions.at(at + 2), -1) != type || moment.isEmpty())
            continue;
        const int id = StrToIntDef(moment, -1);
        cbPrepaymentMoment->addItem(MomentName(id), id);
    }
    if (cbPrepaymentMoment->count() > 0)
        cbPrepaymentMoment->setCurrentIndex(0);
    cbPrepaymentMoment->setEnabled(cbPrepaymentMoment->count() >= 2);
    FillDelayMoments();
}

void TFPaymentConditions::FillDelayMoments()
{
    cbDelayMoment->clear();
    const int type = PaymentTypeOf(EditValue(nePrepayment));
    const int prepaymentMoment = SelectedComboId(cbPrepaymentMoment);
    const int records = int(FlstConditions.size()) / MiscRecord::PaymentCondition;
    for (int i = 0; i < records; ++i) {
        const qsizetype at = qsizetype(i) * MiscRecord::PaymentCondition;
        const QString& volume = FlstConditions.at(at + 1);
        const QString& moment = FlstConditions.at(at + 4);
        if (!volume.isEmpty() || StrToIntDef(FlstConditions.at(at + 2), -1) != type ||
            StrToIntDef(FlstConditions.at(at + 3), -1) != prepaymentMoment || moment.isEmpty())
            continue;
        const int id = StrToIntDef(moment, -1);
        cbDelayMoment->addItem(MomentName(id), id);
    }
    if (cbDelayMoment->count() > 0)
        cbDelayMoment->setCurrentIndex(0);
    cbDelayMoment->setEnabled(cbDelayMoment->count() >= 2);
}

void TFPaymentConditions::UpdateDayUnits()
{
    const int momentId =
        EditValue(nePrepayment) <= 0 ? SelectedComboId(cbDelayMoment) : SelectedComboId(cbPrepaymentMoment);
    const int index = FindMoment(momentId);
    // An unknown moment counts bank days.
    const bool bankDays =
        index < 0 || StrToIntDef(FlstMoments.at(index * MiscRecord::PaymentMoment + 2), 0) != 0;
    cbPrepaymentPeriod->setVisible(bankDays);
    cbDelayPeriod->setVisible(bankDays);
}

QString TFPaymentConditions::ConditionTextRequest() const
{
    TRequestText r;
    if (!nePrepayment->text().isEmpty())
        r.AddInt(QStringLiteral("PREPAYMENT_CUR"), EditValue(nePrepayment));
    if (!nePrepaymentPeriod->text().isEmpty())
        r.AddInt(QStringLiteral("PREPAYMENT_TERM_CUR"), EditValue(nePrepaymentPeriod));
    if (!cbPrepaymentMoment->currentText().isEmpty())
        r.AddInt(QStringLiteral("PREPAYMENT_MOMENT_CUR"), SelectedComboId(cbPrepaymentMoment));
    if (!cbPrepaymentPeriod->isHidden())
        r.AddInt(QStringLiteral("PREPAYMENT_DAY_CUR"), 1);
    if (!neDelay->text().isEmpty())
        r.AddInt(QStringLiteral("DEFERRED_1_CUR"), EditValue(neDelay));
    if (!neDelayPeriod->text().isEmpty())
        r.AddInt(QStringLiteral("DEFERRED_TERM_1_CUR"), EditValue(neDelayPeriod));
    if (!cbDelayMoment->currentText().isEmpty())
        r.AddInt(QStringLiteral("DEFERRED_MOMENT_CUR"), SelectedComboId(cbDelayMoment));
    if (!cbDelayPeriod->isHidden())
        r.AddInt(QStringLiteral("DEFERRED_DAY_CUR"), 1);
    r.AddInt(QStringLiteral("ID_APPLICATION"), KApplicationId);
    return r.Text(RequestEndOf(u"GetPaymentCondTxt"));
}

void TFPaymentConditions::RequestConditionText()
{
    QString response, errMsg;
    int errCode = 0;
    bool ok = false;
    try {
        const QString request = ConditionTextRequest();
        if (FVarnelIntf) {
            IENGL_SERV& service = FVarnelIntf();
            TAuthHeader header;
            header.Account = FSessionKey;
            service.SOAPHeaders().Send(header);
            ok = service.GetPaymentCondTxt(request, response, errMsg, errCode);
        }
    } catch (const std::exception& e) {
        mPayCondition->clear();
        MessageBox(ExceptionText(e), KCaption, mtInformation, mbOK, mbNone, this);
        return;
    }
    // A refusal leaves no text, which keeps the terms from being saved.
    mPayCondition->setPlainText(ok ? response : QString());
}

void TFPaymentConditions::nePrepaymentChange()
{
    const int prepayment = EditValue(nePrepayment);
    neDelay->setText(QString::number(KMaxPercent - prepayment));

    nePrepaymentPeriod->setEnabled(prepayment > 0);
    if (!nePrepaymentPeriod->isEnabled())
        nePrepaymentPeriod->setText(QStringLiteral("0"));
    neDelayPeriod->setEnabled(EditValue(neDelay) > 0);
    if (!neDelayPeriod->isEnabled())
        neDelayPeriod->setText(QStringLiteral("0"));

    FillPrepaymentMoments();
    if (cbPrepaymentMoment->currentText().isEmpty() && cbDelayMoment->currentText().isEmpty()) {
        MessageBox(QStringLiteral("Невозможно установить данное условие оплаты"), KCaption, mtInformation, mbOK,
                   mbNone, this);
        return;
    }
    UpdateDayUnits();
    RequestConditionText();
}

void TFPaymentConditions::nePrepaymentPeriodChange()
{
    RequestConditionText();
}

void TFPaymentConditions::neDelayPeriodChange()
{
    RequestConditionText();
}

void TFPaymentConditions::cbPrepaymentMomentChange()
{
    FillDelayMoments();
    UpdateDayUnits();
    RequestConditionText();
}

void TFPaymentConditions::cbDelayMomentChange()
{
    UpdateDayUnits();
    RequestConditionText();
}

void TFPaymentConditions::btnSaveClick()
{
    auto refuse = [this](const QString& text) {
        MessageBox(text, KCaption, mtInformation, mbOK, mbNone, this);
    };
    if (nePrepaymentPeriod->isEnabled()) {
        if (nePrepaymentPeriod->text().isEmpty() || EditValue(nePrepaymentPeriod) <= 0)
            return refuse(QStringLiteral("Необходимо заполнить поле \"Срок предоплаты\""));
        if (cbPrepaymentMoment->currentIndex() < 0)
            return refuse(QStringLiteral("Необходимо заполнить поле \"Момент предоплаты\""));
    }
    if (neDelayPeriod->isEnabled()) {
        if (neDelayPeriod->text().isEmpty() || EditValue(neDelayPeriod) <= 0)
            return refuse(QStringLiteral("Необходимо заполнить поле \"Срок отсрочки\""));
        if (cbDelayMoment->currentIndex() < 0)
            return refuse(QStringLiteral("Необходимо заполнить поле \"Момент отсрочки\""));
    }
    // A term that is a day of the month; 31 itself is a day.
    if (cbPrepaymentPeriod->isHidden() && EditValue(nePrepaymentPeriod) > KMaxDayOfMonth)
        return refuse(QStringLiteral("Значение поля \"Срок предоплаты\" должно быть меньше 31"));
    if (mPayCondition->toPlainText().isEmpty())
        return refuse(QStringLiteral("Текст условия оплаты не сформирован."));

    TPayConditionData& d = FPayConditionData;
    if (cbPrepaymentMoment->currentIndex() < 0) {
        d.Prepayment = d.PrepaymentPeriod = d.PrepaymentMoment = -1;
    } else {
        d.Prepayment = EditValue(nePrepayment);
        d.PrepaymentPeriod = EditValue(nePrepaymentPeriod);
        d.PrepaymentMoment = SelectedComboId(cbPrepaymentMoment);
        d.PrepaymentDays = cbPrepaymentPeriod->isHidden() ? -1 : 1;
    }
    if (cbDelayMoment->currentIndex() < 0) {
        d.Delay = d.DelayPeriod = d.DelayMoment = -1;
    } else {
        d.Delay = EditValue(neDelay);
        d.DelayPeriod = EditValue(neDelayPeriod);
        d.DelayMoment = SelectedComboId(cbDelayMoment);
        d.DelayDays = cbDelayPeriod->isHidden() ? -1 : 1;
    }
    d.PayCondition = mPayCondition->toPlainText();
    done(mrOk);
}

void TFPaymentConditions::btnCloseClick()
{
    reject();
}
