/*
 * Turns a SOAP reply into an operation name with its parts, and a record text into records whose
 * fields are looked up by name. For a reply, ReadReply has TLegacySoapReader::Parse build a flat
 * list of elements linked by index, then copies out what it finds under Body; failures in Parse
 * leave as exceptions. The record half is independent of that: TLegacyResponseText cuts the text
 * in one pass and stores only offsets. Values are cut out and converted at each call of a field
 * method, so reading a field twice does the work twice.
 */
#include "bench/LegacyReading.h"

#include "client/service/ENGL_SERVRecords.h"
#include "platform/Exception.h"
#include "platform/Formats.h"
#include "soap/SoapCodec.h"

#include <QSet>
#include <QXmlStreamReader>

namespace legacy {

namespace {

bool IsXsiNamespace(QStringView ns)
{
    return ns == QLatin1String("http://www.w3.org/2001/XMLSchema-instance") ||
           ns == QLatin1String("http://www.w3.org/1999/XMLSchema-instance") ||
           ns == QLatin1String("http://www.w3.org/2000/10/XMLSchema-instance");
}

// Good for one reply: Parse appends to FElems and does not clear what an earlier call left.
class TLegacySoapReader {
public:
    struct TElem {
        QString Ns, Local, Text;
        // Indexes into FElems, not pointers, because the vector moves its elements when it grows.
        std::vector<int> Children;
        QString Id, Href;
        bool Nil = false;
        bool RootZero = false;
        // Set only when the type's prefix could be resolved, whereas HasArrayType is set whenever
        // the attribute is present.
        bool HasType = false;
        QString TypeNs, TypeLocal;
        bool HasArrayType = false;
        QString ItemNs, ItemLocal;
    };

    // The texts passed in start with a verb, such as "is empty", and name no subject.
    [[noreturn]] void Fail(const QString& text) const { throw Exception(text); }
    void Parse(const QByteArray& body);
    bool ResolveQName(const QString& value, const std::vector<QHash<QString, QString>>& scopes, QString& ns,
                      QString& local) const;

    std::vector<TElem> FElems;
    int FRoot = -1;
};

// Splits "xsd:int" into prefix and local name and looks the prefix up from the innermost element
// outwards, so an inner declaration hides an outer one. A name without a colon looks for the
// default namespace. If nothing is found, ns is cleared and the result is true only for a name
// without prefix; local is set in either case.
bool TLegacySoapReader::ResolveQName(const QString& value, const std::vector<QHash<QString, QString>>& scopes,
                               QString& ns, QString& local) const
{
    const QString v = value.trimmed();
    const qsizetype colon = v.indexOf(u':');
    const QString prefix = colon < 0 ? QString() : v.left(colon);
    local = colon < 0 ? v : v.mid(colon + 1);
    for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
        auto found = it->find(prefix);
        if (found != it->end()) {
            ns = found.value();
            return true;
        }
    }
    ns.clear();
    return prefix.isEmpty();
}

void TLegacySoapReader::Parse(const QByteArray& body)
{
    if (body.size() > soap::MaxReplyBytes)
        Fail(QStringLiteral("is too large to be read"));
    if (body.trimmed().isEmpty())
        Fail(QStringLiteral("is empty"));

    QXmlStreamReader r(body);
    std::vector<int> stack;
    std::vector<QHash<QString, QString>> scopes;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::DTD:
            Fail(QStringLiteral("carries a document type declaration, which SOAP does not allow"));
        case QXmlStreamReader::StartElement: {
            // Checked before the element is pushed, so exactly MaxNestingDepth open elements are
            // still accepted.
            if (static_cast<int>(stack.size()) >= soap::MaxNestingDepth)
                Fail(QStringLiteral("is nested too deeply"));
            if (static_cast<int>(FElems.size()) >= 200000)
                Fail(QStringLiteral("has too many elements"));
            QHash<QString, QString> scope;
            for (const QXmlStreamNamespaceDeclaration& d : r.namespaceDeclarations())
                scope.insert(d.prefix().toString(), d.namespaceUri().toString());
            // Pushed even when empty, so that each end tag can pop exactly one scope. It must come
            // before the attributes are read, since a type may use a prefix declared on its own
            // element.
            scopes.push_back(std::move(scope));

            TElem e;
            e.Ns = r.namespaceUri().toString();
            e.Local = r.name().toString();
            for (const QXmlStreamAttribute& a : r.attributes()) {
                const QStringView ans = a.namespaceUri();
                const QStringView an = a.name();
                if (ans.isEmpty()) {
                    if (an == QLatin1String("id"))
                        e.Id = a.value().toString();
                    else if (an == QLatin1String("href"))
                        e.Href = a.value().toString();
                } else if (IsXsiNamespace(ans)) {
                    const QString v = a.value().trimmed().toString();
                    if (an == QLatin1String("type"))
                        e.HasType = ResolveQName(a.value().toString(), scopes, e.TypeNs, e.TypeLocal);
                    else if (an == QLatin1String("nil") || an == QLatin1String("null"))
                        e.Nil = v == QLatin1String("true") || v == QLatin1String("1");
                } else if (ans == QLatin1String(soap::NsEncoding)) {
                    if (an == QLatin1String("arrayType")) {
                        QString v = a.value().toString();
                        // Drops the dimensions, so "xsd:string[3]" is resolved as "xsd:string".
                        const qsizetype bracket = v.indexOf(u'[');
                        if (bracket >= 0)
                            v.truncate(bracket);
                        e.HasArrayType = true;
                        ResolveQName(v, scopes, e.ItemNs, e.ItemLocal);
                    } else if (an == QLatin1String("root")) {
                        e.RootZero = a.value().trimmed() == QLatin1String("0");
                    }
                }
            }
            // Taken before the push, this is the place the element is about to get in FElems.
            const int index = static_cast<int>(FElems.size());
            FElems.push_back(std::move(e));
            if (stack.empty())
                FRoot = index;
            else
                FElems[stack.back()].Children.push_back(index);
            stack.push_back(index);
            break;
        }
        case QXmlStreamReader::EndElement:
            stack.pop_back();
            scopes.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Whitespace between the members of a structure carries nothing.
            if (!stack.empty() && !(r.isWhitespace() && !FElems[stack.back()].Children.empty()))
                FElems[stack.back()].Text.append(r.text());
            break;
        default:
            break;
        }
    }
    // The loop also ends on an error, so this check is what separates a complete document from a
    // broken one.
    if (r.hasError()) {
        if (r.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            Fail(QStringLiteral("is incomplete: the XML ends early"));
        Fail(QStringLiteral("is no well-formed XML: ") + r.errorString());
    }
    if (FRoot < 0)
        Fail(QStringLiteral("holds no XML element"));
}

} // namespace

TReply ReadReply(const QByteArray& body)
{
    TLegacySoapReader r;
    r.Parse(body);
    TReply reply;
    const auto& elems = r.FElems;
    for (int b : elems[size_t(r.FRoot)].Children) {
        // Compares the local name alone, so the envelope's namespace does not matter, and siblings
        // such as a Header are passed over.
        if (elems[size_t(b)].Local != QLatin1String("Body"))
            continue;
        const auto& op = elems[size_t(elems[size_t(b)].Children.front())];
        reply.Operation = op.Local;
        // Only direct children become parts, each with its own text; text of elements nested
        // deeper is not gathered, and an Href is not followed.
        for (int p : op.Children)
            reply.Parts.append({elems[size_t(p)].Local, elems[size_t(p)].Text});
    }
    return reply;
}

namespace {

// Compares without regard to case. Both names must have the same length, which Find checks first,
// as b is read at the indexes of a.
bool SameName(QStringView a, QStringView b)
{
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        // Subtracting 32 folds ASCII letters only, so at the first differing pair with a character
        // beyond ASCII, Qt compares the whole names.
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

// Reads an optional minus and one to nine digits, so the largest value, 999999999, fits an int
// without an overflow check. Anything else, such as "+5" or " 5", returns false and leaves result
// untouched.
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

void TLegacyRecordFields::AddItem(qsizetype start, qsizetype eq, qsizetype end)
{
    // An item without "=" has no name and cannot be read.
    if (eq >= 0)
        FItems.append(TItem{start, eq - start, eq + 1, end - eq - 1});
}



const TLegacyRecordFields::TItem* TLegacyRecordFields::Find(QStringView name) const
{
    const QStringView text(FText);
    // The first item of a name wins when it occurs twice. The length is compared first, which is
    // cheap and also what SameName requires.
    for (const TItem& item : FItems)
        if (item.NameLength == name.size() && SameName(text.mid(item.NameStart, item.NameLength), name))
            return &item;
    return nullptr;
}

QString TLegacyRecordFields::Field(QStringView name) const
{
    const TItem* item = Find(name);
    // A missing field and an empty value both come back as an empty string; HasField tells them
    // apart.
    return item ? FText.mid(item->ValueStart, item->ValueLength) : QString();
}

bool TLegacyRecordFields::HasField(QStringView name) const
{
    return Find(name) != nullptr;
}

int TLegacyRecordFields::IntField(QStringView name, int def) const
{
    const TItem* item = Find(name);
    if (!item)
        return def;
    int v = 0;
    // The quick path avoids a string copy for plain numbers; other forms go to StrToIntDef with
    // the caller's default.
    if (PlainInt(QStringView(FText).mid(item->ValueStart, item->ValueLength), v))
        return v;
    return StrToIntDef(FText.mid(item->ValueStart, item->ValueLength), def);
}

double TLegacyRecordFields::FloatField(QStringView name, double def) const
{
    const TItem* item = Find(name);
    return item ? StrToFloatDef(FText.mid(item->ValueStart, item->ValueLength), def) : def;
}

QString TLegacyRecordFields::TimeField(QStringView name) const
{
    // Keeps the last eight characters, so "01.02.2025 10:15:30" gives "10:15:30". A shorter value
    // is returned whole.
    return Field(name).trimmed().right(8);
}

// ---------------------------------------------------------------- TLegacyResponseText

TLegacyResponseText::TLegacyResponseText(const QString& response)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(response.constData());
    const qsizetype n = response.size();
    TLegacyRecordFields current;
    // Each record holds the whole response, not its own piece, because the offsets count from the
    // start of the response. QString shares its data, so this copies no text.
    current.FText = response;
    qsizetype itemStart = 0, eq = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c == u'=') {
            // Only the first "=" of an item divides it, so "A=b=c" is the name A with the value
            // "b=c".
            if (eq < 0)
                eq = i;
        } else if (c == RecordText::ItemSeparator) {
            current.AddItem(itemStart, eq, i);
            itemStart = i + 1;
            eq = -1;
        } else if (c == RecordText::RecordEnd) {
            current.AddItem(itemStart, eq, i);
            // Must be read before the move below, which takes the items away from current.
            const qsizetype items = current.FItems.size();
            // A record without items is added too, so "A=1##B=2" gives three records and later
            // ones keep their index.
            FRecords.append(std::move(current));
            current = TLegacyRecordFields();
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

const TLegacyRecordFields& TLegacyResponseText::Record(int index) const
{
    static const TLegacyRecordFields empty;
    // An index out of range gives a shared empty record, so its fields read as empty or as the
    // caller's default.
    return index >= 0 && index < FRecords.size() ? FRecords.at(index) : empty;
}

} // namespace legacy
