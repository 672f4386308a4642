// The NI-488.2 calls on the simulated board "gpib0", used as a device.
#include "gpib488.h"
#include "gpib_board.h"

#include <chrono>
#include <cstring>

thread_local int ibsta = 0;
thread_local int iberr = 0;
thread_local int ibcnt = 0;
thread_local int32_t ibcntl = 0;

namespace gpibsim::detail {

Board& board()
{
    // Never destroyed: tasks may still call in while the process exits.
    static Board* const b = new Board;
    return *b;
}

bool responsePending(const Board& b)
{
    return (b.pollByte & 0x10) && b.mavArmed;
}

bool readStalled(const Board& b)
{
    return b.tacs && b.client && b.talkedSince && !(b.pollByte & 0x10) && b.tx.empty() && !b.inbox.empty();
}

std::chrono::steady_clock::duration stallLeft(const Board& b)
{
    const auto left = b.lastTalk + kReadTimeout - std::chrono::steady_clock::now();
    return left > std::chrono::steady_clock::duration::zero() ? left : std::chrono::steady_clock::duration::zero();
}

void controllerStep(Board& b)
{
    if (b.lacs && b.endRead) {
        b.lacs = false;
        b.endRead = false;
    }
    // A response cut off without its END byte never ends: after its read time-out
    // the controller un-talks the device and sends the client's next message.
    if (readStalled(b) && stallLeft(b) == std::chrono::steady_clock::duration::zero())
        b.tacs = false;
    // Nothing to say after all (the response was flushed): the controller gives up.
    if (b.tacs && b.client && !(b.pollByte & 0x10) && !b.talkedSince)
        b.tacs = false;
    if (!b.lacs && !b.tacs) {
        // A polling controller reads the response before it sends more.
        if (b.client && responsePending(b) && !b.dcas) {
            b.tacs = true;
            b.talkedSince = false;
            b.lastTalk = std::chrono::steady_clock::now();
        } else if (!b.inbox.empty()) {
            b.lacs = true;
        }
    }
    b.cv.notify_all();
}

void dropTransfer(Board& b)
{
    b.inbox.clear();
    b.tx.clear();
    b.lacs = false;
    b.tacs = false;
    b.endRead = false;
    b.cv.notify_all();
}

void clientGone(Board& b)
{
    b.client = false;
    // Answers nobody will read: the controller clears the device, as one does when
    // its program ends, and the next client starts on a device with nothing to say.
    if (b.tacs || !b.tx.empty() || responsePending(b)) {
        b.dcas = true;
        dropTransfer(b);
        return;
    }
    b.tx.clear();
    b.tacs = false;
    while (!b.inbox.empty() && !b.inbox.back().end)
        b.inbox.pop_back();
    if (b.inbox.empty()) {
        b.lacs = false;
        b.endRead = false;
    }
    controllerStep(b);
}

void clientCame(Board& b)
{
    b.client = true;
    if (responsePending(b))
        b.dcas = true;
    controllerStep(b);
}

}  // namespace gpibsim::detail

namespace {

using namespace gpibsim::detail;
using Clock = std::chrono::steady_clock;

constexpr int kBoardDescriptor = 0;

int conditions(const Board& b)
{
    int s = 0;
    if (b.lacs)
        s |= LACS;
    if (b.tacs)
        s |= TACS;
    if (b.lok)
        s |= LOK;
    if (b.dtas)
        s |= DTAS;
    if (b.dcas)
        s |= DCAS;
    return s;
}

int finish(int status, int error, int32_t count)
{
    ibsta = status;
    iberr = error;
    ibcntl = count;
    ibcnt = static_cast<int>(count);
    return status;
}

int fail(const Board& b, int error, int32_t count = 0)
{
    return finish(conditions(b) | ERR, error, count);
}

// A call on the descriptor: counts calls in progress at once (the driver promises
// none overlap) and blocked calls (what ibstop can abort).
class Call {
public:
    Call(Board& b, std::unique_lock<std::mutex>& hold) : b_(b), hold_(hold)
    {
        if (b_.active++ > 0)
            ++b_.overlapped;
    }
    ~Call() { --b_.active; }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // Waits until done() holds; false when aborted (ibstop, off line) or timed out.
    template <typename Done>
    bool wait(Done done, bool* timedOut)
    {
        const uint64_t generation = b_.stopGeneration;
        const Clock::time_point deadline = Clock::now() + limit(b_.timeout);
        const bool endless = b_.timeout == TNONE;
        *timedOut = false;
        ++b_.blocked;
        bool ok = true;
        while (!done()) {
            if (b_.stopGeneration != generation || !b_.online) {
                ok = false;
                break;
            }
            if (endless) {
                b_.cv.wait(hold_);
            } else if (b_.cv.wait_until(hold_, deadline) == std::cv_status::timeout && !done()) {
                *timedOut = true;
                ok = false;
                break;
            }
        }
        --b_.blocked;
        return ok;
    }

private:
    static Clock::duration limit(int code)
    {
        using std::chrono::microseconds;
        static const long long table[] = {0,      10,      30,       100,       300,       1000,
                                          3000,   10000,   30000,    100000,    300000,    1000000,
                                          3000000, 10000000, 30000000, 100000000, 300000000, 1000000000};
        if (code < 0 || code > T1000s)
            code = T10s;
        return microseconds(table[code]);
    }

    Board& b_;
    std::unique_lock<std::mutex>& hold_;
};

bool badDescriptor(const Board& b, int ud)
{
    return ud != kBoardDescriptor || !b.online;
}

void goOnline(Board& b, std::unique_lock<std::mutex>& hold)
{
    if (b.online)
        return;
    b.online = true;
    ++b.onlineRequests;
    socketWake();
    socketSettle(hold);
}

void goOffline(Board& b, std::unique_lock<std::mutex>& hold)
{
    if (!b.online)
        return;
    b.online = false;
    ++b.onlineRequests;
    dropTransfer(b);
    b.lok = b.dtas = b.dcas = false;
    b.pollByte = 0;
    b.mavArmed = true;
    socketWake();
    socketSettle(hold);
}

}  // namespace

int ibfind(const char* name)
{
    Board& b = board();
    std::unique_lock<std::mutex> hold(b.m);
    if (name == nullptr || std::strcmp(name, "gpib0") != 0) {
        finish(ERR, ENEB, 0);
        return -1;
    }
    Call call(b, hold);
    goOnline(b, hold);
    finish(conditions(b), 0, 0);
    return kBoardDescriptor;
}

int ibonl(int ud, int v)
{
    Board& b = board();
    std::unique_lock<std::mutex> hold(b.m);
    if (ud != kBoardDescriptor)
        return fail(b, EDVR);
    Call call(b, hold);
    if (v)
        goOnline(b, hold);
    else
        goOffline(b, hold);
    return finish(conditions(b), 0, 0);
}

int ibeos(int ud, int v)
{
    Board& b = board();
    std::unique_lock<std::mutex> hold(b.m);
    if (badDescriptor(b, ud))
        return fail(b, EDVR);
    Call call(b, hold);
    b.eos = v & 0x1CFF;
    return finish(conditions(b), 0, 0);
}

int ibtmo(int ud, int v)
{
    Board& b = board();
    std::unique_lock<std::mutex> hold(b.m);
    if (badDescriptor(b, ud))
        return fail(b, EDVR);
    if (v < TNONE || v > T1000s)
        return fail(b, EARG);
    Call call(b, hold);
    b.timeout = v;
    return finish(conditions(b), 0, 0);
}

int ibpad(int ud, int address)
{
    Board& b = board();
    std::unique_lock<std::mutex> hold(b.m);
    if (badDescriptor(b, ud))
        return fail(b, EDVR);
    if (address < 0 || address > 30)
        return fail(b, EARG);
    Call call(b, hold);
    b.address = address;
    return finish(conditions(b), 0, 0);
}

int ibdma(int ud, int v)
{
    Board& b = board();
    std::unique_lock<std::mutex> hold(b.m);
    if (badDescriptor(b, ud))
        return fail(b, EDVR);
    Call call(b, hold);
    b.dma = v != 0;
    return finish(conditions(b), 0, 0);
}

int ibeot(int ud, int v)
{
    Board& b = board();
    std::unique_lock<std::mutex> hold(b.m);
    if (badDescriptor(b, ud))
        return fail(b, EDVR);
    Call call(b, hold);
    b.eot = v != 0;
    return finish(conditions(b), 0, 0);
}

int ibwait(int ud, int mask)
{
    Board& b = board();
    std::unique_lock<std::mutex> hold(b.m);
    if (badDescriptor(b, ud))
        return fail(b, EDVR);
    Call call(b, hold);
    const int wanted = mask & (LOK | TACS | LACS | DTAS | DCAS);
    if (wanted == 0)
        return finish(conditions(b), 0, 0);
    bool timedOut = false;
    if (!call.wait([&] { return (conditions(b) & wanted) != 0; }, &timedOut)) {
        if (timedOut)
            return finish(conditions(b) | TIMO, 0, 0);
        return fail(b, b.online ? EABO : EDVR);
    }
    const int status = conditions(b);
    // A trigger or device clear is reported once to a wait that asked for it.
    if (wanted & DTAS)
        b.dtas = false;
    if (wanted & DCAS)
        b.dcas = false;
    return finish(status, 0, 0);
}

int ibrd(int ud, void* buffer, int32_t count)
{
    Board& b = board();
    std::unique_lock<std::mutex> hold(b.m);
    if (badDescriptor(b, ud))
        return fail(b, EDVR);
    Call call(b, hold);
    struct InRead {
        Board& b;
        explicit InRead(Board& board) : b(board) { ++b.readsInProgress; }
        ~InRead() { --b.readsInProgress; }
    } inRead(b);
    if (!b.lacs)
        return fail(b, EADR);
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t got = 0;
    bool end = false;
    bool timedOut = false;
    const bool stopped = !call.wait(
        [&] {
            const bool wasFull = b.inbox.size() >= kInboxLimit;
            while (got < count && !b.inbox.empty() && !end) {
                const Byte byte = b.inbox.front();
                b.inbox.pop_front();
                out[got++] = byte.value;
                end = byte.end;
            }
            b.cv.notify_all();   // the socket may read ahead again
            // A full inbox took the socket out of its poll: wake it, or a message
            // longer than the inbox never ends.
            if (wasFull && b.inbox.size() < kInboxLimit)
                socketWake();
            return end || got >= count || !b.lacs || b.dcas;
        },
        &timedOut);
    if (end) {
        b.endRead = true;
        controllerStep(b);
        return finish(conditions(b) | END | CMPL, 0, got);
    }
    if (stopped)
        return finish(conditions(b) | ERR | (timedOut ? TIMO : 0), b.online ? EABO : EDVR, got);
    if (b.dcas)
        return fail(b, EABO, got);
    if (got < count)   // no longer a listener
        return fail(b, EADR, got);
    return finish(conditions(b) | CMPL, 0, got);
}

int ibwrt(int ud, const void* buffer, int32_t count)
{
    Board& b = board();
    std::unique_lock<std::mutex> hold(b.m);
    if (badDescriptor(b, ud))
        return fail(b, EDVR);
    Call call(b, hold);
    if (!b.tacs)
        return fail(b, EADR);
    const auto* in = static_cast<const uint8_t*>(buffer);
    int32_t sent = 0;
    bool endSent = false;
    bool timedOut = false;
    const bool stopped = !call.wait(
        [&] {
            while (sent < count && b.tacs && !b.dcas && (!b.client || b.tx.size() < kTxLimit)) {
                const bool last = sent + 1 == count;
                b.talkedSince = true;
                b.lastTalk = Clock::now();
                if (b.client) {
                    b.tx.push_back(in[sent]);
                } else {
                    b.talked.push_back(static_cast<char>(in[sent]));
                    b.talkedEnd = last && b.eot;
                }
                ++sent;
                endSent = last && b.eot;
            }
            if (b.client)
                socketWake();
            return sent >= count || !b.tacs || b.dcas;
        },
        &timedOut);
    if (endSent) {
        // The controller un-talks the device once the END byte is through.
        b.tacs = false;
        // A bit already cleared before the END (the writer's data and terminator
        // in separate passes) is no stale response: the next one is new.
        b.mavArmed = !(b.pollByte & 0x10);
        controllerStep(b);
    }
    if (stopped)
        return finish(conditions(b) | ERR | (timedOut ? TIMO : 0), b.online ? EABO : EDVR, sent);
    if (sent < count)
        return fail(b, b.dcas ? EABO : EADR, sent);
    return finish(conditions(b) | CMPL, 0, sent);
}

int ibstop(int ud)
{
    Board& b = board();
    std::unique_lock<std::mutex> hold(b.m);
    if (badDescriptor(b, ud))
        return fail(b, EDVR);
    if (b.blocked == 0)
        return finish(conditions(b), 0, 0);
    ++b.stopGeneration;
    ++b.stops;
    b.cv.notify_all();
    return fail(b, EABO);
}

int ibrsv(int ud, int v)
{
    Board& b = board();
    std::unique_lock<std::mutex> hold(b.m);
    if (badDescriptor(b, ud))
        return fail(b, EDVR);
    const bool mavChanged = ((b.pollByte ^ v) & 0x10) != 0;
    b.pollByte = v & 0xFF;
    if (!(b.pollByte & 0x10))
        b.mavArmed = true;
    controllerStep(b);
    // Message available gone in the middle of a read starts the controller's
    // time-out, which the socket thread keeps.
    if (mavChanged && b.client)
        socketWake();
    return finish(conditions(b), 0, 0);
}

// ---- test interface -------------------------------------------------------------

namespace gpibsim {

void reset()
{
    Board& b = board();
    std::unique_lock<std::mutex> hold(b.m);
    goOffline(b, hold);
    b.address = 0;
    b.eos = 0;
    b.timeout = T10s;
    b.eot = true;
    b.dma = false;
    b.talked.clear();
    b.talkedEnd = false;
    b.overlapped = 0;
    b.stops = 0;
    b.portSetting = -1;
}

void setPort(int port)
{
    Board& b = board();
    std::lock_guard<std::mutex> hold(b.m);
    b.portSetting = port;
}

int listeningPort()
{
    Board& b = board();
    std::lock_guard<std::mutex> hold(b.m);
    return b.boundPort;
}

bool clientConnected()
{
    Board& b = board();
    std::lock_guard<std::mutex> hold(b.m);
    return b.client;
}

bool isOnLine()
{
    Board& b = board();
    std::lock_guard<std::mutex> hold(b.m);
    return b.online;
}

void setListen(bool on)
{
    Board& b = board();
    std::lock_guard<std::mutex> hold(b.m);
    if (!b.online)
        return;
    b.lacs = on;
    b.endRead = false;
    if (on)
        b.tacs = false;
    b.cv.notify_all();
}

void setTalk(bool on)
{
    Board& b = board();
    std::lock_guard<std::mutex> hold(b.m);
    if (!b.online)
        return;
    b.tacs = on;
    if (on)
        b.lacs = false;
    b.cv.notify_all();
}

void deviceClear()
{
    Board& b = board();
    std::lock_guard<std::mutex> hold(b.m);
    if (!b.online)
        return;
    b.dcas = true;
    dropTransfer(b);
}

void trigger()
{
    Board& b = board();
    std::lock_guard<std::mutex> hold(b.m);
    if (!b.online)
        return;
    b.dtas = true;
    b.cv.notify_all();
}

void setLockout(bool on)
{
    Board& b = board();
    std::lock_guard<std::mutex> hold(b.m);
    if (!b.online)
        return;
    b.lok = on;
    b.cv.notify_all();
}

void send(const void* bytes, int count, bool end)
{
    Board& b = board();
    std::lock_guard<std::mutex> hold(b.m);
    if (!b.online)
        return;
    const auto* in = static_cast<const uint8_t*>(bytes);
    for (int k = 0; k < count; ++k)
        b.inbox.push_back({in[k], end && k + 1 == count});
    b.cv.notify_all();
}

int takeTalked(void* buffer, int capacity, bool* endSeen)
{
    Board& b = board();
    std::lock_guard<std::mutex> hold(b.m);
    const int n = static_cast<int>(std::min<size_t>(b.talked.size(), static_cast<size_t>(capacity)));
    std::memcpy(buffer, b.talked.data(), static_cast<size_t>(n));
    const bool all = static_cast<size_t>(n) == b.talked.size();
    b.talked.erase(0, static_cast<size_t>(n));
    if (endSeen)
        *endSeen = all && b.talkedEnd;
    if (all)
        b.talkedEnd = false;
    return n;
}

int pollByte()
{
    Board& b = board();
    std::lock_guard<std::mutex> hold(b.m);
    return b.pollByte;
}

bool srq()
{
    return (pollByte() & 0x40) != 0;
}

int serialPoll()
{
    Board& b = board();
    std::lock_guard<std::mutex> hold(b.m);
    const int byte = b.pollByte;
    b.pollByte &= ~0x40;
    return byte;
}

int blockedCalls()
{
    Board& b = board();
    std::lock_guard<std::mutex> hold(b.m);
    return b.blocked;
}

int readsInProgress()
{
    Board& b = board();
    std::lock_guard<std::mutex> hold(b.m);
    return b.readsInProgress;
}

uint64_t stopsDelivered()
{
    Board& b = board();
    std::lock_guard<std::mutex> hold(b.m);
    return b.stops;
}

int overlappedCalls()
{
    Board& b = board();
    std::lock_guard<std::mutex> hold(b.m);
    return b.overlapped;
}

}  // namespace gpibsim
