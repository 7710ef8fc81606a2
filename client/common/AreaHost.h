#pragma once
// What an area of the main window may ask of the window: the trading service and one call of
// it with its outcome, the status line and the exception message, the session's reference
// lists, the window as the parent of boxes and dialogs, the period-state read, the view, and
// the header's exchange clock and current lot. The window implements it; an area that holds
// a host needs nothing else of the window, so a test can hand it a host of its own.
#include <QString>

#include <functional>

class IENGL_SERV;
class QWidget;
class TReferenceLists;

class TAreaHost {
public:
    // The trading service with the session key in the header of the next call.
    virtual IENGL_SERV& Service() = 0;

    // One call of the trading service as the callers make it: the service's refusal (False)
    // writes ErrMsg to the status line; an exception goes to ShowException, or is swallowed
    // for the callers that report a failure of their own instead. True only when the service
    // did the work; outcome (when given) tells which way the call went.
    enum class TOnException { Show, Swallow };
    struct TCallOutcome {
        bool Refused = false;
        bool Raised = false;
        QString ErrMsg;
        int ErrCode = 0;
    };
    using TServiceCall = std::function<bool(IENGL_SERV& service, QString& errMsg, int& errCode)>;
    bool CallService(const TServiceCall& call, TOnException onException = TOnException::Show,
                     TCallOutcome* outcome = nullptr);

    virtual void ShowStatus(const QString& text) = 0;
    // Turns the text of an exception into the user's message: the status line, and a box
    // unless the rule keeps it to the status line.
    virtual void ShowException(const QString& strExMessage) = 0;

    // The reference lists of the session.
    virtual TReferenceLists& ReferenceLists() = 0;
    // The parent of the areas' message boxes and dialogs.
    virtual QWidget* DialogParent() = 0;

    // Polls the period state; true: the role-and-period view is to be applied again.
    virtual bool GetCurPeriodState() = 0;
    // Computes the role-and-period view and hands each area its share.
    virtual void SetViewByRolePeriod(int iCurRole, int iCurPeriod, bool AChangeTab) = 0;

    // The exchange clock as the header shows it.
    virtual QString ExchangeTimeText() const = 0;
    // The header's current lot and its time, emptied.
    virtual void ClearCurLot() = 0;

protected:
    TAreaHost() = default;
    TAreaHost(const TAreaHost&) = default;
    TAreaHost& operator=(const TAreaHost&) = default;
    ~TAreaHost() = default;
};
