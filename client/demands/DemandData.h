#pragma once
// The snapshots of a demand that the entry and correction panels compare: one read from the
// demand's record as the service sent it, one from the goods as a panel holds them.
#include "client/service/ENGL_SERVRecords.h"
#include "client/demands/GoodsSums.h"
#include "client/common/UMisc.h"

// The demand as its record has it (the before snapshot).
TDemandData CaptureDemandData(const TRecordFields& record);
// The goods of a panel into a snapshot (the after snapshot): quantities from column 4,
// prices from column 7, minimum prices from column 8, as typed numbers.
void CaptureDemandGoods(TDemandData& data, const TGoodsCells& goods);
