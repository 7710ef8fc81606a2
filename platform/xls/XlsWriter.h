#pragma once
// The .xls (BIFF8) writer: one "Workbook" stream in an OLE2 compound file (libgsf).
// It writes exactly what TXlsWorkbook holds: shared strings, numbers, formatted blanks,
// fonts, cell formats, merges, column widths, row heights and the page setup.
#include "platform/xls/XlsWorkbook.h"

#include <QByteArray>
#include <QString>

// Longest text of a cell; longer texts are cut (the spreadsheet programs refuse more).
inline constexpr int XlsMaxCellText = 32767;
// Highest row a row height may take, in points.
inline constexpr double XlsMaxRowHeightPt = 409.5;

// Writes the workbook to the file, replacing a file of that name. A workbook that cannot
// be written (no sheet, a bad sheet name, a cell outside the sheet) or a file that cannot be
// saved raises Exception with the reason.
void SaveXlsWorkbook(const TXlsWorkbook& book, const QString& fileName);

// The "Workbook" stream alone.
QByteArray BuildXlsWorkbookStream(const TXlsWorkbook& book);

// A sheet name the format accepts: 1 to 31 characters, none of []:*?/\ .
bool IsValidXlsSheetName(const QString& name);
