// The activation listener: stands in for another host's remote activation service.
// It listens at MVL_COM_TCP ("address:port") and, for each peer whose address is in
// MVL_COM_TCP_PEERS, reads the first call (the class object of a class), activates
// the class as a local client does and then relays the connection's bytes both ways
// unchanged. Unset, it opens no port and exits.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/settings.h"
#include "remote_internal.h"

using namespace win32::com;
using win32::guidText;
using win32::setting;

namespace {

// The first frame is small: kind, call id, object, op and two GUIDs.
constexpr uint32_t kMaxFirstFrame = 4096;
constexpr int kFirstFrameWaitMs = 10000;

std::vector<std::string> allowedPeers()
{
    std::vector<std::string> peers;
    std::stringstream list(setting("MVL_COM_TCP_PEERS", "127.0.0.1"));
    std::string item;
    while (std::getline(list, item, ',')) {
        size_t a = item.find_first_not_of(" \t");
        size_t b = item.find_last_not_of(" \t");
        if (a != std::string::npos) peers.push_back(item.substr(a, b - a + 1));
    }
    return peers;
}

bool readFully(int fd, char* p, size_t n)
{
    while (n > 0) {
        pollfd pf{fd, POLLIN, 0};
        if (::poll(&pf, 1, kFirstFrameWaitMs) <= 0) return false;
        ssize_t got = ::recv(fd, p, n, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool writeFully(int fd, const char* p, size_t n)
{
    while (n > 0) {
        ssize_t put = ::send(fd, p, n, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

// Copies both ways until either side ends; then both are closed, so each side sees
// the other's death as it would on a direct connection.
void relay(int a, int b)
{
    char buf[65536];
    pollfd pf[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    for (;;) {
        if (::poll(pf, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (!pf[i].revents) continue;
            ssize_t n = ::recv(pf[i].fd, buf, sizeof buf, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || !writeFully(pf[1 - i].fd, buf, static_cast<size_t>(n))) return;
        }
    }
}

void serve(int fd, std::string peer)
{
    char head[4];
    std::string frame;
    CLSID clsid{};
    bool ok = readFully(fd, head, 4);
    if (ok) {
        uint32_t len = static_cast<uint32_t>(static_cast<uint8_t>(head[0])) << 24
                       | static_cast<uint32_t>(static_cast<uint8_t>(head[1])) << 16
                       | static_cast<uint32_t>(static_cast<uint8_t>(head[2])) << 8
                       | static_cast<uint32_t>(static_cast<uint8_t>(head[3]));
        ok = len >= 5 && len <= kMaxFirstFrame;
        if (ok) {
            frame.resize(len);
            ok = readFully(fd, frame.data(), len);
        }
    }
    if (ok) {
        try {
            Reader r(frame.data(), frame.size());
            ok = r.u8() == FrameCall;
            r.u32();
            ok = ok && r.u32() == 0 && r.u8() == OpClassObject;
            if (ok) clsid = r.guid();
        } catch (const BadFrame&) {
            ok = false;
        }
    }
    if (!ok) {
        comLog("activation listener: " + peer + " sent no class activation; closed");
        ::close(fd);
        return;
    }
    HRESULT hr = S_OK;
    int server = classServerSocket(clsid, hr);
    if (server < 0) {
        // The peer sees the connection end, as with a server that died.
        comLog("activation listener: " + guidText(clsid) + " for " + peer + " failed: " + std::to_string(hr));
        ::close(fd);
        return;
    }
    if (writeFully(server, head, 4) && writeFully(server, frame.data(), frame.size())) relay(fd, server);
    ::close(server);
    ::close(fd);
}

}  // namespace

int main()
{
    std::string where = setting("MVL_COM_TCP", "");
    size_t colon = where.rfind(':');
    if (where.empty() || colon == std::string::npos) {
        std::fprintf(stderr, "activation listener: MVL_COM_TCP is not set; not listening\n");
        return 0;
    }
    std::string address = where.substr(0, colon);
    int port = std::atoi(where.c_str() + colon + 1);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (port <= 0 || port > 65535 || ::inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1) {
        std::fprintf(stderr, "activation listener: MVL_COM_TCP \"%s\" is not address:port\n", where.c_str());
        return 2;
    }
    int lfd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(lfd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (lfd < 0 || ::bind(lfd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(lfd, 16) != 0) {
        std::fprintf(stderr, "activation listener: cannot listen at %s: %s\n", where.c_str(), std::strerror(errno));
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> peers = allowedPeers();
    std::fprintf(stderr, "activation listener: listening at %s\n", where.c_str());
    for (;;) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        int fd = ::accept4(lfd, reinterpret_cast<sockaddr*>(&from), &len, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            std::fprintf(stderr, "activation listener: accept: %s\n", std::strerror(errno));
            return 1;
        }
        char text[INET_ADDRSTRLEN] = "";
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        std::string peer = text;
        bool allowed = false;
        for (const auto& p : peers) allowed = allowed || p == peer;
        if (!allowed) {
            comLog("activation listener: refused " + peer + " (not in MVL_COM_TCP_PEERS)");
            ::close(fd);
            continue;
        }
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::thread(serve, fd, peer).detach();
    }
}
