// Calibration threads under their server on the simulated board: the most urgent
// request is served first and for every thread that made it, one CVR setting serves
// every thread that wants that voltage, finished threads drop out, and resumed
// threads take turns with the shared deferral list and error mask.
#include "vertical/thread_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "../../dac/tests/vertical_board_env.h"
#include "acquisition/cal_acquire.h"
#include "taskLib.h"
#include "vertical/cal_dac.h"
#include "vertical/cvr_driver.h"
#include "vertical/spc_state.h"
#include "vertical/vert_cal_debug.h"
#include "vxsim.h"

namespace {

const auto* environment = ::testing::AddGlobalTestEnvironment(new vtest::BoardEnvironment);

// The procedure every thread of a test runs, by thread index.
std::function<void(VertMultiThread&)> procedure;

class ProcedureThread : public VertMultiThread {
public:
    explicit ProcedureThread(uint32_t index) : VertMultiThread("tCalThread%ld", index, 1u << index) {}
    void calibrate() override { procedure(*this); }
};

VertMultiThread* makeThread(uint32_t index) { return new ProcedureThread(index); }

// A server whose acquisitions put a known mean on each converter.
class TestServer : public ThreadServer {
public:
    TestServer() : ThreadServer("tTestServer", 0) {}
    void run() override {}
    int32_t acquire(VertMultiThread*) override
    {
        ++acquisitions;
        for (int i = 0; i < CAL_ATOD_COUNT; ++i)
            meanDivs[i] = acquisitions * 10 + i;
        return 0;
    }
    std::atomic<int> acquisitions{0};
};

class ThreadServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vertSPCchannelErrorMask = 0;
        vertSPCactivePhase = SPC_PHASE_IDLE;
        for (VertSPCswitch& sw : vertSPCswitches)
            sw = {0, 0};
        cvrResetState();
        vtest::logs->clear();
    }
    void TearDown() override
    {
        vertSPCactivePhase = SPC_PHASE_IDLE;
        for (VertSPCswitch& sw : vertSPCswitches)
            sw = {0, 0};
    }

    // Serves n threads in a task of its own; the caller waits with finish().
    void serve(uint32_t n)
    {
        body_ = [this, n] {
            server_ = new TestServer;
            failures_ = server_->doCalProcedureOnThreads(&makeThread, n);
            acquisitions_ = server_->acquisitions;
            delete server_;
        };
        tid_ = fwtest::spawnFunction("tServe", &body_, 128);
        ASSERT_NE(ERROR, tid_);
    }
    bool finish() { return vxsimTaskWait(tid_, 10000) == 0; }

    std::function<void()> body_;
    TASK_ID tid_ = 0;
    TestServer* server_ = nullptr;
    uint32_t failures_ = 0;
    int acquisitions_ = 0;
};

TEST_F(ThreadServerTest, ABreakIsServedBeforeMeasurementsAndOneAcquisitionServesThemAll)
{
    std::mutex lock;
    std::vector<float> measured(4, 0.0f);
    std::atomic<int> acquisitionsAtBreak{-1};
    procedure = [&](VertMultiThread& t) {
        if (t.index() == 4) {
            t.calBreak();
            return;
        }
        const float m = t.measureDivs();
        std::lock_guard<std::mutex> hold(lock);
        measured[t.index()] = m;
    };
    serve(5);
    ASSERT_TRUE(vtest::eventually([] { return vtest::logs->count("** CAL BREAK **") == 1; }));
    ASSERT_TRUE(vtest::eventually([] { return vtest::logs->count(" ..In thread 4 ..In thread Idle.") == 1; }));
    EXPECT_EQ(0, server_->acquisitions.load()) << "the break comes first";
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(0, vtest::logs->count(" ..In thread " + std::to_string(k) + " ..In")) << "listed: " << k;
    vertDbgCalResume();
    ASSERT_TRUE(finish());
    EXPECT_EQ(1, acquisitions_);
    // Thread k reads converter 1 << k of that one acquisition.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(10.0f + k, measured[k]) << k;
    EXPECT_EQ(0u, failures_);
    EXPECT_EQ(nullptr, VertCalTask::threadServer);
}

TEST_F(ThreadServerTest, EachCvrVoltageIsSetOnceForItsGroupOldestGroupFirst)
{
    vertSPCactivePhase = SPC_PHASE_PROBECAL;
    spcDbgControl(4, 0xF, 0x1);   // log CVR settings for every thread
    std::mutex lock;
    std::vector<float> delivered(4, 0.0f), again(4, 0.0f);
    procedure = [&](VertMultiThread& t) {
        const bool positive = (t.index() & 1) == 0;
        if (positive) {
            t.incrementStep(0);
            t.incrementStep(1);   // younger: served later
        }
        const float v = positive ? 1.0f : -0.5f;
        const float d = t.applyCVRVoltage(v);
        float second = 0.0f;
        if (!positive)
            second = t.applyCVRVoltage(v);   // still set: answered at once
        std::lock_guard<std::mutex> hold(lock);
        delivered[t.index()] = d;
        again[t.index()] = second;
    };
    serve(4);   // listed 4, 3, 2, 1
    ASSERT_TRUE(finish());
    std::vector<std::string> served;
    for (const std::string& line : vtest::logs->lines())
        if (line.find("to satisfy threads") != std::string::npos)
            served.push_back(line);
    ASSERT_EQ(2u, served.size());
    char expected[2][96];
    std::snprintf(expected[0], sizeof expected[0], "CVR delivers %.4fV to satisfy threads 4, 2.", delivered[1]);
    std::snprintf(expected[1], sizeof expected[1], "CVR delivers %.4fV to satisfy threads 3, 1.", delivered[0]);
    EXPECT_NE(std::string::npos, served[0].find(expected[0])) << served[0];
    EXPECT_NE(std::string::npos, served[1].find(expected[1])) << served[1];
    EXPECT_NE(std::string::npos, served[0].find("-0.5")) << "volts printed, not 0";
    EXPECT_NEAR(-0.5f, delivered[1], 0.002f);
    EXPECT_NEAR(1.0f, delivered[0], 0.002f);
    EXPECT_EQ(delivered[0], delivered[2]);
    EXPECT_EQ(delivered[1], delivered[3]);
    // The second request of -0.5 V came while -0.5 V was still set: answered at
    // once, with no setting of its own.
    EXPECT_EQ(delivered[1], again[1]);
    EXPECT_EQ(delivered[3], again[3]);
}

TEST_F(ThreadServerTest, FinishedThreadsDropOutAndTheServerEndsWithTheLast)
{
    std::atomic<int> syncs{0};
    procedure = [&](VertMultiThread& t) {
        // Thread k keeps measuring for k cycles, then finishes.
        for (uint32_t n = 0; n < t.index(); ++n) {
            t.measureDivs();
            t.sync();
            ++syncs;
        }
        if (t.index() == 2)
            t.noteCalError("thread 3 fails");
    };
    serve(4);
    ASSERT_TRUE(finish()) << "a finished thread listed again would never suspend";
    EXPECT_EQ(0 + 1 + 2 + 3, syncs.load());
    EXPECT_EQ(3, acquisitions_) << "one per cycle while anyone measures";
    EXPECT_EQ(0x4u, failures_);
}

TEST_F(ThreadServerTest, ResumedThreadsTakeTurnsWithTheSharedListAndMask)
{
    std::atomic<int> inside{0}, overlaps{0};
    procedure = [&](VertMultiThread& t) {
        for (int n = 0; n < 20; ++n) {
            if (inside.fetch_add(1) != 0)
                ++overlaps;
            t.setDac(&FineDac, 0.01f * n);
            if (n == 10)
                t.noteCalError("shared mask");
            taskDelay(1);   // hands the processor over in the middle
            inside.fetch_sub(1);
            t.sync();
        }
    };
    const int before = EventLoggerPtr->numberOfLogEntries();
    serve(4);
    ASSERT_TRUE(finish());
    EXPECT_EQ(0, overlaps.load());
    EXPECT_EQ(0xFu, vertSPCchannelErrorMask);
    EXPECT_EQ(0xFu, failures_);
    EXPECT_EQ(before + 8, EventLoggerPtr->numberOfLogEntries()) << "two entries per channel";
    EXPECT_EQ(nullptr, VertCalTask::deferList) << "the last thread's destruction committed the list";
}

}  // namespace
