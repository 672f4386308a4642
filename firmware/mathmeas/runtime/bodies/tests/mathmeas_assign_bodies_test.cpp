// The assignment bodies through the real executor: values into a float target
// (single precision, infinities), the non-threaded "=" that writes nothing, the
// exchange of storage of ".=" (also of segmented sets), the envelope ordering
// and the histogram bodies' two passes; their prototypes and clones.
#include "mathmeas/runtime/bodies/mathmeas_assign_bodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

#include "code_body_fixture.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/runtime/bodies/mathmeas_math_bodies.h"
#include "mathmeas/runtime/bodies/mathmeas_template_bodies.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/mathmeas_rtl_code.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "memLib.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

namespace assigntest {

using codetest::Header;
using codetest::Prototypes;

// A waveform of 32-bit floats whose curve storage is the vector beside it. With scale 1 and offset
// 0 the stored samples equal the values. The waveform keeps a raw pointer, so the vector must not
// reallocate; the tests assign lists of the same length, which reuse the storage.
class FloatRecord {
public:
    explicit FloatRecord(uint32_t points) : wfm(WFMDATA_VECTOR, 1), samples(points)
    {
        wfm.setWaveformSizeAndOffsets(EXPLICIT_FP32, 0, points, 0, 0, 0, 0, 0);
        wfm.setExplicitDimensionScale(1.0, 0, 0);
        wfm.setExplicitDimensionOffset(0.0, 0, 0);
        wfm.setExplicitDimensionUserViewScale(1.0, 0, 0);
        wfm.setImpDimUserViewPointDensity(1, 0, 0);
        wfm.setBegOfCurveStorage(samples.data(), 0, 0);
    }
    WfmFacade wfm;
    std::vector<float> samples;
};

// Records the stack depth each pass leaves.
class Depth : public MathMeasTokenCodeBody {
public:
    // The vector belongs to the test and must outlive the block; a clone writes into the same one.
    Depth(uint32_t capabilities, std::vector<uint16_t>* seen) : MathMeasTokenCodeBody(capabilities), seen_(seen) {}
    MathMeasTokenCodeBody* clone() override { return new Depth(ulCapabilityList, seen_); }
    size_t howbig() override { return sizeof(Depth); }
    SnipletContext& scNonThreaded(SnipletContext& c) override
    {
        // Only looks at the stack and leaves it as it is, so it can stand between any two bodies
        // without changing what they find.
        seen_->push_back(c.pExecutionStack->MathMeasStackDepth());
        return c;
    }

private:
    std::vector<uint16_t>* seen_;
};

// Pushes the value it was made with.
class Value : public MathMeasTokenCodeBody {
public:
    Value(uint32_t capabilities, double v) : MathMeasTokenCodeBody(capabilities), v_(v) {}
    MathMeasTokenCodeBody* clone() override { return new Value(ulCapabilityList, v_); }
    size_t howbig() override { return sizeof(Value); }
    SnipletContext& scThreaded(SnipletContext& c) override
    {
        // Adds a third of the sample index, so neighbouring samples differ and most values have no
        // exact float form. A result written to the wrong sample, or not rounded, would then show.
        c.pExecutionStack->push(v_ + static_cast<double>(c.ulSampleIndex) / 3.0);
        return c;
    }
    SnipletContext& scNonThreaded(SnipletContext& c) override { return scThreaded(c); }

private:
    double v_;
};

class Assignments : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Once per program, as the start-up makes them.
        if (ptcbMathMeasVectorDiv == nullptr)
            MathMeasCreateMathTemplateCB();
    }
    // Runs at the end of each test and also in the middle of one, through restart().
    void TearDown() override
    {
        // Generated code is released block by block first; an entry without a block has none to
        // release.
        for (MathMeasCodeBlockSet* b = blocks; b != nullptr; b = b->pcbsNext)
            if (b->pptcbBlock != nullptr)
                b->throwawayCode();
        MathMeasCodeBlockMgr::deleteASetOfCodeBlocks(blocks);
        // Without this, the call at the end of a test that used restart() would delete the same
        // set twice.
        blocks = nullptr;
    }
    // A new block set needs a new manager: a manager's context keeps the set of its first run.
    void restart()
    {
        TearDown();
        // The environment belongs to the manager, so settings made through environment() before a
        // restart are lost and must be made again.
        manager = std::make_unique<MathMeas_Environment_Manager>();
    }
    // A generator owns its body: the library's prototypes are given as copies.
    void makeBlock(uint16_t mode, std::vector<MathMeasTokenCodeBody*> bodies)
    {
        std::vector<uint16_t> ids;
        for (MathMeasTokenCodeBody* b : bodies) {
            // A library prototype missing from this list would be handed over itself and end up
            // owned by a generator. Another prototype used in a test has to be added here first.
            if (b == ptcbMathMeasVectorAssign || b == ptcbMathMeasVectorDotAssign || b == ptcbMathMeasMinMaxAssign ||
                b == ptcbMathMeasAssignYTHisto || b == ptcbMathMeasAssignPixmapHisto || b == ptcbMathMeasConstDotAssign)
                ids.push_back(prototypes.add(b->clone()));
            else
                ids.push_back(prototypes.add(b));
        }
        const uint16_t size = static_cast<uint16_t>(ids.size());
        blocks = MathMeasCodeBlockMgr::generateASetOfCodeBlocks(nullptr, &size, 1);
        // The ids keep the order of the bodies given, which is the order of execution. The tests
        // pass mode 1 for a threaded block and 2 for a non-threaded one.
        blocks->generateCode(ids.data(), size, mode, ~0u);
    }
    void run(uint32_t pass, std::vector<WfmFacade*> sources)
    {
        MathMeasSources s(sources.data(), nullptr, static_cast<uint16_t>(sources.size()));
        // The records a test assigns to are passed as sources as well; target is a bare header
        // that describes only the kind of set and its frames.
        manager->executeCode(&target, &s, nullptr, &program, blocks, pass);
    }
    // Makes the body that stands for the n-th waveform in the list given to run(). makeBlock()
    // passes it on to a generator, so each one is used once.
    MathMeasTokenCodeBody* source(uint32_t n) { return generic.create(n); }

    Prototypes prototypes;
    MathMeasGenericSource generic{MATHMEAS_OPERAND_CAPABILITIES, 0};
    MathMeasCodeBlockSet* blocks = nullptr;
    std::unique_ptr<MathMeas_Environment_Manager> manager = std::make_unique<MathMeas_Environment_Manager>();
    // Asks the current manager each time, because a reference kept across restart() would point
    // into the destroyed one.
    MathMeas_Environment& environment() { return *manager->fetchCurrentEnvironment(); }
    std::unique_ptr<MathMeas_RTL_Data> owned = std::make_unique<MathMeas_RTL_Data>();
    // Bound to the object held by owned, which must therefore be declared before it. It survives
    // restart(), so dimensions and record length need setting only once per test.
    MathMeas_RTL_Data& program = *owned;
    Header target;
};

TEST_F(Assignments, PrototypesCapabilitiesAndClones)
{
    EXPECT_EQ(ptcbMathMeasVectorAssign->ulCapabilityListGet(), 0x140u);
    EXPECT_EQ(ptcbMathMeasVectorDotAssign->ulCapabilityListGet(), 0x140u);
    EXPECT_EQ(ptcbMathMeasConstDotAssign->ulCapabilityListGet(), 0x140u);
    EXPECT_EQ(ptcbMathMeasScalarAssign->ulCapabilityListGet(), 0x140u);
    EXPECT_EQ(ptcbMathMeasMinMaxAssign->ulCapabilityListGet(), 0x2140u);
    EXPECT_EQ(ptcbMathMeasAssignYTHisto->ulCapabilityListGet(), 0x500u);
    EXPECT_EQ(ptcbMathMeasAssignPixmapHisto->ulCapabilityListGet(), 0x500u);
    // A clone carries its screen geometry.
    auto* histo = static_cast<MathMeasAssignHisto*>(ptcbMathMeasAssignPixmapHisto);
    // Changes the shared prototype itself, with a value that a fresh body would not hold. It is
    // put back to 0 below, as later tests clone the same object.
    histo->sa.pointsPerColumn = -7;
    std::unique_ptr<MathMeasTokenCodeBody> copy(histo->clone());
    ASSERT_NE(dynamic_cast<MathMeasAssignPixmapHisto*>(copy.get()), nullptr);
    EXPECT_EQ(static_cast<MathMeasAssignHisto*>(copy.get())->sa.pointsPerColumn, -7);
    histo->sa.pointsPerColumn = 0;
    std::unique_ptr<MathMeasTokenCodeBody> yt(ptcbMathMeasAssignYTHisto->clone());
    EXPECT_NE(dynamic_cast<MathMeasAssignYTHisto*>(yt.get()), nullptr);
    EXPECT_EQ(yt->howbig(), sizeof(MathMeasAssignYTHisto));
}

TEST_F(Assignments, AValueGoesIntoEverySampleInSinglePrecision)
{
    program.MathMeas_SetTargetNumberOfDimensions(1);
    program.MathMeas_SetTargetRecordLength(500, 0);
    FloatRecord result(500);
    // The value is pushed before the destination, so the assignment finds the destination on top
    // and the value under it.
    makeBlock(1, {new Value(THREADED_CODE | NONTHREADED_CODE, 0.1), source(0), ptcbMathMeasVectorAssign});
    run(0, {&result.wfm});
    for (uint32_t i = 0; i < 500; ++i)
        ASSERT_EQ(result.samples[i], static_cast<float>(0.1 + i / 3.0)) << i;
    restart();

    // Too large for a float: over range.
    makeBlock(1, {new Value(THREADED_CODE | NONTHREADED_CODE, 1e300), source(0), ptcbMathMeasVectorAssign});
    // 1e300 is far beyond the largest float, about 3.4e38, and must become positive infinity
    // rather than a clipped finite number.
    run(0, {&result.wfm});
    EXPECT_TRUE(std::isinf(result.samples[0]) && result.samples[0] > 0);
    Conversions_Strategy* s = MathMeas_Select_Conversion_Strategy(&result.wfm, 0, 0);
    // Read back through the conversions, the stored infinity is reported as over range, so the
    // condition survives the narrow type.
    EXPECT_EQ(s->getSampleCodeAt(0), SC_OVER);
    delete s;
    restart();

    // In a non-threaded block nothing is written and two entries go.
    std::vector<uint16_t> depths;
    // A marker that neither the earlier infinity nor the value 2.0 could produce, so any write
    // would be noticed.
    std::fill(result.samples.begin(), result.samples.end(), 5.0f);
    // The first value is one entry more than the assignment needs. It shows that the body takes
    // just its own pair and leaves what lies beneath.
    makeBlock(2, {new Value(THREADED_CODE | NONTHREADED_CODE, 2.0), new Value(THREADED_CODE | NONTHREADED_CODE, 2.0),
                  source(0), new Depth(NONTHREADED_CODE, &depths), ptcbMathMeasVectorAssign,
                  new Depth(NONTHREADED_CODE, &depths)});
    run(0, {&result.wfm});
    ASSERT_EQ(depths.size(), 2u);
    // The value and the destination are removed even though nothing is stored; entries left behind
    // would shift the operands of the bodies that follow.
    EXPECT_EQ(depths[0] - depths[1], 2);
    EXPECT_EQ(result.samples[0], 5.0f);
    EXPECT_EQ(result.samples[499], 5.0f);
}

TEST_F(Assignments, DotAssignmentExchangesTheStorageOfTwoRecords)
{
    program.MathMeas_SetTargetNumberOfDimensions(1);
    program.MathMeas_SetTargetRecordLength(4, 0);
    target = Header(WFMSET_SINGLE, 1, 1);
    FloatRecord from(4), to(4);
    from.samples = {1, 2, 3, 4};
    to.samples = {9, 9, 9, 9};
    // Noted before the run, since afterwards each waveform answers with the other's pointer.
    float* fromStorage = from.samples.data();
    float* toStorage = to.samples.data();
    makeBlock(2, {source(0), source(1), ptcbMathMeasVectorDotAssign});
    run(0, {&from.wfm, &to.wfm});
    // Only the pointers inside the waveforms change hands. The vectors keep their contents, so
    // after this to.wfm reads memory owned by from, and both records must stay alive.
    EXPECT_EQ(to.wfm.getBegOfCurveStorage(0, 0), fromStorage);
    EXPECT_EQ(from.wfm.getBegOfCurveStorage(0, 0), toStorage);
    EXPECT_EQ(static_cast<float*>(to.wfm.getBegOfCurveStorage(0, 0))[2], 3.0f);
    EXPECT_EQ(static_cast<float*>(from.wfm.getBegOfCurveStorage(0, 0))[2], 9.0f);
    EXPECT_EQ(to.wfm.getNumberOfAcquiredTrevanishs(0), 1u);
    restart();

    // In a threaded block it copies.
    FloatRecord a(4), b(4);
    a.samples = {5, 6, 7, 8};
    makeBlock(1, {source(0), source(1), ptcbMathMeasVectorDotAssign});
    run(0, {&a.wfm, &b.wfm});
    EXPECT_EQ(b.samples, (std::vector<float>{5, 6, 7, 8}));
    // The destination still has its own storage, so the equal samples above were copied and not
    // exchanged.
    EXPECT_EQ(b.wfm.getBegOfCurveStorage(0, 0), b.samples.data());
}

TEST_F(Assignments, DotAssignmentOfSegmentedSetsRebindsEveryFrame)
{
    constexpr uint32_t kFrames = 10;
    program.MathMeas_SetTargetNumberOfDimensions(1);
    program.MathMeas_SetTargetRecordLength(2, 0);
    target = Header(WFMSET_TREVANISH, kFrames, kFrames);
    // Two segmented sets of 10 frames of 2 points, each frame after the last.
    struct Set {
        WfmFacade wfm{kFrames};
        std::vector<float> storage = std::vector<float>(2 * kFrames);
        explicit Set(float base)
        {
            for (uint32_t f = 0; f < kFrames; ++f) {
                wfm.setWaveformSizeAndOffsets(EXPLICIT_FP32, 0, 2, 0, 0, 0, f, 0);
                // Frame f holds base + f and base + f + 0.5, so every sample of both sets is
                // different: the source runs from 100 to 109.5, the destination from 0 to 9.5.
                storage[2 * f] = base + f;
                storage[2 * f + 1] = base + f + 0.5f;
            }
            wfm.setExplicitDimensionScale(1.0, 0, 0);
            wfm.setExplicitDimensionOffset(0.0, 0, 0);
            // Binds all frames to the one buffer in a single call, after their sizes are set.
            // Frame f then begins at float 2 * f, and the length is given in bytes: 20 floats make
            // 80.
            wfmSetAllCurveBufferPtrs(&wfm, storage.data(), static_cast<uint32_t>(storage.size() * sizeof(float)));
            wfm.setNumberOfAcquiredTrevanishs(kFrames, 0);
        }
    } from(100), to(0);
    const uint32_t end = from.wfm.getEndOfCurveBufferOffsetInBytes(0, 0);
    // Two floats of 4 bytes for the first frame.
    EXPECT_EQ(end, 8u);
    makeBlock(2, {source(0), source(1), ptcbMathMeasVectorDotAssign});
    run(0, {&from.wfm, &to.wfm});
    EXPECT_EQ(to.wfm.getBegOfCurveStorage(0, 0), from.storage.data());
    // The last frame lies 9 * 2 = 18 floats in. Checking it together with frame 0 shows that the
    // exchange covers the whole set and not just the frame in hand.
    EXPECT_EQ(to.wfm.getBegOfCurveStorage(9, 0), from.storage.data() + 18);
    EXPECT_EQ(from.wfm.getBegOfCurveStorage(9, 0), to.storage.data() + 18);
    EXPECT_EQ(to.wfm.getNumberOfAcquiredTrevanishs(0), kFrames);
    // Both adaptors end on frame 0 of their new storage.
    SnipletContext* context = manager->snipletContext();
    GenericResourceAdaptor* sourceAdaptor = context->pgraGenericAdaptors[0];
    GenericResourceAdaptor* targetAdaptor = context->pgraGenericAdaptors[1];
    // The adaptors hold a base address of their own, which must follow the exchange; otherwise a
    // later access would go to the old storage.
    EXPECT_EQ(targetAdaptor->pvBaseAddressGet(), from.storage.data());
    EXPECT_EQ(sourceAdaptor->pvBaseAddressGet(), to.storage.data());
}

TEST_F(Assignments, EnvelopeOrderingAfterEachFrame)
{
    program.MathMeas_SetTargetNumberOfDimensions(1);
    // The record length counts pairs: two of them make up the four stored floats.
    program.MathMeas_SetTargetRecordLength(2, 0);
    FloatRecord envelope(4);
    envelope.wfm.setExplicitDimensionStorageType(EXPLICIT_MIN_MAX, 0, 0);
    // One pair in each order. Afterwards the larger value comes first in both, so 1, 3 is swapped
    // and 3, 1 is left alone.
    envelope.samples = {1, 3, 3, 1};
    makeBlock(1, {source(0), ptcbMathMeasMinMaxAssign});
    run(0, {&envelope.wfm});
    EXPECT_EQ(envelope.samples, (std::vector<float>{3, 1, 3, 1}));
    restart();

    // With no frames the reordering runs over none.
    envelope.samples = {1, 3, 3, 1};
    // The body is called directly here, without the executor, so that the frame count can be set
    // to zero. The test has to supply the stack and the memory pool itself.
    MathMeasMinMaxAssign body(MATHMEAS_MINMAX_ASSIGN_CAPABILITIES);
    SnipletContext context(nullptr, nullptr, nullptr);
    context.pExecutionStack = new MathMeasStack(8);   // the context's own
    MathMeasStack& stack = *context.pExecutionStack;
    context.ulNumberOfFrames = 0;
    std::vector<char> pool(8192);
    context.pmpEnvironmentPool = memPartCreate(pool.data(), static_cast<unsigned>(pool.size()));
    GenericResourceAdaptor* adaptor = Mathmeas_Create_Adaptor(context, &envelope.wfm, 0);
    stack.push(adaptor);
    body.scTerminatePerAcq(context);
    // The first pair is still out of order, so even a single pass over the record would have
    // changed it.
    EXPECT_EQ(envelope.samples, (std::vector<float>{1, 3, 3, 1}));
    // The adaptor is taken off the stack all the same; the cleanup does not depend on there being
    // a frame.
    EXPECT_EQ(stack.MathMeasStackDepth(), 0);
    delete adaptor;
}

TEST_F(Assignments, HistogramBodiesPrepareBeforeTheyAddInEveryAcquisition)
{
    program.MathMeas_SetTargetNumberOfDimensions(1);
    // One is enough although the source has 500 points: the body runs in a non-threaded block and
    // goes through the source by itself.
    program.MathMeas_SetTargetRecordLength(1, 0);
    environment().setBoxTop(0);
    environment().setBoxBottom(1);
    environment().setBoxLeft(0);
    environment().setBoxRight(1);
    FloatRecord src(500);
    std::fill(src.samples.begin(), src.samples.end(), 1.0f);   // row 125
    WfmFacade histogram(WFMDATA_VECTOR, 1);
    std::vector<uint64_t> bins(200);
    histogram.setWaveformSizeAndOffsets(EXPLICIT_UINT64, 0, 200, 0, 0, 0, 0, 0);
    histogram.setExplicitDimensionStorageType(EXPLICIT_VERT_HIST, 0, 0);
    histogram.setBegOfCurveStorage(bins.data(), 0, 0);
    // The target's code comes before the source's.
    makeBlock(2, {source(1), source(0), ptcbMathMeasAssignYTHisto});
    for (int acquisition = 1; acquisition <= 3; ++acquisition) {
        // The first acquisition asks for a cleared target; the geometry then stays.
        environment().setStatusChangeInfo(acquisition == 1 ? 0x100 : 0, ~0u);
        run(0, {&src.wfm, &histogram});
        // All 500 equal samples fall into bin 199 - 125 = 74, giving 500, 1000 and 1500. A target
        // cleared again in the second or third acquisition would stay at 500.
        EXPECT_EQ(bins[199 - 125], 500u * acquisition);
        EXPECT_EQ(histogram.getAccumulatedWfmCnt(0), static_cast<uint32_t>(acquisition));
        // The run replaces the status word with 0x2000, which is why the loop sets it afresh
        // before each acquisition.
        EXPECT_EQ(environment().getStatusChangeInfo(), 0x2000u);
    }
    // Three times 500 and no more, so no sample has landed in any other bin.
    EXPECT_EQ(std::accumulate(bins.begin(), bins.end(), uint64_t{0}), 1500u);
    // The clone holds the geometry of the last preparation.
    auto* clone = dynamic_cast<MathMeasAssignHisto*>(blocks->pptcbBlock[2]);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->sa.lastIndex, 500);
    EXPECT_EQ(clone->sa.pointsPerColumn, 1);
}

}  // namespace assigntest
