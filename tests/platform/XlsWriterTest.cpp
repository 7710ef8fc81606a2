// The .xls writer, read back by xlrd.
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/xls/XlsRowHeights.h"
#include "platform/xls/XlsWriter.h"
#include "tests/platform/XlsReadBack.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vgtest;

namespace {

// Builds workbooks in memory, saves them with SaveXlsWorkbook into a temporary folder and compares
// what xlrd reads from the files with what was put in. A format is added to the workbook before
// the cells that use it, because they refer to it by the index AddFormat returns. The failure
// tests expect an Exception, and one of them also checks that the old file is unchanged. The row
// height test saves nothing: it fits the heights in memory and compares them with directly
// measured text.
QString Repeat(const QString& piece, int times)
{
    QString s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

// Sets all four borders alike, so a caller that wants a single one passes false and sets that
// field afterwards. Left empty, the number format reads back as "General".
TXlsCellFormat Format(const QString& font, double size, bool bold, bool borders, TXlsHAlign h, TXlsVAlign v,
                      bool wrap, const QString& numberFormat = {})
{
    TXlsCellFormat f;
    f.Font = {font, size, bold};
    f.SetAllBorders(borders);
    f.HAlign = h;
    f.VAlign = v;
    f.Wrap = wrap;
    f.NumberFormat = numberFormat;
    return f;
}

} // namespace

TEST(XlsWriter, EveryFeatureReadsBackThroughXlrd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xls"));

    TXlsWorkbook book;
    const int boxed = book.AddFormat(Format("Times New Roman", 9, true, true, TXlsHAlign::Center, TXlsVAlign::Center, true));
    TXlsCellFormat leftOnly = Format("Arial", 12, false, false, TXlsHAlign::Left, TXlsVAlign::Top, false);
    leftOnly.BorderLeft = true;
    const int left = book.AddFormat(leftOnly);
    const int date = book.AddFormat(Format("Arial", 10, false, false, TXlsHAlign::Right, TXlsVAlign::Bottom, false,
                                           QStringLiteral("dd.mm.yyyy")));
    EXPECT_EQ(book.AddFormat(leftOnly), left) << "an equal format is shared";

    // Over 8 224 bytes each, so they go on in CONTINUE records; all surrogate pairs, one of
    // them shifted by one unit, so a split between the halves of a pair would show.
    const QString cyrillic = Repeat(QStringLiteral("Лесоматериалы "), 400);
    // 3000 pairs are 6000 UTF-16 units or 12 000 bytes; the Cyrillic text has 400 * 14 = 5600
    // units or 11 200 bytes. Both are thus longer than one record.
    const QString emoji = Repeat(QStringLiteral("🌲"), 3000);
    const QString shifted = QStringLiteral("x") + emoji;

    TXlsSheet first;
    first.Name = QStringLiteral("Сделка 12-345");
    first.SetText(0, 0, QStringLiteral("Продавец \"ОAO\""), boxed);
    first.SetText(1, 0, cyrillic, left);
    first.SetText(2, 0, emoji);
    first.SetText(3, 0, shifted);
    first.SetText(4, 0, QStringLiteral("Продавец \"ОAO\""), left);   // shared with (0,0)
    first.SetNumber(0, 1, -1234.5678);
    // The file holds a date as a plain number. The number format of the cell is what makes xlrd
    // report it as a date.
    first.SetNumber(0, 2, QDateToDateTime(QDate(2026, 12, 22)), date);
    first.SetFormat(0, 3, boxed);   // a formatted blank
    first.SetText(5, 1, QString(), boxed);   // an empty text is a blank too
    // Takes first row, first column, last row and last column, all inclusive.
    first.Merge(0, 3, 0, 5);
    first.Merge(5, 1, 6, 2);
    first.ColumnWidths = {{0, 4608}, {3, 2304}};
    first.RowHeights = {{0, 30.5}, {7, 12}};

    TXlsSheet second;
    second.Name = QStringLiteral("Второй");
    second.SetText(2, 1, QStringLiteral("ещё"));
    // The list holds copies, so both sheets have to be complete by now; a later change to first or
    // second would not reach the book.
    book.Sheets = {first, second};

    SaveXlsWorkbook(book, path);
    const QJsonObject back = ReadXlsBack(path);
    const QJsonArray sheets = back.value(u"sheets").toArray();
    // A fatal check, because the lines below take sheets 0 and 1 without asking whether they
    // exist.
    ASSERT_EQ(sheets.size(), 2);
    const QJsonObject s0 = sheets.at(0).toObject();
    EXPECT_EQ(s0.value(u"name").toString(), first.Name);
    EXPECT_EQ(sheets.at(1).toObject().value(u"name").toString(), QStringLiteral("Второй"));
    EXPECT_EQ(CellText(sheets.at(1).toObject(), 2, 1), QStringLiteral("ещё"));

    EXPECT_EQ(CellText(s0, 0, 0), QStringLiteral("Продавец \"ОAO\""));
    EXPECT_EQ(CellText(s0, 4, 0), QStringLiteral("Продавец \"ОAO\""));
    EXPECT_EQ(CellText(s0, 1, 0), cyrillic);
    EXPECT_EQ(CellText(s0, 2, 0), emoji);
    EXPECT_EQ(CellText(s0, 3, 0), shifted);
    EXPECT_DOUBLE_EQ(CellAt(s0, 0, 1).value(u"value").toDouble(), -1234.5678);
    const QJsonObject dateCell = CellAt(s0, 0, 2);
    EXPECT_EQ(dateCell.value(u"type").toInt(), 3) << "a date cell";
    EXPECT_EQ(dateCell.value(u"value").toString(), QStringLiteral("2026-12-22"));
    for (auto [r, c] : {std::pair{0, 3}, std::pair{5, 1}}) {
        EXPECT_EQ(CellAt(s0, r, c).value(u"type").toInt(), 6) << r << "," << c << " blank";
        EXPECT_EQ(CellXf(back, s0, r, c).value(u"borders").toArray(), (QJsonArray{1, 1, 1, 1}));
    }

    // halign 1 left, 2 centre; valign 0 top, 1 centre; borders left, top, right, bottom
    EXPECT_EQ(CellXf(back, s0, 0, 0),
              (QJsonObject{{"font", "Times New Roman"}, {"size", 9}, {"bold", true}, {"borders", QJsonArray{1, 1, 1, 1}},
                           {"halign", 2}, {"valign", 1}, {"wrap", true}, {"format", "General"}}));
    EXPECT_EQ(CellXf(back, s0, 1, 0),
              (QJsonObject{{"font", "Arial"}, {"size", 12}, {"bold", false}, {"borders", QJsonArray{1, 0, 0, 0}},
                           {"halign", 1}, {"valign", 0}, {"wrap", false}, {"format", "General"}}));
    EXPECT_EQ(CellXf(back, s0, 0, 2).value(u"format").toString(), QStringLiteral("dd.mm.yyyy"));
    // This cell was written with no format at all and still has to resolve to a valid one.
    EXPECT_EQ(CellXf(back, s0, 0, 1).value(u"format").toString(), QStringLiteral("General"));

    // xlrd gives first row, end row, first column and end column, with the ends exclusive: the
    // merge (0, 3) to (0, 5) comes back as 0, 1, 3, 6.
    EXPECT_EQ(s0.value(u"merges").toArray(), (QJsonArray{QJsonArray{0, 1, 3, 6}, QJsonArray{5, 7, 1, 3}}));
    // JSON object keys are strings, so columns and rows are looked up as "0" or "3". The widths
    // come back in the unit they were set in.
    const QJsonObject widths = s0.value(u"widths").toObject();
    EXPECT_EQ(widths.value(u"0").toInt(), 4608);
    EXPECT_EQ(widths.value(u"3").toInt(), 2304);
    const QJsonObject heights = s0.value(u"heights").toObject();
    // Heights are set in points and stored in twips, 20 to the point: 30.5 * 20 = 610, and 12 * 20
    // = 240 for row 7.
    EXPECT_EQ(heights.value(u"0").toObject().value(u"twips").toInt(), 610);
    EXPECT_TRUE(heights.value(u"0").toObject().value(u"custom").toBool());
    EXPECT_EQ(heights.value(u"7").toObject().value(u"twips").toInt(), 240) << "a row with a height and no cells";
    // Row 1 has a cell but was given no height, so it must not be marked as having one of its own.
    EXPECT_FALSE(heights.value(u"1").toObject().value(u"custom").toBool());
}

TEST(XlsWriter, SaveReplacesAnExistingFileAndLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deal.xls"));
    TXlsWorkbook big;
    big.Sheets.append(TXlsSheet());
    big.Sheets[0].Name = QStringLiteral("A");
    // 2000 rows make the first file much longer than the second, so remains of it after the second
    // save would show.
    for (int r = 0; r < 2000; ++r)
        big.Sheets[0].SetText(r, 0, QStringLiteral("строка %1").arg(r));
    SaveXlsWorkbook(big, path);

    TXlsWorkbook small;
    small.Sheets.append(TXlsSheet());
    small.Sheets[0].Name = QStringLiteral("B");
    small.Sheets[0].SetText(0, 0, QStringLiteral("новое"));
    SaveXlsWorkbook(small, path);

    const QJsonObject back = ReadXlsBack(path);
    const QJsonObject sheet = back.value(u"sheets").toArray().at(0).toObject();
    EXPECT_EQ(sheet.value(u"name").toString(), QStringLiteral("B"));
    // One cell means that nothing of the 2000 earlier rows is left.
    EXPECT_EQ(sheet.value(u"cells").toArray().size(), 1);
    EXPECT_EQ(CellText(sheet, 0, 0), QStringLiteral("новое"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("deal.xls")});
}

TEST(XlsWriter, AFileThatCannotBeSavedRaisesWithTheSystemsText)
{
    QTemporaryDir dir;
    // A folder that has the name of the target file, so the path exists but cannot be replaced by
    // a file.
    QDir(dir.path()).mkdir(QStringLiteral("folder.xls"));
    TXlsWorkbook book;
    book.Sheets.append(TXlsSheet());
    book.Sheets[0].Name = QStringLiteral("A");
    for (const QString& path : {dir.filePath(QStringLiteral("missing/deal.xls")), dir.filePath(QStringLiteral("folder.xls"))}) {
        try {
            SaveXlsWorkbook(book, path);
            // Reached when the save raised nothing, which without this line would let the test
            // pass.
            ADD_FAILURE() << "saved " << path.toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Не удалось сохранить файл \"%1\": ").arg(path)))
                << e.Message().toStdString();
            // Asks for at least 4 characters after the fixed beginning without comparing them,
            // since the wording of the reason depends on the system.
            EXPECT_GT(e.Message().size(), QStringLiteral("Не удалось сохранить файл \"%1\": ").arg(path).size() + 3)
                << "the reason follows";
        }
    }
}

TEST(XlsWriter, AWorkbookTheFormatCannotHoldRaisesBeforeAnyFileIsTouched)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deal.xls"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    // Closing flushes the three bytes to disk before the saves below aim at the same path.
    old.close();

    auto sheet = [](const QString& name) {
        TXlsSheet s;
        s.Name = name;
        return s;
    };
    TXlsWorkbook outside;
    outside.Sheets = {sheet("A")};
    // Sheets of this format have rows 0 to 65535 and columns 0 to 255. SetText accepts an address
    // outside them; the check comes with the save.
    outside.Sheets[0].SetText(70000, 0, QStringLiteral("x"));
    TXlsWorkbook rightOfLast;
    rightOfLast.Sheets = {sheet("A")};
    rightOfLast.Sheets[0].SetText(0, 256, QStringLiteral("x"));
    TXlsWorkbook badMerge;
    badMerge.Sheets = {sheet("A")};
    badMerge.Sheets[0].Merge(3, 3, 2, 5);
    // In the entries written in place, the first inner braces leave the workbook's first member
    // empty and the second fill Sheets, so they depend on the order of its members. The two names
    // that differ in case alone must count as one name.
    const struct {
        const char* what;
        TXlsWorkbook book;
    } cases[] = {
        {"no sheet", {}},
        {"a slash in the name", {{}, {sheet("12/345")}}},
        {"an empty name", {{}, {sheet("")}}},
        {"32 characters", {{}, {sheet(QString(32, u'я'))}}},
        {"two sheets of one name", {{}, {sheet("Лист"), sheet("ЛИСТ")}}},
        {"a cell below the last row", outside},
        {"a cell right of the last column", rightOfLast},
        {"a merge that ends before it starts", badMerge},
    };
    for (const auto& c : cases) {
        // All cases aim at the same path, so the one check after the loop covers them together.
        EXPECT_THROW(SaveXlsWorkbook(c.book, path), Exception) << c.what;
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));

    for (const char* bad : {"[", "]", ":", "*", "?", "/", "\\"})
        EXPECT_FALSE(IsValidXlsSheetName(QStringLiteral("a") + QLatin1String(bad))) << bad;
    // 31 characters is the longest name allowed, one fewer than in the case refused above.
    EXPECT_TRUE(IsValidXlsSheetName(QString(31, u'я')));
}

TEST(XlsWriter, ATextOverTheCellLimitIsCutWithoutSplittingAPair)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.xls"));
    TXlsWorkbook book;
    book.Sheets.append(TXlsSheet());
    book.Sheets[0].Name = QStringLiteral("A");
    // 32 766 units, then a pair that does not fit.
    const QString text = QString(XlsMaxCellText - 1, u'ж') + QStringLiteral("🌲") + QStringLiteral("хвост");
    // The pair needs two units where one is left: 32 766 + 2 is 32 768, one over the limit. A
    // plain cut at the limit would keep the first half of the pair, so the text has to end one
    // unit earlier.
    book.Sheets[0].SetText(0, 0, text);
    SaveXlsWorkbook(book, path);
    const QJsonObject sheet = ReadXlsBack(path).value(u"sheets").toArray().at(0).toObject();
    EXPECT_EQ(CellText(sheet, 0, 0), QString(XlsMaxCellText - 1, u'ж'));
}

TEST(XlsRowHeights, FitWrappedTextOverTheMergedWidthTimesTheFactor)
{
    // Line breaks and heights below depend on the font actually used. If another font stands in
    // for Times New Roman, this fails first and explains the rest.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Times New Roman"))).family(), QStringLiteral("Liberation Serif"))
        << "fonts-liberation gives Times New Roman's metrics";

    TXlsWorkbook book;
    const int f = book.AddFormat(Format("Times New Roman", 9, false, true, TXlsHAlign::Center, TXlsVAlign::Center, true));
    const QString longText = Repeat(QStringLiteral("Сведения о клиенте "), 12);
    TXlsSheet s;
    // Widths are in 1/256 of a digit's width, so 4608 is about 18 digits. The long text has 12 *
    // 19 = 228 characters and needs many lines in one column, but far fewer across four.
    s.ColumnWidths = {{0, 4608}, {1, 4608}, {2, 4608}, {3, 4608}};
    s.SetText(0, 0, QStringLiteral("Лесоматериалы"), f);   // one line
    s.SetText(1, 0, longText, f);                          // many lines in one column
    s.SetText(2, 0, longText, f);                          // fewer over four columns
    s.Merge(2, 0, 2, 3);
    s.SetText(3, 0, longText, f);                          // merged over two rows: not counted
    s.Merge(3, 0, 4, 0);
    s.SetFormat(5, 0, f);                                  // a blank: no text, no height
    s.SetText(6, 0, QStringLiteral("вне"), f);             // outside the fitted rows
    // Fits rows 0 to 5, both ends included. The formats are passed along because cells hold just
    // an index into them.
    FitXlsRowHeights(s, book.Formats, 0, 5, 1.1);

    // Measures the same text at the same column width, so row 0 must be exactly this height times
    // the factor.
    const double oneLine = XlsTextHeightPt(QStringLiteral("Лесоматериалы"), book.Formats[f], XlsColumnPixels(4608));
    EXPECT_DOUBLE_EQ(s.RowHeights.value(0), oneLine * 1.1);
    EXPECT_GT(oneLine, 9) << "a 9 pt line is taller than 9 pt";
    EXPECT_LT(oneLine, 13);
    EXPECT_GT(s.RowHeights.value(1), 4 * s.RowHeights.value(0));
    EXPECT_GT(s.RowHeights.value(2), s.RowHeights.value(0));
    EXPECT_LT(s.RowHeights.value(2), s.RowHeights.value(1) / 2);
    // Rows that are not fitted get no entry at all, rather than a height of 0.
    EXPECT_FALSE(s.RowHeights.contains(3));
    EXPECT_FALSE(s.RowHeights.contains(5));
    EXPECT_FALSE(s.RowHeights.contains(6));

    // 18 000 characters in one column would need a row far higher than the format allows, so the
    // height is held at the limit.
    s.SetText(7, 0, Repeat(QStringLiteral("слово "), 3000), f);
    FitXlsRowHeights(s, book.Formats, 7, 7, 1.1);
    EXPECT_EQ(s.RowHeights.value(7), XlsMaxRowHeightPt);
}
