#pragma once
// The old date-time value: days since 30 December 1899, the fraction being the time of day.
// Before the epoch the whole part counts days backwards and the fraction still adds a time
// of day (-1.25 is 29.12.1899 06:00), as the old class library kept it.
#include <QDate>
#include <QDateTime>
#include <QString>

using TDateTime = double;

// Raises Exception for a date or time that does not exist.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);
// Date and time together (the time goes backwards too before the epoch).
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec = 0);

// Times are rounded to the millisecond.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);

TDateTime DateOf(TDateTime value); // midnight of the same day
TDateTime TimeOf(TDateTime value); // the time of day alone (0 <= t < 1)

// Conversions to Qt. A QDateTime is taken in local time; the result of DateTimeToQDateTime is local.
QDate DateTimeToQDate(TDateTime value);
QDateTime DateTimeToQDateTime(TDateTime value);
TDateTime QDateToDateTime(const QDate& date);         // invalid date -> 0
TDateTime QDateTimeToDateTime(const QDateTime& value); // invalid -> 0

// The local clock (through TClock, which tests can set).
TDateTime Now();
TDateTime Date();

// XML Schema dateTime: "2026-12-21T10:15:30", fraction of seconds, "Z" or "+03:00".
// A value with an offset is converted to local time; one without is taken as local time.
// Bad text raises Exception.
TDateTime XSDateTimeToDateTime(const QString& text);
bool TryXSDateTimeToDateTime(const QString& text, TDateTime& result);
// Local time with its offset, milliseconds always: "2026-12-21T10:15:30.000+03:00".
QString DateTimeToXSDateTime(TDateTime value);
