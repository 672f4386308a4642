// The event channel's receive loop and dispatch, fed by the scripted board end.
#include <algorithm>
#include <thread>

#include "link_proxy_fixture.h"

using namespace linktest;
using linkpeer::Bytes;
using linkpeer::message;

namespace {

using Calls = std::vector<std::string>;

// A message whose length field claims cut fewer bytes than it holds.
Bytes shortened(Bytes m, uint32_t cut)
{
    // The length is the big-endian number in bytes 4 to 7, behind the kind. Only this field
    // changes and the bytes stay, so m needs at least 8 bytes and cut must not exceed the length,
    // or the subtraction wraps.
    uint32_t length = (uint32_t(m[4]) << 24 | uint32_t(m[5]) << 16 | uint32_t(m[6]) << 8 | m[7]) - cut;
    Bytes field = linkpeer::be32(length);
    std::copy(field.begin(), field.end(), m.begin() + 4);
    return m;
}

// 'ix' of size 4, as the instrument sends 16-bit values.
Bytes ixChunk(int16_t v)
{
    // The cast keeps the bit pattern of a negative value, and the two zero bytes fill the size of
    // 4.
    return linkpeer::be32(linkchunk::kIx) + linkpeer::be32(4) + linkpeer::be16(static_cast<uint16_t>(v)) + Bytes{0, 0};
}

// Brings one TCP link up for each test, with two listeners on it, so a test can check that both
// get the same calls. Tests play bytes from the peer's end and compare the listener's log, which
// starts empty.
class EventsTest : public LinkProxyTest {
protected:
    void SetUp() override
    {
        LinkProxyTest::SetUp();
        // The peer has to be started before bringUp connects to it. The listeners are added before
        // that too, so they log the handshake's reads, which are cleared below.
        ASSERT_TRUE(peer.start());
        link.AddListener(&first);
        link.AddListener(&second);
        ASSERT_TRUE(bringUp(link, peer));
        // What the handshake's reads left behind.
        ASSERT_TRUE(pumpUntil([&] { return peer.waitPlayed(Channel::Events, 0); }));
        // Sent bytes may not have been read yet. Pumping a little longer lets their calls arrive
        // before the logs are cleared, and not in the middle of a test.
        pumpFor(50);
        first.calls.clear();
        second.calls.clear();
    }
    void TearDown() override
    {
        // The listeners are declared after the link and so destroyed before it; they are taken off
        // while all of them still exist.
        link.RemoveListener(&first);
        link.RemoveListener(&second);
        LinkProxyTest::TearDown();
    }
    // Plays bytes on the event channel and pumps until the first listener's calls
    // number at least count.
    bool playUntil(const Bytes& bytes, size_t count)
    {
        peer.play(Channel::Events, bytes);
        // The count covers everything since the log was last cleared, earlier reads included. It
        // is a minimum: a test that must rule out further calls has to pump on and then compare.
        return pumpUntil([&] { return first.calls.size() >= count; });
    }
    static void pumpFor(unsigned ms)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // The condition looks only at the clock, so messages are handled for the whole time,
        // whatever arrives.
        pumpUntil([&] { return std::chrono::steady_clock::now() >= end; });
    }

    linkpeer::ScriptedPeer peer{linkpeer::Transport::Tcp};
    LinkProxy link;
    RecordingListener first;
    RecordingListener second;
};

}  // namespace

TEST_F(EventsTest, AChangeCutAcrossTwoReadsIsCompletedFromTheKeptPart)
{
    Bytes whole = change({retv(0x158054, -1, lifo(7, 0, 30, 1, "V")), retv(0x15805C, 2, lifo(-3, -5, 5, 1, ""))});
    // The first read ends inside the second record of 'xnot'.
    const size_t cut = whole.size() - 20;
    // The first record is already whole in this part, yet no change is reported: a message is
    // dispatched only when its full length is there.
    ASSERT_TRUE(playUntil(Bytes(whole.begin(), whole.begin() + cut), 2));
    EXPECT_EQ(first.calls, (Calls{"ReadBegin", "ReadEnd"}));
    // Six calls are the two of the first read plus ReadBegin, two changes and ReadEnd.
    ASSERT_TRUE(playUntil(Bytes(whole.begin() + cut, whole.end()), 6));
    EXPECT_EQ(first.calls, (Calls{"ReadBegin", "ReadEnd", "ReadBegin", "Changed 0x158054 -1 type 2 value 7",
                                  "Changed 0x15805c 2 type 2 value -3", "ReadEnd"}));
    EXPECT_EQ(second.calls, first.calls);
    EXPECT_STREQ(first.records[0].longInfo.units, "V");
    // Counts records, not messages or listener calls: one message with two records, seen by two
    // listeners, gives 2.
    EXPECT_EQ(link.ChangeCount(), 2u);
}

TEST_F(EventsTest, EachKindReachesItsListenerCall)
{
    // calls is the full expected log. For a message or record that is dropped, only the two
    // brackets remain, so the drop shows as a missing line between them. In the first 'eevt' case
    // the third field, 6, appears nowhere in the log.
    struct Case {
        const char* what;
        Bytes bytes;
        Calls calls;
    } cases[] = {
        {"ping is consumed silently", message(kPing, {}), {"ReadBegin", "ReadEnd"}},
        {"sync", message(kSync, {}), {"ReadBegin", "SyncRequested", "ReadEnd"}},
        {"eevt: the value type is not passed on",
         message(kEevt, uw(5) + iw(-42) + iw(6) + iw(-1) + uw(0x13D8070) + iw(0)),
         {"ReadBegin", "Error user -1 value -42 type 5 0 0 confirmer 0x13d8070 0", "ReadEnd"}},
        {"eevt with a 16-bit chunk is dropped", message(kEevt, uw(5) + iw(1) + ixChunk(6) + iw(-1) + uw(1) + iw(0)),
         {"ReadBegin", "ReadEnd"}},
        {"a retv record directly", retv(0x158054, -1, lifo(9, 0, 30, 1, "")),
         {"ReadBegin", "Changed 0x158054 -1 type 2 value 9", "ReadEnd"}},
        {"a record whose block fails is dropped", change({retv(0x158054, -1, lifo(9, 0, 30, 1, "abcdefghijkl"))}),
         {"ReadBegin", "ReadEnd"}},
        {"a record whose length ends inside its block is dropped, the next one is not",
         change({shortened(retv(0x158054, -1, lifo(9, 0, 30, 1, "")), 16), retv(0x15805C, 1, lifo(4, 0, 30, 1, ""))}),
         {"ReadBegin", "Changed 0x15805c 1 type 2 value 4", "ReadEnd"}},
        {"two messages in one read", message(kSync, {}) + message(kPing, {}) + message(kSync, {}),
         {"ReadBegin", "SyncRequested", "SyncRequested", "ReadEnd"}},
    };
    for (const Case& c : cases) {
        first.calls.clear();
        ASSERT_TRUE(playUntil(c.bytes, c.calls.size())) << c.what;
        // playUntil returns as soon as the expected number is reached. The extra time lets a
        // surplus call show up and fail the comparison.
        pumpFor(50);
        EXPECT_EQ(first.calls, c.calls) << c.what;
    }
}

TEST_F(EventsTest, AnUnknownKindOrALengthThatCannotFitDrainsTheChannelAndResynchronises)
{
    // The read that meets the bad message has reported its ReadBegin, and the resynchronisation
    // brings another, but there is one ReadEnd for both. A listener must not rely on the two being
    // paired.
    const Calls resync = {"ReadBegin", "ReadBegin", "SyncRequested", "ReadEnd"};
    // A header of 8 bytes and a length of 262137 make 262145, one more than the 262144 that fit.
    // 0xFFFFFFFF tries the sum itself: in 32 bits, adding 8 would wrap to 7 and look like a short
    // message. In the first case the sync behind the unknown kind is drained with it, so
    // SyncRequested comes once, not twice.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"'abcd' at the start of a read, a sync behind it",
         linkpeer::be32(tag('a', 'b', 'c', 'd')) + linkpeer::be32(0) + message(kSync, {})},
        {"a length of 262,144", linkpeer::be32(kXnot) + linkpeer::be32(262144) + Bytes(100, 0)},
        {"a length of 262,137", linkpeer::be32(kXnot) + linkpeer::be32(262137) + Bytes(100, 0)},
        {"a length of 262,143", linkpeer::be32(kXnot) + linkpeer::be32(262143) + Bytes(100, 0)},
        {"a length of 0xFFFFFFFF", linkpeer::be32(kSync) + linkpeer::be32(0xFFFFFFFFu)},
    };
    for (const Case& c : cases) {
        first.calls.clear();
        second.calls.clear();
        ASSERT_TRUE(playUntil(c.bytes, resync.size())) << c.what;
        pumpFor(50);
        EXPECT_EQ(first.calls, resync) << c.what;
        EXPECT_EQ(second.calls, resync) << c.what;
        // Nothing of the message is kept: the next one stands alone.
        first.calls.clear();
        // Three calls, with a single ReadBegin, show an ordinary read. Bytes left over from the
        // bad message would stand in front of this one and spoil its header.
        ASSERT_TRUE(playUntil(message(kSync, {}), 3)) << c.what;
        EXPECT_EQ(first.calls, (Calls{"ReadBegin", "SyncRequested", "ReadEnd"})) << c.what;
    }
    // The longest message that fits is waited for.
    first.calls.clear();
    // 8 + 262136 = 262144 bytes, exactly the limit.
    Bytes longest = linkpeer::be32(kXnot) + linkpeer::be32(262136) + Bytes(262136, 0);
    ASSERT_TRUE(playUntil(Bytes(longest.begin(), longest.begin() + 1000), 2));
    pumpFor(50);
    EXPECT_EQ(first.calls, (Calls{"ReadBegin", "ReadEnd"}));
    // The rest may come in any number of reads, each with its own brackets, so the log is not
    // compared as a whole.
    ASSERT_TRUE(playUntil(Bytes(longest.begin() + 1000, longest.end()) + message(kSync, {}), 5));
    pumpFor(50);
    EXPECT_EQ(first.calls.back(), "ReadEnd");
    // Exactly one: none would mean the sync was lost behind the long message, and two that the
    // message was refused, since a resynchronisation calls SyncRequested as well.
    EXPECT_EQ(std::count(first.calls.begin(), first.calls.end(), "SyncRequested"), 1);
}

// The ring of a device-mode event channel 5% full: one resynchronisation, and
// none of the backlog's messages dispatched.
TEST_F(LinkProxyTest, AnEventRingFivePercentFullResynchronisesWithoutReadingTheBacklog)
{
    linkpeer::ScriptedPeer peer(linkpeer::Transport::Devices, dataRoot());
    ASSERT_TRUE(peer.start());
    // The answer is set before Connect, so that it is ready when the handshake asks for it.
    peer.answer(kPwra, Channel::Events, pwre());
    LinkProxy link;
    RecordingListener listener;
    link.AddListener(&listener);
    link.Connect(LinkProxy::BasePort());   // no "EmbeddedIP": the link devices
    ASSERT_TRUE(link.ChannelsConnected());
    ASSERT_TRUE(link.IsLinkUp());
    // The ring must be empty first, as Held() is compared with the size of the backlog alone
    // below.
    ASSERT_TRUE(pumpUntil([&] { return link.EventChannel()->Ring().IsEmpty(); }));
    listener.calls.clear();

    // 209,720 bytes of 'sync' messages arrive while the thread takes no messages.
    Bytes backlog;
    const Bytes one = message(kSync, {});
    // 26215 messages of 8 bytes are 209720 bytes, just over the 209716 asserted below; one message
    // fewer would give 209712 and fall short.
    for (int k = 0; k < 26215; ++k) backlog.insert(backlog.end(), one.begin(), one.end());
    ASSERT_GE(backlog.size(), 209716u);
    peer.play(Channel::Events, backlog);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Sleeps and does not pump: handling messages here would let the proxy read the ring while it
    // fills, and the level would not be reached.
    while (link.EventChannel()->Ring().Held() < backlog.size() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(link.EventChannel()->Ring().Held(), backlog.size());
    ASSERT_TRUE(pumpUntil([&] { return listener.calls.size() >= 3; }));
    ASSERT_TRUE(pumpUntil([&] { return link.EventChannel()->Ring().IsEmpty(); }));
    // Dispatching the backlog would have logged SyncRequested 26215 times. The single one is the
    // resynchronisation's own.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"ReadBegin", "SyncRequested", "ReadEnd"}));
    link.RemoveListener(&listener);
}

// A listener that lets the thread's messages run inside its call (a COM call out
// does): what arrives meanwhile follows the message being dispatched, in order.
TEST_F(EventsTest, EventsThatArriveWhileAListenerRunsTheMessagesFollowInOrder)
{
    // Runs inside once, from within the call the link is making, after logging the call itself.
    struct Pumping : public RecordingListener {
        std::function<void()> inside;
        void SyncRequested() override
        {
            RecordingListener::SyncRequested();
            if (inside) {
                // The function is taken out and the member emptied before the call, because the
                // call handles messages and may lead back here. The second entry then finds
                // nothing to run.
                auto once = std::move(inside);
                inside = nullptr;
                once();
            }
        }
    } pumping;
    link.AddListener(&pumping);
    pumping.inside = [&] {
        peer.play(Channel::Events, retv(0x158054, -1, lifo(1, 0, 30, 1, "")) + retv(0x158054, -1, lifo(2, 0, 30, 1, "")));
        // Once the bytes are in the PC's socket, the next look at the queue
        // brings their notice.
        pumpUntil([&] { return peer.waitPlayed(Channel::Events, 0) && peer.pendingBytes(Channel::Events) == 0; });
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    };
    // The value 0 stands behind the sync in the same bytes, so it is still undispatched when the
    // listener sends the values 1 and 2.
    peer.play(Channel::Events, linkpeer::message(kSync, {}) + retv(0x158054, -1, lifo(0, 0, 30, 1, "")));
    ASSERT_TRUE(pumpUntil([&] { return pumping.calls.size() >= 6; }));
    // 0 comes before 1 and 2 although they arrived while the sync was being handled, and all of it
    // lies within one pair of brackets: the nested notice starts no read of its own.
    EXPECT_EQ(pumping.calls, (Calls{"ReadBegin", "SyncRequested", "Changed 0x158054 -1 type 2 value 0",
                                    "Changed 0x158054 -1 type 2 value 1", "Changed 0x158054 -1 type 2 value 2",
                                    "ReadEnd"}));
    // pumping ends with this test body, while the link lives on in the fixture until after
    // TearDown.
    link.RemoveListener(&pumping);
}
