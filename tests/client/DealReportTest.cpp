// The deal report: the sheet built from the three replies, its file in the day's folder,
// read back by xlrd and LibreOffice.
#include "client/deals/UDealsList.h"
#include "client/common/UMisc.h"
#include "platform/Clock.h"
#include "platform/Exception.h"
#include "platform/xls/XlsRowHeights.h"
#include "tests/platform/XlsReadBack.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace vgtest;

namespace {

const QDate Today(2026, 12, 22);
// The day stands before the month here: 22 December 2026 gives 2026.22.12, just as 5 March 2027
// gives 2027.05.03 in the folder test below. A day above 12 makes a swapped order show at once.
const QString DayFolder = QStringLiteral("2026.22.12_Услуги по заготовке древесины");

// One record of record text: NAME=value items, U+007F between them, "#" at the end.
QString Record(std::initializer_list<std::pair<const char*, QString>> items)
{
    // An item with an empty value still gives NAME=, so a test can tell an empty value from a
    // record that leaves the item out.
    QStringList parts;
    for (const auto& [name, value] : items)
        parts << QString::fromUtf8(name) + u'=' + value;
    return parts.join(QChar(0x7F)) + u'#';
}

// The quotes and the comma in this name matter in the LibreOffice test: a csv field holding them
// has to be quoted, with its inner quotes doubled, and ParseCsv must undo that.
const QString Seller = QStringLiteral("ООО \"Лесхоз Северный\", г. Вологда");
const QString Buyer = QStringLiteral("ЗАО \"Древтранс\"");

// The two records without ID_FIRM_TYPE are expected as seller and buyer, in that order. Type 4 is
// expected as the seller's client and type 3 as the buyer's, type 6 as the seller's subdivision
// and type 5 as the buyer's. The type 3 record repeats the buyer, so with the default names the
// buyer's client cells are blank. The record of type x must leave no trace on the sheet.
QString Firms(const QString& seller = Seller, const QString& buyer = Buyer)
{
    return Record({{"PARTICIPANT", seller}, {"REG_NUMBER", "190001"}}) +
           Record({{"PARTICIPANT", buyer}, {"REG_NUMBER", "190002"}}) +
           Record({{"ID_FIRM_TYPE", "4"}, {"PARTICIPANT", "ИП Иванов"}, {"REG_NUMBER", "290000"}}) +
           Record({{"ID_FIRM_TYPE", "3"}, {"PARTICIPANT", buyer}, {"REG_NUMBER", "190002"}}) +
           Record({{"ID_FIRM_TYPE", "6"}, {"PARTICIPANT", "Филиал №1 в г. Соколе"}, {"REG_NUMBER", "1"}}) +
           Record({{"ID_FIRM_TYPE", "5"}, {"PARTICIPANT", "Филиал №2"}}) +
           Record({{"ID_FIRM_TYPE", "x"}, {"PARTICIPANT", "не тип"}}) +
           // a later record of a type replaces the earlier one
           Record({{"ID_FIRM_TYPE", "4"}, {"PARTICIPANT", "ИП Петров"}, {"REG_NUMBER", "290004"}});
}

// These records have no type, so position decides: the first trader is expected under the seller
// and the second under the buyer.
const QString Traders = Record({{"FIO", "Иванов Иван Иванович"}, {"REG_NUMBER", "Т-01"}}) +
                        Record({{"FIO", "Сидоров С.С."}, {"REG_NUMBER", "Т-02"}});

// Gives the fixture deal with some items changed, so that a case names just what differs from it.
// The default amounts agree with each other: 150.5 at 1234.5 is 185792.25, 20% of that is
// 37158.45, and together they make 222950.70. Changing one item does not adjust the others.
QString Deal(std::initializer_list<std::pair<const char*, QString>> changes = {})
{
    // A list and not a map, because the position of an item decides which separator follows it.
    QList<std::pair<QString, QString>> items = {
        {"NUM_DEAL", "12/345"},
        {"REG_NUMBER", "12/20261222-001"},
        {"NAME_GOOD", "Услуги по заготовке древесины, 0240"},
        {"STANDART", "СТБ 1712-2007"},
        {"LOCATION", "Сокольский лесхоз, квартал 17"},
        {"LOT_VALUE", "150.5"},
        {"NAME_ED_IZM", "м3"},
        {"COMBINED_LOT", "0"},
        {"VALUTA", "BYN"},
        {"PRICE", "1234.5"},
        {"ACT", "20"},
        {"SUM_ACT", "37158.45"},
        {"SUM_DEAL", "222950.7"},
        {"USL_OPL", "предоплата 100%"},
        {"DELIVERY_PERIOD", "с 01.01.2027 по 31.03.2027"},
        {"ADD_INFORMATION", "нет"},
        {"NAME_FINANCE", "собственные средства"},
    };
    // A known name gets its new value in place, so the order and the separators stay as they were.
    // An unknown name goes to the end.
    for (const auto& [name, value] : changes) {
        bool found = false;
        for (auto& item : items)
            if (item.first == QLatin1String(name)) {
                item.second = value;
                found = true;
            }
        if (!found)
            items.append({QString::fromUtf8(name), value});
    }
    // The deal reply is one item list: items of both separators.
    QString text;
    // Every fifth item ends with "#": with the 17 default items these are LOCATION, PRICE and
    // DELIVERY_PERIOD, at indexes 4, 9 and 14. The text then ends with U+007F, so a reader that
    // stopped at the first "#" would lose everything from LOT_VALUE on.
    for (qsizetype i = 0; i < items.size(); ++i)
        text += items[i].first + u'=' + items[i].second + (i % 5 == 4 ? QChar(u'#') : QChar(0x7F));
    return text;
}

// The text of a report cell, row and column counted from 1.
QString TextAt(const TDealReport& r, int row, int col)
{
    const TXlsCell* c = r.Book.Sheets.first().FindCell(row - 1, col - 1);
    return c ? c->Text : QStringLiteral("<none>");
}

// Fixes the date, the session number 4711 shown in row 6, and the deal id 98, which names the file
// and the sheet when the deal number leaves nothing usable.
TDealReport Build(const QString& firms, const QString& deal, const QString& traders = Traders)
{
    return BuildDealReport(firms, traders, deal, Today, 4711, 98);
}

// The amounts are formatted by the currency list, which outlives a single test. It is therefore
// emptied before and after each one, and filled with one currency of two decimals and one of none:
// 1234.5 shows as 1 234.50 BYN but as 1 235 JPY.
class DealReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetMiscListsForTest();
        AppendCurrencies(Record({{"CODE_VAL", "933"}, {"VAL_NAME_ENG", "BYN"}, {"PRECISION", "2"}}) +
                         Record({{"CODE_VAL", "392"}, {"VAL_NAME_ENG", "JPY"}, {"PRECISION", "0"}}));
    }
    void TearDown() override { ResetMiscListsForTest(); }
};

// Format is the number passed to ReportCellFormat. Row and Col count from 1, while the read-back
// helpers count from 0, hence the subtractions where these cells are used.
struct TExpectedCell {
    int Row, Col, Format;
    QString Text;
};

// The fixture deal's sheet, every written cell (rows and columns from 1).
QList<TExpectedCell> FixtureCells()
{
    // A client cell with nothing to show is not empty: the number cell holds nine blanks and the
    // name cell eleven. The comparisons are exact, so the blanks count, as does the one after each
    // registration number.
    const QString nine(9, u' ');
    const QString eleven(11, u' ');
    // A merged area is listed once, by its first column: (9,2) stands for columns 2 to 5. The date
    // in (6,5) is missing here because it is a date cell and not text, so each test that uses this
    // list checks it separately.
    return {
        {2, 1, 1, "Открытое акционерное общество \"Северная сырьевая площадка\""},
        {4, 1, 1, "ИНФОРМАЦИЯ О СОВЕРШЕННОЙ БИРЖЕВОЙ СДЕЛКЕ"},
        {6, 1, 7, "Лесоматериалы"},
        {6, 3, 7, "Торговая сессия №4711"},
        {8, 1, 8, "На биржевых торгах в ОAO \"Северная сырьевая площадка\" совершена следующая сделка:"},
        {9, 2, 4, "Продавец"},
        {9, 6, 4, "Покупатель"},
        {10, 1, 2, "Рег. номер участника"},
        {10, 2, 4, "190001 "},
        {10, 6, 4, "190002 "},
        {11, 1, 2, "Сведения об участнике биржевой торговли"},
        {11, 2, 4, Seller},
        {11, 6, 4, Buyer},
        {12, 1, 2, "Регистр. номер клиента"},
        {12, 2, 4, "290004 "},
        {12, 6, 4, nine},
        {13, 1, 2, "Сведения о клиенте, в интересах которого совершена сделка"},
        {13, 2, 4, "ИП Петров"},
        {13, 6, 4, eleven},
        {14, 1, 2, "Сведения о структурном подразделении"},
        {14, 2, 4, "Филиал №1 в г. Соколе"},
        {14, 6, 4, "Филиал №2"},
        {15, 1, 2, "Трейдер (Ф.И.О.), регистрационный номер"},
        {15, 2, 4, "Иванов Иван Иванович,  Т-01"},
        {15, 6, 4, "Сидоров С.С.,  Т-02"},
        {17, 1, 4, "Регистрационный номер сделки (xx/dddddddd-nnn)"},
        {17, 2, 4, "Наименование товара, код ТН ВЭД ТС"},
        {17, 3, 4, "Соответствие качества товара стандартам и другим документам"},
        {17, 4, 4, "Местонахождение товара"},
        {17, 5, 4, "Количество товара"},
        {17, 6, 4, "Цена (без НДС)"},
        {17, 7, 4, "Ставка НДС"},
        {17, 8, 4, "Сумма НДС"},
        {17, 9, 4, "Стоимость (с учётом НДС)"},
        {17, 10, 4, "Условия поставки"},
        {18, 1, 4, "12/20261222-001"},
        {18, 2, 4, "Услуги по заготовке древесины, 0240"},
        {18, 3, 4, "СТБ 1712-2007"},
        {18, 4, 4, "Сокольский лесхоз, квартал 17"},
        {18, 5, 4, "150.5 м3"},
        {18, 6, 4, "1 234.50 BYN"},
        {18, 7, 4, "20%"},
        {18, 8, 4, "37 158.45 BYN"},
        {18, 9, 4, "222 950.70 BYN"},
        {18, 10, 4, "-"},
        {19, 1, 6, "Условия оплаты: предоплата 100%"},
        {20, 1, 6, "Срок выполнения услуг : с 01.01.2027 по 31.03.2027"},
        {21, 1, 6, "Дополнительные условия : нет"},
        {22, 1, 6, "Источник финансирования : собственные средства"},
        {23, 1, 5,
         "Совершенная биржевая сделка оформляется биржевым договором. Условия, содержащиеся в биржевом договоре, "
         "должны соответствовать  существу совершенной биржевой сделки. "},
        {25, 1, 6, "xx-код секции; dddddddd-дата торгов, nnn-порядковый номер регистрации сделки"},
    };
}

// Whether the format xlrd read is report format n.
void ExpectReportFormat(const QJsonObject& xf, int n, const std::string& where)
{
    // The expected size, boldness, borders and alignment come from the same function the report
    // uses, so a change there moves both sides of the comparison. What this proves is that the
    // format survives the file. Only the font name and the wrapping are fixed here.
    const TXlsCellFormat f = ReportCellFormat(n);
    EXPECT_EQ(xf.value(u"font").toString(), QStringLiteral("Times New Roman")) << where;
    EXPECT_EQ(xf.value(u"size").toDouble(), f.Font.SizePt) << where;
    EXPECT_EQ(xf.value(u"bold").toBool(), f.Font.Bold) << where;
    // One flag stands for all four sides, so a report format must have either every border or
    // none. A format with a left border alone would fail here.
    const int b = f.BorderLeft ? 1 : 0;
    EXPECT_EQ(xf.value(u"borders").toArray(), (QJsonArray{b, b, b, b})) << where;
    // xlrd gives alignments as numbers: 2 is centred and 1 left across the cell, 1 is centred and
    // 0 top down it. Anything but Center is thus expected to read as left or top.
    EXPECT_EQ(xf.value(u"halign").toInt(), f.HAlign == TXlsHAlign::Center ? 2 : 1) << where;
    EXPECT_EQ(xf.value(u"valign").toInt(), f.VAlign == TXlsVAlign::Center ? 1 : 0) << where;
    EXPECT_TRUE(xf.value(u"wrap").toBool()) << where;
}

} // namespace

TEST_F(DealReportTest, FixtureDealReadsBackCellByCellFromTheDaysFolder)
{
    TTempHome home;
    // ExportDealInfo is given no date, so both the day's folder and the date cell checked below
    // depend on this clock. The override has to be in place before the export.
    TClockOverride clock(QDateTime(Today, QTime(23, 59, 30)));
    const QString path = ExportDealInfo(Firms(), Traders, Deal(), 4711, 98);
    EXPECT_EQ(path, home.Path() + "/Documents/" + DayFolder + "/12345.xls");
    ASSERT_TRUE(QFile::exists(path));

    const QJsonObject book = ReadXlsBack(path);
    const QJsonObject sheet = book.value(u"sheets").toArray().at(0).toObject();
    EXPECT_EQ(sheet.value(u"name").toString(), QStringLiteral("12345"));

    // Collects the position of each cell that has been checked, so that the loop over the whole
    // sheet can demand that the remaining ones are blank. A cell checked outside FixtureCells must
    // be inserted too, or that loop reports it.
    QSet<std::pair<int, int>> written;
    for (const TExpectedCell& e : FixtureCells()) {
        const std::string where = "(" + std::to_string(e.Row) + "," + std::to_string(e.Col) + ")";
        EXPECT_EQ(CellText(sheet, e.Row - 1, e.Col - 1), e.Text) << where;
        ExpectReportFormat(CellXf(book, sheet, e.Row - 1, e.Col - 1), e.Format, where);
        written.insert({e.Row, e.Col});
    }
    // Today as a date cell shown dd.mm.yyyy, in format 7.
    const QJsonObject date = CellAt(sheet, 5, 4);
    // Type 3 is xlrd's date cell. A date written as text would look the same on the sheet but fail
    // here.
    EXPECT_EQ(date.value(u"type").toInt(), 3);
    EXPECT_EQ(date.value(u"value").toString(), QStringLiteral("2026-12-22"));
    EXPECT_EQ(CellXf(book, sheet, 5, 4).value(u"format").toString(), QStringLiteral("dd.mm.yyyy"));
    ExpectReportFormat(CellXf(book, sheet, 5, 4), 7, "(6,5)");
    written.insert({6, 5});
    // Format 7 on (6,1)-(6,6) and format 4 on rows 9-15 × columns 2-10, also where empty.
    for (int c = 1; c <= 6; ++c)
        ExpectReportFormat(CellXf(book, sheet, 5, c - 1), 7, "row 6 column " + std::to_string(c));
    // In an xls file the cells under a merge keep formats of their own, so the format is checked
    // on each of them and not just on the first, which holds the text.
    for (int r = 9; r <= 15; ++r)
        for (int c = 2; c <= 10; ++c)
            ExpectReportFormat(CellXf(book, sheet, r - 1, c - 1), 4, "(" + std::to_string(r) + "," + std::to_string(c) + ")");
    // Nothing else holds a value; (9,1) has neither value nor format.
    for (const QJsonValue& v : sheet.value(u"cells").toArray()) {
        // The sheet lists its cells from 0; adding 1 makes the positions comparable with those in
        // written. Type 6 is a cell that has a format but no value.
        const QJsonObject c = v.toObject();
        const int row = c.value(u"r").toInt() + 1, col = c.value(u"c").toInt() + 1;
        if (!written.contains({row, col})) {
            EXPECT_EQ(c.value(u"type").toInt(), 6) << "(" << row << "," << col << ") is a formatted blank";
        }
    }
    // An empty object means that the file has no record at all for (9,1), which is less than a
    // formatted blank.
    EXPECT_TRUE(CellAt(sheet, 8, 0).isEmpty());

    QSet<QString> merges;
    for (const QJsonValue& m : sheet.value(u"merges").toArray()) {
        const QJsonArray a = m.toArray();   // rows and columns from 0, the last ones exclusive
        // The key is row:first-last, counted from 1. The last column needs no +1, because an
        // exclusive end counted from 0 equals an inclusive one counted from 1: rows 5 to 6 and
        // columns 0 to 2 become 6:1-2.
        merges.insert(QStringLiteral("%1:%2-%3").arg(a[0].toInt() + 1).arg(a[2].toInt() + 1).arg(a[3].toInt()));
        EXPECT_EQ(a[1].toInt(), a[0].toInt() + 1) << "one row";
    }
    // Comparing whole sets finds a missing merge as well as an extra one. Rows 21 and 22 reach
    // column 11, one further than the other full-width rows.
    const QSet<QString> expectedMerges = {
        "2:1-10", "4:1-10", "6:1-2", "6:3-4", "6:5-6", "8:1-8",
        "9:2-5", "9:6-10", "10:2-5", "10:6-10", "11:2-5", "11:6-10", "12:2-5", "12:6-10",
        "13:2-5", "13:6-10", "14:2-5", "14:6-10", "15:2-5", "15:6-10",
        "19:1-10", "20:1-10", "21:1-11", "22:1-11", "23:1-10", "25:1-10"};
    EXPECT_EQ(merges, expectedMerges);

    const QJsonObject page = sheet.value(u"page").toObject();
    EXPECT_FALSE(page.value(u"portrait").toBool());
    EXPECT_TRUE(page.value(u"valid").toBool());
    EXPECT_EQ(page.value(u"scale").toInt(), 83);
    const struct {
        const char* side;
        double inches;
    } margins[] = {{"left", 0.4}, {"top", 0.4}, {"right", 0.4}, {"bottom", 0.04}, {"header", 0}, {"footer", 0}};
    // The default of -1 keeps a margin that was not read from passing as the 0 expected for header
    // and footer.
    for (const auto& m : margins)
        EXPECT_EQ(page.value(QLatin1String(m.side)).toDouble(-1), m.inches) << m.side;

    const QJsonObject widths = sheet.value(u"widths").toObject();
    // Widths are in 1/256 of a character, so 4608 is 18 characters and 2304 is 9. The eleventh
    // column has a width although no text starts in it.
    const int expectedWidths[] = {4608, 4608, 4608, 3840, 3328, 3072, 2304, 3584, 3584, 3840, 2304};
    for (int c = 0; c < 11; ++c)
        EXPECT_EQ(widths.value(QString::number(c)).toInt(), expectedWidths[c]) << "column " << c + 1;

    // Rows 4 to 23 that hold text are fitted, the others keep the default height.
    const TDealReport value = Build(Firms(), Deal());
    // The heights are compared with those of a report built again from the same replies, so no
    // fixed numbers are needed that would depend on how the text is measured.
    const QJsonObject heights = sheet.value(u"heights").toObject();
    for (int row = 1; row <= 25; ++row) {
        const QJsonObject h = heights.value(QString::number(row - 1)).toObject();
        // Rows 5, 7 and 16 hold no text. Row 25 does, but lies beyond the fitted range and keeps
        // the default height like row 2.
        const bool fitted = row >= 4 && row <= 23 && row != 5 && row != 7 && row != 16;
        EXPECT_EQ(h.value(u"custom").toBool(), fitted) << "row " << row;
        if (fitted) {
            // The report holds heights in points and the file in whole twips, 20 to the point,
            // hence the factor and the rounding.
            EXPECT_EQ(h.value(u"twips").toInt(), std::lround(value.Book.Sheets[0].RowHeights.value(row - 1) * 20))
                << "row " << row;
        }
    }
    // The indexes count from 0, so 16, 8 and 12 are rows 17, 9 and 13.
    const auto& fitted = value.Book.Sheets[0].RowHeights;
    EXPECT_GT(fitted.value(16), 2 * fitted.value(8)) << "the wrapped titles of row 17 are taller than row 9";
    EXPECT_GT(fitted.value(12), fitted.value(8)) << "the long client caption of row 13 wraps";
}

TEST_F(DealReportTest, OneParticipantOnBothSidesGetsThePurchaseDemandSheet)
{
    // Only the names are equal here: the two records still carry 190001 and 190002. The name alone
    // therefore decides which title and closing paragraph the sheet gets.
    const TDealReport same = Build(Firms(Buyer, Buyer), Deal());
    EXPECT_EQ(TextAt(same, 4, 1),
              QStringLiteral("ЛИСТ УЧЕТА ЗАЯВКИ НА ПОКУПКУ УЧАСТНИКА БИРЖЕВОЙ ТОРГОВЛИ, СООТВЕТСТВУЮЩАЯ ЗАЯВКА НА ПРОДАЖУ "
                             "КОТОРОГО ЗАФИКСИРОВАНА ТОРГОВОЙ СИСТЕМОЙ В КАЧЕСТВЕ ЛИДИРУЮУЩЕЙ"));
    EXPECT_EQ(TextAt(same, 23, 1),
              QStringLiteral("Настоящий лист учета заявки на покупку участника биржевой торговли, соответствующая заявка на "
                             "продажу которого зафиксирована торговой системой в качестве лидирующей, является "
                             "основанием для заключения биржевого договора на условиях, указанных в данном листе по "
                             "форме,предусмотренной Правилами биржевой торговли в ОAO \"Северная сырьевая площадка\", а "
                             "также для совершения иных действий, предусмотренных Правилами"));
    EXPECT_EQ(TextAt(same, 13, 2), QStringLiteral("ИП Петров")) << "compared with its own side's participant";

    // Replies without records: everything reads empty, and two empty participants are not
    // one participant.
    const TDealReport empty = BuildDealReport(QString(), QString(), QString(), Today, 1, 98);
    EXPECT_EQ(TextAt(empty, 4, 1), QStringLiteral("ИНФОРМАЦИЯ О СОВЕРШЕННОЙ БИРЖЕВОЙ СДЕЛКЕ"));
    EXPECT_TRUE(TextAt(empty, 23, 1).startsWith(QStringLiteral("Совершенная биржевая сделка")));
    // Index 22 is row 23, the closing paragraph. The text for a single participant is much longer
    // than the usual one, so its row must grow well beyond it.
    EXPECT_GT(same.Book.Sheets[0].RowHeights.value(22), 1.8 * empty.Book.Sheets[0].RowHeights.value(22))
        << "the lines of the closing paragraph get their height";
    // What surrounds a missing value stays: the blank after a registration number, the comma and
    // two blanks between a trader's name and number, and the blank before the currency. An amount
    // without a known currency still shows two decimals.
    EXPECT_EQ(TextAt(empty, 10, 2), QStringLiteral(" "));
    EXPECT_EQ(TextAt(empty, 12, 6), QString(9, u' '));
    EXPECT_EQ(TextAt(empty, 13, 6), QString(11, u' '));
    EXPECT_EQ(TextAt(empty, 15, 2), QStringLiteral(",  "));
    EXPECT_EQ(TextAt(empty, 18, 9), QStringLiteral("0.00 "));
    EXPECT_EQ(empty.FileName, QStringLiteral("98.xls"));
    EXPECT_EQ(empty.Book.Sheets[0].Name, QStringLiteral("98"));
}

TEST_F(DealReportTest, LotPriceAndVatCells)
{
    // The amounts are printed as the reply gives them and not calculated again: a rate of 0.5
    // still shows the VAT sum 37 158.45. That sum becomes "-" when the rate is not a number,
    // whatever SUM_ACT says, as the empty rate shows. An amount that is not a number, such as x,
    // counts as 0.
    const struct {
        const char* what;
        TDealReport report;
        // These are columns 6 to 9 of row 18. In the last case 0.00499 is first rounded to four
        // decimals, 0.0050, and only then to two, which gives 0.01; rounding once would give 0.00.
        QString price, rate, vat, cost;
    } cases[] = {
        {"a combined lot has no price", Build(Firms(), Deal({{"COMBINED_LOT", "1"}})), "-", "20%", "37 158.45 BYN",
         "222 950.70 BYN"},
        {"a rate that is no number stands as it is, its sum is \"-\"",
         Build(Firms(), Deal({{"ACT", "без НДС"}, {"SUM_ACT", "0"}})), "1 234.50 BYN", "без НДС", "-", "222 950.70 BYN"},
        {"an empty rate", Build(Firms(), Deal({{"ACT", ""}})), "1 234.50 BYN", "", "-", "222 950.70 BYN"},
        {"a fractional rate", Build(Firms(), Deal({{"ACT", "0.5"}})), "1 234.50 BYN", "0.5%", "37 158.45 BYN",
         "222 950.70 BYN"},
        {"a currency without decimals",
         Build(Firms(), Deal({{"VALUTA", "JPY"}, {"PRICE", "1234.5"}, {"SUM_ACT", "1000000"}, {"SUM_DEAL", "x"}})),
         "1 235 JPY", "20%", "1 000 000 JPY", "0 JPY"},
        {"four decimals are kept before the mask rounds", Build(Firms(), Deal({{"PRICE", "0.00499"}, {"SUM_DEAL", "2.345"}})),
         "0.01 BYN", "20%", "37 158.45 BYN", "2.35 BYN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextAt(c.report, 18, 6), c.price) << c.what;
        EXPECT_EQ(TextAt(c.report, 18, 7), c.rate) << c.what;
        EXPECT_EQ(TextAt(c.report, 18, 8), c.vat) << c.what;
        EXPECT_EQ(TextAt(c.report, 18, 9), c.cost) << c.what;
    }
    // A number beyond any money still gives a sheet.
    const TDealReport huge = Build(Firms(), Deal({{"SUM_DEAL", "1e308"}, {"PRICE", "-2e304"}}));
    EXPECT_EQ(TextAt(huge, 18, 9), FormatMoney(u"BYN", 1e308) + QStringLiteral(" BYN"));
    EXPECT_EQ(TextAt(huge, 18, 6), FormatMoney(u"BYN", -2e304) + QStringLiteral(" BYN"));
    // Rounding to four decimals by scaling with 10000 would pass the largest double, about
    // 1.8e308, for both values: 1e308 would become 1e312 and -2e304 would become -2e308.
    EXPECT_FALSE(TextAt(huge, 18, 9).contains(QStringLiteral("INF")));
}

TEST_F(DealReportTest, ClientCellsAreBlankWhenTheClientIsTheParticipantItself)
{
    // Has only a type 4 record, so the client belongs to the seller and the buyer has none.
    auto firms = [](const QString& clientName, const QString& clientReg) {
        return Record({{"PARTICIPANT", Seller}, {"REG_NUMBER", "190001"}}) +
               Record({{"PARTICIPANT", Buyer}, {"REG_NUMBER", "190002"}}) +
               Record({{"ID_FIRM_TYPE", "4"}, {"PARTICIPANT", clientName}, {"REG_NUMBER", clientReg}});
    };
    const QString nine(9, u' '), eleven(11, u' ');
    const struct {
        const char* what;
        // Name and number are each compared with the participant's own. A client with the seller's
        // name but another number therefore loses the name and keeps the number.
        QString name, reg, nameCell, regCell;
    } cases[] = {
        {"another client", "ИП Петров", "290004", "ИП Петров", "290004 "},
        {"the participant itself", Seller, "190001", eleven, nine},
        {"an empty client", "", "", eleven, nine},
        {"the same name with another number", Seller, "290004", eleven, "290004 "},
    };
    for (const auto& c : cases) {
        const TDealReport r = Build(firms(c.name, c.reg), Deal());
        EXPECT_EQ(TextAt(r, 13, 2), c.nameCell) << c.what;
        EXPECT_EQ(TextAt(r, 12, 2), c.regCell) << c.what;
        EXPECT_EQ(TextAt(r, 13, 6), eleven) << c.what << ": the buyer has no client record";
    }
}

TEST(DealReportNames, FileAndSheetNamesCannotChangeThePath)
{
    // The two names follow different rules. The file name drops slashes, colons, quotes, angle
    // brackets and the like, but keeps square brackets and its full length. The sheet name drops
    // square brackets, keeps quotes and angle brackets, and ends after 31 UTF-16 units. The tree
    // takes two units, so after 30 letters it would be cut in half at 31 and is left out whole.
    // When nothing remains, the deal id 98 is used.
    const struct {
        QString number, file, sheet;
    } cases[] = {
        {"12/345", "12345.xls", "12345"},
        {"a\\b:c*d?e\"f<g>h|i", "abcdefghi.xls", "abcde\"f<g>h|i"},
        {"[x]\t1\n2", "[x]12.xls", "x12"},
        {"../../etc/passwd", "....etcpasswd.xls", "....etcpasswd"},
        {"///", "98.xls", "98"},
        {"", "98.xls", "98"},
        {QString(40, u'Ж'), QString(40, u'Ж') + ".xls", QString(31, u'Ж')},
        {QString(30, u'Ж') + "🌲", QString(30, u'Ж') + "🌲.xls", QString(30, u'Ж')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DealReportFileName(c.number, 98), c.file) << c.number.toStdString();
        EXPECT_EQ(DealReportSheetName(c.number, 98), c.sheet) << c.number.toStdString();
    }
    EXPECT_EQ(DealReportFolder("/home/u/Документы", QDate(2027, 3, 5)),
              QStringLiteral("/home/u/Документы/2027.05.03_Услуги по заготовке древесины"));
}

TEST_F(DealReportTest, ARerunOnTheSameDayOverwritesAndAMissingFolderIsMade)
{
    TTempHome home;
    const QString docs = home.Path() + "/no/such/Documents";
    // Several levels of the path are missing at this point, so the save must create them all and
    // not just the day's folder.
    const QString first = SaveDealReport(Build(Firms(), Deal()), docs, Today);
    EXPECT_EQ(first, docs + "/" + DayFolder + "/12345.xls");
    const QString second = SaveDealReport(Build(Firms(), Deal({{"PRICE", "99"}})), docs, Today);
    EXPECT_EQ(second, first);
    // A single entry shows that the second save replaced the file instead of adding a numbered
    // copy; the price of 99.00 read below shows that the new content won.
    EXPECT_EQ(QDir(docs + "/" + DayFolder).entryList(QDir::Files), QStringList{"12345.xls"});
    const QJsonObject sheet = ReadXlsBack(second).value(u"sheets").toArray().at(0).toObject();
    EXPECT_EQ(CellText(sheet, 17, 5), QStringLiteral("99.00 BYN"));

    // A documents "folder" that is a file: no folder can be made below it.
    QFile blocker(home.Path() + "/file");
    // Opening for writing creates the empty file, which then stands where a folder would be
    // needed.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        SaveDealReport(Build(Firms(), Deal()), blocker.fileName(), Today);
        ADD_FAILURE() << "saved below a file";
    } catch (const Exception& e) {
        // Only the start is compared, since the reason after the colon comes from the system.
        // Passing both values to one arg call fills them in a single pass, so a percent sign in
        // the path could not be taken for a placeholder.
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Не удалось создать папку \"%1/%2\": ").arg(blocker.fileName(), DayFolder)))
            << e.Message().toStdString();
    }
}

namespace {

// Fields of a CSV text (",", double quotes doubled inside quoted fields), one list a row.
QList<QStringList> ParseCsv(const QString& text)
{
    // Starts with one empty row so that rows.last() is valid from the first character on, even for
    // an empty text.
    QList<QStringList> rows(1);
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            // A doubled quote inside a quoted field stands for one quote, and the extra step skips
            // its second half. Commas and line breaks inside quotes are kept as text, which the
            // firm names and wrapped cells rely on.
            if (ch == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"')
                field += u'"', ++i;
            else if (ch == u'"')
                quoted = false;
            else
                field += ch;
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u',') {
            rows.last() << field;
            field.clear();
        } else if (ch == u'\n') {
            rows.last() << field;
            field.clear();
            // A new row is opened at each line break, so a text ending with one leaves an empty
            // list as its last row.
            rows.append(QStringList());
        } else if (ch != u'\r') {
            field += ch;
        }
    }
    // Adds the last field of a text without a closing line break. The second condition covers a
    // trailing comma: "a," gives two fields, the second one empty.
    if (!field.isEmpty() || !rows.last().isEmpty())
        rows.last() << field;
    return rows;
}

} // namespace

TEST_F(DealReportTest, LibreOfficeShowsTheTextsAndThePage)
{
    if (SofficePath().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    TTempHome home;
    const QString path = SaveDealReport(Build(Firms(), Deal()), home.Path() + "/Documents", Today);
    QTemporaryDir out;

    // The codes 44 and 34 are the comma and the double quote, and 76 selects UTF-8. ParseCsv and
    // fromUtf8 below depend on these three, so they must change together.
    const QString csv = ConvertWithSoffice(path, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                                           QStringLiteral("csv"), out.path());
    ASSERT_FALSE(csv.isEmpty());
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QStringList> rows = ParseCsv(QString::fromUtf8(f.readAll()));
    for (const TExpectedCell& e : FixtureCells()) {
        // LibreOffice's csv trims nothing, so the blanks of the empty clients stay too.
        ASSERT_GE(rows.size(), e.Row);
        // value gives an empty string when a row has fewer fields than expected, so a short row
        // fails the comparison instead of reading out of range.
        EXPECT_EQ(rows[e.Row - 1].value(e.Col - 1), e.Text) << "(" << e.Row << "," << e.Col << ")";
    }
    // The csv holds the date as it is displayed, which also shows that LibreOffice applies the
    // dd.mm.yyyy format to the date cell.
    EXPECT_EQ(rows[5].value(4), QStringLiteral("22.12.2026"));

    // A csv carries no page setup, so the same xls is converted a second time to read orientation,
    // scale and margins.
    const QString xlsx = ConvertWithSoffice(path, QStringLiteral("xlsx"), QStringLiteral("xlsx"), out.path());
    ASSERT_FALSE(xlsx.isEmpty());
    const QJsonObject page = ReadSpreadsheetBack(QStringLiteral("xlsx"), xlsx);
    const QJsonObject setup = page.value(u"setup").toObject();
    EXPECT_EQ(setup.value(u"orientation").toString(), QStringLiteral("landscape"));
    EXPECT_EQ(setup.value(u"scale").toString(), QStringLiteral("83"));
    const QJsonObject margins = page.value(u"margins").toObject();
    // The margins come back as text after a conversion, so they get a small tolerance here, unlike
    // in the direct read-back. A missing margin would read as 0 and still fail, even against 0.04.
    const struct {
        const char* side;
        double inches;
    } expected[] = {{"left", 0.4}, {"top", 0.4}, {"right", 0.4}, {"bottom", 0.04}};
    // (LibreOffice keeps no header and footer margins for a sheet without header and footer.)
    for (const auto& m : expected)
        EXPECT_NEAR(margins.value(QLatin1String(m.side)).toString().toDouble(), m.inches, 0.005) << m.side;
}
