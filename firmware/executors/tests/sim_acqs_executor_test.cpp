// The simulated acquisitions executor against the real slot manager, on the test
// clock: the test stands in for its net manager (it sends the batches and "die" and
// provides the route of executorBorn, updated and stopped), sets the acquisition
// block's transaction id and moves the clock tick by tick; a reading executor takes
// slot 1.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "kept_for_good.h"
#include "acq_slot_reader.h"
#include "acquisition/acq_engine.h"
#include "exec_test_support.h"
#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_control.h"
#include "executors/acquisition/sim_acqs_executor.h"
#include "hw_db_fixture.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/cpp_net_mgr.h"
#include "platform/hw/vert_position.h"
#include "platform/test_signal/test_signal.h"
#include "platform/wfm_mem.h"
#include "vxsim.h"
#include "waveform/wfm_access.h"

using acqtest::eventually;
using acqtest::Grant;
using exectest::Collector;
using exectest::sendFromEnv;

namespace {

constexpr int32_t kAcqStateId = 0x200000;
constexpr int32_t kUserUnitsId = 0x200002;
constexpr int32_t kVertPositionId = 0x400000;

// Where the executor's reports to its net manager arrive: a process of the test's
// own on the executor's "M1" route, passing each on to a collector.
struct RouteVars {
    SDL_PId collector;
};
void routeStart(xPrsNode* self, xSignalNode s)
{
    std::memcpy(&xVars<RouteVars>(self), xStartParams(s), sizeof(RouteVars));
    xNextState(self, "Idle");
}
void routePass(xPrsNode* self, xSignalNode s) { exectest::report(self, xVars<RouteVars>(self).collector, s->id, 0); }
xProcessType routeType("simAcqRouteTest", nullptr, sizeof(RouteVars));
const xInstanceSet routeSet("aSimAcqRouteTest", &routeType);
const bool declared = [] {
    routeType.start(routeStart);
    routeType.state("Idle")
        .input(sig::executorBorn, routePass)
        .input(sig::updated, routePass)
        .input(sig::stopped, routePass);
    // No "aAcqNetMgr" runs here: the route finds the test's process instead.
    xConnect(&aSimAcqExecutorSet, "M1", &routeSet, {sig::executorBorn, sig::updated, sig::stopped});
    return true;
}();

// What a granted waveform of slot 1 carries.
struct Look {
    double vertPosition = 0;
    double mean = 0;   // of the samples
    double horizScale = 0;
};

class SimAcqsExecutorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        hwtest::startDatabase(4 << 20);
        wfmMemInit(0);
        ASSERT_NE(wfmMemInitialized, 0);
        fwtest::keepForGood(new exectest::Environment());   // its tasks run on for the whole program
        ASSERT_EQ(slotMgrStart(), OK);
        // The block's consumer functions (none here) run as after the start-up.
        TheAcqConsFuncDataDispatcher.optimize();
        vxsimClockManual(true);
        collector = new Collector();
        const RouteVars route{collector->pid()};
        xCreate(nullptr, &routeSet, &route, sizeof route);
    }

    // Creates the executor and takes its reports of birth and of the set-up.
    void create()
    {
        setsDue = xTimerSetsTaken() + 1;   // the pacing of the set-up
        executor = xCreate(nullptr, &aSimAcqExecutorSet);
        EXPECT_EQ(collector->next().code, sig::executorBorn);
        EXPECT_EQ(collector->next().code, sig::updated);
    }

    // One tick once the timer service has taken every pacing the executor set so far
    // (the set-up's, one per acquisition, one per batch): a clock moved before the
    // latest one is taken would leave that one due a tick later, never reached.
    void tick()
    {
        ASSERT_TRUE(eventually([this] { return xTimerSetsTaken() >= setsDue; })) << "pacing timer not set";
        vxsimClockAdvance(1);
        ++setsDue;   // the acquisition restarts the pacing
    }

    // The next waveform newer than the last read one.
    bool next(Grant* g, Look* look = nullptr, int timeoutMs = 20000)
    {
        const bool got = acqtest::theSlotReader().read({1}, last, g, timeoutMs, [look](WfmFacade* w) {
            if (!look)
                return;
            look->vertPosition = wfmGetVerticalPosition(w);
            look->horizScale = w->getImplicitDimensionUserViewScale(0, 0);
            auto* start = static_cast<int16_t*>(wfmGetCurveBufferStartPtr(w));
            auto* end = static_cast<int16_t*>(wfmGetCurveBufferEndPtr(w));
            double sum = 0;
            for (int16_t* p = start; p < end; ++p)
                sum += *p;
            look->mean = end > start ? sum / static_cast<double>(end - start) : 0;
        });
        if (got)
            last = g->stamp;
        return got;
    }

    // A batch of the ids, as the net manager hands it over; waits for updated.
    void batch(std::initializer_list<int32_t> ids)
    {
        std::vector<int32_t> words{static_cast<int32_t>(ids.size())};
        words.insert(words.end(), ids.begin(), ids.end());
        sendBatch(words);
        ++setsDue;   // the batch restarts the pacing
        EXPECT_EQ(collector->next().code, sig::updated);
    }
    void sendBatch(const std::vector<int32_t>& words)
    {
        unsigned char buf[SDT_MAX_RECORD] = {};
        auto* s = reinterpret_cast<xSignalNode>(buf);
        s->id = sig::updateSettings;
        s->receiver = executor;
        int k = 5;
        for (int32_t w : words)
            xPutWord(s, k++, w);
        ASSERT_EQ(xSendWaiting(executor, buf, SDT_HEADER_BYTES + RtlDataIdChangedType::kBytes), OK);
    }

    static Collector* collector;
    SDL_PId executor = SDL_NULL;
    uint32_t setsDue = 0;
    TimestampStructType last{};
};
Collector* SimAcqsExecutorTest::collector = nullptr;

TEST_F(SimAcqsExecutorTest, OneWaveformPerTickCountedFromTwoAndStampedWithTheTransactionOfItsRequest)
{
    TheAcqRtlDataList.updateTransactionId(0x500);
    ASSERT_FALSE(acqWfmHeaderTemplatesExist());
    create();
    ASSERT_TRUE(acqWfmHeaderTemplatesExist()) << "made by the executor when missing";
    EXPECT_EQ(activeChannelList[0], ACQ_CHANNEL_ON);
    EXPECT_EQ(activeChannelList[1], ACQ_CHANNEL_OFF);
    Grant g;
    EXPECT_FALSE(next(&g, nullptr, 300)) << "nothing before the first tick";

    struct Step {
        uint64_t transaction;
        uint64_t count;
    };
    for (const Step& step : {Step{0x500, 2}, Step{0x501, 3}, Step{0x501, 4}, Step{0x7777, 5}}) {
        SCOPED_TRACE(step.count);
        TheAcqRtlDataList.updateTransactionId(step.transaction);
        tick();
        ASSERT_TRUE(next(&g));
        EXPECT_EQ(g.counters[0], step.count);
        EXPECT_EQ(g.transactionIds[0], step.transaction);
        EXPECT_EQ(g.stamp.acquisitionCounter, step.count);
        WfmFacade* tmpl = acqLocalWfmHeader[0].header;
        EXPECT_EQ(tmpl->acquisitionCounter(), step.count) << "the channel 1 template is stamped too";
        EXPECT_EQ(tmpl->transactionId(), step.transaction);
        EXPECT_FALSE(next(&g, nullptr, 200)) << "one waveform per tick";
    }
}

TEST_F(SimAcqsExecutorTest, SamplesAreTheTestSignalOffsetByThePositionTheGrantedWaveformCarries)
{
    create();
    // Before the first grant there is no waveform to take a position: skipped.
    chanPositions[0].position = 1.0f;   // 50 in 1/50 division
    batch({kVertPositionId});
    Grant g;
    Look plain, offset;
    tick();
    ASSERT_TRUE(next(&g, &plain));
    EXPECT_EQ(plain.vertPosition, 0.0);
    batch({kVertPositionId});
    tick();
    ASSERT_TRUE(next(&g, &offset));
    EXPECT_EQ(offset.vertPosition, 50.0);
    // Each sample (signal + noise + offset) << 8: the offset moves the mean by 50 << 8.
    EXPECT_NEAR(offset.mean - plain.mean, 50.0 * 256 * simDebugMag, 1500.0);
}

TEST_F(SimAcqsExecutorTest, OnlyABatchWithTheAcquisitionStateMakesSlotOneAnewAndEveryBatchRestartsThePacing)
{
    create();
    chanPositions[0].position = 1.0f;
    Grant g;
    Look look;
    tick();
    ASSERT_TRUE(next(&g));
    batch({kVertPositionId});   // the slot's buffer now carries 50

    struct Case {
        int32_t id;
        double positionAfter;   // a new slot's buffer starts from the template's 0
    };
    for (const Case& c : {Case{kUserUnitsId, 50.0}, Case{kAcqStateId, 0.0}}) {
        SCOPED_TRACE(c.id);
        const uint32_t sets = xTimerSetsTaken();
        batch({c.id});
        EXPECT_TRUE(eventually([sets] { return xTimerSetsTaken() > sets; })) << "pacing restarted";
        tick();
        ASSERT_TRUE(next(&g, &look));
        EXPECT_EQ(look.vertPosition, c.positionAfter);
    }
}

TEST_F(SimAcqsExecutorTest, AStopAndABatchArrivingWhileSlotOneIsMadeAnewAreServedAfterwards)
{
    create();
    tick();
    Grant g;
    // The reader keeps its grant: the deletion of slot 1 waits for it.
    ASSERT_TRUE(acqtest::theSlotReader().read({1}, TimestampStructType{}, &g, 20000, {}, true));
    sendBatch({1, kAcqStateId});
    sendBatch({1, kUserUnitsId});
    sendFromEnv(executor, sig::die);
    EXPECT_EQ(collector->next(300).code, -1) << "the remake waits for the reader";
    acqtest::theSlotReader().release();
    EXPECT_EQ(collector->next().code, sig::updated);
    EXPECT_EQ(collector->next().code, sig::updated) << "the batch that came meanwhile";
    EXPECT_EQ(collector->next().code, sig::stopped) << "the stop that came meanwhile";
    EXPECT_TRUE(eventually([] { return aSimAcqExecutorSet.liveCount() == 0; }));
}

TEST_F(SimAcqsExecutorTest, TemplatesMadeBeforeAreUsedAsTheyAre)
{
    acqCreateDefaultWfmHeaderTemplates();   // as the acquisition net manager's start-up does
    acqLocalWfmHeader[0].header->setImplicitDimensionUserViewScale(4e-3, 0, 0);
    WfmFacade* made = acqLocalWfmHeader[0].header;
    create();
    EXPECT_EQ(acqLocalWfmHeader[0].header, made);
    Grant g;
    Look look;
    tick();
    ASSERT_TRUE(next(&g, &look));
    EXPECT_DOUBLE_EQ(look.horizScale, 4e-3) << "slot 1 made from the template there was";
}

}  // namespace
