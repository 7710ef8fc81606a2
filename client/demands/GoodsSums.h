#pragma once
// The goods rows of an entry panel as texts by column and row (row 0 is the title row), so
// the price arithmetic and the totals can run on a grid or on a plain table alike.
#include <QList>
#include <QString>
#include <QStringList>

class TGoodsCells {
public:
    virtual ~TGoodsCells() = default;
    // Rows including the title row: goods rows are 1 .. RowCount() - 1.
    virtual int RowCount() const = 0;
    virtual QString Cells(int ACol, int ARow) const = 0;
    virtual void SetCells(int ACol, int ARow, const QString& text) = 0;
    // The object of column 0: the good's id.
    virtual int GoodId(int ARow) const = 0;
};

// Goods rows held as values (tests, snapshots).
class TGoodsTable : public TGoodsCells {
public:
    // Each row lists its cells from column 0; ids per row (-1 when not given).
    explicit TGoodsTable(QList<QStringList> rows = {}, QList<int> ids = {});
    int RowCount() const override { return int(FRows.size()) + 1; }
    QString Cells(int ACol, int ARow) const override;
    void SetCells(int ACol, int ARow, const QString& text) override;
    int GoodId(int ARow) const override { return FIds.value(ARow - 1, -1); }

private:
    QList<QStringList> FRows;
    QList<int> FIds;
};

// The total of a goods column: the price columns 6 and 7 add each row's price times its
// quantity (column 4) rounded to the currency, any other column its number. Cells are read
// as typed numbers (blanks removed, "," as ".", 0 when no number); the sum is not rounded.
double SumGoodsColumn(int ACol, const TGoodsCells& goods, const QString& currency);
