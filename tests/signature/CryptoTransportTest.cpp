/*
 * Sends request frames through the network manager over real loopback sockets and checks the
 * result, the error text and the XML received. The three texts below tell at which stage an
 * exchange failed: connecting, sending or receiving. The table test scripts the fake service's
 * next reply, sends a frame and compares the outcome with the row. The remaining tests cover a
 * length that cannot be sent, a port that refuses, and a listener that leaves connections
 * unanswered.
 */
#include "signature/dvnRequestsCreator.h"
#include "signature/dvnWinsockNetworkManager.h"
#include "tests/signature/CryptoTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace {

using fakecs::TReplyScript;

const QString Received = QStringLiteral("НЕ удалось получить пакет от CryptoServise");
const QString Sent = QStringLiteral("НЕ удалось передать пакет CryptoServise");
const QString NoConnection = QStringLiteral("Winsock НЕ удалось установить связь с CryptoServise");

class CryptoTransport : public vgtest::TCryptoServiceTest {};

// One row of the table. The constructor's defaults describe a successful exchange with the fake,
// so a row names only what differs.
struct TCase {
    const char* Name;
    TReplyScript Script;
    QString Host;
    QString Error;      // empty: the exchange succeeds
    QByteArray Frame;   // empty: a certificate-list request
    uint32_t ReceiveTimeout = 30;
    // An empty host means the fake's.
    TCase(const char* name, TReplyScript script, QString host = {}, QString error = {}, QByteArray frame = {},
          uint32_t timeout = 30)
        : Name(name), Script(std::move(script)), Host(host.isEmpty() ? QStringLiteral("127.0.0.1") : host),
          Error(std::move(error)),
          Frame(std::move(frame)), ReceiveTimeout(timeout) {}
};

// Starts from the default script and lets f change it. f runs before With returns, so a lambda may
// capture the test's locals by reference.
TReplyScript With(std::function<void(TReplyScript&)> f)
{
    TReplyScript s;
    f(s);
    return s;
}

TEST_F(CryptoTransport, Exchanges)
{
    const QByteArray reply = "<?xml version=\"1.0\"?><OperationResponse Type=\"x\"><A/></OperationResponse>";
    // Five header bytes, one for the code and four for the length, followed by a body of 32 MiB.
    // That is more than the socket buffers hold, so the sender is still busy when the service
    // closes.
    QByteArray big(32 * 1024 * 1024 + 5, 'a');
    big[0] = 0x61;
    // The length bytes 0, 0, 0, 2 read as 2 * 2^24 = 33554432, the size of the body without the
    // header.
    big[1] = 0, big[2] = 0, big[3] = 0, big[4] = 2;   // 32 MiB, little-endian
    // In the trickle row a byte arrives every 100 ms, so no single wait comes near the one-second
    // limit; the exchange ends only because the limit covers the whole reply. Code 0x60 with a
    // body counts as a successful exchange, since the error inside is read by the caller. The host
    // name row fails because only a numeric address is accepted.
    const TCase cases[] = {
        {"plain reply", {}},
        {"close without reply", TReplyScript::Close(), {}, Received},
        {"wrong code", With([](TReplyScript& s) { s.Code = 0x70; }), {}, Received},
        {"error code with a body", With([&](TReplyScript& s) { s.Code = 0x60, s.Xml = reply; })},
        {"zero length", With([](TReplyScript& s) { s.DeclaredLength = 0; }), {}, Received},
        {"body in chunks", With([](TReplyScript& s) { s.ChunkSize = 7, s.ChunkGapMs = 5; })},
        {"delay", With([](TReplyScript& s) { s.DelayMs = 200; })},
        {"raw frame, bytes after the body unread",
         With([&](TReplyScript& s) {
             s.Raw = true;
             // The reply is 73 bytes long, so its length fits the lowest byte and the other three
             // are zero. A reply of 256 bytes or more would need those bytes too.
             s.Xml = QByteArray("\x61", 1) + char(reply.size()) + QByteArray(3, '\0') + reply + "trailing bytes";
         })},
        {"dropped mid-frame", With([](TReplyScript& s) { s.DropAfter = 40; }), {}, Received},
        {"declared 3 GiB", With([](TReplyScript& s) { s.DeclaredLength = 3LL << 30; }), {}, Received},
        {"closed while we send", TReplyScript::CloseUnread(), {}, Sent, big},
        {"trickle past the time-out", With([](TReplyScript& s) { s.ChunkSize = 1, s.ChunkGapMs = 100; }), {},
         Received, {}, 1},
        {"host name", {}, QStringLiteral("localhost"), NoConnection},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The host name row never reaches the fake, so a script queued for it would stay unused.
        if (c.Host == QLatin1String("127.0.0.1"))
            Service.ScriptNext(c.Script);
        QByteArray frame = c.Frame;
        if (frame.isEmpty()) {
            TRequestsCreatorForCS creator;
            creator.CreateBufForSignCertificateList();
            frame = creator.BufferForPackage();
        }
        TWinsockNetworkManager network(c.Host, Port(), 10, c.ReceiveTimeout);
        // The stale text must be gone after a success as well as after a failure.
        QString error = QStringLiteral("stale");
        const bool ok = network.SendRequstAndReciveResponse(0x61, frame, frame.size(), error);
        EXPECT_EQ(ok, c.Error.isEmpty());
        EXPECT_EQ(error.toStdString(), c.Error.toStdString());
        if (ok) {
            EXPECT_GT(network.SizeXmlBufferFromCS(), 0);
            EXPECT_EQ(network.XmlBufferFromCS().size(), network.SizeXmlBufferFromCS());
            EXPECT_TRUE(network.XmlBufferFromCS().startsWith("<?xml"));
        }
    }
}

TEST_F(CryptoTransport, AFrameTheLengthCannotDescribeIsNotSent)
{
    TRequestsCreatorForCS creator;
    creator.CreateBufForSignCertificateList();
    TWinsockNetworkManager network(Host(), Port(), 10, 10);
    QString error;
    // 0x80000000 is 2147483648, one more than a signed 32-bit number can hold. The length is
    // refused on its own, though the buffer is small, and before a connection is opened.
    EXPECT_FALSE(network.SendRequstAndReciveResponse(0x61, creator.BufferForPackage(), 0x80000000LL, error));
    EXPECT_EQ(error.toStdString(), Sent.toStdString());
    EXPECT_EQ(Service.Connections(), 0);
}

TEST(CryptoTransportDown, NoServiceGivesTheConnectText)
{
    const vgtest::TRefusingPort refusing;
    const int port = refusing.Port();
    ASSERT_GT(port, 0);
    TRequestsCreatorForCS creator;
    creator.CreateBufForSignCertificateList();
    TWinsockNetworkManager network(QStringLiteral("127.0.0.1"), port, 10, 10);
    QString error;
    EXPECT_FALSE(network.SendRequstAndReciveResponse(0x61, creator.BufferForPackage(),
                                                     creator.SizeBufferForPackage(), error));
    EXPECT_EQ(error.toStdString(), NoConnection.toStdString());
}

} // namespace

namespace {

// A listener that never accepts, its queue full: further connections are left unanswered.
TEST(CryptoTransportDown, AnUnansweredConnectEndsWithTheSendTimeOut)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The socket was bound to port 0, so the port the system chose has to be read back into addr.
    // The fillers and the client both use it.
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because a filler that finds the queue full would otherwise hang the test
        // in its own connect.
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // The fillers stay open until the time is measured; closing them earlier could free places
        // in the queue.
        fillers.push_back(s);
    }
    TRequestsCreatorForCS creator;
    creator.CreateBufForSignCertificateList();
    TWinsockNetworkManager network(QStringLiteral("127.0.0.1"), ntohs(addr.sin_port), 1, 1);
    QString error;
    // A steady clock does not jump when the system time is set, so the measured span stays true.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(network.SendRequstAndReciveResponse(0x61, creator.BufferForPackage(), creator.SizeBufferForPackage(),
                                                     error));
    EXPECT_EQ(error.toStdString(), NoConnection.toStdString());
    // The system's own connect time-out is about two minutes; the one-second send time-out
    // must end it long before.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    for (int s : fillers)
        ::close(s);
    ::close(listener);
}

} // namespace
