// The frame checks: every aborter examines every frame not yet rejected, the good
// count and the bad-frame set follow, memory is read by programmed reads during the
// examination; the trigger aborter's registration and how it walks its user's
// target list (windows of a channel without a digitizer pass once examined, so the
// user's source queries count the windows examined).
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "acquisition/acq_dma.h"
#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine_core.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/acq_trig_aborter.h"
#include "acquisition/frame_checks.h"
#include "run_in_task.h"

using fwtest::LogCapture;
using fwtest::runInTaskState;

namespace {

constexpr uint32_t WFMch1 = 0x00448004u;
constexpr uint32_t WFMmath1 = 0x00484004u;

// Rejects the frames it is told to (answering `verdict` for them), notes what it
// examined and the transfer mode it saw; equal to an aborter of the same name.
class ScriptedAborter : public virtual IAcqAborter {
public:
    // In the initialiser list the inner `name`, `rejects` and `verdict` are the parameters, not
    // the members, so the set is moved from the argument.
    ScriptedAborter(char name, std::set<int> rejects, int verdict = 0) : name(name), rejects(std::move(rejects)), verdict(verdict) {}
    void hookup() override {}
    void activate() override {}
    void deactivate() override {}
    void update() override {}
    void modelChanged() override {}
    IImplementor* asDispatched() override { return this; }
    // The frame is noted before the verdict is formed, so `examined` holds the rejected frames
    // too. The transfer mode has to be sampled here, because prepareToMove puts it back before the
    // test can look.
    int framePasses(int frame) override
    {
        examined.push_back(frame);
        pseudoSeen.push_back(pseudo_acq_dma);
        return rejects.count(frame) ? verdict : 1;
    }
    // The pointer form of dynamic_cast turns an aborter of another type into null, hence unequal,
    // instead of throwing. Two separate objects with one name are equal, which the removal test
    // relies on.
    int operator==(const IAcqAborter& other) const override
    {
        const auto* o = dynamic_cast<const ScriptedAborter*>(&other);
        return o != nullptr && o->name == name;
    }
    char name;
    std::set<int> rejects;
    int verdict;
    std::vector<int> examined;
    std::vector<int32_t> pseudoSeen;
};

// The checker list, the engine choice and the frame counter are globals shared by all tests, so
// the fixture sets them before each test and puts them back afterwards.
class FrameChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        getMoveCheckers().clear();
        savedEngine_ = use_acq_engine;
        savedDemux_ = acqEngDemuxControllingAcquisitions;
        // Selects the counter row that acquired() fills and TearDown zeroes; all three have to
        // name the same row.
        acqEngDemuxControllingAcquisitions = 1;   // index 1
        pseudo_acq_dma = 0;
    }
    void TearDown() override
    {
        // The test's aborters were locals and are gone by now. Clearing drops their pointers
        // without touching the objects, so that no later prepareToMove calls through them.
        getMoveCheckers().clear();
        use_acq_engine = savedEngine_;
        acqEngDemuxControllingAcquisitions = savedDemux_;
        acqEngAcquiredFrameCount[1][0].store(0);
    }
    // Plays a finished acquisition of `frames` frames and must run before prepareToMove, which
    // takes the number of frames to examine from this counter. It also selects the engine again on
    // each call.
    static void acquired(int32_t frames)
    {
        use_acq_engine = 2;
        acqEngAcquiredFrameCount[1][0].store(frames);
    }

private:
    int32_t savedEngine_ = 0, savedDemux_ = 0;
};

}  // namespace

TEST_F(FrameChecks, WithoutAborterEveryAcquiredFrameIsGood)
{
    acquired(5);
    EXPECT_EQ(5, prepareToMove());
    for (int f = 0; f < 5; ++f)
        EXPECT_EQ(0, frameFailed(f)) << f;
    // The counter still holds 5 here, so the answer 1 shows that it is consulted only while an
    // engine is in use.
    use_acq_engine = 0;
    EXPECT_EQ(1, prepareToMove()) << "without an engine one frame";
}

TEST_F(FrameChecks, AFrameRejectedOnceIsBadAndNotExaminedFurther)
{
    // Anything but 1 rejects.
    ScriptedAborter a('a', {1, 3}), b('b', {3, 4}, 2);
    // Registration order decides who looks first: of six frames a takes out 1 and 3, b then takes
    // out 4, and 0, 2 and 5 remain, hence 3. Frame 3 is on both lists but is lost only once.
    addAcqAborter(&a);
    addAcqAborter(&b);
    acquired(6);
    // Starting from 0 makes sure that the ones seen during the examination were set by
    // prepareToMove itself.
    pseudo_acq_dma = 0;
    EXPECT_EQ(3, prepareToMove());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), a.examined);
    EXPECT_EQ((std::vector<int>{0, 2, 4, 5}), b.examined) << "b never sees the frames a rejected";
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(f == 1 || f == 3 || f == 4 ? 1 : 0, frameFailed(f)) << f;
    EXPECT_EQ(std::vector<int32_t>(6, 1), a.pseudoSeen) << "programmed reads while examining";
    EXPECT_EQ(0, pseudo_acq_dma) << "restored";

    // The next cycle starts from an empty set.
    a.rejects = {0};
    b.rejects = {};
    acquired(2);
    EXPECT_EQ(1, prepareToMove());
    EXPECT_EQ(1, frameFailed(0));
    EXPECT_EQ(0, frameFailed(1));
    // Frame 3 was bad in the previous cycle and lies beyond the two frames of this one, so a 0
    // here shows that the set really was emptied.
    EXPECT_EQ(0, frameFailed(3));
}

TEST_F(FrameChecks, RemoveTakesOutTheFirstEqualEntryOnly)
{
    ScriptedAborter a('a', {}), b1('b', {}), c('c', {}), b2('b', {});
    for (IAcqAborter* x : {static_cast<IAcqAborter*>(&a), static_cast<IAcqAborter*>(&b1),
                           static_cast<IAcqAborter*>(&c), static_cast<IAcqAborter*>(&b2)})
        addAcqAborter(x);
    ScriptedAborter lookalike('b', {}), stranger('z', {});
    // Removal goes by equality, not by address: the lookalike was never registered, yet it takes
    // out b1, the first 'b'. The stranger matches nothing and leaves the list alone, and the
    // others keep their order.
    removeAcqAborter(&lookalike);
    removeAcqAborter(&stranger);
    const std::vector<IAcqAborter*> want = {&a, &c, &b2};
    EXPECT_EQ(want, getMoveCheckers());
}

TEST(BadFrameSet, FramesSharingABucketStayApart)
{
    BadFrameSet set;
    // 1000003 is odd, so frames 64 apart share a bucket; -1 wraps.
    EXPECT_EQ(BadFrameSet::bucketOf(5), BadFrameSet::bucketOf(69));
    // 1000003 leaves 3 when divided by 64, so frame 5 gives 15, frame 69 gives 207 - 192 = 15 as
    // well, and -1 gives -3, which is bucket 61.
    EXPECT_EQ(61, BadFrameSet::bucketOf(-1));
    set.insert(5);
    set.insert(-1);
    // A duplicate must not count: three insertions end in a size of 2.
    set.insert(5);
    EXPECT_TRUE(set.contains(5));
    // Frame 69 shares the bucket of 5 but was never inserted, so the lookup has to compare frame
    // numbers and not just buckets.
    EXPECT_FALSE(set.contains(69));
    EXPECT_TRUE(set.contains(-1));
    EXPECT_EQ(2, set.size());
    set.clear();
    EXPECT_FALSE(set.contains(5));
}

namespace {

// A user whose windows lie on a channel without a digitizer: every examined window
// passes, and each examination asks for the source once.
class ListUser : public ITrigAbortUser {
public:
    uint32_t getSource() override
    {
        ++sourceQueries;
        return source;
    }
    float getAbortUpperThreshold() override { return 0; }
    float getAbortLowerThreshold() override { return 0; }
    void getAbortStartEndTime(short, float*, float*) override {}
    // Hands over a copy, so the aborter cannot alter the test's list. The windows of these tests
    // come in only this way, as getAbortStartEndTime leaves its outputs unwritten.
    void fillTargetList(TRIGGER_TARGETS* t) override { *t = targets; }
    TRIGGER_TARGETS targets{};
    uint32_t source = WFMch1;
    int sourceQueries = 0;
};

class TrigAborterList : public FrameChecks {
protected:
    void SetUp() override
    {
        FrameChecks::SetUp();
        saved_ = tSetup;
        // Leaves the user's channel without a digitizer, so the result depends on the list alone
        // and not on any samples.
        tSetup.chanDemuxIds[0][0] = 0;
    }
    void TearDown() override
    {
        tSetup = saved_;
        FrameChecks::TearDown();
    }

private:
    TimebaseSetup saved_{};
};

// Builds a target list from the leading values of each array; the rest stay zero, so {1} gives 1,
// 0, 0, 0. A list must not be longer than its array, since fill goes by the length of its input
// alone.
TRIGGER_TARGETS list(int32_t strategy, std::initializer_list<float> upper, std::initializer_list<float> lower,
                     std::initializer_list<float> start, std::initializer_list<float> end)
{
    TRIGGER_TARGETS t{};
    t.searchStrategy = strategy;
    auto fill = [](float* out, std::initializer_list<float> in) {
        int k = 0;
        for (float v : in)
            out[k++] = v;
    };
    fill(t.upperThreshold, upper);
    fill(t.lowerThreshold, lower);
    fill(t.windowStart, start);
    fill(t.windowEnd, end);
    return t;
}

}  // namespace

TEST_F(TrigAborterList, ActivationRegistersOnceAndDeactivationOnlyWhenActive)
{
    AcqTrigAborter aborter, other;
    ListUser user;
    aborter.attachTo(&user);
    other.attachTo(&user);
    // Deactivating before any activation must be harmless, just like the doubled calls further
    // down: neither adds a second entry nor takes out a foreign one.
    aborter.deactivate();
    EXPECT_TRUE(getMoveCheckers().empty());
    other.activate();
    aborter.activate();
    aborter.activate();
    EXPECT_EQ((std::vector<IAcqAborter*>{&other, &aborter}), getMoveCheckers());
    // Both serve the same user and must still differ. Removal takes the first equal entry, so
    // otherwise deactivating `aborter` would take out `other`, which stands before it.
    EXPECT_EQ(0, other == aborter);
    EXPECT_EQ(1, aborter == aborter);
    aborter.deactivate();
    aborter.deactivate();
    EXPECT_EQ((std::vector<IAcqAborter*>{&other}), getMoveCheckers());
    other.deactivate();

    // Inactive, it passes without asking its user.
    user.targets = list(0, {1}, {-1}, {0}, {1e-9f});
    EXPECT_EQ(1, aborter.framePasses(0));
    EXPECT_EQ(0, user.sourceQueries);
}

// Strategy 1 ends at a start equal to the end mark, which may already be in window 0. Strategy 0
// ends at equal thresholds and strategy 2 at a start equal to its end. With strategy 0, element 0
// is exempt from that check, and a full list ends after four.
TEST_F(TrigAborterList, TheListEndsWhereItsStrategySays)
{
    const float E = TRIGGER_TARGET_END;
    struct Case {
        const char* what;
        TRIGGER_TARGETS targets;
        int windows;       // examined
        int irrational;    // "Target area irrational" lines
    } cases[] = {
        {"strategy 1, window 0 ends the list", list(1, {1}, {-1}, {E, 0, 0, 0}, {0, 1e-9f, 1e-9f, 1e-9f}), 0, 0},
        {"strategy 1, window 2 ends it", list(1, {1}, {-1}, {0, 1e-9f, E, 0}, {1e-9f, 2e-9f, 0, 1e-9f}), 2, 0},
        {"strategy 1, all four windows", list(1, {1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 0}, {1e-9f, 1e-9f, 1e-9f, 1e-9f}), 4, 0},
        {"strategy 0, element 3 with equal thresholds", list(0, {1, 1, 1, 2}, {-1, -1, -1, 2}, {0, 0, 0, 0}, {1e-9f, 1e-9f, 1e-9f, 1e-9f}), 3, 0},
        {"strategy 2, element 1 with start equal to end", list(2, {1, 1, 1, 1}, {-1, -1, -1, -1}, {0, 3e-9f, 0, 0}, {1e-9f, 3e-9f, 1e-9f, 1e-9f}), 1, 0},
        {"strategy 0, element 0 is examined even when empty", list(0, {0, 1}, {0, -1}, {0, 0}, {0, 1e-9f}), 2, 0},
        {"a reversed window is reported and still examined", list(1, {1}, {-1}, {2e-9f, E}, {1e-9f, 0}), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh aborter and user for each case, so the query count starts at zero.
        AcqTrigAborter aborter;
        ListUser user;
        user.targets = c.targets;
        aborter.attachTo(&user);
        aborter.activate();
        testing::internal::CaptureStdout();
        EXPECT_EQ(1, aborter.framePasses(0));
        fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.windows, user.sourceQueries);
        int lines = 0;
        for (size_t at = out.find("Target area irrational - "); at != std::string::npos;
             at = out.find("Target area irrational - ", at + 1))
            ++lines;
        EXPECT_EQ(c.irrational, lines) << out;
        // The checker list holds the address of this local, so it has to leave the list before the
        // iteration ends.
        aborter.deactivate();
    }
}

TEST_F(TrigAborterList, ASourceOtherThanAChannelStopsTheTask)
{
    LogCapture log;
    EXPECT_EQ(1, runInTaskState([] {
        AcqTrigAborter aborter;
        ListUser user;
        user.source = WFMmath1;
        // One valid window comes before the end mark, so the source is really asked for, and only
        // its value can stop the task.
        user.targets = list(1, {1}, {-1}, {0, TRIGGER_TARGET_END}, {1e-9f, 0});
        aborter.attachTo(&user);
        aborter.activate();
        aborter.framePasses(0);
    }));
    EXPECT_EQ(1, log.count("Assertion failed: 0, file "));
    getMoveCheckers().clear();   // the stopped task's aborter is gone
}
