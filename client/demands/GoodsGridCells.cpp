/*
 * Passes the goods cell calls straight on to a string grid, which is held by reference and must
 * outlive this object.
 */
#include "client/demands/GoodsGridCells.h"

#include "platform/StringGrid.h"

int TGridGoodsCells::RowCount() const
{
    return FGrid.RowCount();
}

QString TGridGoodsCells::Cells(int ACol, int ARow) const
{
    return FGrid.Cells(ACol, ARow);
}

void TGridGoodsCells::SetCells(int ACol, int ARow, const QString& text)
{
    FGrid.SetCells(ACol, ARow, text);
}

int TGridGoodsCells::GoodId(int ARow) const
{
    return FGrid.Objects(0, ARow);
}
