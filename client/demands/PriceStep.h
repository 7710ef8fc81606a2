#pragma once
// The price steps of the entry panels: the cost field's buttons move every goods row's price
// by a percentage of its start price, the rows' VAT and cost columns follow, and the field
// shows the total. The buy panel's own rules (the zero freeze, the taken-back raise, the VAT
// rate chosen by the bidder, the in-grid editor's commit) are here too, on plain values, so
// the panels only copy their widgets in and out.
#include "client/demands/GoodsSums.h"
#include "client/common/UMisc.h"

#include <QList>
#include <QString>

namespace PriceStep {

enum class TCostField { seBuyCost, seEditCost, sePer3Cost };

// How a cost field's steps treat its panel.
struct TCostFieldRule {
    TCostField Field;
    const char* Name;        // the cost field
    const char* Grid;        // its goods grid
    int ColCount;
    int VatCol, CostCol;
    // A price that would reach 0 freezes the field's buttons.
    bool ZeroFreezes;
    // A price above the start price is written only in period types 2 and 4; the row keeps
    // its price otherwise and later rows are still stepped.
    bool RaiseAboveStartOnlyInTypes2And4;
    // An up step that takes a row above its start price ends the step when corrections may
    // not raise prices.
    bool RaiseStopsWithAccessCorrection;
    // An up step ends while the field stands at its maximum.
    bool UpStopsAtMaximum;
};
const QList<TCostFieldRule>& Rules();
const TCostFieldRule& RuleOf(TCostField field);

inline constexpr double BuyCostMaximum = 1e12;

// One step's amount: the given amount when it is 0 or more, else the percentage of the
// start price; rounded to the currency, never less than one unit of it.
double StepAmount(double start, double priceStepPercent, double amount, const QString& currency);

struct TStepInput {
    TCostField Field = TCostField::seBuyCost;
    QString Currency;
    QString Rate;                 // the VAT rate of the rows, as text
    double PriceStep = 0;         // percent
    int PeriodType = 0;
    int AccessCorrection = 1;
    double Value = 0, Minimum = 0, Maximum = BuyCostMaximum;   // the cost field now
};

struct TStepResult {
    bool Completed = false;   // every row was stepped; Value is the new total
    bool ZeroPrice = false;   // the buy panel's freeze
    double Value = 0;
};

// One step over all goods rows (amount below 0: one price step). Where a row can't be
// stepped the step ends: earlier rows keep their new prices, the rest their old ones, and
// the field's value is left to the caller.
TStepResult onPriceChange(TGoodsCells& goods, const TStepInput& in, bool down, double amount);

// The row's VAT sum and cost with VAT from its price, quantity and rate.
void RecalcGoodsRow(TGoodsCells& goods, int row, const TCostFieldRule& rule, const QString& rate,
                    const QString& currency);

struct TTotals {
    QString StartPrice, CurPrice, SumAct;   // money texts; SumAct "-" without a rate
    double Cost = 0;                        // the cost field's value
};
// The panel's totals: columns 6 and 7, the VAT column (when hasRate), the cost column.
TTotals PanelTotals(const TGoodsCells& goods, TCostField field, const QString& currency, bool hasRate);

// ---------------------------------------------------------------- the buy panel

// What the buy panel's price logic reads and writes besides its goods.
struct TBuyPrices {
    QString Currency;              // lblBuyValuta
    int Rate = -1;                 // the object of the chosen cbBuyAct item
    bool BidderChoosesVat = false; // cbBuyAct's Tag: the lot has no rate of its own
    double PriceStep = 0;          // FPriceStep
    int PeriodType = 0;
    double Cost = 0;               // seBuyCost
    double CurCostWithVat = 0;     // seBuyCurCostWithVat: the lot's current cost with VAT
    bool HasCurCost = false;       // the lot's CUR_PRICE was a number
    bool Buying = false;           // seBuyCurCostWithVat's Tag: the lot has demands
    bool Trading = false;          // bTrading
    bool ZeroPrice = false;        // bZeroPrice
    bool Changed = false;          // a price was stepped or edited
    QString StartPriceText, CurPriceText, SumActText;   // lblBuyStartPrice, lblBuyCurPrice, lblBuySumAct

    QString RateText() const { return QString::number(Rate); }
};

// seBuyCost's change check: a proposed value is refused once a price reached zero, and 0.
bool seBuyCostChanging(const TBuyPrices& prices, double proposed);
// The button event: one step up or down; a raise that reaches the lot's current cost of a
// lot with demands and a bidder's rate is taken back at once; then the totals.
void seBuyCostButtonClick(TGoodsCells& goods, TBuyPrices& prices, bool down);
// lblBuyStartPrice, lblBuyCurPrice, lblBuySumAct and seBuyCost from the goods.
void RefreshBuyTotals(const TGoodsCells& goods, TBuyPrices& prices);
// The chosen VAT rate applied: the prices as filled, converted so each row's cost with VAT
// stays what it was under the leader's rate when the bidder chooses the rate, then lowered
// until the total is not above the lot's current cost (and one step down while trading).
void RecalcBuyDemandVat(TGoodsCells& goods, TBuyPrices& prices, const TDemandData& before, const TDemandData& after);
// Lowers every row by one unit at a time until the total is not above the lot's current cost
// or a price would reach zero, computed at once rather than step by step. Nothing happens
// without a current cost.
void LowerToCurrentCost(TGoodsCells& goods, TBuyPrices& prices);

// The in-grid editor's text for a row: nothing when it holds no number; refused when it
// raises the price outside period type 2; else the row's price, VAT, cost and the totals.
enum class TEditorCommit { Unchanged, Refused, Taken };
TEditorCommit CommitBuyPrice(TGoodsCells& goods, TBuyPrices& prices, int row, const QString& text);

// ---------------------------------------------------------------- the correction panels' editor

// The cell of column `col` (7 the current price, 8 the minimum price) in `row` takes the
// number in the editor's text as money text (0 when there is none); nothing is checked here,
// the correction's send checks the prices. A new current price recomputes the row's VAT and
// cost columns with the panel's rate; a minimum price changes only its cell. False for a row
// or column the editor does not edit.
bool CommitCorrectionPrice(TGoodsCells& goods, TCostField field, int row, int col, const QString& text,
                           const QString& rate, const QString& currency);

// ---------------------------------------------------------------- the editors' keys

// Keys that open an editor over a goods grid: Enter or a digit of the main keyboard.
bool OpensPriceEditor(int key, Qt::KeyboardModifiers modifiers);
// The editor's input filter: Backspace, digits and the decimal separator ".".
bool PriceEditorAccepts(QChar c);

} // namespace PriceStep
