// The trigger aborter on the simulated board: a frame is acquired, its samples are
// poked into the demultiplexer's acquisition memory, and the aborter reads them back
// by programmed reads from where its window lies after the trigger. Which samples of
// a window are examined, the strict levels in both scale sources, hi-res scaling,
// the first-sample time, a start that wraps into the frame, windows outside the
// record, and auto-triggered frames.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "acquisition/horizontal/tests/aborter_board_fixture.h"
#include "run_in_task.h"
#include "trigger/trigger_system.h"

using fwtest::LogCapture;
using fwtest::runInTaskState;

namespace {

using namespace aborterboard;

// One window [s0, s0 + length) samples after the trigger, strategy 1.
class WindowUser : public ITrigAbortUser {
public:
    uint32_t getSource() override { return WFMch1; }
    float getAbortUpperThreshold() override { return kUpper; }
    float getAbortLowerThreshold() override { return -kUpper; }
    void getAbortStartEndTime(short, float*, float*) override {}
    void fillTargetList(TRIGGER_TARGETS* t) override
    {
        *t = TRIGGER_TARGETS{};
        t->searchStrategy = 1;
        t->upperThreshold[0] = kUpper;
        t->lowerThreshold[0] = -kUpper;
        t->windowStart[0] = static_cast<float>(s0 * static_cast<double>(kSi));
        t->windowEnd[0] = static_cast<float>((s0 + length) * static_cast<double>(kSi));
        t->windowStart[1] = windowZeroEnds ? 0.0f : TRIGGER_TARGET_END;
        t->windowEnd[1] = 0;
        if (windowZeroEnds)
            t->windowStart[0] = TRIGGER_TARGET_END;
    }
    int32_t s0 = 16;
    int32_t length = 10;
    bool windowZeroEnds = false;
};

class TrigAborterBoard : public AborterBoardFixture {
protected:
    void SetUp() override
    {
        AborterBoardFixture::SetUp();
        aborter_.attachTo(&user_);
        aborter_.activate();
    }

    WindowUser user_;
};

}  // namespace

TEST_F(TrigAborterBoard, AWindowIsJudgedAtItsExaminedPointsOnly)
{
    struct Case {
        int32_t length;
        std::set<int32_t> examined;
    } cases[] = {
        {11, {2, 3, 4, 5, 6, 7, 8}},
        {14, {2, 4, 6, 8, 10}},
        {10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {26, {2, 6, 10, 14, 18, 22}},
    };
    acquire(600);
    for (const Case& c : cases) {
        user_.length = c.length;
        for (int32_t k = 0; k < c.length; ++k) {
            SCOPED_TRACE(testing::Message() << "length " << c.length << " bad sample " << k);
            poke(user_.s0 + k, kBad);
            EXPECT_EQ(c.examined.count(k) ? 0 : 1, aborter_.framePasses(0));
            poke(user_.s0 + k, 0);
        }
    }
}

TEST_F(TrigAborterBoard, ASampleOnALevelFailsInEitherScaleSource)
{
    struct Mode {
        uint32_t acqMode;
        double explicitScale, implicitScale;   // both giving 1 V/div in their own mode
    } modes[] = {{kOtherMode, CODE_VOLTS, 99.0}, {DIGwfmDB, 99.0, static_cast<double>(-0.04f)}};
    struct Sample {
        int16_t value;
        int passes;
    } samples[] = {{kLevel, 0}, {kLevel - 1, 1}, {-kLevel, 0}, {-kLevel + 1, 1}};
    acquire(600);
    user_.length = 5;
    for (const Mode& m : modes) {
        acqSetup.acqMode = m.acqMode;
        header_.setExplicitDimensionScale(m.explicitScale, 0, 0);
        header_.setImplicitDimensionScale(m.implicitScale, 1, 0);
        for (const Sample& s : samples) {
            SCOPED_TRACE(testing::Message() << "mode " << std::hex << m.acqMode << std::dec << " sample " << s.value);
            poke(user_.s0 + 2, s.value);
            EXPECT_EQ(s.passes, aborter_.framePasses(0));
        }
    }
}

TEST_F(TrigAborterBoard, HiResSamplesAreScaledBeforeTheyAreJudged)
{
    // Raw 0 is -32767 once scaled; 0x8000 with unit scale is about 0.
    struct Case {
        int32_t scale;
        uint16_t raw;
        int passes;
    } cases[] = {{0, 0, 1}, {0x00010000, 0, 0}, {0x00010000, 0x8000, 1}, {0, 0x8000, 0}};
    acquire(600);
    user_.length = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " raw " << c.raw);
        tSetup.hiResScale = c.scale;
        for (int32_t k = 0; k < user_.length; ++k)
            poke(user_.s0 + k, static_cast<int16_t>(c.raw));
        EXPECT_EQ(c.passes, aborter_.framePasses(0));
    }
}

TEST_F(TrigAborterBoard, TheWindowFollowsTheFirstSampleTimeAndWrapsIntoTheFrame)
{
    acquire(600);
    user_.length = 5;
    poke(user_.s0 + 5, kBad);
    EXPECT_EQ(1, aborter_.framePasses(0));
    // The record starts 5 samples before the trigger: the window moves 5 on.
    setFirstSampleTime(-5.0 * kSi);
    EXPECT_EQ(0, aborter_.framePasses(0));
    setFirstSampleTime(0.0);

    // A trigger near the frame's end: the window's start lies beyond it and is read
    // one frame length earlier, at the frame's beginning.
    acquire(static_cast<int32_t>(kFrameBytes) - 8);
    const int32_t beyond = start_ + user_.s0;
    ASSERT_GT(beyond, static_cast<int32_t>(kFrameStop));
    EXPECT_EQ(1, aborter_.framePasses(0));
    pokeWord(beyond - static_cast<int32_t>(kFrameBytes) + 1, kBad);
    EXPECT_EQ(0, aborter_.framePasses(0));
}

TEST_F(TrigAborterBoard, WindowsThatCannotBeExaminedPassAndAReversedOneFails)
{
    acquire(600, DemuxFrameKind::Normal, kBad);
    struct Case {
        const char* what;
        int32_t s0, length;
        int passes;
    } cases[] = {
        {"inside the record", 16, 5, 0},
        {"ending past the record", 1495, 5, 1},
        {"starting past the record", 1600, 5, 1},
        {"reversed inside the record", 16, -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user_.s0 = c.s0;
        user_.length = c.length;
        EXPECT_EQ(c.passes, aborter_.framePasses(0));
    }
    user_.s0 = 16;
    user_.length = 5;
    tSetup.chanDemuxIds[0][0] = 0;
    EXPECT_EQ(1, aborter_.framePasses(0)) << "a channel without a digitizer";
    tSetup.chanDemuxIds[0][0] = 1;
    user_.windowZeroEnds = true;
    EXPECT_EQ(1, aborter_.framePasses(0)) << "a list ended at window 0 reads nothing";
}

TEST_F(TrigAborterBoard, AnAutoTriggeredCyclePassesEveryFrame)
{
    struct Case {
        DemuxFrameKind kind;
        int32_t good;
    } cases[] = {{DemuxFrameKind::Auto, 1}, {DemuxFrameKind::Normal, 0}, {DemuxFrameKind::Forced, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        acquire(600, c.kind, kBad);
        // The status the executor's slow timer computed from the latches.
        lastTriggerStatusValue.store(c.kind == DemuxFrameKind::Auto ? TriggerFacade::TRIGauto
                                                                    : TriggerFacade::TRIGtriggered);
        EXPECT_EQ(c.good, prepareToMove());
        EXPECT_EQ(1 - c.good, frameFailed(0));
    }
}

TEST_F(TrigAborterBoard, AZeroSampleIntervalStopsTheTask)
{
    acquire(600);
    tSetup.siVal = 0;
    LogCapture log;
    EXPECT_EQ(1, runInTaskState([this] { aborter_.framePasses(0); }));
    EXPECT_EQ(1, log.count("Assertion failed: tSetup.siVal != 0"));
}
