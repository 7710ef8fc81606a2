#pragma once
// Socket pieces the HTTP fakes share.

namespace fake {

// A TCP socket bound to a free port of 127.0.0.1, not yet listening: its descriptor and, in
// port, the port; -1 (and port 0) when none could be had.
int BindLoopbackSocket(int& port);

// Resets the server side of the connection from 127.0.0.1:remotePort to this process's
// localPort: the socket is closed with a zero linger (an RST) by putting /dev/null in its
// place, so the server library keeps a valid descriptor, fails its write and closes that
// instead. Nothing happens when no such connection is found.
void ResetConnection(int localPort, int remotePort);

} // namespace fake
