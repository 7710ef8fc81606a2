#include "client/common/SessionContext.h"

#include <climits>

int TSessionContext::PollInterval(int periodType) const
{
    int seconds = 15;
    if (periodType >= 1 && periodType <= 4)
        seconds = arrRequestFrequency[periodType];
    // A frequency below one second, or one the milliseconds cannot hold, is no frequency.
    if (seconds < 1 || seconds > INT_MAX / 1000)
        seconds = 15;
    return seconds * 1000;
}
