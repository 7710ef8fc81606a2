#pragma once
// Loopback peers for the SOAP tests: an HTTP server (cpp-httplib) and a raw TCP server
// that misbehaves on purpose. Both listen on 127.0.0.1 on an ephemeral port.
#include <httplib.h>

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace soaptest {

template <class TServer>
class TBasicHttpServer {
public:
    template <class... TArgs>
    explicit TBasicHttpServer(TArgs&&... args) : Srv(std::forward<TArgs>(args)...) {}
    TServer Srv;

    void Start()
    {
        Srv.set_tcp_nodelay(true);   // a reply on a kept connection must not wait for a delayed ACK
        FPort = Srv.bind_to_any_port("127.0.0.1");
        FThread = std::thread([this] { Srv.listen_after_bind(); });
    }
    ~TBasicHttpServer()
    {
        // stop() is a no-op until the accept loop runs; wait for it (bounded).
        for (int i = 0; i < 500 && !Srv.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Srv.stop();
        if (FThread.joinable())
            FThread.join();
    }
    int Port() const { return FPort; }
    QString Url(const char* path = "/soap/IENGL_SERV") const
    {
        const char* scheme = std::is_same_v<TServer, httplib::Server> ? "http" : "https";
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(QLatin1String(scheme)).arg(FPort).arg(QLatin1String(path));
    }

private:
    int FPort = 0;
    std::thread FThread;
};

using THttpServer = TBasicHttpServer<httplib::Server>;
using THttpsServer = TBasicHttpServer<httplib::SSLServer>;

// Accepts connections and hands each socket to a behaviour (read some, write some, close).
class TRawServer {
public:
    explicit TRawServer(std::function<void(int)> behaviour) : FBehaviour(std::move(behaviour))
    {
        FSock = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(FSock, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(FSock, 8);
        socklen_t len = sizeof a;
        ::getsockname(FSock, reinterpret_cast<sockaddr*>(&a), &len);
        FPort = ntohs(a.sin_port);
        FThread = std::thread([this] {
            for (int i = 0; i < 16; ++i) {   // bounded: a test makes a few connections at most
                const int c = ::accept(FSock, nullptr, nullptr);
                if (c < 0 || FStop)
                    break;
                FBehaviour(c);
                ::close(c);
            }
        });
    }
    ~TRawServer()
    {
        FStop = true;
        ::shutdown(FSock, SHUT_RDWR);
        ::close(FSock);
        FThread.join();
    }
    int Port() const { return FPort; }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/soap/IENGL_SERV").arg(FPort); }

    // Reads up to the end of the request headers (bounded).
    static std::string ReadHead(int s)
    {
        std::string got;
        char buf[4096];
        while (got.find("\r\n\r\n") == std::string::npos && got.size() < 65536) {
            const ssize_t n = ::recv(s, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }

private:
    std::function<void(int)> FBehaviour;
    int FSock = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// A port on which nothing listens: bound, never listened on, closed again.
inline int ClosedPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

} // namespace soaptest
