// Number and date texts of the process-wide format.
#include "platform/Clock.h"
#include "platform/Exception.h"
#include "platform/Formats.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>
#include <limits>

namespace {

// Checks how numbers and dates become text and how text is read back, mostly by tables of inputs
// with exact results. The writers are driven by masks or by a fixed general form. Among the
// readers, the Def form returns the caller's default for text it refuses, the Try form reports
// success and the plain form throws. The tables pick a default that no accepted text in them
// yields, so a refusal cannot pass for a value. Only the two-digit-year test replaces the clock.
const char* const Money2 = "### ### ### ### ### ##0.00";
const char* const Money0 = "### ### ### ### ### ##0";
const char* const Volume = "### ### ### ### ### ##0.####";

struct TFloatCase {
    const char* Mask;
    double Value;
    const char* Expected;
};

TEST(FormatFloat, MasksGroupingRoundingAndSigns)
{
    // Doubles near 1.2e17 lie 16 apart, so the literal ending in 678 is stored as the one ending
    // in 680. Sections after a semicolon serve negative values, then zero; the negative section
    // brings its own sign, which is why (1.50) has no minus. An empty mask falls back to the
    // general form.
    const TFloatCase cases[] = {
        {Money2, 0, "0.00"},
        {Money2, 1234.5, "1 234.50"},
        {Money2, -1234.5, "-1 234.50"},
        {Money2, 1234567.891, "1 234 567.89"},
        {Money2, 999.995, "1 000.00"},     // the carry runs into a new group
        {Money2, -0.004, "0.00"},          // rounds to zero: no sign
        {Money2, 123456789012345678.0, "123 456 789 012 345 680.00"},
        {Money0, 1234567, "1 234 567"},
        {Money0, 0.5, "1"},
        {Money0, -0.5, "-1"},
        {Money0, 2.5, "3"},                // halves away from zero, not to even
        {Money0, 1e21, "1 000 000 000 000 000 000 000"}, // more digits than placeholders
        {"0.00", 2.345, "2.35"},
        {"0.00", -2.345, "-2.35"},
        {"0.00", 1.005, "1.01"},           // the decimal value, not the binary 1.00499...
        {"0.00", 1.0049999999999997, "1.00"},
        {"0.00", 0.125, "0.13"},
        {"0.00", 0.1 * 3, "0.30"},
        {"0.####", 3, "3"},                // no point without decimals
        {"0.####", 1.23456, "1.2346"},
        {"0.####", 0.1 + 0.2, "0.3"},
        {Volume, 12345.6789, "12 345.6789"},
        {Volume, 0.00001, "0"},
        {"#.##", 0.5, ".5"},
        {"00000", 42, "00042"},
        {"#,##0.00", 1234.5, "1 234.50"},
        {"0.00;(0.00)", -1.5, "(1.50)"},
        {"0.00;-0.00;\"none\"", 0, "none"},
        {"\"EUR \"0.00", 1, "EUR 1.00"},
        {"", 1234.5, "1234.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.Mask), c.Value), QString::fromUtf8(c.Expected))
            << c.Mask << " of " << c.Value;
}

TEST(FormatFloat, NotANumber)
{
    EXPECT_EQ(FormatFloat("0.00", std::nan("")), "NAN");
    EXPECT_EQ(FormatFloat("0.00", -std::numeric_limits<double>::infinity()), "-INF");
}

TEST(FloatToStr, FifteenDigitsGeneralForm)
{
    // Fifteen digits hide binary noise: 0.1 + 0.2 is 0.30000000000000004 and reads 0.3. They also
    // set the switch to an exponent: 123456789012345 has fifteen digits and stays plain, while
    // 1e15 would need sixteen.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {45000, "45000"},
        {45000.5, "45000.5"},
        {0.1 + 0.2, "0.3"},
        {-1.25, "-1.25"},
        {2.0 / 3, "0.666666666666667"},
        {123456789012345, "123456789012345"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {0.00001, "0.00001"},
        {1.5e-7, "1.5E-7"},
    };
    for (const auto& [v, expected] : cases)
        EXPECT_EQ(FloatToStr(v), QString::fromLatin1(expected)) << v;
}

TEST(FloatToStr, LargestAndSmallestDoublesReadBack)
{
    const double max = std::numeric_limits<double>::max();
    // Rounded to fifteen digits the largest double would be 1.79769313486232E308, beyond the range
    // and unreadable. The last digit therefore has to go down to 1 here.
    EXPECT_EQ(FloatToStr(-max), "-1.79769313486231E308");
    for (double v : {max, -max, std::nextafter(max, 0.0), 1.7976931348623e308, std::numeric_limits<double>::min(),
                     std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min()}) {
        double back = 0;
        ASSERT_TRUE(TryStrToFloat(FloatToStr(v), back)) << FloatToStr(v).toStdString();
        EXPECT_NEAR(back / v, 1.0, 1e-14) << v;
    }
}

TEST(StrToIntDef, DefaultsForNoInteger)
{
    // Hexadecimal text fills the 32 bits, so $FFFFFFFF is -1, while $100000000 needs a 33rd bit
    // and gives the default. Decimal text has to fit the signed range instead.
    const std::pair<const char*, int> cases[] = {
        {"", 99},
        {"abc", 99},
        {" 12 ", 12},
        {"-7", -7},
        {"+7", 7},
        {"1.5", 99},
        {"12abc", 99},
        {"- 5", 99},
        {"$1F", 31},
        {"0x1f", 31},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"$100000000", 99},
        {"2147483647", 2147483647},
        {"2147483648", 99},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"-2147483649", 99},
        {"\xEF\xBC\x91\xEF\xBC\x92", 99}, // full-width digits are no digits here
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(StrToIntDef(QString::fromUtf8(text), 99), expected) << text;

    EXPECT_EQ(StrToInt64Def("9223372036854775807", 0), std::numeric_limits<qint64>::max());
    EXPECT_EQ(StrToInt64Def("-9223372036854775808", 0), std::numeric_limits<qint64>::min());
    EXPECT_EQ(StrToInt64Def("9223372036854775808", 5), 5);
    EXPECT_EQ(StrToInt(" 42"), 42);
    EXPECT_THROW(StrToInt("4 2"), Exception);
}

TEST(StrToFloatDef, PointIsTheOnlySeparator)
{
    // An exponent that overflows is refused rather than turned into infinity, and the words inf
    // and nan are no numbers here, although strtod would take them.
    const std::pair<const char*, double> cases[] = {
        {"", -1},      {"abc", -1},     {" 12 ", 12},  {"1,5", -1},    {"1.5", 1.5}, {"-0.25", -0.25},
        {".5", 0.5},   {"5.", 5},       {"1e3", 1000}, {"1E-2", 0.01}, {"1e", -1},   {"1e999", -1},
        {"1 000", -1}, {"inf", -1},     {"nan", -1},   {".", -1},      {"+2", 2},    {"1.2.3", -1},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(StrToFloatDef(QString::fromUtf8(text), -1), expected) << text;
    EXPECT_THROW(StrToFloat("1,5"), Exception);
}

// Short plain decimals are summed up and divided by a power of ten; the result must be the
// correctly rounded one from_chars gives, to the last bit, for every length and sign.
TEST(StrToFloatDef, ShortDecimalsRoundAsTheLongForm)
{
    auto exact = [](const std::string& s) {
        double v = 0;
        std::from_chars(s.data(), s.data() + s.size(), v);
        return v;
    };
    std::vector<std::string> texts = {"0.1",  "0.3", "-0.0", "152340.75", "999999999999999", "0.000000000000001",
                                      "1.7976931348623", "00000000000000.5", "123456789.012345", "-2.675"};
    std::mt19937_64 random(20261222);
    for (int n = 0; n < 20000; ++n) {
        // Up to fifteen digits form an integer below 2^53, and powers of ten up to 10^22 are exact
        // doubles, so one division rounds once. With 3 digits, point 1 gives a form like 4.07;
        // point 0 or 3 writes no point at all.
        const int digits = 1 + int(random() % 15), point = int(random() % (digits + 1));
        std::string t = random() % 2 ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0)
                t += '.';
            t += char('0' + random() % 10);
        }
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        double v = 0;
        ASSERT_TRUE(TryStrToFloat(QString::fromStdString(t), v)) << t;
        // Comparing bits tells -0.0 from 0.0, which == would treat as equal.
        EXPECT_EQ(std::bit_cast<quint64>(v), std::bit_cast<quint64>(exact(t))) << t;
    }
}

TEST(Dates, ShortDateTextBothWays)
{
    EXPECT_EQ(DateToStr(0), "30.12.1899");
    // The fraction is dropped, not rounded: 18:00 still belongs to the 21st.
    EXPECT_EQ(DateToStr(EncodeDate(2026, 12, 21) + 0.75), "21.12.2026");
    EXPECT_EQ(StrToDateDef("21.12.2026", -1), EncodeDate(2026, 12, 21));
    EXPECT_EQ(StrToDateDef(" 1.2.2026 ", -1), EncodeDate(2026, 2, 1));
    for (const char* bad : {"", "31.02.2026", "2026-12-21", "21.12", "21.12.2026 10:00", "a.b.c", "21..2026", "121.12.2026"})
        EXPECT_EQ(StrToDateDef(bad, -1), -1) << bad;
    EXPECT_THROW(StrToDate("31.02.2026"), Exception);
}

TEST(Dates, TwoDigitYearsFallWithinFiftyYearsOfNow)
{
    // Two digits are placed against the clock's 2026: 75 becomes 2075, 49 years ahead, but 2080
    // would be 54 ahead, so 80 becomes 1980.
    TClockOverride clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    EXPECT_EQ(StrToDateDef("21.12.26", -1), EncodeDate(2026, 12, 21));
    EXPECT_EQ(StrToDateDef("21.12.80", -1), EncodeDate(1980, 12, 21));
    EXPECT_EQ(StrToDateDef("21.12.75", -1), EncodeDate(2075, 12, 21));
}

TEST(FormatDateTime, OldFormatLetters)
{
    // The month, day, hour, minute, second and millisecond all differ, so a mixed-up letter shows.
    // Single letters drop the leading zero, as in 9:5:3.
    const TDateTime v = EncodeDateTime(2026, 12, 1, 9, 5, 3, 7);
    const std::pair<const char*, const char*> cases[] = {
        {"yyyy.dd.mm", "2026.01.12"},
        {"dd.mm.yyyy hh:nn:ss", "01.12.2026 09:05:03"},
        {"dd.MM.yyyy", "01.12.2026"},
        {"hh:mm", "09:05"}, // minutes right after an hour
        {"d/m/yy", "1.12.26"},
        {"h:n:s.zzz", "9:5:3.007"},
        {"'day' d \"of\" mm", "day 1 of 12"},
    };
    for (const auto& [fmt, expected] : cases)
        EXPECT_EQ(FormatDateTime(fmt, v), QString::fromUtf8(expected)) << fmt;
}

} // namespace
