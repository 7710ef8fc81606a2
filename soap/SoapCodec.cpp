/*
 * Turns a SOAP message into XML bytes and back, with TSoapNode trees as the common form. Writing
 * goes through one TWriter for each message: the Write functions open envelope, body and
 * operation, Value and Content recurse through the nodes, and Finish hands out the bytes. Reading
 * goes through one TSoapReader for each message: its constructor checks, decodes and flattens the
 * XML into a list of elements with resolved names, and Read then follows the references between
 * them and builds the nodes or throws the fault.
 */
#include "soap/SoapCodec.h"

#include "soap/SoapErrors.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamWriter>

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace soap {

namespace {

constexpr const char* NsXsd1999 = "http://www.w3.org/1999/XMLSchema";
constexpr const char* NsXsi1999 = "http://www.w3.org/1999/XMLSchema-instance";
constexpr const char* NsXsd2000 = "http://www.w3.org/2000/10/XMLSchema";
constexpr const char* NsXsi2000 = "http://www.w3.org/2000/10/XMLSchema-instance";

// Lets a type name count as built-in whichever of the three schema versions the peer declared;
// TypeRef and the reader's Content depend on this.
bool IsXsdNamespace(QStringView ns)
{
    return ns == QLatin1String(NsXsd2001) || ns == QLatin1String(NsXsd1999) || ns == QLatin1String(NsXsd2000);
}

bool IsXsiNamespace(QStringView ns)
{
    return ns == QLatin1String(NsXsi2001) || ns == QLatin1String(NsXsi1999) || ns == QLatin1String(NsXsi2000);
}

// Characters that XML 1.0 cannot carry at all (most C0 controls, lone surrogates,
// U+FFFE/U+FFFF) are dropped: no escape exists for them, and writing them would give
// the peer a malformed message.
QString XmlSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A high surrogate is kept only with a low one right after it. Both are copied in one
        // step, and ++i skips the low one, which the check below would otherwise drop as a lone
        // half.
        if (c.isHighSurrogate()) {
            if (i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                out.append(c);
                out.append(text.at(++i));
            }
            continue;
        }
        if (c.isLowSurrogate())
            continue;
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D)
            continue;
        if (u == 0xFFFE || u == 0xFFFF)
            continue;
        out.append(c);
    }
    return out;
}

// Accepts a name without a colon, since a prefix is joined on later: "item-2" passes, while
// "2item", "-a" and "ns:item" do not. Letters are tested by UTF-16 unit, so characters beyond
// U+FFFF are refused.
bool IsXmlName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool letter = c.isLetter() || c == u'_';
        const bool other = c.isDigit() || c == u'-' || c == u'.';
        if (!(letter || (i > 0 && other)))
            return false;
    }
    return true;
}

// Element names come from the caller's nodes and go into the markup unescaped, so a blank or an
// angle bracket in one would break the message. An empty name is refused too, as for a struct
// member that was given none.
void CheckName(const QString& name)
{
    if (!IsXmlName(name))
        throw Exception(QStringLiteral("\"%1\" cannot name an element of a SOAP message").arg(name));
}

// ---------------------------------------------------------------------------------
// Writing

struct TWriteStyle {
    QString Env = QStringLiteral("SOAP-ENV");
    QString XsdNs = QLatin1String(NsXsd2001);
    QString XsiNs = QLatin1String(NsXsi2001);
    // Selects xsi:null="1" for nil values instead of xsi:nil="true". XsdNs and XsiNs do not follow
    // it by themselves: whoever sets it must set the 1999 URIs too, as WriteReply does.
    bool Schema1999 = false;
    // Writes structs and arrays as href references, which obliges the caller to run FlushMultiRefs
    // before the Body is closed.
    bool MultiRef = false;
};

// Adds prefix bookkeeping to QXmlStreamWriter. FScopes holds one entry for each open element, so
// elements must be opened and closed through Start and End; going to W directly would let the two
// drift apart. Attributes, namespace declarations included, have to be written before the
// element's text or first child.
class TWriter {
public:
    explicit TWriter(TWriteStyle style) : FStyle(std::move(style)), W(&FBody)
    {
        // These prefixes are bound on the envelope, so a generated one must not take them over.
        FReserved << FStyle.Env << QStringLiteral("xsd") << QStringLiteral("xsi") << QStringLiteral("SOAP-ENC");
    }

    void ReservePrefix(const QString& p) { FReserved.insert(p); }

    // The four declarations are written as plain attributes and do not enter FScopes. TypeRef
    // therefore handles the xsd and SOAP-ENC namespaces by itself instead of through InScope.
    void StartEnvelope()
    {
        Start(FStyle.Env + QStringLiteral(":Envelope"));
        W.writeAttribute(QStringLiteral("xmlns:") + FStyle.Env, QLatin1String(NsEnvelope));
        W.writeAttribute(QStringLiteral("xmlns:xsd"), FStyle.XsdNs);
        W.writeAttribute(QStringLiteral("xmlns:xsi"), FStyle.XsiNs);
        W.writeAttribute(QStringLiteral("xmlns:SOAP-ENC"), QLatin1String(NsEncoding));
    }

    void StartBody()
    {
        Start(FStyle.Env + QStringLiteral(":Body"));
        W.writeAttribute(FStyle.Env + QStringLiteral(":encodingStyle"), QLatin1String(NsEncoding));
    }

    // An element named local in namespace ns, declaring a prefix for it when none is in scope.
    void StartQualified(const QString& ns, const QString& local, const QString& wantedPrefix = {})
    {
        CheckName(local);
        // This writer declares no default namespace, so an unprefixed element belongs to no
        // namespace, which is what an empty ns asks for.
        if (ns.isEmpty()) {
            Start(local);
            return;
        }
        QString prefix = InScope(ns);
        const bool declare = prefix.isNull();
        if (declare)
            prefix = wantedPrefix.isEmpty() ? NewPrefix() : wantedPrefix;
        // The element must be open before Declare runs, because the xmlns attribute and the
        // FScopes entry both go to the innermost open element.
        Start(prefix + u':' + local);
        if (declare)
            Declare(ns, prefix);
    }

    void Start(const QString& qualifiedName)
    {
        W.writeStartElement(qualifiedName);
        FScopes.push_back({});
    }

    void End()
    {
        W.writeEndElement();
        FScopes.pop_back();
    }

    void Attribute(const QString& name, const QString& value) { W.writeAttribute(name, value); }

    // A CR would reach the peer as LF after XML line-end handling, so it goes as a reference.
    void Text(const QString& raw)
    {
        const QString text = XmlSafe(raw);
        // Cuts the text at each CR: "a\r\nb" goes out as "a", a character reference, and then
        // "\nb". Empty pieces are skipped, so a text of one CR writes the reference alone.
        qsizetype from = 0;
        for (;;) {
            const qsizetype cr = text.indexOf(u'\r', from);
            const QString piece = text.mid(from, cr < 0 ? -1 : cr - from);
            if (!piece.isEmpty())
                W.writeCharacters(piece);
            if (cr < 0)
                break;
            W.writeEntityReference(QStringLiteral("#13"));
            from = cr + 1;
        }
    }

    // "prefix:local" for an attribute value naming a type; declares the prefix on the
    // current element when needed.
    QString TypeRef(const QString& ns, const QString& local)
    {
        // An empty namespace counts as a schema type. The xsd prefix stands for whichever schema
        // version the envelope declared, so a 2001 type name comes out in the 1999 namespace when
        // the reply style asks for that.
        if (ns.isEmpty() || IsXsdNamespace(ns))
            return QStringLiteral("xsd:") + local;
        if (ns == QLatin1String(NsEncoding))
            return QStringLiteral("SOAP-ENC:") + local;
        QString prefix = InScope(ns);
        if (prefix.isNull()) {
            prefix = NewPrefix();
            Declare(ns, prefix);
        }
        return prefix + u':' + local;
    }

    void TypeAttribute(const TSoapNode& node)
    {
        // TypeRef is evaluated first, so a new xmlns declaration is written ahead of the xsi:type
        // that uses it.
        if (!node.TypeName().isEmpty())
            Attribute(QStringLiteral("xsi:type"), TypeRef(node.TypeNamespace(), node.TypeName()));
    }

    // One accessor: the element named name carrying node (inline, or as a reference to a
    // multi-reference value written later by FlushMultiRefs).
    void Value(const TSoapNode& node, const QString& name, int depth = 0)
    {
        // Bounds the recursion between Value and Content, so a tree that is too deep ends in an
        // exception instead of using up the stack.
        if (depth > MaxNestingDepth)
            throw Exception(QStringLiteral("A SOAP value is nested too deeply"));
        CheckName(name);
        const bool compound = node.Kind() == TSoapNode::TKind::Struct || node.Kind() == TSoapNode::TKind::Array;
        if (compound && FStyle.MultiRef) {
            // The counter grows with each queued value, so the ids "1", "2" and so on are unique
            // in the message. A node used in two places is queued twice under two ids.
            const QString id = QString::number(++FLastId);
            Start(name);
            Attribute(QStringLiteral("href"), u'#' + id);
            End();
            FPending.push_back({node, id});
            return;
        }
        Start(name);
        Content(node, depth);
        End();
    }

    // Writes the queued values as elements of their own, with the ids that the hrefs name. It has
    // to run after the operation element is closed and before the Body is, which also leaves the
    // operation as the first body entry, where the reader looks for it.
    void FlushMultiRefs()
    {
        // Values written here may queue further ones (members of members).
        for (size_t i = 0; i < FPending.size(); ++i) {
            // Copies, not references: Content can push to FPending, and a reallocation would leave
            // references dangling. The index loop copes with that growth, where iterators would
            // not.
            const TSoapNode node = FPending[i].first;
            const QString id = FPending[i].second;
            if (node.Kind() == TSoapNode::TKind::Struct && !node.TypeName().isEmpty())
                StartQualified(node.TypeNamespace(), node.TypeName());
            else if (node.Kind() == TSoapNode::TKind::Array)
                Start(QStringLiteral("SOAP-ENC:Array"));
            else
                Start(QStringLiteral("SOAP-ENC:Struct"));
            Attribute(QStringLiteral("id"), id);
            Content(node, 0);
            End();
        }
        FPending.clear();
    }

    QByteArray Finish()
    {
        W.writeEndDocument();
        if (W.hasError())
            throw Exception(QStringLiteral("The SOAP message could not be written"));
        // The declaration is put in front by hand, as writeStartDocument is not called. It agrees
        // with the bytes, since QXmlStreamWriter writes UTF-8 into a byte array.
        return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + FBody;
    }

private:
    // Attributes come first in each branch, since they cannot follow text or a member. Members go
    // back through Value one level deeper, which writes them inline or queues them.
    void Content(const TSoapNode& node, int depth)
    {
        switch (node.Kind()) {
        case TSoapNode::TKind::Nil:
            if (FStyle.Schema1999)
                Attribute(QStringLiteral("xsi:null"), QStringLiteral("1"));
            else
                Attribute(QStringLiteral("xsi:nil"), QStringLiteral("true"));
            break;
        case TSoapNode::TKind::Scalar:
            TypeAttribute(node);
            Text(node.Text());
            break;
        case TSoapNode::TKind::Struct:
            TypeAttribute(node);
            for (const TSoapNode& m : node.Children())
                Value(m, m.Name(), depth + 1);
            break;
        case TSoapNode::TKind::Array: {
            if (node.TypeName().isEmpty())
                Attribute(QStringLiteral("xsi:type"), QStringLiteral("SOAP-ENC:Array"));
            else
                TypeAttribute(node);
            // Three items of type "string" with no item namespace give the arrayType
            // "xsd:string[3]"; without an item type as well, it is "xsd:anyType[3]".
            const QString item = node.ItemType().isEmpty() ? QStringLiteral("anyType") : node.ItemType();
            Attribute(QStringLiteral("SOAP-ENC:arrayType"),
                      TypeRef(node.ItemNamespace(), item) + u'[' + QString::number(node.Children().size()) + u']');
            // Items are written as "item" whatever names their nodes have, so an unnamed node can
            // be an array item though not a struct member.
            for (const TSoapNode& m : node.Children())
                Value(m, QStringLiteral("item"), depth + 1);
            break;
        }
        }
    }

    // Searches from the innermost element outwards. A null string means that no open element has
    // declared ns, which callers test with isNull.
    QString InScope(const QString& ns) const
    {
        for (auto it = FScopes.rbegin(); it != FScopes.rend(); ++it) {
            auto found = it->find(ns);
            if (found != it->end())
                return found.value();
        }
        return {};
    }

    // The binding lasts until End pops the scope, but the prefix stays reserved, so NewPrefix does
    // not hand it out again.
    void Declare(const QString& ns, const QString& prefix)
    {
        W.writeAttribute(QStringLiteral("xmlns:") + prefix, ns);
        FScopes.back().insert(ns, prefix);
        FReserved.insert(prefix);
    }

    // Counts on from the last number and passes over reserved names: with "NS1" reserved, the
    // first call returns "NS2".
    QString NewPrefix()
    {
        for (;;) {
            QString p = QStringLiteral("NS") + QString::number(++FLastPrefix);
            if (!FReserved.contains(p))
                return p;
        }
    }

    TWriteStyle FStyle;
    // Must stay declared before W, which is constructed with its address and writes into it.
    QByteArray FBody;
    QXmlStreamWriter W;
    std::vector<QHash<QString, QString>> FScopes;
    QSet<QString> FReserved;
    int FLastPrefix = 0;
    int FLastId = 0;
    // Compound values waiting for FlushMultiRefs, each with the id its href already names.
    std::vector<std::pair<TSoapNode, QString>> FPending;
};

// Leaves out the Header element when there is nothing to put in it. Members start at depth 1, the
// header element being level 0. In multi-reference style their structs and arrays are queued like
// others and end up in the Body.
void WriteHeaders(TWriter& w, const QString& env, const QList<TSoapNode>& headers)
{
    if (headers.isEmpty())
        return;
    w.Start(env + QStringLiteral(":Header"));
    for (const TSoapNode& h : headers) {
        // A header element is named by its type, in the type's namespace.
        const QString name = h.Name().isEmpty() ? h.TypeName() : h.Name();
        w.StartQualified(h.TypeNamespace(), name);
        w.TypeAttribute(h);
        for (const TSoapNode& m : h.Children())
            w.Value(m, m.Name(), 1);
        if (h.Kind() == TSoapNode::TKind::Scalar)
            w.Text(h.Text());
        w.End();
    }
    w.End();
}

} // namespace

// Compares names exactly, case included, and returns the first match or null. The pointer leads
// into Parts and holds only while that list is unchanged.
const TSoapNode* TSoapMessage::Part(const QString& name) const
{
    for (const TSoapNode& p : Parts)
        if (p.Name() == name)
            return &p;
    return nullptr;
}

const TSoapNode& TSoapMessage::RequiredPart(const QString& name) const
{
    if (const TSoapNode* p = Part(name))
        return *p;
    throw ESOAPDomConvertError(
        QStringLiteral("The reply to \"%1\" carries no \"%2\"").arg(Operation, name));
}

const TSoapNode* TSoapMessage::Header(const QString& name) const
{
    for (const TSoapNode& h : Headers)
        if (h.Name() == name)
            return &h;
    return nullptr;
}

// The namespace "urn:Shop" and the operation "GetPrice" give "urn:Shop#GetPrice".
QString SoapAction(const QString& ns, const QString& operation)
{
    return ns + u'#' + operation;
}

// Uses the default style, in which values go inline, so there is nothing for FlushMultiRefs to
// write.
QByteArray WriteRequest(const TSoapMessage& request)
{
    TWriter w{TWriteStyle{}};
    w.StartEnvelope();
    WriteHeaders(w, QStringLiteral("SOAP-ENV"), request.Headers);
    w.StartBody();
    w.StartQualified(request.Namespace, request.Operation);
    for (const TSoapNode& p : request.Parts)
        w.Value(p, p.Name());
    // Closes the operation, the Body and the Envelope, in that order.
    w.End();
    w.End();
    w.End();
    return w.Finish();
}

QByteArray WriteReply(const TSoapMessage& reply, const TReplyStyle& style)
{
    TWriteStyle ws;
    ws.Env = style.EnvelopePrefix.isEmpty() ? QStringLiteral("SOAP-ENV") : style.EnvelopePrefix;
    ws.MultiRef = style.MultiRef;
    ws.Schema1999 = style.Schema1999;
    if (style.Schema1999) {
        ws.XsdNs = QLatin1String(NsXsd1999);
        ws.XsiNs = QLatin1String(NsXsi1999);
    }
    // Both prefixes come from the style and end up in element names, so they pass the name check
    // before anything is written.
    CheckName(ws.Env);
    const QString bodyPrefix = style.BodyPrefix.isEmpty() ? QStringLiteral("NS1") : style.BodyPrefix;
    CheckName(bodyPrefix);
    TWriter w{ws};
    // Reserved before the headers are written, as those draw generated prefixes and could
    // otherwise take the one meant for the body.
    w.ReservePrefix(bodyPrefix);
    w.StartEnvelope();
    WriteHeaders(w, ws.Env, reply.Headers);
    w.StartBody();
    // The operation "GetPrice" is answered by an element "GetPriceResponse".
    w.StartQualified(reply.Namespace, reply.Operation + QStringLiteral("Response"), bodyPrefix);
    for (const TSoapNode& p : reply.Parts)
        w.Value(p, p.Name());
    w.End();
    w.FlushMultiRefs();
    w.End();
    w.End();
    return w.Finish();
}

// The members of a fault carry no namespace, as SOAP 1.1 lays down. The default code is itself a
// qualified name and relies on the default style, which binds SOAP-ENV on the envelope.
QByteArray WriteFault(const QString& faultCode, const QString& faultString, const QString& detail)
{
    TWriter w{TWriteStyle{}};
    w.StartEnvelope();
    w.StartBody();
    w.Start(QStringLiteral("SOAP-ENV:Fault"));
    w.Start(QStringLiteral("faultcode"));
    w.Text(faultCode.isEmpty() ? QStringLiteral("SOAP-ENV:Server") : faultCode);
    w.End();
    w.Start(QStringLiteral("faultstring"));
    w.Text(faultString);
    w.End();
    if (!detail.isEmpty()) {
        w.Start(QStringLiteral("detail"));
        w.Text(detail);
        w.End();
    }
    w.End();
    w.End();
    w.End();
    return w.Finish();
}

} // namespace soap

// -------------------------------------------------------------------------------------
// Reading. The XML is parsed by pugixml (linear time, no duplicate-attribute search), then
// read into a small element tree with namespaces resolved (so that href values can point
// forwards), then the parts are converted to nodes. A first pass over the bytes bounds what
// the parser would build and finds text outside the document element and truncation,
// which pugixml does not report as such.

namespace {

// Bounds two counts: the elements and CDATA sections the parser would build, and the values
// Convert makes, which repeated references can push above the number of elements.
constexpr int MaxElements = 200000;
// Attributes of the whole message; a reply with many attributes on each element still fits.
constexpr qsizetype MaxAttributes = 4 * qsizetype(MaxElements);
constexpr const char* NsXml = "http://www.w3.org/XML/1998/namespace";

struct TMarkupCount {
    qsizetype Nodes = 0;        // elements and CDATA sections
    qsizetype Attributes = 0;
    bool Doctype = false;
    bool Incomplete = false;    // the text ends inside markup or with elements open
    bool TextOutside = false;   // characters other than blanks outside the document element
};

// Works like strstr on a range that needs no terminating NUL. memchr jumps to the next candidate
// for the first character; the result is null when what does not occur in full before end.
const char* Find(const char* from, const char* end, const char* what)
{
    const size_t n = strlen(what);
    for (const char* p = from; end - p >= qsizetype(n);) {
        p = static_cast<const char*>(memchr(p, what[0], size_t(end - p)));
        if (!p || end - p < qsizetype(n))
            return nullptr;
        if (memcmp(p, what, n) == 0)
            return p;
        ++p;
    }
    return nullptr;
}

bool StartsWith(const char* p, const char* end, const char* what)
{
    const size_t n = strlen(what);
    return end - p >= qsizetype(n) && memcmp(p, what, n) == 0;
}

// One pass over the markup: every byte is looked at once (text inside elements is skipped
// with memchr). Attribute values may hold ">", never "<".
TMarkupCount CountMarkup(const char* p, const char* end)
{
    TMarkupCount c;
    qsizetype depth = 0;
    while (p < end) {
        const char* lt = static_cast<const char*>(memchr(p, '<', size_t(end - p)));
        // At depth 0 the text up to the next tag lies outside the document element, be it ahead of
        // it or after it. A UTF-8 byte order mark would count as such text, so Parse strips it
        // beforehand.
        if (depth == 0)
            for (const char* t = p; t < (lt ? lt : end); ++t)
                if (*t != ' ' && *t != '\t' && *t != '\r' && *t != '\n')
                    c.TextOutside = true;
        if (!lt)
            break;
        p = lt + 1;
        if (p == end) {
            c.Incomplete = true;
            break;
        }
        const char* close = nullptr;   // the markup's last character
        // End tags are not matched by name here; that is left to the parser. A surplus one leaves
        // depth at 0 instead of making it negative.
        if (*p == '/') {
            close = static_cast<const char*>(memchr(p, '>', size_t(end - p)));
            if (depth > 0)
                --depth;
        } else if (*p == '?') {
            close = Find(p, end, "?>");
            close = close ? close + 1 : nullptr;
        } else if (*p == '!') {
            if (StartsWith(p, end, "!--")) {
                // Starts past "!--", so the opening dashes cannot serve as part of the closing
                // ones.
                close = Find(p + 3, end, "-->");
                close = close ? close + 2 : nullptr;
            } else if (StartsWith(p, end, "![CDATA[")) {
                ++c.Nodes;
                close = Find(p, end, "]]>");
                close = close ? close + 2 : nullptr;
            } else if (StartsWith(p, end, "!DOCTYPE")) {
                // The counts are unfinished at this return, so Parse has to test Doctype before
                // the others.
                c.Doctype = true;
                return c;
            } else {
                close = p;   // malformed; the parser reports it
            }
        } else {
            ++c.Nodes;
            const char* t = p;
            // Steps over quoted values whole, so a ">" inside one does not end the tag and a "="
            // inside one is no attribute: b="1>2" c="x=y" counts as two.
            while (t < end && *t != '>') {
                if (*t == '"' || *t == '\'') {
                    // Yields null for a value that is not closed, which leaves close null and
                    // marks the text as incomplete.
                    t = static_cast<const char*>(memchr(t + 1, *t, size_t(end - t - 1)));
                    if (!t)
                        break;
                } else if (*t == '=') {
                    ++c.Attributes;
                }
                ++t;
            }
            if (t && t < end) {
                close = t;
                if (t[-1] != '/')
                    ++depth;
            }
        }
        if (!close) {
            c.Incomplete = true;
            return c;
        }
        p = close + 1;
    }
    // A depth above 0 catches a text cut between two tags, where no single piece of markup is
    // broken.
    c.Incomplete = c.Incomplete || depth > 0;
    return c;
}

// UTF-8 to UTF-16, refusing what is no well-formed UTF-8 (stray continuation bytes,
// overlong forms, surrogates, code points above U+10FFFF): false then.
bool DecodeUtf8(const char* text, qsizetype size, QString& out)
{
    out.resize(size);   // never more UTF-16 units than bytes
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    char16_t* const begin = o;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = p + size;
    // True when the byte k places after p exists and is a continuation byte. The bounds test comes
    // first, so a sequence cut off at the end fails without a read beyond it.
    auto cont = [&](qsizetype k) { return end - p > k && (p[k] & 0xC0) == 0x80; };
    while (p < end) {
#if defined(__SSE2__)
        // Markup, names and numbers are ASCII: sixteen bytes at a time while they are. The
        // sixteen units stored always fit: there are never more units than bytes before p.
        if (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const int high = _mm_movemask_epi8(v);
            const __m128i zero = _mm_setzero_si128();
            // Interleaving with zero bytes widens sixteen bytes to sixteen UTF-16 units. Non-ASCII
            // bytes are stored too, but o moves past the ASCII ones alone, so later writes or the
            // final truncate replace the rest.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(v, zero));
            // The lowest set bit marks the first non-ASCII byte: a mask of 0x0010 means four ASCII
            // bytes, and the code below takes over at the fifth.
            const int ascii = high == 0 ? 16 : __builtin_ctz(unsigned(high));
            p += ascii;
            o += ascii;
            if (ascii == 16)
                continue;
        }
#endif
        const unsigned c = *p;
        // A run of two-byte forms (Cyrillic text) without going round the loop.
        if (c >= 0xC2 && c <= 0xDF && cont(1)) {
            // The bytes D0 96 give 0x10 << 6 | 0x16 = 0x416. C0 and C1 are outside the range, as
            // they could only start overlong forms.
            do {
                *o++ = char16_t((p[0] & 0x1F) << 6 | (p[1] & 0x3F));
                p += 2;
            } while (end - p >= 2 && p[0] >= 0xC2 && p[0] <= 0xDF && (p[1] & 0xC0) == 0x80);
            continue;
        }
        // In the longer forms the lead byte alone does not decide, so the second byte is limited
        // too: after E0 a value below A0 is overlong, after ED one above 9F is a surrogate, after
        // F0 one below 90 is overlong, and after F4 one above 8F passes U+10FFFF.
        if (c < 0x80) {
            *o++ = char16_t(c);
            ++p;
        } else if (c >= 0xC2 && c <= 0xDF && cont(1)) {
            *o++ = char16_t((c & 0x1F) << 6 | (p[1] & 0x3F));
            p += 2;
        } else if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2) && !(c == 0xE0 && p[1] < 0xA0) &&
                   !(c == 0xED && p[1] > 0x9F)) {
            *o++ = char16_t((c & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
            p += 3;
        } else if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3) && !(c == 0xF0 && p[1] < 0x90) &&
                   !(c == 0xF4 && p[1] > 0x8F)) {
            // F0 9F 98 80 gives 0x1F600, stored as the pair D83D DE00. Four bytes make two units,
            // which keeps the output within the size set at the start.
            const char32_t u = (c & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F);
            *o++ = QChar::highSurrogate(u);
            *o++ = QChar::lowSurrogate(u);
            p += 4;
        } else {
            return false;
        }
    }
    out.truncate(o - begin);
    return true;
}

// The declared encoding of the XML declaration, or empty.
QByteArray DeclaredEncoding(const char* p, const char* end)
{
    // The search stays inside the XML declaration. A missing or badly quoted value counts as none
    // declared, and Parse then takes the text for UTF-8.
    if (!StartsWith(p, end, "<?xml"))
        return {};
    const char* close = Find(p, end, "?>");
    if (!close)
        return {};
    const char* enc = Find(p, close, "encoding");
    if (!enc)
        return {};
    const char* q = enc + 8;
    while (q < close && (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\n' || *q == '='))
        ++q;
    if (q == close || (*q != '"' && *q != '\''))
        return {};
    const char* valueEnd = static_cast<const char*>(memchr(q + 1, *q, size_t(close - q - 1)));
    return valueEnd ? QByteArray(q + 1, valueEnd - q - 1) : QByteArray();
}

} // namespace

// Serves one message: the constructor parses it and may throw, then Read builds the result. The
// text in what opens the error messages, so it ends in a blank: "The server's reply " and "is
// empty" make one sentence.
class TSoapReader {
public:
    explicit TSoapReader(const QByteArray& body, const char* what) : FWhat(QLatin1String(what)) { Parse(body); }

    soap::TSoapMessage Read(bool reply);

private:
    // One element, linked to its children by index into FElems instead of by pointer, since the
    // vector grows while the children are being read.
    struct TElem {
        QString Ns, Local, Text;
        std::vector<int> Children;
        QString Id, Href;
        bool Nil = false;
        // Set by root="0" in the encoding namespace: the element is a value that others refer to,
        // and Read passes over it when it looks for headers and the operation.
        bool RootZero = false;
        bool HasType = false;
        QString TypeNs, TypeLocal;
        bool HasArrayType = false;
        QString ItemNs, ItemLocal;
    };
    // Prefix (as UTF-8) -> namespace URI, declared on one element.
    using TScope = QHash<QByteArray, QString>;

    [[noreturn]] void Fail(const QString& text) const { throw ESOAPDomConvertError(FWhat + text); }
    [[noreturn]] void FailXml(const QString& why) const { Fail(QStringLiteral("is no well-formed XML: ") + why); }

    void Parse(const QByteArray& body);
    void ReadElement(const pugi::xml_node& node, int parent, int depth);
    QString Text(const char* utf8, qsizetype size);
    QString Text(const char* utf8) { return Text(utf8, qsizetype(strlen(utf8))); }
    // The namespace of a prefix ("" the default namespace); false when it is not declared.
    bool LookUp(QByteArrayView prefix, QString& ns) const;
    bool ResolveQName(const QString& value, QString& ns, QString& local) const;
    const TElem* FirstChild(const TElem& e, const char* ns, const char* local) const;
    int FirstBodyEntry(const TElem& body) const;
    TSoapNode Convert(int index, const QString& name, int depth);
    TSoapNode Content(const TElem& e, const QString& name, int depth);
    QString AllText(const TElem& e, int depth) const;
    // Folds the 1999 and 2000 schema URIs into the 2001 one, so users of the nodes have a single
    // URI to compare with.
    static QString NormalTypeNs(const QString& ns)
    {
        return soap::IsXsdNamespace(ns) ? QString::fromLatin1(soap::NsXsd2001) : ns;
    }

    QString FWhat;
    // Declarations of the elements being read, innermost last; empty again once Parse is done.
    std::vector<TScope> FScopes;
    std::vector<TElem> FElems;
    int FRoot = -1;
    QHash<QString, int> FIds;
    // Ids whose conversion is under way further up the call chain; meeting one again means a value
    // that contains itself.
    QSet<QString> FResolving;
    int FConverted = 0;
};

QString TSoapReader::Text(const char* utf8, qsizetype size)
{
    QString text;
    if (!DecodeUtf8(utf8, size, text))
        FailXml(QStringLiteral("it holds bytes that are no UTF-8"));
    return text;
}

bool TSoapReader::LookUp(QByteArrayView prefix, QString& ns) const
{
    if (prefix == "xml") {
        ns = QLatin1String(NsXml);
        return true;
    }
    // Borrows the bytes without a copy, which works because key does not outlive the lookup.
    const QByteArray key = QByteArray::fromRawData(prefix.data(), prefix.size());
    for (auto it = FScopes.rbegin(); it != FScopes.rend(); ++it) {
        auto found = it->constFind(key);
        if (found != it->cend()) {
            ns = found.value();
            return true;
        }
    }
    // Without a declaration the default namespace is simply none, so the empty prefix succeeds
    // with an empty ns, while a named prefix fails. A declaration xmlns="" is found in the loop
    // with its empty URI and so cancels an outer default.
    ns.clear();
    return prefix.isEmpty();
}

// Splits at the first colon: "ns1:TItem" gives the URI bound to ns1 and "TItem". A value without a
// colon takes the default namespace. local is set even when the prefix is unknown.
bool TSoapReader::ResolveQName(const QString& value, QString& ns, QString& local) const
{
    const QString v = value.trimmed();
    const qsizetype colon = v.indexOf(u':');
    local = colon < 0 ? v : v.mid(colon + 1);
    return LookUp(colon < 0 ? QByteArray() : v.left(colon).toUtf8(), ns);
}

void TSoapReader::Parse(const QByteArray& body)
{
    // The size test and the counts come before the parser runs, so an oversized message is refused
    // before a tree is built for it.
    if (body.size() > soap::MaxReplyBytes)
        Fail(QStringLiteral("is too large to be read"));
    if (std::all_of(body.cbegin(), body.cend(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }))
        Fail(QStringLiteral("is empty"));

    // The parser and the count below read UTF-8: text in another encoding is converted first.
    QByteArray utf8 = body;
    // Goes by a byte order mark or by the way the first "<" is laid out in UTF-16 and UTF-32. When
    // one of those is found, the declared encoding is not consulted.
    const std::optional<QStringConverter::Encoding> detected = QStringConverter::encodingForData(body, u'<');
    if (detected && *detected != QStringConverter::Utf8) {
        QStringDecoder decoder(*detected);
        utf8 = QString(decoder.decode(body)).toUtf8();
        if (decoder.hasError())
            FailXml(QStringLiteral("it is not in the encoding it starts with"));
    } else {
        if (utf8.startsWith("\xEF\xBB\xBF"))
            utf8.remove(0, 3);
        // Text declared as UTF-8, or not declared at all, is not checked here; Text refuses
        // malformed bytes when it decodes the names and values.
        const QByteArray declared = DeclaredEncoding(utf8.cbegin(), utf8.cend());
        if (!declared.isEmpty() && declared.compare("utf-8", Qt::CaseInsensitive) != 0 &&
            declared.compare("utf8", Qt::CaseInsensitive) != 0) {
            QStringDecoder decoder(declared.constData());
            if (!decoder.isValid())
                FailXml(QStringLiteral("its encoding \"%1\" is unknown").arg(QString::fromLatin1(declared.left(64))));
            utf8 = QString(decoder.decode(utf8)).toUtf8();
            if (decoder.hasError())
                FailXml(QStringLiteral("it is not in the encoding it declares"));
        }
    }

    const TMarkupCount count = CountMarkup(utf8.cbegin(), utf8.cend());
    if (count.Doctype)
        Fail(QStringLiteral("carries a document type declaration, which SOAP does not allow"));
    if (count.Nodes > MaxElements)
        Fail(QStringLiteral("has too many elements"));
    if (count.Attributes > MaxAttributes)
        Fail(QStringLiteral("has too many attributes"));

    pugi::xml_document doc;
    // parse_ws_pcdata keeps text made of blanks alone, so a string value of three blanks survives.
    // Comments and processing instructions are not asked for and do not reach the tree, though a
    // comment can still split an element's text into pieces.
    const unsigned options = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_wconv_attribute |
                             pugi::parse_ws_pcdata | pugi::parse_doctype;
    // The parser writes into this buffer and the tree points into it, so utf8 must outlive doc,
    // and the markup has to be counted beforehand. The non-const data() detaches the array, so the
    // caller's body stays as it was.
    const pugi::xml_parse_result parsed =
        doc.load_buffer_inplace(utf8.data(), size_t(utf8.size()), options, pugi::encoding_utf8);
    if (!parsed) {
        // Incomplete refines the message of a failure the parser has found; it refuses nothing by
        // itself.
        if (count.Incomplete)
            Fail(QStringLiteral("is incomplete: the XML ends early"));
        FailXml(QString::fromLatin1(parsed.description()));
    }
    if (count.TextOutside)
        FailXml(QStringLiteral("it has text outside its document element"));
    pugi::xml_node root;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_doctype)
            Fail(QStringLiteral("carries a document type declaration, which SOAP does not allow"));
        if (n.type() != pugi::node_element)
            continue;
        if (root)
            FailXml(QStringLiteral("it has more than one document element"));
        root = n;
    }
    if (!root)
        Fail(QStringLiteral("holds no XML element"));
    FElems.reserve(size_t(count.Nodes));
    ReadElement(root, -1, 0);
    FRoot = 0;
}

// Appends the element before its children, so FElems is in document order and the root has index
// 0, which FRoot relies on. Names are resolved while the scopes are on the stack, as the later
// conversion no longer has them.
void TSoapReader::ReadElement(const pugi::xml_node& node, int parent, int depth)
{
    if (depth >= soap::MaxNestingDepth)
        Fail(QStringLiteral("is nested too deeply"));

    // Namespace declarations first: they apply to the element's own name and attributes.
    TScope scope;
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const char* name = a.name();
        // name[5] tells "xmlns" and "xmlns:p" from an ordinary name that merely starts alike, such
        // as "xmlnsx".
        if (strncmp(name, "xmlns", 5) != 0 || (name[5] != 0 && name[5] != ':'))
            continue;
        const QByteArray prefix = name[5] == 0 ? QByteArray() : QByteArray(name + 6);
        // An empty URI is accepted for the default namespace, where it means none, but not for a
        // prefix.
        if (name[5] == ':' && (prefix.isEmpty() || !*a.value()))
            FailXml(QStringLiteral("it declares an empty namespace prefix or URI"));
        scope.insert(prefix, Text(a.value()));
    }
    FScopes.push_back(std::move(scope));

    TElem e;
    const char* qname = node.name();
    const char* colon = strchr(qname, ':');
    const QByteArrayView prefix = colon ? QByteArrayView(qname, colon - qname) : QByteArrayView();
    if (!LookUp(prefix, e.Ns))
        FailXml(QStringLiteral("the prefix \"%1\" is not declared").arg(Text(prefix.data(), prefix.size()).left(64)));
    e.Local = Text(colon ? colon + 1 : qname);

    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const char* name = a.name();
        if (strncmp(name, "xmlns", 5) == 0 && (name[5] == 0 || name[5] == ':'))
            continue;
        const char* ac = strchr(name, ':');
        // Attributes without a prefix belong to no namespace, so the default one is not applied to
        // them; of these, id and href matter here.
        if (!ac) {
            if (strcmp(name, "id") == 0)
                e.Id = Text(a.value());
            else if (strcmp(name, "href") == 0)
                e.Href = Text(a.value());
            continue;
        }
        QString ans;
        if (!LookUp(QByteArrayView(name, ac - name), ans))
            FailXml(QStringLiteral("the prefix \"%1\" is not declared").arg(Text(name, ac - name).left(64)));
        const char* an = ac + 1;
        if (soap::IsXsiNamespace(ans)) {
            if (strcmp(an, "type") == 0) {
                // A type value with an undeclared prefix leaves HasType false and the element is
                // read as untyped, whereas an undeclared prefix in an element or attribute name is
                // an error.
                e.HasType = ResolveQName(Text(a.value()), e.TypeNs, e.TypeLocal);
            } else if (strcmp(an, "nil") == 0 || strcmp(an, "null") == 0) {
                const QString v = Text(a.value()).trimmed();
                e.Nil = v == QLatin1String("true") || v == QLatin1String("1");
            }
        } else if (ans == QLatin1String(soap::NsEncoding)) {
            if (strcmp(an, "arrayType") == 0) {
                QString v = Text(a.value());
                // Cuts off the size: "ns1:TItem[2]" leaves "ns1:TItem". The number of items comes
                // from the children instead.
                const qsizetype bracket = v.indexOf(u'[');
                if (bracket >= 0)
                    v.truncate(bracket);
                e.HasArrayType = true;
                ResolveQName(v, e.ItemNs, e.ItemLocal);
            } else if (strcmp(an, "root") == 0) {
                e.RootZero = Text(a.value()).trimmed() == QLatin1String("0");
            }
        }
    }

    // The recursion below can reallocate FElems, and e is moved from, so from here on the element
    // is reached by its index.
    const int index = static_cast<int>(FElems.size());
    FElems.push_back(std::move(e));
    if (parent >= 0)
        FElems[parent].Children.push_back(index);

    // The text of an element without element children; between members it carries nothing.
    bool hasElements = false;
    const char* single = nullptr;
    QByteArray joined;
    int pieces = 0;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        const pugi::xml_node_type type = c.type();
        if (type == pugi::node_element) {
            hasElements = true;
            ReadElement(c, index, depth + 1);
        } else if (!hasElements && (type == pugi::node_pcdata || type == pugi::node_cdata)) {
            // A single piece is decoded straight from the parser's buffer. Several, such as "ab"
            // followed by a CDATA section "cd", are joined to "abcd" first; the second piece
            // brings the first one along.
            if (++pieces == 1)
                single = c.value();
            else
                joined += (pieces == 2 ? QByteArray(single) : QByteArray()) + c.value();
        }
    }
    // Text collected ahead of the first member is dropped here, since hasElements is true by then.
    if (!hasElements && pieces > 0)
        FElems[index].Text = pieces == 1 ? Text(single) : Text(joined.constData(), joined.size());
    FScopes.pop_back();
}

// Returns the first child that matches in both name and namespace. The pointer stays valid because
// FElems no longer changes after Parse.
const TSoapReader::TElem* TSoapReader::FirstChild(const TElem& e, const char* ns, const char* local) const
{
    for (int c : e.Children) {
        const TElem& ce = FElems[c];
        if (ce.Local == QLatin1String(local) && ce.Ns == QLatin1String(ns))
            return &ce;
    }
    return nullptr;
}

int TSoapReader::FirstBodyEntry(const TElem& body) const
{
    // Multi-reference values may stand beside the message; they say root="0".
    for (int c : body.Children)
        if (!FElems[c].RootZero)
            return c;
    return -1;
}

// Gives the node for an element or for the value its href points to, under the referring element's
// name: a member "price" that refers to "#3" yields a node named "price".
TSoapNode TSoapReader::Convert(int index, const QString& name, int depth)
{
    if (depth > soap::MaxNestingDepth)
        Fail(QStringLiteral("is nested too deeply"));
    // A shared value is converted anew at each reference, so nested sharing multiplies: twenty
    // levels with two references each to the next would make over a million values out of a few
    // dozen elements. This count stops that.
    if (++FConverted > MaxElements)
        Fail(QStringLiteral("has too many values"));
    const TElem& e = FElems[index];
    if (e.Href.isEmpty())
        return Content(e, name, depth);
    if (!e.Href.startsWith(u'#'))
        Fail(QStringLiteral("refers to a value outside the message (\"%1\")").arg(e.Href.left(64)));
    const QString id = e.Href.mid(1);
    auto target = FIds.find(id);
    if (target == FIds.end())
        Fail(QStringLiteral("refers to a value \"#%1\" that it does not contain").arg(id.left(64)));
    if (FResolving.contains(id))
        Fail(QStringLiteral("holds a value \"#%1\" that contains itself").arg(id.left(64)));
    // Taken out again after the conversion, so two members may refer to the same value side by
    // side; what is refused is a reference from within the value itself.
    FResolving.insert(id);
    TSoapNode node = Convert(target.value(), name, depth + 1);
    FResolving.remove(id);
    return node;
}

TSoapNode TSoapReader::Content(const TElem& e, const QString& name, int depth)
{
    TSoapNode n;
    n.FName = name;
    if (e.HasType) {
        n.FTypeNamespace = NormalTypeNs(e.TypeNs);
        n.FTypeName = e.TypeLocal;
    }
    // Nil is tested before the other kinds, so a nil array or struct keeps its type name but has
    // no children.
    if (e.Nil) {
        n.FKind = TSoapNode::TKind::Nil;
        return n;
    }
    // Either mark makes an array, so one without items stays an Array and does not turn into an
    // empty scalar.
    const bool encArray = e.HasType && e.TypeNs == QLatin1String(soap::NsEncoding) && e.TypeLocal == QLatin1String("Array");
    if (e.HasArrayType || encArray) {
        n.FKind = TSoapNode::TKind::Array;
        if (e.HasArrayType) {
            n.FItemNamespace = NormalTypeNs(e.ItemNs);
            n.FItemType = e.ItemLocal;
        }
        for (int c : e.Children)
            n.FChildren.push_back(Convert(c, FElems[c].Local, depth + 1));
        return n;
    }
    // Tells an empty struct from an empty string: with neither children nor text, a type from an
    // application namespace gives a Struct without members, while xsd:string or no type gives a
    // Scalar. With text, as for an enumeration value, such a type stays a Scalar.
    const bool typedCompound = e.HasType && !soap::IsXsdNamespace(e.TypeNs) &&
                               e.TypeNs != QLatin1String(soap::NsEncoding) && !e.TypeNs.isEmpty();
    if (!e.Children.empty() || (typedCompound && e.Text.trimmed().isEmpty())) {
        n.FKind = TSoapNode::TKind::Struct;
        for (int c : e.Children)
            n.FChildren.push_back(Convert(c, FElems[c].Local, depth + 1));
        return n;
    }
    n.FKind = TSoapNode::TKind::Scalar;
    n.FText = e.Text;
    return n;
}

// Collects the text of the leaves below an element, trimmed and joined by line breaks: a detail
// with the members "x" and "y" gives two lines. The text of an element without children comes back
// untrimmed, so the caller trims where needed.
QString TSoapReader::AllText(const TElem& e, int depth) const
{
    if (depth > soap::MaxNestingDepth)
        return {};
    QString text = e.Children.empty() ? e.Text : QString();
    for (int c : e.Children) {
        const QString t = AllText(FElems[c], depth + 1).trimmed();
        if (!t.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + t;
    }
    return text;
}

soap::TSoapMessage TSoapReader::Read(bool reply)
{
    const TElem& env = FElems[FRoot];
    if (env.Local != QLatin1String("Envelope"))
        Fail(QStringLiteral("is no SOAP envelope"));
    if (env.Ns != QLatin1String(soap::NsEnvelope))
        Fail(QStringLiteral("is no SOAP 1.1 envelope"));
    const TElem* body = FirstChild(env, soap::NsEnvelope, "Body");
    if (!body)
        Fail(QStringLiteral("has no SOAP Body"));

    // Has to precede the first Convert, as headers may hold references too. When an id occurs
    // twice, the first element in document order keeps it.
    for (int i = 0; i < static_cast<int>(FElems.size()); ++i)
        if (!FElems[i].Id.isEmpty() && !FIds.contains(FElems[i].Id))
            FIds.insert(FElems[i].Id, i);

    soap::TSoapMessage msg;
    if (const TElem* header = FirstChild(env, soap::NsEnvelope, "Header")) {
        for (int c : header->Children) {
            if (FElems[c].RootZero)
                continue;
            TSoapNode h = Convert(c, FElems[c].Local, 1);
            // An untyped header takes its element name and namespace as its type, the counterpart
            // of WriteHeaders, which puts the element into the type's namespace.
            if (h.FTypeName.isEmpty()) {
                h.FTypeName = FElems[c].Local;
                h.FTypeNamespace = FElems[c].Ns;
            }
            msg.Headers.push_back(std::move(h));
        }
    }

    const int entry = FirstBodyEntry(*body);
    if (entry < 0)
        Fail(QStringLiteral("has an empty SOAP Body"));
    const TElem& op = FElems[entry];
    // In a request, an element of this name is taken as an operation like others.
    if (reply && op.Local == QLatin1String("Fault") && op.Ns == QLatin1String(soap::NsEnvelope)) {
        QString code, text, detail;
        for (int c : op.Children) {
            const TElem& f = FElems[c];
            // The members are matched by local name alone, so a peer that puts them into a
            // namespace is understood as well.
            if (f.Local == QLatin1String("faultcode"))
                code = AllText(f, 0).trimmed();
            else if (f.Local == QLatin1String("faultstring"))
                text = AllText(f, 0);
            else if (f.Local == QLatin1String("detail"))
                detail = AllText(f, 0).trimmed();
        }
        // Gives the exception a message when the peer sent just a code.
        if (text.isEmpty())
            text = code;
        throw ERemotableException(code, text, detail);
    }
    msg.Namespace = op.Ns;
    msg.Operation = op.Local;
    for (int c : op.Children)
        msg.Parts.push_back(Convert(c, FElems[c].Local, 1));
    return msg;
}

namespace soap {

// Throws ERemotableException for a fault and ESOAPDomConvertError for a body it cannot read;
// TSoapClient::Invoke depends on that difference for a status of 500.
TSoapMessage ReadReply(const QByteArray& body)
{
    return TSoapReader(body, "The server's reply ").Read(true);
}

TSoapMessage ReadRequest(const QByteArray& body)
{
    return TSoapReader(body, "The SOAP request ").Read(false);
}

} // namespace soap
