/*
 * Fits row heights by laying out each cell's text in Qt at 96 dpi. FitXlsRowHeights walks the
 * cells of a row, adds up their column widths in pixels and has XlsTextHeightPt measure the text
 * in that width. The tallest result goes into the sheet's RowHeights, so widths, merges and texts
 * must be in place before the call.
 */
#include "platform/xls/XlsRowHeights.h"

#include "platform/xls/XlsWriter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>

#include <cmath>

namespace {

// Widest digit of the default font (Arial 10) at 96 dpi, the unit of column widths.
constexpr double DigitPixels = 7;
constexpr int DefaultColumnWidth = 2340;   // 8.43 characters
// Grid line and the inner margins of a cell.
constexpr int CellPaddingPixels = 3;

const QImage& Device96()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        // 3780 dots per metre * 0.0254 is about 96 dots per inch.
        i.setDotsPerMeterX(3780);
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return image;
}

} // namespace

int XlsColumnPixels(int width256)
{
    // The default width 2340 gives 2340 / 256 * 7 = 63.98, rounded to 64 pixels.
    return int(std::floor(width256 / 256.0 * DigitPixels + 0.5));
}

int XlsColumnWidth(const TXlsSheet& sheet, int col)
{
    return sheet.ColumnWidths.value(col, DefaultColumnWidth);
}

double XlsTextHeightPt(const QString& text, const TXlsCellFormat& format, int widthPixels)
{
    QFont font(format.Font.Name);
    font.setPointSizeF(format.Font.SizePt);
    font.setBold(format.Font.Bold);
    const QFontMetricsF fm(font, &Device96());
    const qreal width = qMax(1, widthPixels - CellPaddingPixels);
    const int flags = format.Wrap ? Qt::TextWordWrap : 0;
    // The huge height leaves only the width to break lines; an empty text is measured as a space
    // and gets one line.
    const QRectF box = fm.boundingRect(QRectF(0, 0, width, 1e7), flags, text.isEmpty() ? QStringLiteral(" ") : text);
    const qreal pixels = qMax(box.height(), fm.height());
    return pixels * 72.0 / 96.0;
}

void FitXlsRowHeights(TXlsSheet& sheet, const QList<TXlsCellFormat>& formats, int firstRow, int lastRow,
                      double factor)
{
    firstRow = qMax(0, firstRow);
    lastRow = qMin(lastRow, TXlsSheet::MaxRows - 1);
    for (int row = firstRow; row <= lastRow; ++row) {
        double tallest = 0;
        auto it = sheet.Cells.lowerBound(TXlsSheet::Key(row, 0));
        // Keys are in row-major order, so the row ends before key (row + 1) * 256.
        for (; it != sheet.Cells.end() && it.key() < (row + 1) * TXlsSheet::MaxCols; ++it) {
            const TXlsCell& cell = it.value();
            QString text;
            if (cell.Kind == TXlsCellKind::Text)
                text = cell.Text.left(XlsMaxCellText);
            else if (cell.Kind == TXlsCellKind::Number)
                text = QString::number(cell.Number);
            if (text.isEmpty())
                continue;
            const int col = it.key() % TXlsSheet::MaxCols;
            int firstCol = col, lastCol = col;
            if (const TXlsRange* m = sheet.MergeAt(row, col)) {
                // A merge counts once, at its first column, and only when it lies within one row.
                if (m->FirstRow != m->LastRow || m->FirstCol != col)
                    continue;
                lastCol = m->LastCol;
            }
            int pixels = 0;
            for (int c = firstCol; c <= lastCol; ++c)
                pixels += XlsColumnPixels(XlsColumnWidth(sheet, c));
            const TXlsCellFormat format =
                cell.Format >= 0 && cell.Format < formats.size() ? formats.at(cell.Format) : TXlsCellFormat();
            tallest = qMax(tallest, XlsTextHeightPt(text, format, pixels));
        }
        // Without a measured text an existing RowHeights entry stays as it was.
        if (tallest > 0)
            sheet.RowHeights.insert(row, qMin(tallest * factor, XlsMaxRowHeightPt));
    }
}
