#pragma once
// Strict reads of a reply's parts, shared by the service bindings: a part the operation
// must carry is an error when missing, and every integer is range-checked, never cut.
// The texts are the user's (Russian): they reach the dialogs as they are.
#include "soap/SoapCodec.h"

namespace soap {

// ESOAPDomConvertError for a value the reply to operation lacks (a part or a member).
[[noreturn]] void ThrowMissingValue(const QString& operation, const QString& name);

// The part, or ESOAPDomConvertError: "Ответ сервера на запрос <operation> не содержит
// значения "<name>"".
const TSoapNode& RequireReplyPart(const TSoapMessage& reply, const QString& operation, const QString& name);

// A scalar as a 32-bit integer; a value outside that range (or no integer at all) is
// ESOAPDomConvertError naming the value (never its digits, which the trading client's
// text rules would read as an HTTP status).
int Int32Of(const TSoapNode& node, const QString& name);

// A var or out parameter: read when the reply carries it, else it keeps its value.
void ReadVarInt32(const TSoapMessage& reply, const QString& name, int& value);
void ReadVarText(const TSoapMessage& reply, const QString& name, QString& value);

} // namespace soap
