// The board's end runs on host sockets and pipes: it plays the instrument, so the
// PC's rule against POSIX headers is not its own. One thread accepts the TCP
// connections and reads the requests; one writer per reply and event channel
// plays what was queued. Descriptors close only in the I/O thread, once no
// writer is inside a write on them.
#include "scripted_peer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace linkpeer {

namespace {

constexpr int kChannels = 3;
const char* const kDevices[kChannels] = {"DBIO008", "DBIO009", "DBIO010"};

// The caller must make sure that four bytes exist from at on. The casts come before the shifts
// because a uint8_t promotes to signed int, where a top byte of 0x80 or more would not fit after
// the shift by 24.
uint32_t be32At(const Bytes& b, size_t at)
{
    return (static_cast<uint32_t>(b[at]) << 24) | (static_cast<uint32_t>(b[at + 1]) << 16) |
           (static_cast<uint32_t>(b[at + 2]) << 8) | b[at + 3];
}

// Loopback only. With port 0 the system picks a free port, which portOf then reads back. Returns
// -1 on failure with nothing left open.
int listenOn(uint16_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

uint16_t portOf(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

}  // namespace

// m guards the channel states, the recorded bytes, the requests and the answers; transport, base
// and the pipes are set before the threads start. One condition variable serves waits for quite
// different conditions, so a change that may end a wait must notify all, not one.
struct ScriptedPeer::Impl {
    struct Answer {
        uint32_t kind;
        Channel channel;
        Script script;
        bool once;
    };
    struct ChannelState {
        int fd = -1;
        int listenFd = -1;
        bool connected = false;
        // Set by closeChannel and carried out by the I/O thread in closeNow; a writer that sees it
        // gives up its piece.
        bool closeWanted = false;
        bool inWrite = false;   // a write on fd is under way
        bool playing = false;   // a piece was taken and is not written yet
        size_t unwritten = 0;   // of the piece taken; counted under m with each write
        std::deque<Piece> queue;
        std::thread writer;
    };

    Transport transport;
    std::string root;
    uint16_t base = 0;
    mutable std::mutex m;
    std::condition_variable cv;
    bool stopping = false;
    int wake[2] = {-1, -1};   // drained by the I/O thread
    int stop[2] = {-1, -1};   // written once, at the end: stays readable
    ChannelState ch[kChannels];
    std::thread io;
    Bytes recorded;
    size_t parsed = 0;
    std::vector<Request> requests;
    std::vector<Answer> answers;

    // Gets the I/O thread out of its poll, which has no timeout. The pipe does not block: if it is
    // full the write fails, but then it is readable anyway and the poll still returns.
    void poke()
    {
        char c = 1;
        [[maybe_unused]] ssize_t n = write(wake[1], &c, 1);
    }

    // Splits whole requests off what arrived and queues their answers. Holds m.
    void takeRequests()
    {
        // A header is 8 bytes, kind then body length, so a body of 4 needs 12 bytes before
        // anything is taken. A request cut short stays in recorded, and parsed stays at its start
        // until the next read brings more.
        while (recorded.size() - parsed >= 8) {
            uint32_t length = be32At(recorded, parsed + 4);
            if (recorded.size() - parsed - 8 < length)
                break;
            Request r;
            r.kind = be32At(recorded, parsed);
            r.bytes.assign(recorded.begin() + static_cast<long>(parsed),
                           recorded.begin() + static_cast<long>(parsed + 8 + length));
            parsed += 8 + length;
            // A one-time answer before a standing one.
            auto pick = answers.end();
            // With a standing answer A and one-time answers B and C queued for one kind in that
            // order, the first request gets B, the second C, and later ones A.
            for (auto it = answers.begin(); it != answers.end(); ++it)
                if (it->kind == r.kind && (pick == answers.end() || (it->once && !pick->once)))
                    pick = it;
            if (pick != answers.end()) {
                auto& q = ch[static_cast<int>(pick->channel)].queue;
                // Copied, not moved, because a standing answer must keep its script for the next
                // request.
                q.insert(q.end(), pick->script.begin(), pick->script.end());
                if (pick->once)
                    answers.erase(pick);
            }
            requests.push_back(std::move(r));
        }
        cv.notify_all();
    }

    // Runs in the I/O thread only. The wait lets go of m until the writer has left its write, so
    // other state may have changed when this returns. Without the wait the writer could send on a
    // number that was closed and given to another descriptor.
    void closeNow(int c, std::unique_lock<std::mutex>& hold)
    {
        cv.wait(hold, [&] { return !ch[c].inWrite; });
        if (ch[c].fd >= 0) {
            if (transport == Transport::Tcp)
                shutdown(ch[c].fd, SHUT_RDWR);
            close(ch[c].fd);
        }
        ch[c].fd = -1;
        ch[c].connected = false;
        ch[c].closeWanted = false;
        // What was still queued belonged to this connection and must not reach the next one.
        ch[c].queue.clear();
        cv.notify_all();
    }

    void ioLoop()
    {
        // m is held for the whole loop except inside poll and while closeNow waits, so the users
        // of the peer see each round's changes together.
        std::unique_lock<std::mutex> hold(m);
        while (!stopping) {
            for (int c = 0; c < kChannels; ++c)
                if (ch[c].closeWanted)
                    closeNow(c, hold);
            std::vector<pollfd> fds{{wake[0], POLLIN, 0}};
            // what[k - 1] belongs to fds[k], since fds[0] is the wake pipe. The offset of one lets
            // channel 0 have a negative form too: the listener of channel 2 is stored as -3, and
            // -1 - (-3) gives 2 back.
            std::vector<int> what;   // channel, or -1 - channel for a listener
            for (int c = 0; c < kChannels; ++c) {
                if (ch[c].listenFd >= 0) {
                    fds.push_back({ch[c].listenFd, POLLIN, 0});
                    what.push_back(-1 - c);
                }
            }
            if (ch[0].fd >= 0) {
                fds.push_back({ch[0].fd, POLLIN, 0});
                what.push_back(0);
            }
            // Replies and events: only to see a PC that hung up.
            for (int c = 1; c < kChannels; ++c)
                if (transport == Transport::Tcp && ch[c].fd >= 0) {
                    // TCP only: a device pipe is open for reading and writing here, so polling and
                    // reading it would take back the peer's own output before the PC got it.
                    fds.push_back({ch[c].fd, POLLIN, 0});
                    what.push_back(c);
                }
            hold.unlock();
            int n = poll(fds.data(), fds.size(), -1);
            hold.lock();
            // An interrupted poll fills in no revents, so the round starts again.
            if (n < 0)
                continue;
            if (fds[0].revents) {
                char buf[64];
                // Emptied down to EAGAIN, or the next poll would return at once for a wake already
                // handled.
                while (read(wake[0], buf, sizeof buf) > 0) {
                }
            }
            for (size_t k = 1; k < fds.size(); ++k) {
                if (fds[k].revents == 0)
                    continue;
                int w = what[k - 1];
                if (w < 0) {
                    int c = -1 - w;
                    int s = accept4(ch[c].listenFd, nullptr, nullptr, SOCK_CLOEXEC);
                    if (s < 0)
                        continue;
                    // A new connection replaces the old one. It was accepted before the old one is
                    // closed, so the two cannot have the same descriptor number, which the
                    // comparison further down relies on.
                    if (ch[c].fd >= 0)
                        closeNow(c, hold);
                    ch[c].fd = s;
                    ch[c].connected = true;
                    cv.notify_all();
                    continue;
                }
                // The channel was closed or given a new connection earlier in this same round; the
                // poll result is about the old descriptor.
                if (ch[w].fd != fds[k].fd)
                    continue;
                uint8_t buf[65536];
                ssize_t got = read(fds[k].fd, buf, sizeof buf);
                // Only the request channel is recorded; bytes the PC sends on the others are read
                // and dropped.
                if (got > 0 && w == 0) {
                    recorded.insert(recorded.end(), buf, buf + got);
                    takeRequests();
                } else if (got == 0 && transport == Transport::Tcp) {
                    closeNow(w, hold);   // the PC closed its end
                }
            }
        }
    }

    void writeLoop(int c)
    {
        std::unique_lock<std::mutex> hold(m);
        for (;;) {
            // Pieces queued before the PC connects wait here for the connection instead of being
            // lost.
            cv.wait(hold, [&] { return stopping || (!ch[c].queue.empty() && ch[c].connected); });
            if (stopping)
                return;
            Piece p = std::move(ch[c].queue.front());
            ch[c].queue.pop_front();
            ch[c].playing = true;
            ch[c].unwritten = p.bytes.size();
            // The predicate looks at stopping alone, so other notifications do not shorten the
            // pause. The piece has already left the queue by now, and playing keeps waitPlayed
            // from reporting it as written.
            if (p.pauseMs > 0 &&
                cv.wait_for(hold, std::chrono::milliseconds(p.pauseMs), [&] { return stopping; }))
                return;
            if (ch[c].fd < 0 || ch[c].closeWanted) {
                ch[c].playing = false;   // closed meanwhile: the piece is dropped
                ch[c].unwritten = 0;
                cv.notify_all();
                continue;
            }
            int fd = ch[c].fd;
            // Set under m together with the copy of fd: from here until it is cleared, closeNow
            // may not close that descriptor.
            ch[c].inWrite = true;
            hold.unlock();
            size_t done = 0;
            while (done < p.bytes.size()) {
                ssize_t n;
                int err = 0;
                {
                    // Never blocks; under m so that what left the piece and what
                    // the device holds are counted at one instant.
                    std::lock_guard<std::mutex> count(m);
                    // MSG_NOSIGNAL turns a broken connection into an error return; a SIGPIPE would
                    // end the whole test program.
                    n = transport == Transport::Tcp
                        ? send(fd, p.bytes.data() + done, p.bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT)
                        : write(fd, p.bytes.data() + done, p.bytes.size() - done);
                    if (n > 0)
                        ch[c].unwritten -= static_cast<size_t>(n);
                    // Saved at once, before unlocking or a later call can change errno.
                    err = errno;
                }
                if (n < 0 && err == EINTR)
                    continue;
                if (n < 0 && (err == EAGAIN || err == EWOULDBLOCK)) {
                    // A PC that reads nothing must not keep the peer from ending.
                    pollfd fds[2] = {{fd, POLLOUT, 0}, {stop[0], POLLIN, 0}};
                    // The 100 ms limit is what lets the loop notice closeWanted, which no
                    // descriptor signals. The end of the peer shows on the stop pipe right away.
                    if (poll(fds, 2, 100) > 0 && fds[1].revents)
                        break;
                    std::lock_guard<std::mutex> check(m);
                    if (ch[c].closeWanted)
                        break;   // closeChannel waits for this write
                    continue;
                }
                // The connection is gone: the rest of the piece is given up, and the counters
                // below are cleared so that waitPlayed does not wait for it.
                if (n <= 0)
                    break;
                done += static_cast<size_t>(n);
            }
            hold.lock();
            ch[c].inWrite = false;
            ch[c].playing = false;
            ch[c].unwritten = 0;
            cv.notify_all();
        }
    }
};

// Ten bytes cut at {3, 3, 7, 12} give pieces of 3, 4 and 3 bytes: the second 3 would make an empty
// piece and 12 lies past the end, so both are skipped. Without offsets the whole is one piece with
// no pause.
Script split(const Bytes& bytes, const std::vector<size_t>& offsets, unsigned pauseMs)
{
    Script s;
    size_t from = 0;
    for (size_t at : offsets) {
        if (at <= from || at >= bytes.size())
            continue;
        s.push_back(Piece{Bytes(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(at)),
                          s.empty() ? 0 : pauseMs});
        from = at;
    }
    s.push_back(Piece{Bytes(bytes.begin() + static_cast<long>(from), bytes.end()), s.empty() ? 0 : pauseMs});
    return s;
}

ScriptedPeer::ScriptedPeer(Transport transport, std::string dataRoot) : impl_(std::make_unique<Impl>())
{
    impl_->transport = transport;
    impl_->root = std::move(dataRoot);
}

// Both pipes are needed: wake ends the poll of the I/O thread, stop ends that of a writer whose PC
// reads nothing. The I/O thread may itself be waiting in closeNow for that writer, so both must be
// signalled before the first join. Descriptors are closed after the joins, when no thread can use
// them. The checks also cover a start that failed halfway.
ScriptedPeer::~ScriptedPeer()
{
    Impl& p = *impl_;
    {
        std::lock_guard<std::mutex> hold(p.m);
        p.stopping = true;
        p.cv.notify_all();
    }
    if (p.wake[1] >= 0)
        p.poke();
    if (p.stop[1] >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t n = write(p.stop[1], &c, 1);
    }
    if (p.io.joinable())
        p.io.join();
    for (auto& c : p.ch) {
        if (c.writer.joinable())
            c.writer.join();
        if (c.fd >= 0)
            close(c.fd);
        if (c.listenFd >= 0)
            close(c.listenFd);
    }
    for (int fd : {p.wake[0], p.wake[1], p.stop[0], p.stop[1]})
        if (fd >= 0)
            close(fd);
}

bool ScriptedPeer::start()
{
    Impl& p = *impl_;
    if (pipe2(p.wake, O_CLOEXEC | O_NONBLOCK) != 0 || pipe2(p.stop, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    if (p.transport == Transport::Tcp) {
        // Three ports in a row: the system's pick for the first, then the next two.
        for (int attempt = 0; attempt < 50 && p.base == 0; ++attempt) {
            int first = listenOn(0);
            if (first < 0)
                return false;
            uint16_t port = portOf(first);
            // The highest first port is 65533, with 65534 and 65535 after it. From 65534 on, port
            // + 2 would wrap to 0 or more, and listening there would not give the next port in the
            // row.
            int second = port < 65534 ? listenOn(static_cast<uint16_t>(port + 1)) : -1;
            int third = second >= 0 ? listenOn(static_cast<uint16_t>(port + 2)) : -1;
            // third is also -1 when second failed, so this one test covers both; the ports already
            // taken are released before the next try.
            if (third < 0) {
                for (int fd : {first, second})
                    if (fd >= 0)
                        close(fd);
                continue;
            }
            p.ch[0].listenFd = first;
            p.ch[1].listenFd = second;
            p.ch[2].listenFd = third;
            p.base = port;
        }
        if (p.base == 0)
            return false;
    } else {
        // As the board's kernel opens them: read and write, so that neither end's
        // open waits and the PC finds a reader.
        std::string dir = p.root + "/dbios";
        // The result is not looked at because the directory may exist already; if it cannot be
        // made, mkfifo fails next. Only this one level is created, so the data root itself must
        // exist.
        mkdir(dir.c_str(), 0700);
        for (int c = 0; c < kChannels; ++c) {
            std::string path = dir + "/" + kDevices[c];
            if (mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST)
                return false;
            p.ch[c].fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
            if (p.ch[c].fd < 0)
                return false;
            p.ch[c].connected = true;
        }
        // The writer calls write while it holds m, so a full pipe must return EAGAIN and not
        // block. The flag belongs to this end's open only, not to the PC's.
        for (auto& c : p.ch)
            fcntl(c.fd, F_SETFL, O_NONBLOCK);
    }
    // Started last, because the descriptors above are set without the lock.
    p.io = std::thread([&p] { p.ioLoop(); });
    // The request channel is only read, so it has no writer, and a script queued on it would never
    // be played.
    for (int c = 1; c < kChannels; ++c)
        p.ch[c].writer = std::thread([&p, c] { p.writeLoop(c); });
    return true;
}

uint16_t ScriptedPeer::basePort() const
{
    return impl_->base;
}

bool ScriptedPeer::waitConnected(Channel c, unsigned timeoutMs)
{
    Impl& p = *impl_;
    std::unique_lock<std::mutex> hold(p.m);
    return p.cv.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                         [&] { return p.ch[static_cast<int>(c)].connected; });
}

void ScriptedPeer::play(Channel c, Script script)
{
    Impl& p = *impl_;
    std::lock_guard<std::mutex> hold(p.m);
    auto& q = p.ch[static_cast<int>(c)].queue;
    q.insert(q.end(), std::make_move_iterator(script.begin()), std::make_move_iterator(script.end()));
    p.cv.notify_all();
}

// Looked up when a request has been split off, so it must be registered before that request
// arrives; earlier requests are not answered afterwards.
void ScriptedPeer::answer(uint32_t kind, Channel c, Script script, bool once)
{
    Impl& p = *impl_;
    std::lock_guard<std::mutex> hold(p.m);
    p.answers.push_back(Impl::Answer{kind, c, std::move(script), once});
}

// Written does not mean read by the PC, and pieces dropped by a close count as done. Pieces on a
// channel nobody connects to stay queued until the timeout.
bool ScriptedPeer::waitPlayed(Channel c, unsigned timeoutMs)
{
    Impl& p = *impl_;
    std::unique_lock<std::mutex> hold(p.m);
    auto& s = p.ch[static_cast<int>(c)];
    return p.cv.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return s.queue.empty() && !s.playing; });
}

// Over TCP this can fall to 0 while the PC program has read nothing yet, since its system
// acknowledges on arrival; unreadInThisProcess covers that part.
size_t ScriptedPeer::pendingBytes(Channel c) const
{
    std::lock_guard<std::mutex> hold(impl_->m);
    int fd = impl_->ch[static_cast<int>(c)].fd;
    int n = 0;
    if (fd < 0 || ioctl(fd, impl_->transport == Transport::Tcp ? SIOCOUTQ : FIONREAD, &n) != 0)
        return 0;
    return static_cast<size_t>(n);
}

// With 4 of a 10-byte piece sent and not yet acknowledged, unwritten gives 6 and the device 4. The
// writer sends and counts under this same m, so no byte is missed or counted twice between the
// two.
size_t ScriptedPeer::undeliveredBytes(Channel c) const
{
    const Impl& p = *impl_;
    std::lock_guard<std::mutex> hold(p.m);
    const auto& s = p.ch[static_cast<int>(c)];
    size_t n = s.unwritten;
    for (const Piece& piece : s.queue)
        n += piece.bytes.size();
    int inDevice = 0;
    if (s.fd >= 0 && ioctl(s.fd, p.transport == Transport::Tcp ? SIOCOUTQ : FIONREAD, &inDevice) == 0)
        n += static_cast<size_t>(inDevice);
    return n;
}

size_t ScriptedPeer::unreadInThisProcess(Channel c) const
{
    const Impl& p = *impl_;
    std::lock_guard<std::mutex> hold(p.m);
    const int fd = p.ch[static_cast<int>(c)].fd;
    int n = 0;
    if (fd < 0)
        return 0;
    if (p.transport != Transport::Tcp)
        return ioctl(fd, FIONREAD, &n) == 0 ? static_cast<size_t>(n) : 0;
    // The PC's end is the socket of this process whose address pair mirrors ours.
    sockaddr_in mine{}, theirs{};
    socklen_t len = sizeof mine;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&mine), &len) != 0)
        return SIZE_MAX;
    len = sizeof theirs;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&theirs), &len) != 0)
        return SIZE_MAX;
    // Tries descriptor numbers in turn; those that are no sockets fail getsockname. If this end is
    // port 40001 talking to 51000, the one wanted has 51000 as its own port and 40001 as its
    // peer's.
    for (int other = 0; other < 4096; ++other) {
        if (other == fd)
            continue;
        sockaddr_in a{}, b{};
        socklen_t la = sizeof a, lb = sizeof b;
        if (getsockname(other, reinterpret_cast<sockaddr*>(&a), &la) != 0 || a.sin_family != AF_INET ||
            a.sin_port != theirs.sin_port || getpeername(other, reinterpret_cast<sockaddr*>(&b), &lb) != 0 ||
            b.sin_port != mine.sin_port)
            continue;
        return ioctl(other, FIONREAD, &n) == 0 ? static_cast<size_t>(n) : SIZE_MAX;
    }
    return SIZE_MAX;
}

Bytes ScriptedPeer::requestBytes() const
{
    std::lock_guard<std::mutex> hold(impl_->m);
    return impl_->recorded;
}

std::vector<Request> ScriptedPeer::requests() const
{
    std::lock_guard<std::mutex> hold(impl_->m);
    return impl_->requests;
}

// The count runs from the start of the peer, not from the last call, and a request still arriving
// is not included.
bool ScriptedPeer::waitRequests(size_t count, unsigned timeoutMs)
{
    Impl& p = *impl_;
    std::unique_lock<std::mutex> hold(p.m);
    return p.cv.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return p.requests.size() >= count; });
}

void ScriptedPeer::closeChannel(Channel c)
{
    Impl& p = *impl_;
    std::unique_lock<std::mutex> hold(p.m);
    int k = static_cast<int>(c);
    // A PC's connect completes before this end has accepted it: closing before
    // the accept would close nothing and leave the PC connected.
    if (p.transport == Transport::Tcp)
        p.cv.wait_for(hold, std::chrono::seconds(10), [&] { return p.ch[k].fd >= 0 || p.stopping; });
    if (p.ch[k].fd < 0)
        return;
    // Left to the I/O thread, which may be polling this very descriptor; poke makes it start a new
    // round, where it sees the flag.
    p.ch[k].closeWanted = true;
    p.poke();
    p.cv.wait(hold, [&] { return p.ch[k].fd < 0 || p.stopping; });
}

Bytes be16(uint16_t v)
{
    return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

Bytes be32(uint32_t v)
{
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}

Bytes be64(uint64_t v)
{
    return be32(static_cast<uint32_t>(v >> 32)) + be32(static_cast<uint32_t>(v));
}

// Takes a by value so that a chain of + passes its temporary along. Bytes is a std type, so code
// outside this namespace must bring the operator in by a using declaration or directive.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The size counts the value only, not the 8 bytes of tag and size.
Bytes chunk(uint32_t tag, const Bytes& value)
{
    return be32(tag) + be32(static_cast<uint32_t>(value.size())) + value;
}

Bytes u32Chunk(uint32_t tag, uint32_t v)
{
    return chunk(tag, be32(v));
}

Bytes strChunk(const std::string& text)
{
    // Between 1 and 4, never 0, so at least one zero always follows the text: 5 characters get 3
    // zeros and a size of 12, 8 characters get 4 zeros and a size of 16.
    size_t pad = 4 - text.size() % 4;
    Bytes value = be32(static_cast<uint32_t>(text.size())) + Bytes(text.begin(), text.end()) + Bytes(pad, 0);
    return chunk(0x73747200, value);
}

// The same header that takeRequests splits by: a body of 4 bytes makes a message of 12.
Bytes message(uint32_t kind, const Bytes& body)
{
    return be32(kind) + be32(static_cast<uint32_t>(body.size())) + body;
}

}  // namespace linkpeer
