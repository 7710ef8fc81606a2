#pragma once
// The record text of the trading service: requests and responses travel inside the
// operations' string parameters as items NAME=value, separated by U+007F, records ended
// by "#".
#include "platform/DateTime.h"

#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringView>

#include <atomic>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace RecordText {
inline constexpr QChar ItemSeparator = QChar(0x7F);
inline constexpr QChar RecordEnd = u'#';
} // namespace RecordText

// How a request text ends.
enum class TRequestEnd {
    Hash,      // "#" directly after the last value (the rule)
    None,      // nothing after the last value
    EachItem   // every item, the last one too, followed by U+007F; no "#"
};

// The ending the service expects for an operation's request: None for GetSessionCurrency,
// EachItem for GetAllFinance, GetDealsEdIzm, SetEditSign, SetAccessCorrection,
// SetObservedDemand and GetPaymentCondTxt, Hash for every other operation.
TRequestEnd RequestEndOf(QStringView operation);

// Builds a request text. A value never carries "#", U+007F, CR or LF: they are removed
// when it is written, so no value can end the record or add items of its own.
class TRequestText {
public:
    TRequestText& Add(const QString& name, const QString& value);
    TRequestText& AddInt(const QString& name, qint64 value);          // decimal, "-1"
    TRequestText& AddFloat(const QString& name, double value);        // ".", no grouping
    TRequestText& AddDate(const QString& name, TDateTime value);      // "dd.MM.yyyy"
    // A block of items that ends every item with U+007F itself (the delivery and payment
    // blocks, built with TRequestEnd::EachItem); the next item follows it directly.
    TRequestText& AddBlock(const TRequestText& block);

    QString Text(TRequestEnd end = TRequestEnd::Hash) const;
    bool IsEmpty() const { return FText.isEmpty(); }

    // NAME1, NAME2, ...: the name of an indexed field of the 1-based row.
    static QString Indexed(const QString& name, int row) { return name + QString::number(row); }
    // The value as it is written: without "#", U+007F, CR and LF.
    static QString CleanValue(const QString& value);

private:
    QString FText;
    bool FOpenItem = false;   // the last item still needs its separator
};

// One record of a response (or a whole response read as one item list): fields are read
// by name without regard to case, the first item of a name wins, a missing field reads as
// empty. Values keep everything after the item's first "=". Items are views into the
// response text, which the records of one response share; a QString is made only for a
// field that is read as text.
class TRecordFields {
public:
    TRecordFields() = default;
    TRecordFields(const TRecordFields& other) { *this = other; }
    TRecordFields& operator=(const TRecordFields& other)
    {
        FShared = other.FShared;
        FItems = other.FItems;
        FText = other.FText;
        FCount = other.FCount;
        FIndexFirst = other.FIndexFirst;
        FIndexMask = other.FIndexMask;
        FNext.store(other.FNext.load(std::memory_order_relaxed), std::memory_order_relaxed);
        FLookups.store(other.FLookups.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return *this;
    }

    QString Field(QStringView name) const;
    // The value as a view into the response text, for a caller that only reads it (valid
    // while this record or another of its response lives); empty when the field is missing.
    QStringView FieldView(QStringView name) const;
    bool HasField(QStringView name) const;
    // Text that is no integer (or a missing field) reads as the default.
    int IntField(QStringView name, int def) const;
    // "." as the decimal separator; text that is no number reads as the default.
    double FloatField(QStringView name, double def = 0) const;
    // Times (period lengths, remaining times): trimmed, the last 8 characters.
    QString TimeField(QStringView name) const;

    // Number of items that carry a name.
    int Count() const { return int(FCount); }
    bool IsEmpty() const { return FCount == 0; }

private:
    friend class TResponseText;
    // Positions in the text: the name runs from NameStart to Eq (its first "="), the value
    // from Eq + 1 to End (the separator after it, or the end of the text).
    struct TItem {
        quint32 NameStart;
        quint32 Eq;
        quint32 End;
        // The key of the case-folded name (for the index) above bit 0, which is set when
        // an earlier item of the record has this name.
        quint32 Tag;
        quint32 Key() const { return Tag >> 1; }
        bool Repeat() const { return Tag & 1; }
    };
    struct TShared : QSharedData {
        QString Text;
        std::vector<TItem> Items;
        // Per record an open-addressing table of item numbers + 1 (0 = free), holding
        // the first item of each name; a record whose names are those of the record
        // before it, spelled alike, shares that record's table.
        std::vector<quint32> Index;
        // Where the n-th lookup in a record found its item, for the records after it:
        // callers read every record of a response in the same order, rarely the order
        // of the text. Only guesses, so any thread may move them.
        static constexpr int Remembered = 64;
        mutable std::atomic<qint32> Order[Remembered] = {};
    };
    // The item of that name, or null; first the place this lookup had in the record
    // before (records are read alike), then the rest in FindOther.
    const TItem* Find(QStringView name) const
    {
        if (FCount == 0)
            return nullptr;
        const qint32 ordinal = FLookups.load(std::memory_order_relaxed);
        if (ordinal < TShared::Remembered) [[likely]] {
            FLookups.store(ordinal + 1, std::memory_order_relaxed);
            const quint32 learnt = quint32(FShared->Order[ordinal].load(std::memory_order_relaxed));
            if (learnt < FCount && Is(FItems[learnt], name)) {
                FNext.store(qint32(learnt + 1 < FCount ? learnt + 1 : 0), std::memory_order_relaxed);
                return &FItems[learnt];
            }
        }
        return FindOther(name, ordinal);
    }
    const TItem* FindOther(QStringView name, qint32 ordinal) const;
    bool Is(const TItem& item, QStringView name) const
    {
        return !item.Repeat() && qsizetype(item.Eq - item.NameStart) == name.size() &&
               SameName(FText + item.NameStart, name);
    }
    // Whether the name at at (of name's length) is name, regardless of case. The name is
    // compared as written first, without a loop for the usual lengths: callers look up
    // names of many lengths in turn, and a loop would mostly guess its end wrong.
    static bool SameName(const char16_t* at, QStringView name)
    {
        const char16_t* y = name.utf16();
        const qsizetype n = name.size();
        auto word = [](const char16_t* w) {
            quint64 v;
            memcpy(&v, w, sizeof v);
            return v;
        };
        bool same;
#if defined(__SSE2__)
        if (n >= 8 && n <= 16) {
            auto load = [](const char16_t* w) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(w)); };
            const __m128i equal = _mm_and_si128(_mm_cmpeq_epi16(load(at), load(y)),
                                                _mm_cmpeq_epi16(load(at + n - 8), load(y + n - 8)));
            same = _mm_movemask_epi8(equal) == 0xFFFF;
        } else
#endif
        if (n >= 4) {
            same = word(at + n - 4) == word(y + n - 4);
            for (qsizetype i = 0; same && i + 4 < n; i += 4)
                same = word(at + i) == word(y + i);
        } else {
            same = true;
            for (qsizetype i = 0; same && i < n; ++i)
                same = at[i] == y[i];
        }
        return same || SameNameFolded(at, name);
    }
    static bool SameNameFolded(const char16_t* at, QStringView name);
    QStringView Value(const TItem& item) const
    {
        return QStringView(FText + item.Eq + 1, qsizetype(item.End - item.Eq - 1));
    }
    // Splits text into items at U+007F (and at "#" too when single) and into records at
    // "#" (one record when single), appending the records to records.
    // maxRecords bounds the records read (no bound when negative).
    static void Read(const QString& text, bool single, std::vector<TRecordFields>& records, int maxRecords = -1);

    QExplicitlySharedDataPointer<const TShared> FShared;
    const TItem* FItems = nullptr;        // this record's items, in FShared
    const char16_t* FText = nullptr;      // FShared's text
    quint32 FCount = 0;
    quint32 FIndexFirst = 0, FIndexMask = 0;    // this record's table
    // Where the next lookup looks first; only a guess, so any thread may move it.
    mutable std::atomic<qint32> FNext = 0;
    mutable std::atomic<qint32> FLookups = 0;   // lookups made in this record so far
};

// A response split into records at "#" and each record into items at U+007F. An empty
// piece after the final "#" is no record; an empty piece between two "#" is an empty
// record. Only the two separators split: a line break stays inside its value.
class TResponseText {
public:
    explicit TResponseText(const QString& response);
    // Only the first maxRecords records (a page asked for that many): the rest of the text is
    // not split, so a reply of many records costs no more than the page it may fill.
    TResponseText(const QString& response, int maxRecords);

    int Count() const { return int(FRecords.size()); }
    // The record of that index; out of range reads as an empty record.
    const TRecordFields& Record(int index) const;
    const TRecordFields& operator[](int index) const { return Record(index); }

    // The single-record reading: "#" and U+007F both split items, so a name is looked up
    // over the whole response and its first item wins (stage, period state, details).
    static TRecordFields ReadSingle(const QString& response);

private:
    std::vector<TRecordFields> FRecords;
};
