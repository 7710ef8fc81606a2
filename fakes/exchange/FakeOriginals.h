#pragma once
// The editions of the lots' demands: the current edition carries its date and the prices the
// comparison reads, and a corrected demand keeps its first edition (GetOriginalRootDemandInfo)
// with other prices and terms, its goods listed in another order and one good the correction
// dropped. The first edition of one corrected demand is refused.
#include "fakes/exchange/FakeExchange.h"

#include <QStringList>

namespace fake {

struct TFakeLot;
struct TFakeSectionData;

// The corrected demand whose first edition the exchange does not give.
inline constexpr int RefusedOriginalDemandId = 7012;

// GetRootDemandInfo and GetOriginalRootDemandInfo.
const QStringList& EditionOperations();
TScriptedReply EditionsAnswer(TFakeSectionData& data, const TCall& call, const QString& login);

// Dates of the editions.
QString CurrentEditionDate(const TFakeLot& lot);
QString FirstEditionDate();

} // namespace fake
