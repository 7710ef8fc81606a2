#pragma once
// The deal report: one .xls sheet per deal, built from the three replies of the trading
// service (firms, traders, deal), written into a folder of the day under the user's
// documents folder.
//
// Building the sheet is a value-in, value-out function; only SaveDealReport and
// ExportDealInfo touch the disk. Rows and columns of the report are counted from 1, as the
// sheet's layout is drawn; the sheet value itself counts from 0 like the file.
#include "platform/xls/XlsWorkbook.h"

#include <QDate>
#include <QString>

// The sheet of one deal and the name of its file.
struct TDealReport {
    TXlsWorkbook Book;   // one sheet, named after the deal number
    QString FileName;    // without folder: the deal number cleaned for a file name, ".xls"
};

// The report's cell formats 1 to 8 (there is no 3); any other number gives the default.
TXlsCellFormat ReportCellFormat(int format);
// Gives the cell (row and column from 1) of the book's first sheet that report format;
// a cell without value becomes a formatted blank.
void SetReportCellFormat(TXlsWorkbook& book, int row, int col, int format);

// The sheet from the three replies, today's date and the session; dealId names the sheet
// and the file when the deal number leaves no name.
TDealReport BuildDealReport(const QString& firmsResponse, const QString& tradersResponse,
                            const QString& dealResponse, const QDate& today, int sessionId, int dealId);

// docDir, "/", today as year.day.month, "_Услуги по заготовке древесины".
QString DealReportFolder(const QString& docDir, const QDate& today);
// The deal number without \ / : * ? " < > | and control characters, ".xls"; the deal id
// when nothing is left.
QString DealReportFileName(const QString& dealNumber, int dealId);
// The deal number without [ ] : * ? / \ and control characters, cut to 31 characters; the
// deal id when nothing is left.
QString DealReportSheetName(const QString& dealNumber, int dealId);

// Writes the report into the day's folder (made with its parents when missing), replacing
// a file of the same name; returns the file's path. A folder that cannot be made or a file
// that cannot be saved raises Exception with the reason.
QString SaveDealReport(const TDealReport& report, const QString& docDir, const QDate& today);

// One deal's file: today from the clock, the folder under the user's documents folder.
// Returns the file's path (the caller opens it when the user asked for that); raises
// Exception as SaveDealReport.
QString ExportDealInfo(const QString& firmsResponse, const QString& tradersResponse, const QString& dealResponse,
                       int sessionId, int dealId);
