#pragma once
// How a fake's program waits for its end.

namespace fake {

// Blocks SIGINT and SIGTERM in the calling thread. Call it before any thread starts: the
// threads inherit the mask, so the signals reach WaitForStopSignal only.
void BlockStopSignals();
// Waits until SIGINT or SIGTERM arrives.
void WaitForStopSignal();

} // namespace fake
