// The crypto service's reply frame, as it arrives on the socket: a code byte, a 32-bit
// little-endian length and the document. The bytes are written to one end of a socket pair
// and read from the other, so the reader meets them exactly as from the service.
#include "signature/dvnWinsockNetworkManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the code the reader expects; the rest is what the peer sends.
    const uint8_t expected = 0x61 + (data[0] % 5);
    ++data;
    --size;

    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        abort();
    // The peer sends all and hangs up, so the reader never waits for more than it was given.
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = send(pair[1], data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    shutdown(pair[1], SHUT_WR);

    QByteArray xml;
    const bool ok = ReceiveCSFrame(pair[0], expected, 1000, xml);
    if (ok && (xml.isEmpty() || xml.size() > static_cast<qsizetype>(size)))
        abort();   // a document can only be made of bytes that came
    close(pair[0]);
    close(pair[1]);
    return 0;
}
