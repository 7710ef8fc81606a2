// gsf pulls in GLib headers, which must come before Qt's keyword macros.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>

#include "platform/xls/XlsWriter.h"

#include "platform/Exception.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <cmath>
#include <cstring>

namespace {

// Record types.
enum : quint16 {
    rtEOF = 0x000A,
    rtDATEMODE = 0x0022,
    rtLEFTMARGIN = 0x0026,
    rtRIGHTMARGIN = 0x0027,
    rtTOPMARGIN = 0x0028,
    rtBOTTOMMARGIN = 0x0029,
    rtFONT = 0x0031,
    rtWINDOW1 = 0x003D,
    rtCONTINUE = 0x003C,
    rtCODEPAGE = 0x0042,
    rtCOLINFO = 0x007D,
    rtWSBOOL = 0x0081,
    rtBOUNDSHEET = 0x0085,
    rtSETUP = 0x00A1,
    rtXF = 0x00E0,
    rtMERGEDCELLS = 0x00E5,
    rtSST = 0x00FC,
    rtLABELSST = 0x00FD,
    rtDIMENSIONS = 0x0200,
    rtBLANK = 0x0201,
    rtNUMBER = 0x0203,
    rtROW = 0x0208,
    rtDEFAULTROWHEIGHT = 0x0225,
    rtWINDOW2 = 0x023E,
    rtSTYLE = 0x0293,
    rtBOF = 0x0809,
    rtFORMAT = 0x041E,
};

// Limit for a record's data without its four-byte head. Only the string table can outgrow it, and
// it splits itself into CONTINUE records.
constexpr int MaxRecordData = 8224;
constexpr int StyleXfCount = 15;    // the spreadsheet programs expect the 15 built-in style formats
// Formats are addressed by their position in the file: styles take 0 to 14, the default cell
// format 15, the workbook's own 16 and up. TBuiltFormats::Write must emit them in this order.
constexpr int DefaultCellXf = 15;
constexpr int FirstOwnXf = 16;
constexpr int FirstCustomNumberFormat = 164;
// 2 + 1026 * 8 = 8210 bytes, which stays within MaxRecordData.
constexpr int MaxMergesPerRecord = 1026;
// Streams below this size land in the compound file's small-block area, which some
// spreadsheet programs do not read for the workbook.
constexpr int MinStreamSize = 4096;

// Collects a record's data in little-endian order whatever the host's byte order, since every
// wider value is split down to U8.
class TBytes {
public:
    void U8(quint8 v) { FData.append(char(v)); }
    void U16(quint16 v)
    {
        U8(quint8(v & 0xFF));
        U8(quint8(v >> 8));
    }
    void U32(quint32 v)
    {
        U16(quint16(v & 0xFFFF));
        U16(quint16(v >> 16));
    }
    void F64(double v)
    {
        quint64 bits;
        // memcpy reads the bits of the double without breaking the aliasing rules.
        std::memcpy(&bits, &v, sizeof bits);
        U32(quint32(bits & 0xFFFFFFFFu));
        U32(quint32(bits >> 32));
    }
    void Utf16(QStringView text)
    {
        for (QChar c : text)
            U16(c.unicode());
    }
    // Uncompressed (UTF-16) strings: 8-bit or 16-bit character count, flags 1, characters.
    void ShortString(QStringView text)
    {
        // The count has one byte, so callers keep the text to 255 characters; with 256 it would
        // wrap to 0 and the characters would be read as the next fields.
        U8(quint8(text.size()));
        U8(1);
        Utf16(text);
    }
    void LongString(QStringView text)
    {
        U16(quint16(text.size()));
        U8(1);
        Utf16(text);
    }
    int Size() const { return int(FData.size()); }
    QByteArray& Data() { return FData; }

private:
    QByteArray FData;
};

// Appends type, length and data. The length field has 16 bits, and callers keep the data within
// MaxRecordData.
void Record(QByteArray& out, quint16 type, const QByteArray& data)
{
    TBytes head;
    head.U16(type);
    head.U16(quint16(data.size()));
    out.append(head.Data());
    out.append(data);
}

void Record(QByteArray& out, quint16 type, TBytes& data)
{
    Record(out, type, data.Data());
}

// Opens a substream: 0x0005 for the workbook globals, 0x0010 for a sheet. Each one is closed by an
// EOF record.
void Bof(QByteArray& out, quint16 substream)
{
    TBytes d;
    d.U16(0x0600);   // BIFF8
    d.U16(substream);
    d.U16(0x0DBB);   // build
    d.U16(0x07CC);   // year
    d.U32(0);
    d.U32(0x00000006);
    Record(out, rtBOF, d);
}

// A text cut to the cell limit without splitting a surrogate pair.
QString CellText(const QString& text)
{
    if (text.size() <= XlsMaxCellText)
        return text;
    qsizetype n = XlsMaxCellText;
    // If the last kept unit is the first half of a pair, its second half is being cut off, so both
    // go.
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

// The shared string table: unique texts in the order of first use.
struct TSharedStrings {
    QList<QString> Texts;
    QHash<QString, quint32> Index;
    // Counts every use, repeats included, while Texts holds each text once; the table's head
    // states both numbers.
    quint32 Total = 0;

    // Returns the index that the cell record stores in place of the text. Adding "a", "b", "a"
    // gives 0, 1, 0 with Total 3 and two entries in Texts.
    quint32 Add(const QString& text)
    {
        ++Total;
        const auto it = Index.constFind(text);
        if (it != Index.constEnd())
            return it.value();
        const quint32 i = quint32(Texts.size());
        Texts.append(text);
        Index.insert(text, i);
        return i;
    }

    // SST and its CONTINUE records. A string's header never splits; where its characters
    // go on in a CONTINUE, that record starts with the flags byte again. Surrogate pairs
    // stay in one record.
    void Write(QByteArray& out) const
    {
        quint16 type = rtSST;
        TBytes rec;
        // Writes the collected bytes and starts an empty record. Only the first one is an SST, all
        // later ones are CONTINUE.
        auto flush = [&] {
            Record(out, type, rec);
            rec = TBytes();
            type = rtCONTINUE;
        };
        rec.U32(Total);
        rec.U32(quint32(Texts.size()));
        for (const QString& s : Texts) {
            // Room is needed for the 3-byte header and, unless the text is empty, two UTF-16
            // units. So a header is never left at a record's end without characters, even if these
            // begin with a surrogate pair.
            if (rec.Size() + 3 + (s.isEmpty() ? 0 : 4) > MaxRecordData)
                flush();
            rec.U16(quint16(s.size()));
            rec.U8(1);
            qsizetype pos = 0;
            while (pos < s.size()) {
                qsizetype room = (MaxRecordData - rec.Size()) / 2;
                // One unit of room could not take a surrogate pair. A fresh record has (8224 - 1)
                // / 2 = 4111 units after its flags byte.
                if (room < 2) {
                    flush();
                    rec.U8(1);
                    room = (MaxRecordData - 1) / 2;
                }
                qsizetype n = qMin(room, s.size() - pos);
                // When text remains after this piece, n equals room and is at least 2, so giving
                // one unit back still leaves progress and the loop ends.
                if (pos + n < s.size() && s.at(pos + n - 1).isHighSurrogate())
                    --n;
                rec.Utf16(QStringView(s).mid(pos, n));
                pos += n;
            }
        }
        // Writes the last record. For a workbook without texts it is the only one and holds just
        // the two zero counts.
        flush();
    }
};

// Fonts 0 to 3 are the default font; the format skips index 4, so own fonts start at 5.
struct TFontTable {
    // Own fonts without duplicates; position i in this list is font index i + 5 in the file.
    QList<TXlsFont> Fonts;

    int IndexOf(const TXlsFont& font)
    {
        // The default font is not looked for among the four base fonts: a format that uses it gets
        // an entry here like any other.
        qsizetype i = Fonts.indexOf(font);
        if (i < 0) {
            Fonts.append(font);
            i = Fonts.size() - 1;
        }
        return int(i) + 5;
    }

    static void WriteFont(QByteArray& out, const TXlsFont& f)
    {
        TBytes d;
        // The height is in twentieths of a point, so 10 points become 200; the bounds keep it
        // between 1 and 409.55 points.
        d.U16(quint16(qBound(20, int(std::lround(f.SizePt * 20)), 8191)));
        d.U16(f.Bold ? 0x0001 : 0);   // bold also as a flag (readers look at either); not italic
        d.U16(0x7FFF);   // default colour
        d.U16(f.Bold ? 700 : 400);
        d.U16(0);        // no super/subscript
        d.U8(0);         // not underlined
        d.U8(f.Name.compare(u"Arial", Qt::CaseInsensitive) == 0 ? 2 : 1);   // swiss / roman
        d.U8(0xCC);      // Cyrillic character set
        d.U8(0);
        d.ShortString(QStringView(f.Name).left(255));
        Record(out, rtFONT, d);
    }

    void Write(QByteArray& out) const
    {
        // The four base fonts must come first, as IndexOf counts on them and the built-in formats
        // refer to font 0.
        const TXlsFont base;
        for (int i = 0; i < 4; ++i)
            WriteFont(out, base);
        for (const TXlsFont& f : Fonts)
            WriteFont(out, f);
    }
};

// The codes are those of the file, kept apart from the enum's order. The return after the switch
// serves only a value outside the enum.
quint8 HAlignCode(TXlsHAlign a)
{
    switch (a) {
    case TXlsHAlign::General: return 0;
    case TXlsHAlign::Left: return 1;
    case TXlsHAlign::Center: return 2;
    case TXlsHAlign::Right: return 3;
    }
    return 0;
}

quint8 VAlignCode(TXlsVAlign a)
{
    switch (a) {
    case TXlsVAlign::Top: return 0;
    case TXlsVAlign::Center: return 1;
    case TXlsVAlign::Bottom: return 2;
    }
    return 2;
}

// Writes one format record. The alignment and border1 arrive already packed; border2 gets its
// automatic colours here.
void WriteXf(QByteArray& out, int font, int numberFormat, bool style, quint8 align, quint8 used, quint32 border1,
             quint32 border2)
{
    TBytes d;
    d.U16(quint16(font));
    d.U16(quint16(numberFormat));
    // locked; a style format has no parent (0xFFF), a cell format has the Normal style (0)
    d.U16(style ? quint16(0xFFF5) : quint16(0x0001));
    d.U8(align);
    d.U8(0);   // no rotation
    d.U8(0);   // no indent, no shrink
    d.U8(used);
    d.U32(border1);
    // Each colour index takes 7 bits, so the second one starts at bit 7.
    d.U32(border2 | (0x40u << 0) | (0x40u << 7));   // automatic border colours top and bottom
    d.U16(quint16(64 | (65 << 7)));                 // no fill: automatic pattern colours
    Record(out, rtXF, d);
}

// Resolves the workbook's formats to font and number format indexes before anything is written.
// XfFont and XfNumberFormat run parallel to the list given to the constructor, so Write must be
// given that same list.
struct TBuiltFormats {
    TFontTable Fonts;
    QList<QString> NumberFormats;   // custom codes from 164
    QList<int> XfFont, XfNumberFormat;

    explicit TBuiltFormats(const QList<TXlsCellFormat>& formats)
    {
        for (const TXlsCellFormat& f : formats) {
            XfFont.append(Fonts.IndexOf(f.Font));
            // 0 is General. Distinct codes are numbered by first use: the first gets 164, the next
            // 165, and a repeated code shares its number.
            int nf = 0;
            if (!f.NumberFormat.isEmpty()) {
                qsizetype i = NumberFormats.indexOf(f.NumberFormat);
                if (i < 0) {
                    NumberFormats.append(f.NumberFormat);
                    i = NumberFormats.size() - 1;
                }
                nf = FirstCustomNumberFormat + int(i);
            }
            XfNumberFormat.append(nf);
        }
    }

    void Write(QByteArray& out, const QList<TXlsCellFormat>& formats) const
    {
        // Fonts and number formats go before the formats that refer to them by index.
        Fonts.Write(out);
        for (qsizetype i = 0; i < NumberFormats.size(); ++i) {
            TBytes d;
            d.U16(quint16(FirstCustomNumberFormat + i));
            d.LongString(QStringView(NumberFormats.at(i)).left(255));
            Record(out, rtFORMAT, d);
        }
        // Alignment 0x20 is bottom (2 << 4) with general horizontal alignment, the same as a
        // default TXlsCellFormat.
        for (int i = 0; i < StyleXfCount; ++i)
            WriteXf(out, 0, 0, true, 0x20, 0, 0, 0);
        WriteXf(out, 0, 0, false, 0x20, 0, 0, 0);
        for (qsizetype i = 0; i < formats.size(); ++i) {
            const TXlsCellFormat& f = formats.at(i);
            // Horizontal code in the low bits, wrap at 0x08, vertical code from bit 4: centred
            // both ways and wrapped gives 2 | 0x08 | 0x10 = 0x1A.
            const quint8 align = quint8(HAlignCode(f.HAlign) | (f.Wrap ? 0x08 : 0) | (VAlignCode(f.VAlign) << 4));
            const quint32 thin = 1;
            // Each side has 4 bits for its line style, in the order left, right, top, bottom; all
            // four borders give 0x1111 in the low half.
            const quint32 border1 = (f.BorderLeft ? thin : 0) | (f.BorderRight ? thin << 4 : 0) |
                                    (f.BorderTop ? thin << 8 : 0) | (f.BorderBottom ? thin << 12 : 0) |
                                    (0x40u << 16) | (0x40u << 23);   // automatic left and right colours
            WriteXf(out, XfFont.at(i), XfNumberFormat.at(i), false, align, 0xFC, border1, 0);
        }
        // The Normal style, on style format 0.
        TBytes d;
        d.U16(0x8000);
        d.U8(0);
        d.U8(0xFF);
        Record(out, rtSTYLE, d);
    }
};

// Workbook format 0 becomes 16, format 3 becomes 19. -1 or an index out of range falls back to 15,
// so a cell never refers to a format that is not in the file.
int XfOf(int format, qsizetype formatCount)
{
    return format >= 0 && format < formatCount ? FirstOwnXf + format : DefaultCellXf;
}

void CheckRange(const TXlsRange& r, const QString& sheet)
{
    // Both ends belong to the range, so a single cell passes. With first <= last checked, testing
    // the first against 0 and the last against the limit covers all four numbers.
    if (r.FirstRow < 0 || r.FirstCol < 0 || r.FirstRow > r.LastRow || r.FirstCol > r.LastCol ||
        r.LastRow >= TXlsSheet::MaxRows || r.LastCol >= TXlsSheet::MaxCols)
        throw Exception(QStringLiteral("Неверная область объединения ячеек на листе \"%1\"").arg(sheet));
}

// Builds a sheet's complete substream and, on the way, adds its texts to sst. The globals, which
// hold the string table, can therefore be finished only after all sheets. Throws when a column,
// row, cell or merge lies outside the sheet.
QByteArray BuildSheet(const TXlsSheet& sheet, bool first, qsizetype formatCount, TSharedStrings& sst)
{
    QByteArray out;
    Bof(out, 0x0010);

    TBytes drh;
    drh.U16(0);
    // 255 twentieths are 12.75 points; rows without a height of their own repeat this value in
    // their row record.
    drh.U16(255);
    Record(out, rtDEFAULTROWHEIGHT, drh);

    TBytes wsbool;
    wsbool.U16(0x04C1);   // automatic page breaks and outline symbols shown; no fit-to-page
    Record(out, rtWSBOOL, wsbool);

    const TXlsPageSetup& p = sheet.Page;
    // Record types and values are paired by position, so both arrays must keep the same order.
    const quint16 margins[] = {rtLEFTMARGIN, rtRIGHTMARGIN, rtTOPMARGIN, rtBOTTOMMARGIN};
    const double values[] = {p.MarginLeft, p.MarginRight, p.MarginTop, p.MarginBottom};
    for (int i = 0; i < 4; ++i) {
        TBytes m;
        m.F64(qMax(0.0, values[i]));
        Record(out, margins[i], m);
    }
    TBytes setup;
    setup.U16(quint16(qMax(0, p.PaperSize)));
    setup.U16(quint16(qBound(10, p.ScalePercent, 400)));
    setup.U16(1);   // first page number
    setup.U16(1);   // fit width, height (unused without fit-to-page)
    setup.U16(1);
    // bit 1 portrait; bit 2 "paper size, scale and orientation not valid"; bit 6 "orientation not valid"
    setup.U16(quint16((p.Landscape ? 0 : 0x02) | (p.SettingsValid ? 0 : 0x44)));
    setup.U16(600);
    setup.U16(600);
    setup.F64(qMax(0.0, p.MarginHeader));
    setup.F64(qMax(0.0, p.MarginFooter));
    setup.U16(1);
    Record(out, rtSETUP, setup);

    for (auto it = sheet.ColumnWidths.constBegin(); it != sheet.ColumnWidths.constEnd(); ++it) {
        if (it.key() < 0 || it.key() >= TXlsSheet::MaxCols)
            throw Exception(QStringLiteral("Неверный номер столбца на листе \"%1\"").arg(sheet.Name));
        TBytes c;
        // First and last column of the record are the same: every column with a set width gets its
        // own record.
        c.U16(quint16(it.key()));
        c.U16(quint16(it.key()));
        c.U16(quint16(qBound(0, it.value(), 65535)));
        c.U16(DefaultCellXf);
        c.U16(0x0002);   // width set by the user
        c.U16(0);
        Record(out, rtCOLINFO, c);
    }

    // Extent of the used cells and rows.
    int minRow = -1, maxRow = -1, minCol = -1, maxCol = -1;
    // Grows the extent to take in a cell; -1 means that none has been seen yet.
    auto widen = [&](int r, int c) {
        if (minRow < 0 || r < minRow)
            minRow = r;
        if (r > maxRow)
            maxRow = r;
        if (minCol < 0 || c < minCol)
            minCol = c;
        if (c > maxCol)
            maxCol = c;
    };
    for (auto it = sheet.Cells.constBegin(); it != sheet.Cells.constEnd(); ++it) {
        // TXlsSheet::Key gives -1 for an address outside the sheet, so a value set there ends up
        // here as an exception.
        if (it.key() < 0 || it.key() >= TXlsSheet::MaxRows * TXlsSheet::MaxCols)
            throw Exception(QStringLiteral("Неверный адрес ячейки на листе \"%1\"").arg(sheet.Name));
        widen(it.key() / TXlsSheet::MaxCols, it.key() % TXlsSheet::MaxCols);
    }
    TBytes dim;
    // The ends are exclusive. A lone cell at row 2, column 3 gives rows 2 to 3 and columns 3 to 4;
    // a sheet without cells gives zeros throughout, as -1 + 1 is 0.
    dim.U32(quint32(qMax(0, minRow)));
    dim.U32(quint32(maxRow + 1));
    dim.U16(quint16(qMax(0, minCol)));
    dim.U16(quint16(maxCol + 1));
    dim.U16(0);
    Record(out, rtDIMENSIONS, dim);

    // Row records: every row that has cells or a height of its own.
    QMap<int, std::pair<int, int>> rows;   // row → first column, last column + 1
    for (auto it = sheet.Cells.constBegin(); it != sheet.Cells.constEnd(); ++it) {
        const int r = it.key() / TXlsSheet::MaxCols, c = it.key() % TXlsSheet::MaxCols;
        // The cells of a row come in ascending columns, so the first one sets the start and each
        // later one simply moves the end.
        auto rit = rows.find(r);
        if (rit == rows.end())
            rows.insert(r, {c, c + 1});
        else
            rit->second = c + 1;
    }
    for (auto it = sheet.RowHeights.constBegin(); it != sheet.RowHeights.constEnd(); ++it) {
        if (it.key() < 0 || it.key() >= TXlsSheet::MaxRows)
            throw Exception(QStringLiteral("Неверный номер строки на листе \"%1\"").arg(sheet.Name));
        // A row with a height but no cells gets an empty column span; a row with cells keeps the
        // span found above.
        if (!rows.contains(it.key()))
            rows.insert(it.key(), {0, 0});
    }
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        const auto h = sheet.RowHeights.constFind(it.key());
        const bool own = h != sheet.RowHeights.constEnd();
        TBytes r;
        r.U16(quint16(it.key()));
        r.U16(quint16(it->first));
        r.U16(quint16(it->second));
        // Points become twentieths: 15 points are written as 300. A height outside 0 to
        // XlsMaxRowHeightPt is cut to that range first.
        r.U16(own ? quint16(std::lround(qBound(0.0, h.value(), XlsMaxRowHeightPt) * 20)) : quint16(255));
        r.U16(0);
        r.U16(0);
        r.U16(own ? 0x0140 : 0x0100);   // 0x40: the height is the row's own
        r.U16(DefaultCellXf);
        Record(out, rtROW, r);
    }

    for (auto it = sheet.Cells.constBegin(); it != sheet.Cells.constEnd(); ++it) {
        const TXlsCell& cell = it.value();
        TBytes d;
        // Row, column and format open all three kinds of cell record; what follows depends on the
        // value.
        d.U16(quint16(it.key() / TXlsSheet::MaxCols));
        d.U16(quint16(it.key() % TXlsSheet::MaxCols));
        d.U16(quint16(XfOf(cell.Format, formatCount)));
        // An empty text and a number that is infinite or NaN are written as blanks, so the cell
        // still shows its format, such as its borders.
        if (cell.Kind == TXlsCellKind::Text && !cell.Text.isEmpty()) {
            d.U32(sst.Add(CellText(cell.Text)));
            Record(out, rtLABELSST, d);
        } else if (cell.Kind == TXlsCellKind::Number && std::isfinite(cell.Number)) {
            d.F64(cell.Number);
            Record(out, rtNUMBER, d);
        } else {
            Record(out, rtBLANK, d);
        }
    }

    TBytes w2;
    w2.U16(first ? 0x06B6 : 0x00B6);   // grid, headings, zeros, outline; the first sheet selected and shown
    w2.U16(0);
    w2.U16(0);
    w2.U16(64);
    w2.U16(0);
    w2.U16(0);
    w2.U16(0);
    w2.U32(0);
    Record(out, rtWINDOW2, w2);

    // All ranges are checked before the first merge record is built.
    for (const TXlsRange& m : sheet.Merges)
        CheckRange(m, sheet.Name);
    // 2000 merges make two records, of 1026 and 974 ranges; without merges there is no record at
    // all.
    for (qsizetype start = 0; start < sheet.Merges.size(); start += MaxMergesPerRecord) {
        const qsizetype n = qMin<qsizetype>(MaxMergesPerRecord, sheet.Merges.size() - start);
        TBytes d;
        d.U16(quint16(n));
        for (qsizetype i = start; i < start + n; ++i) {
            const TXlsRange& m = sheet.Merges.at(i);
            d.U16(quint16(m.FirstRow));
            d.U16(quint16(m.LastRow));
            d.U16(quint16(m.FirstCol));
            d.U16(quint16(m.LastCol));
        }
        Record(out, rtMERGEDCELLS, d);
    }

    Record(out, rtEOF, QByteArray());
    return out;
}

// Builds the substream that comes first in the file: settings, formats, the sheet list and the
// shared strings. It runs twice for a workbook and has to give the same size both times, whatever
// the offsets.
QByteArray BuildGlobals(const TXlsWorkbook& book, const TBuiltFormats& formats, const TSharedStrings& sst,
                        const QList<quint32>& sheetOffsets)
{
    QByteArray out;
    Bof(out, 0x0005);
    TBytes cp;
    cp.U16(1200);   // UTF-16
    Record(out, rtCODEPAGE, cp);
    TBytes w1;
    w1.U16(0x0168);
    w1.U16(0x001E);
    w1.U16(0x3A5C);
    w1.U16(0x2328);
    w1.U16(0x0038);   // horizontal and vertical scroll bars, sheet tabs
    w1.U16(0);
    w1.U16(0);
    w1.U16(1);
    w1.U16(0x0258);
    Record(out, rtWINDOW1, w1);
    TBytes dm;
    dm.U16(0);   // dates count from 1900
    Record(out, rtDATEMODE, dm);
    formats.Write(out, book.Formats);
    for (qsizetype i = 0; i < book.Sheets.size(); ++i) {
        TBytes d;
        // The offset counts from the start of the stream to the sheet's BOF. It takes four bytes
        // even when it is 0, which keeps the size independent of its value.
        d.U32(sheetOffsets.value(i));
        d.U8(0);   // visible
        d.U8(0);   // worksheet
        d.ShortString(book.Sheets.at(i).Name);
        Record(out, rtBOUNDSHEET, d);
    }
    sst.Write(out);
    Record(out, rtEOF, QByteArray());
    return out;
}

void CheckSheets(const TXlsWorkbook& book)
{
    if (book.Sheets.isEmpty())
        throw Exception(QStringLiteral("В книге нет ни одного листа"));
    QSet<QString> names;
    for (const TXlsSheet& s : book.Sheets) {
        if (!IsValidXlsSheetName(s.Name))
            throw Exception(QStringLiteral("Недопустимое имя листа: \"%1\"").arg(s.Name));
        // Names that differ only in case count as equal: "Data" and "DATA" can't stand in one
        // workbook.
        const QString key = s.Name.toCaseFolded();
        if (names.contains(key))
            throw Exception(QStringLiteral("Два листа книги названы одинаково: \"%1\"").arg(s.Name));
        names.insert(key);
    }
}

// Only reads the error; freeing it stays with whoever owns it. The fallback is for a missing error
// or message, and an empty message is returned empty.
QString GErrorText(GError* error, const QString& fallback)
{
    const QString text = error && error->message ? QString::fromUtf8(error->message) : fallback;
    return text;
}

} // namespace

bool IsValidXlsSheetName(const QString& name)
{
    // The length counts UTF-16 units, and 31 of them fit the one-byte count of ShortString.
    if (name.isEmpty() || name.size() > 31)
        return false;
    for (QChar c : name)
        if (QStringView(u"[]:*?/\\").contains(c))
            return false;
    return true;
}

QByteArray BuildXlsWorkbookStream(const TXlsWorkbook& book)
{
    // Names are checked before anything is built. The sheets then come before the globals because
    // they fill sst, although they follow the globals in the stream.
    CheckSheets(book);
    const TBuiltFormats formats(book.Formats);
    TSharedStrings sst;
    QList<QByteArray> sheets;
    for (qsizetype i = 0; i < book.Sheets.size(); ++i)
        sheets.append(BuildSheet(book.Sheets.at(i), i == 0, book.Formats.size(), sst));

    // The sheet offsets change nothing in the globals' size: build once for the size, once
    // with the offsets.
    QList<quint32> offsets(book.Sheets.size(), 0);
    const qsizetype globalsSize = BuildGlobals(book, formats, sst, offsets).size();
    // The sheets follow the globals without gaps: with globals of 3000 bytes and a first sheet of
    // 700, the offsets are 3000 and 3700.
    qsizetype pos = globalsSize;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        offsets[i] = quint32(pos);
        pos += sheets.at(i).size();
    }
    QByteArray stream = BuildGlobals(book, formats, sst, offsets);
    for (const QByteArray& s : sheets)
        stream.append(s);
    // The zeros go after the last sheet's EOF, so no offset moves.
    if (stream.size() < MinStreamSize)
        stream.append(QByteArray(MinStreamSize - stream.size(), '\0'));
    return stream;
}

void SaveXlsWorkbook(const TXlsWorkbook& book, const QString& fileName)
{
    // The whole stream is built in memory first, so a workbook that fails its checks throws before
    // any file is opened.
    const QByteArray stream = BuildXlsWorkbookStream(book);
    // Filled by arg() with two arguments, which replaces both places in one pass, so a "%2" within
    // the file name stays as it is.
    const QString failed = QStringLiteral("Не удалось сохранить файл \"%1\": %2");

    // gsf writes into a temporary file beside the target and renames it over the target
    // when closed, so a failed save leaves an older file whole.
    GError* error = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(fileName).constData(), &error);
    if (!sink) {
        // The message is copied before the error that holds it is freed.
        const QString text = GErrorText(error, QStringLiteral("ошибка записи"));
        if (error)
            g_error_free(error);
        throw Exception(failed.arg(fileName, text));
    }
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    GsfOutput* child = gsf_outfile_new_child(ole, "Workbook", FALSE);
    // From here a failure only clears ok. The exception waits until every gsf object has been
    // closed and released.
    bool ok = child && gsf_output_write(child, gsize(stream.size()), reinterpret_cast<const guint8*>(stream.constData()));
    QString text;
    // Keeps the first error text found. The error belongs to the stream, so it has to be read
    // before that stream is released, and it is not freed here.
    auto note = [&](GsfOutput* out) {
        if (text.isEmpty() && out && gsf_output_error(out))
            text = GErrorText(const_cast<GError*>(gsf_output_error(out)), QString());
    };
    if (child) {
        note(child);
        // The streams close from the inside out: the workbook stream, its container, then the
        // file. The call stands before "&& ok" so that it runs even after an earlier failure.
        ok = gsf_output_close(child) && ok;
        g_object_unref(child);
    }
    note(GSF_OUTPUT(ole));
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    g_object_unref(ole);
    note(sink);
    // The file may already have been closed along with the container, and it must not be closed
    // twice.
    if (!gsf_output_is_closed(sink))
        ok = gsf_output_close(sink) && ok;
    note(sink);
    g_object_unref(sink);
    if (!ok)
        throw Exception(failed.arg(fileName, text.isEmpty() ? QStringLiteral("ошибка записи") : text));
}
