#pragma once
// Row heights fitted to wrapped text, measured with Qt's font metrics at 96 dots per inch
// (the resolution the column widths of the format are defined at).
#include "platform/xls/XlsWorkbook.h"

// Width in pixels of a column of that width (1/256 of a character of the default font).
int XlsColumnPixels(int width256);
// The column's width in the sheet (the format's default 8.43 characters when unset).
int XlsColumnWidth(const TXlsSheet& sheet, int col);

// Height in points that the text needs in a cell of that width and format, without factor.
double XlsTextHeightPt(const QString& text, const TXlsCellFormat& format, int widthPixels);

// Sets the height of each row from firstRow to lastRow to the tallest of its cells' texts
// (a merged cell measured over its merged columns), times factor. A row without text keeps
// the default height; a cell merged over several rows does not count, as its text spreads
// over them.
void FitXlsRowHeights(TXlsSheet& sheet, const QList<TXlsCellFormat>& formats, int firstRow, int lastRow,
                      double factor);
