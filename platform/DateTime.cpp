/*
 * Converts between TDateTime, calendar fields, Qt's date types and XML Schema text. A TDateTime is
 * a double: the whole part counts days from 30 December 1899 and the size of the fraction is the
 * time of day, even below zero, so -1.25 is 29 December 1899, 06:00. Decoding goes through Split,
 * which rounds to the millisecond, and Combine puts the parts together again. The value carries no
 * time zone and stands for local time, so times with another offset are converted before they are
 * stored.
 */
#include "platform/DateTime.h"

#include "platform/Clock.h"
#include "platform/Exception.h"

#include <cmath>

namespace {

constexpr qint64 MSecsPerDay = 86400000;
// Julian day of 30 December 1899, the day 0 of TDateTime.
const qint64 EpochJulianDay = QDate(1899, 12, 30).toJulianDay();

// Splits a value into its day (counted as the old value counts it) and the milliseconds
// of the time of day, rounded to the millisecond.
void Split(TDateTime value, qint64& day, qint64& msec)
{
    // NaN, infinities and huge values become day 0 at midnight, because converting them to
    // integers below would have no defined result.
    if (!std::isfinite(value) || std::fabs(value) > 1e9) {
        day = 0;
        msec = 0;
        return;
    }
    // Truncation goes toward zero: -1.25 gives day -1 and 0.25 of a day, 21600000 ms. A value of
    // -0.25 gives day 0 at 06:00, the same as 0.25.
    double whole = std::trunc(value);
    qint64 ms = std::llround(std::fabs(value - whole) * double(MSecsPerDay));
    day = qint64(whole);
    // Rounding can fill up the day: 2.9999999999 gives 86400000 ms, which becomes day 3 at
    // midnight. Without this the hour would decode as 24.
    if (ms >= MSecsPerDay) {
        ms -= MSecsPerDay;
        day += value < 0 ? -1 : 1;
    }
    msec = ms;
}

TDateTime Combine(qint64 day, qint64 msec)
{
    double t = double(msec) / double(MSecsPerDay);
    // The time moves the value away from zero on both sides: day -1 at 06:00 is -1.25, which Split
    // reads back.
    return day < 0 ? double(day) - t : double(day) + t;
}

} // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    // QDate by itself also accepts years before 1 and after 9999. On failure result keeps its old
    // value.
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    // 30 December 1899 gives 0, and 1 January 1900 gives 2.
    result = double(QDate(year, month, day).toJulianDay() - EpochJulianDay);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    // 18:00 is 64800000 of 86400000 ms, so 0.75. The largest sum, 86399999, fits an int.
    result = double(((hour * 60 + minute) * 60 + second) * 1000 + msec) / double(MSecsPerDay);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime r = 0;
    if (!TryEncodeDate(year, month, day, r))
        throw Exception(QStringLiteral("Invalid argument to date encode: %1.%2.%3").arg(day).arg(month).arg(year));
    return r;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime r = 0;
    if (!TryEncodeTime(hour, minute, second, msec, r))
        throw Exception(QStringLiteral("Invalid argument to time encode: %1:%2:%3.%4").arg(hour).arg(minute).arg(second).arg(msec));
    return r;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    TDateTime d = EncodeDate(year, month, day);
    TDateTime t = EncodeTime(hour, minute, second, msec);
    // Same sign rule as Combine. For 29 December 1899, 06:00, a plain sum would give -0.75, which
    // reads as 18:00 on the 30th.
    return d < 0 ? d - t : d + t;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    qint64 d = 0, ms = 0;
    Split(value, d, ms);
    QDate::fromJulianDay(d + EpochJulianDay).getDate(&year, &month, &day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec)
{
    qint64 d = 0, ms = 0;
    Split(value, d, ms);
    msec = int(ms % 1000);
    second = int(ms / 1000 % 60);
    minute = int(ms / 60000 % 60);
    // No modulo is needed, since Split keeps ms below one day.
    hour = int(ms / 3600000);
}

TDateTime DateOf(TDateTime value)
{
    qint64 d = 0, ms = 0;
    Split(value, d, ms);
    // Taken from Split and not by truncation, so a value that rounds up to midnight belongs to the
    // next day, in agreement with TimeOf.
    return double(d);
}

TDateTime TimeOf(TDateTime value)
{
    qint64 d = 0, ms = 0;
    Split(value, d, ms);
    // At least 0 and below 1, for negative values too.
    return double(ms) / double(MSecsPerDay);
}

QDate DateTimeToQDate(TDateTime value)
{
    qint64 d = 0, ms = 0;
    Split(value, d, ms);
    return QDate::fromJulianDay(d + EpochJulianDay);
}

QDateTime DateTimeToQDateTime(TDateTime value)
{
    qint64 d = 0, ms = 0;
    Split(value, d, ms);
    const QDate date = QDate::fromJulianDay(d + EpochJulianDay);
    QDateTime q(date, QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::LocalTime);
    if (!q.isValid() && date.isValid()) {
        // A time that the clock skips (the hour of a daylight-saving change): the moment that
        // long after the day's start, so the value stays usable.
        q = date.startOfDay(Qt::LocalTime).addMSecs(ms);
    }
    return q;
}

TDateTime QDateToDateTime(const QDate& date)
{
    // An invalid date gives 0, which is also the value of 30 December 1899; callers that care must
    // check first.
    if (!date.isValid())
        return 0;
    return double(date.toJulianDay() - EpochJulianDay);
}

TDateTime QDateTimeToDateTime(const QDateTime& value)
{
    if (!value.isValid())
        return 0;
    // UTC and fixed-offset values are brought to local time first, because the result can't say
    // which zone it was in.
    QDateTime local = value.timeSpec() == Qt::LocalTime ? value : value.toLocalTime();
    return Combine(local.date().toJulianDay() - EpochJulianDay, local.time().msecsSinceStartOfDay());
}

TDateTime Now()
{
    return QDateTimeToDateTime(TClock::Now());
}

TDateTime Date()
{
    return DateOf(Now());
}

// ---- XML Schema dateTime

namespace {

// A cursor over the text that moves forward only. A failed Digits has already consumed what it
// read, so the caller must give up and not try another form.
class TXsReader {
public:
    explicit TXsReader(const QString& text) : FText(text) {}

    bool AtEnd() const { return FPos >= FText.size(); }
    bool IsDigit() const { return !AtEnd() && FText.at(FPos) >= u'0' && FText.at(FPos) <= u'9'; }
    // The null character returned at the end equals none of the separators the parser asks for, so
    // Take fails there without a bounds check of its own.
    QChar Peek() const { return AtEnd() ? QChar() : FText.at(FPos); }
    bool Take(QChar c)
    {
        if (Peek() != c)
            return false;
        ++FPos;
        return true;
    }
    // Exactly n digits, or at least n when more is true (then at most 18).
    bool Digits(int n, qint64& value, bool more = false)
    {
        value = 0;
        int k = 0;
        while (IsDigit() && (more || k < n)) {
            // 18 digits are sure to fit in a qint64. Further digits are consumed but not added,
            // and the count then makes the call fail.
            if (k < 18)
                value = value * 10 + (FText.at(FPos).unicode() - '0');
            ++FPos;
            ++k;
        }
        return k >= n && k <= 18;
    }
    // Fraction digits (at least one): the value they give, rounded to milliseconds.
    bool FractionMSecs(qint64& msec)
    {
        qint64 value = 0;
        int k = 0;
        while (IsDigit()) {
            // Nine digits are more than enough for milliseconds; the rest are skipped so that the
            // cursor reaches the zone.
            if (k < 9) {
                value = value * 10 + (FText.at(FPos).unicode() - '0');
                ++k;
            }
            ++FPos;
        }
        if (k == 0)
            return false;
        // The result can be 1000: ".9996" gives 999.6, which rounds up. The caller has to carry
        // it.
        msec = std::llround(double(value) / std::pow(10.0, k) * 1000.0);
        return true;
    }

private:
    // Only a reference, so the string must outlive the reader.
    const QString& FText;
    qsizetype FPos = 0;
};

} // namespace

bool TryXSDateTimeToDateTime(const QString& source, TDateTime& result)
{
    const QString text = source.trimmed();
    TXsReader r(text);
    bool negativeYear = r.Take(u'-');
    qint64 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The order of the operands is the grammar, as each call moves the cursor and the first
    // failure ends the chain. Ranges are checked later, and result is written only on success.
    if (!r.Digits(4, year, true) || !r.Take(u'-') || !r.Digits(2, month) || !r.Take(u'-') || !r.Digits(2, day)
        || !r.Take(u'T') || !r.Digits(2, hour) || !r.Take(u':') || !r.Digits(2, minute) || !r.Take(u':')
        || !r.Digits(2, second))
        return false;
    if (year == 0 || year > 999999)
        return false;
    qint64 msec = 0;
    if (r.Take(u'.')) {
        // Any number of digits; rounded to the millisecond.
        if (!r.FractionMSecs(msec))
            return false;
    }
    bool hasOffset = false;
    int offsetSeconds = 0;
    if (r.Take(u'Z')) {
        hasOffset = true;
    } else if (r.Peek() == u'+' || r.Peek() == u'-') {
        // Take consumes a minus; otherwise the comma expression consumes the plus and yields 1.
        // "-05:30" gives -19800 seconds.
        int sign = r.Take(u'-') ? -1 : (r.Take(u'+'), 1);
        qint64 oh = 0, om = 0;
        if (!r.Digits(2, oh) || !r.Take(u':') || !r.Digits(2, om) || oh > 14 || om > 59 || (oh == 14 && om != 0))
            return false;
        hasOffset = true;
        offsetSeconds = sign * int(oh * 3600 + om * 60);
    }
    if (!r.AtEnd())
        return false;

    const int y = int(negativeYear ? -year : year);
    if (!QDate::isValid(y, int(month), int(day)))
        return false;
    QDate date(y, int(month), int(day));
    // 2024-12-31T24:00:00 becomes 2025-01-01T00:00:00. 24:00:00.5 does not qualify and is refused
    // by the hour check below.
    if (hour == 24 && minute == 0 && second == 0 && msec == 0) {
        // The end of a day is the start of the next.
        date = date.addDays(1);
        hour = 0;
    }
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    // Adding msec as a plain number carries a rounded-up 1000 into the seconds: 10:00:59.9996
    // becomes 10:01:00.000.
    qint64 ms = ((hour * 60 + minute) * 60 + second) * 1000 + msec;
    if (ms >= MSecsPerDay) { // a fraction rounded up to the next second at 23:59:59.9995
        date = date.addDays(1);
        ms -= MSecsPerDay;
    }
    if (!hasOffset) {
        // Taken as local time as written.
        result = Combine(date.toJulianDay() - EpochJulianDay, ms);
        return true;
    }
    // 12:00+03:00 is 09:00 UTC, so a machine at UTC+5 stores 14:00. The date can change as well,
    // so it is taken from the converted value.
    const QDateTime value =
        QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::OffsetFromUTC, offsetSeconds).toLocalTime();
    if (!value.isValid())
        return false;
    result = Combine(value.date().toJulianDay() - EpochJulianDay, value.time().msecsSinceStartOfDay());
    return true;
}

TDateTime XSDateTimeToDateTime(const QString& text)
{
    TDateTime r = 0;
    if (!TryXSDateTimeToDateTime(text, r)) {
        // Keeps a long or garbled input from filling the error message.
        QString shown = text.size() > 64 ? text.left(64) + QStringLiteral("...") : text;
        throw Exception(QStringLiteral("'%1' is not a valid XML Schema dateTime value").arg(shown));
    }
    return r;
}

QString DateTimeToXSDateTime(TDateTime value)
{
    const QDateTime local = DateTimeToQDateTime(value);
    // The offset in force at that moment, so summer and winter dates can be written with different
    // ones.
    int offset = local.isValid() ? local.offsetFromUtc() : 0;
    const QDate d = local.date();
    const QTime t = local.time();
    // Padded without its sign, which goes in front afterwards: year -5 becomes "-0005".
    QString year = QString::number(std::abs(d.year())).rightJustified(4, u'0');
    if (d.year() < 0)
        year.prepend(u'-');
    QString s = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                    .arg(year)
                    .arg(d.month(), 2, 10, QChar(u'0'))
                    .arg(d.day(), 2, 10, QChar(u'0'))
                    .arg(t.hour(), 2, 10, QChar(u'0'))
                    .arg(t.minute(), 2, 10, QChar(u'0'))
                    .arg(t.second(), 2, 10, QChar(u'0'))
                    .arg(t.msec(), 3, 10, QChar(u'0'));
    const QChar sign = offset < 0 ? u'-' : u'+';
    // The sign was taken above, so division works on a positive number: -12600 s gives 210 minutes
    // and "-03:30". Odd seconds of old local offsets are dropped: 9017 s is written as "+02:30".
    offset = std::abs(offset) / 60;
    s += QStringLiteral("%1%2:%3").arg(sign).arg(offset / 60, 2, 10, QChar(u'0')).arg(offset % 60, 2, 10, QChar(u'0'));
    return s;
}
