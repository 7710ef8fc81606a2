// Paging of the lists: the caption the buttons read back, the total, the buttons, the request
// numbers, the keys that turn a page and the row marks of a page.
#include "client/common/Paging.h"

#include <Qt>
#include <gtest/gtest.h>

namespace {

// What a list shows for one page: caption, first row, and whether the "<<" and ">>" buttons are
// visible.
struct TState {
    QString caption;
    int first;
    bool prev, next;
};

void ExpectState(const TPaging& p, const TState& s)
{
    EXPECT_EQ(p.Caption(), s.caption);
    EXPECT_EQ(p.FirstRow(), s.first);
    EXPECT_EQ(p.PreviousVisible(), s.prev);
    EXPECT_EQ(p.NextVisible(), s.next);
}

TEST(Paging, FortySevenRecordsAtPageSizeTwenty)
{
    // The 5 is a leftover row on purpose. The constructor must put it back to 1, and TPaging works
    // on the caller's own variables, so both have to outlive it.
    int firstRow = 5, pageSize = 20;
    TPaging p(firstRow, pageSize);
    ExpectState(p, {"1-20", 1, false, true});
    EXPECT_EQ(firstRow, 1);
    p.SetTotal(47);

    EXPECT_TRUE(p.Next());
    ExpectState(p, {"21-40", 21, true, true});
    EXPECT_EQ(p.RequestFirst(), 21);
    EXPECT_EQ(p.RequestCount(), 20);
    EXPECT_TRUE(p.Next());
    ExpectState(p, {"41-47", 41, true, false});
    EXPECT_FALSE(p.Next()); // nothing follows: no load
    ExpectState(p, {"41-47", 41, true, false});

    EXPECT_TRUE(p.Previous());
    ExpectState(p, {"21-40", 21, true, true});
    EXPECT_TRUE(p.Previous());
    ExpectState(p, {"1-20", 1, false, true});
    EXPECT_TRUE(p.Previous()); // the first page reloads
    ExpectState(p, {"1-20", 1, false, true});
    EXPECT_EQ(firstRow, 1); // the list's own variable follows
}

TEST(Paging, ATotalOfZeroTurnsNothing)
{
    int firstRow = 1, pageSize = 20;
    TPaging p(firstRow, pageSize);
    p.SetTotal(47);
    p.Next();
    // Empty returns to the first page and sets the total to zero. ">>" still shows, yet both turns
    // answer false, unlike the reload "<<" gives on the first page of 47 records.
    p.Empty();
    ExpectState(p, {"1-20", 1, false, true});
    EXPECT_EQ(p.Total(), "0");
    EXPECT_FALSE(p.Next());
    EXPECT_FALSE(p.Previous());
    ExpectState(p, {"1-20", 1, false, true});
}

TEST(Paging, TheButtonsReadTheCaptionBack)
{
    int firstRow = 1, pageSize = 20;
    TPaging p(firstRow, pageSize);
    p.SetTotal(45);
    p.Next(); // 21-40
    // Another list changed the shared page size: the caption still says 21-40.
    pageSize = 10;
    // Next starts after the caption's last row, 40 + 1 = 41, and the end is cut from 50 to the
    // total, 45. Previous then steps back by the new size: 41 - 10 = 31.
    EXPECT_TRUE(p.Next());
    ExpectState(p, {"41-45", 41, true, false});
    EXPECT_TRUE(p.Previous());
    ExpectState(p, {"31-40", 31, true, true});

    // "<<" never goes before row 1.
    int first = 1, size = 10;
    TPaging q(first, size);
    q.SetTotal(45);
    q.Next(); // 11-20
    size = 20;
    // From 11-20 a step of 20 would give row -9, so the first row is raised to 1.
    EXPECT_TRUE(q.Previous());
    ExpectState(q, {"1-20", 1, false, true});

    // A new size goes back to the first page and is written through to the shared variable.
    p.SetPageSize(30);
    ExpectState(p, {"1-30", 1, false, true});
    EXPECT_EQ(pageSize, 30);
}

TEST(Paging, PageSizesRowCountsAndKeys)
{
    EXPECT_EQ(Paging::PageSizeItems(), (QStringList{"10", "15", "20", "30", "40", "50", "60"}));
    EXPECT_EQ(Paging::PageSizeFromText("40"), 40);
    for (const char* bad : {"", "x", "9", "61", "-20"})
        EXPECT_EQ(Paging::PageSizeFromText(bad), 20) << bad;

    EXPECT_EQ(Paging::BoundedFindCount(60, 47), 47);
    EXPECT_EQ(Paging::BoundedFindCount(-3, 47), 0);
    EXPECT_EQ(Paging::BoundedFindCount(5, -1), 0);
    // The count asked bounds it too, whatever the reply claims.
    EXPECT_EQ(Paging::BoundedFindCount(4000000, 4000000, 20), 20);
    EXPECT_EQ(Paging::BoundedFindCount(12, 47, 20), 12);
    EXPECT_EQ(Paging::BoundedFindCount(60, 47, 0), 0);
    EXPECT_EQ(Paging::PageRowCount(0), 2); // one blank row
    EXPECT_EQ(Paging::PageRowCount(47), 48);

    using Paging::TKeyTurn;
    EXPECT_EQ(Paging::KeyTurn(Qt::Key_PageDown, 20, 21), TKeyTurn::Next);
    EXPECT_EQ(Paging::KeyTurn(Qt::Key_PageDown, 19, 21), TKeyTurn::None);
    EXPECT_EQ(Paging::KeyTurn(Qt::Key_PageUp, 1, 21), TKeyTurn::Previous);
    EXPECT_EQ(Paging::KeyTurn(Qt::Key_PageUp, 2, 21), TKeyTurn::None);
    EXPECT_EQ(Paging::KeyTurn(Qt::Key_Down, 20, 21), TKeyTurn::None);
}

struct TMark {
    int iDemand = -1;
    bool bSelfDemand = false;
};

TEST(Paging, RowMarksAreSizedByTheRecordsReceived)
{
    TRowMarks<TMark> marks;
    EXPECT_EQ(marks.Count(), 2);
    marks.Resize(3);
    EXPECT_EQ(marks.Count(), 4);
    marks.Set(3, {77, true});
    EXPECT_EQ(marks[3].iDemand, 77);
    marks.Resize(1);
    EXPECT_EQ(marks.Count(), 2);
    EXPECT_EQ(marks[3].iDemand, -1); // gone with the records
    marks.Set(5, {1, true});         // outside: ignored
    EXPECT_EQ(marks.Entry(5), nullptr);
    EXPECT_EQ(marks[-1].iDemand, -1);
    // Entry hands out a pointer into the marks and null outside them, while the index operator
    // reads a default mark there.
    marks.Entry(1)->iDemand = 12;
    marks.Reset(1);
    EXPECT_EQ(marks[1].iDemand, -1);
}

} // namespace
