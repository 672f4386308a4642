// The server's idle processing on the 32-bit tick count (moved by the platform's
// test offset): link-open attempts every 20 s while the link is down, the
// listeners' idle steps while it is up, and the pacing of both.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "kernel/time.h"
#include "link_proxy_fixture.h"
#include "server_idle.h"

namespace {

using linktest::LinkProxyTest;

// The tick count reads `tick` from now on.
void tickAt(DWORD tick)
{
    win32::setTickCountOffset(0);
    win32::setTickCountOffset(tick - GetTickCount());
}

class CountingIdle : public osv::ServerIdle {
public:
    using ServerIdle::ServerIdle;
    std::vector<DWORD> attempts;

protected:
    void Connect() override { attempts.push_back(GetTickCount()); }
};

// Reports work for the next `work` steps.
class WorkingListener : public LinkListener {
public:
    int IdleStep() override
    {
        ++steps;
        return work > 0 ? (--work, 1) : 0;
    }
    int work = 0, steps = 0;
};

class ServerIdleTest : public LinkProxyTest {
protected:
    void TearDown() override
    {
        win32::setTickCountOffset(0);
        unsetenv("MVL_HOSTLINK_PORT");
        LinkProxyTest::TearDown();
    }
};

TEST_F(ServerIdleTest, ADownLinkIsOpenedOnceTheTickCountPassesTwentySecondsThenEveryTwenty)
{
    LinkProxy link;
    CountingIdle idle(&link);
    struct Step {
        DWORD tick;
        size_t attempts;
        DWORD due;
    } steps[] = {
        {5000, 0, 15001},   // the last attempt counts as made at 0
        {19990, 0, 11},
        {20010, 1, 20001},   // the first pass above 20,000
        {30000, 1, 10011},
        {40000, 1, 11},
        {40020, 2, 20001},
        {0xFFFFF000u, 3, 20001},   // later, near the wrap
        {15000, 3, 905},           // 19,096 ms after it, across the wrap
        {15920, 4, 20001},
    };
    for (const Step& s : steps) {
        tickAt(s.tick);
        // A down link never asks for another pass at once: the timer brings it.
        EXPECT_FALSE(idle.Pass()) << s.tick;
        EXPECT_EQ(idle.attempts.size(), s.attempts) << s.tick;
        EXPECT_NEAR(double(idle.DueInMs()), double(s.due), 3.0) << s.tick;
    }
    const DWORD expected[] = {20010, 40020, 0xFFFFF000u, 15920};
    ASSERT_EQ(idle.attempts.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_LE(idle.attempts[k] - expected[k], 3u) << k;
}

TEST_F(ServerIdleTest, IdleStepsRunWhileTheLinkIsUpAndLongWorkIsPaced)
{
    linkpeer::ScriptedPeer peer(linkpeer::Transport::Tcp);
    ASSERT_TRUE(peer.start());
    LinkProxy link;
    ASSERT_TRUE(bringUp(link, peer));
    WorkingListener first, second;
    link.AddListener(&first);
    link.AddListener(&second);
    CountingIdle idle(&link);

    tickAt(100000);
    EXPECT_FALSE(idle.Pass());
    EXPECT_EQ(idle.DueInMs(), INFINITE);
    EXPECT_EQ(first.steps, 1);
    EXPECT_EQ(second.steps, 1);

    // Either listener's work asks for the next pass; both step every pass.
    second.work = 3;
    EXPECT_TRUE(idle.Pass());
    EXPECT_TRUE(idle.Pass());
    EXPECT_TRUE(idle.Pass());
    EXPECT_FALSE(idle.Pass());
    EXPECT_EQ(first.steps, 5);
    EXPECT_EQ(second.steps, 5);

    // Work left for longer than the free run: a few passes, then a pause.
    tickAt(150000);
    first.work = 1000;
    EXPECT_TRUE(idle.Pass());
    tickAt(150000 + osv::ServerIdle::kFreeRunMs);
    for (int k = 1; k < osv::ServerIdle::kPacedPasses; ++k) EXPECT_TRUE(idle.Pass()) << k;
    EXPECT_FALSE(idle.Pass());
    EXPECT_EQ(idle.DueInMs(), osv::ServerIdle::kPaceMs);
    EXPECT_TRUE(idle.Pass());
    // Once the work is done, a new burst runs freely again.
    first.work = 0;
    EXPECT_FALSE(idle.Pass());
    first.work = 2;
    tickAt(200000);
    EXPECT_TRUE(idle.Pass());
    EXPECT_TRUE(idle.Pass());
    EXPECT_EQ(idle.attempts.size(), 0u);
    link.RemoveListener(&first);
    link.RemoveListener(&second);
}

TEST_F(ServerIdleTest, AfterTheChannelsAreDeletedTheLinkIsDownAndIdleProcessingOpensItAgain)
{
    linkpeer::ScriptedPeer peer(linkpeer::Transport::Tcp);
    ASSERT_TRUE(peer.start());
    peer.answer(linktest::kPwra, linkpeer::Channel::Events, linktest::pwre());
    setLinkAddress("127.0.0.1");
    setenv("MVL_HOSTLINK_PORT", std::to_string(peer.basePort()).c_str(), 1);
    LinkProxy link;
    osv::ServerIdle idle(&link);
    WorkingListener listener;
    link.AddListener(&listener);

    tickAt(50000);
    EXPECT_FALSE(idle.Pass());
    ASSERT_TRUE(pumpUntil([&] { return link.ChannelsConnected() == TRUE; }));
    EXPECT_FALSE(idle.Pass());   // the handshake, then the step
    EXPECT_EQ(listener.steps, 1);
    EXPECT_LE(idle.LastAttempt() - 50000u, 3u);

    link.DeleteChannels();
    EXPECT_FALSE(link.IsLinkUp());
    EXPECT_EQ(link.RequestChannel(), nullptr);
    EXPECT_EQ(link.EventChannel(), nullptr);
    const size_t pwraBefore = [&] {
        size_t n = 0;
        for (auto& r : peer.requests()) n += r.kind == linktest::kPwra;
        return n;
    }();
    tickAt(60000);
    EXPECT_FALSE(idle.Pass());
    EXPECT_LE(idle.LastAttempt() - 50000u, 3u);
    EXPECT_EQ(listener.steps, 1);
    tickAt(70100);
    EXPECT_FALSE(idle.Pass());
    EXPECT_LE(idle.LastAttempt() - 70100u, 3u);
    ASSERT_TRUE(pumpUntil([&] { return link.ChannelsConnected() == TRUE; }));
    EXPECT_TRUE(link.IsLinkUp());
    size_t pwra = 0;
    for (auto& r : peer.requests()) pwra += r.kind == linktest::kPwra;
    EXPECT_GT(pwra, pwraBefore);   // a fresh handshake
    EXPECT_FALSE(idle.Pass());
    EXPECT_EQ(listener.steps, 2);
    link.RemoveListener(&listener);
}

}  // namespace
