// Measurement results and math autoscale on recorders of the up-data queues: what
// each queue receives, in which order, and that all of it is queued with the
// executor-interrupt signal blocked; a die signal arriving meanwhile waits.
#include <gtest/gtest.h>
#include <setjmp.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

#include "display/meas_indicators.h"
#include "mapper/up_data/up_data_sender.h"
#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/runtime/executor_die_signal.h"
#include "mathmeas/runtime/executor_interruption.h"
#include "mathmeas/runtime/math_runtime.h"
#include "platform/tasks/tests/run_in_task.h"
#include "sdt.h"
#include "taskLib.h"
#include "taskSigLib.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_slot_interface.h"

namespace {

// Recorders installed on the immediate, fast and slow up-data queues turn each queued item and
// each end of transmission into one entry of a shared list, together with the signal state at that
// moment. The tests run a mapping call in a task through publish, which clears the list first and
// hands back a copy, and then compare the entries by position. The autoscale tests add a fresh
// environment manager on top of the same recorders. The last test bypasses publish, because its
// task is left by a signal jump and needs its own jump context.
struct Sent {
    int32_t q, id, elem;
    std::vector<unsigned char> bytes;
    bool signalHeld;
};

// Guards both sent and onFirstSent. It is not recursive, so no caller may hold it while running
// code that queues items, since the recorders take it themselves.
std::mutex sentLock;
std::vector<Sent> sent;
// A one-shot hook, run by the next recorded data item on any of the queues and empty afterwards.
// An end of transmission does not trigger it.
std::function<void()> onFirstSent;
// Stands in the id field of an entry that marks an end of transmission; such an entry has element
// 0 and no bytes.
constexpr int32_t kEot = -1;

constexpr int32_t kValue = 0x007A8060, kErrorState = 0x00730054, kCount = 0x0077C060, kMean = 0x0078C060,
                  kStdDev = 0x007A0060, kMax = 0x00788060, kMin = 0x00794060, kValY = 0x01E4C05C,
                  kNumY = 0x01E44050, kValX = 0x01E4805C, kNumX = 0x01E40050;
// The first three are ids, but kDbmsFalse is a value: it is compared with the payload of the kCalc
// item.
constexpr int32_t kCalc = 0x003BC070, kScale = 0x013A4060, kPosition = 0x01DA8060, kDbmsFalse = 0x008B0004;

// Passing no new set makes the call a pure query. The mask belongs to the calling thread, so the
// answer is only meaningful when asked from the task that does the queuing.
bool usr1Held()
{
    vx_sigset_t now;
    vx_sigprocmask(VX_SIG_BLOCK, nullptr, &now);
    return vx_sigismember(&now, VX_SIGUSR1) == 1;
}

// The size check ties an item to its width, for instance 8 bytes for a double value and 4 for an
// error state. Copying the bytes out avoids reading them through a pointer of another type.
template <typename T>
T as(const Sent& s)
{
    T v{};
    EXPECT_EQ(s.bytes.size(), sizeof(T));
    std::memcpy(&v, s.bytes.data(), sizeof(T));
    return v;
}

// The callback gets no queue number, so the template parameter supplies it: each queue registers
// its own instantiation.
template <int32_t Q>
void receive(MapperUpDataReceiver*, int32_t id, int32_t elem, int32_t size, const void* data)
{
    const auto* b = static_cast<const unsigned char*>(data);
    std::function<void()> first;
    {
        std::lock_guard<std::mutex> hold(sentLock);
        sent.push_back({Q, id, elem, std::vector<unsigned char>(b, b + size), usr1Held()});
        // Taking the hook out while the lock is held empties it in the same step, so a second item
        // cannot run it again.
        first.swap(onFirstSent);
    }
    // Runs after sentLock is released. The hook may lead to a signal jump, and the code jumped to
    // takes sentLock; a jump out of the locked block would leave it held.
    if (first)
        first();
}

template <int32_t Q>
void endOfTransmission(MapperUpDataReceiver*)
{
    std::lock_guard<std::mutex> hold(sentLock);
    sent.push_back({Q, kEot, 0, {}, usr1Held()});
}

// Keeps a sender that already exists and only registers the recorders on it. The set-up runs again
// for the derived Autoscale suite, which then reuses the same queues.
template <int32_t Q>
void record()
{
    if (UpMapperQueues[Q] == nullptr)
        UpMapperQueues[Q] = new MapperUpDataSender();
    UpMapperQueues[Q]->registerReceiveData(receive<Q>);
    UpMapperQueues[Q]->registerEndOfTransmission(endOfTransmission<Q>);
}

class UpQueues : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        record<UPQ_IMMEDIATE>();
        record<UPQ_FAST>();
        record<UPQ_SLOW>();
    }
    void SetUp() override
    {
        std::lock_guard<std::mutex> hold(sentLock);
        sent.clear();
        // NaN in every cell, including the one naming the owning measurement, matches no
        // measurement. Without this, indicators left by an earlier test would add items to a slow
        // map.
        for (float& f : fMeasIndVals)
            f = NAN;
    }
    std::vector<Sent> publish(std::function<void()> fn)
    {
        {
            std::lock_guard<std::mutex> hold(sentLock);
            sent.clear();
        }
        // Starts as true so that a task that never ran its body fails the check below too. The
        // mask is read inside the task because the test thread has a mask of its own.
        bool heldAfter = true;
        EXPECT_TRUE(fwtest::runInTask([&] {
            fn();
            heldAfter = usr1Held();
        }));
        EXPECT_FALSE(heldAfter) << "the signal is unblocked again";
        std::lock_guard<std::mutex> hold(sentLock);
        for (const Sent& e : sent)
            EXPECT_TRUE(e.signalHeld) << "queued with the executor-interrupt signal blocked";
        return sent;
    }
};

// A measurement waveform as the slot manager grants it: a count, then the header.
struct Grant {
    Grant() : header(WFMDATA_SCALAR_MEAS, 1)
    {
        cells[0] = 1;
        // The cell refers to the header by address, so a Grant must stay where it was built: a
        // copy's cell would still point to the first header.
        cells[1] = xPointerToWord(&header);
    }
    WfmFacade header;
    uint32_t cells[2] = {};
};

// Each case goes through both maps, which must queue the same items and differ only in the queue.
// The element is the slot less 13, so slot 14 gives 1 and slot 21 gives 8. A value that is
// infinite, NaN or not finite when doubled becomes 9.9e37, while -4.5e300 doubles to -9e300 and
// passes unchanged. The validity is sent as it was set.
TEST_F(UpQueues, AResultGoesUpAtItsMeasurementsElementWithItsValidityAndStatisticsWhenOn)
{
    struct Case {
        uint32_t slot;
        double value;
        Qual validity;
        bool statistics;
        int32_t element;
        double published;
    } cases[] = {
        {14, HUGE_VAL, QUAL_GOOD, false, 1, 9.9e37},
        {14, 1e308, QUAL_CLIP_POSITIVE, false, 1, 9.9e37},   // twice it is not finite
        {15, -HUGE_VAL, QUAL_GOOD, false, 2, 9.9e37},
        {16, NAN, QUAL_NULL_WAVEFORM, true, 3, 9.9e37},
        {13, 0.125, QUAL_GOOD, true, 0, 0.125},
        {21, -4.5e300, QUAL_GOOD, false, 8, -4.5e300},
    };
    for (const Case& c : cases) {
        for (bool slow : {false, true}) {
            Grant g;
            g.header.setMeasurementValue(c.value);
            g.header.setMeasurementValidity(c.validity);
            g.header.setMeasurementStatisticsMode(c.statistics ? 1 : 0);
            g.header.setMeasurementStatsCount(7);
            g.header.setMeasurementStatsMean(1.5);
            g.header.setMeasurementStatsStandardDeviation(HUGE_VAL);
            g.header.setMeasurementStatsMaximum(3.0);
            g.header.setMeasurementStatsMinimum(-1.0);
            std::vector<Sent> s = publish([&] {
                if (slow)
                    mathmeasUpMapSlow(c.slot, g.cells);
                else
                    mathmeasUpMapFast(c.slot, g.cells);
            });
            const int32_t q = slow ? UPQ_SLOW : UPQ_FAST;
            // Value and error state make 2 items, and the five statistics bring them to 7. A
            // recorded end of transmission would raise the count, so this also proves that none is
            // sent.
            ASSERT_EQ(s.size(), c.statistics ? 7u : 2u) << c.slot << " " << slow << ": no end of transaction";
            for (const Sent& e : s) {
                EXPECT_EQ(e.q, q);
                EXPECT_EQ(e.elem, c.element);
            }
            EXPECT_EQ(s[0].id, kValue);
            EXPECT_EQ(as<double>(s[0]), c.published);
            EXPECT_EQ(s[1].id, kErrorState);
            EXPECT_EQ(as<int32_t>(s[1]), c.validity);
            if (c.statistics) {
                const int32_t ids[] = {kCount, kMean, kStdDev, kMax, kMin};
                const double values[] = {7.0, 1.5, HUGE_VAL, 3.0, -1.0};   // as they are
                for (int i = 0; i < 5; ++i) {
                    EXPECT_EQ(s[2 + i].id, ids[i]);
                    EXPECT_EQ(as<double>(s[2 + i]), values[i]);
                }
            }
        }
    }
}

TEST_F(UpQueues, TheSlowMapPublishesTheIndicatorsOfItsOwnMeasurementOnly)
{
    // Cells 0 to 5 hold the y values, 6 to 11 the x values, and cell 20 the element of the owning
    // measurement: 3 here, which is slot 16.
    const float y[] = {1, NAN, 2, 3, INFINITY, 4};
    const float x[] = {NAN, 0.5f, NAN, 0.25f, 0.75f, 1.0f};
    for (int i = 0; i < 6; ++i) {
        fMeasIndVals[i] = y[i];
        fMeasIndVals[6 + i] = x[i];
    }
    fMeasIndVals[20] = 3.0f;
    Grant g;
    g.header.setMeasurementValue(2.0);
    g.header.setMeasurementValidity(QUAL_GOOD);
    std::vector<Sent> s = publish([&] { mathmeasUpMapSlow(16, g.cells); });
    // After value and error state come six y values, their count at index 8, six x values and
    // their count at index 15. Non-finite cells are still sent, as 9.9e37, but not counted: each
    // axis has four finite values, so both counts are 4.
    ASSERT_EQ(s.size(), 2u + 7u + 7u);
    const float none = static_cast<float>(9.9e37);
    const float ys[] = {1, none, 2, 3, none, 4};
    const float xs[] = {none, 0.5f, none, 0.25f, 0.75f, 1.0f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(s[2 + i].id, kValY);
        EXPECT_EQ(s[2 + i].elem, i);
        EXPECT_EQ(as<float>(s[2 + i]), ys[i]) << i;
        EXPECT_EQ(s[9 + i].id, kValX);
        EXPECT_EQ(as<float>(s[9 + i]), xs[i]) << i;
    }
    EXPECT_EQ(s[8].id, kNumY);
    EXPECT_EQ(as<int16_t>(s[8]), 4);
    EXPECT_EQ(s[15].id, kNumX);
    EXPECT_EQ(as<int16_t>(s[15]), 4);

    // Another measurement's indicators, and the fast map: none queued.
    fMeasIndVals[20] = 2.0f;
    EXPECT_EQ(publish([&] { mathmeasUpMapSlow(16, g.cells); }).size(), 2u);
    fMeasIndVals[20] = 3.0f;
    EXPECT_EQ(publish([&] { mathmeasUpMapFast(16, g.cells); }).size(), 2u);
}

// ---- Math autoscale ----

class FloatMath {
public:
    explicit FloatMath(std::vector<float> values) : wfm(WFMDATA_VECTOR, 1), samples(std::move(values))
    {
        // The size comes from the member, because values has already been moved from. The waveform
        // only points into samples, so the object must not be copied and the vector must not be
        // resized while wfm is in use.
        wfm.setWaveformSizeAndOffsets(EXPLICIT_FP32, 0, static_cast<uint32_t>(samples.size()), 0, 0, 0, 0, 0);
        wfm.setExplicitDimensionScale(1.0, 0, 0);
        wfm.setExplicitDimensionOffset(0.0, 0, 0);
        wfm.setExplicitDimensionUserViewScale(1.0, 0, 0);
        wfm.setImpDimUserViewPointDensity(1, 0, 0);
        wfm.setBegOfCurveStorage(samples.data(), 0, 0);
        wfm.setAccumulatedWfmCnt(1, 0);
    }
    WfmFacade wfm;
    std::vector<float> samples;
};

class Autoscale : public UpQueues {
protected:
    void SetUp() override
    {
        UpQueues::SetUp();
        envMgr = createEnvMgr();
    }
    void TearDown() override { deleteEnvMgr(envMgr); }
    // Refers into the current manager, so the reference must not be kept across TearDown.
    MathMeas_Environment& env() { return *mathEnvMgrManager(envMgr).fetchCurrentEnvironment(); }
    MathMeasEnvMgr* envMgr = nullptr;
};

// The position is the negated centre in units of the scale: -2 to 4 has centre 1 and scale 1.0,
// giving -1, and 0 to 3 has centre 1.5 and scale 0.5, giving -3. Flat or invalid data falls back
// to scale 1.0 and position 0.
TEST_F(Autoscale, ARequestMeasuresTheTargetAndPublishesTwoTransactions)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<float> samples;
        int32_t math;
        uint16_t spectralSkip, specAutoscale;
        double scale, position;
    } cases[] = {
        {"flat", {0.25f, 0.25f, 0.25f}, 1, 0, 0, 1.0, 0.0},
        {"-2 V to +4 V", {-2.0f, 0.0f, 4.0f, 1.0f}, 2, 0, 0, 1.0, -1.0},
        {"0 to 3 V", {0.0f, 3.0f}, 4, 0, 0, 0.5, -3.0},
        {"no valid sample", {nan, nan}, 3, 0, 0, 1.0, 0.0},
        {"spectral, not autoscaled", {-2.0f, 4.0f}, 1, 1, 0, 7.0, 0.0},
        {"spectral, autoscaled", {-2.0f, 4.0f}, 1, 1, 1, 1.0, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives each case a new environment manager, so no stored scale or request carries over.
        // The fixture's own TearDown later deletes the last one.
        TearDown();
        SetUp();
        FloatMath target(c.samples);
        // A scale that no computation here yields, so a kept scale can be told from a computed
        // one: the spectral case without autoscale must still show 7.0.
        target.wfm.setExplicitDimensionUserViewScale(7.0, 0, 0);
        env().setCalculateVertScaleOffset(0x008B4004);   // DBMStrue: now
        env().setSpectralSkip(c.spectralSkip);
        env().setSpecAutoscale(c.specAutoscale);
        const uint32_t slot = static_cast<uint32_t>(slotIdFromIdAndNumber(WFM_SLOT_MATH, c.math));
        std::vector<Sent> s = publish([&] { mathmeasAutoScaleMathWaveform(slot, &target.wfm, envMgr); });
        ASSERT_EQ(s.size(), 6u);
        const int32_t index = c.math - 1;
        EXPECT_EQ(s[0].id, kCalc);
        EXPECT_EQ(as<int32_t>(s[0]), kDbmsFalse);
        EXPECT_EQ(s[1].id, kScale);
        // The first transaction clears the request and sends half the final scale; the second
        // sends the final scale and the position. For -2 V to +4 V that is 0.5, then 1.0.
        EXPECT_DOUBLE_EQ(as<double>(s[1]), c.scale * 0.5);
        EXPECT_EQ(s[2].id, kEot);
        EXPECT_EQ(s[3].id, kScale);
        EXPECT_DOUBLE_EQ(as<double>(s[3]), c.scale);
        EXPECT_EQ(s[4].id, kPosition);
        EXPECT_DOUBLE_EQ(as<double>(s[4]), c.position);
        EXPECT_EQ(s[5].id, kEot);
        // Entries 2 and 5 are the ends of transmission, whose element is recorded as 0 and not as
        // the math's index.
        for (int i : {0, 1, 3, 4}) {
            EXPECT_EQ(s[i].q, UPQ_IMMEDIATE);
            EXPECT_EQ(s[i].elem, index);
        }
        EXPECT_DOUBLE_EQ(target.wfm.getExplicitDimensionUserViewScale(0, 0), c.scale);
        EXPECT_DOUBLE_EQ(target.wfm.getExplicitDimensionUserViewOffset(0, 0), c.position);
        EXPECT_DOUBLE_EQ(env().getMathScale(), c.scale);
        EXPECT_DOUBLE_EQ(env().getMathPosition(), c.position);
        // The request is used up, so the next call reapplies the stored values instead of
        // measuring again.
        EXPECT_EQ(env().getCalculateVertScaleOffset(), 0u);
    }
}

// The steps build on each other through one environment: a request without data stays pending, the
// same request is served once the count is nonzero, and its result is what the call without a
// request reapplies. Setting the scale to 9.0 before a call shows whether that call wrote to the
// waveform.
TEST_F(Autoscale, WithoutARequestOrDataTheStoredScaleIsReappliedAndOtherSlotsAreLeftAlone)
{
    FloatMath target({-2.0f, 4.0f});
    target.wfm.setAccumulatedWfmCnt(0, 0);
    env().setMathScale(3.0);
    env().setMathPosition(0.5);
    env().setCalculateVertScaleOffset(1);   // once the target holds data
    const uint32_t math1 = static_cast<uint32_t>(slotIdFromIdAndNumber(WFM_SLOT_MATH, 1));
    EXPECT_TRUE(publish([&] { mathmeasAutoScaleMathWaveform(math1, &target.wfm, envMgr); }).empty());
    EXPECT_EQ(target.wfm.getExplicitDimensionUserViewScale(0, 0), 3.0);
    EXPECT_EQ(target.wfm.getExplicitDimensionUserViewOffset(0, 0), 0.5);
    EXPECT_EQ(env().getCalculateVertScaleOffset(), 1u) << "still requested";

    target.wfm.setAccumulatedWfmCnt(1, 0);
    EXPECT_EQ(publish([&] { mathmeasAutoScaleMathWaveform(math1, &target.wfm, envMgr); }).size(), 6u);
    EXPECT_EQ(target.wfm.getExplicitDimensionUserViewScale(0, 0), 1.0);
    EXPECT_EQ(target.wfm.getExplicitDimensionUserViewOffset(0, 0), -1.0);

    // No request: the stored (now computed) values again.
    target.wfm.setExplicitDimensionUserViewScale(9.0, 0, 0);
    EXPECT_TRUE(publish([&] { mathmeasAutoScaleMathWaveform(math1, &target.wfm, envMgr); }).empty());
    EXPECT_EQ(target.wfm.getExplicitDimensionUserViewScale(0, 0), 1.0);

    // A channel slot: nothing at all.
    env().setCalculateVertScaleOffset(0x008B4004);
    target.wfm.setExplicitDimensionUserViewScale(9.0, 0, 0);
    const uint32_t ch1 = static_cast<uint32_t>(slotIdFromIdAndNumber(WFM_SLOT_CH, 1));
    EXPECT_TRUE(publish([&] { mathmeasAutoScaleMathWaveform(ch1, &target.wfm, envMgr); }).empty());
    EXPECT_EQ(target.wfm.getExplicitDimensionUserViewScale(0, 0), 9.0);
    EXPECT_EQ(env().getCalculateVertScaleOffset(), 0x008B4004u);
}

// A die signal sent while the queue's lock is held jumps only after the unlock,
// with the whole sequence queued and the queue free again.
TEST_F(Autoscale, ADieSignalInsideALockedSequenceArrivesAfterTheUnlock)
{
    FloatMath target({-2.0f, 4.0f});
    Grant g;
    g.header.setMeasurementValue(1.0);
    g.header.setMeasurementValidity(QUAL_GOOD);
    const uint32_t math1 = static_cast<uint32_t>(slotIdFromIdAndNumber(WFM_SLOT_MATH, 1));
    struct Case {
        const char* what;
        std::function<void()> fn;
        // Ends of transmission count as items, so autoscale is expected to record 6 and the up-map
        // 2.
        size_t items;
        int32_t q;
    } cases[] = {
        {"autoscale", [&] { mathmeasAutoScaleMathWaveform(math1, &target.wfm, envMgr); }, 6, UPQ_IMMEDIATE},
        {"fast up-map", [&] { mathmeasUpMapFast(14, g.cells); }, 2, UPQ_FAST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env().setCalculateVertScaleOffset(0x008B4004);
        {
            std::lock_guard<std::mutex> hold(sentLock);
            sent.clear();
        }
        std::atomic<int> jumps{0};
        std::atomic<size_t> sentAtJump{0};
        EXPECT_TRUE(fwtest::runInTask([&] {
            auto* context = static_cast<sigjmp_buf*>(executorSetupForInterruption());
            // Returns 0 when the context is saved and nonzero when the die signal jumps back here.
            // The second argument saves the signal mask too, so the jump restores it.
            if (sigsetjmp(*context, 1) != 0) {
                ++jumps;
                std::lock_guard<std::mutex> hold(sentLock);
                sentAtJump = sent.size();
                return;
            }
            const int self = taskIdSelf();
            {
                // The lock is confined to this block, because the recorders take it during c.fn()
                // on the same thread. The hook is armed only after the context is filled, as the
                // signal needs somewhere to jump to.
                std::lock_guard<std::mutex> hold(sentLock);
                onFirstSent = [self] { executorSendVxWorksDieSignal(self); };
            }
            c.fn();
            deleteExecutorSetjmpTableEntries();
        }));
        EXPECT_EQ(jumps.load(), 1);
        // The signal is sent from within the first item, so an immediate jump would have recorded
        // only 1 here.
        EXPECT_EQ(sentAtJump.load(), c.items) << "the signal waited for the whole sequence";
        // Another task takes the lock and gives it back, which it could not do if the jump had
        // left the queue locked.
        EXPECT_TRUE(fwtest::runInTask([&] {
            upQueueLock(c.q);
            upQueueUnlock(c.q);
        })) << "the queue is free";
    }
}

}  // namespace
