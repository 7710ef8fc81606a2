#pragma once
// The traders' own demands as the period-3 tab and the counter-demand queue see them: the
// counter demands standing against a lot, their details, the observed marks, corrections
// and the withdrawal of the last demand on a lot.
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/FakeLots.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace fake {

struct TFakeSectionData;

// A buyer's counter demand against a lot (the lot's DemandId).
struct TFakeCounterDemand {
    int Id = 0;
    int LotDemandId = 0;
    QString Login;              // whose counter demand it is
    QString LotValue;
    QString Price;
    QString Currency = "RUB";
    QString Act = "20";
    QString TimeDemand;         // "dd.MM.yyyy hh:mm:ss"
    QString PayCondition;
    QString AddInformation;
    QList<TFakeGood> Goods;     // the lot's goods with the buyer's prices, in any order
};

// A correction the fake took, as its items came.
struct TFakeCorrection {
    int DemandId = 0;
    QString Login;
    QString Request;
};

// The operations answered here.
const QStringList& OwnDemandOperations();
TScriptedReply OwnDemandsAnswer(TFakeSectionData& data, const TCall& call, const QString& login);
// The fields of an own demand's detail that only the period-3 tab reads.
void AddOwnDemandFields(QList<QPair<QString, QString>>& record, const TFakeLot& lot);
// Counter demands of the demo: 55 against lot 101, and against lot 106 one of the caller's own
// kind (ALTER_SELF), one with id 0, one of another VAT rate and one with the goods reversed;
// two against every lot that shows counter demands. The lots' counts follow.
QList<TFakeCounterDemand> DemoCounterDemands(QList<TFakeLot>& lots);

} // namespace fake
