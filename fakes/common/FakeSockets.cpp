/*
 * Finds a free loopback port for a fake and breaks one of its connections from inside the process,
 * working on raw descriptors because the server library does not hand them out here.
 */
#include "fakes/common/FakeSockets.h"

#include <QDir>
#include <QStringList>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fake {

int BindLoopbackSocket(int& port)
{
    port = 0;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The address carries port 0, so the kernel picks a free one and getsockname is needed to
    // learn which.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

void ResetConnection(int localPort, int remotePort)
{
    // The entries are links to names such as socket:[123], which lead to no file; QDir::System
    // keeps such broken links in the list.
    const QStringList fds = QDir("/proc/self/fd").entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : fds) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        struct stat st {};
        if (!ok || fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
            continue;
        sockaddr_in local{}, peer{};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0 || local.sin_family != AF_INET ||
            ntohs(local.sin_port) != localPort)
            continue;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0 || ntohs(peer.sin_port) != remotePort)
            continue;
        linger lg{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
        const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (devnull >= 0) {
            // dup2 closes the socket and fills its number in one step, so no other thread can be
            // given that number in between.
            dup2(devnull, fd);
            close(devnull);
        } else {
            shutdown(fd, SHUT_RDWR);
        }
        return;
    }
}

} // namespace fake
