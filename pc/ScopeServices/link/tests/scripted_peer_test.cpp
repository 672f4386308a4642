// The scripted board end itself: requests split by their headers however they
// arrive, answers queued by kind (a one-time answer before a standing one).
#include <gtest/gtest.h>

#include "async_socket_proxy.h"
#include "base/last_error.h"
#include "link_fixture.h"
#include "scripted_peer.h"

using namespace linkpeer;

namespace {

class ScriptedBoardEnd : public LinkTest {};

TEST_F(ScriptedBoardEnd, SplitsRequestsAndAnswersThemByKind)
{
    ScriptedPeer peer(Transport::Devices, dataRoot());
    ASSERT_TRUE(peer.start());
    const uint32_t gall = 0x67616c6c, batb = 0x62617462;
    Bytes first = message(0x72657400, u32Chunk(0x75770000, 1));
    Bytes standing = message(0x72657400, u32Chunk(0x75770000, 2));
    peer.answer(gall, Channel::Replies, standing);
    peer.answer(gall, Channel::Replies, first, true);

    ChannelListener quiet;
    AsyncSocketProxy requests(TRUE, &quiet), replies(TRUE, &quiet);
    ASSERT_EQ(1, requests.Connect("", 100, TRUE));
    ASSERT_EQ(1, replies.Connect("", 101, TRUE));
    Bytes a = message(gall, u32Chunk(0x75770000, 7) + u32Chunk(0x75770000, 0xFFFFFFFF));
    Bytes b = message(batb, {});
    Bytes both = a + b + a;
    // Two sends that cut the first request in its header and the last in its body.
    ASSERT_EQ(5, requests.Send(both.data(), 5));
    ASSERT_EQ(static_cast<int>(both.size() - 9), requests.Send(both.data() + 5, static_cast<int>(both.size() - 9)));
    ASSERT_TRUE(peer.waitRequests(2, 60000));
    EXPECT_EQ(2u, peer.requests().size()) << "the last request is not whole yet";
    ASSERT_EQ(4, requests.Send(both.data() + both.size() - 4, 4));
    ASSERT_TRUE(peer.waitRequests(3, 60000));

    auto got = peer.requests();
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ(gall, got[0].kind);
    EXPECT_EQ(a, got[0].bytes);
    EXPECT_EQ(batb, got[1].kind);
    EXPECT_EQ(b, got[1].bytes);
    EXPECT_EQ(both, peer.requestBytes());

    ASSERT_TRUE(peer.waitPlayed(Channel::Replies, 60000));
    Bytes expected = first + standing;
    Bytes replied;
    uint8_t buf[64];
    while (replied.size() < expected.size()) {
        int n = replies.Receive(buf, sizeof buf);
        ASSERT_GT(n, 0);
        replied.insert(replied.end(), buf, buf + n);
    }
    EXPECT_EQ(expected, replied) << "the one-time answer first, then the standing one";
}

TEST_F(ScriptedBoardEnd, AClosedTcpChannelTakesTheNextConnection)
{
    ScriptedPeer peer(Transport::Tcp);
    ASSERT_TRUE(peer.start());
    ASSERT_GT(peer.basePort(), 1024);
    struct Events : ChannelListener {
        int connected = 0, closed = 0;
        void OnConnected(AsyncSocketProxy*, int32_t e) override { connected += e == 0; }
        void OnClosed(AsyncSocketProxy*, int32_t) override { ++closed; }
    } l;
    auto events = std::make_unique<AsyncSocketProxy>(FALSE, &l);
    ASSERT_TRUE(events->Create());
    events->Connect("127.0.0.1", peer.basePort() + 2, FALSE);
    ASSERT_TRUE(pumpUntil([&] { return l.connected == 1; }));
    ASSERT_TRUE(peer.waitConnected(Channel::Events, 60000));
    peer.closeChannel(Channel::Events);
    ASSERT_TRUE(pumpUntil([&] { return l.closed == 1; }));

    events = std::make_unique<AsyncSocketProxy>(FALSE, &l);
    ASSERT_TRUE(events->Create());
    events->Connect("127.0.0.1", peer.basePort() + 2, FALSE);
    ASSERT_TRUE(pumpUntil([&] { return l.connected == 2; }));
    ASSERT_TRUE(peer.waitConnected(Channel::Events, 60000));
    peer.play(Channel::Events, message(0x70777265, {}));
    uint8_t buf[16];
    int n = -1;
    ASSERT_TRUE(pumpUntil([&] { return (n = events->Receive(buf, sizeof buf)) > 0; }));
    EXPECT_EQ(message(0x70777265, {}), Bytes(buf, buf + n));
}

}  // namespace
