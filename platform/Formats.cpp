/*
 * Converts numbers and date values to text and back, with the separators taken from Formats. Mask
 * formatting works on decimal digits instead of the binary value: a double is expanded to its
 * shortest decimal, rounded there, and laid out by a mask section chosen by its sign and by
 * whether it rounded to zero. Reading is done by the TryStrTo functions, which report bad text by
 * returning false; the Def functions turn that into a default value and the plain StrTo ones into
 * an Exception. Dates go through DecodeDate, DecodeTime and TryEncodeDate, and two-digit years
 * depend on the clock as well.
 */
#include "platform/Formats.h"

#include "platform/Clock.h"
#include "platform/Exception.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// ---- decimal digits of a double

// |value| as decimal digits and the position of the decimal point in them:
// value = 0.D1D2D3... * 10^Point. Digits has no leading zero (empty for zero).
struct TDecimal {
    // Characters '0' to '9' without sign or trailing zeros; whoever formats the value puts the
    // minus back.
    std::string Digits;
    // May lie outside the digits on either side: 1200 is "12" with Point 4, and 0.05 is "5" with
    // Point -1.
    int Point = 0;
};

// The shortest decimal text that reads back as the same double. The old library formatted
// from an 18-digit expansion of an extended-precision value; the values it formatted were
// mostly typed decimals or fixed-point money, for which that expansion is the decimal itself.
// The shortest round-trip form of our double gives the same decimal, and so the same
// rounding (1.005 -> "1.01", 2.345 -> "2.35"), free of the binary artefact 1.00499999...
TDecimal ShortestDecimal(double value)
{
    // The value must be finite, which the callers check first: "inf" and "nan" carry no exponent,
    // and std::stoi would throw on them.
    TDecimal d;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string s(buf, res.ptr);
    const auto e = s.find('e');
    std::string mantissa = s.substr(0, e);
    const int exponent = std::stoi(s.substr(e + 1));
    for (char c : mantissa)
        if (c != '.')
            d.Digits += c;
    // Scientific form has one digit before the point and TDecimal has none, hence the extra one:
    // 1.005e+00 becomes "1005" with Point 1.
    d.Point = exponent + 1;
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    // Zero arrives as a single 0 that was just stripped, so empty Digits is the mark of zero that
    // the later code tests.
    if (d.Digits.empty())
        d.Point = 0;
    return d;
}

// Keeps `decimals` digits after the point; the first dropped digit 5..9 rounds up (half away
// from zero, the sign being kept apart), or with halfEven an exact half goes to the even
// neighbour.
void RoundDecimal(TDecimal& d, int decimals, bool halfEven = false)
{
    // The number of leading digits that survive: 1.005 ("1005", Point 1) at 2 decimals keeps 3,
    // and the dropped 5 turns "100" into "101", which is 1.01.
    const long keep = long(d.Point) + decimals;
    // Nothing to drop. Missing decimals are not padded here; FormatWithSection adds the zeros a
    // mask requires.
    if (keep >= long(d.Digits.size()))
        return;
    // The first dropped place is a zero in front of the digits, so the result is zero: 0.004 ("4",
    // Point -2) at 1 decimal gives -1.
    if (keep < 0) {
        d.Digits.clear();
        d.Point = 0;
        return;
    }
    const char first = d.Digits[size_t(keep)];
    bool up = first >= '5';
    // An exact half means a 5 with nothing but zeros after it. Then the last kept digit decides:
    // 0.125 at 2 decimals stays 0.12, while 0.135 goes to 0.14. With no digit kept, the neighbour
    // below is zero, which is even, so it rounds down.
    if (halfEven && first == '5' && d.Digits.find_first_not_of('0', size_t(keep) + 1) == std::string::npos)
        up = keep > 0 && (d.Digits[size_t(keep) - 1] - '0') % 2 == 1;
    d.Digits.resize(size_t(keep));
    if (up) {
        // The carry runs leftwards through the nines. When it leaves the front, a new leading 1
        // moves the point: 9.99 at 1 decimal goes from "99" to "100" with Point 2, that is 10. The
        // same path serves keep = 0, where no digits are left: 0.006 at 2 decimals becomes "1"
        // with Point -1, that is 0.01.
        int i = int(d.Digits.size()) - 1;
        while (i >= 0 && d.Digits[size_t(i)] == '9') {
            d.Digits[size_t(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.Digits[size_t(i)];
        } else {
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Point;
        }
    }
    // Restores the form without trailing zeros, since a carry or the cut can leave some;
    // FormatWithSection would print them as decimals even where the mask has only "#".
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    if (d.Digits.empty())
        d.Point = 0;
}

// ---- masks

struct TMaskSection {
    // Literal text before the number, or the whole text of a section without placeholders.
    QString Prefix;
    QString Suffix;
    // Counted from the first "0" onwards, so "#,##0" gives 1 and "0##" gives 3.
    int MinInt = 0;     // required integer digits
    bool Group = false; // blanks or commas among the integer placeholders
    // Counted up to the last "0": "0.0#" gives 1 and "0.#0" gives 2, with MaxDec 2 in both.
    int MinDec = 0;     // required decimals
    int MaxDec = 0;     // all decimal placeholders
    bool HasDigits = false;
};

// Cuts the mask at semicolons outside quotes. The quotes stay in the pieces because ParseSection
// needs them to tell literals from placeholders. The result has at least one section, even for an
// empty mask, and an unclosed quote runs to the end.
QStringList SplitSections(const QString& mask)
{
    QStringList sections;
    QString cur;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    sections << cur;
    return sections;
}

// Marks each character as normal, quoted or a quote, finds the span of the number, takes the text
// on both sides as literals, and then counts the placeholders inside the span.
TMaskSection ParseSection(const QString& mask)
{
    TMaskSection m;
    // Quoted text is literal; the quotes themselves are not copied.
    enum { Normal, Quoted, Quote };
    // One entry per mask character, so a "0" or "#" inside quotes is not mistaken for a
    // placeholder.
    QList<int> kind(mask.size(), Normal);
    {
        QChar quote;
        for (qsizetype i = 0; i < mask.size(); ++i) {
            const QChar c = mask.at(i);
            if (!quote.isNull()) {
                kind[i] = c == quote ? Quote : Quoted;
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                kind[i] = Quote;
                quote = c;
            }
        }
    }
    // The number part runs from the first placeholder to the last placeholder or point.
    auto isNumberChar = [&](qsizetype i) {
        const QChar c = mask.at(i);
        return kind[i] == Normal && (c == u'0' || c == u'#' || c == u'.');
    };
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < mask.size(); ++i)
        if (isNumberChar(i)) {
            if (first < 0)
                first = i;
            last = i;
        }
    auto copyLiteral = [&](qsizetype from, qsizetype to) {
        QString out;
        for (qsizetype i = from; i < to; ++i)
            if (kind[i] != Quote)
                out += mask.at(i);
        return out;
    };
    // A section of pure text, such as a word shown in place of zero; the digits of the value are
    // then not printed at all.
    if (first < 0) {
        m.Prefix = copyLiteral(0, mask.size());
        return m;
    }
    m.HasDigits = true;
    m.Prefix = copyLiteral(0, first);
    m.Suffix = copyLiteral(last + 1, mask.size());

    bool inDecimals = false;
    bool seenPlaceholder = false;
    bool seenZero = false;
    // Other characters inside the span, quoted ones included, have no place in the output; a blank
    // or comma there only switches grouping on.
    for (qsizetype i = first; i <= last; ++i) {
        const QChar c = mask.at(i);
        if (kind[i] != Normal)
            continue;
        if (!inDecimals) {
            if (c == u'.') {
                inDecimals = true;
            } else if (c == u'0' || c == u'#') {
                if (c == u'0')
                    seenZero = true;
                // Once a "0" has been seen, each later integer placeholder counts as required too,
                // whether it is "0" or "#".
                if (seenZero)
                    ++m.MinInt;
                seenPlaceholder = true;
            } else if ((c == u' ' || c == u',') && seenPlaceholder) {
                m.Group = true;
            }
        } else if (c == u'0' || c == u'#') {
            ++m.MaxDec;
            // A "0" also makes the "#" places before it required, since a decimal cannot be
            // printed without those to its left.
            if (c == u'0')
                m.MinDec = m.MaxDec;
        }
    }
    return m;
}

// A separator goes before each digit that has a multiple of three digits from itself to the end:
// 1234567 breaks before the 2 and the 5.
QString GroupDigits(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += Formats::ThousandSeparator;
        out += digits.at(i);
    }
    return out;
}

// Lays out digits already rounded to the section's MaxDec; decimals beyond it are not cut here.
// The sign is not printed either, so the caller must add it or use a section that contains one.
QString FormatWithSection(const TMaskSection& m, const TDecimal& d)
{
    if (!m.HasDigits)
        return m.Prefix;
    QString intDigits, fracDigits;
    const int len = int(d.Digits.size());
    // Point may exceed the digits, and the gap is filled with zeros: "12" with Point 4 gives 1200.
    // With Point 0 or less, no integer digits come out.
    for (int i = 0; i < d.Point; ++i)
        intDigits += QChar(i < len ? d.Digits[size_t(i)] : '0');
    // A negative Point supplies the zeros right after the decimal point: "5" with Point -1 gives
    // the decimals "05".
    for (int i = d.Point; i < len; ++i)
        fracDigits += QChar(i < 0 ? '0' : d.Digits[size_t(i)]);
    while (fracDigits.size() < m.MinDec)
        fracDigits += u'0';
    // Gives 0.05 its leading zero under "0.00", while "#.##" prints it without one. Grouping
    // follows, so that padded zeros are grouped as well.
    while (intDigits.size() < m.MinInt)
        intDigits.prepend(u'0');
    if (m.Group)
        intDigits = GroupDigits(intDigits);
    QString out = m.Prefix + intDigits;
    if (!fracDigits.isEmpty())
        out += Formats::DecimalSeparator + fracDigits;
    return out + m.Suffix;
}

} // namespace

// The mask holds up to three sections for positive, negative and zero values. An empty or absent
// second or third section falls back to the first.
QString FormatFloat(const QString& mask, double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (mask.isEmpty())
        return FloatToStr(value); // as the old library: no mask, the general form
    const QStringList sections = SplitSections(mask);
    const TMaskSection positive = ParseSection(sections.at(0));
    TDecimal d = ShortestDecimal(value);
    RoundDecimal(d, positive.MaxDec);
    // Decided after rounding, so -0.004 under "0.00" counts as zero and gets no minus.
    const bool zero = d.Digits.empty();
    if (zero && sections.size() >= 3 && !sections.at(2).isEmpty()) {
        const TMaskSection zs = ParseSection(sections.at(2));
        return FormatWithSection(zs, TDecimal{});
    }
    if (value < 0 && !zero) {
        if (sections.size() >= 2 && !sections.at(1).isEmpty()) {
            // The negative section carries its own sign.
            const TMaskSection ns = ParseSection(sections.at(1));
            // Starts again from the value, because this section may have fewer decimals and
            // rounding twice can differ: -1.45 rounded to 1 decimal and then to none gives 2,
            // directly it gives 1.
            TDecimal dn = ShortestDecimal(value);
            RoundDecimal(dn, ns.MaxDec);
            return FormatWithSection(ns, dn);
        }
        return QStringLiteral("-") + FormatWithSection(positive, d);
    }
    return FormatWithSection(positive, d);
}

// General form without a mask: plain notation for decimal exponents from -5 to 14, otherwise an
// "E" form such as 1E15 or 1E-6. Negative zero prints as "0".
QString FloatToStr(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    // 15 significant digits, as the old general format.
    char buf[64];
    // One digit before the point and 14 after it make the 15 significant digits.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    std::string s(buf, res.ptr);
    const auto e = s.find('e');
    std::string digits;
    for (char c : s.substr(0, e))
        if (c != '.')
            digits += c;
    const int exponent = std::stoi(s.substr(e + 1));
    // Near the largest doubles, rounding to 15 digits can step past the largest value
    // (1.79769313486232E308), a text no reader takes back: those round toward zero.
    if (exponent == 308) {
        const std::string text = digits.substr(0, 1) + '.' + digits.substr(1) + "e308";
        double back = 0;
        // Reading the text back is the test for having passed the largest double. The loop then
        // subtracts one from the last place, borrowing through zeros: 1.79769313486232 becomes
        // 1.79769313486231.
        if (std::from_chars(text.data(), text.data() + text.size(), back).ec != std::errc()) {
            size_t k = digits.size();
            while (k > 0 && digits[k - 1] == '0')
                digits[--k] = '9';
            if (k > 0)
                --digits[k - 1];
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    QString out = value < 0 ? QStringLiteral("-") : QString();
    if (exponent >= 15 || exponent < -5) {
        out += QChar(digits[0]);
        if (digits.size() > 1)
            out += Formats::DecimalSeparator + QString::fromLatin1(digits.substr(1));
        out += u'E' + QString::number(exponent);
        return out;
    }
    if (exponent < 0) {
        // The exponent -2 of 0.05 calls for one zero between the point and the digits.
        out += QStringLiteral("0") + Formats::DecimalSeparator + QString(-exponent - 1, u'0') + QString::fromLatin1(digits);
        return out;
    }
    const size_t intCount = size_t(exponent) + 1;
    // Puts back the zeros stripped above where they belong to the integer part: 1200 is "12" with
    // exponent 3 and needs four digits.
    while (digits.size() < intCount)
        digits += '0';
    out += QString::fromLatin1(digits.substr(0, intCount));
    if (digits.size() > intCount)
        out += Formats::DecimalSeparator + QString::fromLatin1(digits.substr(intCount));
    return out;
}

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

// ---- text -> numbers

namespace {

// Sign, then decimal digits or hexadecimal after "$" / "0x"; the magnitude must fit limit
// (hexadecimal may use the whole unsigned range, which then wraps as the old library did).
bool ParseInteger(const QString& source, quint64 decLimitPos, quint64 decLimitNeg, quint64 hexLimit, bool& negative,
                  quint64& magnitude, bool& hex)
{
    const QString t = source.trimmed();
    qsizetype i = 0;
    negative = false;
    hex = false;
    if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-')) {
        negative = t.at(i) == u'-';
        ++i;
    }
    if (i < t.size() && t.at(i) == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < t.size() && t.at(i) == u'0' && (t.at(i + 1) == u'x' || t.at(i + 1) == u'X')) {
        hex = true;
        i += 2;
    }
    // Refuses empty text and a lone sign or hexadecimal prefix.
    if (i >= t.size())
        return false;
    quint64 v = 0;
    const quint64 limit = hex ? hexLimit : (negative ? decLimitNeg : decLimitPos);
    const unsigned base = hex ? 16 : 10;
    for (; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        unsigned digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        // Tests before multiplying, so v cannot overflow. With the limit 2147483647 and v =
        // 214748364, a next digit 7 passes, since 2147483640 / 10 equals v, and 8 fails, since
        // 2147483639 / 10 is one less.
        if (v > (limit - digit) / base)
            return false;
        v = v * base + digit;
    }
    magnitude = v;
    return true;
}

} // namespace

// Leaves result untouched when the text is refused. Hexadecimal may fill all 32 bits, so
// "$FFFFFFFF" gives -1.
bool TryStrToInt(const QString& text, int& result)
{
    bool negative = false, hex = false;
    quint64 m = 0;
    if (!ParseInteger(text, 2147483647ull, 2147483648ull, 0xFFFFFFFFull, negative, m, hex))
        return false;
    const quint32 bits = quint32(m);
    // Negating in unsigned arithmetic lets "-2147483648" through, whose magnitude has no positive
    // int.
    result = negative ? int(quint32(0) - bits) : int(bits);
    return true;
}

// The 64-bit counterpart of TryStrToInt, with the same wrapping: sixteen hexadecimal F digits give
// -1.
bool TryStrToInt64(const QString& text, qint64& result)
{
    bool negative = false, hex = false;
    quint64 m = 0;
    if (!ParseInteger(text, 9223372036854775807ull, 9223372036854775808ull, ~0ull, negative, m, hex))
        return false;
    result = negative ? qint64(0ull - m) : qint64(m);
    return true;
}

// The default also stands in for numbers outside the range of int.
int StrToIntDef(const QString& text, int def)
{
    int r = 0;
    return TryStrToInt(text, r) ? r : def;
}

qint64 StrToInt64Def(const QString& text, qint64 def)
{
    qint64 r = 0;
    return TryStrToInt64(text, r) ? r : def;
}

int StrToInt(const QString& text)
{
    int r = 0;
    if (!TryStrToInt(text, r))
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(text.left(64)));
    // Reached only with a parsed value; the message above quotes at most 64 characters of the bad
    // text.
    return r;
}

bool TryStrToFloat(const QString& text, double& result)
{
    return TryStrToFloat(QStringView(text), result);
}

// Accepts "5." and ".5" but not a lone point, and leaves result untouched on failure.
bool TryStrToFloat(QStringView text, double& result)
{
    const QStringView t = text.trimmed();
    // Only the plain form: sign, digits with one ".", an optional exponent. The digits are
    // summed up on the way while there are few enough for the sum to stay exact.
    qsizetype i = 0;
    // Reads 0 past the end, which matches no expected character, so the scans below stop there
    // without bounds checks of their own.
    auto at = [&](qsizetype k) { return k < t.size() ? t[k].unicode() : char16_t(0); };
    const bool negative = at(0) == u'-';
    if (negative || at(0) == u'+')
        ++i;
    const qsizetype unsignedStart = i;
    int mantissaDigits = 0, fractionDigits = 0;
    quint64 mantissa = 0;
    auto digits = [&](bool fraction) {
        for (char16_t c = at(i); c >= u'0' && c <= u'9'; c = at(++i)) {
            // Nineteen decimal digits fit in 64 bits. Further ones are counted but not summed, and
            // the sum is used only up to 15 digits.
            if (++mantissaDigits <= 19)
                mantissa = mantissa * 10 + (c - u'0');
            fractionDigits += fraction;
        }
    };
    digits(false);
    if (at(i) == u'.') {
        ++i;
        digits(true);
    }
    if (mantissaDigits == 0)
        return false;
    // Up to 15 digits and no exponent (prices, quantities): the digits and the power of ten
    // are both exact doubles, so one division rounds correctly, as from_chars would.
    if (mantissaDigits <= 15 && i == t.size()) {
        static constexpr double Powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        // "12.50" is 1250 / 100. The index stays within the table because fraction digits are
        // among the at most 15 counted.
        const double v = double(mantissa) / Powers[fractionDigits];
        result = negative ? -v : v;
        return true;
    }
    if (at(i) == u'e' || at(i) == u'E') {
        ++i;
        if (at(i) == u'+' || at(i) == u'-')
            ++i;
        const qsizetype exponentStart = i;
        while (at(i) >= u'0' && at(i) <= u'9')
            ++i;
        // An exponent letter needs at least one digit after it, so "1e" and "1e+" are refused.
        if (i == exponentStart)
            return false;
    }
    if (i != t.size())
        return false;
    // The rest by from_chars, which takes no "+": the characters checked above are ASCII.
    std::string s;
    s.reserve(size_t(t.size()) + 1);
    if (negative)
        s += '-';
    for (qsizetype k = unsignedStart; k < t.size(); ++k)
        s += char(t[k].unicode());
    double v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // Catches values outside the range of double, such as "1e400", which pass the checks on form.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(v))
        return false;
    result = v;
    return true;
}

double StrToFloatDef(const QString& text, double def)
{
    return StrToFloatDef(QStringView(text), def);
}

double StrToFloatDef(QStringView text, double def)
{
    double r = 0;
    return TryStrToFloat(text, r) ? r : def;
}

double StrToFloat(const QString& text)
{
    double r = 0;
    if (!TryStrToFloat(text, r))
        throw Exception(QStringLiteral("'%1' is not a valid floating point value").arg(text.left(64)));
    return r;
}

// ---- dates

QString DateToStr(TDateTime value)
{
    return FormatDateTime(QString::fromLatin1(Formats::ShortDateFormat), value);
}

QString FormatDate(TDateTime value)
{
    return DateToStr(value);
}

// Reads day, month and year in that order, in ASCII digits; TryEncodeDate decides whether the date
// exists.
bool TryStrToDate(const QString& text, TDateTime& result)
{
    const QStringList parts = text.trimmed().split(Formats::DateSeparator);
    if (parts.size() != 3)
        return false;
    int numbers[3];
    for (int k = 0; k < 3; ++k) {
        const QString& p = parts.at(k);
        // Two digits for day and month and four for the year, which also keeps v far from
        // overflow.
        const int maxLen = k == 2 ? 4 : 2;
        if (p.isEmpty() || p.size() > maxLen)
            return false;
        int v = 0;
        for (QChar c : p) {
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + (c.unicode() - u'0');
        }
        numbers[k] = v;
    }
    int year = numbers[2];
    if (parts.at(2).size() <= 2) {
        // Two-digit years fall within 50 years of the current one.
        const int currentYear = TClock::Now().date().year();
        // Start of a window of 100 years. With 2026 as the current year it is 1976: 76 becomes
        // 1976, while 75 becomes 1975, falls before the start and moves to 2075.
        const int century = currentYear - 50;
        year += century / 100 * 100;
        if (year < century)
            year += 100;
    }
    return TryEncodeDate(year, numbers[1], numbers[0], result);
}

TDateTime StrToDateDef(const QString& text, TDateTime def)
{
    TDateTime r = 0;
    return TryStrToDate(text, r) ? r : def;
}

TDateTime StrToDate(const QString& text)
{
    TDateTime r = 0;
    if (!TryStrToDate(text, r))
        throw Exception(QStringLiteral("'%1' is not a valid date").arg(text.left(64)));
    return r;
}

// Expands runs of format letters in either case, copies quoted text as it stands and replaces an
// unquoted "/" by the date separator. There are no day or month names: "ddd" is read as "dd"
// followed by "d".
QString FormatDateTime(const QString& format, TDateTime value)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
    auto num = [](int v, int width) { return QString::number(v).rightJustified(width, u'0'); };

    QString out;
    // Set by an hour and cleared by the next date or time field, so in "dd.mm.yyyy hh:mm" the
    // first "mm" is the month and the second the minute. Separators leave it alone, otherwise the
    // colon would turn the minutes into a month.
    bool afterHour = false;
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = format.at(i);
        if (c == u'"' || c == u'\'') {
            qsizetype j = i + 1;
            while (j < n && format.at(j) != c)
                out += format.at(j++);
            // Steps over the closing quote; with an unclosed one it passes the end and stops the
            // loop.
            i = j + 1;
            continue;
        }
        const QChar lc = c.toLower();
        qsizetype run = 1;
        while (i + run < n && format.at(i + run).toLower() == lc)
            ++run;
        if (lc == u'd') {
            out += run == 1 ? QString::number(day) : num(day, 2);
            i += run == 1 ? 1 : 2;
        } else if (lc == u'm') {
            const int v = afterHour ? minute : month;
            out += run == 1 ? QString::number(v) : num(v, 2);
            i += run == 1 ? 1 : 2;
            afterHour = false;
            continue;
        } else if (lc == u'y') {
            out += run <= 2 ? num(std::abs(year) % 100, 2) : num(year, 4);
            // Takes at most four letters at a time; "yyy" also prints the four-digit year.
            i += run <= 2 ? run : (run >= 4 ? 4 : run);
        } else if (lc == u'h') {
            out += run == 1 ? QString::number(hour) : num(hour, 2);
            i += run == 1 ? 1 : 2;
            afterHour = true;
            continue;
        } else if (lc == u'n') {
            out += run == 1 ? QString::number(minute) : num(minute, 2);
            i += run == 1 ? 1 : 2;
        } else if (lc == u's') {
            out += run == 1 ? QString::number(second) : num(second, 2);
            i += run == 1 ? 1 : 2;
        } else if (lc == u'z') {
            out += run < 3 ? QString::number(msec) : num(msec, 3);
            i += run < 3 ? 1 : 3;
        } else if (c == u'/') {
            out += Formats::DateSeparator;
            ++i;
            continue;
        } else {
            out += c;
            ++i;
            continue;
        }
        if (lc.isLetter())
            afterHour = false;
    }
    return out;
}

// Applies the steps in order to the same decimal digits, so their order matters: 1.0049 rounded to
// 3 and then 2 decimals goes through 1.005 to 1.01, while 2 decimals at once give 1.00. Zero,
// infinities and NaN come back unchanged.
double RoundDecimalSteps(double value, std::initializer_list<TDecimalStep> steps)
{
    if (!std::isfinite(value) || value == 0)
        return value;
    TDecimal d = ShortestDecimal(value);
    for (const TDecimalStep& step : steps)
        RoundDecimal(d, step.Decimals, step.HalfEven);
    if (d.Digits.empty())
        return 0.0;   // no "-0" for a small negative amount
    // Follows the definition of TDecimal directly: "101" with Point 1 is written as 0.101e1 and
    // read back as the double nearest to 1.01.
    const std::string text = "0." + d.Digits + "e" + std::to_string(d.Point);
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return std::signbit(value) ? -v : v;
}
