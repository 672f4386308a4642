// Header characterisation: what a run's sources say against what the
// environment remembers of the last run (the change word, nothing new to
// compute, a restarted accumulation), and what the target's header and counts
// take from them afterwards.
#include "mathmeas/compiler/mathmeas_runtime_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "mathmeas/compiler/mathmeas_code_generators.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/mathmeas_code.h"
#include "mathmeas/runtime/mathmeas_rtl_code.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "platform/time/sequence_tag.h"
#include "waveform/wfm_facade.h"

namespace {

// A float vector of 8 points (frames of them when segmented) with the header
// fields the characterisation compares, one acquisition accumulated of one.
struct Wave {
    // Zero frames gives a plain vector with one curve; any other count gives a segmented waveform.
    // The samples are one block with eight floats per curve, so three frames take 24 and frame 1
    // begins at samples[8]. All start at 1.0f, which tells an untouched curve from a cleared one.
    explicit Wave(uint32_t frames = 0, double horzScale = 1e-6)
        : wfm(frames == 0 ? WfmFacade(WFMDATA_VECTOR, 1) : WfmFacade(frames)),
          samples((frames == 0 ? 1 : frames) * kPoints, 1.0f)
    {
        // The facade works on the floats in samples itself: a cleared target shows NaN in
        // samples[0]. The end pointer is one past the last point, and resizing samples would leave
        // both pointers dangling.
        for (uint32_t c = 0; c < (frames == 0 ? 1 : frames); ++c) {
            wfm.setWaveformSizeAndOffsets(EXPLICIT_FP32, 0, kPoints, 0, 0, 0, c, 0);
            wfm.setBegOfCurveStorage(&samples[c * kPoints], c, 0);
            wfm.setEndOfCurveStorage(&samples[c * kPoints] + kPoints, c, 0);
        }
        wfm.setNValueFP32(NAN, 0, 0);
        wfm.setImplicitDimensionSize(kPoints, 0, 0);
        wfm.setImplicitDimensionScale(horzScale, 0, 0);
        wfm.setImplicitDimensionOffset(-4e-6, 0, 0);
        wfm.setImplicitDimensionReferencePoint(0.25, 0, 0);
        wfm.setImplicitDimensionUserViewScale(2e-6, 0, 0);
        wfm.setImplicitDimensionUserViewOffset(1e-6, 0, 0);
        wfm.setImpDimUserViewPointDensity(3, 0, 0);
        wfm.setHorizontalReference(20.0, 0, 0);
        wfm.setTriggerDelay(5e-9, 0, 0);
        wfm.setExplicitDimensionScale(1.0, 0, 0);
        wfm.setAccumulatedWfmCnt(1, 0);
        wfm.setTargetAccumulationCnt(1, 0);
        wfm.setAcquisitionCounter(100);
    }
    static constexpr uint32_t kPoints = 8;
    WfmFacade wfm;
    std::vector<float> samples;
};

// GoogleTest builds a new fixture, and so a new manager, for each test. Within a test the
// persistent context carries what one pass learned into the next; a loop that needs a true first
// run again calls initPersistentContext().
class Characterisation : public ::testing::Test {
protected:
    void SetUp() override { env()->setStatusChangeInfo(0, ~0u); }
    MathMeas_Environment* env() { return manager.fetchCurrentEnvironment(); }
    MathMeas_PersistentContext* remembered() { return env()->getPersistentContext(); }
    // The executor's normal pass up to its code blocks: a reset pool, the run's
    // adaptors and the source characterisation.
    uint32_t characteriseSources(std::vector<WfmFacade*> sources)
    {
        // The order matters: the environment is fetched after the reset, and the adaptors are set
        // up last, when the context already names its environment, target and sources.
        manager.resetToBaseEnvironment();
        sc.pCurrentEnvironment = manager.fetchCurrentEnvironment();
        sc.pwfTarget = &target->wfm;
        // The sources object gets a bare pointer into list, so the array has to be a member: the
        // by-value parameter dies on return, while pass() still uses the context for the target
        // header.
        list = sources;
        run = std::make_unique<MathMeasSources>(list.data(), nullptr, static_cast<uint16_t>(list.size()));
        sc.pSources = run.get();
        sc.setupResourceAdaptors();
        return characterizeSourceHeader(sc);
    }
    // The whole pass (with nothing between the two characterisations).
    uint32_t pass(std::vector<WfmFacade*> sources)
    {
        // The source half returns its change word and also leaves it in the environment; the
        // target half consumes it. Tests that look at the state between the two call
        // characteriseSources() alone.
        const uint32_t status = characteriseSources(std::move(sources));
        characterizeTargetHeader(sc, status);
        return status;
    }
    MathMeas_Environment_Manager manager;
    SnipletContext sc{&manager, nullptr, nullptr};
    // A target not yet computed: no axis, nothing accumulated.
    static std::unique_ptr<Wave> newTarget(uint32_t frames = 0)
    {
        auto t = std::make_unique<Wave>(frames, 0.0);
        t->wfm.setAccumulatedWfmCnt(0, 0);
        return t;
    }
    std::unique_ptr<Wave> target = newTarget();
    std::vector<WfmFacade*> list;
    std::unique_ptr<MathMeasSources> run;
};

TEST_F(Characterisation, TheFirstRunMarksEverythingAndTheTargetTakesTheSourcesAxis)
{
    Wave source;
    // Two of two differs from the 0 accumulated and 1 wanted that a new target starts with, so the
    // counts checked below must have come from the source.
    source.wfm.setAccumulatedWfmCnt(2, 0);
    source.wfm.setTargetAccumulationCnt(2, 0);
    // This is every bit except 0x1000 and 0x2000. Those two tell of something else than a header
    // change: later tests get 0x2000 when there is nothing new to compute and 0x1000 while the
    // live source is still accumulating.
    EXPECT_EQ(pass({&source.wfm}), 0xFFFFCFFFu);
    EXPECT_EQ(remembered()->characterisingSource, 0);
    EXPECT_EQ(remembered()->liveSource, 0);
    WfmFacade& t = target->wfm;
    EXPECT_EQ(t.getImplicitDimensionScale(0, 0), 1e-6);
    EXPECT_EQ(t.getImplicitDimensionOffset(0, 0), -4e-6);
    EXPECT_EQ(t.getImplicitDimensionReferencePoint(0, 0), 0.25);
    EXPECT_EQ(t.getImplicitDimensionUserViewScale(0, 0), 2e-6);
    EXPECT_EQ(t.getImplicitDimensionUserViewOffset(0, 0), 1e-6);
    EXPECT_EQ(t.getImplicitDimensionUserViewPointDensity(0, 0), 3u);
    EXPECT_EQ(t.getHorizontalReference(0, 0), 20.0);
    EXPECT_EQ(t.getTriggerDelay(0, 0), 5e-9);
    EXPECT_EQ(t.getAccumulatedWfmCnt(0), 2u);
    EXPECT_EQ(t.getTargetAccumulationCnt(0), 2u);
    EXPECT_EQ(t.getAcquisitionCounter(), lastSequenceTag(2)) << "a result of this run";
    EXPECT_EQ(env()->getStatusChangeInfo(), 0u) << "the change word is consumed";
}

// Which source characterises the target and which is live: the first vector,
// replaced by a live one that fits the target better.
TEST_F(Characterisation, TheCharacterisingSourceIsTheLiveOneThatFitsTheTarget)
{
    struct Source {
        bool live;
        uint32_t points;   // 0: a measured value
    };
    struct Case {
        const char* what;
        WfmDataType targetKind;
        BaseType targetBase;
        std::vector<Source> sources;
        // Indexes into sources, -1 for none. They are chosen separately: in the second case source
        // 1 characterises because its 8 points fit the target, though it is static, while source 0
        // with 4 points is still the live one.
        int32_t characterising, live;
    };
    const Case cases[] = {
        {"a live one of the target's size", WFMDATA_VECTOR, BASE_TIME, {{false, 8}, {true, 8}}, 1, 1},
        {"the size first", WFMDATA_VECTOR, BASE_TIME, {{true, 4}, {false, 8}}, 1, 0},
        {"a live one of another size does not", WFMDATA_VECTOR, BASE_TIME, {{false, 8}, {true, 4}}, 0, 1},
        {"a spectrum takes any live one", WFMDATA_VECTOR, BASE_SPECTRAL_MAG, {{false, 8}, {true, 4}}, 1, 1},
        {"a spectrum keeps a live one", WFMDATA_VECTOR, BASE_SPECTRAL_PHASE, {{true, 4}, {true, 8}}, 0, 0},
        {"a pixel map takes the first live one", WFMDATA_PIXMAP, BASE_TIME, {{false, 8}, {true, 4}}, 1, 1},
        {"and keeps it", WFMDATA_PIXMAP, BASE_TIME, {{true, 4}, {true, 8}}, 0, 0},
        {"a measured value is only live", WFMDATA_VECTOR, BASE_TIME, {{true, 0}, {false, 8}}, 1, 0},
        {"nothing to characterise", WFMDATA_VECTOR, BASE_TIME, {{false, 0}}, -1, -1},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<Wave>> vectors;
        std::vector<std::unique_ptr<WfmFacade>> values;
        std::vector<WfmFacade*> sources;
        for (const Source& s : c.sources) {
            WfmFacade* w;
            if (s.points == 0) {
                values.push_back(std::make_unique<WfmFacade>(WFMDATA_SCALAR_MEAS, 1));
                w = values.back().get();
            } else {
                vectors.push_back(std::make_unique<Wave>());
                w = &vectors.back()->wfm;
                // Only the size in the header changes; the storage stays at eight floats. The
                // vector target has 8 points, so a source of 4 is one that does not fit.
                w->setImplicitDimensionSize(s.points, 0, 0);
            }
            if (!s.live)
                w->makeWfmSetStatic();
            sources.push_back(w);
        }
        target = newTarget();
        // The pixel map replaces the target in its own cases. That is why the context is filled in
        // by hand below: characteriseSources() uses target->wfm every time.
        WfmFacade pixmap(WFMDATA_PIXMAP, 1);
        WfmFacade* t = &target->wfm;
        if (c.targetKind == WFMDATA_PIXMAP)
            t = &pixmap;
        else
            target->wfm.setBaseType(c.targetBase, 0, 0);
        manager.resetToBaseEnvironment();
        sc.pCurrentEnvironment = manager.fetchCurrentEnvironment();
        sc.pwfTarget = t;
        MathMeasSources run(sources.data(), nullptr, static_cast<uint16_t>(sources.size()));
        sc.pSources = &run;
        sc.setupResourceAdaptors();
        characterizeSourceHeader(sc);
        EXPECT_EQ(remembered()->characterisingSource, c.characterising) << c.what;
        EXPECT_EQ(remembered()->liveSource, c.live) << c.what;
        // The sources object lives only for this iteration, so the context must let go of it
        // before it is destroyed.
        sc.pSources = nullptr;
    }
}

TEST_F(Characterisation, NothingNewLeavesTheTargetAsItWasUntilTheNextAcquisition)
{
    Wave source;
    ASSERT_EQ(pass({&source.wfm}), 0xFFFFCFFFu);
    const uint64_t result = target->wfm.getAcquisitionCounter();
    // The counter is still 100, so only the nothing-new bit is set. The second repeat shows that
    // such a pass does not disturb what is remembered.
    EXPECT_EQ(pass({&source.wfm}), 0x2000u);
    EXPECT_EQ(pass({&source.wfm}), 0x2000u);
    EXPECT_EQ(target->wfm.getAcquisitionCounter(), result) << "no new result while nothing is acquired";
    source.wfm.setAcquisitionCounter(101);
    // A word of 0 still means there is work: the counter moved from 100 to 101, and no compared
    // header field changed.
    EXPECT_EQ(pass({&source.wfm}), 0u) << "a new acquisition of the same kind";
    EXPECT_NE(target->wfm.getAcquisitionCounter(), result);
    EXPECT_EQ(target->wfm.getAcquisitionCounter(), lastSequenceTag(2));
    EXPECT_EQ(remembered()->highestAcqCounter, 101u);
}

// The executor runs no block for a run with nothing new.
class Counter : public MathMeasTokenCodeBody {
public:
    Counter() : MathMeasTokenCodeBody(INITIALIZE_CODE) {}
    MathMeasTokenCodeBody* clone() override { return new Counter(); }
    size_t howbig() override { return sizeof(Counter); }
    SnipletContext& scInitialize(SnipletContext& c) override
    {
        ++runs;
        return c;
    }
    // Static, because clone() makes further Counter objects and the runs of all of them must land
    // in one total.
    static inline int runs = 0;
};

TEST_F(Characterisation, TheExecutorRunsNoCodeWhenNothingIsNew)
{
    const uint16_t sizes[] = {1};
    MathMeasCodeBlockSet* blocks = MathMeasCodeBlockMgr::generateASetOfCodeBlocks(nullptr, sizes, 1);
    // Generators live on, as the libraries' do.
    auto* generator = new MathMeasCodeBodyGenerator("test", new Counter(), static_cast<uint16_t>(1));
    const uint16_t ids[] = {static_cast<uint16_t>(generator->MathMeasFetchId())};
    blocks->generateCode(ids, 1, 2, ~0u);
    MathMeas_RTL_Data program;
    Wave source;
    WfmFacade* sources[] = {&source.wfm};
    MathMeasSources s(sources, nullptr, 1);
    // The count is static and outlives the test, so a repeated run in the same process would
    // otherwise start above zero.
    Counter::runs = 0;
    // executeCode() is given the target and sources directly, so the fixture's context is not set
    // up here. The count goes 1, 1, 2: a first run, the same counter of 100 again, then a counter
    // of 200.
    manager.executeCode(&target->wfm, &s, nullptr, &program, blocks, 0);
    EXPECT_EQ(Counter::runs, 1);
    manager.executeCode(&target->wfm, &s, nullptr, &program, blocks, 0);
    EXPECT_EQ(Counter::runs, 1) << "nothing new";
    source.wfm.setAcquisitionCounter(200);
    manager.executeCode(&target->wfm, &s, nullptr, &program, blocks, 0);
    EXPECT_EQ(Counter::runs, 2);
    blocks->throwawayCode();
    MathMeasCodeBlockMgr::deleteASetOfCodeBlocks(blocks);
}

TEST_F(Characterisation, ANewTargetCountOfTheLiveSourceRestartsASampleOrMinMaxTarget)
{
    struct Case {
        ExpStorageType storage;
        bool emptied;
    };
    for (const Case& c : {Case{EXPLICIT_SAMPLE, true}, Case{EXPLICIT_MIN_MAX, true}, Case{EXPLICIT_VERT_HIST, false}}) {
        target = newTarget();
        target->wfm.setExplicitDimensionStorageType(c.storage, 0, 0);
        // Each storage type needs a first run of its own; otherwise the next pass would be
        // compared with the source remembered from the previous case.
        env()->initPersistentContext();
        Wave source;
        ASSERT_EQ(pass({&source.wfm}), 0xFFFFCFFFu);
        // The target has accumulated since; the environment has moved on to
        // another transaction.
        target->wfm.setAccumulatedWfmCnt(3, 0);
        target->wfm.setTransactionStamp(4);
        manager.setTransactionStamp(5);
        const uint64_t result = target->wfm.getAcquisitionCounter();
        // The wanted count goes from 1 to 4 while the acquisition counter stays at 100, so the new
        // count alone brings the restart. Four of four keeps the source complete and bit 0x1000
        // clear.
        source.wfm.setTargetAccumulationCnt(4, 0);
        source.wfm.setAccumulatedWfmCnt(4, 0);
        // Only the source half runs, because the target half would go on to overwrite the
        // accumulated count that is checked below as 0 or 3.
        EXPECT_EQ(characteriseSources({&source.wfm}), 0xFFFFCFFFu) << c.storage;
        EXPECT_EQ(target->wfm.isCurveBufferNull(0), c.emptied) << c.storage;
        EXPECT_EQ(std::isnan(target->samples[0]), c.emptied) << c.storage;
        EXPECT_EQ(target->wfm.getAccumulatedWfmCnt(0), c.emptied ? 0u : 3u) << c.storage;
        if (c.emptied) {
            EXPECT_NE(target->wfm.getAcquisitionCounter(), result);
            EXPECT_EQ(target->wfm.getAcquisitionCounter(), lastSequenceTag(2));
        } else
            EXPECT_EQ(target->wfm.getAcquisitionCounter(), result);
        EXPECT_EQ(env()->getClearTransactionTag(), 5u) << "a clear request";
        manager.setTransactionStamp(0);
    }
}

TEST_F(Characterisation, AFinishedTargetWaitsWhileItsLiveSourceAccumulates)
{
    struct Case {
        // A target stands when it holds at least what it wants and more than one waveform. So 3 of
        // 3 and 3 of 2 give 0x3000, which is 0x1000 plus the nothing-new bit 0x2000, while 1 of 1
        // and 3 of 5 give 0x1000 alone.
        uint32_t targetHolds, targetWants;
        uint32_t status;
    };
    const Case cases[] = {
        {3, 3, 0x3000},   // finished: it stands
        {3, 2, 0x3000},
        {1, 1, 0x1000},   // one waveform is no finished result
        {3, 5, 0x1000},   // still accumulating itself
    };
    for (const Case& c : cases) {
        target = newTarget();
        env()->initPersistentContext();
        Wave source;
        source.wfm.setAccumulatedWfmCnt(1, 0);
        source.wfm.setTargetAccumulationCnt(4, 0);
        pass({&source.wfm});
        // The next acquisition, in a later transaction.
        source.wfm.setAccumulatedWfmCnt(2, 0);
        source.wfm.setAcquisitionCounter(101);
        // These must follow the first pass, which writes the source's counts of 1 and 4 into the
        // target.
        target->wfm.setAccumulatedWfmCnt(c.targetHolds, 0);
        target->wfm.setTargetAccumulationCnt(c.targetWants, 0);
        target->wfm.setTransactionStamp(4);
        manager.setTransactionStamp(5);
        EXPECT_EQ(characteriseSources({&source.wfm}), c.status) << c.targetHolds << " of " << c.targetWants;
        EXPECT_EQ(env()->getStatusChangeInfo(), c.status);
        manager.setTransactionStamp(0);
    }
}

TEST_F(Characterisation, AMeasuredSourceCentresTheTriggerOnEveryFrame)
{
    target = newTarget(3);
    for (uint32_t k = 0; k < 3; ++k)
        target->wfm.setTTOffset(7.0, k, 0);
    // A scalar has no axis to hand on. The target starts with a reference of 20.0, a delay of 5e-9
    // and offsets of 7.0, so the 50.0 and the zeros below must have been written by the pass.
    WfmFacade measured(WFMDATA_SCALAR_MEAS, 1);
    measured.setAccumulatedWfmCnt(1, 0);
    measured.setTargetAccumulationCnt(1, 0);
    pass({&measured});
    EXPECT_EQ(remembered()->characterisingSource, -1) << "a scalar never characterises";
    EXPECT_EQ(target->wfm.getHorizontalReference(0, 0), 50.0);
    EXPECT_EQ(target->wfm.getTriggerDelay(0, 0), 0.0);
    for (uint32_t k = 0; k < 3; ++k)
        EXPECT_EQ(target->wfm.getTTOffset(k, 0), 0.0) << "frame " << k;
}

TEST_F(Characterisation, AStaticTargetComputesOnlyFromTheWaveformItFirstSaw)
{
    target->wfm.makeWfmSetStatic();
    Wave first, other;
    EXPECT_EQ(pass({&first.wfm}), 0xFFFFCFFFu);
    EXPECT_EQ(remembered()->staticSource, &first.wfm);
    // The two waves have equal headers and differ by address. A counter of 300 is above the
    // remembered 100 and still brings no work, and the repeated pass shows that the refused
    // waveform does not take the place of the first.
    other.wfm.setAcquisitionCounter(300);
    EXPECT_EQ(pass({&other.wfm}), 0x2000u) << "another waveform in the same place";
    EXPECT_EQ(pass({&other.wfm}), 0x2000u);
    first.wfm.setAcquisitionCounter(400);
    EXPECT_EQ(pass({&first.wfm}), 0u) << "the one it remembers, acquired anew";
}

TEST_F(Characterisation, ASpectralTargetsFramesHaveNoTriggerOffset)
{
    struct Case {
        BaseType base;
        double frame0, frame1;
    };
    // The source offsets are 1.5, 2.5 and 3.5 with two frames acquired, and the target starts at
    // 9.0 throughout. A time target takes 1.5 and 2.5, a spectral one gets 0.0 twice, and frame 2
    // keeps 9.0 in each case.
    for (const Case& c : {Case{BASE_TIME, 1.5, 2.5}, Case{BASE_SPECTRAL_MAG, 0.0, 0.0}, Case{BASE_SPECTRAL_PHASE, 0.0, 0.0}}) {
        target = newTarget(3);
        target->wfm.setBaseType(c.base, 0, 0);
        env()->initPersistentContext();
        Wave source(3);
        for (uint32_t k = 0; k < 3; ++k) {
            source.wfm.setTTOffset(1.5 + k, k, 0);
            target->wfm.setTTOffset(9.0, k, 0);
        }
        source.wfm.setNumberOfAcquiredTrevanishs(2, 0);
        pass({&source.wfm});
        EXPECT_EQ(target->wfm.getNumberOfAcquiredTrevanishs(0), 2u) << c.base;
        EXPECT_EQ(target->wfm.getTTOffset(0, 0), c.frame0) << c.base;
        EXPECT_EQ(target->wfm.getTTOffset(1, 0), c.frame1) << c.base;
        EXPECT_EQ(target->wfm.getTTOffset(2, 0), 9.0) << c.base << ": not acquired";
    }
}

}  // namespace
