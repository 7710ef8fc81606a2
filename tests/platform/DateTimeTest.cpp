// TDateTime arithmetic, the clock and XML Schema dateTime texts.
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Puts the process in a time zone for one test (POSIX rules, so no zone database is needed).
class TZoneOverride {
public:
    // The old TZ is saved before it is replaced. qgetenv gives an empty array both for an unset
    // and for an empty variable, so FHad is kept as well.
    explicit TZoneOverride(const char* tz) : FOld(qgetenv("TZ")), FHad(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        // The C library caches the zone until tzset reads TZ again; the destructor repeats the
        // call so later tests are not left in this zone.
        tzset();
    }
    ~TZoneOverride()
    {
        if (FHad)
            qputenv("TZ", FOld);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray FOld;
    bool FHad;
};

const char* const Minsk = "MSK-3"; // +03:00 all year
// POSIX offsets count westwards, so CET-1 is UTC+1. Summer time runs from the last Sunday of March
// at 02:00, the default hour, to the last Sunday of October at 03:00.
const char* const Berlin = "CET-1CEST,M3.5.0,M10.5.0/3";

void ExpectParts(TDateTime v, int y, int mo, int d, int h, int mi, int s, int ms)
{
    int yy, mm, dd, hh, nn, ss, zz;
    DecodeDate(v, yy, mm, dd);
    DecodeTime(v, hh, nn, ss, zz);
    EXPECT_EQ(QDate(yy, mm, dd), QDate(y, mo, d));
    EXPECT_EQ(QTime(hh, nn, ss, zz), QTime(h, mi, s, ms));
}

TEST(DateTime, EpochAndKnownDays)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
    EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0), 0.25);
    ExpectParts(0, 1899, 12, 30, 0, 0, 0, 0);
    EXPECT_THROW(EncodeDate(2026, 2, 29), Exception);
    EXPECT_THROW(EncodeTime(24, 0, 0), Exception);
}

TEST(DateTime, BeforeTheEpochTheTimeStillAddsToTheDay)
{
    const TDateTime v = EncodeDateTime(1899, 12, 29, 6, 0, 0);
    // Day -1 with a quarter day is -1.25, not the -0.75 of plain addition: the whole part carries
    // the sign and the fraction counts forward by its magnitude. DateOf and TimeOf split it back
    // into -1 and 0.25.
    EXPECT_DOUBLE_EQ(v, -1.25);
    ExpectParts(v, 1899, 12, 29, 6, 0, 0, 0);
    EXPECT_EQ(DateOf(v), -1);
    EXPECT_DOUBLE_EQ(TimeOf(v), 0.25);
    const QDateTime q(QDate(1800, 3, 1), QTime(18, 30, 15, 250));
    EXPECT_EQ(DateTimeToQDateTime(QDateTimeToDateTime(q)), q);
}

TEST(DateTime, RoundTripsThroughQt)
{
    // Near year 9999 a double counting days has steps of about 0.04 ms, so whole milliseconds
    // still survive the round trip.
    for (const QDateTime& q : {QDateTime(QDate(2026, 12, 21), QTime(10, 15, 30, 123)),
                               QDateTime(QDate(1, 1, 1), QTime(0, 0)), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999))}) {
        EXPECT_EQ(DateTimeToQDateTime(QDateTimeToDateTime(q)), q) << q.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_EQ(DateTimeToQDate(QDateToDateTime(q.date())), q.date());
    }
    EXPECT_EQ(QDateToDateTime(QDate()), 0);
}

TEST(DateTime, TimeJustBeforeMidnightRoundsIntoTheNextDayConsistently)
{
    // The value lies 8.64 microseconds before midnight and rounds to 00:00:00.000. The carry must
    // reach the date too, or the result would be the start of the 21st, almost a day early.
    const TDateTime v = EncodeDate(2026, 12, 21) + 0.9999999999;
    ExpectParts(v, 2026, 12, 22, 0, 0, 0, 0);
    EXPECT_EQ(DateTimeToQDateTime(v), QDateTime(QDate(2026, 12, 22), QTime(0, 0)));
}

TEST(Clock, NowAndDateComeFromTheSettableClock)
{
    {
        TClockOverride clock(QDateTime(QDate(2026, 12, 21), QTime(10, 15, 30)));
        EXPECT_EQ(Now(), EncodeDateTime(2026, 12, 21, 10, 15, 30));
        EXPECT_EQ(Date(), EncodeDate(2026, 12, 21));
        int calls = 0;
        // ++calls makes each reading one second later, so the second check shows that TClock::Now
        // asks the function again instead of keeping a result.
        TClock::SetForTest([&calls] { return QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(++calls); });
        EXPECT_EQ(TClock::Now().time(), QTime(0, 0, 1));
        EXPECT_EQ(TClock::Now().time(), QTime(0, 0, 2));
    }
    EXPECT_LT(std::abs(TClock::Now().secsTo(QDateTime::currentDateTime())), 5);
}

TEST(XSDateTime, OffsetsAreConvertedToLocalTime)
{
    TZoneOverride zone(Minsk);
    const TDateTime local = EncodeDateTime(2026, 12, 21, 10, 15, 30);
    // A text without an offset is taken as local time. With -02:00, 05:15:30 is 07:15:30Z, which
    // is 10:15:30 at +03:00; 22:00Z on 31 December likewise lands in the new year.
    const std::pair<const char*, TDateTime> cases[] = {
        {"2026-12-21T10:15:30", local},
        {"2026-12-21T07:15:30Z", local},
        {"2026-12-21T10:15:30+03:00", local},
        {"2026-12-21T05:15:30-02:00", local},
        {" 2026-12-21T07:15:30.5Z ", EncodeDateTime(2026, 12, 21, 10, 15, 30, 500)},
        {"2026-12-21T10:15:30.123456789", EncodeDateTime(2026, 12, 21, 10, 15, 30, 123)},
        {"2026-12-31T22:00:00Z", EncodeDateTime(2027, 1, 1, 1, 0, 0)},
        {"2026-12-21T24:00:00", EncodeDate(2026, 12, 22)},
        {"0001-01-01T00:00:00", EncodeDate(1, 1, 1)},
        {"9999-12-31T23:59:59", EncodeDateTime(9999, 12, 31, 23, 59, 59)},
        {"1899-12-30T00:00:00", 0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(XSDateTimeToDateTime(text), expected) << text;
}

TEST(XSDateTime, GarbageRaises)
{
    for (const char* bad : {"", "abc", "2026-12-21", "2026-13-01T00:00:00", "2026-02-30T00:00:00", "2026-12-21T25:00:00",
                            "2026-12-21T10:60:00", "2026-12-21T10:15:30+3:00", "2026-12-21T10:15:30 junk",
                            "2026-12-21T10:15:30.", "0000-01-01T00:00:00", "26-12-21T10:15:30", "2026-12-21 10:15:30",
                            "2026-12-21T10:15:30+15:00"}) {
        // 42 is a marker: a failed Try call must leave the caller's value as it was.
        TDateTime v = 42;
        EXPECT_FALSE(TryXSDateTimeToDateTime(bad, v)) << bad;
        EXPECT_EQ(v, 42);
        EXPECT_THROW(XSDateTimeToDateTime(bad), Exception) << bad;
    }
}

TEST(XSDateTime, WritesLocalTimeWithTheOffsetOfThatDate)
{
    {
        TZoneOverride zone(Minsk);
        const TDateTime v = EncodeDateTime(2026, 12, 21, 10, 15, 30);
        EXPECT_EQ(DateTimeToXSDateTime(v), "2026-12-21T10:15:30.000+03:00");
        EXPECT_DOUBLE_EQ(XSDateTimeToDateTime(DateTimeToXSDateTime(v + 0.5 / 86400)), v + 0.5 / 86400);
    }
    TZoneOverride zone(Berlin);
    // The offset follows the date being written, not today's: +02:00 in July and +01:00 in
    // January.
    EXPECT_EQ(DateTimeToXSDateTime(EncodeDateTime(2026, 7, 1, 12, 0, 0, 5)), "2026-07-01T12:00:00.005+02:00");
    EXPECT_EQ(DateTimeToXSDateTime(EncodeDateTime(2026, 1, 1, 12, 0, 0)), "2026-01-01T12:00:00.000+01:00");
    EXPECT_DOUBLE_EQ(XSDateTimeToDateTime("2026-07-01T10:00:00Z"), EncodeDateTime(2026, 7, 1, 12, 0, 0));
}

TEST(XSDateTime, TimesTheClockSkipsStayUsable)
{
    TZoneOverride zone(Berlin);
    const TDateTime skipped = EncodeDateTime(2026, 3, 29, 2, 30, 0); // clocks go from 02:00 to 03:00
    EXPECT_DOUBLE_EQ(XSDateTimeToDateTime("2026-03-29T02:30:00"), skipped);
    EXPECT_TRUE(DateTimeToQDateTime(skipped).isValid());
    // 02:30 does not exist that night. Taken at the winter offset +01:00 it is 01:30Z, which the
    // clock shows as 03:30+02:00.
    EXPECT_EQ(DateTimeToXSDateTime(skipped), "2026-03-29T03:30:00.000+02:00");
}

} // namespace
