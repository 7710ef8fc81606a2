#pragma once
// One value of a SOAP 1.1 RPC/encoded message: a scalar (lexical text plus its xsi:type),
// a struct (named members in order) or an array (items). Requests are built from these;
// replies are read back as these, with multi-reference values already resolved.
#include <QList>
#include <QString>
#include <optional>

class TSoapNode {
public:
    enum class TKind { Scalar, Struct, Array, Nil };

    TSoapNode() = default;

    // Scalars. The xsi:type is written with the xsd prefix of the 2001 schema.
    static TSoapNode String(const QString& name, const QString& value);
    static TSoapNode Int(const QString& name, qint64 value);
    static TSoapNode Bool(const QString& name, bool value);
    static TSoapNode Double(const QString& name, double value);
    static TSoapNode DateTime(const QString& name, const QString& xsdDateTime);
    static TSoapNode Nil(const QString& name);
    // A struct of a remotable type: typeName in typeNamespace ("urn:LoginClasses").
    static TSoapNode Struct(const QString& name, const QString& typeNamespace, const QString& typeName,
                            QList<TSoapNode> members);
    // An array of items of itemType (an xsd type such as "string", or a remotable type in
    // itemNamespace); the array's own type is typeName in typeNamespace.
    static TSoapNode Array(const QString& name, const QString& typeNamespace, const QString& typeName,
                           const QString& itemNamespace, const QString& itemType, QList<TSoapNode> items);

    TKind Kind() const { return FKind; }
    const QString& Name() const { return FName; }
    void SetName(const QString& n) { FName = n; }
    // Lexical text of a scalar ("" for a nil or a struct).
    const QString& Text() const { return FText; }
    // Local name of the xsi:type ("string", "int", "TFoo"); empty when none was given.
    const QString& TypeName() const { return FTypeName; }
    // Namespace URI of the xsi:type (read back as the 2001 XML-Schema one for every year).
    const QString& TypeNamespace() const { return FTypeNamespace; }
    const QString& ItemType() const { return FItemType; }
    const QString& ItemNamespace() const { return FItemNamespace; }
    // Struct members or array items, in document order.
    const QList<TSoapNode>& Children() const { return FChildren; }
    QList<TSoapNode>& Children() { return FChildren; }

    // First member with this name (exact match), or nullptr.
    const TSoapNode* Child(const QString& name) const;

    // Typed reads of a scalar (blanks around the text ignored; Boolean "true"/"1",
    // "false"/"0"; numbers with "." only). Each throws ESOAPDomConvertError naming the part
    // when the text is no value of that type, or when the node is a struct or an array.
    QString AsString() const;
    qint64 AsInt() const;
    bool AsBool() const;
    double AsDouble() const;

    // Building blocks used by the factories and the reader.
    static TSoapNode MakeScalar(const QString& name, const QString& typeNamespace, const QString& typeName,
                                const QString& text);

private:
    TKind FKind = TKind::Nil;
    QString FName;
    QString FText;
    QString FTypeName;
    QString FTypeNamespace;
    QString FItemType;
    QString FItemNamespace;
    QList<TSoapNode> FChildren;

    friend class TSoapReader;
};
