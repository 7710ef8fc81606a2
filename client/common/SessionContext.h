#pragma once
// The session and period state of the main window. TFMain owns the one instance; every area
// of the window reads it by reference. Only the start-up, the poll and the staff controls
// write the session and period values.
#include "platform/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

class TSessionContext {
public:
    int SectionId = -1;         // sent as ID_SECTION; 2 after the login
    int SessionId = -1;         // sent as ID_SESSION
    int MarketTypeId = 1;       // sent as ID_TYPE_MARKET
    QString SessionName;
    int TraderSide = 2;         // 1 buyer, 2 seller
    int UserRole = 0;
    QString AccountKey;         // the session key; travels only in TAuthHeader
    int SessionStage = 14;      // 14 waiting, 15 active, 20 ended, 25 closed (30 polled like 14)
    int CurPeriodType = -1;
    int CurPeriodState = 0;     // 0 not active, 1 stopped, 2 paused, 3 running, 4 ended
    int LastStatePeriodType = 1;
    int StartupStep = 0;        // 2 session chosen, 3 period types loaded, 4 period state loaded
    bool FatalStop = false;     // polling stopped for good
    // The last period-state read stopped the polling because the session is not activated
    // for this user or has ended (its message was shown). A read that merely brought no
    // change also returns false, and the start-up must not end on that.
    bool PeriodStateStopped = false;
    bool PeriodEdited = false;
    bool EditDemandChanged = false;
    bool BuyDemandChanged = false;
    bool Demand3Changed = false;
    int PageSize = 20;
    int SaleFirstRow = 1;
    int SelfFirstRow = 1;
    int DealFirstRow = 1;
    int TraderFirstRow = 1;
    // Per period type in cbPeriods order: its id and its length as "hh:mm:ss".
    QList<int> PeriodIds;
    QStringList PeriodLengths;
    // LENGTH_PERIOD and REMAIND_PERIOD of the last poll.
    QString PeriodLengthText;
    QString RemainingTimeText;
    // The last stage the poll read, so that a reported stage is applied once.
    int PolledSessionStage = -1;
    // The poll stopped because the session ended or is not activated for this user; a tab
    // change must not start it again.
    bool PollingStopped = false;

    bool ClockSynchronized = false;
    TDateTime ExchangeTimeAtSync = 0;
    TDateTime LocalTimeAtSync = 0;
    TDateTime ClockOffset = 0;

    // Set by the poll. arrRequestFrequency is indexed by period type 1 to 4 (seconds).
    int arrRequestFrequency[5] = {15, 15, 15, 15, 15};
    int bCanEditFirstPeriod = 1;   // EDIT_SIGN; 2: correction allowed for all
    int bAccessCorrection = 1;
    int iIsNeedControlDeposit = 0;
    QString strPriceStep = QStringLiteral("0");

    // The poll's interval in milliseconds for a period type; 15 s for a type outside 1 to 4.
    int PollInterval(int periodType) const;

    // ---- suspension of the main poll
    // A detail load or a report holds the poll while it runs; the poll ticks only while
    // nothing holds it. Holding does not switch the timer, so a StopTimers that came in
    // the meantime is not undone by the release.
    void HoldPoll() { ++PollHolds; }
    void ReleasePoll()
    {
        if (PollHolds > 0)
            --PollHolds;
    }
    bool PollHeld() const { return PollHolds > 0; }

private:
    int PollHolds = 0;
};

// Holds the poll for its lifetime.
class TPollHold {
public:
    explicit TPollHold(TSessionContext& session) : FSession(session) { FSession.HoldPoll(); }
    ~TPollHold() { FSession.ReleasePoll(); }
    TPollHold(const TPollHold&) = delete;
    TPollHold& operator=(const TPollHold&) = delete;

private:
    TSessionContext& FSession;
};
