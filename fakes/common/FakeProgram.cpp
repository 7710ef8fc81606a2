/*
 * Lets a thread wait for SIGINT or SIGTERM without a handler; both functions share one set because
 * sigwait needs its signals blocked beforehand.
 */
#include "fakes/common/FakeProgram.h"

#include <csignal>

#include <pthread.h>

namespace fake {

namespace {

sigset_t StopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

void BlockStopSignals()
{
    const sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void WaitForStopSignal()
{
    const sigset_t set = StopSignals();
    int sig = 0;
    sigwait(&set, &sig);
}

} // namespace fake
