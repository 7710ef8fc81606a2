/*
 * Lays out one deal as a printable sheet and saves it as an .xls file. ExportDealInfo is the full
 * path: it takes the date, has BuildDealReport turn three service replies into a workbook value,
 * and hands that to SaveDealReport, which makes the folder and writes the file. Layout code speaks
 * in rows and columns from 1 and in numbered looks; TReportSheet and SetReportCellFormat translate
 * both for the sheet, which counts from 0. The sheet must exist in the book before TReportSheet is
 * used.
 */
#include "client/deals/UDealsList.h"

#include "client/service/ENGL_SERVRecords.h"
#include "client/common/UMisc.h"
#include "components/VGUpdate.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/Formats.h"
#include "platform/xls/XlsRowHeights.h"
#include "platform/xls/XlsWriter.h"

#include <QFile>

#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

const QString ReportFont = QStringLiteral("Times New Roman");
const QString FolderSuffix = QStringLiteral("_Услуги по заготовке древесины");
const QString DateFormat = QStringLiteral("dd.mm.yyyy");

// Firm types of the records after the two participants.
enum : int { BuyerClient = 3, SellerClient = 4, BuyerBranch = 5, SellerBranch = 6 };

struct TFirm {
    QString Participant, RegNumber;
};

// Fields that the reply does not fill stay empty, and BuildDealReport relies on that: an empty
// client means that the participant dealt for itself, an empty branch leaves its box blank.
struct TFirms {
    TFirm Seller, Buyer;               // records 0 and 1
    TFirm SellerClient, BuyerClient;   // types 4 and 3
    QString SellerBranch, BuyerBranch; // types 6 and 5
};

TFirms ReadFirms(const QString& response)
{
    const TResponseText firms(response);
    TFirms result;
    auto read = [&](int i) {
        return TFirm{firms[i].Field(u"PARTICIPANT"), firms[i].Field(u"REG_NUMBER")};
    };
    // The two participants are known by position alone, seller first; their ID_FIRM_TYPE is not
    // looked at. Types count from the third record on.
    result.Seller = read(0);
    result.Buyer = read(1);
    // A later record of a type replaces an earlier one.
    for (int i = 2; i < firms.Count(); ++i) {
        // A record without a readable type gets -1, which matches no case, so it is passed over
        // instead of being taken for a client or branch.
        switch (firms[i].IntField(u"ID_FIRM_TYPE", -1)) {
        case BuyerClient: result.BuyerClient = read(i); break;
        case SellerClient: result.SellerClient = read(i); break;
        case BuyerBranch: result.BuyerBranch = firms[i].Field(u"PARTICIPANT"); break;
        case SellerBranch: result.SellerBranch = firms[i].Field(u"PARTICIPANT"); break;
        default: break;
        }
    }
    return result;
}

// Money of the deal's currency: the text read with "." (0 when no number), held to four
// decimals, in the currency's mask.
QString Money(const TRecordFields& deal, QStringView field)
{
    const QString currency = deal.Field(u"VALUTA");
    const double fixed = HoldToFourDecimals(deal.FloatField(field, 0));
    // Unlike DealMoney in the deals page, this appends the currency's name after the figure, since
    // the printed sheet has no separate currency column.
    return FormatMoney(currency, fixed) + u' ' + currency;
}

QString WithoutChars(const QString& text, QStringView banned)
{
    QString result;
    result.reserve(text.size());
    // Characters are dropped, not replaced, so the result can be shorter or empty; both callers
    // then fall back to the deal id. Codes below 32 go in any case, whatever the banned set holds.
    for (QChar c : text)
        if (c.unicode() >= 32 && !banned.contains(c))
            result.append(c);
    return result;
}

// Writes to the book's first sheet with positions from 1, so the numbers in BuildDealReport match
// the printed layout. It holds the book by reference and does not own it: the book must outlive it
// and must already have a sheet, because Sheet() takes the first one without a check.
class TReportSheet {
public:
    explicit TReportSheet(TXlsWorkbook& book) : FBook(book) {}

    // A text in (row, col), merged to lastCol, in report format.
    void Put(int row, int col, int lastCol, int format, const QString& text)
    {
        // The text goes in first so that the cell exists when the format is set. A merge formats
        // its first cell alone; where a merged area needs a border all round, its other cells must
        // be formatted separately, as BuildDealReport does for row 6 and rows 9 to 15.
        Sheet().SetText(row - 1, col - 1, text);
        SetReportCellFormat(FBook, row, col, format);
        if (lastCol > col)
            Sheet().Merge(row - 1, col - 1, row - 1, lastCol - 1);
    }
    void Put(int row, int col, int format, const QString& text) { Put(row, col, col, format, text); }
    void Format(int row, int col, int format) { SetReportCellFormat(FBook, row, col, format); }
    TXlsSheet& Sheet() { return FBook.Sheets.first(); }

private:
    TXlsWorkbook& FBook;
};

} // namespace

TXlsCellFormat ReportCellFormat(int format)
{
    struct TLook {
        double Size;
        bool Bold, Borders;
        TXlsHAlign HAlign;
        TXlsVAlign VAlign;
    };
    // The position in this table is the format number less one, so the unused third entry has to
    // stay: without it formats 4 to 8 would each take the look of the next.
    static const TLook looks[] = {
        {10, true, false, TXlsHAlign::Center, TXlsVAlign::Center},   // 1
        {7, false, true, TXlsHAlign::Center, TXlsVAlign::Center},    // 2
        {0, false, false, TXlsHAlign::General, TXlsVAlign::Bottom},  // 3: not used
        {9, false, true, TXlsHAlign::Center, TXlsVAlign::Center},    // 4
        {7, false, false, TXlsHAlign::Left, TXlsVAlign::Top},        // 5
        {9, false, false, TXlsHAlign::Left, TXlsVAlign::Top},        // 6
        {10, true, true, TXlsHAlign::Center, TXlsVAlign::Center},    // 7
        {9, false, false, TXlsHAlign::Center, TXlsVAlign::Center},   // 8
    };
    // Keeps the index inside the table. Format 0 or 9 would read beyond its ends, and 3 would give
    // a font of size 0.
    if (format < 1 || format > 8 || format == 3)
        return {};
    const TLook& s = looks[format - 1];
    TXlsCellFormat f;
    f.Font = {ReportFont, s.Size, s.Bold};
    f.SetAllBorders(s.Borders);
    f.HAlign = s.HAlign;
    f.VAlign = s.VAlign;
    // All looks wrap, so a long text grows downwards within its merged columns and the fitted row
    // heights have lines to count.
    f.Wrap = true;
    return f;
}

void SetReportCellFormat(TXlsWorkbook& book, int row, int col, int format)
{
    // Lets the function work on a fresh book too; the first call creates the sheet that later
    // calls find.
    if (book.Sheets.isEmpty())
        book.Sheets.append(TXlsSheet());
    TXlsSheet& sheet = book.Sheets.first();
    // ReportCellFormat knows nothing of number formats, so setting its result as it is would turn
    // a date back into a plain number. The existing cell's number format is therefore carried
    // over; font, borders and alignment are replaced.
    TXlsCellFormat f = ReportCellFormat(format);
    // A date keeps its date display under any report format.
    if (const TXlsCell* cell = sheet.FindCell(row - 1, col - 1))
        f.NumberFormat = book.FormatOf(cell->Format).NumberFormat;
    sheet.SetFormat(row - 1, col - 1, book.AddFormat(f));
}

TDealReport BuildDealReport(const QString& firmsResponse, const QString& tradersResponse,
                            const QString& dealResponse, const QDate& today, int sessionId, int dealId)
{
    const TFirms firms = ReadFirms(firmsResponse);
    const TResponseText traders(tradersResponse);
    const TRecordFields deal = TResponseText::ReadSingle(dealResponse);
    // NUM_DEAL names the file and the sheet; the number printed in the table is REG_NUMBER, a
    // different field.
    const QString dealNumber = deal.Field(u"NUM_DEAL");
    const TFirm& p0 = firms.Seller;
    const TFirm& p1 = firms.Buyer;
    // Two missing participants are no proof that the deal has one participant.
    const bool sameParticipant = !p0.Participant.isEmpty() && p0.Participant == p1.Participant;

    TDealReport report;
    report.FileName = DealReportFileName(dealNumber, dealId);
    report.Book.Sheets.append(TXlsSheet());
    TReportSheet s(report.Book);
    // A reference into the book's sheet list: appending another sheet while it is in use could
    // move the list's elements and leave it dangling.
    TXlsSheet& sheet = s.Sheet();
    sheet.Name = DealReportSheetName(dealNumber, dealId);

    TXlsPageSetup& page = sheet.Page;
    page.Landscape = true;
    page.SettingsValid = true;
    page.ScalePercent = 83;
    page.MarginLeft = 0.4;
    page.MarginTop = 0.4;
    page.MarginRight = 0.4;
    page.MarginBottom = 0.04;
    page.MarginHeader = 0;
    page.MarginFooter = 0;

    // Eleven widths although the table has ten columns, because the texts of rows 21 and 22 are
    // merged across to column 11.
    const int widths[] = {4608, 4608, 4608, 3840, 3328, 3072, 2304, 3584, 3584, 3840, 2304};
    for (int c = 0; c < 11; ++c)
        sheet.ColumnWidths.insert(c, widths[c]);

    s.Put(2, 1, 10, 1, QStringLiteral("Открытое акционерное общество \"Северная сырьевая площадка\""));
    s.Put(4, 1, 10, 1,
          sameParticipant
              ? QStringLiteral("ЛИСТ УЧЕТА ЗАЯВКИ НА ПОКУПКУ УЧАСТНИКА БИРЖЕВОЙ ТОРГОВЛИ, СООТВЕТСТВУЮЩАЯ ЗАЯВКА НА "
                               "ПРОДАЖУ КОТОРОГО ЗАФИКСИРОВАНА ТОРГОВОЙ СИСТЕМОЙ В КАЧЕСТВЕ ЛИДИРУЮУЩЕЙ")
              : QStringLiteral("ИНФОРМАЦИЯ О СОВЕРШЕННОЙ БИРЖЕВОЙ СДЕЛКЕ"));

    s.Put(6, 1, 2, 7, QStringLiteral("Лесоматериалы"));
    s.Put(6, 3, 4, 7, QStringLiteral("Торговая сессия №") + QString::number(sessionId));
    TXlsCellFormat date = ReportCellFormat(7);
    date.NumberFormat = DateFormat;
    // This call counts from 0: row 5, column 4 is row 6, column 5 of the layout, and the merge
    // below takes in column 6. The date is stored as a number with a date format, not as text, so
    // it stays a date in the spreadsheet.
    sheet.SetNumber(5, 4, QDateToDateTime(today), report.Book.AddFormat(date));
    sheet.Merge(5, 4, 5, 5);
    // Formats the cells hidden under the three merges as well, so that the borders close around
    // each merged box. The date cell is formatted again here and keeps dd.mm.yyyy because
    // SetReportCellFormat carries the number format over.
    for (int c = 1; c <= 6; ++c)
        s.Format(6, c, 7);

    s.Put(8, 1, 8, 8, QStringLiteral("На биржевых торгах в ОAO \"Северная сырьевая площадка\" совершена следующая сделка:"));

    // Rows 9 to 15, columns 2 to 10: boxed, also where no value stands.
    for (int r = 9; r <= 15; ++r)
        for (int c = 2; c <= 10; ++c)
            s.Format(r, c, 4);
    // Each line of the two-party table goes through here: the seller in columns 2 to 5, the buyer
    // in 6 to 10, column 1 being left for the caption.
    auto sides = [&](int row, const QString& seller, const QString& buyer) {
        s.Put(row, 2, 5, 4, seller);
        s.Put(row, 6, 10, 4, buyer);
    };
    const QString nineBlanks(9, u' ');
    const QString elevenBlanks(11, u' ');
    // Shows a client only where it differs from the participant. With participant number "17", a
    // client "17" or an empty one gives the blanks, while a client "25" gives "25" plus the tail.
    auto client = [](const QString& value, const QString& participantsValue, const QString& tail,
                     const QString& otherwise) {
        return !value.isEmpty() && value != participantsValue ? value + tail : otherwise;
    };
    // The traders' reply is read by position like the participants: record 0 stands under the
    // seller, record 1 under the buyer.
    auto trader = [&](int i) {
        return traders[i].Field(u"FIO") + QStringLiteral(",  ") + traders[i].Field(u"REG_NUMBER");
    };

    sides(9, QStringLiteral("Продавец"), QStringLiteral("Покупатель"));
    s.Put(10, 1, 2, QStringLiteral("Рег. номер участника"));
    sides(10, p0.RegNumber + u' ', p1.RegNumber + u' ');
    s.Put(11, 1, 2, QStringLiteral("Сведения об участнике биржевой торговли"));
    sides(11, p0.Participant, p1.Participant);
    s.Put(12, 1, 2, QStringLiteral("Регистр. номер клиента"));
    sides(12, client(firms.SellerClient.RegNumber, p0.RegNumber, QStringLiteral(" "), nineBlanks),
          client(firms.BuyerClient.RegNumber, p1.RegNumber, QStringLiteral(" "), nineBlanks));
    s.Put(13, 1, 2, QStringLiteral("Сведения о клиенте, в интересах которого совершена сделка"));
    sides(13, client(firms.SellerClient.Participant, p0.Participant, QString(), elevenBlanks),
          client(firms.BuyerClient.Participant, p1.Participant, QString(), elevenBlanks));
    s.Put(14, 1, 2, QStringLiteral("Сведения о структурном подразделении"));
    sides(14, firms.SellerBranch, firms.BuyerBranch);
    s.Put(15, 1, 2, QStringLiteral("Трейдер (Ф.И.О.), регистрационный номер"));
    sides(15, trader(0), trader(1));

    // These titles and the ten values put into row 18 match by column number alone; moving one
    // means moving the other.
    const QString titles[] = {
        QStringLiteral("Регистрационный номер сделки (xx/dddddddd-nnn)"),
        QStringLiteral("Наименование товара, код ТН ВЭД ТС"),
        QStringLiteral("Соответствие качества товара стандартам и другим документам"),
        QStringLiteral("Местонахождение товара"),
        QStringLiteral("Количество товара"),
        QStringLiteral("Цена (без НДС)"),
        QStringLiteral("Ставка НДС"),
        QStringLiteral("Сумма НДС"),
        QStringLiteral("Стоимость (с учётом НДС)"),
        QStringLiteral("Условия поставки"),
    };
    for (int c = 1; c <= 10; ++c)
        s.Put(17, c, 4, titles[c - 1]);

    const QString act = deal.Field(u"ACT");
    double actRate = 0;
    // ACT may hold a rate or words. "20" prints as "20%" with the tax sum beside it; a text that
    // is no number prints unchanged with a dash for the sum. The parsed rate itself is not used.
    const bool actIsNumber = TryStrToFloat(act, actRate);
    s.Put(18, 1, 4, deal.Field(u"REG_NUMBER"));
    s.Put(18, 2, 4, deal.Field(u"NAME_GOOD"));
    s.Put(18, 3, 4, deal.Field(u"STANDART"));
    s.Put(18, 4, 4, deal.Field(u"LOCATION"));
    s.Put(18, 5, 4, deal.Field(u"LOT_VALUE") + u' ' + deal.Field(u"NAME_ED_IZM"));
    // A combined lot gets a dash in place of PRICE; its total in column 9 is printed as for other
    // deals.
    s.Put(18, 6, 4, deal.Field(u"COMBINED_LOT") == u"1" ? QStringLiteral("-") : Money(deal, u"PRICE"));
    s.Put(18, 7, 4, actIsNumber ? act + u'%' : act);
    s.Put(18, 8, 4, actIsNumber ? Money(deal, u"SUM_ACT") : QStringLiteral("-"));
    s.Put(18, 9, 4, Money(deal, u"SUM_DEAL"));
    s.Put(18, 10, 4, QStringLiteral("-"));

    s.Put(19, 1, 10, 6, QStringLiteral("Условия оплаты: ") + deal.Field(u"USL_OPL"));
    s.Put(20, 1, 10, 6, QStringLiteral("Срок выполнения услуг : ") + deal.Field(u"DELIVERY_PERIOD"));
    s.Put(21, 1, 11, 6, QStringLiteral("Дополнительные условия : ") + deal.Field(u"ADD_INFORMATION"));
    s.Put(22, 1, 11, 6, QStringLiteral("Источник финансирования : ") + deal.Field(u"NAME_FINANCE"));
    s.Put(23, 1, 10, 5,
          sameParticipant
              ? QStringLiteral("Настоящий лист учета заявки на покупку участника биржевой торговли, соответствующая "
                               "заявка на продажу которого зафиксирована торговой системой в качестве лидирующей, "
                               "является основанием для заключения биржевого договора на условиях, указанных в "
                               "данном листе по форме,предусмотренной Правилами биржевой торговли в ОAO \"Северная "
                               "сырьевая площадка\", а также для совершения иных действий, предусмотренных Правилами")
              : QStringLiteral("Совершенная биржевая сделка оформляется биржевым договором. Условия, содержащиеся в "
                               "биржевом договоре, должны соответствовать  существу совершенной биржевой сделки. "));
    s.Put(25, 1, 10, 6,
          QStringLiteral("xx-код секции; dddddddd-дата торгов, nnn-порядковый номер регистрации сделки"));

    // Rows 4 to 23 fit their texts, with a tenth added. Row 23 too: the closing paragraph of
    // a one-participant sheet takes more than one line and would be cut at the default height.
    FitXlsRowHeights(sheet, report.Book.Formats, 3, 22, 1.1);
    return report;
}

QString DealReportFolder(const QString& docDir, const QDate& today)
{
    return docDir + u'/' + QString::asprintf("%04d.%02d.%02d", today.year(), today.day(), today.month()) +
           FolderSuffix;
}

QString DealReportFileName(const QString& dealNumber, int dealId)
{
    // These are the characters that Windows forbids in file names. A number "A/1:7" gives
    // "A17.xls".
    const QString name = WithoutChars(dealNumber, u"\\/:*?\"<>|");
    return (name.isEmpty() ? QString::number(dealId) : name) + QStringLiteral(".xls");
}

QString DealReportSheetName(const QString& dealNumber, int dealId)
{
    // The banned set is not the file name's: a sheet name may not hold square brackets but may
    // hold quotes, angle brackets and the bar.
    QString name = WithoutChars(dealNumber, u"[]:*?/\\");
    // Excel allows 31 characters in a sheet name. If the 31st is the first half of a surrogate
    // pair, the cut moves back to 30, because half a pair is not a valid character.
    if (name.size() > 31)
        name.truncate(name.at(30).isHighSurrogate() ? 30 : 31);
    return name.isEmpty() ? QString::number(dealId) : name;
}

QString SaveDealReport(const TDealReport& report, const QString& docDir, const QDate& today)
{
    const QString folder = DealReportFolder(docDir, today);
    std::error_code error;
    // A folder that already exists sets no error, so a second report of the same day passes
    // through. With the error_code form a failure comes back as a value and is raised below as the
    // program's own Exception with the folder in its text.
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    if (error)
        throw Exception(QStringLiteral("Не удалось создать папку \"%1\": %2")
                            .arg(folder, QString::fromLocal8Bit(error.message())));
    const QString path = folder + u'/' + report.FileName;
    SaveXlsWorkbook(report.Book, path);
    return path;
}

QString ExportDealInfo(const QString& firmsResponse, const QString& tradersResponse, const QString& dealResponse,
                       int sessionId, int dealId)
{
    // The clock is read once for both the date on the sheet and the folder's name, so a report
    // made around midnight cannot carry one day and lie under another.
    const QDate today = TClock::Now().date();
    const TDealReport report =
        BuildDealReport(firmsResponse, tradersResponse, dealResponse, today, sessionId, dealId);
    return SaveDealReport(report, TUpdateComp::GetUserDocDir(), today);
}
