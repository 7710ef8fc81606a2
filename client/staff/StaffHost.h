#pragma once
// The staff panel's host: the area host with the period calls the panel makes of the window's
// header and session stage.
#include "client/common/AreaHost.h"

class TStaffHost : public TAreaHost {
public:
    // The stopped period: status line, "00:00:00" remaining, "ОСТАНОВЛЕН".
    virtual void ShowPeriodStopped() = 0;
    virtual void ShowPeriodName(const QString& name) = 0;
    // The remaining time shown, in seconds (0 when it is no time).
    virtual int RemainingSeconds() const = 0;
    // The session stage as the window applies it (controls, timers, view).
    virtual void ApplySessionStage(int stage) = 0;

protected:
    TStaffHost() = default;
    ~TStaffHost() = default;
};
