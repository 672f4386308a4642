// The controller side of board "gpib0" as a raw TCP socket: one client at a time,
// accepted only while the board is on line. The client's bytes become program
// messages sent to the listening device, each ended with END on its final line feed
// (a line feed inside a definite-length block #<n><length><bytes> is data); what the
// device talks goes back to the client.
#include "gpib_board.h"
#include "sockLib.h"

#include <fcntl.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace gpibsim::detail {
namespace {

// One detached thread owns both the listening and the client descriptor and loops over poll; it
// holds the board's lock while it reads or changes board state, but not while it sleeps. Other
// threads reach it through a pipe: socketWake starts the thread on first use and writes a byte,
// and the loop then brings its sockets in line with the board's on-line state. Received bytes go
// through the splitter into b.inbox, each with its end mark, and b.tx is emptied to the client as
// fast as it accepts. socketSettle lets a caller wait until the requested state is applied.
constexpr int kDefaultPort = 5025;

// Read end first, write end second. Both are non-blocking, so draining stops at an empty pipe and
// a wake never waits on a full one, where enough wakes are pending anyway.
int wakeFds[2] = {-1, -1};
std::once_flag started;

// Splits the client's byte stream into messages.
class MessageSplitter {
public:
    // True when this byte ends a message.
    bool endsMessage(uint8_t c)
    {
        // For "#13a\nb\n" the '1' announces one length digit, the '3' sets length_ to 3, and a,
        // line feed and b are counted off as data; only the last line feed, read back in Text,
        // returns true.
        switch (state_) {
        case State::Text:
            if (c == '#')
                state_ = State::BlockDigits;
            else if (c == '"' || c == '\'')
                quote_ = c, state_ = State::Quoted;
            return c == '\n';
        case State::Quoted:
            // A line feed still ends the message, so an unmatched quote cannot hold
            // back the ones that follow.
            if (c == quote_ || c == '\n')
                state_ = State::Text;
            return c == '\n';
        case State::BlockDigits:
            if (c >= '1' && c <= '9') {
                digits_ = c - '0';
                length_ = 0;
                state_ = State::BlockLength;
                return false;
            }
            state_ = State::Text;   // "#0" (ended by the line feed) or no block at all
            return c == '\n';
        case State::BlockLength:
            if (c < '0' || c > '9') {
                state_ = State::Text;
                return c == '\n';
            }
            length_ = length_ * 10 + (c - '0');
            // "#10" carries no data and goes straight back to Text. Entering Block with length 0
            // would make the decrement there wrap round and swallow what follows.
            if (--digits_ == 0)
                state_ = length_ > 0 ? State::Block : State::Text;
            return false;
        case State::Block:
            if (--length_ == 0)
                state_ = State::Text;
            return false;
        }
        return false;
    }
    // Resetting the state is enough: quote_, digits_ and length_ are set again on the way into the
    // states that use them.
    void clear() { state_ = State::Text; }

private:
    enum class State { Text, Quoted, BlockDigits, BlockLength, Block };
    State state_ = State::Text;
    uint8_t quote_ = 0;
    int digits_ = 0;
    unsigned long long length_ = 0;
};

int configuredPort(const Board& b)
{
    // A setting of 0 counts as set and asks for any free port, which is why the bound port is read
    // back later. The environment variable accepts 1 to 65535 only.
    if (b.portSetting >= 0)
        return b.portSetting;
    if (const char* text = std::getenv("MVL_GPIB_PORT"); text && *text) {
        char* end = nullptr;
        const long port = std::strtol(text, &end, 10);
        if (*end == '\0' && port > 0 && port <= 65535)
            return static_cast<int>(port);
        std::fprintf(stderr, "gpib0: MVL_GPIB_PORT=\"%s\" is no TCP port, using %d\n", text, kDefaultPort);
    }
    return kDefaultPort;
}

int boundPortOf(int fd)
{
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return 0;
    return ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
}

void drainWake()
{
    char sink[64];
    while (read(wakeFds[0], sink, sizeof sink) > 0) {
    }
}

void closeFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

void run()
{
    Board& b = board();
    int listenFd = -1;
    int clientFd = -1;
    MessageSplitter splitter;
    for (;;) {
        pollfd fds[3];
        int n = 0;
        // Without a stalled read poll sleeps with no limit, so a board change this thread must act
        // on needs a socketWake.
        int timeoutMs = -1;
        int listenSlot = -1;
        int clientSlot = -1;
        {
            std::unique_lock<std::mutex> hold(b.m);
            if (b.onlineApplied != b.onlineRequests) {
                if (!b.online) {
                    if (clientFd >= 0)
                        clientGone(b);
                    closeFd(clientFd);
                    closeFd(listenFd);
                    b.boundPort = 0;
                } else if (listenFd < 0) {
                    const int port = configuredPort(b);
                    // A failed listen still counts as applied below, so socketSettle does not wait
                    // out its limit; the next try comes with the next request.
                    listenFd = sockListenTcp(port);
                    if (listenFd < 0) {
                        std::fprintf(stderr, "gpib0: cannot listen on TCP port %d: %s\n", port,
                                     std::strerror(errno));
                    } else {
                        // A client can vanish between poll and accept4; a blocking listener would
                        // then hang the whole loop.
                        fcntl(listenFd, F_SETFL, fcntl(listenFd, F_GETFL) | O_NONBLOCK);
                        b.boundPort = boundPortOf(listenFd);
                    }
                }
                // Set after the sockets and boundPort, so a waiter that sees the counts equal also
                // sees the new port.
                b.onlineApplied = b.onlineRequests;
                b.cv.notify_all();
            }
            fds[n] = {wakeFds[0], POLLIN, 0};
            ++n;
            // While a client is served the listener is not polled, and further connections wait in
            // the kernel's queue.
            if (listenFd >= 0 && clientFd < 0) {
                listenSlot = n;
                fds[n++] = {listenFd, POLLIN, 0};
            }
            if (clientFd >= 0) {
                short events = 0;
                // Leaving out POLLIN at the limit makes TCP hold the sender back. One read can
                // still carry the inbox past the limit.
                if (b.inbox.size() < kInboxLimit)
                    events |= POLLIN;
                // Asked for only with bytes to send, as a writable socket would otherwise end each
                // poll at once.
                if (!b.tx.empty())
                    events |= POLLOUT;
                clientSlot = n;
                fds[n++] = {clientFd, events, 0};
            }
            if (readStalled(b)) {
                using std::chrono::milliseconds;
                // Rounded up: 0.4 ms cut down to 0 would make the loop spin until the stall time
                // is over.
                timeoutMs = static_cast<int>(std::chrono::ceil<milliseconds>(stallLeft(b)).count());
            }
        }
        const int ready = poll(fds, static_cast<nfds_t>(n), timeoutMs);
        if (ready == 0) {
            std::lock_guard<std::mutex> hold(b.m);
            controllerStep(b);
            continue;
        }
        if (ready < 0) {
            if (errno != EINTR)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (fds[0].revents)
            drainWake();
        if (listenSlot >= 0 && (fds[listenSlot].revents & POLLIN)) {
            sockaddr_in a{};
            socklen_t len = sizeof a;
            const int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                const uint32_t peer = ntohl(a.sin_addr.s_addr);
                if (!sockPeerAllowed(peer)) {
                    std::fprintf(stderr, "gpib0: connection from %u.%u.%u.%u refused\n", peer >> 24,
                                 (peer >> 16) & 0xFF, (peer >> 8) & 0xFF, peer & 0xFF);
                    close(fd);
                } else {
                    int one = 1;
                    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    clientFd = fd;
                    // The last client may have left in the middle of a block or string, and that
                    // state must not swallow the new client's line feeds.
                    splitter.clear();
                    std::lock_guard<std::mutex> hold(b.m);
                    clientCame(b);
                }
            }
        }
        if (clientSlot < 0)
            continue;
        const short got = fds[clientSlot].revents;
        bool gone = (got & (POLLERR | POLLNVAL)) != 0;
        // A hang-up is read too, so bytes sent before the close still reach the inbox; the 0 from
        // recv then marks the client gone.
        if (!gone && (got & (POLLIN | POLLHUP))) {
            uint8_t bytes[4096];
            const ssize_t r = recv(clientFd, bytes, sizeof bytes, 0);
            if (r > 0) {
                std::lock_guard<std::mutex> hold(b.m);
                for (ssize_t k = 0; k < r; ++k)
                    b.inbox.push_back({bytes[k], splitter.endsMessage(bytes[k])});
                controllerStep(b);
            } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
                gone = true;
            }
        }
        if (!gone && (got & POLLOUT)) {
            std::lock_guard<std::mutex> hold(b.m);
            uint8_t bytes[4096];
            size_t count = 0;
            while (count < sizeof bytes && count < b.tx.size()) {
                bytes[count] = b.tx[count];
                ++count;
            }
            // The socket is non-blocking, so sending under the lock cannot stall the board.
            // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE, and only the w
            // accepted bytes leave b.tx.
            const ssize_t w = send(clientFd, bytes, count, MSG_NOSIGNAL);
            if (w > 0) {
                b.tx.erase(b.tx.begin(), b.tx.begin() + w);
                b.cv.notify_all();
            } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
                gone = true;
            }
        }
        if (gone) {
            closeFd(clientFd);
            std::lock_guard<std::mutex> hold(b.m);
            clientGone(b);
        }
    }
}

}  // namespace

void socketWake()
{
    // The pipe has to exist before the thread polls it and before the write below; call_once holds
    // back other first callers until both are done.
    std::call_once(started, [] {
        if (pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
            std::perror("gpib0: wake pipe");
            std::abort();
        }
        std::thread(run).detach();
    });
    const char one = 1;
    (void)!write(wakeFds[1], &one, 1);
}

void socketSettle(std::unique_lock<std::mutex>& hold)
{
    // The caller must hold b.m through `hold`. The wait releases it so that run() can apply the
    // request, and it is held again on return.
    Board& b = board();
    // The socket thread answers within a poll turn; the limit only guards a stuck host.
    b.cv.wait_for(hold, std::chrono::seconds(10), [&] { return b.onlineApplied == b.onlineRequests; });
}

}  // namespace gpibsim::detail
