#include "client/service/ENGL_SERVRecords.h"

#include "platform/Formats.h"

#include <QRandomGenerator>

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using RecordText::ItemSeparator;
using RecordText::RecordEnd;

TRequestEnd RequestEndOf(QStringView operation)
{
    if (operation == u"GetSessionCurrency")
        return TRequestEnd::None;
    static const char16_t* const eachItem[] = {u"GetAllFinance",       u"GetDealsEdIzm",     u"SetEditSign",
                                               u"SetAccessCorrection", u"SetObservedDemand", u"GetPaymentCondTxt"};
    for (const char16_t* op : eachItem)
        if (operation == QStringView(op))
            return TRequestEnd::EachItem;
    return TRequestEnd::Hash;
}

// ---------------------------------------------------------------- TRequestText

QString TRequestText::CleanValue(const QString& value)
{
    auto unsafe = [](QChar c) { return c == RecordEnd || c == ItemSeparator || c == u'\r' || c == u'\n'; };
    if (std::none_of(value.cbegin(), value.cend(), unsafe))
        return value;
    QString clean;
    clean.reserve(value.size());
    for (QChar c : value)
        if (!unsafe(c))
            clean.append(c);
    return clean;
}

TRequestText& TRequestText::Add(const QString& name, const QString& value)
{
    if (FOpenItem)
        FText.append(ItemSeparator);
    FText.append(CleanValue(name));
    FText.append(u'=');
    FText.append(CleanValue(value));
    FOpenItem = true;
    return *this;
}

TRequestText& TRequestText::AddInt(const QString& name, qint64 value)
{
    return Add(name, IntToStr(value));
}

TRequestText& TRequestText::AddFloat(const QString& name, double value)
{
    return Add(name, FloatToStr(value));
}

TRequestText& TRequestText::AddDate(const QString& name, TDateTime value)
{
    return Add(name, DateToStr(value));
}

TRequestText& TRequestText::AddBlock(const TRequestText& block)
{
    if (block.IsEmpty())
        return *this;
    if (FOpenItem)
        FText.append(ItemSeparator);
    FText.append(block.Text(TRequestEnd::EachItem));
    FOpenItem = false;
    return *this;
}

QString TRequestText::Text(TRequestEnd end) const
{
    switch (end) {
    case TRequestEnd::Hash:
        return FText + RecordEnd;
    case TRequestEnd::None:
        return FText;
    case TRequestEnd::EachItem:
        return FOpenItem ? FText + ItemSeparator : FText;
    }
    return FText;
}

// ---------------------------------------------------------------- TRecordFields

namespace {

// One character as the name comparison sees it: names equal regardless of case give equal
// keys. Surrogates count as one value, since the Unicode comparison folds whole code points.
inline char16_t KeyChar(char16_t c)
{
    if (c >= 0x80) [[unlikely]]
        c = QChar::isSurrogate(c) ? char16_t(0) : char16_t(QChar::toCaseFolded(char32_t(c)));
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

// The seed of the name keys, drawn once per run: a reply cannot choose names whose keys
// collide without knowing it.
const quint64 KNameSeed = QRandomGenerator::system()->generate64() | 1;

// Four units of a name as the name comparison sees them; false when one of them is not
// ASCII (those go through KeyChar one by one).
inline bool FoldedAsciiWord(const char16_t* at, quint64& word)
{
    quint64 w;
    memcpy(&w, at, sizeof w);
    constexpr quint64 Lanes = 0x0001000100010001ull;
    if (w & (0xFF80 * Lanes))
        return false;
    // Per unit (each below 0x80, so no carry crosses into the next): bit 7 is set from
    // "a" on and from the unit after "z" on; "a".."z" lose 32.
    const quint64 fromA = w + (0x80 - 0x61) * Lanes, pastZ = w + (0x80 - 0x7B) * Lanes;
    word = w - (((fromA & ~pastZ) & (0x80 * Lanes)) >> 2);
    return true;
}

inline quint64 MixWord(quint64 h, quint64 w)
{
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

// Four units of a name folded one by one, as FoldedAsciiWord would give them for ASCII.
inline quint64 FoldedWord(const char16_t* at)
{
    quint64 w;
    if (FoldedAsciiWord(at, w))
        return w;
    return quint64(KeyChar(at[0])) | quint64(KeyChar(at[1])) << 16 | quint64(KeyChar(at[2])) << 32 |
           quint64(KeyChar(at[3])) << 48;
}

// From every character of the name, regardless of case, so that names which differ
// anywhere rarely share a key; names alike are still compared in full. Four units at a
// time, the last four overlapping the ones before (ASCII, the usual case, without a loop
// per unit). 31 bits, as an item holds it.
inline quint32 NameKey(const char16_t* name, qsizetype length)
{
    quint64 h = KNameSeed ^ (quint64(length) * 0xC2B2AE3D27D4EB4Full);
    if (length >= 4) {
        for (qsizetype i = 0; i + 4 < length; i += 4)
            h = MixWord(h, FoldedWord(name + i));
        h = MixWord(h, FoldedWord(name + length - 4));
    } else {
        quint64 w = 0;
        for (qsizetype i = 0; i < length; ++i)
            w |= quint64(KeyChar(name[i])) << (16 * i);
        h = MixWord(h, w);
    }
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return quint32(h) >> 1;
}

constexpr char16_t Sep = RecordText::ItemSeparator.unicode(), End = RecordText::RecordEnd.unicode();

// Where "=", U+007F and "#" stand among 16 characters: bit i for character i.
struct TSeparators {
    quint32 Equals, Ends, Hashes;
};

inline TSeparators SeparatorsOf16(const char16_t* q)
{
#if defined(__SSE2__)
    // Packed to bytes with unsigned saturation: only units up to 0xFF keep their value,
    // every other one becomes 0x00 or 0xFF, neither of them a separator.
    const __m128i bytes = _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 8)));
    const __m128i hashes = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(char(End)));
    const __m128i ends = _mm_or_si128(hashes, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(char(Sep))));
    return {quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('=')))), quint32(_mm_movemask_epi8(ends)),
            quint32(_mm_movemask_epi8(hashes))};
#else
    TSeparators s{0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        s.Equals |= quint32(q[i] == u'=') << i;
        s.Hashes |= quint32(q[i] == End) << i;
        s.Ends |= quint32(q[i] == Sep || q[i] == End) << i;
    }
    return s;
#endif
}

// Whether n units at x and y are equal, four at a time (the last four overlapping the
// ones before): names are short, and a call of memcmp costs more than comparing them.
inline bool SameUnits(const char16_t* x, const char16_t* y, quint32 n)
{
    auto word = [](const char16_t* at) {
        quint64 w;
        memcpy(&w, at, sizeof w);
        return w;
    };
    if (n < 4) {
        for (quint32 i = 0; i < n; ++i)
            if (x[i] != y[i])
                return false;
        return true;
    }
    for (quint32 i = 0; i + 4 < n; i += 4)
        if (word(x + i) != word(y + i))
            return false;
    return word(x + n - 4) == word(y + n - 4);
}

// Whether the n units at x and at y of text (of length size) are equal. Names of up to 16
// units are compared in one go where 16 units can be read at both places: their lengths
// differ from item to item, and a loop over them would mostly guess its end wrong.
inline bool SameTextUnits(const char16_t* text, quint32 size, quint32 x, quint32 y, quint32 n)
{
#if defined(__SSE2__)
    if (n <= 16 && std::max(x, y) + 16 <= size) {
        auto load = [&](quint32 at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at)); };
        const __m128i low = _mm_cmpeq_epi16(load(x), load(y));
        const __m128i high = _mm_cmpeq_epi16(load(x + 8), load(y + 8));
        const quint32 equal = quint32(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
        const quint32 wanted = n == 16 ? 0xFFFFu : (1u << n) - 1;
        return (equal & wanted) == wanted;
    }
#endif
    return SameUnits(text + x, text + y, n);
}

} // namespace

bool TRecordFields::SameNameFolded(const char16_t* at, QStringView name)
{
    const QStringView a(at, name.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = name[i].unicode();
        if (x == y)
            continue;
        if (x >= 0x80 || y >= 0x80)
            return a.compare(name, Qt::CaseInsensitive) == 0;
        if (x >= u'a' && x <= u'z')
            x -= 32;
        if (y >= u'a' && y <= u'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

void TRecordFields::Read(const QString& text, bool single, std::vector<TRecordFields>& records)
{
    QExplicitlySharedDataPointer<TShared> shared(new TShared);
    shared->Text = text;
    const char16_t* p = reinterpret_cast<const char16_t*>(shared->Text.constData());
    // Positions are held in 32 bits; no reply comes near that length, a longer text is
    // read up to it.
    const quint32 n = quint32(std::min<qsizetype>(text.size(), 0xFFFFFFF0));
    std::vector<TItem>& items = shared->Items;
    items.reserve(n / 16 + 4);
    std::vector<quint32> recordEnds;   // per record, the number of items up to its end
    recordEnds.reserve(n / 256 + 4);

    constexpr quint32 NoEquals = 0xFFFFFFFF;
    quint32 itemStart = 0, eq = NoEquals, recordStart = 0;
    // Each separator in the order of the text: the first "=" of an item ends its name,
    // U+007F or "#" ends the item (an item without "=" has no name and cannot be read),
    // "#" ends the record too unless the text is read as one record.
    auto separator = [&](quint32 i, bool equals, bool hash) {
        if (equals) {
            if (eq == NoEquals)
                eq = i;
            return;
        }
        if (eq != NoEquals)
            items.push_back(TItem{itemStart, eq, i, 0});
        itemStart = i + 1;
        eq = NoEquals;
        if (hash && !single) {
            recordEnds.push_back(quint32(items.size()));
            recordStart = i + 1;
        }
    };
    quint32 base = 0;
    for (; base + 16 <= n; base += 16) {
        const TSeparators s = SeparatorsOf16(p + base);
        // Item by item: the first "=" before its end (an "=" in a value changes nothing),
        // then the end; the "=" left after the last end belongs to the next item.
        quint32 equals = s.Equals;
        for (quint32 ends = s.Ends; ends != 0; ends &= ends - 1) {
            const int b = std::countr_zero(ends);
            const quint32 before = equals & ((1u << b) - 1);
            if (eq == NoEquals && before != 0)
                eq = base + quint32(std::countr_zero(before));
            separator(base + quint32(b), false, (s.Hashes >> b) & 1);
            equals &= ~before;
        }
        if (eq == NoEquals && equals != 0)
            eq = base + quint32(std::countr_zero(equals));
    }
    for (; base < n; ++base) {
        const char16_t c = p[base];
        if (c == u'=' || c == Sep || c == End)
            separator(base, c == u'=', c == End);
    }
    if (eq != NoEquals)
        items.push_back(TItem{itemStart, eq, n, 0});
    // A record is kept whatever ends it, "#", U+007F or the end of the text; only an empty
    // piece after the last "#" is no record.
    if (single || recordStart < n)
        recordEnds.push_back(quint32(items.size()));

    // Each record's table: a power of two at least twice its item count.
    std::vector<quint32>& index = shared->Index;
    struct TTable {
        quint32 First, Size;
    };
    std::vector<TTable> tables;
    tables.reserve(recordEnds.size());
    quint32 first = 0, lastFirst = 0, lastCount = 0xFFFFFFFF;
    for (const quint32 recordEnd : recordEnds) {
        const quint32 count = recordEnd - first;
        TItem* const record = items.data() + first;
        // The names of the record before, at the same places and spelled alike: its table
        // holds for this one as it is.
        bool same = count == lastCount && count > 0;
        const TItem* const before = items.data() + lastFirst;
        for (quint32 k = 0; k < count && same; ++k) {
            const quint32 length = record[k].Eq - record[k].NameStart;
            same = length == before[k].Eq - before[k].NameStart &&
                   SameTextUnits(p, n, record[k].NameStart, before[k].NameStart, length);
        }
        if (same) {
            for (quint32 k = 0; k < count; ++k)
                record[k].Tag = before[k].Tag;
            tables.push_back(tables.back());
        } else {
            quint32 size = 0;
            if (count > 0) {
                size = 4;
                while (size < 2 * count)
                    size *= 2;
            }
            tables.push_back(TTable{quint32(index.size()), size});
            index.resize(index.size() + size, 0);
            quint32* table = index.data() + tables.back().First;
            for (quint32 k = 0; k < count; ++k) {
                TItem& item = record[k];
                const quint32 length = item.Eq - item.NameStart;
                item.Tag = NameKey(p + item.NameStart, length) << 1;
                const QStringView name(p + item.NameStart, length);
                for (quint32 slot = item.Key() & (size - 1);; slot = (slot + 1) & (size - 1)) {
                    if (table[slot] == 0) {
                        table[slot] = k + 1;
                        break;
                    }
                    const TItem& other = record[table[slot] - 1];
                    if (other.Key() == item.Key() && other.Eq - other.NameStart == length &&
                        SameNameFolded(p + other.NameStart, name)) {
                        item.Tag |= 1;   // the first item of a name wins
                        break;
                    }
                }
            }
        }
        lastFirst = first;
        lastCount = count;
        first = recordEnd;
    }

    records.resize(records.size() + recordEnds.size());
    TRecordFields* out = records.data() + (records.size() - recordEnds.size());
    first = 0;
    for (size_t r = 0; r < recordEnds.size(); ++r) {
        TRecordFields& f = out[r];
        f.FShared = shared;
        f.FItems = items.data() + first;
        f.FText = p;
        f.FCount = recordEnds[r] - first;
        f.FIndexFirst = tables[r].First;
        f.FIndexMask = tables[r].Size - 1;
        first = recordEnds[r];
    }
}

const TRecordFields::TItem* TRecordFields::FindOther(QStringView name, qint32 ordinal) const
{
    auto found = [&](quint32 k) {
        FNext.store(qint32(k + 1 < FCount ? k + 1 : 0), std::memory_order_relaxed);
        if (ordinal < TShared::Remembered)
            FShared->Order[ordinal].store(qint32(k), std::memory_order_relaxed);
        return &FItems[k];
    };
    // The item after the last one found (fields read in the order the service writes
    // them), then the index.
    const quint32 next = quint32(FNext.load(std::memory_order_relaxed));
    if (next < FCount && Is(FItems[next], name))
        return found(next);
    const quint32 key = NameKey(name.utf16(), name.size());
    const quint32* table = FShared->Index.data() + FIndexFirst;
    for (quint32 slot = key & FIndexMask; table[slot] != 0; slot = (slot + 1) & FIndexMask) {
        const TItem& item = FItems[table[slot] - 1];
        if (item.Key() == key && Is(item, name))
            return found(table[slot] - 1);
    }
    return nullptr;
}

bool TRecordFields::HasField(QStringView name) const
{
    return Find(name) != nullptr;
}

QString TRecordFields::Field(QStringView name) const
{
    const TItem* item = Find(name);
    return item ? Value(*item).toString() : QString();
}

QStringView TRecordFields::FieldView(QStringView name) const
{
    const TItem* item = Find(name);
    return item ? Value(*item) : QStringView();
}

int TRecordFields::IntField(QStringView name, int def) const
{
    const TItem* item = Find(name);
    if (!item)
        return def;
    // Plain decimal integers of up to nine digits here, every other form by StrToIntDef.
    const QStringView v = Value(*item);
    const qsizetype n = v.size(), sign = n > 0 && v[0] == u'-' ? 1 : 0;
    if (n - sign >= 1 && n - sign <= 9) {
        int r = 0;
        qsizetype i = sign;
        for (; i < n; ++i) {
            const unsigned d = unsigned(v[i].unicode()) - u'0';
            if (d > 9)
                break;
            r = r * 10 + int(d);
        }
        if (i == n)
            return sign ? -r : r;
    }
    return StrToIntDef(v.toString(), def);
}

double TRecordFields::FloatField(QStringView name, double def) const
{
    const TItem* item = Find(name);
    return item ? StrToFloatDef(Value(*item), def) : def;
}

QString TRecordFields::TimeField(QStringView name) const
{
    const TItem* item = Find(name);
    return item ? Value(*item).trimmed().right(8).toString() : QString();
}

// ---------------------------------------------------------------- TResponseText

TResponseText::TResponseText(const QString& response)
{
    TRecordFields::Read(response, false, FRecords);
}

const TRecordFields& TResponseText::Record(int index) const
{
    static const TRecordFields empty;
    return index >= 0 && index < int(FRecords.size()) ? FRecords[size_t(index)] : empty;
}

TRecordFields TResponseText::ReadSingle(const QString& response)
{
    std::vector<TRecordFields> records;
    TRecordFields::Read(response, true, records);
    return records.front();
}
