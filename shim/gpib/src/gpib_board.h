// Internal: the one simulated board "gpib0" shared by the NI-488.2 calls, the test
// interface and the socket that plays the controller.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace gpibsim::detail {

struct Byte {
    uint8_t value;
    bool end;   // END (EOI) came with this byte
};

struct Board {
    std::mutex m;
    std::condition_variable cv;

    bool online = false;
    int address = 0;
    int eos = 0;
    int timeout = 13;   // T10s, the board's default
    bool eot = true;
    bool dma = false;

    // Bus state as the controller left it.
    bool lacs = false;
    bool tacs = false;
    bool lok = false;
    bool dtas = false;   // latched until an ibwait that waits for it returns it
    bool dcas = false;
    int pollByte = 0;
    // Message available counts for a new talk addressing only once it was seen clear
    // since the last END byte: the writer clears it only once the END byte is through.
    bool mavArmed = true;

    std::deque<Byte> inbox;    // bytes sent to the device, not yet read
    bool endRead = false;      // the device has read a byte with END this addressing
    bool talkedSince = false;  // the device has talked a byte since it was talk-addressed
    std::chrono::steady_clock::time_point lastTalk{};   // last byte talked, or talk begun
    std::string talked;        // bytes talked with no socket client to take them
    bool talkedEnd = false;

    // Aborting blocked calls.
    uint64_t stopGeneration = 0;
    int blocked = 0;
    int active = 0;            // calls in progress other than ibstop and ibrsv
    int overlapped = 0;
    int readsInProgress = 0;   // ibrd calls not yet returned
    uint64_t stops = 0;        // ibstop calls that aborted a blocked call

    // The socket side.
    int portSetting = -1;      // -1: MVL_GPIB_PORT or 5025
    int boundPort = 0;
    bool client = false;       // a client is connected
    std::deque<uint8_t> tx;    // talked bytes waiting for the client
    uint64_t onlineRequests = 0;   // bumped at each change of online
    uint64_t onlineApplied = 0;    // what the socket thread has acted on
};

Board& board();

// What the controller does next (under the board lock): un-listen once the END byte
// was read; un-talk when message available went away before anything was talked;
// talk-address, with a client connected, while the poll byte shows message
// available; listen-address while sent bytes wait.
void controllerStep(Board& b);
// Message available set anew since the device last talked an END byte.
bool responsePending(const Board& b);
// A read that only a time-out ends: the device talked part of a response, then
// went quiet with message available clear, while the client's next bytes wait.
bool readStalled(const Board& b);
// What is left of the controller's read time-out in a stalled read.
std::chrono::steady_clock::duration stallLeft(const Board& b);
// Discards what is on the way and drops the addressing (device clear, off line).
void dropTransfer(Board& b);
// The client went away: with a response pending or being talked, a device clear
// (everything on the way dropped); otherwise its complete messages are still
// delivered and the rest of the transfer is dropped.
void clientGone(Board& b);
// A client came: a response an earlier client left behind is cleared first.
void clientCame(Board& b);

// Starts the socket thread once; wakes it after a change it must act on.
void socketWake();
// Waits (lock held) until the socket thread has acted on the latest online change.
void socketSettle(std::unique_lock<std::mutex>& hold);

// A controller's read time-out: a response stalled this long will not be finished,
// and the controller goes on with the client's next message.
constexpr std::chrono::milliseconds kReadTimeout{2000};
constexpr size_t kTxLimit = 64 * 1024;      // talked bytes the socket may hold back
constexpr size_t kInboxLimit = 64 * 1024;   // client bytes read ahead of the device

}  // namespace gpibsim::detail
