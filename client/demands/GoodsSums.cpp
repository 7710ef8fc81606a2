/*
 * Keeps goods rows in memory behind the same interface as a grid and totals a column of either.
 * Row 0 is the title row, so goods row n is list entry n - 1.
 */
#include "client/demands/GoodsSums.h"

#include "client/common/UMisc.h"

TGoodsTable::TGoodsTable(QList<QStringList> rows, QList<int> ids) : FRows(std::move(rows)), FIds(std::move(ids)) {}

QString TGoodsTable::Cells(int ACol, int ARow) const
{
    if (ARow < 1 || ARow > FRows.size())
        return {};
    return FRows.at(ARow - 1).value(ACol);
}

void TGoodsTable::SetCells(int ACol, int ARow, const QString& text)
{
    if (ARow < 1 || ARow > FRows.size() || ACol < 0)
        return;
    QStringList& row = FRows[ARow - 1];
    // A short row is filled up with empty cells until the column exists.
    while (row.size() <= ACol)
        row.append(QString());
    row[ACol] = text;
}

double SumGoodsColumn(int ACol, const TGoodsCells& goods, const QString& currency)
{
    double sum = 0;
    for (int n = 1; n < goods.RowCount(); ++n) {
        const double v = ReadTypedNumber(goods.Cells(ACol, n));
        // Each row is rounded before it is added, so the total matches the sum of the rounded row
        // amounts.
        if (ACol == 6 || ACol == 7)
            sum += RoundToCurrency(currency, v * ReadTypedNumber(goods.Cells(4, n)));
        else
            sum += v;
    }
    return sum;
}
