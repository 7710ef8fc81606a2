#include "client/ENGL_SERVRecords.h"

#include "platform/Formats.h"

#include <algorithm>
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

// Whether n units at x and y are equal, four at a time (the last four overlapping the
// ones before): names are short, and a call of memcmp costs more than comparing them.
inline bool SameUnits(const char16_t* x, const char16_t* y, qsizetype n)
{
    auto word = [](const char16_t* at) {
        quint64 w;
        memcpy(&w, at, sizeof w);
        return w;
    };
    if (n < 4) {
        for (qsizetype i = 0; i < n; ++i)
            if (x[i] != y[i])
                return false;
        return true;
    }
    for (qsizetype i = 0; i + 4 < n; i += 4)
        if (word(x + i) != word(y + i))
            return false;
    return word(x + n - 4) == word(y + n - 4);
}

// Names are ASCII in practice: compare those directly, anything else the Unicode way.
bool SameName(QStringView a, QStringView b)
{
    // The usual case first: the name spelled as the service writes it.
    if (SameUnits(a.utf16(), b.utf16(), a.size()))
        return true;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= 0x80 || y >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (x >= u'a' && x <= u'z')
            x -= 32;
        if (y >= u'a' && y <= u'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

// One character as SameName sees it: names equal to SameName give equal keys. Surrogates
// count as one value, since the Unicode comparison folds whole code points.
inline char16_t KeyChar(char16_t c)
{
    if (c >= 0x80) [[unlikely]]
        c = QChar::isSurrogate(c) ? char16_t(0) : char16_t(QChar::toCaseFolded(char32_t(c)));
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

// From the length and three characters: cheap, and names of one response rarely share it.
inline quint32 NameKey(const char16_t* name, qsizetype length)
{
    if (length == 0)
        return 0x9E3779B9u;
    const quint32 a = KeyChar(name[0]), b = KeyChar(name[length / 2]), c = KeyChar(name[length - 1]);
    quint32 h = quint32(length) * 0x9E3779B1u ^ (a << 16 | c);
    h ^= b * 0x85EBCA6Bu;
    h ^= h >> 15;
    return h * 0x2C1B3C6Du;
}

constexpr char16_t Sep = RecordText::ItemSeparator.unicode(), End = RecordText::RecordEnd.unicode();

inline bool IsSeparator(char16_t c)
{
    return (c == Sep) | (c == End) | (c == u'=');
}

// For each mask of eight characters, the positions of its set bits in order, and how many.
struct TLanes {
    qint32 Position[256][8];
    qint32 Count[256];
    constexpr TLanes() : Position{}, Count{}
    {
        for (int m = 0; m < 256; ++m) {
            int k = 0;
            for (int j = 0; j < 8; ++j)
                if (m & (1 << j))
                    Position[m][k++] = j;
            Count[m] = k;
        }
    }
};
constexpr TLanes Lanes;

// The positions (from 0) of the separators ("=", U+007F, "#") among the first count
// characters of q, written to out (room for count + 8); returns how many. Without branches
// on the text, eight characters at a time where SSE2 is there: the separators come every
// few characters at no predictable place, so a branch per separator would mostly guess
// wrong.
inline int SeparatorPositions(const char16_t* q, int count, qint32* out)
{
    int k = 0, i = 0;
#if defined(__SSE2__)
    const __m128i sep = _mm_set1_epi16(short(Sep)), end = _mm_set1_epi16(short(End)), equals = _mm_set1_epi16('=');
    for (; i + 8 <= count; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, sep), _mm_cmpeq_epi16(v, end)),
                                         _mm_cmpeq_epi16(v, equals));
        const int mask = _mm_movemask_epi8(_mm_packs_epi16(hit, _mm_setzero_si128()));
        const __m128i base = _mm_set1_epi32(i);
        const __m128i* lanes = reinterpret_cast<const __m128i*>(Lanes.Position[mask]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_add_epi32(base, _mm_loadu_si128(lanes)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 4), _mm_add_epi32(base, _mm_loadu_si128(lanes + 1)));
        k += Lanes.Count[mask];
    }
#endif
    for (; i < count; ++i) {
        out[k] = i;
        k += IsSeparator(q[i]);
    }
    return k;
}

// Plain decimal integers without blanks are read here; every other form by StrToIntDef.
bool PlainInt(QStringView v, int& result)
{
    const qsizetype n = v.size();
    qsizetype i = n > 0 && v[0] == u'-' ? 1 : 0;
    if (n - i < 1 || n - i > 9)
        return false;
    int r = 0;
    for (; i < n; ++i) {
        const char16_t c = v[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        r = r * 10 + (c - u'0');
    }
    result = v[0] == u'-' ? -r : r;
    return true;
}

} // namespace

void TRecordFields::Read(const QString& text, bool single, std::vector<TRecordFields>& records)
{
    QExplicitlySharedDataPointer<TShared> shared(new TShared);
    shared->Text = text;
    std::vector<TItem>& items = shared->Items;
    std::vector<std::pair<qsizetype, qsizetype>> bounds;   // first item, item count
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    items.reserve(size_t(n / 16 + 1));

    qsizetype itemStart = 0, eq = -1, recordStart = 0, recordFirstItem = 0;
    auto endItem = [&](qsizetype end) {
        // An item without "=" has no name and cannot be read.
        if (eq >= 0) {
            const qsizetype nameLength = eq - itemStart;
            // The key is made with the record's table (or taken from the record before).
            items.push_back(TItem{itemStart, eq + 1, end - eq - 1, qint32(std::min<qsizetype>(nameLength, INT32_MAX)),
                                  0, false});
        }
        itemStart = end + 1;
        eq = -1;
    };
    // The text a chunk at a time: first where its separators are, then what they do.
    constexpr int Chunk = 512;
    qint32 at[Chunk + 8];
    for (qsizetype base = 0; base < n; base += Chunk) {
        const int count = SeparatorPositions(p + base, int(std::min<qsizetype>(Chunk, n - base)), at);
        for (int k = 0; k < count; ++k) {
            const qsizetype i = base + at[k];
            const char16_t c = p[i];
            if (c == u'=') {
                if (eq < 0)
                    eq = i;
            } else {
                endItem(i);
                if (c == End && !single) {
                    bounds.emplace_back(recordFirstItem, qsizetype(items.size()) - recordFirstItem);
                    recordFirstItem = qsizetype(items.size());
                    recordStart = i + 1;
                }
            }
        }
    }
    endItem(n);
    // A record is kept whatever ends it, "#", U+007F or the end of the text; only an empty
    // piece after the last "#" is no record.
    if (single || recordStart < n)
        bounds.emplace_back(recordFirstItem, qsizetype(items.size()) - recordFirstItem);

    // Each record's table: a power of two at least twice its item count.
    std::vector<quint32>& index = shared->Index;
    std::vector<std::pair<qsizetype, qsizetype>> tables;
    tables.reserve(bounds.size());
    index.reserve(size_t(4 * items.size() + 4 * bounds.size()));
    qsizetype lastFirst = 0, lastCount = -1;
    for (const auto& [first, count] : bounds) {
        // The names of the record before, at the same places and spelled alike: its table
        // holds for this one as it is.
        if (count == lastCount && count > 0) {
            bool same = true;
            for (qsizetype k = 0; k < count && same; ++k) {
                const TItem& a = items[size_t(first + k)];
                const TItem& b = items[size_t(lastFirst + k)];
                same = a.NameLength == b.NameLength && SameUnits(p + a.NameStart, p + b.NameStart, a.NameLength);
            }
            if (same) {
                for (qsizetype k = 0; k < count; ++k) {
                    items[size_t(first + k)].Key = items[size_t(lastFirst + k)].Key;
                    items[size_t(first + k)].First = items[size_t(lastFirst + k)].First;
                }
                tables.push_back(tables.back());
                lastFirst = first;
                continue;
            }
        }
        lastFirst = first;
        lastCount = count;
        qsizetype size = 0;
        if (count > 0) {
            size = 4;
            while (size < 2 * count)
                size *= 2;
        }
        tables.emplace_back(qsizetype(index.size()), size);
        index.resize(index.size() + size_t(size), 0);
        quint32* table = index.data() + tables.back().first;
        for (qsizetype k = first; k < first + count; ++k) {
            TItem& item = items[size_t(k)];
            item.Key = NameKey(p + item.NameStart, item.NameLength);
            const QStringView name(p + item.NameStart, item.NameLength);
            for (qsizetype slot = item.Key & (size - 1);; slot = (slot + 1) & (size - 1)) {
                if (table[slot] == 0) {
                    table[slot] = quint32(k - first + 1);
                    items[size_t(k)].First = true;
                    break;
                }
                const TItem& other = items[size_t(first + table[slot] - 1)];
                if (other.Key == item.Key && other.NameLength == item.NameLength &&
                    SameName(QStringView(p + other.NameStart, other.NameLength), name))
                    break;   // the first item of a name wins
            }
        }
    }

    records.reserve(records.size() + bounds.size());
    for (size_t r = 0; r < bounds.size(); ++r) {
        TRecordFields f;
        f.FShared = shared;
        f.FFirst = bounds[r].first;
        f.FCount = bounds[r].second;
        f.FIndexFirst = tables[r].first;
        f.FIndexMask = tables[r].second - 1;
        records.push_back(std::move(f));
    }
}

const TRecordFields::TItem* TRecordFields::Find(QStringView name) const
{
    if (FCount == 0)
        return nullptr;
    const TItem* items = FShared->Items.data() + FFirst;
    const char16_t* text = reinterpret_cast<const char16_t*>(FShared->Text.constData());
    const qint32 ordinal = FLookups.load(std::memory_order_relaxed);
    if (ordinal < TShared::Remembered)
        FLookups.store(ordinal + 1, std::memory_order_relaxed);
    auto found = [&](qsizetype k) {
        FNext.store(qint32(k + 1 < FCount ? k + 1 : 0), std::memory_order_relaxed);
        if (ordinal < TShared::Remembered)
            FShared->Order[ordinal].store(qint32(k), std::memory_order_relaxed);
        return &items[k];
    };
    auto is = [&](qsizetype k) {
        const TItem& item = items[k];
        return item.First && item.NameLength == name.size() &&
               SameName(QStringView(text + item.NameStart, item.NameLength), name);
    };
    // The place this lookup had in the record before (records are read alike), then the
    // item after the last one found (fields read in the order the service writes them),
    // then the index.
    if (ordinal < TShared::Remembered) {
        const qsizetype learnt = FShared->Order[ordinal].load(std::memory_order_relaxed);
        if (learnt < FCount && is(learnt))
            return found(learnt);
    }
    const qsizetype next = FNext.load(std::memory_order_relaxed);
    const TItem& guess = items[next];
    if (guess.First && guess.NameLength == name.size() &&
        SameName(QStringView(text + guess.NameStart, guess.NameLength), name))
        return found(next);
    const quint32 key = NameKey(name.utf16(), name.size());
    const quint32* table = FShared->Index.data() + FIndexFirst;
    for (qsizetype slot = key & FIndexMask; table[slot] != 0; slot = (slot + 1) & FIndexMask) {
        const TItem& item = items[table[slot] - 1];
        if (item.Key == key && item.NameLength == name.size() &&
            SameName(QStringView(text + item.NameStart, item.NameLength), name))
            return found(table[slot] - 1);
    }
    return nullptr;
}

QStringView TRecordFields::Value(const TItem& item) const
{
    return QStringView(FShared->Text).mid(item.ValueStart, item.ValueLength);
}

QString TRecordFields::Field(QStringView name) const
{
    const TItem* item = Find(name);
    return item ? Value(*item).toString() : QString();
}

bool TRecordFields::HasField(QStringView name) const
{
    return Find(name) != nullptr;
}

int TRecordFields::IntField(QStringView name, int def) const
{
    const TItem* item = Find(name);
    if (!item)
        return def;
    int v = 0;
    if (PlainInt(Value(*item), v))
        return v;
    return StrToIntDef(Value(*item).toString(), def);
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
