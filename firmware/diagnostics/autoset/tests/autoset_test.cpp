// The autoset task against a model of four channels: a digitizer of ±32767 codes at
// 6400 codes a division around the channel's offset, scales clamped to 1 mV-10 V a
// division, probes with an offset range, a trigger period. Requests take effect when
// their batch is waited for, as the immediate queue applies them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "acquisition/cal_acquire.h"
#include "diagnostics/autoset.h"
#include "diagnostics/autoset_changes.h"
#include "diagnostics/autoset_opc_mask.h"
#include "diagnostics/mask_autoset_params.h"
#include "masks/mask_autoset_flags.h"
#include "masks/mask_selection.h"
#include "posixLib.h"
#include "taskLib.h"

using namespace maskAutosetIds;

namespace {

constexpr uint32_t horzCmdr_mainDTPos = 0x009D0060;
constexpr uint32_t horzCmdr_mainTimePerDiv = 0x009EC07C;
constexpr uint32_t trigMgr_delayedState = 0x01370070;
constexpr uint32_t trigMgr_delayedTriggerLevel = 0x00D6005C;

struct Sent {
    uint32_t id;
    int32_t element;
    double value;
};

struct Channel {
    double low = -1.0, high = 1.0;   // the signal, absolute volts
    double scale = 0.1, offset = 0.0;
    bool offsettable = true;
    float minOffset = -10.0f, maxOffset = 10.0f;
};

struct Model {
    Channel ch[4];
    double period = 1e-3;
    int failAcquisitions = 0;   // this many acquisitions fail (-1: all)
    int acquisitions = 0;
    uint32_t oneAutofit = OFF;
    int autofitClearsAfterTicks = -1;   // the display clears the wait after so many ticks
    double clock = 0.0;
    int maskCalls = 0;
    int32_t maskChannel = -1;
    uint32_t maskOffsettable = 0;
    int probesHeld = 0;            // the probe characteristics' holds now
    int tasksMade = 0;             // Autoset objects constructed (each holds the probes once)
    std::string batchTask;         // the task that closed the last batch, and its priority
    int batchPriority = -1;
    int probeReadsUnheld = 0;      // probe limits read without holding them
    std::vector<Sent> pending;
    std::vector<std::vector<Sent>> batches;   // as applied, in order
    std::vector<float> gainRequests[4];

    void apply(const Sent& s)
    {
        if (s.id == signalPathMgr_gainReq) {
            ch[s.element].scale = std::clamp(s.value, 0.001, 10.0);
            gainRequests[s.element].push_back(static_cast<float>(s.value));
        } else if (s.id == signalPathMgr_offsetReq) {
            ch[s.element].offset = s.value;
        }
    }
    void flush()
    {
        for (const Sent& s : pending)
            apply(s);
        batches.push_back(pending);
        pending.clear();
    }
    const Sent* lastSent(uint32_t id) const
    {
        for (auto b = batches.rbegin(); b != batches.rend(); ++b)
            for (auto s = b->rbegin(); s != b->rend(); ++s)
                if (s->id == id)
                    return &*s;
        return nullptr;
    }
};
Model* model = nullptr;

AutosetPort modelPort()
{
    AutosetPort p{};
    p.openBatch = [] {};
    p.sendLong = [](uint32_t id, int32_t v) { model->pending.push_back({id, -1, static_cast<double>(v)}); };
    p.sendFloat = [](uint32_t id, float v) { model->pending.push_back({id, -1, v}); };
    p.sendFloatAt = [](uint32_t id, int32_t el, float v) { model->pending.push_back({id, el, v}); };
    p.sendDouble = [](uint32_t id, double v) { model->pending.push_back({id, -1, v}); };
    p.closeBatch = [] {
        const char* name = taskName(0);
        model->batchTask = name != nullptr ? name : "";
        // The task's own priority, on the POSIX scale the task base sets.
        vx_sched_param param{-1};
        vx_sched_getparam(taskIdSelf(), &param);
        model->batchPriority = param.sched_priority;
        model->flush();
    };
    p.waitApplied = [] { model->flush(); };
    p.peakToPeak = [](int32_t n, float* mn, float* mx) -> int32_t {
        ++model->acquisitions;
        if (model->failAcquisitions != 0) {
            if (model->failAcquisitions > 0)
                --model->failAcquisitions;
            return CAL_PKPK_NO_ACQ;
        }
        const Channel& c = model->ch[n];
        const auto code = [&](double v) { return std::clamp(std::round((v - c.offset) / c.scale * 6400.0), -32767.0, 32766.0); };
        const double lo = code(c.low), hi = code(c.high);
        *mn = static_cast<float>(lo * c.scale / 6400.0 + c.offset);
        *mx = static_cast<float>(hi * c.scale / 6400.0 + c.offset);
        return (lo <= -32767 ? CAL_PKPK_UNDER : 0) | (hi >= 32766 ? CAL_PKPK_OVER : 0);
    };
    p.codeScale = [](int32_t n) { return model->ch[n].scale / 6400.0; };
    p.channelOffset = [](int32_t n) { return model->ch[n].offset; };
    p.measurePeriod = [](uint32_t) { return model->period; };
    p.engineIdle = [] { return true; };
    p.delayTicks = [](int32_t ticks) {
        model->clock += ticks / 60.0;
        if (model->autofitClearsAfterTicks >= 0 && (model->autofitClearsAfterTicks -= ticks) <= 0)
            waitingForAutofitOnce = 0;
    };
    p.checkPointEnum = [](uint32_t id) { return id == maskAutoset_oneAutofit ? model->oneAutofit : 0u; };
    p.holdProbes = [] {
        ++model->tasksMade;
        ++model->probesHeld;
        return true;
    };
    p.releaseProbes = [] { --model->probesHeld; };
    p.offsettable = [](int32_t n) {
        model->probeReadsUnheld += model->probesHeld == 0;
        return model->ch[n].offsettable;
    };
    p.minProbeOffset = [](int32_t n) {
        model->probeReadsUnheld += model->probesHeld == 0;
        return model->ch[n].minOffset;
    };
    p.maxProbeOffset = [](int32_t n) {
        model->probeReadsUnheld += model->probesHeld == 0;
        return model->ch[n].maxOffset;
    };
    p.maskTimingField = [](int32_t) -> uint8_t { return 1; };
    p.maskAutoset = [](int32_t n, uint32_t offsettable, const float*, const float*) {
        ++model->maskCalls;
        model->maskChannel = n;
        model->maskOffsettable = offsettable;
    };
    p.seconds = [] { return model->clock; };
    return p;
}

AutosetRequest requestFor(std::initializer_list<int32_t> on, uint8_t trigger)
{
    AutosetRequest r{};
    for (int32_t n : on) {
        r.channelMask = static_cast<uint16_t>(r.channelMask | 1u << n);
        ++r.channelCount;
    }
    r.trigChannel = trigger;
    return r;
}

class AutosetRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = &m;
        autosetPort = modelPort();
        doing_mask_autoset = 0;
        waitingForAutofitOnce = 0;
        maskAutoset_ignore_AcqOPC = 0;
        fresh();
    }
    void fresh()
    {
        m = Model{};
        for (Channel& c : m.ch)
            c.scale = 10.0;   // where the settings half leaves them
    }
    void TearDown() override
    {
        autosetPort = autosetBoardPort();
        doing_mask_autoset = 0;
        model = nullptr;
    }
    void run(const AutosetRequest& r)
    {
        {
            Autoset task(r);
            EXPECT_TRUE(Autoset::isRunning.load());
            task.run();
        }
        EXPECT_FALSE(Autoset::isRunning.load());
        // The run ends unlocked and done in one batch, whatever it did before;
        // only the mask autofit's end may follow.
        auto has = [](const std::vector<Sent>& b, uint32_t id, double v) {
            return std::any_of(b.begin(), b.end(), [&](const Sent& s) { return s.id == id && s.value == v; });
        };
        size_t done = m.batches.size();
        for (size_t k = 0; k < m.batches.size(); ++k)
            if (has(m.batches[k], autosetMgr_autosetInProgress, static_cast<double>(AUTOSETrtlDone)))
                done = k;
        ASSERT_LT(done, m.batches.size()) << "never reported done";
        EXPECT_TRUE(has(m.batches[done], acqMgr_lockAcquisitions, static_cast<double>(DBMSfalse)));
        EXPECT_TRUE(done + 1 == m.batches.size() ||
                    (done + 2 == m.batches.size() && m.batches.back().at(0).id == meta_inProgress));
        EXPECT_TRUE(m.pending.empty()) << "a batch was left open";
        EXPECT_EQ(m.probeReadsUnheld, 0) << "probe limits read while the monitor may change them";
        EXPECT_EQ(m.probesHeld, 0) << "the probe characteristics stay held";
    }
    Model m;
};

TEST(AutosetGain, TheNextHighest125ScaleIsTheSmallestNotBelow)
{
    const struct {
        float in, out;
    } cases[] = {{0.25f, 0.5f}, {0.5f, 0.5f}, {0.51f, 1.0f}, {1.0f, 1.0f}, {1.2f, 2.0f}, {3.0f, 5.0f},
                 {7.0f, 10.0f}, {0.0012f, 0.002f}, {0.5005f, 0.5f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Autoset::nextHighest125Gain(c.in), c.out) << c.in;
}

TEST_F(AutosetRun, OneChannelOfOneVoltPeakGoesFromTenToOneToHalfAVoltADivision)
{
    m.ch[0].low = -1.0;
    m.ch[0].high = 1.0;
    run(requestFor({0}, 0));
    ASSERT_GE(m.gainRequests[0].size(), 3u);
    EXPECT_EQ(m.gainRequests[0][0], 9e20f) << "the largest scale first";
    EXPECT_FLOAT_EQ(m.gainRequests[0][1], 1.0f) << "at most ten times finer";
    EXPECT_FLOAT_EQ(m.gainRequests[0][2], 0.5f);
    EXPECT_DOUBLE_EQ(m.ch[0].scale, 0.5);
    // The lock comes before any request, the time base's delay position first.
    ASSERT_GE(m.batches.size(), 2u);
    EXPECT_EQ(m.batches[0].at(0).id, acqMgr_lockAcquisitions);
    EXPECT_EQ(m.batches[0].at(0).value, static_cast<double>(DBMStrue));
    EXPECT_EQ(m.batches[1].at(0).id, horzCmdr_mainDTPos);
    EXPECT_DOUBLE_EQ(m.batches[1].at(0).value, 0.006);
    EXPECT_DOUBLE_EQ(m.lastSent(horzCmdr_mainDTPos)->value, 0.0);
    // 1 ms a period: 0.3 ms a division.
    EXPECT_NEAR(m.lastSent(horzCmdr_mainTimePerDiv)->value, 3e-4, 1e-12);
}

TEST_F(AutosetRun, MoreChannelsShareTheScreen)
{
    const struct {
        std::initializer_list<int32_t> on;
        double scale;   // each channel's, for a 1 V peak (0.5 V/div alone)
    } cases[] = {
        {{0}, 0.5},
        {{0, 2}, 1.0},         // the result doubled
        {{0, 1, 3}, 2.0},      // times four
        {{0, 1, 2, 3}, 2.0},
    };
    for (const auto& c : cases) {
        fresh();
        for (Channel& ch : m.ch) {
            ch.low = -1.0;
            ch.high = 1.0;
        }
        run(requestFor(c.on, 0));
        for (int32_t n : c.on)
            EXPECT_DOUBLE_EQ(m.ch[n].scale, c.scale) << c.on.size() << " channels, channel " << n;
    }
}

TEST_F(AutosetRun, APeakJustOverFourDivisionsAtTheCandidateKeepsThePresentScale)
{
    m.ch[1].low = -2.002;
    m.ch[1].high = 2.002;
    run(requestFor({1}, 1));
    // At 1 V/div the peak is 2.002 divisions; at 0.5 it would be 4.004.
    EXPECT_DOUBLE_EQ(m.ch[1].scale, 1.0);
}

TEST_F(AutosetRun, TheTriggerLevelsSitInsideTheTriggerChannelsWindow)
{
    // At 0.5 V/div the window is the signal moved up by 0.05 division: -1 to 1 V.
    m.ch[2].low = -1.025;
    m.ch[2].high = 0.975;
    m.ch[0].low = -3.0;
    m.ch[0].high = 3.0;
    run(requestFor({0, 2}, 2));
    // The delayed trigger is on while both levels go up, off with them.
    bool delayedOnAlone = false;
    for (const auto& b : m.batches)
        delayedOnAlone |= b.size() == 1 && b[0].id == trigMgr_delayedState && b[0].value == static_cast<double>(ON);
    EXPECT_TRUE(delayedOnAlone);
    const Sent* mainLevel = m.lastSent(trigMgr_mainTriggerLevel);
    const Sent* delayedLevel = m.lastSent(trigMgr_delayedTriggerLevel);
    ASSERT_NE(mainLevel, nullptr);
    ASSERT_NE(delayedLevel, nullptr);
    EXPECT_NEAR(mainLevel->value, 0.06, 1e-6);
    EXPECT_NEAR(delayedLevel->value, -0.06, 1e-6);
    EXPECT_EQ(m.lastSent(trigMgr_delayedState)->value, static_cast<double>(OFF));
}

TEST_F(AutosetRun, AnOffsetSignalIsCentredWithinTheProbesRange)
{
    // 1 V peak on 3 V: the offset follows the signal's middle.
    m.ch[0].low = 2.0;
    m.ch[0].high = 4.0;
    run(requestFor({0}, 0));
    EXPECT_NEAR(m.ch[0].offset, 3.0, 0.05);
    EXPECT_DOUBLE_EQ(m.ch[0].scale, 0.5);
    // A probe whose range stops at 1 V holds the offset there.
    fresh();
    m.ch[0].low = 2.0;
    m.ch[0].high = 4.0;
    m.ch[0].maxOffset = 1.0f;
    run(requestFor({0}, 0));
    EXPECT_LE(m.ch[0].offset, 1.0);
    // An offset the probe cannot take is never requested.
    fresh();
    m.ch[0].low = 2.0;
    m.ch[0].high = 4.0;
    m.ch[0].offsettable = false;
    run(requestFor({0}, 0));
    for (const auto& b : m.batches)
        for (const Sent& s : b)
            EXPECT_NE(s.id, signalPathMgr_offsetReq);
}

TEST_F(AutosetRun, NoPeriodGivesTwoHundredPicosecondsADivision)
{
    m.period = 0.0;
    run(requestFor({0}, 0));
    EXPECT_DOUBLE_EQ(m.lastSent(horzCmdr_mainTimePerDiv)->value, 2e-10);
}

TEST_F(AutosetRun, AClippingChannelKeepsItsLargestScale)
{
    m.ch[0].low = -80.0;
    m.ch[0].high = 80.0;
    run(requestFor({0}, 0));
    EXPECT_DOUBLE_EQ(m.ch[0].scale, 10.0);
}

TEST_F(AutosetRun, RunsThatCannotGoOnEndUnlockedAndDone)
{
    // No channel: nothing is set.
    run(requestFor({}, 0));
    EXPECT_EQ(m.batches.size(), 1u);
    EXPECT_EQ(m.acquisitions, 0);
    // A trigger source that is no channel: nothing is set.
    fresh();
    run(requestFor({0}, AUTOSET_NO_CHANNEL));
    EXPECT_EQ(m.batches.size(), 1u);
    EXPECT_TRUE(m.gainRequests[0].empty());
    // Acquisitions that never complete: ten tries, then the run ends.
    fresh();
    m.failAcquisitions = -1;
    run(requestFor({0}, 0));
    EXPECT_EQ(m.acquisitions, 10);
    EXPECT_EQ(m.lastSent(horzCmdr_mainTimePerDiv), nullptr);
    // Nine failures are retried through.
    fresh();
    m.failAcquisitions = 9;
    run(requestFor({0}, 0));
    EXPECT_DOUBLE_EQ(m.ch[0].scale, 0.5);
    EXPECT_NE(m.lastSent(horzCmdr_mainTimePerDiv), nullptr);
}

TEST_F(AutosetRun, OneTaskAtATimeARequestMeanwhileIsDroppedAndTheNextRuns)
{
    {
        // A task still running after ten ticks: the request is given up.
        Autoset running(requestFor({0}, 0));
        m.tasksMade = 0;
        startAutoset();
        EXPECT_EQ(m.tasksMade, 0) << "a second task was made while one runs";
        EXPECT_TRUE(m.batches.empty());
    }
    // Once it has ended a request starts its own task (with the request kept last,
    // none here: the run ends at once).
    const uint32_t before = autosetRuns();
    startAutoset();
    EXPECT_EQ(m.tasksMade, 1);
    for (int tick = 0; autosetRuns() == before && tick < 600; ++tick)
        taskDelay(1);
    ASSERT_EQ(autosetRuns(), before + 1) << "the started task did not end within ten seconds";
    for (int tick = 0; Autoset::isRunning.load() && tick < 600; ++tick)
        taskDelay(1);
    EXPECT_FALSE(Autoset::isRunning.load());
    EXPECT_EQ(m.batchTask, "Autoset");
    EXPECT_EQ(m.batchPriority, 105);
    ASSERT_EQ(m.batches.size(), 1u);
    const Sent* done = m.lastSent(autosetMgr_autosetInProgress);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->value, static_cast<double>(AUTOSETrtlDone));
}

TEST_F(AutosetRun, AStandardMaskIsHandedToTheMaskAutosetAndItsAutofitWaitedFor)
{
    doing_mask_autoset = 1;
    m.ch[1].offsettable = false;
    m.oneAutofit = ON;
    m.autofitClearsAfterTicks = 30;   // half a second
    run(requestFor({2}, 2));
    EXPECT_EQ(m.maskCalls, 1);
    EXPECT_EQ(m.maskChannel, 2);
    EXPECT_EQ(m.maskOffsettable, 0xDu);
    EXPECT_EQ(maskAutoset_ignore_AcqOPC, 1);
    EXPECT_EQ(m.acquisitions, 0) << "the mask autoset acquires for itself";
    // The done batch, then after the fit the meta flag off.
    ASSERT_GE(m.batches.size(), 3u);
    const auto& done = m.batches[m.batches.size() - 2];
    EXPECT_TRUE(std::any_of(done.begin(), done.end(), [](const Sent& s) {
        return s.id == autosetMgr_autosetInProgress && s.value == static_cast<double>(AUTOSETrtlDone);
    }));
    EXPECT_EQ(m.batches.back().at(0).id, meta_inProgress);
    EXPECT_EQ(waitingForAutofitOnce, 0);
    EXPECT_LT(m.clock, 1.0);
}

TEST_F(AutosetRun, TheAutofitWaitEndsAfterTenSeconds)
{
    doing_mask_autoset = 1;
    m.oneAutofit = ON;
    run(requestFor({0}, 0));
    EXPECT_EQ(waitingForAutofitOnce, 1) << "nobody fitted the mask";
    EXPECT_GT(m.clock, 10.0);
    EXPECT_LT(m.clock, 10.1);
    EXPECT_EQ(m.batches.back().at(0).id, meta_inProgress);
    // Without the autofit setting nothing is waited for.
    fresh();
    waitingForAutofitOnce = 0;
    m.oneAutofit = OFF;
    run(requestFor({0}, 0));
    EXPECT_EQ(m.clock, 0.0);
    EXPECT_EQ(m.maskCalls, 1);
}

}  // namespace
