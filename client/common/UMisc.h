#pragma once
// Reference data loaded once per run (currencies, delivery terms, branches, payment moments
// and conditions, deal units) and the small routines built on it: money rounding and masks,
// VAT sums, the combo fillers of the demand panels, the delivery and payment request blocks,
// record lookups and the tag that marks the run-time field labels of the lot groups.
//
// The lists hold their records flat, a fixed number of items per record. Every lookup
// compares only the key item of each record, so a value that happens to equal a name (a
// client called "17", a unit code equal to another unit's name) can never be taken for a
// key of a neighbouring record.
#include "client/service/ENGL_SERVRecords.h"
#include "platform/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QObject;

// ---------------------------------------------------------------- records

// One edition of a demand as the correction panels compare it.
struct TDemandData {
    int NumLot = 0;
    int DeliveryPeriod = 0;
    int DeliveryMethod = 0;
    TDateTime DeliveryDateFrom = 0;
    TDateTime DeliveryDateTo = 0;
    int Finance = 0;
    int Act = 0;
    int ActSaler = 0;
    int ActSalerLast = 0;
    QString PayCondition;
    QList<double> Values;
    QList<double> Prices;
    QList<double> LimitPrices;
};

// The payment terms of a demand as the payment-conditions dialog edits them; -1 = unset.
struct TPayConditionData {
    int DeliveryValue = -1;
    int Prepayment = -1;
    int PrepaymentPeriod = -1;
    int PrepaymentMoment = -1;
    int PrepaymentDays = -1;
    int Delay = -1;
    int DelayPeriod = -1;
    int DelayMoment = -1;
    int DelayDays = -1;
    QString PayCondition;
};

// ---------------------------------------------------------------- the lists

// Items per record of each list.
namespace MiscRecord {
inline constexpr int Currency = 5;        // CODE_VAL, VAL_NAME_ENG (upper case), PRECISION, IS_NATIONAL_CURRENCY, IS_PREFFERED
inline constexpr int DeliveryTerm = 4;    // ID_TERM, TERM, SIGN_LONGTIME_DEAL, PERIOD
inline constexpr int Branch = 3;          // ID_CLIENT, ID_FIRM_BRANCH, NAME_SHORT
inline constexpr int PaymentMoment = 3;   // ID_PAYMENT_MOMENT, PAYMENT_MOMENT, SIGN_TYPE_DAY
inline constexpr int PaymentCondition = 5;// ID_PAYMENT_CONDITION, ID_VOLUME, ID_PAYMENT_TYPE, ID_MOMENT_PREPAYMENT, ID_MOMENT_DELAY
inline constexpr int DealUnit = 2;        // NAME_SH, CODE
inline constexpr int Client = 2;          // ID_CLIENT, NAME_CLIENT (TReferenceLists::FClients)
inline constexpr int CuttingField = 4;    // STAT_GROUP, FIELD_NAME, FIELD_CAPTION, FIELD_RESPONSE
} // namespace MiscRecord

// The lists of the process, numbered as the service's reference data is known: 0
// currencies, 1 delivery terms, 3 client branches, 4 volumes (nothing fills it), 5 payment
// moments, 6 payment conditions, 7 deal units. They live for the whole run; the loaders
// append (deal units are emptied before each load).
struct TMiscLists {
    QStringList Currencies;          // list 0
    QStringList DeliveryTerms;       // list 1
    QStringList Branches;            // list 3
    QStringList Volumes;             // list 4
    QStringList PaymentMoments;      // list 5
    QStringList PaymentConditions;   // list 6
    QStringList DealUnits;           // list 7
};
extern TMiscLists MiscLists;

// The readers of the loaders' responses: each record of the response appends its items to
// its list in the order above (fields missing from a record append empty items).
void AppendCurrencies(const QString& response);
void AppendDeliveryTerms(const QString& response);
void AppendBranches(const QString& response);
void AppendPaymentMoments(const QString& response);
void AppendPaymentConditions(const QString& response);
// Empties list 7 first.
void LoadDealUnits(const QString& response);
void AppendClients(QStringList& clients, const QString& response);
void AppendCuttingFields(QStringList& cuttingFields, const QString& response);

// The value of item valueOffset of the first record whose item keyOffset equals key; empty
// when no record matches. Only the key items are compared.
QString FindInRecords(const QStringList& list, int recordSize, int keyOffset, int valueOffset, const QString& key,
                      Qt::CaseSensitivity cs = Qt::CaseInsensitive);
// Index of the first record whose key item equals key, -1 when none.
int FindRecord(const QStringList& list, int recordSize, int keyOffset, QStringView key,
               Qt::CaseSensitivity cs = Qt::CaseInsensitive);

// ---------------------------------------------------------------- versions, currencies, money

// The file version of the program's own file (the build's version); empty for any other
// file, which carries no version of ours.
QString GetFileVersion(const QString& fileName);

// Precision of a currency of list 0 (name without regard to case). A currency the list does
// not hold counts as 2 decimals; a precision outside 0..10 is clamped.
int GetCurrencyPrecision(QStringView currencyName);
double GetCurrencyUnit(const QString& currencyName);
// Rounded to p + 4 decimals (a tie goes to the even neighbour), then to p decimals with
// halves away from zero; both steps in decimal arithmetic on the value's shortest decimal
// form, so 1.005 becomes 1.01 although its binary value lies just below.
double RoundToCurrency(const QString& currencyName, double value);
// The same rule for a given precision.
double RoundToPrecision(int precision, double value);
QString GetCurrencyFormat(QStringView currencyName);
// The money text of a value: the currency's mask, trimmed.
QString FormatMoney(QStringView currencyName, double value);
// A sum held to four decimals (a tie to the even neighbour), as the deal texts carry it.
// A value too large for a fourth decimal is returned as it is, never scaled past the range.
double HoldToFourDecimals(double value);
// Record number of the last currency whose IS_PREFFERED is 1; 0 when none.
int GetPreferredCurrencyIndex();

// A share of a width in per cent, as the lists size their columns: halves go to the even
// neighbour.
int Percent(int width, int percent);
// A value rounded to the nearest integer, halves to the even neighbour (the icons' offsets in
// the lists' cells).
int RoundEven(double v);

// VAT of a goods row as text; "-" when the rate is no number or negative.
QString CalcActSum(const QString& priceText, const QString& quantityText, const QString& rateText,
                   const QString& currencyName);
// Cost with VAT of a goods row as text; a negative or unreadable rate counts as 0.
QString CalcCostWithAct(const QString& priceText, const QString& quantityText, const QString& rateText,
                        const QString& currencyName);
// A number typed into a cell or label: blanks removed, "," taken as "."; 0 when no number.
double ReadTypedNumber(const QString& text);

// The code of a deal unit (list 7); empty when no unit has that name.
QString GetDealUnitCode(const QString& unitName);
// Item position in list 1 (4 × record number) of the first term whose ID_TERM equals the
// text exactly; -1 when none.
int FindTermIndex(const QString& termId);

// ---------------------------------------------------------------- clients and group fields

QString ClientIdByName(const QStringList& clients, const QString& name);
QString ClientNameById(const QStringList& clients, const QString& id);
int CountCuttingFields(const QStringList& cuttingFields, int group);
// FIELD_RESPONSE of the last record whose STAT_GROUP equals the group text exactly and whose
// FIELD_NAME ends the control name (case-sensitive); empty when none.
QString FindCuttingField(const QStringList& cuttingFields, const QString& group, const QString& controlName);

// ---------------------------------------------------------------- combo boxes

// The integer object of a combo item (-1 for none); of the selected item.
int ComboItemId(const QComboBox* combo, int index);
int SelectedComboId(const QComboBox* combo);
void SelectComboItemByID(const QString& id, QComboBox* combo);
void FillBranchesCombo(const QString& clientId, bool enable, QComboBox* combo);
// Upper-case currency names with their codes; the preferred currency selected.
void FillCurrencyCombo(QComboBox* combo);
// The terms of the listed ids (list 1), in the order of the list; unknown ids are skipped.
void FillDeliveryCombos(const QString& termIds, QComboBox* combo);

// ---------------------------------------------------------------- delivery and payment

// Term id of the long-term delivery with its own begin date, and the start ids.
namespace Delivery {
inline constexpr int TermWithBeginDate = 32;
inline constexpr int StartNone = 99;
inline constexpr int StartAtRegistration = 1;
inline constexpr int StartAtDeliveryBegin = 3;
} // namespace Delivery

// A date picker holds no date while it stands at its minimum date.
bool DatePickerIsEmpty(const QDateEdit* picker);
void FillDeliveryStartCombo(const QComboBox* termCombo, QComboBox* startCombo);
void LayoutDeliveryPeriodControls(int panelWidth, const QComboBox* termCombo, QComboBox* startCombo,
                                  QDateEdit* beginPicker, QDateEdit* endPicker);
// The delivery block: every item ended by U+007F; the dates only of the visible pickers.
QString BuildDeliveryRequest(const QComboBox* termCombo, const QComboBox* startCombo, const QDateEdit* beginPicker,
                             const QDateEdit* endPicker);
QString BuildPaymentConditionRequest(const TPayConditionData& data);

// ---------------------------------------------------------------- run-time field labels

// The tag of the old controls, kept as the property "Tag" (0 when never set). Run-time
// field labels carry -1.
int ControlTag(const QObject* control);
void SetControlTag(QObject* control, int tag);
inline constexpr int FieldLabelTag = -1;

// Tests: empties the process's lists.
void ResetMiscListsForTest();
