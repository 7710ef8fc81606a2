#pragma once
// A page of sale-demand rows written on a demand list's grid with the selection kept; the
// rest of the lists' frame is common/ListLoad.
#include "client/common/ListLoad.h"
#include "client/demands/SaleDemandsList.h"
#include "platform/StringGrid.h"

#include <QList>

#include <optional>

namespace ListLoad {

// Writes a page of one or more demand rows on a list's grid under the list's filling flag:
// the marks sized to the page, each row's mark and texts (`TRow` has its texts by column in
// `Cells`), and the row of `selectedId` made current again, so that a reload keeps the
// selection wherever the demand now stands. `markOf(r, row)` gives the mark grid row r keeps,
// or nothing for a row left blank.
template <typename TRow, typename TMarkOf>
void WritePage(TStringGrid& grid, TRowMarks<TSaleDemandRow>& marks, bool& filling, const QList<TRow>& rows,
               int selectedId, TMarkOf markOf)
{
    const TFillScope scope(filling, grid);
    marks.Resize(int(rows.size()));
    grid.SetRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        const int r = i + 1;
        const TRow& row = rows.at(i);
        const std::optional<TSaleDemandRow> mark = markOf(r, row);
        if (!mark) {
            grid.ClearRow(r);
            grid.SetObjects(0, r, -1);
            marks.Reset(r);
            continue;
        }
        marks.Set(r, *mark);
        if (mark->iDemand == selectedId)
            grid.SetRow(r);
        grid.SetObjects(0, r, 0);
        for (size_t c = 0; c < row.Cells.size(); ++c)
            grid.SetCells(int(c), r, row.Cells[c]);
    }
}

// The row of a page that holds the demand (none for an id below 1), with the lot's volume from
// column 7; false when the page does not hold it.
inline bool RowOfDemand(const TStringGrid& grid, const TRowMarks<TSaleDemandRow>& marks, int demandId,
                        QString& lotVolume)
{
    for (int r = 1; r < grid.RowCount(); ++r)
        if (demandId > 0 && marks[r].iDemand == demandId) {
            lotVolume = grid.Cells(7, r);
            return true;
        }
    return false;
}

} // namespace ListLoad
