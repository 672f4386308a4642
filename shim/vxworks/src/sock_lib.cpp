// Stream sockets of the kernel on the host's sockets.
#include "sockLib.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

namespace {

// These calls wrap host IPv4 TCP sockets, with addresses and ports passed in host byte order. Two
// environment variables shape them: one sets the port, the other lists peers, which decides both
// what sockPeerAllowed answers and whether sockListenTcp binds beyond loopback. sockAcceptTcp only
// reports the peer's address; it does not consult the list.
constexpr int kSendTimeoutSeconds = 10;

// The peers MVL_HOSTLINK_PEERS allows beyond loopback; empty when unset.
bool configuredPeer(uint32_t peer, bool* anyConfigured)
{
    const char* text = std::getenv("MVL_HOSTLINK_PEERS");
    *anyConfigured = false;
    if (text == nullptr)
        return false;
    std::string list(text);
    // Commas become spaces, so "a, b" splits into "a", an empty item that is skipped, and "b".
    for (char& c : list)
        if (c == ',')
            c = ' ';
    size_t pos = 0;
    bool found = false;
    while (pos < list.size()) {
        size_t end = list.find(' ', pos);
        if (end == std::string::npos)
            end = list.size();
        std::string item = list.substr(pos, end - pos);
        // For the last item end equals the list size, so pos moves past it and the loop stops.
        pos = end + 1;
        if (item.empty())
            continue;
        in_addr a{};
        if (inet_pton(AF_INET, item.c_str(), &a) != 1)
            continue;   // not an address: allows nobody
        *anyConfigured = true;
        if (ntohl(a.s_addr) == peer)
            found = true;
    }
    return found;
}

}  // namespace

int sockHostLinkPort()
{
    const char* text = std::getenv("MVL_HOSTLINK_PORT");
    if (text != nullptr && *text != '\0') {
        char* end = nullptr;
        // The whole text must be a number: "200x" leaves end at the x and falls back to 100. The
        // upper limit keeps the second port valid, as 65533 + 2 = 65535.
        long port = std::strtol(text, &end, 10);
        // The event port is two above the request port.
        if (*end == '\0' && port > 0 && port <= 65533)
            return static_cast<int>(port);
    }
    return 100;
}

bool sockPeerAllowed(uint32_t peer)
{
    bool any = false;
    // The whole 127 block counts as loopback and passes without reading the list.
    if ((peer >> 24) == 127)
        return true;
    return configuredPeer(peer, &any);
}

int sockListenTcp(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    bool others = false;
    // Only the flag matters here; the peer 0 is a filler and the result is dropped. A list without
    // one valid address leaves the socket on loopback.
    configuredPeer(0, &others);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(others ? INADDR_ANY : INADDR_LOOPBACK);
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0 ||
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 1) != 0) {
        // close may overwrite errno, so the cause of the failure is kept for the caller.
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

int sockAcceptTcp(int listenFd, uint32_t* peer)
{
    for (;;) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC);
        if (fd >= 0) {
            int one = 1;
            // The results of both options are ignored: the connection is handed over even if one
            // could not be set.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // A peer that vanished without closing fails a send after a while
            // instead of holding the sender for good.
            timeval limit{kSendTimeoutSeconds, 0};
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            if (peer != nullptr)
                *peer = ntohl(a.sin_addr.s_addr);
            return fd;
        }
        // A connection that went away before it was taken is no failure of the socket.
        if (errno != EINTR && errno != ECONNABORTED)
            return -1;
    }
}

int sockConnectTcp(uint32_t addr, int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(addr);
    int r;
    do
        r = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

// Returns as soon as some data arrives, so it may give fewer than n bytes; 0 means the peer closed
// its side, -1 an error.
long sockRecv(int fd, void* buffer, size_t n)
{
    for (;;) {
        ssize_t r = recv(fd, buffer, n, 0);
        if (r >= 0 || errno != EINTR)
            return static_cast<long>(r);
    }
}

// Sends all n bytes or returns -1, in which case part of the data may already have gone out. If
// the first send of 1200 bytes takes 500, the next starts at offset 500 with 700 left.
long sockSend(int fd, const void* buffer, size_t n)
{
    const char* p = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < n) {
        // MSG_NOSIGNAL makes a closed connection show up as an error; otherwise SIGPIPE could end
        // the whole process.
        ssize_t r = send(fd, p + done, n - done, MSG_NOSIGNAL);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += static_cast<size_t>(r);
    }
    return static_cast<long>(n);
}

// Ends both directions, which also wakes a thread blocked in sockRecv, but the descriptor stays
// open until sockClose.
int sockShutdown(int fd) { return shutdown(fd, SHUT_RDWR); }

int sockClose(int fd) { return close(fd); }
