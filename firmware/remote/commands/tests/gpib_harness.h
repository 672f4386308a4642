// In-process test harness of the remote command set: the parameter store started
// on the instrument's own definition in a fresh data root with "tmgr" running, the
// shared keyword lists and enumeration tables, one keyword tree of the groups a
// test asks for (all of them, in GpibInit's order, by default), and command
// channels, each a command processor over an in-memory driver that runs in a
// kernel task of its own with its own batch state and transaction-manager queue,
// as a remote channel task does.
//
//   cmdtest::GpibHarness h;                       // every group, two channels
//   h.send(0, ":ACQuire:NUMAVg 16");              // one program message
//   std::string answer = h.send(0, ":ACQuire:NUMAVg?");   // ":ACQUIRE:NUMAVG 16\n"
//   h.transactions(0);                            // applied so far on channel 0
//   h.events(0);                                  // queued events, oldest first
//   h.watch(0x00E68070);                          // then h.journal(): the watched
//                                                 // pairs each transaction changed
//
// Channel 0 plays the GPIB port (processor entry 0, client 0x8000), channel 1 the
// virtual GPIB channel (entry 1); further channels are plain channels (0x14000).
// Every channel's processor is registered, so events for all processors reach it.
// The hardware inventory holds the simulated board's values (board 7, its memory)
// before the power-up transaction, whose constraints size record lengths from
// them; nothing probes the hardware. The application variables' dictionary and
// the operation-complete machine (on channel 0's processor) exist as GpibInit
// makes them. Link fw_remote_commands_harness; a test may add its own groups or
// tables to the loaders.
#pragma once
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class CPSrun;
class ParseTreeSrun;
class PTErrorSrun;

namespace cmdtest {

using GroupLoader = void (*)(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);

// The 25 loaders in GpibInit's order.
std::vector<GroupLoader> allGroups();

struct Event {
    int32_t code;
    std::string detail;   // the text an action gave (secondary string), or ""
};

inline bool operator==(const Event& a, const Event& b) { return a.code == b.code && a.detail == b.detail; }
inline std::ostream& operator<<(std::ostream& os, const Event& e) { return os << e.code << " \"" << e.detail << '"'; }

// One changed (parameter, element) pair of a transaction, with the value it was
// committed with when it is a whole number (enumeration, short, long, long long;
// 0 for any other type).
struct Change {
    uint32_t parameter;
    int32_t element;
    int64_t value;
};

inline bool operator==(const Change& a, const Change& b)
{
    return a.parameter == b.parameter && a.element == b.element && a.value == b.value;
}
inline std::ostream& operator<<(std::ostream& os, const Change& c)
{
    return os << "0x" << std::hex << c.parameter << std::dec << "[" << c.element << "]=" << c.value;
}

class GpibHarness {
public:
    explicit GpibHarness(const std::vector<GroupLoader>& groups = allGroups(), int channels = 2);
    ~GpibHarness();
    GpibHarness(const GpibHarness&) = delete;
    GpibHarness& operator=(const GpibHarness&) = delete;

    // One program message (END after its last byte) on a channel; returns once the
    // channel's processor has read all of it, with the response bytes it wrote.
    std::string send(int channel, const std::string& message);
    // The same, the response without its terminator.
    std::string ask(int channel, const std::string& message);
    // Starts a message without waiting; finish() waits and returns its response.
    void start(int channel, const std::string& message);
    std::string finish(int channel);

    // Transactions of the channel applied so far (counted when the transaction
    // manager calls the channel's end-of-transaction function).
    int transactions(int channel) const;
    // The channel's queued events, oldest first; the queue is empty afterwards.
    std::vector<Event> events(int channel);
    // Just the codes.
    std::vector<int32_t> eventCodes(int channel);

    CPSrun& processor(int channel);
    // The channel's batching switch (on at start).
    void setBatching(int channel, bool on);

    // Committed values of the store.
    int64_t number(uint32_t parameter, int32_t element = -1) const;
    double real(uint32_t parameter, int32_t element = -1) const;
    std::string text(uint32_t parameter, int32_t element = -1) const;
    // Sets one value as a transaction of another client (0x14000) and waits for it.
    void put(uint32_t parameter, int64_t value, int32_t element = -1);
    // The same for a floating-point parameter.
    void putReal(uint32_t parameter, double value, int32_t element = -1);

    ParseTreeSrun& tree();

    // Wires the error reporter to channels 0 and 1 as the GPIB tasks do: an error
    // that a transaction of the channel's client raised, with a remote code, is
    // queued as the channel's event (the put() client's go to channel 1). Off until
    // called.
    void reportErrors();

    // The change spy: a pair to hear about (element -1 for a parameter without
    // elements; an element of an array is named exactly). Each committed
    // transaction that changed watched pairs, of any client, adds their list
    // (sorted by parameter, then element) to the journal.
    void watch(uint32_t parameter, int32_t element = -1);
    // The transactions journalled since the last call, oldest first; the journal is
    // empty afterwards.
    std::vector<std::vector<Change>> journal();

    struct Channel;

private:
    void putRecord(uint32_t parameter, int64_t longValue, double doubleValue, bool isInteger, int32_t element);

    struct Store;
    std::unique_ptr<Store> store;
    std::vector<std::unique_ptr<Channel>> channels;
};

}  // namespace cmdtest
