// A lost link goes down whole and comes back with the next Connect: a peer that
// closes a channel, a closed reply channel under a request, a reply larger than
// its buffer.
#include <thread>

#include "com/oleauto.h"
#include "kernel/thread.h"
#include "kernel/time.h"
#include "kernel/wait.h"
#include "link_proxy_fixture.h"

using namespace linktest;
using linkpeer::Bytes;

namespace {

// The power-up flag is shared by the whole process, so a lost link must clear it as well as drop
// its three channels. The check only reads state and does not go through IsLinkUp, which can run
// the handshake.
bool linkIsDown(LinkProxy& link)
{
    return !link.ChannelsConnected() && !LinkProxy::PowerUpSeen() && link.RequestChannel() == nullptr &&
           link.ReplyChannel() == nullptr && link.EventChannel() == nullptr;
}

}  // namespace

TEST_F(LinkProxyTest, APeerThatClosesAChannelTakesTheLinkDownAndConnectBringsItBack)
{
    for (Channel closed : {Channel::Events, Channel::Requests}) {
        SCOPED_TRACE(static_cast<int>(closed));
        // The first peer is held by pointer so that it can end while the link lives on; the same
        // LinkProxy then connects to the second.
        auto first = std::make_unique<linkpeer::ScriptedPeer>(linkpeer::Transport::Tcp);
        ASSERT_TRUE(first->start());
        LinkProxy link;
        ASSERT_TRUE(bringUp(link, *first));
        first->closeChannel(closed);
        ASSERT_TRUE(pumpUntil([&] { return !link.IsLinkUp(); }));
        EXPECT_TRUE(linkIsDown(link));
        ParamInfoRecord record;
        auto start = std::chrono::steady_clock::now();
        // With the link down, a request must fail at once and not wait for a reply.
        EXPECT_EQ(E_FAIL, link.GetAll(0x158054, -1, record));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        first.reset();

        // A new board end: the channels, then 'pwra' until 'pwre', then requests.
        linkpeer::ScriptedPeer second(linkpeer::Transport::Tcp);
        ASSERT_TRUE(second.start());
        second.answer(kGall, Channel::Replies, retv(0x158054, -1, lifo(3, 0, 30, 1, "")));
        ASSERT_TRUE(bringUp(link, second));
        EXPECT_EQ(S_OK, link.GetAll(0x158054, -1, record));
        EXPECT_EQ(record.longInfo.value, 3);
        auto requests = second.requests();
        ASSERT_GE(requests.size(), 2u);
        // A 'pwra' ahead of the 'gall' shows that the handshake was run again for the new
        // connection.
        EXPECT_EQ(requests.front().kind, kPwra);
        EXPECT_EQ(requests.back().kind, kGall);
    }
}

TEST_F(LinkProxyTest, ARequestFailsAndTheLinkGoesDownOnAnEmptyReadOrAnOversizeReply)
{
    // The oversize reply is 8 bytes of header, 12 of status and 10,221 zeros, one byte more than
    // the 10,240 allowed. Its status is 0, so only the size can make the request fail.
    struct Case {
        const char* what;
        bool closeReplies;
        Bytes reply;
    } cases[] = {
        {"the reply channel closed under the request", true, {}},
        {"a reply of 10,241 bytes", false, linkpeer::message(linkchunk::kRet, uw(0) + Bytes(10241 - 20, 0))},
    };
    for (const Case& c : cases) {
        linkpeer::ScriptedPeer peer(linkpeer::Transport::Tcp);
        ASSERT_TRUE(peer.start());
        LinkProxy link;
        ASSERT_TRUE(bringUp(link, peer)) << c.what;
        if (!c.closeReplies) peer.answer(kSetKind, Channel::Replies, c.reply);
        size_t before = peer.requests().size();
        // The peer has no answer prepared for the closing case, so SendSet is left waiting. The
        // thread closes the channel only once the request has arrived; in the other case it ends
        // at once.
        std::thread closer([&] {
            if (c.closeReplies && peer.waitRequests(before + 1, 10000)) peer.closeChannel(Channel::Replies);
        });
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = 1;
        // A failure here must not leave the function, because destroying a thread that was not
        // joined ends the process.
        EXPECT_EQ(E_FAIL, link.SendSet(1, 0, 0x158054, -1, v)) << c.what;
        closer.join();
        // No messages are pumped since the call, so SendSet itself must have taken the link down.
        EXPECT_TRUE(linkIsDown(link)) << c.what;
        EXPECT_FALSE(link.IsLinkUp()) << c.what;
    }
}

TEST_F(LinkProxyTest, TheHandshakeEndsWithItsAnswerAndLeavesTheThreadsMessagesAlone)
{
    linkpeer::ScriptedPeer peer(linkpeer::Transport::Tcp);
    ASSERT_TRUE(peer.start());
    peer.answer(kPwra, Channel::Events, pwre());
    setLinkAddress("127.0.0.1");
    LinkProxy link;
    link.Connect(peer.basePort());
    ASSERT_TRUE(pumpUntil([&] { return link.ChannelsConnected() == TRUE; }));
    // Posted once the answer is in, while the handshake would still be waiting
    // out its second.
    const DWORD self = GetCurrentThreadId();
    std::thread poster([&] {
        if (peer.waitPlayed(Channel::Events, 10000)) {
            Sleep(100);
            PostThreadMessageA(self, WM_APP + 7, 7, 0);
        }
    });
    const DWORD start = GetTickCount();
    EXPECT_TRUE(link.IsLinkUp());
    const DWORD took = GetTickCount() - start;
    poster.join();
    // A handshake that noticed the answer only at its next repeat would take about 1000 ms.
    EXPECT_LT(took, 900u);
    MSG m;
    // The poster has been joined, so its message is already queued and the first check finds it.
    // pumpUntil's own loop would remove and dispatch a message that came later.
    ASSERT_TRUE(pumpUntil([&] { return PeekMessageA(&m, nullptr, WM_APP + 7, WM_APP + 7, PM_REMOVE) != FALSE; }, 2000));
    EXPECT_EQ(m.wParam, 7u);
}
