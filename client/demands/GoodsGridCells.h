#pragma once
// The goods rows of an entry panel's grid as the price arithmetic reads and writes them.
#include "client/demands/GoodsSums.h"

class TStringGrid;

// The goods of a string grid.
class TGridGoodsCells : public TGoodsCells {
public:
    explicit TGridGoodsCells(TStringGrid& grid) : FGrid(grid) {}
    int RowCount() const override;
    QString Cells(int ACol, int ARow) const override;
    void SetCells(int ACol, int ARow, const QString& text) override;
    int GoodId(int ARow) const override;

private:
    TStringGrid& FGrid;
};
