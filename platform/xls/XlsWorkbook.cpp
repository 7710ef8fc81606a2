/*
 * Fills and searches the plain workbook value: cells by their packed key, merges and formats by a
 * linear scan.
 */
#include "platform/xls/XlsWorkbook.h"

const TXlsCell* TXlsSheet::FindCell(int row, int col) const
{
    const auto it = Cells.constFind(Key(row, col));
    // The pointer leads into the map, so don't keep it while Cells changes.
    return it == Cells.constEnd() ? nullptr : &it.value();
}

void TXlsSheet::SetText(int row, int col, const QString& text, int format)
{
    TXlsCell& cell = Cell(row, col);
    cell.Kind = TXlsCellKind::Text;
    cell.Text = text;
    // A reused cell must not keep the value of its former kind.
    cell.Number = 0;
    cell.Format = format;
}

void TXlsSheet::SetNumber(int row, int col, double value, int format)
{
    TXlsCell& cell = Cell(row, col);
    cell.Kind = TXlsCellKind::Number;
    cell.Text.clear();
    cell.Number = value;
    cell.Format = format;
}

const TXlsRange* TXlsSheet::MergeAt(int row, int col) const
{
    // Where ranges overlap, the one added first wins.
    for (const TXlsRange& m : Merges)
        if (row >= m.FirstRow && row <= m.LastRow && col >= m.FirstCol && col <= m.LastCol)
            return &m;
    return nullptr;
}

int TXlsWorkbook::AddFormat(const TXlsCellFormat& format)
{
    const qsizetype i = Formats.indexOf(format);
    if (i >= 0)
        return int(i);
    // Formats are only appended here, so indexes handed out earlier stay valid.
    Formats.append(format);
    return int(Formats.size() - 1);
}

TXlsCellFormat TXlsWorkbook::FormatOf(int index) const
{
    return index >= 0 && index < Formats.size() ? Formats.at(index) : TXlsCellFormat();
}
