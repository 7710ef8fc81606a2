/*
 * Moves goods-row prices up or down and keeps VAT, cost and totals in line with them. Prices live
 * as text in the goods cells from row 1 on: column 4 is the quantity, 6 the start price, 7 the
 * current price, while RuleOf tells where a panel keeps VAT and cost and which limits stop a step.
 * onPriceChange is the step common to the cost fields; the buy functions wrap it and carry their
 * state in TBuyPrices. Totals are summed from the cells, so a changed price needs RecalcGoodsRow
 * before PanelTotals.
 */
#include "client/demands/PriceStep.h"

#include "platform/Formats.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace PriceStep {

const QList<TCostFieldRule>& Rules()
{
    // Entries are filled by position, so the numbers and flags must follow the member order of
    // TCostFieldRule. The correction grids hold the minimum price in column 8, which puts their
    // VAT and cost one column further right than the buy grid's.
    static const QList<TCostFieldRule> rules = {
        {TCostField::seBuyCost, "seBuyCost", "sgBuyRootGoods", 10, 8, 9, true, true, false, false},
        {TCostField::seEditCost, "seEditCost", "sgRootEdit", 11, 9, 10, false, false, true, false},
        {TCostField::sePer3Cost, "sePer3Cost", "sgPer3RootGoods", 11, 9, 10, false, false, false, true},
    };
    return rules;
}

const TCostFieldRule& RuleOf(TCostField field)
{
    for (const TCostFieldRule& r : Rules())
        if (r.Field == field)
            return r;
    // A field without an entry falls back to the buy rule.
    return Rules().front();
}

double StepAmount(double start, double priceStepPercent, double amount, const QString& currency)
{
    // A start price of 200 with 0.5 percent and amount -1 gives 1. An amount of 0 counts as given,
    // and the lower bound below turns it into one currency unit.
    double step = amount >= 0 ? amount : start * priceStepPercent * 0.01;
    step = RoundToCurrency(currency, step);
    return std::max(step, GetCurrencyUnit(currency));
}

void RecalcGoodsRow(TGoodsCells& goods, int row, const TCostFieldRule& rule, const QString& rate,
                    const QString& currency)
{
    // The price is read back from the cell, so a new price must be written to column 7 before this
    // is called.
    const QString price = goods.Cells(7, row);
    const QString quantity = goods.Cells(4, row);
    goods.SetCells(rule.VatCol, row, CalcActSum(price, quantity, rate, currency));
    goods.SetCells(rule.CostCol, row, CalcCostWithAct(price, quantity, rate, currency));
}

TStepResult onPriceChange(TGoodsCells& goods, const TStepInput& in, bool down, double amount)
{
    const TCostFieldRule& rule = RuleOf(in.Field);
    const QString& cur = in.Currency;
    TStepResult result;
    for (int n = 1; n < goods.RowCount(); ++n) {
        // The step is a share of the start price, not of the current one, so repeated steps don't
        // compound: start 100, current 90 and 1 percent lead to 89 or 91.
        const double start = RoundToCurrency(cur, ReadTypedNumber(goods.Cells(6, n)));
        const double step = StepAmount(start, in.PriceStep, amount, cur);
        const double current = RoundToCurrency(cur, ReadTypedNumber(goods.Cells(7, n)));
        double next = 0;
        if (!down) {
            next = RoundToCurrency(cur, current + step);
            // Value is the total before the step and doesn't change in the loop, so this ends the
            // step at the first row, before a price is written.
            if (rule.UpStopsAtMaximum && in.Maximum <= in.Value)
                return result;
            if (rule.RaiseStopsWithAccessCorrection && next > start && in.AccessCorrection == 1)
                return result;
        } else {
            next = current - step;
        }
        // Tested before the minimum and before the write, so a price of 0 or less never reaches
        // the cell. Panels whose rule has no freeze just stop here.
        if (next <= 0) {
            result.ZeroPrice = rule.ZeroFreezes;
            return result;
        }
        // A minimum of 0 means there is no lower limit.
        if (in.Minimum != 0 && in.Value <= in.Minimum)
            return result;
        // This holds for down steps as well: start 100, current 105 and step 1 give 104, still
        // above the start price, so in period type 1 the row stays at 105.
        const bool keep = rule.RaiseAboveStartOnlyInTypes2And4 && next > start && in.PeriodType != 2 &&
                          in.PeriodType != 4;
        if (!keep)
            goods.SetCells(7, n, FormatMoney(cur, next));
        // Runs for a kept price too, so that VAT and cost follow the rate.
        RecalcGoodsRow(goods, n, rule, in.Rate, cur);
    }
    result.Completed = true;
    result.Value = SumGoodsColumn(rule.CostCol, goods, cur);
    return result;
}

TTotals PanelTotals(const TGoodsCells& goods, TCostField field, const QString& currency, bool hasRate)
{
    const TCostFieldRule& rule = RuleOf(field);
    TTotals t;
    t.StartPrice = FormatMoney(currency, SumGoodsColumn(6, goods, currency));
    t.CurPrice = FormatMoney(currency, SumGoodsColumn(7, goods, currency));
    t.SumAct = hasRate ? FormatMoney(currency, SumGoodsColumn(rule.VatCol, goods, currency)) : QStringLiteral("-");
    t.Cost = RoundToCurrency(currency, SumGoodsColumn(rule.CostCol, goods, currency));
    return t;
}

// ---------------------------------------------------------------- the buy panel

namespace {

// Minimum, Maximum and AccessCorrection keep their defaults: the buy rule switches off the checks
// on the last two, and a minimum of 0 sets no limit.
TStepInput BuyStep(const TBuyPrices& p)
{
    TStepInput in;
    in.Field = TCostField::seBuyCost;
    in.Currency = p.Currency;
    in.Rate = p.RateText();
    in.PriceStep = p.PriceStep;
    in.PeriodType = p.PeriodType;
    in.Value = p.Cost;
    return in;
}

void BuyStepOnce(TGoodsCells& goods, TBuyPrices& p, bool down, double amount)
{
    const TStepResult r = onPriceChange(goods, BuyStep(p), down, amount);
    // Set even when the step ended early, since rows before the stopping one may already have new
    // prices.
    p.Changed = true;
    // The flag is only ever raised here, so a later step that succeeds doesn't lift the freeze.
    if (r.ZeroPrice)
        p.ZeroPrice = true;
    if (r.Completed)
        p.Cost = RoundToCurrency(p.Currency, r.Value);
}

void RefreshVatAndCost(const TGoodsCells& goods, TBuyPrices& p)
{
    // A rate of 0 is a real rate with a VAT sum to show; only a negative one means no rate. The
    // start and current price texts are left alone here, unlike in RefreshBuyTotals.
    const TTotals t = PanelTotals(goods, TCostField::seBuyCost, p.Currency, p.Rate >= 0);
    p.SumActText = t.SumAct;
    p.Cost = t.Cost;
}

} // namespace

bool seBuyCostChanging(const TBuyPrices& prices, double proposed)
{
    return !prices.ZeroPrice && proposed != 0;
}

void RefreshBuyTotals(const TGoodsCells& goods, TBuyPrices& p)
{
    const TTotals t = PanelTotals(goods, TCostField::seBuyCost, p.Currency, p.Rate >= 0);
    p.StartPriceText = t.StartPrice;
    p.CurPriceText = t.CurPrice;
    p.SumActText = t.SumAct;
    p.Cost = t.Cost;
}

void seBuyCostButtonClick(TGoodsCells& goods, TBuyPrices& p, bool down)
{
    // The amount -1 selects the percentage step, as 0 would mean one currency unit. If the current
    // cost is 1000 and a raise brings the total to 1000 or more, the second call steps down again
    // by the same amounts, because they depend on the start prices.
    BuyStepOnce(goods, p, down, -1);
    // A lot without a current cost has nothing to compare the raise with.
    if (!down && p.BidderChoosesVat && p.Buying && p.HasCurCost &&
        p.Cost >= RoundToCurrency(p.Currency, p.CurCostWithVat))
        BuyStepOnce(goods, p, true, -1);
    // Needed after a step that ended early too: BuyStepOnce then left Cost as it was although some
    // rows may have moved.
    RefreshBuyTotals(goods, p);
}

// Works out how many unit steps are needed by a binary search over predicted totals, and writes
// the cells only once the count is known.
void LowerToCurrentCost(TGoodsCells& goods, TBuyPrices& p)
{
    const QString& cur = p.Currency;
    if (!p.HasCurCost || p.ZeroPrice)
        return;
    const double target = RoundToCurrency(cur, p.CurCostWithVat);
    // Gives the search its starting fact, that the total after 0 steps is above the target. It
    // relies on Cost matching the cells, so the totals must be refreshed before the call.
    if (!(RoundToCurrency(cur, p.Cost) > target))
        return;

    const TCostFieldRule& rule = RuleOf(TCostField::seBuyCost);
    const QString rate = p.RateText();
    // The given amount takes precedence over the percentage, so PriceStep has no influence here. A
    // currency whose unit is larger than 0.01 moves by that unit.
    const double unit = StepAmount(0, p.PriceStep, 0.01, cur);
    struct TRow {
        double Current = 0;
        bool Frozen = false;   // a price above the start price that the period keeps
        qint64 ZeroAt = 0;     // the step in which this row's price would reach zero
        QString Quantity;
    };
    std::vector<TRow> rows;
    const int count = goods.RowCount();
    qint64 firstZero = std::numeric_limits<qint64>::max();
    for (int n = 1; n < count; ++n) {
        TRow r;
        r.Current = RoundToCurrency(cur, ReadTypedNumber(goods.Cells(7, n)));
        const double start = RoundToCurrency(cur, ReadTypedNumber(goods.Cells(6, n)));
        const double next = r.Current - unit;
        // Decided once for all steps: a frozen row's price doesn't move, and a row that may go
        // down to its start price or below stays free to fall further. With start 100, current
        // 100.50 and unit 0.01 in period type 1 the row is frozen. A row about to reach zero
        // isn't, as onPriceChange tests zero first.
        r.Frozen = next > 0 && next > start && p.PeriodType != 2 && p.PeriodType != 4;
        if (!r.Frozen) {
            // The smallest k >= 1 with Current - k * unit <= 0.
            const double steps = std::ceil(r.Current / unit - 1e-9);
            // A price of 0 gives 1, and the upper cap keeps the cast within qint64. The 1e-9 taken
            // off above makes a quotient a hair over a whole number, such as 7.000000000000001 for
            // 0.07 / 0.01, count as 7 and not 8.
            r.ZeroAt = steps < 1 ? 1 : steps > 1e15 ? qint64(1e15) : qint64(steps);
            firstZero = std::min(firstZero, r.ZeroAt);
        }
        r.Quantity = goods.Cells(4, n);
        rows.push_back(r);
    }
    // Rows that no step can lower: the total stays where it is.
    if (firstZero == std::numeric_limits<qint64>::max())
        return;

    // Each price is derived from Current rather than from the step before, so rounding errors
    // don't add up.
    auto priceAfter = [&](const TRow& r, qint64 k) {
        return r.Frozen ? r.Current : RoundToCurrency(cur, r.Current - double(k) * unit);
    };
    // Takes the same route through FormatMoney and CalcCostWithAct as the cells do, so the
    // predicted total agrees with the one summed after writing.
    auto totalAfter = [&](qint64 k) {
        double sum = 0;
        for (const TRow& r : rows)
            sum += ReadTypedNumber(CalcCostWithAct(FormatMoney(cur, priceAfter(r, k)), r.Quantity, rate, cur));
        return RoundToCurrency(cur, sum);
    };

    // Steps 1 .. firstZero - 1 lower every movable row; the total falls with each.
    qint64 steps = firstZero - 1;
    // When firstZero is 1, steps is 0 and the total is still the one above the target, so the zero
    // case below applies.
    const bool reachesTarget = totalAfter(steps) <= target;
    if (reachesTarget) {
        // With 10 steps possible and the target first met at 7, mid runs through 5, 7 and 6 and
        // the search ends with lo 6 and hi 7.
        qint64 lo = 0, hi = steps;   // total(lo) > target, total(hi) <= target
        while (hi - lo > 1) {
            const qint64 mid = lo + (hi - lo) / 2;
            if (totalAfter(mid) <= target)
                hi = mid;
            else
                lo = mid;
        }
        steps = hi;
    }
    bool zeroRowSeen = false;
    for (int n = 1; n < count; ++n) {
        const TRow& r = rows[size_t(n - 1)];
        qint64 k = steps;
        // The step that would bring a price to zero stops at that row: the rows before it
        // take that step, it and the rows after it don't.
        if (!reachesTarget) {
            // Zero steps of 5, 3 and 3 make firstZero 3: the first row takes 3 steps, the second
            // and third take 2. This matches onPriceChange, which returns at the first row that
            // would reach zero.
            if (!r.Frozen && r.ZeroAt == firstZero)
                zeroRowSeen = true;
            if (!zeroRowSeen)
                k = firstZero;
        }
        if (!r.Frozen)
            goods.SetCells(7, n, FormatMoney(cur, priceAfter(r, k)));
        RecalcGoodsRow(goods, n, rule, rate, cur);
    }
    p.Changed = true;
    if (!reachesTarget)
        p.ZeroPrice = true;
    RefreshBuyTotals(goods, p);
}

// Starts from the snapshot's prices each time, so trying several rates in turn doesn't convert an
// already converted price. The trading step and the lowering come last because they need the
// converted prices and their total.
void RecalcBuyDemandVat(TGoodsCells& goods, TBuyPrices& p, const TDemandData& before, const TDemandData& after)
{
    const TCostFieldRule& rule = RuleOf(TCostField::seBuyCost);
    const QString& cur = p.Currency;
    const QString rate = p.RateText();
    for (int n = 1; n < goods.RowCount(); ++n) {
        // A row the snapshot doesn't hold keeps its price.
        if (n - 1 < after.Prices.size())
            goods.SetCells(7, n, FormatMoney(cur, after.Prices.at(n - 1)));
        RecalcGoodsRow(goods, n, rule, rate, cur);
    }
    RefreshVatAndCost(goods, p);

    if (p.BidderChoosesVat) {
        // Takes the chosen VAT out of a cost. Price 100, quantity 10 and a leader's rate of 20
        // cost 1200; a chosen rate of 25 gives k = 0.8, so 960 without VAT and a price of 96,
        // which costs 1200 again.
        const double k = p.Rate < 0 ? 1.0 : 100.0 / (p.Rate + 100.0);
        const QString leaderRate = QString::number(before.ActSalerLast);
        for (int n = 1; n < goods.RowCount(); ++n) {
            const double g =
                ReadTypedNumber(CalcCostWithAct(goods.Cells(7, n), goods.Cells(4, n), leaderRate, cur));
            const double x = RoundToCurrency(cur, g * k);
            const double q = ReadTypedNumber(goods.Cells(4, n));
            // A row without a quantity has no price per unit to derive: it keeps its own.
            if (q != 0)
                goods.SetCells(7, n, FormatMoney(cur, RoundToCurrency(cur, x / q)));
            RecalcGoodsRow(goods, n, rule, rate, cur);
        }
        // The conversion changed the cost column, and LowerToCurrentCost compares Cost with the
        // target.
        RefreshVatAndCost(goods, p);
        if (p.Trading)
            seBuyCostButtonClick(goods, p, true);
        LowerToCurrentCost(goods, p);
    } else if (p.Trading) {
        seBuyCostButtonClick(goods, p, true);
    }
}

TEditorCommit CommitBuyPrice(TGoodsCells& goods, TBuyPrices& p, int row, const QString& text)
{
    if (row < 1 || row >= goods.RowCount())
        return TEditorCommit::Unchanged;
    // Lets money text through the number check: "1 234,50" becomes "1234.50".
    QString t = text;
    t.replace(u',', u'.');
    t.remove(u' ');
    double price = 0;
    // An empty text, or a lone ".", is no price: the cell stays as it was.
    if (!TryStrToFloat(t, price))
        return TEditorCommit::Unchanged;
    // The comparison is with the current price, not the start price, so a lowered price can't be
    // typed back up. The same price again is taken.
    const double old = ReadTypedNumber(goods.Cells(7, row));
    if (price > old && p.PeriodType != 2)
        return TEditorCommit::Refused;
    goods.SetCells(7, row, FormatMoney(p.Currency, price));
    RecalcGoodsRow(goods, row, RuleOf(TCostField::seBuyCost), p.RateText(), p.Currency);
    p.Changed = true;
    RefreshBuyTotals(goods, p);
    return TEditorCommit::Taken;
}

// ---------------------------------------------------------------- the correction panels' editor

bool CommitCorrectionPrice(TGoodsCells& goods, TCostField field, int row, int col, const QString& text,
                           const QString& rate, const QString& currency)
{
    // Row 0 is not a goods row. Totals aren't refreshed here, so the caller has to fetch them with
    // PanelTotals.
    if (row < 1 || row >= goods.RowCount() || (col != 7 && col != 8))
        return false;
    goods.SetCells(col, row, FormatMoney(currency, ReadTypedNumber(text)));
    if (col == 7)
        RecalcGoodsRow(goods, row, RuleOf(field), rate, currency);
    return true;
}

// ---------------------------------------------------------------- the editors' keys

bool OpensPriceEditor(int key, Qt::KeyboardModifiers modifiers)
{
    // Tested before the modifier, so the keypad's Enter opens the editor although the keypad's
    // digits don't.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return true;
    return key >= Qt::Key_0 && key <= Qt::Key_9 && !(modifiers & Qt::KeypadModifier);
}

bool PriceEditorAccepts(QChar c)
{
    // 0x08 is the character Backspace sends; without it typed digits couldn't be deleted.
    return c == QChar(0x08) || (c >= u'0' && c <= u'9') || c == u'.';
}

} // namespace PriceStep
