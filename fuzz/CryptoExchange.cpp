// The crypto-service client through a whole exchange: the operation builds its request,
// sends it over TCP to a loopback peer, reads the peer's reply frame and parses it. Input:
// one byte that picks the operation (as in CryptoFrame: the code 0x61 + byte % 5), then
// the bytes the peer sends back after it has read the request.
#include "fakes/common/FakeSockets.h"
#include "signature/dvnCryptoIMPL.h"

#include <QCoreApplication>

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// Reads exactly size bytes (false on close, error or time-out).
bool ReadAll(int s, char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::recv(s, data, size, 0);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// One connection at a time: read the request frame, send the reply bytes, hang up.
class TPeer {
public:
    TPeer()
    {
        FListen = fake::BindLoopbackSocket(Port);
        if (FListen < 0 || ::listen(FListen, 4) != 0)
            abort();
        std::thread([this] { Serve(); }).detach();
    }
    void SetReply(const QByteArray& reply)
    {
        std::lock_guard<std::mutex> g(FLock);
        FReply = reply;
    }
    int Port = 0;

private:
    void Serve()
    {
        for (;;) {
            const int c = ::accept(FListen, nullptr, nullptr);
            if (c < 0)
                continue;
            timeval tv{2, 0};
            ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            char head[5];
            uint32_t length = 0;
            if (ReadAll(c, head, sizeof head)) {
                std::memcpy(&length, head + 1, 4);   // little-endian, as this machine
                QByteArray request(qsizetype(std::min<uint32_t>(length, 1u << 20)), Qt::Uninitialized);
                if (length <= (1u << 20) && ReadAll(c, request.data(), size_t(request.size()))) {
                    QByteArray reply;
                    {
                        std::lock_guard<std::mutex> g(FLock);
                        reply = FReply;
                    }
                    qsizetype sent = 0;
                    while (sent < reply.size()) {
                        const ssize_t n = ::send(c, reply.constData() + sent, size_t(reply.size() - sent), MSG_NOSIGNAL);
                        if (n <= 0)
                            break;
                        sent += n;
                    }
                }
            }
            ::shutdown(c, SHUT_WR);
            ::close(c);
        }
    }
    int FListen = -1;
    std::mutex FLock;
    QByteArray FReply;
};

TPeer* Peer = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    new QCoreApplication(*argc, *argv);   // on the heap: nothing of Qt is torn down at exit
    Peer = new TPeer;                     // its thread serves until the process ends
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Peer->SetReply(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    const QString host = QStringLiteral("127.0.0.1");
    const int32_t port = Peer->Port;
    QString error;
    bool ok = false;
    switch (data[0] % 5) {
    case 0:
    case 3: {
        TArrayCertificateInfo certificates;
        ok = CSGetCertificateList(certificates, error, host, port, 2, 2);
        for (const auto& c : certificates)
            if (c)
                (void)c->CertSubjectName();
        break;
    }
    case 1: {
        QByteArray signature;
        TCertificateInfo signer;
        ok = CSSignStream(QStringLiteral("ID"), QStringLiteral("1234"), QByteArray("text"), 45000.5, signature, signer,
                          error, host, port, 2, 2);
        break;
    }
    case 2: {
        TVerifyInfo verdict;
        TCertificateInfo signer;
        ok = CSVerifySignature(QByteArray("text"), QByteArray("signature"), verdict, signer, error, host, port, 2, 2);
        break;
    }
    default: {
        QByteArray iap;
        QString signKey, cryptKey;
        ok = CSCreateIAP(QByteArray("<soap/>"), iap, signKey, cryptKey, error, host, port, 2, 2);
        break;
    }
    }
    (void)ok;   // refused replies are expected; crashes, hangs and leaks are what is looked for
    return 0;
}
