// Mutated event streams into the receive loop for a few seconds: no crash, every
// change handed on is a whole decoded record, and the loop still reads a plain
// message afterwards. The generator's start value is printed; the streams follow
// from it alone.
#include <cstring>
#include <random>

#include "link_proxy_fixture.h"

using namespace linktest;
using linkpeer::Bytes;
using linkpeer::message;

namespace {

// The seed feeds one std::mt19937 that picks the messages, the edits and the cuts. To replay a
// run, keep wholeMessages(), kEdges and the order of the draws as they are: one extra draw changes
// every stream after it.
constexpr unsigned kFuzzSeed = 20261220;
// Time ends the loop, not a count, so a slower machine plays fewer streams, the first ones of the
// same sequence.
constexpr auto kFuzzTime = std::chrono::seconds(6);

// memchr stops at size, so a field without its zero byte is reported and not read past its end.
bool terminated(const char* text, size_t size) { return std::memchr(text, '\0', size) != nullptr; }

// A record as only a successful decode leaves it.
std::string recordFault(const ParamInfoRecord& r)
{
    // The type picks the one member that is looked at. An empty string means no fault, and a type
    // outside the list is itself a fault. Counts may equal their limit, since they number entries
    // and are not indexes.
    switch (r.type) {
    case PARAM_RECORD_SHORT: return terminated(r.shortInfo.units, kParamUnitsSize) ? "" : "short units";
    case PARAM_RECORD_LONG: return terminated(r.longInfo.units, kParamUnitsSize) ? "" : "long units";
    case PARAM_RECORD_FLOAT: return terminated(r.floatInfo.units, kParamUnitsSize) ? "" : "float units";
    case PARAM_RECORD_DOUBLE: return terminated(r.doubleInfo.units, kParamUnitsSize) ? "" : "double units";
    case PARAM_RECORD_LONG_LONG: return terminated(r.longLongInfo.units, kParamUnitsSize) ? "" : "long long units";
    case PARAM_RECORD_ENUM: return r.enumInfo.count >= 0 && r.enumInfo.count <= kParamListEntries ? "" : "enum count";
    case PARAM_RECORD_LONG_LIST:
        // The long list has its own limit of 64 for resolutions, where the float and double lists
        // use kParamListEntries. The counts are signed, hence the tests against 0.
        return r.longList.valueCount >= 0 && r.longList.valueCount <= kParamListEntries &&
                       r.longList.resolutionCount >= 0 && r.longList.resolutionCount <= 64 &&
                       terminated(r.longList.units, kParamUnitsSize)
                   ? ""
                   : "long list";
    case PARAM_RECORD_FLOAT_LIST:
        return r.floatList.valueCount >= 0 && r.floatList.valueCount <= kParamListEntries &&
                       r.floatList.resolutionCount >= 0 && r.floatList.resolutionCount <= kParamListEntries &&
                       terminated(r.floatList.units, kParamUnitsSize)
                   ? ""
                   : "float list";
    case PARAM_RECORD_DOUBLE_LIST:
        return r.doubleList.valueCount >= 0 && r.doubleList.valueCount <= kParamListEntries &&
                       r.doubleList.resolutionCount >= 0 && r.doubleList.resolutionCount <= kParamListEntries &&
                       terminated(r.doubleList.units, kParamUnitsSize)
                   ? ""
                   : "double list";
    case PARAM_RECORD_STRING: return terminated(r.text, sizeof r.text) ? "" : "string";
    default: return "type " + std::to_string(r.type);
    }
}

// Judges each record as it is handed on and keeps totals, so the test can look at the outcome
// after thousands of streams without storing the records.
class CheckingListener : public LinkListener {
public:
    void ParamChanged(uint32_t, int32_t, const ParamInfoRecord& r) override
    {
        ++changes;
        std::string fault = recordFault(r);
        // Only the first fault is kept, as later ones may merely follow from it.
        if (!fault.empty() && firstFault.empty()) firstFault = fault;
    }
    void SyncRequested() override { ++syncs; }
    // calls holds the read brackets alone. Changes and syncs are counted apart, so a comparison of
    // calls says nothing about them.
    void ReadBegin() override { calls.push_back("ReadBegin"); }
    void ReadEnd() override { calls.push_back("ReadEnd"); }
    size_t changes = 0, syncs = 0;
    std::string firstFault;
    std::vector<std::string> calls;
};

Bytes f32(float v)
{
    // The bits are copied, not converted: 1.0f becomes 0x3F800000 and is then written like any
    // other 32-bit value.
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return linkpeer::u32Chunk(linkchunk::kSf, b);
}

// The unmutated messages: one of each kind the instrument sends, with every block
// kind that is simple to write.
std::vector<Bytes> wholeMessages()
{
    using namespace linkpeer;
    // Written by hand because the size of 4 covers a 16-bit value and two zero bytes, which keep
    // what follows on a 4-byte boundary.
    Bytes ix = be32(linkchunk::kIx) + be32(4) + be16(5) + Bytes{0, 0};
    Bytes sifo = chunk(linkchunk::kSifo, ix + ix + ix + ix + strChunk("mV"));
    Bytes fifo = chunk(linkchunk::kFifo, f32(1) + f32(0) + f32(10) + f32(0.5f) + strChunk("s"));
    // The inner size of 12 is three 32-bit entries of 4 bytes. It has to be changed together with
    // the entries.
    Bytes list = chunk(linkchunk::kLl, iw(0) + iw(2) + be32(linkchunk::kLa) + be32(12) + be32(1) + be32(2) + be32(3));
    Bytes llif = chunk(linkchunk::kLlif, iw(2) + list + list + strChunk(""));
    // 48 is six values of 8 bytes, as the loop below appends them.
    Bytes elfo = be32(linkchunk::kElfo) + be32(48);
    for (int k = 0; k < 6; ++k) elfo = elfo + chunk(linkchunk::kU64, be64(0xFF00FF00FF00FF00ull));
    Bytes eifo = chunk(linkchunk::kEifo, uw(0x4004) + elfo + be32(linkchunk::kLa) + be32(8) + be32(0x4004) + be32(0x8004));
    Bytes text = strChunk("a longer text value");
    return {
        change({retv(0x158054, -1, lifo(7, 0, 30, 1, "V")), retv(0x160044, 0, sifo), retv(0x1600C4, -1, fifo)}),
        change({retv(0x170058, 3, llif), retv(0x1700D4, -1, eifo), retv(0x170048, -1, text)}),
        message(kEevt, uw(3) + iw(-7) + iw(5) + iw(-1) + uw(0x68070) + iw(-1)),
        message(kSync, {}) + message(kPing, {}) + message(kPwre, {}),
        retv(0x158054, -1, lifo(1, 0, 30, 1, "")) + linkpeer::message(linkchunk::kRet, uw(4)),
    };
}

// 262136 is the longest length the loop accepts: with the 8 bytes of kind and length it makes
// 262144. Its neighbours try both sides of that limit, and the last two values are the largest
// signed number and one that reads as -1 when signed.
const uint32_t kEdges[] = {0, 1, 3, 4, 7, 8, 12, 16, 17, 768, 772, 1536, 262135, 262136, 262137, 262143, 262144, 0x7FFFFFFF,
                           0xFFFFFFFF};

Bytes mutate(Bytes b, std::mt19937& rng)
{
    // Gives 0 to n - 1. n must not be 0, because n - 1 would wrap to the largest size_t; the
    // loop's test for an empty b ensures this.
    auto pick = [&](size_t n) { return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    int edits = 1 + static_cast<int>(pick(6));
    // Erasing can take the last byte, so emptiness is tested before each edit and not just once.
    for (int e = 0; e < edits && !b.empty(); ++e) {
        switch (pick(6)) {
        case 0: b[pick(b.size())] ^= static_cast<uint8_t>(1u << pick(8)); break;
        case 1: {   // a 32-bit field (a length or size, mostly) to an edge value
            if (b.size() < 4) break;
            // pick gives at most size - 4, and rounding down to a multiple of 4 only lowers it, so
            // four bytes always fit. With 11 bytes it picks 0 to 7, which becomes 0 or 4.
            size_t at = pick(b.size() - 3) & ~size_t{3};
            Bytes v = linkpeer::be32(kEdges[pick(std::size(kEdges))]);
            std::copy(v.begin(), v.end(), b.begin() + static_cast<long>(at));
            break;
        }
        // The new size is 1 to the present size: this cuts the tail, never grows the message and
        // never empties it.
        case 2: b.resize(pick(b.size()) + 1); break;
        case 3: {
            // Repeats up to 64 bytes at another place. They are copied to part first, since a
            // vector must not insert a range of its own elements.
            size_t from = pick(b.size()), n = std::min(b.size() - from, pick(64) + 1);
            Bytes part(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
            b.insert(b.begin() + static_cast<long>(pick(b.size())), part.begin(), part.end());
            break;
        }
        case 4: b.erase(b.begin() + static_cast<long>(pick(b.size()))); break;
        default: b.insert(b.begin() + static_cast<long>(pick(b.size())), static_cast<uint8_t>(pick(256))); break;
        }
    }
    return b;
}

}  // namespace

// Runs in three steps: the unmutated messages show that records get through, the mutated ones
// follow until the time is up, and a flush with one plain sync shows that the loop has found its
// place again.
TEST_F(LinkProxyTest, MutatedEventStreamsNeverHandOnAnUndecodedRecord)
{
    std::printf("fuzz seed %u\n", kFuzzSeed);
    std::mt19937 rng(kFuzzSeed);
    linkpeer::ScriptedPeer peer(linkpeer::Transport::Tcp);
    ASSERT_TRUE(peer.start());
    LinkProxy link;
    CheckingListener listener;
    link.AddListener(&listener);
    ASSERT_TRUE(bringUp(link, peer));
    const std::vector<Bytes> base = wholeMessages();
    // The unmutated messages decode whole: the check below has something to check.
    for (const Bytes& s : base) peer.play(Channel::Events, s);
    ASSERT_TRUE(pumpUntil([&] { return peer.waitPlayed(Channel::Events, 0) && peer.pendingBytes(Channel::Events) == 0; }));
    // Each of the two change messages holds three records and the last entry one more: 3 + 3 + 1 =
    // 7. A record added to wholeMessages() raises this number.
    ASSERT_TRUE(pumpUntil([&] { return listener.changes >= 7; }, 2000)) << listener.changes << " changes";
    EXPECT_EQ(listener.firstFault, "");

    auto end = std::chrono::steady_clock::now() + kFuzzTime;
    size_t streams = 0;
    while (std::chrono::steady_clock::now() < end) {
        Bytes stream;
        // Four messages are joined so that a damaged length in one can reach into the next.
        for (int k = 0; k < 4; ++k) {
            Bytes m = mutate(base[rng() % base.size()], rng);
            stream.insert(stream.end(), m.begin(), m.end());
        }
        std::vector<size_t> cuts;
        // The first cut falls at byte 1 to 97 and the others 1 to 211 bytes further on, so pieces
        // may end inside a header or a value.
        for (size_t at = 1 + rng() % 97; at < stream.size(); at += 1 + rng() % 211) cuts.push_back(at);
        peer.play(Channel::Events, linkpeer::split(stream, cuts));
        // Waits for the sending only. Unread or kept bytes may meet the next stream, so damage
        // also carries over from one stream to another.
        ASSERT_TRUE(pumpUntil([&] { return peer.waitPlayed(Channel::Events, 0); }));
        ++streams;
        // Damaged events may cost messages, but they must not take the link down.
        ASSERT_TRUE(link.IsLinkUp());
    }
    std::printf("%zu streams, %zu changes, %zu resynchronisations or syncs\n", streams, listener.changes, listener.syncs);
    EXPECT_EQ(listener.firstFault, "");
    // Bytes enough to end any message kept, then an unknown kind: once the PC has
    // read all of it, the loop reads a plain message by itself. Acknowledged bytes
    // may still wait at the PC's end: the wait is for that end to be empty.
    peer.play(Channel::Events, Bytes(262144, 0) + linkpeer::be32(tag('a', 'b', 'c', 'd')) + Bytes(4, 0));
    // The 262144 zeros are as long as the longest message with its header, so they complete any
    // part kept, whatever length it claimed.
    ASSERT_TRUE(pumpUntil([&] {
        return peer.waitPlayed(Channel::Events, 0) && peer.pendingBytes(Channel::Events) == 0 &&
               peer.unreadInThisProcess(Channel::Events) == 0;
    }));
    // Cleared only after the channel is empty; otherwise a late read of the flush would add its
    // own calls to the log.
    listener.calls.clear();
    size_t syncsBefore = listener.syncs;
    peer.play(Channel::Events, message(kSync, {}));
    ASSERT_TRUE(pumpUntil([&] { return listener.calls.size() >= 2; }));
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"ReadBegin", "ReadEnd"}));
    // The count is compared with the one taken just before the message, as the fuzzing and the
    // flush have raised it by an unknown amount.
    EXPECT_EQ(listener.syncs, syncsBefore + 1);
    // The listener is destroyed before the link, being declared after it, so the link must let go
    // of the pointer first.
    link.RemoveListener(&listener);
}
