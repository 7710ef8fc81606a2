#pragma once
// The reply reading as it was before pugixml and the indexed record text: QXmlStreamReader
// into an element tree, and records whose fields are found by a linear search. Kept only
// as the benchmarks' baseline.
#include "platform/DateTime.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

namespace legacy {

// The reply's body element and its parts as name and text (the conversion into value nodes
// that followed is the same small step in both readers and is left out).
struct TReply {
    QString Operation;
    QList<std::pair<QString, QString>> Parts;
};
TReply ReadReply(const QByteArray& body);

class TLegacyRecordFields {
public:
    QString Field(QStringView name) const;
    bool HasField(QStringView name) const;
    int IntField(QStringView name, int def) const;
    double FloatField(QStringView name, double def = 0) const;
    QString TimeField(QStringView name) const;

private:
    friend class TLegacyResponseText;
    struct TItem {
        qsizetype NameStart, NameLength, ValueStart, ValueLength;
    };
    const TItem* Find(QStringView name) const;
    void AddItem(qsizetype start, qsizetype eq, qsizetype end);

    QString FText;
    QList<TItem> FItems;
};

class TLegacyResponseText {
public:
    explicit TLegacyResponseText(const QString& response);
    int Count() const { return int(FRecords.size()); }
    const TLegacyRecordFields& Record(int index) const;
    const TLegacyRecordFields& operator[](int index) const { return Record(index); }

private:
    QList<TLegacyRecordFields> FRecords;
};

} // namespace legacy
