#include "client/ENGL_SERVRecords.h"

#include "platform/Formats.h"

#include <algorithm>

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

void TRecordFields::AddItem(qsizetype start, qsizetype eq, qsizetype end)
{
    // An item without "=" has no name and cannot be read.
    if (eq >= 0)
        FItems.append(TItem{start, eq - start, eq + 1, end - eq - 1});
}

namespace {

// Names are ASCII in practice: compare those directly, anything else the Unicode way.
bool SameName(QStringView a, QStringView b)
{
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

const TRecordFields::TItem* TRecordFields::Find(QStringView name) const
{
    const QStringView text(FText);
    for (const TItem& item : FItems)
        if (item.NameLength == name.size() && SameName(text.mid(item.NameStart, item.NameLength), name))
            return &item;
    return nullptr;
}

QString TRecordFields::Field(QStringView name) const
{
    const TItem* item = Find(name);
    return item ? FText.mid(item->ValueStart, item->ValueLength) : QString();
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
    if (PlainInt(QStringView(FText).mid(item->ValueStart, item->ValueLength), v))
        return v;
    return StrToIntDef(FText.mid(item->ValueStart, item->ValueLength), def);
}

double TRecordFields::FloatField(QStringView name, double def) const
{
    const TItem* item = Find(name);
    return item ? StrToFloatDef(FText.mid(item->ValueStart, item->ValueLength), def) : def;
}

QString TRecordFields::TimeField(QStringView name) const
{
    return Field(name).trimmed().right(8);
}

// ---------------------------------------------------------------- TResponseText

TResponseText::TResponseText(const QString& response)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(response.constData());
    const qsizetype n = response.size();
    TRecordFields current;
    current.FText = response;
    qsizetype itemStart = 0, eq = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c == u'=') {
            if (eq < 0)
                eq = i;
        } else if (c == ItemSeparator) {
            current.AddItem(itemStart, eq, i);
            itemStart = i + 1;
            eq = -1;
        } else if (c == RecordEnd) {
            current.AddItem(itemStart, eq, i);
            const qsizetype items = current.FItems.size();
            FRecords.append(std::move(current));
            current = TRecordFields();
            current.FText = response;
            current.FItems.reserve(items);   // records of one response are alike
            itemStart = i + 1;
            eq = -1;
        }
    }
    // Text after the last "#" is one more record unless it is empty.
    if (itemStart < n) {
        current.AddItem(itemStart, eq, n);
        FRecords.append(std::move(current));
    }
}

const TRecordFields& TResponseText::Record(int index) const
{
    static const TRecordFields empty;
    return index >= 0 && index < FRecords.size() ? FRecords.at(index) : empty;
}

TRecordFields TResponseText::ReadSingle(const QString& response)
{
    TRecordFields fields;
    fields.FText = response;
    const char16_t* p = reinterpret_cast<const char16_t*>(response.constData());
    const qsizetype n = response.size();
    qsizetype itemStart = 0, eq = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c == u'=') {
            if (eq < 0)
                eq = i;
        } else if (c == ItemSeparator || c == RecordEnd) {
            fields.AddItem(itemStart, eq, i);
            itemStart = i + 1;
            eq = -1;
        }
    }
    fields.AddItem(itemStart, eq, n);
    return fields;
}
