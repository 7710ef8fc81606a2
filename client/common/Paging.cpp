/*
 * Bounds what a page may show and moves a list from page to page. TPaging reads its position back
 * from its own caption: Next goes on from the number after the dash, Previous from the one before
 * it, and both rewrite the caption and the button states. The total they test is the one last
 * stored by SetTotal or Empty, and storing a total alone moves nothing.
 */
#include "client/common/Paging.h"

#include <Qt>

namespace Paging {

QStringList PageSizeItems()
{
    return {QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("30"),
            QStringLiteral("40"), QStringLiteral("50"), QStringLiteral("60")};
}

int PageSizeFromText(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= MinPageSize && n <= MaxPageSize ? n : DefaultPageSize;
}

int BoundedFindCount(int findCount, int recordsRead)
{
    // The inner max matters because std::clamp is undefined when its upper bound lies below the
    // lower one.
    return std::clamp(findCount, 0, std::max(0, recordsRead));
}

int BoundedFindCount(int findCount, int recordsRead, int asked)
{
    return std::min(BoundedFindCount(findCount, recordsRead), std::max(0, asked));
}

int PageRowCount(int findCount)
{
    return std::max(findCount, 1) + 1;
}

TKeyTurn KeyTurn(int key, int row, int rowCount)
{
    // With 21 rows the last row is 20. On a page with a single data row, row 1 is both first and
    // last, so either key turns the page.
    if (key == Qt::Key_PageDown && row >= rowCount - 1)
        return TKeyTurn::Next;
    if (key == Qt::Key_PageUp && row <= 1)
        return TKeyTurn::Previous;
    return TKeyTurn::None;
}

} // namespace Paging

namespace {

QString Span(int first, int last)
{
    return QString::number(first) + u'-' + QString::number(last);
}

} // namespace

void TPaging::FirstPage()
{
    FFirstRow = 1;
    FCaption = QStringLiteral("1-") + QString::number(FPageSize);
    FPreviousVisible = false;
    FNextVisible = true;
}

void TPaging::SetPageSize(int pageSize)
{
    FPageSize = std::max(1, pageSize);
    FirstPage();
}

void TPaging::SetTotal(int allCount)
{
    FTotal = QString::number(allCount);
}

void TPaging::Empty()
{
    FTotal = QStringLiteral("0");
    FirstPage();
}

int TPaging::TotalNumber() const
{
    bool ok = false;
    const int n = FTotal.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The caption is the page state the buttons read: the number before its "-", or the (at most
// six) characters after it. A caption that holds no number there reads as this page.
int TPaging::CaptionNumber(bool afterDash) const
{
    // "21-40" gives 21 or 40. Without a dash indexOf returns -1, so the part after it starts at
    // the first character.
    const qsizetype dash = FCaption.indexOf(u'-');
    const QString part = afterDash ? FCaption.mid(dash + 1, 6) : (dash < 0 ? QString() : FCaption.left(dash));
    bool ok = false;
    const int n = part.trimmed().toInt(&ok);
    if (ok)
        return n;
    return afterDash ? Last() : FFirstRow;
}

bool TPaging::Next()
{
    if (FTotal == QLatin1String("0"))
        return false;
    const int total = TotalNumber();
    if (total <= Last())
        return false;
    // With total 47 and size 20, "1-20" becomes "21-40"; the next turn starts at row 41, finds 47
    // below the page's last row 60, and so shows "41-47" and hides ">>".
    FFirstRow = std::max(1, CaptionNumber(true) + 1);
    if (total > Last())
        FCaption = Span(FFirstRow, Last());
    if (FFirstRow > 1)
        FPreviousVisible = true;
    if (total <= Last()) {
        FNextVisible = false;
        FCaption = Span(FFirstRow, total);
    }
    return true;
}

bool TPaging::Previous()
{
    if (FTotal == QLatin1String("0"))
        return false;
    // From "41-47" with size 20 the first row becomes 21; since 47 lies beyond row 40, ">>" shows
    // again.
    FFirstRow = std::max(1, CaptionNumber(false) - FPageSize);
    FCaption = Span(FFirstRow, Last());
    if (FFirstRow == 1)
        FPreviousVisible = false;
    if (TotalNumber() > Last())
        FNextVisible = true;
    return true;
}
