/*
 * Turns response texts into flat string lists and answers from them: currency precision, money and
 * VAT texts, record lookups, combo contents, request blocks. The loaders fill MiscLists, which
 * lookups and combo fillers read afterwards, so a lookup made before its list is loaded falls back
 * to a default such as -1, an empty text or two decimals. Clients and cutting fields share the
 * layout but live in lists the caller passes in. On the delivery panel the term combo decides the
 * start choices, both combos decide the layout, and the request is read from the laid-out
 * controls.
 */
#include "client/common/UMisc.h"

#include "platform/DelimitedText.h"
#include "platform/Formats.h"
#include "platform/VersionInfo.h"

#include <QComboBox>
#include <QHash>
#include <QDateEdit>
#include <QFileInfo>
#include <QVariant>

#include <cmath>
#include <string>

// Shared by the whole process and unsynchronised: a load must not run in one thread while another
// reads.
TMiscLists MiscLists;

void ResetMiscListsForTest()
{
    // Assigning a fresh struct also empties lists added to TMiscLists later.
    MiscLists = TMiscLists{};
}

// ---------------------------------------------------------------- reading responses

namespace {

// The order of the fields is the layout that the offsets in the lookups address. A field added
// here also needs its MiscRecord size changed, or the records after the first are read shifted.
void AppendRecords(QStringList& list, const QString& response, std::initializer_list<const char16_t*> fields)
{
    const TResponseText records(response);
    for (int r = 0; r < records.Count(); ++r)
        for (const char16_t* f : fields)
            list.append(records[r].Field(QStringView(f)));
}

} // namespace

// Written out instead of using AppendRecords because the name is stored in upper case. A second
// load appends the same currencies again; name lookups then still take the first copy, while the
// preferred index takes the last.
void AppendCurrencies(const QString& response)
{
    const TResponseText records(response);
    for (int r = 0; r < records.Count(); ++r) {
        const TRecordFields& rec = records[r];
        MiscLists.Currencies << rec.Field(u"CODE_VAL") << rec.Field(u"VAL_NAME_ENG").toUpper() << rec.Field(u"PRECISION")
                             << rec.Field(u"IS_NATIONAL_CURRENCY") << rec.Field(u"IS_PREFFERED");
    }
}

void AppendDeliveryTerms(const QString& response)
{
    AppendRecords(MiscLists.DeliveryTerms, response, {u"ID_TERM", u"TERM", u"SIGN_LONGTIME_DEAL", u"PERIOD"});
}

void AppendBranches(const QString& response)
{
    AppendRecords(MiscLists.Branches, response, {u"ID_CLIENT", u"ID_FIRM_BRANCH", u"NAME_SHORT"});
}

void AppendPaymentMoments(const QString& response)
{
    AppendRecords(MiscLists.PaymentMoments, response, {u"ID_PAYMENT_MOMENT", u"PAYMENT_MOMENT", u"SIGN_TYPE_DAY"});
}

void AppendPaymentConditions(const QString& response)
{
    AppendRecords(MiscLists.PaymentConditions, response,
                  {u"ID_PAYMENT_CONDITION", u"ID_VOLUME", u"ID_PAYMENT_TYPE", u"ID_MOMENT_PREPAYMENT", u"ID_MOMENT_DELAY"});
}

void LoadDealUnits(const QString& response)
{
    // FindRecord returns the first match, so without the clearing a reload would leave the old
    // codes in front of the new ones.
    MiscLists.DealUnits.clear();
    AppendRecords(MiscLists.DealUnits, response, {u"NAME_SH", u"CODE"});
}

void AppendClients(QStringList& clients, const QString& response)
{
    AppendRecords(clients, response, {u"ID_CLIENT", u"NAME_CLIENT"});
}

void AppendCuttingFields(QStringList& cuttingFields, const QString& response)
{
    AppendRecords(cuttingFields, response, {u"STAT_GROUP", u"FIELD_NAME", u"FIELD_CAPTION", u"FIELD_RESPONSE"});
}

// Steps from key item to key item: for currencies (size 5, key offset 1) record 2 is tested at
// item 11. The record size must not be 0 and the offset must be below it.
int FindRecord(const QStringList& list, int recordSize, int keyOffset, QStringView key, Qt::CaseSensitivity cs)
{
    // Integer division leaves an incomplete record at the end out, so the item access below stays
    // inside the list.
    const int records = int(list.size()) / recordSize;
    for (int r = 0; r < records; ++r)
        if (list.at(r * recordSize + keyOffset).compare(key, cs) == 0)
            return r;
    return -1;
}

QString FindInRecords(const QStringList& list, int recordSize, int keyOffset, int valueOffset, const QString& key,
                      Qt::CaseSensitivity cs)
{
    const int r = FindRecord(list, recordSize, keyOffset, key, cs);
    return r < 0 ? QString() : list.at(r * recordSize + valueOffset);
}

// ---------------------------------------------------------------- versions, currencies, money

QString GetFileVersion(const QString& fileName)
{
    // Absolute paths are compared as text, so a relative name is resolved against the current
    // directory first, and a link to the program counts as another file.
    if (QFileInfo(fileName).absoluteFilePath() == QFileInfo(TVersionInfo::ProgramPath()).absoluteFilePath())
        return TVersionInfo::FileVersion();
    return QString();
}

int GetCurrencyPrecision(QStringView currencyName)
{
    const int r = FindRecord(MiscLists.Currencies, MiscRecord::Currency, 1, currencyName);
    if (r < 0)
        return 2;
    // An empty or unreadable PRECISION also gives 2; the clamp then turns 12 into 10 and -1 into
    // 0.
    const int p = StrToIntDef(MiscLists.Currencies.at(r * MiscRecord::Currency + 2), 2);
    return std::clamp(p, 0, 10);
}

// The smallest amount of the currency: precision 2 gives 0.01, precision 0 gives 1.
double GetCurrencyUnit(const QString& currencyName)
{
    return std::pow(10.0, -GetCurrencyPrecision(currencyName));
}

double RoundToPrecision(int precision, double value)
{
    // The first step absorbs noise left by multiplication: at precision 2, 2.00499999996 becomes
    // 2.005000 and then 2.01, where a single step would give 2.00.
    return RoundDecimalSteps(value, {{precision + 4, true}, {precision, false}});
}

double RoundToCurrency(const QString& currencyName, double value)
{
    return RoundToPrecision(GetCurrencyPrecision(currencyName), value);
}

QString GetCurrencyFormat(QStringView currencyName)
{
    return GetCurrencyPrecision(currencyName) == 0 ? QStringLiteral("### ### ### ### ### ##0")
                                                   : QStringLiteral("### ### ### ### ### ##0.00");
}

QString FormatMoney(QStringView currencyName, double value)
{
    return FormatFloat(GetCurrencyFormat(currencyName), value).trimmed();
}

double HoldToFourDecimals(double value)
{
    // From 2^49 on a double has no binary digit below 1/8, so four decimals change nothing;
    // scaling it by 10 000 could only overflow.
    constexpr double KExactBeyond = 562949953421312.0;
    // The negated comparison is also true for NaN, so NaN and the infinities return here
    // unchanged.
    if (!(std::fabs(value) < KExactBeyond))
        return value;
    // Example of a tie: 0.03125 scales to 312.5, goes to the even 312 and comes back as 0.0312.
    return std::nearbyint(value * 10000) / 10000;
}

int GetPreferredCurrencyIndex()
{
    int result = 0;
    const int records = int(MiscLists.Currencies.size()) / MiscRecord::Currency;
    // There is no early exit, so a later preferred record replaces an earlier one.
    for (int r = 0; r < records; ++r)
        if (MiscLists.Currencies.at(r * MiscRecord::Currency + 4).trimmed() == u"1")
            result = r;
    return result;
}

// Undoes the digit grouping of the money masks, so "1 234,50" is read as 1234.50. The no-break
// space is removed separately because it is a different character from the plain blank.
double ReadTypedNumber(const QString& text)
{
    QString t = text;
    t.replace(u',', u'.');
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    return StrToFloatDef(t, 0);
}

QString CalcActSum(const QString& priceText, const QString& quantityText, const QString& rateText,
                   const QString& currencyName)
{
    double rate = 0;
    if (!TryStrToFloat(rateText, rate) || rate < 0)
        return QStringLiteral("-");
    const double price = ReadTypedNumber(priceText);
    const double quantity = ReadTypedNumber(quantityText);
    // The net sum is rounded before the rate is applied, and this can change the result: 0.503 × 2
    // = 1.006 becomes 1.01, and 50 per cent of that rounds to 0.51, while the unrounded sum would
    // give 0.50.
    const double net = RoundToCurrency(currencyName, price * quantity);
    return FormatMoney(currencyName, RoundToCurrency(currencyName, net * rate / 100));
}

QString CalcCostWithAct(const QString& priceText, const QString& quantityText, const QString& rateText,
                        const QString& currencyName)
{
    double rate = StrToFloatDef(rateText, 0);
    if (rate < 0)
        rate = 0;
    // Rounds the net sum first, as CalcActSum does, so both texts start from the same amount: net
    // 1.01 at 50 per cent gives 1.515 and is shown as 1.52.
    const double net = RoundToCurrency(currencyName, ReadTypedNumber(priceText) * ReadTypedNumber(quantityText));
    return FormatMoney(currencyName, RoundToCurrency(currencyName, net + net * rate / 100));
}

QString GetDealUnitCode(const QString& unitName)
{
    return FindInRecords(MiscLists.DealUnits, MiscRecord::DealUnit, 0, 1, unitName);
}

int FindTermIndex(const QString& termId)
{
    // Multiplying by the record size lets a caller reach the other items by adding an offset:
    // record 3 gives 12, and its TERM is item 13.
    const int r = FindRecord(MiscLists.DeliveryTerms, MiscRecord::DeliveryTerm, 0, termId, Qt::CaseSensitive);
    return r < 0 ? -1 : r * MiscRecord::DeliveryTerm;
}

// ---------------------------------------------------------------- clients and group fields

QString ClientIdByName(const QStringList& clients, const QString& name)
{
    return FindInRecords(clients, MiscRecord::Client, 1, 0, name);
}

QString ClientNameById(const QStringList& clients, const QString& id)
{
    return FindInRecords(clients, MiscRecord::Client, 0, 1, id);
}

// Groups are compared as numbers here, while FindCuttingField compares them as text. A STAT_GROUP
// that does not read as an integer is not counted.
int CountCuttingFields(const QStringList& cuttingFields, int group)
{
    int count = 0;
    const int records = int(cuttingFields.size()) / MiscRecord::CuttingField;
    for (int r = 0; r < records; ++r) {
        int g = 0;
        if (TryStrToInt(cuttingFields.at(r * MiscRecord::CuttingField), g) && g == group)
            ++count;
    }
    return count;
}

QString FindCuttingField(const QStringList& cuttingFields, const QString& group, const QString& controlName)
{
    QString result;
    const int records = int(cuttingFields.size()) / MiscRecord::CuttingField;
    for (int r = 0; r < records; ++r) {
        const int at = r * MiscRecord::CuttingField;
        const QString& fieldName = cuttingFields.at(at + 1);
        // The field name only has to end the control name, so any prefix is accepted. When several
        // records fit, the last one wins, not the longest name.
        if (cuttingFields.at(at) == group && controlName.endsWith(fieldName, Qt::CaseSensitive))
            result = cuttingFields.at(at + 3);
    }
    return result;
}

// ---------------------------------------------------------------- combo boxes

int ComboItemId(const QComboBox* combo, int index)
{
    if (!combo || index < 0 || index >= combo->count())
        return -1;
    // Item data that is missing or no integer gives -1 as well, so an item stored with id -1 looks
    // the same as no item.
    bool ok = false;
    const int id = combo->itemData(index).toInt(&ok);
    return ok ? id : -1;
}

int SelectedComboId(const QComboBox* combo)
{
    // Without a selection currentIndex is -1, which the range check in ComboItemId turns into -1.
    return combo ? ComboItemId(combo, combo->currentIndex()) : -1;
}

void SelectComboItemByID(const QString& id, QComboBox* combo)
{
    if (!combo || combo->count() == 0)
        return;
    // An unreadable id becomes -1 and so matches the first item without a usable id. When nothing
    // matches, the first item is selected.
    const int wanted = StrToIntDef(id, -1);
    for (int i = 0; i < combo->count(); ++i)
        if (ComboItemId(combo, i) == wanted) {
            combo->setCurrentIndex(i);
            return;
        }
    combo->setCurrentIndex(0);
}

void FillBranchesCombo(const QString& clientId, bool enable, QComboBox* combo)
{
    combo->clear();
    const QStringList& list = MiscLists.Branches;
    const int records = int(list.size()) / MiscRecord::Branch;
    for (int r = 0; r < records; ++r) {
        const int at = r * MiscRecord::Branch;
        if (list.at(at) == clientId)
            combo->addItem(list.at(at + 2), StrToIntDef(list.at(at + 1), -1));
    }
    // With enable set, the combo is usable only when there is a choice, that is from two branches
    // on. Otherwise its enabled state is left as it was.
    if (enable)
        combo->setEnabled(combo->count() > 1);
}

void FillCurrencyCombo(QComboBox* combo)
{
    combo->clear();
    const QStringList& list = MiscLists.Currencies;
    const int records = int(list.size()) / MiscRecord::Currency;
    for (int r = 0; r < records; ++r) {
        const int at = r * MiscRecord::Currency;
        combo->addItem(list.at(at + 1).toUpper(), StrToIntDef(list.at(at), -1));
    }
    // The preferred index is a record number. It fits the combo because the loop adds one item for
    // each record and skips none.
    if (combo->count() > 0)
        combo->setCurrentIndex(GetPreferredCurrencyIndex());
}

void FillDeliveryCombos(const QString& termIds, QComboBox* combo)
{
    combo->clear();
    const QStringList ids = SplitDelimitedText(termIds, u',');
    if (ids.isEmpty())
        return;
    // Term id -> its first record, built once for all the ids.
    const QStringList& terms = MiscLists.DeliveryTerms;
    const int records = int(terms.size()) / MiscRecord::DeliveryTerm;
    // The keys are views into the strings of the term list, not copies, so that list must not
    // change while the hash is in use.
    QHash<QStringView, int> index;
    index.reserve(records);
    // A later insert replaces an earlier one with the same key, hence the backward walk.
    for (int r = records - 1; r >= 0; --r)   // the first record of an id wins
        index.insert(QStringView(terms.at(r * MiscRecord::DeliveryTerm)), r);
    for (const QString& id : ids) {
        const auto found = index.constFind(QStringView(id));
        if (found != index.constEnd())
            combo->addItem(terms.at(*found * MiscRecord::DeliveryTerm + 1), StrToIntDef(id, -1));
    }
}

// ---------------------------------------------------------------- delivery and payment

bool DatePickerIsEmpty(const QDateEdit* picker)
{
    return !picker->date().isValid() || picker->date() <= picker->minimumDate();
}

void FillDeliveryStartCombo(const QComboBox* termCombo, QComboBox* startCombo)
{
    // Read before clear(), which drops the selection; the loop at the end restores it.
    const int remembered = SelectedComboId(startCombo);
    startCombo->clear();
    if (SelectedComboId(termCombo) == Delivery::TermWithBeginDate) {
        startCombo->addItem(QStringLiteral("-"), Delivery::StartNone);
        startCombo->addItem(QStringLiteral("с даты начала поставки"), Delivery::StartAtDeliveryBegin);
    } else {
        startCombo->addItem(QStringLiteral("с даты регистрации договора на Бирже"), Delivery::StartAtRegistration);
        startCombo->addItem(QStringLiteral("с даты начала поставки"), Delivery::StartAtDeliveryBegin);
    }
    // A remembered id that the new term does not offer falls back to the first item:
    // StartAtRegistration under TermWithBeginDate becomes "-", while StartAtDeliveryBegin is kept
    // at index 1.
    int index = 0;
    for (int i = 0; i < startCombo->count(); ++i)
        if (ComboItemId(startCombo, i) == remembered)
            index = i;
    startCombo->setCurrentIndex(index);
}

// Works from left to right, since each position depends on the one before: term combo, begin
// picker if shown, start combo. The end picker is set against the right edge and the start combo
// takes the width between. Call it after the start combo is filled, because the selected ids
// decide which pickers show.
void LayoutDeliveryPeriodControls(int panelWidth, const QComboBox* termCombo, QComboBox* startCombo,
                                  QDateEdit* beginPicker, QDateEdit* endPicker)
{
    const int termId = SelectedComboId(termCombo);
    const int startId = SelectedComboId(startCombo);
    const QDate today = DateTimeToQDate(Date());
    const int afterTerm = termCombo->x() + termCombo->width() + 10;
    if (termId == Delivery::TermWithBeginDate) {
        beginPicker->show();
        // A picker that already holds a date keeps it; only an empty one gets today's.
        if (DatePickerIsEmpty(beginPicker))
            beginPicker->setDate(today);
        beginPicker->move(afterTerm, beginPicker->y());
        startCombo->move(beginPicker->x() + beginPicker->width() + 10, startCombo->y());
    } else {
        beginPicker->hide();
        startCombo->move(afterTerm, startCombo->y());
    }
    if (startId == Delivery::StartAtDeliveryBegin) {
        endPicker->show();
        if (DatePickerIsEmpty(endPicker))
            endPicker->setDate(today);
        endPicker->move(panelWidth - 20 - endPicker->width(), endPicker->y());
        // Needs both final positions. With a panel 600 wide and an end picker of 100, the picker
        // stands at 480, and a start combo at 200 becomes 270 wide.
        startCombo->resize(endPicker->x() - 10 - startCombo->x(), startCombo->height());
    } else {
        endPicker->hide();
        if (termId == Delivery::TermWithBeginDate || startId != -1)
            startCombo->resize(panelWidth - 20 - startCombo->x(), startCombo->height());
    }
}

QString BuildDeliveryRequest(const QComboBox* termCombo, const QComboBox* startCombo, const QDateEdit* beginPicker,
                             const QDateEdit* endPicker)
{
    TRequestText block;
    block.AddInt(QStringLiteral("STAT_TERM"), SelectedComboId(termCombo));
    block.AddInt(QStringLiteral("DELIVERY_METHOD"), SelectedComboId(startCombo));
    // isHidden tells whether the picker itself was hidden by the layout. isVisible would also be
    // false while the parent window is not shown, and the date would be left out.
    if (!beginPicker->isHidden())
        block.AddDate(QStringLiteral("DELIVERY_DATE_BEGIN"), QDateToDateTime(beginPicker->date()));
    if (!endPicker->isHidden())
        block.AddDate(QStringLiteral("DELIVERY_DATE_END"), QDateToDateTime(endPicker->date()));
    return block.Text(TRequestEnd::EachItem);
}

QString BuildPaymentConditionRequest(const TPayConditionData& data)
{
    TRequestText block;
    // A part of the payment (the prepayment, the deferral) only when it has a share; its days
    // only when set.
    struct TPart {
        const char *Share, *Term, *Moment, *Days;
        int ShareValue, TermValue, MomentValue, DaysValue;
    };
    const TPart parts[] = {{"PREPAYMENT_CUR", "PREPAYMENT_TERM_CUR", "PREPAYMENT_MOMENT_CUR", "PREPAYMENT_DAY_CUR",
                            data.Prepayment, data.PrepaymentPeriod, data.PrepaymentMoment, data.PrepaymentDays},
                           {"DEFERRED_1_CUR", "DEFERRED_TERM_1_CUR", "DEFERRED_MOMENT_CUR", "DEFERRED_DAY_CUR",
                            data.Delay, data.DelayPeriod, data.DelayMoment, data.DelayDays}};
    for (const TPart& p : parts) {
        // An unset share (-1) and a share of 0 both drop the whole part. A prepayment of 30 with 0
        // days and no deferral sends share, term and moment of the prepayment, then USL_OPL, which
        // is sent in every case.
        if (p.ShareValue <= 0)
            continue;
        block.AddInt(QLatin1String(p.Share), p.ShareValue);
        block.AddInt(QLatin1String(p.Term), p.TermValue);
        block.AddInt(QLatin1String(p.Moment), p.MomentValue);
        if (p.DaysValue > 0)
            block.AddInt(QLatin1String(p.Days), p.DaysValue);
    }
    block.Add(QStringLiteral("USL_OPL"), data.PayCondition);
    return block.Text(TRequestEnd::EachItem);
}

// ---------------------------------------------------------------- run-time field labels

int ControlTag(const QObject* control)
{
    // Property names are case-sensitive, so the name here must match the one in SetControlTag.
    const QVariant v = control->property("Tag");
    return v.isValid() ? v.toInt() : 0;
}

void SetControlTag(QObject* control, int tag)
{
    control->setProperty("Tag", tag);
}

int Percent(int width, int percent)
{
    // 250 at 5 per cent is 12.5 and gives 12; 270 at 5 per cent is 13.5 and gives 14.
    return RoundEven(double(width) * percent / 100.0);
}

int RoundEven(double v)
{
    // The default rounding mode takes halves to the even neighbour.
    return int(std::nearbyint(v));
}
