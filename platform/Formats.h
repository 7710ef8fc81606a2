#pragma once
// The process-wide number and date format: "." decimal separator, " " thousands separator,
// short date "dd.MM.yyyy". Fixed, never taken from the system locale.
#include "platform/DateTime.h"
#include <QString>

#include <initializer_list>

namespace Formats {
inline constexpr QChar DecimalSeparator = u'.';
inline constexpr QChar ThousandSeparator = u' ';
inline constexpr QChar DateSeparator = u'.';
inline const char* const ShortDateFormat = "dd.mm.yyyy"; // in FormatDateTime letters
} // namespace Formats

// ---- numbers -> text
// Mask as in the old class library: "0" a required digit, "#" an optional digit, "." the
// decimal point, a blank or "," among the integer placeholders groups the digits by three
// with " "; up to three sections "positive;negative;zero"; other characters and quoted text
// are copied. Halves round away from zero. No leading blanks: "### ##0.00" of 1234.5 gives
// "1 234.50", of -1234.5 "-1 234.50". An empty mask gives FloatToStr.
QString FormatFloat(const QString& mask, double value);
// Up to 15 significant digits, "." decimal, no grouping, no trailing zeros: "0.3", "45000",
// "1.5E-7", "1E20".
QString FloatToStr(double value);
QString IntToStr(qint64 value);

// Rounding in decimal arithmetic on the value's shortest decimal text (the same digits
// FormatFloat rounds), one step after the other without going back to binary between
// them: 1.005 to 2 decimals is 1.01. A step keeps Decimals decimals; halves go away from
// zero, or with HalfEven an exact half goes to the even neighbour.
struct TDecimalStep {
    int Decimals;
    bool HalfEven = false;
};
double RoundDecimalSteps(double value, std::initializer_list<TDecimalStep> steps);

// ---- text -> numbers. Text is trimmed first. Integers: optional sign, decimal digits, or
// hexadecimal after "$" or "0x". Fractions: "." decimal separator, optional exponent; ","
// is no separator ("1,5" is no number). Text that is no number (or out of range) gives
// the default.
bool TryStrToInt(const QString& text, int& result);
bool TryStrToInt64(const QString& text, qint64& result);
int StrToIntDef(const QString& text, int def);
qint64 StrToInt64Def(const QString& text, qint64 def);
bool TryStrToFloat(const QString& text, double& result);
bool TryStrToFloat(QStringView text, double& result);
double StrToFloatDef(const QString& text, double def);
double StrToFloatDef(QStringView text, double def);
// Raise Exception ("'abc' is not a valid integer value" style) for text that is no number.
int StrToInt(const QString& text);
double StrToFloat(const QString& text);

// ---- dates
// "dd.MM.yyyy" of the date part.
QString DateToStr(TDateTime value);
QString FormatDate(TDateTime value); // same as DateToStr
// Reads "d.M.yyyy" (one or two digits for day and month; a one- or two-digit year is put
// within 50 years of the current one). Trimmed. Text that is no date gives the default / false.
bool TryStrToDate(const QString& text, TDateTime& result);
TDateTime StrToDateDef(const QString& text, TDateTime def);
TDateTime StrToDate(const QString& text); // raises Exception

// The old format letters: d dd m mm yy yyyy h hh n nn s ss z zzz; "m"/"mm" right after an
// hour means minutes; "/" writes the date separator "."; text in '...' or "..." is copied;
// other characters are copied. "yyyy.dd.mm" and "dd.mm.yyyy hh:nn:ss" work as expected.
QString FormatDateTime(const QString& format, TDateTime value);
