#pragma once
// Paging of the window's lists (sale demands, own demands, deals, traders, deposits): the
// page's first row and size go into the request as a 1-based first row and a count; the
// page shows as "first-last" in a caption that the previous and next buttons read back,
// beside the total; "<<" and ">>" show or hide by the page position. Also the row-mark table
// of a page and the row count a page gets. No widgets here: the areas copy the state into
// their controls.
#include "client/service/ENGL_SERVRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace Paging {

constexpr int MinPageSize = 10;
constexpr int MaxPageSize = 60;
constexpr int DefaultPageSize = 20;

// The page-size choices of the main window's lists ("20" chosen at first).
QStringList PageSizeItems();
// A chosen text as a page size: a number outside 10..60 or no number gives the default.
int PageSizeFromText(const QString& text);

// Records of a page the list may use: the reported count, never below 0 nor above what the
// response actually holds.
int BoundedFindCount(int findCount, int recordsRead);
// Records of a page the list may use when it asked for `asked` records: the reported count
// bounded by what the response holds and by the count asked, so that no reply can make a page
// longer than its request.
int BoundedFindCount(int findCount, int recordsRead, int asked);
// The rows of a page asked for `asked` records: readRow(record, i) for each record the page
// may use (the bounded count), only those records split from the reply.
template <class TRow, class TReadRow>
QList<TRow> ReadPageRows(const QString& response, int findCount, int asked, TReadRow readRow)
{
    const TResponseText records(response, asked);
    const int count = BoundedFindCount(findCount, records.Count(), asked);
    QList<TRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append(readRow(records[i], i));
    return rows;
}
// Grid rows for a page: the title row and one per record, or one blank row for none.
int PageRowCount(int findCount);

// What a key in a paged grid asks for before the grid moves: Page Down on the last row turns
// to the next page, Page Up on the first data row (or above) to the previous one.
enum class TKeyTurn { None, Next, Previous };
TKeyTurn KeyTurn(int key, int row, int rowCount);

} // namespace Paging

// The page position of one list. FirstRow and PageSize are the list's own variables (the
// session context's first row and shared page size, or a frame's own pair), held by reference
// so that the request and the controls always read the same numbers.
class TPaging {
public:
    // Starts on the first page.
    TPaging(int& firstRow, int& pageSize) : FFirstRow(firstRow), FPageSize(pageSize) { FirstPage(); }

    int FirstRow() const { return FFirstRow; }
    int PageSize() const { return FPageSize; }
    // The page caption ("21-40"), the total as shown ("47"), and the buttons.
    const QString& Caption() const { return FCaption; }
    const QString& Total() const { return FTotal; }
    bool PreviousVisible() const { return FPreviousVisible; }
    bool NextVisible() const { return FNextVisible; }

    // The request items: 1-based first row and the count.
    int RequestFirst() const { return std::max(1, FFirstRow); }
    int RequestCount() const { return FPageSize; }

    // First row 1, caption "1-" and the page size, "<<" hidden, ">>" shown.
    void FirstPage();
    // A new page size for this list (the caller keeps the shared size), then the first page.
    void SetPageSize(int pageSize);
    // The total from a successful load.
    void SetTotal(int allCount);
    // An empty result: total "0" and the first page.
    void Empty();

    // ">>": nothing while the total reads "0" or when no row follows the page; else the page
    // after the one the caption shows. True when the page moved (load it).
    bool Next();
    // "<<": nothing while the total reads "0"; else the page before the one the caption shows,
    // never before row 1. True when a load follows (also on the first page, which reloads).
    bool Previous();

private:
    int Last() const { return FFirstRow + FPageSize - 1; }
    int TotalNumber() const;
    int CaptionNumber(bool afterDash) const;

    int& FFirstRow;
    int& FPageSize;
    QString FCaption;
    QString FTotal = QStringLiteral("0");
    bool FPreviousVisible = false;
    bool FNextVisible = true;
};

// The marks of a page's rows, entry r for grid row r (entry 0, the title row, carries nothing),
// sized by the records received. Reading outside gives a blank mark; writing outside is ignored.
template <typename TMark>
class TRowMarks {
public:
    // Entries for a page of findCount records; the entries kept keep their marks, new ones
    // start blank.
    void Resize(int findCount) { FMarks.resize(size_t(Paging::PageRowCount(findCount))); }
    int Count() const { return int(FMarks.size()); }
    const TMark& operator[](int row) const
    {
        return row >= 0 && size_t(row) < FMarks.size() ? FMarks[size_t(row)] : Blank();
    }
    void Set(int row, const TMark& mark)
    {
        if (row >= 0 && size_t(row) < FMarks.size())
            FMarks[size_t(row)] = mark;
    }
    // Null outside the table.
    TMark* Entry(int row) { return row >= 0 && size_t(row) < FMarks.size() ? &FMarks[size_t(row)] : nullptr; }
    const TMark* Entry(int row) const
    {
        return row >= 0 && size_t(row) < FMarks.size() ? &FMarks[size_t(row)] : nullptr;
    }
    void Reset(int row) { Set(row, TMark{}); }

private:
    static const TMark& Blank()
    {
        static const TMark blank{};
        return blank;
    }
    std::vector<TMark> FMarks = std::vector<TMark>(2);
};
