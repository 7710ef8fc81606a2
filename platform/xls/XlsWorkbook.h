#pragma once
// A workbook as a plain value: what the .xls writer puts into the file and nothing more.
// Rows and columns count from 0, as in the file.
#include <QList>
#include <QMap>
#include <QString>

enum class TXlsHAlign { General, Left, Center, Right };
enum class TXlsVAlign { Top, Center, Bottom };

struct TXlsFont {
    QString Name = QStringLiteral("Arial");
    double SizePt = 10;
    bool Bold = false;

    bool operator==(const TXlsFont&) const = default;
};

// One cell format. A border side is a thin line or nothing; colours are the defaults.
struct TXlsCellFormat {
    TXlsFont Font;
    bool BorderLeft = false;
    bool BorderTop = false;
    bool BorderRight = false;
    bool BorderBottom = false;
    TXlsHAlign HAlign = TXlsHAlign::General;
    TXlsVAlign VAlign = TXlsVAlign::Bottom;
    bool Wrap = false;
    // Number format code ("dd.mm.yyyy" for a date); empty is General.
    QString NumberFormat;

    void SetAllBorders(bool on) { BorderLeft = BorderTop = BorderRight = BorderBottom = on; }
    bool operator==(const TXlsCellFormat&) const = default;
};

enum class TXlsCellKind { Blank, Text, Number };

// A cell's value and its format (an index into TXlsWorkbook::Formats, -1 for the default).
// A date is a Number (days since 30 December 1899) whose format has a date code.
struct TXlsCell {
    TXlsCellKind Kind = TXlsCellKind::Blank;
    QString Text;
    double Number = 0;
    int Format = -1;
};

struct TXlsRange {
    int FirstRow = 0;
    int FirstCol = 0;
    int LastRow = 0;
    int LastCol = 0;

    bool operator==(const TXlsRange&) const = default;
};

struct TXlsPageSetup {
    bool Landscape = false;
    // Paper size, scale and orientation are marked valid (printers take them).
    bool SettingsValid = true;
    int ScalePercent = 100;
    int PaperSize = 9;   // A4
    // Inches.
    double MarginLeft = 0.75;
    double MarginTop = 1;
    double MarginRight = 0.75;
    double MarginBottom = 1;
    double MarginHeader = 0.5;
    double MarginFooter = 0.5;
};

// Cells are keyed by row * 256 + column, so iteration runs in row-major order.
struct TXlsSheet {
    QString Name;
    QMap<int, TXlsCell> Cells;
    QList<TXlsRange> Merges;
    QMap<int, int> ColumnWidths;   // column → width in 1/256 of a character
    QMap<int, double> RowHeights;  // row → height in points
    TXlsPageSetup Page;

    static constexpr int MaxRows = 65536;
    static constexpr int MaxCols = 256;
    // A cell outside the sheet gets key -1, which the writer refuses.
    static int Key(int row, int col)
    {
        return row >= 0 && row < MaxRows && col >= 0 && col < MaxCols ? row * MaxCols + col : -1;
    }

    TXlsCell& Cell(int row, int col) { return Cells[Key(row, col)]; }
    const TXlsCell* FindCell(int row, int col) const;
    void SetText(int row, int col, const QString& text, int format = -1);
    void SetNumber(int row, int col, double value, int format = -1);
    // Keeps the value, sets the format (a missing cell becomes a formatted blank).
    void SetFormat(int row, int col, int format) { Cell(row, col).Format = format; }
    void Merge(int firstRow, int firstCol, int lastRow, int lastCol) { Merges.append({firstRow, firstCol, lastRow, lastCol}); }
    // The merged range that holds the cell, or nullptr.
    const TXlsRange* MergeAt(int row, int col) const;
};

struct TXlsWorkbook {
    QList<TXlsCellFormat> Formats;
    QList<TXlsSheet> Sheets;

    // Index of an equal format, added when missing.
    int AddFormat(const TXlsCellFormat& format);
    // The format of the index; the default format for -1 or an index out of range.
    TXlsCellFormat FormatOf(int index) const;
};
