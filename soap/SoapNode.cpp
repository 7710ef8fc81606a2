/*
 * Builds SOAP values and reads them back as C++ types. The factories fill a node's private fields
 * directly, with scalars passing through MakeScalar so that kind, type and text are set together.
 * The typed reads go the other way: RequireScalar first turns away structs and arrays, then the
 * text is parsed, and BadValue reports text that does not fit. Both kinds of failure are thrown as
 * ESOAPDomConvertError.
 */
#include "soap/SoapNode.h"

#include "soap/SoapCodec.h"
#include "soap/SoapErrors.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// NaN and the infinities are handled first because xsd:double spells them "NaN", "INF" and "-INF",
// which AsDouble matches exactly; QString::number would write "nan" and "inf".
QString DoubleText(double value)
{
    // The lexical forms of xsd:double; shortest text that reads back to the same value.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The three-argument arg() substitutes in one pass, so a "%2" inside the node's own text stays as
// it is. The quoted text is cut to 64 characters to keep the message short.
[[noreturn]] void BadValue(const TSoapNode& node, const char* what)
{
    throw ESOAPDomConvertError(QStringLiteral("The value of \"%1\" is no %2: \"%3\"")
                                   .arg(node.Name(), QLatin1String(what), node.Text().left(64)));
}

// A nil node passes this check. With its empty text, AsString then returns "", while the integer,
// Boolean and number reads fail in BadValue.
void RequireScalar(const TSoapNode& node, const char* what)
{
    if (node.Kind() == TSoapNode::TKind::Struct || node.Kind() == TSoapNode::TKind::Array)
        throw ESOAPDomConvertError(
            QStringLiteral("The value of \"%1\" is a structure, not a %2").arg(node.Name(), QLatin1String(what)));
}

} // namespace

TSoapNode TSoapNode::MakeScalar(const QString& name, const QString& typeNamespace, const QString& typeName,
                                const QString& text)
{
    TSoapNode n;
    n.FKind = TKind::Scalar;
    n.FName = name;
    n.FTypeNamespace = typeNamespace;
    n.FTypeName = typeName;
    n.FText = text;
    return n;
}

TSoapNode TSoapNode::String(const QString& name, const QString& value)
{
    return MakeScalar(name, QLatin1String(soap::NsXsd2001), QStringLiteral("string"), value);
}

TSoapNode TSoapNode::Int(const QString& name, qint64 value)
{
    return MakeScalar(name, QLatin1String(soap::NsXsd2001), QStringLiteral("int"), QString::number(value));
}

TSoapNode TSoapNode::Bool(const QString& name, bool value)
{
    return MakeScalar(name, QLatin1String(soap::NsXsd2001), QStringLiteral("boolean"),
                      value ? QStringLiteral("true") : QStringLiteral("false"));
}

TSoapNode TSoapNode::Double(const QString& name, double value)
{
    return MakeScalar(name, QLatin1String(soap::NsXsd2001), QStringLiteral("double"), DoubleText(value));
}

TSoapNode TSoapNode::DateTime(const QString& name, const QString& xsdDateTime)
{
    return MakeScalar(name, QLatin1String(soap::NsXsd2001), QStringLiteral("dateTime"), xsdDateTime);
}

TSoapNode TSoapNode::Nil(const QString& name)
{
    TSoapNode n;
    n.FKind = TKind::Nil;
    n.FName = name;
    return n;
}

TSoapNode TSoapNode::Struct(const QString& name, const QString& typeNamespace, const QString& typeName,
                            QList<TSoapNode> members)
{
    TSoapNode n;
    n.FKind = TKind::Struct;
    n.FName = name;
    n.FTypeNamespace = typeNamespace;
    n.FTypeName = typeName;
    n.FChildren = std::move(members);
    return n;
}

// Two types are kept apart here: that of the array itself and that of its items. The items' own
// types are not compared with itemType.
TSoapNode TSoapNode::Array(const QString& name, const QString& typeNamespace, const QString& typeName,
                           const QString& itemNamespace, const QString& itemType, QList<TSoapNode> items)
{
    TSoapNode n;
    n.FKind = TKind::Array;
    n.FName = name;
    n.FTypeNamespace = typeNamespace;
    n.FTypeName = typeName;
    n.FItemNamespace = itemNamespace;
    n.FItemType = itemType;
    n.FChildren = std::move(items);
    return n;
}

// With duplicate names the first one wins. The pointer leads into FChildren, so it must not be
// used after that list is changed.
const TSoapNode* TSoapNode::Child(const QString& name) const
{
    for (const TSoapNode& c : FChildren)
        if (c.FName == name)
            return &c;
    return nullptr;
}

// The text comes back untrimmed, unlike in the other typed reads, since blanks may be part of a
// string.
QString TSoapNode::AsString() const
{
    RequireScalar(*this, "text");
    return FText;
}

qint64 TSoapNode::AsInt() const
{
    RequireScalar(*this, "integer");
    bool ok = false;
    // Base 10 is fixed so that "010" reads as 10 and "0x10" is refused. A number beyond 64 bits,
    // such as 9223372036854775808, also clears ok and ends in BadValue.
    const qint64 v = FText.trimmed().toLongLong(&ok, 10);
    if (!ok)
        BadValue(*this, "integer");
    return v;
}

bool TSoapNode::AsBool() const
{
    RequireScalar(*this, "Boolean");
    const QString t = FText.trimmed();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    // Matching is case-sensitive, so "True" ends here. BadValue never returns, which is why no
    // return statement follows.
    BadValue(*this, "Boolean");
}

double TSoapNode::AsDouble() const
{
    RequireScalar(*this, "number");
    const QString t = FText.trimmed();
    if (t == QLatin1String("INF"))
        return std::numeric_limits<double>::infinity();
    if (t == QLatin1String("-INF"))
        return -std::numeric_limits<double>::infinity();
    if (t == QLatin1String("NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    bool ok = false;
    const double v = t.toDouble(&ok);   // C locale: "." only
    if (!ok || !std::isfinite(v))
        BadValue(*this, "number");
    return v;
}
