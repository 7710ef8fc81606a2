#pragma once
// Buy and counter demands on the fake exchange's lots: AddEngRootDemand and
// AddEngAlterRootDemand. A buy demand may not cost more than the lot's current cost; an
// accepted one sets the lot's current cost and prices and makes the caller the leader. The
// leader bidding again is asked to confirm (ErrCode 85) unless the request carries
// "LEADING_BUYER=1" after its "#".
#include "fakes/exchange/FakeExchange.h"

#include <QString>
#include <QStringList>

namespace fake {

struct TFakeSectionData;

// Codes of the refusals.
namespace DemandRefusal {
inline constexpr int NoLot = 1;
inline constexpr int NoSession = 5;
inline constexpr int PeriodClosed = 20;
inline constexpr int OwnLot = 21;
inline constexpr int NoClient = 22;
inline constexpr int BadPrice = 23;
inline constexpr int AboveCurrent = 24;
inline constexpr int ConfirmLeader = 85;
} // namespace DemandRefusal

const QStringList& DemandOperations();
TScriptedReply DemandsAnswer(TFakeSectionData& data, const TCall& call, const QString& login);
// The request as the strict reading checks it: the confirmations after the "#" set aside.
QString WithoutLeadingBuyer(const TCall& call);

} // namespace fake
