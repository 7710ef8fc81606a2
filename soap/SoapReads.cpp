/*
 * Reads reply parts on top of the node's typed reads: required parts throw when absent, while var
 * parameters are left alone.
 */
#include "soap/SoapReads.h"

#include "soap/SoapErrors.h"

#include <limits>

namespace soap {

void ThrowMissingValue(const QString& operation, const QString& name)
{
    throw ESOAPDomConvertError(
        QStringLiteral("Ответ сервера на запрос %1 не содержит значения \"%2\"").arg(operation, name));
}

const TSoapNode& RequireReplyPart(const TSoapMessage& reply, const QString& operation, const QString& name)
{
    if (const TSoapNode* p = reply.Part(name))
        return *p;
    ThrowMissingValue(operation, name);
}

// AsInt reads 64 bits first, so 2147483648 arrives whole and is refused here instead of wrapping
// to a negative number.
int Int32Of(const TSoapNode& node, const QString& name)
{
    const qint64 v = node.AsInt();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw ESOAPDomConvertError(
            QStringLiteral("Значение \"%1\" в ответе сервера не умещается в 32-битное целое").arg(name));
    return int(v);
}

// Only absence keeps the old value: a part that is present but nil or not an integer throws, and
// value is then still unchanged.
void ReadVarInt32(const TSoapMessage& reply, const QString& name, int& value)
{
    if (const TSoapNode* p = reply.Part(name))
        value = Int32Of(*p, name);
}

void ReadVarText(const TSoapMessage& reply, const QString& name, QString& value)
{
    if (const TSoapNode* p = reply.Part(name))
        value = p->AsString();
}

} // namespace soap
