#pragma once
// Inside the fake: the services' answers. Each service's file computes the reply parts of its
// operations from the model; the server part (FakeExchange.cpp) routes, logs and scripts.
#include "fakes/exchange/FakeExchange.h"

#include <optional>

namespace fake::detail {

// A refusal or a bad request; written as a SOAP fault in an HTTP 500.
struct TFault {
    QString Code;
    QString String;
};

// What a service may use while it answers; the fake's lock is held.
struct TServiceContext {
    TFakeModel& Model;
    QString BaseURL;
    QStringList ConnectionLine;
};

// One service: the reply parts of an operation. `scripted` is the queued Result reply when
// a test scripted one (its fields replace the model's answer), else nullptr. Throws TFault
// for an unknown operation and for the service's refusals.
using TServiceAnswer = QList<TSoapNode> (*)(TServiceContext& ctx, const TCall& call, const TScriptedReply* scripted);

QList<TSoapNode> TradingAnswer(TServiceContext& ctx, const TCall& call, const TScriptedReply* scripted);
QList<TSoapNode> PathLoaderAnswer(TServiceContext& ctx, const TCall& call, const TScriptedReply* scripted);
QList<TSoapNode> LoginAnswer(TServiceContext& ctx, const TCall& call, const TScriptedReply* scripted);
QList<TSoapNode> UpdateAnswer(TServiceContext& ctx, const TCall& call, const TScriptedReply* scripted);
QList<TSoapNode> KORXInfoAnswer(TServiceContext& ctx, const TCall& call, const TScriptedReply* scripted);

// The trading service's parameter shapes.
enum class TTradingShape { A, S, R, RS, RSC, Time };
struct TTradingOperation {
    const char* Name;
    TTradingShape Shape;
};
// The 63 operations in the interface's declaration order.
const QList<TTradingOperation>& TradingOperations();
std::optional<TTradingShape> TradingShape(const QString& operation);

// Shared helpers of the services.
[[noreturn]] void UnknownOperation(const TCall& call);
// Text of a string part ("" when absent or nil).
QString TextPart(const soap::TSoapMessage& message, const QString& name);
// Text of a member of a struct part ("" when absent).
QString StructMember(const soap::TSoapMessage& message, const QString& part, const QString& member);

} // namespace fake::detail
