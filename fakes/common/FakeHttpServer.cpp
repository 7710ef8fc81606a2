/*
 * Runs a cpp-httplib server on a thread in three steps: bind, run the loop, stop and join.
 */
#include "fakes/common/FakeHttpServer.h"

#include <chrono>
#include <csignal>

#include <pthread.h>

namespace fake {

int BindLoopback(httplib::Server& server, int port)
{
    if (port == 0)
        return server.bind_to_any_port("127.0.0.1");
    // bind_to_port only tells success, so the requested port is handed back as the result.
    return server.bind_to_port("127.0.0.1", port) ? port : -1;
}

std::thread RunServer(httplib::Server& server)
{
    std::thread thread([&server] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        server.listen_after_bind();
    });
    // At most 500 waits of 10 ms, about 5 seconds; after that the thread is returned anyway.
    for (int i = 0; i < 500 && !server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return thread;
}

void StopServer(std::unique_ptr<httplib::Server>& server, std::thread& thread)
{
    if (server)
        server->stop();
    if (thread.joinable())
        thread.join();
    server.reset();
}

} // namespace fake
