// The execution timer on the test clock. The "executors" are plain queues with
// pids: registrations and acknowledgements carry them as senders, and ticks land
// there, behind the end-of-transmission markers the up-data queues post to the
// same queue, so one queue shows the order of everything the timer does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "exec_test_support.h"
#include "executive/signal_ids.h"
#include "executive/src/execution_timer.h"
#include "mapper/up_data_sender.h"
#include "platform/tests/run_in_task.h"
#include "vxsim.h"

using exectest::Collector;

namespace {

enum : int32_t { EOT_FAST = 501, EOT_SLOW = 502 };

// Where the end-of-transmission markers go.
SDL_PId eotSink = SDL_NULL;

void postMarker(int32_t id)
{
    if (eotSink == SDL_NULL)
        return;
    xSignalHeader h{id, 0, 0, SDL_NULL, eotSink};
    unsigned char buf[SDT_HEADER_BYTES + 4] = {};
    std::memcpy(buf, &h, sizeof h);
    xSendWaiting(eotSink, buf, sizeof buf);
}
void fastEot(MapperUpDataReceiver*) { postMarker(EOT_FAST); }
void slowEot(MapperUpDataReceiver*) { postMarker(EOT_SLOW); }

// A record from `sender` to the timer, words from 5 on.
void post(SDL_PId timer, int32_t id, SDL_PId sender, int32_t listId)
{
    unsigned char buf[SDT_HEADER_BYTES + 4] = {};
    auto sig = reinterpret_cast<xSignalNode>(buf);
    sig->id = id;
    sig->sender = sender;
    sig->receiver = timer;
    xPutWord(sig, 5, listId);
    ASSERT_EQ(xSendWaiting(timer, buf, sizeof buf), OK);
}

bool eventually(const std::function<bool()>& cond, int ms = 20000)
{
    for (int k = 0; k < ms / 5; ++k) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return cond();
}

struct TimerFixture : ::testing::Test {
    void SetUp() override
    {
        static const bool queues = [] {
            UpMapperQueues[UPQ_FAST] = new MapperUpDataSender();
            UpMapperQueues[UPQ_FAST]->registerEndOfTransmission(fastEot);
            UpMapperQueues[UPQ_SLOW] = new MapperUpDataSender();
            UpMapperQueues[UPQ_SLOW]->registerEndOfTransmission(slowEot);
            return true;
        }();
        (void)queues;
        xStartTimerService();
        vxsimClockManual(true);
        exec = new Collector();
        eotSink = exec->pid();
        sets = xTimerSetsTaken();
        timer = xCreate(nullptr, &executionTimerSet);
        expectSets(1);   // the start arms the first period
    }
    // A timer left running would tick into the next test.
    void TearDown() override
    {
        taskSuspend(xTaskOfPid(timer));
        eotSink = SDL_NULL;
        vxsimClockManual(false);
        delete exec;
        exec = nullptr;
    }
    // Waits until the timer has armed `more` times more since the last call.
    void expectSets(uint32_t more)
    {
        sets += more;
        ASSERT_TRUE(eventually([&] { return xTimerSetsTaken() >= sets; })) << "armed " << sets;
    }
    // One period on the clock: nothing before its last tick, then the records.
    std::vector<int32_t> period(size_t expected, bool rearms = true)
    {
        vxsimClockAdvance(EXEC_TIMER_PERIOD_TICKS - 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(exec->pending(), 0) << "before the period ends";
        vxsimClockAdvance(1);
        std::vector<int32_t> got;
        for (size_t k = 0; k < expected; ++k) {
            exectest::Report r = exec->next();
            got.push_back(r.code == sig::execTimerTick ? r.value : r.code);
        }
        if (rearms)
            expectSets(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(exec->pending(), 0) << "nothing more in this pass";
        return got;
    }
    Collector* exec = nullptr;
    SDL_PId timer = SDL_NULL;
    uint32_t sets = 0;
};

using Seq = std::vector<int32_t>;
constexpr int32_t FAST = sig::EXEC_TIMER_FAST_LIST;
constexpr int32_t SLOW = sig::EXEC_TIMER_SLOW_LIST;

TEST_F(TimerFixture, FastEveryPeriodSlowEveryThirdEachBehindItsEndOfTransmission)
{
    fwtest::LogCapture log;
    post(timer, sig::execTimerRegister, exec->pid(), FAST);
    expectSets(1);   // the first registration restarts the period
    post(timer, sig::execTimerRegister, exec->pid(), SLOW);
    for (int pass = 1; pass <= 6; ++pass) {
        const Seq expected = pass % 3 == 0 ? Seq{EOT_FAST, FAST, EOT_SLOW, SLOW} : Seq{EOT_FAST, FAST};
        EXPECT_EQ(period(expected.size()), expected) << "pass " << pass;
        post(timer, sig::execTimerAck, exec->pid(), FAST);
        if (pass % 3 == 0)
            post(timer, sig::execTimerAck, exec->pid(), SLOW);
    }
    EXPECT_EQ(log.count("RtlTimer"), 0);
}

TEST_F(TimerFixture, WithOnlySlowRegistrationsNoFastEndOfTransmissionIsSent)
{
    post(timer, sig::execTimerRegister, exec->pid(), SLOW);
    expectSets(1);
    EXPECT_EQ(period(0), Seq{});
    EXPECT_EQ(period(0), Seq{});
    EXPECT_EQ(period(2), (Seq{EOT_SLOW, SLOW}));
}

TEST_F(TimerFixture, AnExecutorThatHasNotAcknowledgedIsSkippedSilentlyAndTickedAfterItsAck)
{
    fwtest::LogCapture log;
    post(timer, sig::execTimerRegister, exec->pid(), FAST);
    expectSets(1);
    EXPECT_EQ(period(2), (Seq{EOT_FAST, FAST}));
    EXPECT_EQ(period(1), Seq{EOT_FAST}) << "no tick before the acknowledgement";
    EXPECT_EQ(period(1), Seq{EOT_FAST});
    post(timer, sig::execTimerAck, exec->pid(), FAST);
    EXPECT_EQ(period(2), (Seq{EOT_FAST, FAST}));
    EXPECT_EQ(log.count("RtlTimer"), 0);
}

TEST_F(TimerFixture, TheLastUnregistrationRestsTheTimerAndTheNextRegistrationStartsAFullPeriod)
{
    post(timer, sig::execTimerRegister, exec->pid(), FAST);
    expectSets(1);
    EXPECT_EQ(period(2), (Seq{EOT_FAST, FAST}));
    post(timer, sig::execTimerUnregister, exec->pid(), FAST);
    EXPECT_EQ(exec->next().code, sig::execTimerUnregistered);
    // Resting: the period armed by the last pass ends and nothing is re-armed.
    EXPECT_EQ(period(0, false), Seq{});
    vxsimClockAdvance(3 * EXEC_TIMER_PERIOD_TICKS);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(exec->pending(), 0);
    // The entry freed is taken again; its acknowledgement state starts fresh.
    post(timer, sig::execTimerRegister, exec->pid(), FAST);
    expectSets(1);
    EXPECT_EQ(period(2), (Seq{EOT_FAST, FAST}));
}

TEST_F(TimerFixture, AnUnregistrationThatLeavesExecutorsRestartsThePeriod)
{
    const SDL_PId other = 0x7ff00001;   // never ticked: registered on the slow list
    post(timer, sig::execTimerRegister, exec->pid(), FAST);
    expectSets(1);
    post(timer, sig::execTimerRegister, other, SLOW);
    vxsimClockAdvance(3);
    post(timer, sig::execTimerRegister, exec->pid(), SLOW);
    post(timer, sig::execTimerUnregister, exec->pid(), SLOW);
    EXPECT_EQ(exec->next().code, sig::execTimerUnregistered);
    expectSets(1);
    EXPECT_EQ(period(2), (Seq{EOT_FAST, FAST})) << "five ticks from the unregistration";
}

// Each report suspends the timer's task with the text logged verbatim.
TEST_F(TimerFixture, InconsistentSignalsAreReportedVerbatim)
{
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> posts;   // id, listId from exec
        const char* text;
    } cases[] = {
        {{{sig::execTimerRegister, FAST}, {sig::execTimerRegister, FAST}}, "RtlTimer: exec register duplication"},
        {{{sig::execTimerRegister, 3000}}, "RtlTimer: exec register invalid list id"},
        {{{sig::execTimerRegister, SLOW}, {sig::execTimerUnregister, FAST}}, "RtlTimer: exec unregister exec not found"},
        {{{sig::execTimerRegister, SLOW}, {sig::execTimerAck, FAST}},
         "RtlTimer: ack signal recieved from unknown executor\\n"},
        {{{sig::execTimerRegister, FAST}, {sig::execTimerAck, 1500}}, "RtlTimer: ack signal - invalid list id"},
    };
    bool first = true;
    for (const Case& c : cases) {
        if (!first) {
            timer = xCreate(nullptr, &executionTimerSet);
            expectSets(1);
        }
        first = false;
        fwtest::LogCapture log;
        for (const auto& [id, listId] : c.posts)
            post(timer, id, exec->pid(), listId);
        EXPECT_EQ(vxsimTaskWait(xTaskOfPid(timer), 20000), 1) << c.text;
        EXPECT_EQ(log.count(c.text), 1) << c.text;
        const std::vector<std::string> lines = log.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(c.text)), lines.end()) << "the line is the text";
        while (exec->pending() > 0)
            exec->next();
    }
}

TEST_F(TimerFixture, AFullListIsReportedAsOverflow)
{
    fwtest::LogCapture log;
    for (int k = 1; k <= EXEC_TIMER_LIST_SIZE; ++k)
        post(timer, sig::execTimerRegister, static_cast<SDL_PId>(0x7ff00000 + k), SLOW);
    post(timer, sig::execTimerRegister, exec->pid(), FAST);   // the other list has room
    post(timer, sig::execTimerRegister, exec->pid(), SLOW);
    EXPECT_EQ(vxsimTaskWait(xTaskOfPid(timer), 20000), 1);
    EXPECT_EQ(log.count("RtlTimer: exec register list overflow"), 1);
    EXPECT_EQ(log.count("RtlTimer"), 1);
}

}  // namespace
