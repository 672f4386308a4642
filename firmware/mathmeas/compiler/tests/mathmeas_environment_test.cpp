// The environment: defaults, gates and their sample positions, methods by
// tracking, change bookkeeping, the plain and alias copies with what they own,
// mask boundaries, quality lists and the partition word ahead of an object.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "measurements/meas_library.h"
#include "memLib.h"
#include "run_in_task.h"
#include "waveform/wfm_facade.h"

namespace {

// The log capture has to exist before the body runs, or the line the assertion writes would be
// missed. The body gets a task of its own because a failed assertion stops the task that hits it,
// while the test goes on and reads the log. The caller gets the number of times the text was
// logged.
int assertionsOf(const char* text, std::function<void()> body)
{
    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState(std::move(body))) << "the task stops";
    return log.count(text);
}

// A NaN compares unequal even to itself, so values expected to be NaN are compared by their bit
// pattern.
uint64_t bitsOf(double d) { return std::bit_cast<uint64_t>(d); }

// Consecutive values from first on: boundaries(4, 10) holds 10, 11, 12, 13. The count is stored as
// given while the loop stops at the end of the array, so boundaries(103, 0) can claim one element
// too many without writing past it.
MathMeas_RTL_MaskBoundaries boundaries(uint32_t count, int16_t first)
{
    // Entries past the count stay zero, so two structures built with the same arguments compare
    // equal as a whole.
    MathMeas_RTL_MaskBoundaries b{};
    b.ulNumberOfElements = count;
    for (uint32_t i = 0; i < count && i < MASKS_MAX_NUM_BOUNDARIES; ++i)
        b.boundaries[i] = static_cast<int16_t>(first + i);
    return b;
}

TEST(MathMeasEnvironment, ANewEnvironmentHasTheTabledDefaultsAndAnUnknownPersistentContext)
{
    MathMeas_Environment env;
    EXPECT_EQ(env.getStatusChangeInfo(), 0x1F07FFu);
    EXPECT_EQ(env.getTransactionStamp(), 0u);
    EXPECT_EQ(env.getClearTransactionTag(), 0u);
    EXPECT_EQ(env.getCrossSearchPolarity(), 63u);
    EXPECT_EQ(env.getCrossSearchDirection(), 1);
    EXPECT_EQ(env.getGating(), mathenv::OFF);
    EXPECT_EQ(env.getTracking(), MEAStrackBoth);
    EXPECT_EQ(env.getHRel(), 0.9f);
    EXPECT_EQ(env.getMRel(), 0.5f);
    EXPECT_EQ(env.getLRel(), 0.1f);
    EXPECT_EQ(env.getHysteresis(), 0.1f);
    EXPECT_EQ(env.getEyeMeasWindow(), 0.2f);
    EXPECT_EQ(env.getEyeMeasOffset(), 0.5f);
    EXPECT_EQ(env.getStatistics(), mathenv::OFF);
    EXPECT_EQ(env.getSpecMagType(), 1u);
    EXPECT_EQ(env.getSpecWindowType(), 1u);
    EXPECT_FALSE(env.isEnvAlias());
    EXPECT_EQ(env.getSourceIndex(), 0);
    EXPECT_EQ(env.getImmedOrSnapSuccess(), nullptr);

    // The pointer is fetched once and used again after the reset further down, so
    // initPersistentContext() has to restore this same object in place.
    MathMeas_PersistentContext* p = env.getPersistentContext();
    EXPECT_EQ(p->characterisingSource, -2);
    EXPECT_EQ(p->liveSource, -2);
    // All nine scales and offsets start as the same quiet NaN, which EXPECT_EQ on the doubles
    // themselves would report as a mismatch.
    for (double d : {p->horzScale, p->horzOffset, p->horzRefPoint, p->vertScale, p->vertOffset, p->horzUserViewScale,
                     p->horzUserViewOffset, p->vertUserViewScale, p->vertUserViewOffset})
        EXPECT_EQ(bitsOf(d), 0xFFF8000000000000ull);
    // Three members are changed so that the reset can be told apart from a no-op: the source
    // returns to -2 and the scale to NaN, while livePersistent keeps its 1.
    p->livePersistent = 1;
    p->liveSource = 3;
    p->horzScale = 2.0;
    env.initPersistentContext();
    EXPECT_EQ(p->liveSource, -2);
    EXPECT_EQ(bitsOf(p->horzScale), 0xFFF8000000000000ull);
    EXPECT_EQ(p->livePersistent, 1) << "kept by the reset";
}

TEST(MathMeasEnvironment, GatesCountOnlyWhileGatingIsOn)
{
    struct Case {
        uint32_t gating;
        double start, end;
        double expectedStart, expectedEnd;
    };
    // With gating off the getters answer 0.0 and 1.0 whatever was set, so 0.3 and 0.6 are hidden.
    // With gating on the stored values come back unchanged.
    const Case cases[] = {
        {mathenv::OFF, 0.3, 0.6, 0.0, 1.0},
        {mathenv::OFF, 0.0, 1.0, 0.0, 1.0},
        {mathenv::ON, 0.3, 0.6, 0.3, 0.6},
        {mathenv::ON, 0.0, 0.25, 0.0, 0.25},
    };
    for (const Case& c : cases) {
        MathMeas_Environment env;
        env.setGating(c.gating);
        env.setStartGate(c.start);
        env.setEndGate(c.end);
        EXPECT_EQ(env.getStartGate(), c.expectedStart) << c.start;
        EXPECT_EQ(env.getEndGate(), c.expectedEnd) << c.end;
    }
}

// A record of 1000 points of which `density` make a column of the view.
class Record {
public:
    // The samples are 16-bit to match EXPLICIT_INT16 and its width of 2. The strategy is selected
    // last, once the header it is given has its size, storage, density, focus point and slot.
    Record(uint32_t points, uint32_t density, int32_t slot = 1, double focus = 50.0, WfmDataType type = WFMDATA_VECTOR)
        : wfm(type, 1), samples(points + 2)
    {
        wfm.setWaveformSizeAndOffsets(EXPLICIT_INT16, 0, points, 2, 0, 0, 0, 0);
        wfm.setBegOfCurveStorage(samples.data(), 0, 0);
        wfm.setImpDimUserViewPointDensity(density, 0, 0);
        wfm.setImplicitDimensionUserViewDsyFocusPoint(focus, 0, 0);
        wfm.setWfmSetSlotID(slot);
        strategy = Conversions_Strategy::Select_Conversion_Strategy(&wfm, nullptr, 0, 0);
    }
    // The destructor body runs before the members are destroyed, so the strategy goes while the
    // waveform it was selected for still exists.
    ~Record() { delete strategy; }
    WfmFacade wfm;
    std::vector<int16_t> samples;
    Conversions_Strategy* strategy = nullptr;
};

TEST(MathMeasEnvironment, GateIndicesFollowTheDivisionsShownAndAReferencesFocusPoint)
{
    struct Case {
        const char* what;
        uint32_t density;
        int32_t slot;
        double focus;
        double start, end;
        double startIndex, endIndex;
    };
    // The view has 50 columns to a division: 1000 points at density 2 make 500 columns or 10
    // divisions, at density 1 they make 20. For 20 divisions 0.25 becomes 0.5 + (0.25 - 0.5) / 2 =
    // 0.375, hence 375 + 1 = 376. Focus 30 adds (50 - 30) / 100 = 0.2, so 0.25 becomes 0.45 and
    // the index 451. The exact ends 0 and 1 get no added one.
    const Case cases[] = {
        {"exactly 0 and 1 are the record's ends", 2, 1, 50, 0.0, 1.0, 0.0, 1000.0},
        {"10 divisions: the fraction itself, plus one", 2, 1, 50, 0.25, 0.75, 251.0, 751.0},
        {"20 divisions: about the centre, halved", 1, 1, 50, 0.25, 0.75, 376.0, 626.0},
        {"a reference at focus 30 moves by 0.2", 2, 9, 30, 0.25, 0.5, 451.0, 701.0},
        {"a channel ignores its focus point", 2, 4, 30, 0.25, 0.5, 251.0, 501.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record r(1000, c.density, c.slot, c.focus);
        ASSERT_NE(r.strategy, nullptr);
        // The expected indices are fractions of 1000, so the strategy has to report that size
        // before they mean anything.
        ASSERT_EQ(r.strategy->getHorzSize(), 1000);
        MathMeas_Environment env;
        env.setGating(mathenv::ON);
        env.setStartGate(c.start);
        env.setEndGate(c.end);
        EXPECT_DOUBLE_EQ(env.getStartIndex(r.strategy), c.startIndex);
        EXPECT_DOUBLE_EQ(env.getEndIndex(r.strategy), c.endIndex);
    }
    // Gating off: the whole record.
    Record r(1000, 2);
    // Gating is left at its default, off, so the start gate of 0.25 must not move the start index
    // from 0.
    MathMeas_Environment env;
    env.setStartGate(0.25);
    EXPECT_EQ(env.getStartIndex(r.strategy), 0.0);
    EXPECT_EQ(env.getEndIndex(r.strategy), 1000.0);
}

TEST(MathMeasEnvironment, LevelMethodsDependOnTracking)
{
    struct Case {
        Tracking_Types tracking;
        HL_Method low, high;
    };
    // One method is set and tracking decides which level gets it; the level that is not tracked
    // reports HL_NOT_TRACKED. The last row casts a number that is none of the three values above
    // it, and then neither level is tracked.
    const Case cases[] = {
        {MEAStrackBoth, HL_MEAN, HL_MEAN},
        {MEAStrackHigh, HL_NOT_TRACKED, HL_MEAN},
        {MEAStrackLow, HL_MEAN, HL_NOT_TRACKED},
        {static_cast<Tracking_Types>(0x006A8004), HL_NOT_TRACKED, HL_NOT_TRACKED},
    };
    for (const Case& c : cases) {
        MathMeas_Environment env;
        env.setHLMethod(HL_MEAN);
        env.setTracking(c.tracking);
        EXPECT_EQ(env.getLMethod(), c.low) << std::hex << c.tracking;
        EXPECT_EQ(env.getHMethod(), c.high) << std::hex << c.tracking;
        EXPECT_EQ(env.getBaseMethod(), 0);
        EXPECT_EQ(env.getTopMethod(), 0);
    }
    // The reference method, unlike the level method, reaches both levels from one setter without
    // any tracking being set here.
    MathMeas_Environment env;
    env.setReferenceMethod(HL_REF_ABSOLUTE);
    EXPECT_EQ(env.getLReferenceMethod(), HL_REF_ABSOLUTE);
    EXPECT_EQ(env.getHReferenceMethod(), HL_REF_ABSOLUTE);
    env.setUserHigh(2.5f);
    EXPECT_EQ(env.getHighAbsolute(), 2.5f);
}

TEST(MathMeasEnvironment, StatusChangesClearFirstAndAClearRequestStampsTheClearTag)
{
    struct Case {
        uint32_t before, set, clear;
        uint32_t after;
        bool stamped;
    };
    // The result is (before & ~clear) | set. In the second row 0x400 is both cleared and set and
    // survives, which would fail if the clear came last. The set values 0x20000 and 0x100000 copy
    // the transaction stamp to the clear tag; 0x400, 0x2000 and a plain clear do not.
    const Case cases[] = {
        {0x0, 0x20000, 0, 0x20000, true},
        {0x400, 0x400, 0x400, 0x400, false},
        {0x1F07FF, 0x2000, 0xFFFFFFFF, 0x2000, false},
        {0x100, 0x100000, 0x100, 0x100000, true},
        {0x80000, 0, 0x80000, 0, false},
    };
    for (const Case& c : cases) {
        MathMeas_Environment env;
        // The mask ~0u removes the default bits first, so the row starts from exactly c.before.
        // This comes ahead of the stamp on purpose: 0x1F07FF contains 0x100000 and 0x20000, which
        // would otherwise put 77 in the clear tag before the call under test.
        env.setStatusChangeInfo(c.before, ~0u);
        env.setTransactionStamp(77);
        EXPECT_EQ(env.setStatusChangeInfo(c.set, c.clear), c.after) << std::hex << c.set;
        EXPECT_EQ(env.getStatusChangeInfo(), c.after);
        EXPECT_EQ(env.getClearTransactionTag(), c.stamped ? 77u : 0u) << std::hex << c.set;
    }
}

class Copies : public ::testing::Test {
protected:
    // The values differ from the defaults, so a copied member can be told from one that the
    // constructor started afresh.
    void SetUp() override
    {
        original.setStatusChangeInfo(0x5, ~0u);
        original.setTransactionStamp(9);
        original.setFilterRisetime(2e-9);
        original.setFilterMode(3);
        original.setMeasIdxToIndicate(4);
        original.setMeasImmedIndicate(5);
        original.setUserConstant(1.5, 2);
        original.setHRel(0.8f);
        original.setMaskBoundary(boundaries(4, 10), 3);
        original.qmlSrcGet(0).set(7, 11);
        original.qmlSrcGet(1).set(8, 12);
    }
    MathMeas_Environment original;
};

TEST_F(Copies, APlainCopyOwnsCopiesOfListsAndBoundariesAndStartsItsOwnFilter)
{
    for (int form = 0; form < 2; ++form) {
        SCOPED_TRACE(form == 0 ? "plain" : "alias flag 0");
        // Both forms are allocated through the class's own operator new with a null partition,
        // because the matching delete reads the word ahead of the object.
        std::unique_ptr<MathMeas_Environment> copy(form == 0 ? new (nullptr) MathMeas_Environment(original)
                                                             : new (nullptr) MathMeas_Environment(original, 0));
        // The copy adds 0x700 to the original's 0x5; an alias, tested below, keeps 0x5.
        EXPECT_EQ(copy->getStatusChangeInfo(), 0x705u);
        EXPECT_EQ(copy->getTransactionStamp(), 9u);
        EXPECT_EQ(copy->getFilterRisetime(), 0.0);
        EXPECT_EQ(copy->getFilterMode(), 0u);
        // The two forms differ here: the plain copy constructor takes the index over, the form
        // with a flag starts it at 0.
        EXPECT_EQ(copy->getMeasIdxToIndicate(), form == 0 ? 4 : 0);
        EXPECT_EQ(copy->getUserConstant(2), 1.5);
        EXPECT_EQ(copy->getHRel(), 0.8f);
        EXPECT_FALSE(copy->isEnvAlias());
        EXPECT_EQ(copy->getMaskBoundary(3), boundaries(4, 10));
        EXPECT_EQ(copy->qmlSrcGet(0).get(7), 11);
        EXPECT_EQ(copy->qmlSrcGet(1).get(8), 12);
        // Deep: the copy's changes stay its own.
        copy->setMaskBoundary(boundaries(2, 50), 3);
        copy->qmlSrcGet(0).set(7, 99);
        EXPECT_NE(&copy->qmlSrcGet(0), &original.qmlSrcGet(0));
        // The copy is destroyed before the original is read again, so storage shared by mistake
        // would show up as a changed or freed list.
        copy.reset();
        EXPECT_EQ(original.getMaskBoundary(3), boundaries(4, 10));
        EXPECT_EQ(original.qmlSrcGet(0).get(7), 11);
    }
}

TEST_F(Copies, AnAliasSharesListsAndBoundariesLeavesTheStatusAndOwnsNothing)
{
    std::unique_ptr<MathMeas_Environment> alias(new (nullptr) MathMeas_Environment(original, 1));
    EXPECT_TRUE(alias->isEnvAlias());
    // HRel is shared with the original's value, but the user constants, the indicated indices and
    // the filter mode start at 0 in an alias.
    EXPECT_EQ(alias->getStatusChangeInfo(), 0x5u);
    EXPECT_EQ(alias->getUserConstant(2), 0.0);
    EXPECT_EQ(alias->getMeasIdxToIndicate(), 0);
    EXPECT_EQ(alias->getMeasImmedIndicate(), 0);
    EXPECT_EQ(alias->getFilterMode(), 0u);
    EXPECT_EQ(alias->getHRel(), 0.8f);
    EXPECT_EQ(&alias->qmlSrcGet(0), &original.qmlSrcGet(0));
    EXPECT_EQ(&alias->qmlSrcGet(1), &original.qmlSrcGet(1));
    EXPECT_EQ(alias->getMaskBoundary(3), boundaries(4, 10));

    // Source index 1: the alias's source 0 is the original's source 1.
    alias->setSourceIndex(1);
    EXPECT_EQ(&alias->qmlSrcGet(0), &original.qmlSrcGet(1));
    alias->qmlSrcGet(1).set(3, 30);
    alias->initMeasQuals();
    EXPECT_EQ(original.qmlSrcGet(1).get(3), 0) << "initialised once through source 0";
    EXPECT_EQ(original.qmlSrcGet(0).get(7), 11) << "the original's source 0 untouched";

    // Destroying the alias must free neither lists nor boundaries; the original is then read and
    // also written to prove that its storage is still there.
    alias.reset();
    EXPECT_EQ(original.getMaskBoundary(3), boundaries(4, 10));
    EXPECT_EQ(original.qmlSrcGet(0).get(7), 11);
    original.qmlSrcGet(1).set(8, 13);
    EXPECT_EQ(original.qmlSrcGet(1).get(8), 13);
}

TEST_F(Copies, QualityListsAreCopiedOutAndInAndInitialised)
{
    MathMeas_QualMeasList out;
    // Entry 1 is filled beforehand so that its 0 after the call shows the whole list being
    // replaced, not merged.
    out.set(1, 5);
    original.qmlSrcGet(out, 0);
    EXPECT_EQ(out.get(7), 11);
    EXPECT_EQ(out.get(1), 0);
    MathMeas_Environment empty;
    empty.qmlSrcGet(out, 1);
    EXPECT_EQ(out.get(7), 0) << "no list: initialised";
    out.set(2, 6);
    // The environment had no list for source 1, so setting one has to create it.
    empty.qmlSrcSet(out, 1);
    EXPECT_EQ(empty.qmlSrcGet(1).get(2), 6);
    original.initMeasQuals(0);
    EXPECT_EQ(original.qmlSrcGet(0).get(7), 0);
    EXPECT_EQ(original.qmlSrcGet(1).get(8), 12);
}

TEST(MathMeasEnvironment, MaskBoundariesAreStoredOnlyOnceNonEmptyAndChecked)
{
    MathMeas_Environment env;
    env.setMaskBoundary(boundaries(0, 0), 2);
    EXPECT_EQ(env.getMaskBoundary(2), MathMeas_RTL_MaskBoundaries{});
    env.setMaskBoundary(boundaries(5, 1), 2);
    env.setMaskBoundary(boundaries(2, 40), 2);
    // Storing two elements over five leaves 40, 41, 3, 4, 5 with a count of 2.
    MathMeas_RTL_MaskBoundaries kept = boundaries(5, 1);
    kept.ulNumberOfElements = 2;
    kept.boundaries[0] = 40;
    kept.boundaries[1] = 41;
    EXPECT_EQ(env.getMaskBoundary(2), kept) << "entries past the count keep their values";
    // 102 elements and index 15 are the largest values accepted; the assertions below go one past
    // each.
    env.setMaskBoundary(boundaries(102, 0), 15);
    EXPECT_EQ(env.getMaskBoundary(15).ulNumberOfElements, 102u);

    EXPECT_EQ(assertionsOf("Assertion failed: NewValue.ulNumberOfElements <= MASKS_MAX_NUM_BOUNDARIES",
                           [&] { env.setMaskBoundary(boundaries(103, 0), 1); }),
              1);
    EXPECT_EQ(assertionsOf("Assertion failed: usMaskBoundIndex < MASKS_MAX_NUM_MASKS",
                           [&] { env.setMaskBoundary(boundaries(1, 0), 16); }),
              1);
    EXPECT_EQ(assertionsOf("Assertion failed: usMaskBoundIndex < MASKS_MAX_NUM_MASKS",
                           [&] { env.getMaskBoundary(16); }),
              1);
    EXPECT_EQ(assertionsOf("Assertion failed: 0, file mathmeas/mathmeas_environment", [&] { env.setSourceIndex(1); }),
              1)
        << "not an alias";
    // The source index needs an alias and a value other than 0: index 1 stops on a plain
    // environment, index 0 stops even on an alias.
    MathMeas_Environment alias(env, 1);
    EXPECT_EQ(assertionsOf("Assertion failed: 0, file mathmeas/mathmeas_environment", [&] { alias.setSourceIndex(0); }),
              1);
}

TEST(MathMeasEnvironment, AnEnvironmentFromAPartitionKeepsItInTheWordAheadAndGoesBackThere)
{
    alignas(16) static char pool[8192];
    PART_ID part = memPartCreate(pool, sizeof pool);
    MEM_PART_STATS before{};
    memPartInfoGet(part, &before);
    auto* env = new (part) MathMeas_Environment();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(env) % 8, 0u);
    // The partition's identifier sits directly ahead of the object. The delete expression passes
    // no partition, so this word is what leads the block back to the right one, as the unchanged
    // block count shows.
    EXPECT_EQ(*reinterpret_cast<PART_ID*>(reinterpret_cast<char*>(env) - sizeof(PART_ID)), part);
    EXPECT_GE(reinterpret_cast<char*>(env), pool);
    EXPECT_LT(reinterpret_cast<char*>(env), pool + sizeof pool);
    delete env;
    MEM_PART_STATS after{};
    memPartInfoGet(part, &after);
    EXPECT_EQ(after.numBlocksAlloc, before.numBlocksAlloc);

    // A null partition is recorded as null in the same word, so delete can tell this object from
    // one that belongs to a partition.
    auto* system = new (nullptr) MathMeas_Environment();
    EXPECT_EQ(*reinterpret_cast<PART_ID*>(reinterpret_cast<char*>(system) - sizeof(PART_ID)), nullptr);
    delete system;
    memPartDelete(part);
}

}  // namespace
