// The link channel against the scripted board end: a socket, the request and
// reply devices, and the event device's reader thread with its ring and the
// hidden window's one pending WM_USER.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>

#include "async_socket_proxy.h"
#include "base/last_error.h"
#include "kernel/event.h"
#include "kernel/handle.h"
#include "kernel/thread.h"
#include "kernel/wait.h"
#include "link_fixture.h"
#include "scripted_peer.h"
#include "user/window.h"

using linkpeer::Bytes;
using linkpeer::Channel;
using linkpeer::ScriptedPeer;
using linkpeer::Transport;
using linkpeer::operator+;

namespace {

constexpr UINT kRequests = 100, kReplies = 101, kEvents = 102;

Bytes pattern(size_t n, unsigned salt = 0)
{
    Bytes b(n);
    for (size_t k = 0; k < n; ++k)
        b[k] = static_cast<uint8_t>((k * 7 + k / 251 + salt) & 0xFF);
    return b;
}

// Records every notification; optionally takes the ring's bytes as they come.
class Recorder : public ChannelListener {
public:
    struct Note {
        char what;   // 'c'onnected, 'r'eceived, 's'ent, 'x' closed
        int32_t error;
        uint32_t held, capacity;
    };
    std::vector<Note> notes;
    Bytes got;
    bool take = true;
    int chunk = 1 << 20;
    std::function<void(AsyncSocketProxy*)> onConnected;

    void OnConnected(AsyncSocketProxy* ch, int32_t e) override
    {
        notes.push_back({'c', e, 0, 0});
        if (onConnected)
            onConnected(ch);
    }
    void OnClosed(AsyncSocketProxy*, int32_t e) override { notes.push_back({'x', e, 0, 0}); }
    void OnSent(AsyncSocketProxy*, int32_t e) override { notes.push_back({'s', e, 0, 0}); }
    void OnReceived(AsyncSocketProxy* ch, int32_t e, uint32_t held, uint32_t capacity) override
    {
        notes.push_back({'r', e, held, capacity});
        if (!take)
            return;
        std::vector<uint8_t> buf(static_cast<size_t>(chunk));
        int n = ch->Receive(buf.data(), chunk);
        if (n > 0)
            got.insert(got.end(), buf.begin(), buf.begin() + n);
    }
    size_t count(char what) const
    {
        return static_cast<size_t>(std::count_if(notes.begin(), notes.end(), [&](const Note& n) { return n.what == what; }));
    }
};

class LinkChannel : public LinkTest {
protected:
    std::unique_ptr<ScriptedPeer> devices()
    {
        auto peer = std::make_unique<ScriptedPeer>(Transport::Devices, dataRoot());
        EXPECT_TRUE(peer->start());
        return peer;
    }
    // Waits for a state the reader thread makes, leaving this thread's messages queued.
    static bool waitWithoutDispatch(const std::function<bool()>& done)
    {
        for (int k = 0; k < 60000 && !done(); ++k)
            Sleep(1);
        return done();
    }
    // A port nothing listens on.
    static UINT closedPort()
    {
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = inet_addr("127.0.0.1");
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        int len = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        closesocket(s);
        return ntohs(a.sin_port);
    }
    // WM_USER notices waiting for the channel's window, taken off the queue.
    static int takeRingNotices(AsyncSocketProxy& ch)
    {
        int n = 0;
        MSG m;
        while (PeekMessageA(&m, ch.NotifyWindow(), WM_USER, WM_USER, PM_REMOVE)) {
            EXPECT_EQ(1u, m.wParam);
            EXPECT_EQ(reinterpret_cast<LPARAM>(&ch), m.lParam);
            ++n;
        }
        return n;
    }
};

TEST_F(LinkChannel, WithNeitherSocketNorDeviceSendAndReceiveGiveWsaNotInitialised)
{
    Recorder r;
    for (BOOL device : {FALSE, TRUE}) {
        AsyncSocketProxy ch(device, &r);   // never created (socket) or connected (device)
        char buf[8] = {1, 2, 3};
        SetLastError(0);
        EXPECT_EQ(0, ch.Send(buf, 3));
        EXPECT_EQ(10093u, GetLastError());
        SetLastError(0);
        EXPECT_EQ(0, ch.Receive(buf, sizeof buf));
        EXPECT_EQ(10093u, GetLastError());
    }
    EXPECT_TRUE(r.notes.empty());
}

TEST_F(LinkChannel, HiddenWindowAndDeviceNames)
{
    Recorder r;
    AsyncSocketProxy ch(TRUE, &r);
    HWND w = ch.NotifyWindow();
    ASSERT_NE(nullptr, w);
    char title[64] = {};
    GetWindowTextA(w, title, sizeof title);
    EXPECT_STREQ("Async Socket Notification Sink", title);
    EXPECT_EQ(0, GetWindowLongA(w, GWL_STYLE));
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_EQ(nullptr, GetParent(w));
    EXPECT_EQ(1, ch.Create()) << "a device channel has nothing to create";
    EXPECT_EQ(RingBuffer::kCapacity, ch.Ring().Capacity());
    EXPECT_STREQ("\\\\.\\DBIO008", AsyncSocketProxy::DeviceName(100));
    EXPECT_STREQ("\\\\.\\DBIO010", AsyncSocketProxy::DeviceName(102));
    EXPECT_STREQ("\\\\.\\DBIO015", AsyncSocketProxy::DeviceName(107));
    EXPECT_EQ(nullptr, AsyncSocketProxy::DeviceName(99));
    EXPECT_EQ(nullptr, AsyncSocketProxy::DeviceName(108));
}

TEST_F(LinkChannel, ADeviceNobodyServesIsNotOpened)
{
    Recorder r;
    AsyncSocketProxy ch(TRUE, &r);
    EXPECT_EQ(0, ch.Connect("", kEvents, FALSE));
    EXPECT_EQ(nullptr, ch.DeviceHandle());
    EXPECT_TRUE(r.notes.empty()) << "no listener hears of a failed open";
}

TEST_F(LinkChannel, RequestAndReplyDevicesCarryBytesAndASilentReplyTimesOut)
{
    auto peer = devices();
    Recorder r;
    AsyncSocketProxy requests(TRUE, &r), replies(TRUE, &r);
    ASSERT_EQ(1, requests.Connect("", kRequests, TRUE));
    ASSERT_EQ(1, replies.Connect("", kReplies, TRUE));
    EXPECT_TRUE(r.notes.empty()) << "synchronous channels report no connect";

    Bytes request = linkpeer::message(0x67616c6c, linkpeer::u32Chunk(0x75770000, 0x158054) +
                                                       linkpeer::u32Chunk(0x75770000, 0xFFFFFFFF));
    EXPECT_EQ(static_cast<int>(request.size()), requests.Send(request.data(), static_cast<int>(request.size())));
    ASSERT_EQ(1u, r.notes.size());
    EXPECT_EQ('s', r.notes[0].what);
    EXPECT_EQ(0, r.notes[0].error);
    ASSERT_TRUE(peer->waitRequests(1, 60000));
    EXPECT_EQ(request, peer->requestBytes());

    Bytes reply = linkpeer::message(0x72657400, linkpeer::u32Chunk(0x75770000, 0));
    peer->play(Channel::Replies, reply);
    ASSERT_TRUE(peer->waitPlayed(Channel::Replies, 60000));
    uint8_t buf[256];
    EXPECT_EQ(static_cast<int>(reply.size()), replies.Receive(buf, sizeof buf));
    EXPECT_EQ(reply, Bytes(buf, buf + reply.size()));

    // Nothing more comes: the device's time-out (500000 us, set by Connect) ends
    // the read with -1, never 0.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(-1, replies.Receive(buf, sizeof buf));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(500));
    EXPECT_LT(waited, std::chrono::seconds(30));

    requests.Close();
    EXPECT_EQ(nullptr, requests.DeviceHandle());
    EXPECT_EQ('x', r.notes.back().what);
    EXPECT_EQ(0, requests.Send(request.data(), 4)) << "a closed channel has no device";
    EXPECT_EQ(10093u, GetLastError());
}

TEST_F(LinkChannel, EventDeviceHandsEveryByteInOrderThroughTheRing)
{
    auto peer = devices();
    Recorder r;
    AsyncSocketProxy events(TRUE, &r);
    ASSERT_EQ(1, events.Connect("", kEvents, FALSE));
    ASSERT_EQ(1u, r.notes.size());
    EXPECT_EQ('c', r.notes[0].what);
    EXPECT_EQ(0, r.notes[0].error);

    // More than one read's worth, in pieces of odd sizes with pauses between.
    Bytes all = pattern(300000);
    peer->play(Channel::Events, linkpeer::split(all, {1, 9, 70000, 140001, 299999}, 20));
    ASSERT_TRUE(pumpUntil([&] { return r.got.size() >= all.size(); }));
    EXPECT_EQ(all, r.got);
    for (const auto& n : r.notes)
        if (n.what == 'r') {
            EXPECT_EQ(0, n.error);
            EXPECT_EQ(RingBuffer::kCapacity, n.capacity);
            EXPECT_GT(n.held, 0u);
            EXPECT_LE(n.held, RingBuffer::kCapacity - 1);
        }
    // The ring is empty again and the token back: a new read brings a new notice.
    size_t before = r.count('r');
    peer->play(Channel::Events, Bytes{1, 2, 3});
    ASSERT_TRUE(pumpUntil([&] { return r.got.size() == all.size() + 3; }));
    EXPECT_GT(r.count('r'), before);
}

// A read that lands while the window hands the token back, after it saw the ring
// empty, must still be announced: no later read may be needed to bring it out.
TEST_F(LinkChannel, EveryBurstArrivesWithoutAnotherBehindIt)
{
    auto peer = devices();
    Recorder r;
    r.chunk = 7;   // several notices' worth of calls per burst
    AsyncSocketProxy events(TRUE, &r);
    ASSERT_EQ(1, events.Connect("", kEvents, FALSE));
    Bytes all;
    for (int round = 0; round < 3000; ++round) {
        Bytes burst = pattern(20 + round % 50, static_cast<unsigned>(round));
        all = all + burst;
        peer->play(Channel::Events, linkpeer::split(burst, {3, 11}));
        ASSERT_TRUE(pumpUntil([&] { return r.got.size() == all.size(); }, 20000))
            << "round " << round << ": " << r.got.size() << " of " << all.size() << ", ring " << events.Ring().Held()
            << ", device " << peer->pendingBytes(Channel::Events);
    }
    EXPECT_EQ(all, r.got);
}

TEST_F(LinkChannel, SeveralReadsWithANoticePendingPostNoSecond)
{
    auto peer = devices();
    Recorder r;
    AsyncSocketProxy events(TRUE, &r);
    ASSERT_EQ(1, events.Connect("", kEvents, FALSE));
    // This thread dispatches nothing while three separate reads arrive.
    Bytes all;
    for (int k = 0; k < 3; ++k) {
        Bytes piece = pattern(1000 + 100 * k, static_cast<unsigned>(k));
        all = all + piece;
        peer->play(Channel::Events, piece);
        ASSERT_TRUE(waitWithoutDispatch([&] { return events.Ring().Held() == all.size(); }));
    }
    EXPECT_EQ(1, takeRingNotices(events)) << "one WM_USER for three reads";
    EXPECT_EQ(0u, r.count('r'));
    // Handled, the one notice drains everything.
    SendMessageA(events.NotifyWindow(), WM_USER, 1, reinterpret_cast<LPARAM>(&events));
    EXPECT_EQ(all, r.got);
    EXPECT_TRUE(events.Ring().IsEmpty());
}

TEST_F(LinkChannel, AlmostFullRingIssuesNoReadUntilItDrains)
{
    auto peer = devices();
    Recorder r;
    r.take = false;
    AsyncSocketProxy events(TRUE, &r);
    ASSERT_EQ(1, events.Connect("", kEvents, FALSE));
    // More than the ring holds: the rest must wait in the device.
    Bytes all = pattern(RingBuffer::kCapacity + 100000);
    peer->play(Channel::Events, all);
    ASSERT_TRUE(pumpUntil([&] { return events.Ring().FreeSpace() < AsyncSocketProxy::kReadSize + 1; }));
    uint32_t held = events.Ring().Held();
    // The device alone may be empty for a moment while the peer refills it.
    size_t pending = peer->undeliveredBytes(Channel::Events);
    EXPECT_EQ(pending, all.size() - held) << "what the ring does not hold is still with the peer";
    EXPECT_FALSE(peer->waitPlayed(Channel::Events, 0));
    // While nobody takes bytes the reader polls: notices keep coming (the token
    // comes back each time) but no read is made.
    size_t notices = r.count('r');
    ASSERT_TRUE(pumpUntil([&] { return r.count('r') >= notices + 3; }));
    EXPECT_EQ(held, events.Ring().Held());
    EXPECT_EQ(pending, peer->undeliveredBytes(Channel::Events));
    // Drained, the ring fills again and every byte arrives in order.
    r.take = true;
    r.chunk = 1 << 16;
    ASSERT_TRUE(pumpUntil([&] { return r.got.size() >= all.size(); }));
    EXPECT_TRUE(r.got == all);
}

TEST_F(LinkChannel, SocketChannelConnectsSendsReceivesAndHearsTheClose)
{
    ScriptedPeer peer(Transport::Tcp);
    ASSERT_TRUE(peer.start());
    Recorder r;
    AsyncSocketProxy ch(FALSE, &r);
    ASSERT_TRUE(ch.Create());
    EXPECT_FALSE(ch.Connect("127.0.0.1", peer.basePort() + 1, TRUE));
    EXPECT_EQ(10035u, GetLastError()) << "the connect completes later";
    ASSERT_TRUE(pumpUntil([&] { return r.count('c') == 1; }));
    EXPECT_EQ(0, r.notes.front().error);

    Bytes reply = linkpeer::message(0x72657400, linkpeer::u32Chunk(0x75770000, 0));
    peer.play(Channel::Replies, linkpeer::split(reply, {5}, 30));
    ASSERT_TRUE(pumpUntil([&] { return r.got.size() == reply.size(); }));
    EXPECT_EQ(reply, r.got);
    for (const auto& n : r.notes)
        if (n.what == 'r') {
            EXPECT_EQ(0u, n.held);
            EXPECT_EQ(0xFFFFFFFFu, n.capacity);
        }

    // Requests go out whole on the request port.
    Recorder rr;
    AsyncSocketProxy requests(FALSE, &rr);
    ASSERT_TRUE(requests.Create());
    requests.Connect("127.0.0.1", peer.basePort(), TRUE);
    ASSERT_TRUE(pumpUntil([&] { return rr.count('c') == 1; }));
    Bytes request = linkpeer::message(0x62617462, {});
    EXPECT_EQ(8, requests.Send(request.data(), 8));
    ASSERT_TRUE(peer.waitRequests(1, 60000));
    EXPECT_EQ(request, peer.requestBytes());

    peer.closeChannel(Channel::Replies);
    ASSERT_TRUE(pumpUntil([&] { return r.count('x') == 1; }));
    uint8_t buf[16];
    EXPECT_EQ(0, ch.Receive(buf, sizeof buf)) << "the peer closed";
}

TEST_F(LinkChannel, AListenerMayDeleteItsChannelWhenTheConnectFails)
{
    UINT port = closedPort();
    Recorder r;
    auto* ch = new AsyncSocketProxy(FALSE, &r);
    r.onConnected = [&](AsyncSocketProxy* c) {
        EXPECT_EQ(ch, c);
        delete c;
        ch = nullptr;
    };
    ASSERT_TRUE(ch->Create());
    ch->Connect("127.0.0.1", port, TRUE);
    ASSERT_TRUE(pumpUntil([&] { return ch == nullptr; }));
    EXPECT_NE(0, r.notes.front().error);
}

TEST_F(LinkChannel, TheShutdownEventEndsTheReaderThread)
{
    // The user-interface program makes the event before the server's reader opens it.
    HANDLE shutdown = CreateEventA(nullptr, TRUE, FALSE, "MkMESSAGE_SCOPE_SHUTTING_DOWN");
    ASSERT_NE(nullptr, shutdown);
    auto peer = devices();
    Recorder r;
    AsyncSocketProxy events(TRUE, &r);
    ASSERT_EQ(1, events.Connect("", kEvents, FALSE));
    ASSERT_NE(nullptr, events.ReaderThread());
    peer->play(Channel::Events, pattern(100));
    ASSERT_TRUE(pumpUntil([&] { return r.got.size() == 100; }));
    // The reader waits in its next read; the event ends it there.
    ASSERT_TRUE(SetEvent(shutdown));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(events.ReaderThread(), 60000));
    DWORD code = 99;
    EXPECT_TRUE(GetExitCodeThread(events.ReaderThread(), &code));
    EXPECT_EQ(0u, code);
    peer->play(Channel::Events, pattern(10));
    ASSERT_TRUE(peer->waitPlayed(Channel::Events, 60000));
    EXPECT_EQ(10u, peer->pendingBytes(Channel::Events)) << "nobody reads the device any more";
    CloseHandle(shutdown);
}

// A listener that takes the link down deletes the event channel from inside
// the notice; the hidden window goes once its handler has returned.
TEST_F(LinkChannel, AListenerMayDeleteTheEventChannelInsideItsNotice)
{
    auto peer = devices();
    struct Deleter : ChannelListener {
        AsyncSocketProxy* channel = nullptr;
        HWND window = nullptr;
        void OnReceived(AsyncSocketProxy* ch, int32_t, uint32_t, uint32_t) override
        {
            uint8_t buf[4];
            ch->Receive(buf, sizeof buf);   // bytes stay in the ring
            delete ch;
            channel = nullptr;
        }
    } d;
    d.channel = new AsyncSocketProxy(TRUE, &d);
    d.window = d.channel->NotifyWindow();
    ASSERT_EQ(1, d.channel->Connect("", kEvents, FALSE));
    peer->play(Channel::Events, pattern(5000));
    ASSERT_TRUE(pumpUntil([&] { return d.channel == nullptr; }));
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(d.window); }));
}

}  // namespace
