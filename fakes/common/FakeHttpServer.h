#pragma once
// Starting an HTTP fake on the loopback interface.
#include <httplib.h>

#include <memory>
#include <thread>

namespace fake {

// Binds server to 127.0.0.1:port, or to a free port for 0: the port bound, or -1.
int BindLoopback(httplib::Server& server, int port);

// Runs the bound server's loop on a thread of its own and returns once the loop runs, so that
// a stop() that follows at once is not lost (the wait is bounded). A peer that went away must
// not kill the process with SIGPIPE: the thread blocks it, and the pool's threads inherit that.
std::thread RunServer(httplib::Server& server);

// Stops the server that RunServer runs, waits for its thread and lets the server go.
void StopServer(std::unique_ptr<httplib::Server>& server, std::thread& thread);

} // namespace fake
