// Queued and synchronous log messages.
#include "platform/sys_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "logLib.h"
#include "run_in_task.h"
#include "tickLib.h"
#include "vxsim.h"

namespace {

class SysLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        semInitForQueueCheckLogMsg();
        logMsgTickPrint = 0;
    }
    void TearDown() override
    {
        logMsgTickPrint = 0;
        vxsimLogPause(false);
        vxsimLogSetCapacity(50);
    }
    fwtest::LogCapture log;
};

struct SyncCase {
    int tickPrint;
    const char* format;
    _Vx_usr_arg_t args[5];
    const char* expected;   // regular expression for the printed message
};

// The flag takes the place of the appended "%n", so with two conversions it is
// the third argument and the caller's third moves to the fourth place.
const SyncCase kSyncCases[] = {
    {0, "plain\n", {}, ">> plain\n"},
    {0, "%d %d\n", {5, 7, 9}, ">> 5 7\n"},
    {0, "%d,%d,%d,%d,%d|", {1, 2, 3, 4, 5}, ">> 1,2,3,4,5\\|"},
    {0, "50%%", {}, ">> 50%"},
    {0, "", {}, ">> "},
    {1, "x=%d\n", {4}, "'[0-9]+ >> x=4\n"},
};

TEST_F(SysLogTest, SyncMessagePrintsWithPrefixAndPassesTheFlagInItsPlace)
{
    for (const SyncCase& c : kSyncCases) {
        SCOPED_TRACE(c.format);
        log.clear();
        logMsgTickPrint = c.tickPrint;
        int result = 0;
        ASSERT_TRUE(fwtest::runInTask([&] {
            result = SYS_syncLogMsg(c.format, c.args[0], c.args[1], c.args[2], c.args[3],
                                    c.args[4]);
        }));
        EXPECT_NE(ERROR, result);
        auto lines = log.lines();
        ASSERT_EQ(1u, lines.size());
        EXPECT_TRUE(std::regex_match(lines[0], std::regex(c.expected))) << lines[0];
    }
}

TEST_F(SysLogTest, SyncMessageReturnsOnlyAfterThePrint)
{
    vxsimLogPause(true);
    std::function<void()> call = [] { SYS_syncLogMsg("held %d\n", 1); };
    TASK_ID tid = fwtest::spawnFunction("tSync", &call);
    EXPECT_EQ(-1, vxsimTaskWait(tid, 300)) << "returned before the log task printed";
    vxsimLogPause(false);
    EXPECT_EQ(0, vxsimTaskWait(tid, 3000));
    auto lines = log.lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(">> held 1\n", lines[0]);
}

// A call with a floating-point argument takes the typed path; in a synchronous
// message the flag still takes the place of the appended "%n".
TEST_F(SysLogTest, FloatingPointArgumentsPrintTheirValue)
{
    logMsgTickPrint = 0;
    ASSERT_NE(ERROR, SYS_logMsg("%f\n", 2.5));
    ASSERT_NE(ERROR, SYS_logMsg("ch %d: %g %s %.1e\n", 3, 0.25f, "ok", 1500.0));
    ASSERT_TRUE(fwtest::runInTask([] { SYS_syncLogMsg("%d %f %d\n", 1, 2.5, 3); }));
    logMsgTickPrint = 1;
    ASSERT_NE(ERROR, SYS_logMsg("tick %f\n", 2.5));
    auto lines = log.lines();
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("2.500000\n", lines[0]);
    EXPECT_EQ("ch 3: 0.25 ok 1.5e+03\n", lines[1]);
    EXPECT_EQ(">> 1 2.500000 3\n", lines[2]);
    EXPECT_TRUE(std::regex_match(lines[3], std::regex("'[0-9]+ tick 2\\.500000\n"))) << lines[3];
}

// The count behind the appended "%n" is stored only once the line is out, so the
// call never returns before its line. A log device that is now and then slower than
// a clock tick shows a count stored too early: the caller's next poll would see it.
TEST_F(SysLogTest, SyncMessageIsOutWhenTheCallReturnsEveryTime)
{
    constexpr int kCalls = 2000;
    // Each call polls its flag once a tick: ticks about fifteen times the board's rate
    // (the slow line still outlasts many) keep 2000 calls from waiting half a minute.
    struct FastClock {
        std::atomic<bool> ticking{true};
        std::thread pacer;
        FastClock()
        {
            vxsimClockManual(true);
            pacer = std::thread([this] {
                while (ticking) {
                    vxsimClockAdvance(1);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
        }
        ~FastClock()
        {
            ticking = false;
            pacer.join();
            vxsimClockManual(false);
        }
    };
    auto clock = std::make_unique<FastClock>();
    std::mutex lock;
    std::vector<std::string> seen;
    vxsimLogSetCapture([&](const std::string& line) {
        if (line.find("|slow") != std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        std::lock_guard<std::mutex> hold(lock);
        seen.push_back(line);
    });
    int early = 0, firstEarly = -1;
    ASSERT_TRUE(fwtest::runInTask(
        [&] {
            for (int k = 0; k < kCalls; ++k) {
                SYS_syncLogMsg(k % 100 == 1 ? "line %d|slow\n" : "line %d\n", k);
                std::string mine = "line " + std::to_string(k);
                std::lock_guard<std::mutex> hold(lock);
                if (seen.empty() || seen.back().rfind(">> " + mine, 0) != 0) {
                    if (firstEarly < 0)
                        firstEarly = k;
                    ++early;
                }
            }
        },
        300000));
    clock.reset();
    vxsimLogFlush();
    vxsimLogSetCapture(nullptr);
    EXPECT_EQ(0, early) << "first returned early: call " << firstEarly;
    EXPECT_EQ(static_cast<size_t>(kCalls), seen.size());
}

// A lone "%" at the end pairs with the appended "%n", so the flag would never be
// set: the call fails an assertion instead of waiting for ever.
TEST_F(SysLogTest, FormatEndingInALonePercentIsReportedAndAsserts)
{
    for (const char* format : {"50%", "%d done 100%"}) {
        SCOPED_TRACE(format);
        log.clear();
        std::function<void()> call = [format] { SYS_syncLogMsg(format, 1); };
        ::testing::internal::CaptureStdout();
        TASK_ID tid = fwtest::spawnFunction("tCorrupt", &call);
        int state = vxsimTaskWait(tid, 3000);
        std::string out = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(1, state) << "task not suspended";
        EXPECT_NE(std::string::npos, out.find("Format string for SYS_syncLogMsg is corrupted!!!\n"))
            << out;
        auto lines = log.lines();
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(0u, lines[0].find("Assertion failed: ")) << lines[0];
        taskDelete(tid);
    }
}

void scribbleStack()
{
    volatile char junk[16384];
    for (size_t k = 0; k < sizeof junk; ++k)
        junk[k] = 'X';
}

// The log task reads formats only when it prints; with the tick prefix the
// format is composed by SYS_logMsg and must outlive the call.
TEST_F(SysLogTest, TickPrefixedFormatsOutliveTheCall)
{
    constexpr int kMessages = 40;
    std::vector<std::string> formats;
    for (int k = 0; k < kMessages; ++k)
        formats.push_back("message " + std::to_string(k) + " arg %d\n");

    logMsgTickPrint = 1;
    vxsimLogPause(true);
    ULONG firstTick = tickGet();
    for (int k = 0; k < kMessages; ++k)
        ASSERT_NE(ERROR, SYS_logMsg(formats[k].c_str(), 100 + k));
    ULONG lastTick = tickGet();
    scribbleStack();
    vxsimLogPause(false);

    auto lines = log.lines();
    ASSERT_EQ(static_cast<size_t>(kMessages), lines.size());
    const std::regex shape("'([0-9]+) message ([0-9]+) arg ([0-9]+)\n");
    for (int k = 0; k < kMessages; ++k) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[k], m, shape)) << lines[k];
        unsigned long tick = std::stoul(m[1]);
        EXPECT_GE(tick, firstTick);
        EXPECT_LE(tick, lastTick);
        EXPECT_EQ(std::to_string(k), m[2].str());
        EXPECT_EQ(std::to_string(100 + k), m[3].str());
    }
}

TEST_F(SysLogTest, FullQueueIsRetriedWithAWarningUntilAccepted)
{
    vxsimLogSetCapacity(2);
    vxsimLogPause(true);
    ASSERT_NE(ERROR, logMsg("fill 1\n"));
    ASSERT_NE(ERROR, logMsg("fill 2\n"));
    ASSERT_EQ(ERROR, logMsg("refused\n"));

    int result = ERROR;
    std::function<void()> call = [&] { result = SYS_queueCheckLogMsg("queued %d\n", 42, 0, 0, 0, 0, 0); };
    TASK_ID tid = fwtest::spawnFunction("tQueue", &call);
    EXPECT_EQ(-1, vxsimTaskWait(tid, 200)) << "gave up on a full queue";
    vxsimLogPause(false);
    ASSERT_EQ(0, vxsimTaskWait(tid, 3000));
    EXPECT_NE(ERROR, result);

    auto lines = log.lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ("fill 1\n", lines[0]);
    EXPECT_EQ("fill 2\n", lines[1]);
    EXPECT_EQ("queued 42\n", lines.back());
    EXPECT_EQ("***WARNING *** LOG MESSAGE FAILURE - Resyncing task\n", lines[lines.size() - 2]);
    for (size_t k = 2; k + 1 < lines.size(); ++k)
        EXPECT_EQ("***WARNING *** LOG MESSAGE FAILURE - Resyncing task\n", lines[k]);
}

}  // namespace
