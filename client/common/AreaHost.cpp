/*
 * Runs a service call through the host's own Service, ShowStatus and ShowException, turns refusals
 * and exceptions into false, and fills outcome last so that it is valid on either path.
 */
#include "client/common/AreaHost.h"

#include "client/common/ExceptionText.h"

#include <exception>

bool TAreaHost::CallService(const TServiceCall& call, TOnException onException, TCallOutcome* outcome)
{
    TCallOutcome result;
    bool ok = false;
    try {
        ok = call(Service(), result.ErrMsg, result.ErrCode);
        if (!ok) {
            result.Refused = true;
            ShowStatus(result.ErrMsg);
        }
    } catch (const std::exception& e) {
        result.Raised = true;
        if (onException == TOnException::Show)
            ShowException(ExceptionText(e));
    }
    if (outcome)
        *outcome = result;
    return ok;
}
