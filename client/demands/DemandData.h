#pragma once
// The snapshots of a demand that the entry and correction panels compare: one read from the
// demand's record as the service sent it, one from the goods as a panel holds them.
#include "client/service/ENGL_SERVRecords.h"
#include "client/demands/GoodsSums.h"
#include "client/common/UMisc.h"

// What the buy and correction panels check before a send: the panel's demand label holds a
// demand id, the term and its start are chosen, and the term's end is not before its start.
struct TEntryChecks {
    QString DemandLabel;             // lblBuyDemand, lblEditDemand, lblNumDemand
    QString TermText, MethodText;    // the term and start-of-term combos
    bool BothPickersVisible = false;
    QDate DateFrom, DateTo;
};
// The first failed check's message (`repeat` for a panel without its demand); empty when the
// demand may be sent.
QString ValidateEntry(const TEntryChecks& checks, const QString& repeat);

// The items a demand's request (entry or correction) opens with; `side` is ID_NAPRAV.
void AddDemandHead(TRequestText& request, int demandId, int sectionId, int sessionId, double lotValue, double price,
                   int side);
// Good n (from 1) of a demand's request: ID_GOOD_n, CUR_PRICE_n and the panel's third
// figure as `thirdName`_n.
void AddDemandGood(TRequestText& request, int n, int goodId, double curPrice, const QString& thirdName, double third);

// The demand as its record has it (the before snapshot).
TDemandData CaptureDemandData(const TRecordFields& record);
// The goods of a panel into a snapshot (the after snapshot): quantities from column 4,
// prices from column 7, minimum prices from column 8, as typed numbers.
void CaptureDemandGoods(TDemandData& data, const TGoodsCells& goods);
