// The record text: reading any text, and the builder's promise that no value can add an
// item or a record of its own.
#include "client/service/ENGL_SERVRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok)
{
    if (!ok)
        abort();
}

void Read(const QString& text)
{
    const TResponseText records(text);
    int items = 0;
    for (int r = 0; r < records.Count(); ++r) {
        const TRecordFields& f = records[r];
        items += f.Count();
        for (const QStringView name : {u"ID", u"id_demand", u"PRICE", u"TIME_LIFE", u""}) {
            f.Field(name);
            f.IntField(name, -1);
            f.FloatField(name, 0);
            f.TimeField(name);
        }
    }
    records[-1].Field(u"A");
    records[records.Count()].Field(u"A");
    // The single reading sees the same items, only not split into records.
    Check(TResponseText::ReadSingle(text).Count() == items);
}

void Build(const QString& text)
{
    // Lines of the input are names and values in turn.
    const QStringList parts = text.split(u'\n');
    TRequestText request;
    int adds = 0;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2, ++adds)
        request.Add(parts[i], parts[i + 1]);
    if (adds == 0)
        return;
    for (const TRequestEnd end : {TRequestEnd::Hash, TRequestEnd::None, TRequestEnd::EachItem}) {
        const TResponseText back(request.Text(end));
        Check(back.Count() == 1);
        Check(back[0].Count() == adds);
        // The first item reads back as written, unless its name carries "=" itself.
        const QString name = TRequestText::CleanValue(parts[0]);
        if (!name.contains(u'='))
            Check(back[0].Field(name) == TRequestText::CleanValue(parts[1]));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    Read(text);
    Build(text);
    return 0;
}
