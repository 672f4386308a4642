// The socket calls on the host's sockets. A SOCKET is a number of this table, not
// the host descriptor. Events for WSAAsyncSelect come from the owning thread's
// queue wait (win32::watchFd): each notice is posted once and its condition is
// watched again only after the call that answers it (recv, accept, send).
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/errors.h"
#include "base/last_error.h"
#include "kernel/thread.h"
#include "user/watch.h"
#include "winsock/events.h"
#include "ws_internal.h"

namespace win32::ws {

namespace {

struct Sock {
    int fd;
    HWND hwnd = nullptr;
    UINT msg = 0;
    LONG mask = 0;
    DWORD owner = 0;
    bool nonBlocking = false;
    bool connecting = false;
    bool readArmed = true;
    bool writeArmed = false;
    bool oobArmed = true;
    bool closeSent = false;
    bool hungUp = false;   // epoll reports it whatever is asked: only reads may follow
};

std::mutex tableMutex;
std::map<UINT_PTR, std::shared_ptr<Sock>> table;
UINT_PTR nextSocket = 0x100;

constexpr UINT_PTR kInvalid = ~static_cast<UINT_PTR>(0);

DWORD wsaError(int e)
{
    switch (e) {
    case EWOULDBLOCK: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEWOULDBLOCK;  // a non-blocking connect under way
    case EALREADY: return WSAEALREADY;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case ECONNRESET: return WSAECONNRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case EPIPE: return WSAECONNRESET;
    case ENOTCONN: return WSAENOTCONN;
    case EISCONN: return WSAEISCONN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETUNREACH: return WSAENETUNREACH;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EMFILE: return WSAEMFILE;
    case ENOBUFS: return WSAENOBUFS;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EFAULT: return WSAEFAULT;
    case EINTR: return WSAEINTR;
    default: return WSAEINVAL;
    }
}

int fail(DWORD code)
{
    SetLastError(code);
    return -1;
}

// The socket, or null with the right error (not started, not a socket).
std::shared_ptr<Sock> find(UINT_PTR s)
{
    if (!started) {
        SetLastError(WSANOTINITIALISED);
        return nullptr;
    }
    std::lock_guard lock(tableMutex);
    auto it = table.find(s);
    if (it == table.end()) {
        SetLastError(WSAENOTSOCK);
        return nullptr;
    }
    return it->second;
}

UINT_PTR enter(int fd)
{
    std::lock_guard lock(tableMutex);
    UINT_PTR s = nextSocket++;
    table[s] = std::make_shared<Sock>(Sock{fd});
    return s;
}

void notify(UINT_PTR s, Sock& k, LONG event, DWORD error)
{
    if (k.mask & event)
        PostMessageA(k.hwnd, k.msg, s, WSAMAKESELECTREPLY(event, error));
}

short interest(const Sock& k)
{
    short ev = 0;
    if (k.connecting)
        return POLLOUT;
    if (k.hungUp)
        return k.readArmed && !k.closeSent ? POLLIN : 0;
    if (k.readArmed && (k.mask & (FD_READ | FD_CLOSE | FD_ACCEPT)) && !k.closeSent)
        ev |= POLLIN;
    if (k.writeArmed && (k.mask & FD_WRITE))
        ev |= POLLOUT;
    if (k.oobArmed && (k.mask & FD_OOB))
        ev |= POLLPRI;
    return ev;
}

void rearm(Sock& k)
{
    if (k.mask != 0 && k.owner == GetCurrentThreadId())
        setWatchEvents(k.fd, interest(k));
}

void onReady(UINT_PTR s, short re)
{
    auto k = find(s);
    if (!k)
        return;
    if (k->connecting) {
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(k->fd, SOL_SOCKET, SO_ERROR, &err, &len);
        k->connecting = false;
        notify(s, *k, FD_CONNECT, err == 0 ? 0 : wsaError(err));
        if (err == 0) {
            notify(s, *k, FD_WRITE, 0);
        } else {
            k->readArmed = false;
            k->hungUp = true;
        }
        rearm(*k);
        return;
    }
    if (re & POLLPRI) {
        k->oobArmed = false;
        notify(s, *k, FD_OOB, 0);
    }
    if (re & (POLLHUP | POLLERR))
        k->hungUp = true;
    if (re & (POLLIN | POLLHUP | POLLERR)) {
        int listening = 0;
        socklen_t len = sizeof listening;
        ::getsockopt(k->fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len);
        k->readArmed = false;
        if (listening) {
            notify(s, *k, FD_ACCEPT, 0);
        } else {
            char c;
            ssize_t n = ::recv(k->fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n > 0) {
                notify(s, *k, FD_READ, 0);
            } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                const int err = n == 0 ? 0 : wsaError(errno);
                // Told once, as the peer closes once.
                if (!k->closeSent)
                    notify(s, *k, FD_CLOSE, err);
                k->closeSent = true;
            } else {
                k->readArmed = true;
            }
        }
    }
    if ((re & POLLOUT) && k->writeArmed) {
        k->writeArmed = false;
        notify(s, *k, FD_WRITE, 0);
    }
    rearm(*k);
}

}  // namespace

int asyncSelect(UINT_PTR s, HWND hWnd, UINT wMsg, LONG lEvent)
{
    auto k = find(s);
    if (!k)
        return -1;
    if ((lEvent & ~FD_ALL_EVENTS) != 0 || (lEvent != 0 && hWnd == nullptr))
        return fail(WSAEINVAL);
    if (k->mask != 0 && k->owner == GetCurrentThreadId())
        unwatchFd(k->fd);
    k->hwnd = hWnd;
    k->msg = wMsg;
    k->mask = lEvent;
    k->owner = GetCurrentThreadId();
    k->nonBlocking = true;
    ::fcntl(k->fd, F_SETFL, ::fcntl(k->fd, F_GETFL) | O_NONBLOCK);
    if (lEvent != 0)
        // Its notices are messages, which end waits by themselves.
        watchFd(k->fd, interest(*k), [s](short re) {
            onReady(s, re);
            return false;
        });
    return 0;
}

void closeAll()
{
    std::map<UINT_PTR, std::shared_ptr<Sock>> all;
    {
        std::lock_guard lock(tableMutex);
        all.swap(table);
    }
    for (auto& [s, k] : all)
        ::close(k->fd);
}

}  // namespace win32::ws

using namespace win32;
using namespace win32::ws;

extern "C" {

UINT_PTR win32_ws_socket(int af, int type, int protocol)
{
    if (!started) {
        SetLastError(WSANOTINITIALISED);
        return kInvalid;
    }
    if (af != AF_INET) {
        SetLastError(WSAEAFNOSUPPORT);
        return kInvalid;
    }
    int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, protocol);
    if (fd < 0) {
        SetLastError(wsaError(errno));
        return kInvalid;
    }
    return enter(fd);
}

int win32_ws_closesocket(UINT_PTR s)
{
    auto k = find(s);
    if (!k)
        return -1;
    if (k->mask != 0 && k->owner == GetCurrentThreadId())
        unwatchFd(k->fd);
    {
        std::lock_guard lock(tableMutex);
        table.erase(s);
    }
    ::close(k->fd);
    return 0;
}

// The Windows address structures have the host's layout for IPv4 (family, port,
// address), apart from the family's width, so they are copied field by field.
namespace {
bool toHost(const void* name, int len, sockaddr_in& out)
{
    if (name == nullptr || len < 16)
        return false;
    const auto* b = static_cast<const unsigned char*>(name);
    out = sockaddr_in{};
    out.sin_family = static_cast<sa_family_t>(b[0] | (b[1] << 8));
    std::memcpy(&out.sin_port, b + 2, 2);
    std::memcpy(&out.sin_addr, b + 4, 4);
    return out.sin_family == AF_INET;
}

int fromHost(const sockaddr_in& in, void* name, int* len)
{
    if (name == nullptr || len == nullptr || *len < 16)
        return fail(WSAEFAULT);
    auto* b = static_cast<unsigned char*>(name);
    std::memset(b, 0, 16);
    b[0] = static_cast<unsigned char>(in.sin_family & 0xff);
    b[1] = static_cast<unsigned char>(in.sin_family >> 8);
    std::memcpy(b + 2, &in.sin_port, 2);
    std::memcpy(b + 4, &in.sin_addr, 4);
    *len = 16;
    return 0;
}
}  // namespace

int win32_ws_bind(UINT_PTR s, const void* name, int namelen)
{
    auto k = find(s);
    if (!k)
        return -1;
    sockaddr_in a;
    if (!toHost(name, namelen, a))
        return fail(WSAEFAULT);
    if (::bind(k->fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        return fail(wsaError(errno));
    return 0;
}

int win32_ws_listen(UINT_PTR s, int backlog)
{
    auto k = find(s);
    if (!k)
        return -1;
    if (::listen(k->fd, backlog > 4096 ? 4096 : backlog) != 0)
        return fail(wsaError(errno));
    return 0;
}

UINT_PTR win32_ws_accept(UINT_PTR s, void* addr, int* addrlen)
{
    auto k = find(s);
    if (!k)
        return kInvalid;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    int fd = ::accept4(k->fd, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC);
    k->readArmed = true;
    rearm(*k);
    if (fd < 0) {
        SetLastError(wsaError(errno));
        return kInvalid;
    }
    if (addr != nullptr)
        fromHost(a, addr, addrlen);
    UINT_PTR r = enter(fd);
    // An accepted socket takes over the listening socket's selection.
    if (k->mask != 0 && k->owner == GetCurrentThreadId())
        asyncSelect(r, k->hwnd, k->msg, k->mask);
    return r;
}

int win32_ws_connect(UINT_PTR s, const void* name, int namelen)
{
    auto k = find(s);
    if (!k)
        return -1;
    sockaddr_in a;
    if (!toHost(name, namelen, a))
        return fail(WSAEFAULT);
    if (::connect(k->fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
        return 0;
    int e = errno;
    if (e == EINPROGRESS && k->mask != 0) {
        k->connecting = true;
        rearm(*k);
    }
    return fail(wsaError(e));
}

int win32_ws_send(UINT_PTR s, const char* buf, int len, int flags)
{
    auto k = find(s);
    if (!k)
        return -1;
    int f = MSG_NOSIGNAL | ((flags & 1) ? MSG_OOB : 0) | (k->nonBlocking ? MSG_DONTWAIT : 0);
    ssize_t n = ::send(k->fd, buf, len < 0 ? 0 : static_cast<size_t>(len), f);
    if (n < 0) {
        int e = errno;
        if (e == EAGAIN || e == EWOULDBLOCK) {
            k->writeArmed = true;  // FD_WRITE once there is room again
            rearm(*k);
        }
        return fail(wsaError(e));
    }
    return static_cast<int>(n);
}

int win32_ws_recv(UINT_PTR s, char* buf, int len, int flags)
{
    auto k = find(s);
    if (!k)
        return -1;
    int f = ((flags & 1) ? MSG_OOB : 0) | ((flags & 2) ? MSG_PEEK : 0) | (k->nonBlocking ? MSG_DONTWAIT : 0);
    ssize_t n = ::recv(k->fd, buf, len < 0 ? 0 : static_cast<size_t>(len), f);
    int e = errno;
    // Watched again: FD_READ comes once more while unread bytes remain.
    if (flags & 1)
        k->oobArmed = true;
    else
        k->readArmed = true;
    rearm(*k);
    if (n < 0)
        return fail(wsaError(e));
    return static_cast<int>(n);
}

int win32_ws_shutdown(UINT_PTR s, int how)
{
    auto k = find(s);
    if (!k)
        return -1;
    int h = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
    if (::shutdown(k->fd, h) != 0)
        return fail(wsaError(errno));
    return 0;
}

int win32_ws_ioctlsocket(UINT_PTR s, LONG cmd, ULONG* argp)
{
    auto k = find(s);
    if (!k)
        return -1;
    if (argp == nullptr)
        return fail(WSAEFAULT);
    if (static_cast<DWORD>(cmd) == 0x8004667Eu) {  // FIONBIO
        if (*argp == 0 && k->mask != 0)
            return fail(WSAEINVAL);  // a selected socket stays non-blocking
        k->nonBlocking = *argp != 0;
        int fl = ::fcntl(k->fd, F_GETFL);
        ::fcntl(k->fd, F_SETFL, k->nonBlocking ? (fl | O_NONBLOCK) : (fl & ~O_NONBLOCK));
        return 0;
    }
    if (static_cast<DWORD>(cmd) == 0x4004667Fu) {  // FIONREAD
        int n = 0;
        if (::ioctl(k->fd, FIONREAD, &n) != 0)
            return fail(wsaError(errno));
        *argp = static_cast<ULONG>(n);
        return 0;
    }
    return fail(WSAEINVAL);
}

int win32_ws_getsockname(UINT_PTR s, void* name, int* namelen)
{
    auto k = find(s);
    if (!k)
        return -1;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(k->fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return fail(wsaError(errno));
    return fromHost(a, name, namelen);
}

int win32_ws_getpeername(UINT_PTR s, void* name, int* namelen)
{
    auto k = find(s);
    if (!k)
        return -1;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getpeername(k->fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return fail(wsaError(errno));
    return fromHost(a, name, namelen);
}

int win32_ws_gethostname(char* name, int namelen)
{
    if (!started)
        return fail(WSANOTINITIALISED);
    if (name == nullptr || namelen <= 0)
        return fail(WSAEFAULT);
    if (hostNameFailure != 0)
        return fail(static_cast<DWORD>(hostNameFailure));
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    if (static_cast<int>(std::strlen(host)) >= namelen)
        return fail(WSAEFAULT);
    std::strcpy(name, host);
    return 0;
}

USHORT win32_ws_htons(USHORT v)
{
    return ::htons(v);
}

USHORT win32_ws_ntohs(USHORT v)
{
    return ::ntohs(v);
}

ULONG win32_ws_htonl(ULONG v)
{
    return ::htonl(v);
}

ULONG win32_ws_ntohl(ULONG v)
{
    return ::ntohl(v);
}

ULONG win32_ws_inet_addr(const char* cp)
{
    in_addr a{};
    if (cp == nullptr || ::inet_pton(AF_INET, cp, &a) != 1)
        return 0xffffffffu;
    return a.s_addr;
}

}  // extern "C"
