// AVG, MIN and MAX folded over acquisitions, INTG and DIFF along the record,
// each body run by the code-block executor over an environment whose
// status-change word and acquisition counter the test sets per run.
#include "mathmeas/runtime/bodies/mathmeas_accumulating_bodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "mathmeas/compiler/mathmeas_code_generators.h"
#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/compiler/mathmeas_runtime_support.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/mathmeas_rtl_code.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "waveform/wfm_facade.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Compares bytes, not values, so 0.0 and -0.0 differ here although == calls them equal. The MIN
// and MAX cases that keep the earlier of two equal zeros can only be told apart this way.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
// Two NaNs match whatever their payload bits; anything else must agree to the last bit.
bool sameValue(double a, double b) { return (std::isnan(a) && std::isnan(b)) || sameBits(a, b); }

// Values by sample index (one value for a scalar), read and written as a
// persistent temporary or an operand is.
class Values : public GenericResourceAdaptor {
public:
    // Takes the address of the rig's context pointer, not the context itself, and follows it at
    // each access. The rig therefore has to outlive the adaptor's use.
    Values(const SnipletContext* const* context, size_t n, bool perSample)
        : context_(context), values(n, 0.0), perSample_(perSample)
    {
    }
    // The index is looked up at the moment of the call, so the same adaptor object yields another
    // element as the executor moves on to the next sample.
    double getValue() override { return values[index()]; }
    GenericResourceAdaptor* setValue(double v) override
    {
        values[index()] = v;
        return this;
    }
    const SnipletContext* const* context_;
    // Public so that a test can load operands and inspect the accumulator between runs. It must
    // hold at least as many elements as the record has samples, since index() is not checked
    // against its size.
    std::vector<double> values;

private:
    // A scalar uses element 0 without touching the context, so it gives the same value at every
    // sample of a threaded block.
    size_t index() const { return perSample_ ? (*context_)->ulSampleIndex : 0; }
    bool perSample_;
};

// Pushes the operand and (when there is one) the accumulator.
class PushOperands : public MathMeasTokenCodeBody {
public:
    // Both capability bits are given so that the one helper fits a threaded and a non-threaded
    // block.
    PushOperands() : MathMeasTokenCodeBody(THREADED_CODE | NONTHREADED_CODE) {}
    MathMeasTokenCodeBody* clone() override { return new PushOperands(); }
    size_t howbig() override { return sizeof(PushOperands); }
    SnipletContext& scThreaded(SnipletContext& c) override
    {
        // The operand goes first, which leaves the accumulator on top of the stack for the body
        // that follows.
        c.pExecutionStack->push(operand);
        // With a null accumulator the body finds the operand alone, as the constant, INTG and DIFF
        // tests want it.
        if (accumulator != nullptr)
            c.pExecutionStack->push(accumulator);
        return c;
    }
    SnipletContext& scNonThreaded(SnipletContext& c) override { return scThreaded(c); }
    // Static, because each rig makes its own instance deep inside a block and a test has no
    // pointer to it. The adaptor belongs to the test, which sets it before calling run().
    static GenericResourceAdaptor* operand;
    static GenericResourceAdaptor* accumulator;
};
GenericResourceAdaptor* PushOperands::operand = nullptr;
GenericResourceAdaptor* PushOperands::accumulator = nullptr;

// Keeps what the body left on top, by frame and sample index.
class Store : public MathMeasTokenCodeBody {
public:
    Store() : MathMeasTokenCodeBody(THREADED_CODE | NONTHREADED_CODE) {}
    MathMeasTokenCodeBody* clone() override { return new Store(); }
    size_t howbig() override { return sizeof(Store); }
    SnipletContext& scThreaded(SnipletContext& c) override
    {
        // The value is read at once, while the context still stands on this sample; a Values
        // adaptor asked later would answer for another index.
        const double v = c.pExecutionStack->pgraPop()->getValue();
        // Results are appended in execution order. A run of 3 frames of 2 samples gives 6 entries,
        // with frame f, sample i at 2 * f + i.
        result.push_back(v);
        return c;
    }
    SnipletContext& scNonThreaded(SnipletContext& c) override { return scThreaded(c); }
    // Shared by all instances, so Rig::run() empties it before each run and returns a copy.
    static std::vector<double> result;
};
std::vector<double> Store::result;

// The run's target as the bodies see it: its frames and sample interval (a
// constant record, so that the run's own target adaptor reads nothing).
class Target : public WfmFacade {
public:
    Target(uint32_t frames, double interval) : frames_(frames), interval_(interval) {}
    WfmDataType getWaveformDataType(uint32_t) const override { return WFMDATA_SCALAR_CONST; }
    double getManifestConstantValue() const override { return 0.0; }
    // Only a target with more than one frame presents itself as a segmented set.
    WfmSetType getWaveformSetType() const override { return frames_ > 1 ? WFMSET_TREVANISH : WFMSET_SINGLE; }
    uint32_t getNumberOfTrevanishs(uint32_t) const override { return frames_; }
    double getImplicitDimensionScale(unsigned short, uint32_t) const override { return interval_; }

private:
    uint32_t frames_;
    double interval_;
};

// One code block [push, body, store] run by the executor: threaded over len
// samples, or non-threaded once.
class Rig {
public:
    Rig(MathMeasTokenCodeBody* prototype, bool threaded, uint32_t len, uint32_t frames = 1, double interval = 1e-3,
        bool withTarget = true)
        : target_(frames, interval), withTarget_(withTarget)
    {
        // Registers a body under a new generator and returns the id by which generateCode() finds
        // it.
        auto generator = [](MathMeasTokenCodeBody* body) {
            return static_cast<uint16_t>(
                (new MathMeasCodeBodyGenerator("test", body, static_cast<uint16_t>(1)))->MathMeasFetchId());
        };
        // The order of the ids is the order of execution, and it also puts the tested body at
        // index 1, where body() looks for it. The prototype is cloned so that counts and averages
        // built up in a run never reach the library's shared object.
        const uint16_t ids[] = {generator(new PushOperands), generator(prototype->clone()), generator(new Store)};
        const uint16_t sizes[] = {3};
        block_ = MathMeasCodeBlockMgr::generateASetOfCodeBlocks(nullptr, sizes, 1);
        block_->generateCode(ids, 3, threaded ? 1 : 0, ~0u);
        program_ = std::make_unique<MathMeas_RTL_Data>();
        program_->MathMeas_SetTargetNumberOfDimensions(1);
        program_->MathMeas_SetTargetRecordLength(len, 0);
        // The manager's context is fetched only after this first call. The tests create their
        // Values from the slot filled here, so the rig must be constructed before them.
        manager_.executeCode(this->target(), &none_, nullptr, program_.get(), block_, 5);
        context_ = manager_.snipletContext();
    }
    ~Rig()
    {
        // The generated code is dropped before the set that holds it is deleted. Both happen ahead
        // of the destruction of manager_ and program_, which as members go after this body.
        block_->throwawayCode();
        MathMeasCodeBlockMgr::deleteASetOfCodeBlocks(block_);
    }
    // A null target is a case of its own: INTG and DIFF then have no sample interval to work with,
    // and the tests expect zeros.
    WfmFacade* target() { return withTarget_ ? &target_ : nullptr; }
    MathMeas_Environment* environment() { return manager_.fetchCurrentEnvironment(); }
    template <typename T>
    T* body()
    {
        // Reaches the copy that really runs in the block, so its state can be read or forced
        // between runs. The result is null when the body is not a T.
        return dynamic_cast<T*>(block_->pptcbBlock[1]);
    }
    // One run: the status-change word, and a newer acquisition unless told.
    std::vector<double> run(uint32_t status, bool newer = true)
    {
        // When not newer, the counter keeps the value of the previous run, which is how a body
        // learns that it has already seen this acquisition.
        if (newer)
            ++counter_;
        // Status and counter are both written before every run, so no run depends on what the one
        // before left in the status word.
        environment()->setStatusChangeInfo(status, ~0u);
        environment()->getPersistentContext()->highestAcqCounter = counter_;
        // Also discards whatever another rig, or the call in the constructor, may have left in the
        // shared vector.
        Store::result.clear();
        // The two hooks are stubbed for this one call, the first answering 0 and the second doing
        // nothing, and are set back to null right after it.
        mathmeasSetCharacterizers([](SnipletContext&) { return 0u; }, [](SnipletContext&, uint32_t) {});
        manager_.executeCode(target(), &none_, nullptr, program_.get(), block_, 0);
        mathmeasSetCharacterizers(nullptr, nullptr);
        return Store::result;
    }
    const SnipletContext* const* contextSlot() const { return &context_; }

private:
    Target target_;
    bool withTarget_;
    MathMeas_Environment_Manager manager_;
    MathMeasSources none_;
    MathMeasCodeBlockSet* block_ = nullptr;
    std::unique_ptr<MathMeas_RTL_Data> program_;
    const SnipletContext* context_ = nullptr;
    // Starts above the zero that a fresh body holds as its last acquisition, so the first run,
    // with 11, counts as newer.
    uint64_t counter_ = 10;
};

class AccumulatingBodies : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One prototype pointer stands for all four calls: if it is set, the prototypes exist
        // already and are not created a second time.
        if (ptcbMathMeasVectorMax == nullptr) {
            MathMeasCreateAvgCB();
            MathMeasCreateIntgCB();
            MathMeasCreateDiffCB();
            MathMeasCreateFilterCB();
        }
    }
    void TearDown() override
    {
        // The adaptors are locals of the test that has just ended, so the static pointers would
        // otherwise dangle into the next one.
        PushOperands::operand = nullptr;
        PushOperands::accumulator = nullptr;
    }
};

TEST_F(AccumulatingBodies, PrototypesCarryTheirCapabilitiesAndZeroState)
{
    struct Case {
        MathMeasTokenCodeBody* p;
        uint32_t caps;
    } cases[] = {{ptcbMathMeasConstMinMaxAvg, 0xA0}, {ptcbMathMeasScalarAvg, 0x4A0}, {ptcbMathMeasVectorAvg, 0x420},
                 {ptcbMathMeasScalarMin, 0x4A0},      {ptcbMathMeasVectorMin, 0x420}, {ptcbMathMeasScalarMax, 0x4A0},
                 {ptcbMathMeasVectorMax, 0x420},      {ptcbMathMeasScalarIntg, 0x4A0}, {ptcbMathMeasVectorIntg, 0x420},
                 {ptcbMathMeasScalarDiff, 0xA0},      {ptcbMathMeasVectorDiff, 0x420}, {ptcbMathMeasFilter, 0x80}};
    for (const Case& c : cases) {
        ASSERT_NE(c.p, nullptr);
        EXPECT_EQ(c.p->ulCapabilityListGet(), c.caps);
        std::unique_ptr<MathMeasTokenCodeBody> copy(c.p->clone());
        EXPECT_EQ(copy->ulCapabilityListGet(), c.caps);
        // Dereferencing gives the dynamic type, so a clone() inherited from a base class and
        // returning that base would be caught here.
        EXPECT_EQ(typeid(*copy), typeid(*c.p));
    }
    auto* avg = static_cast<MathMeasAvg*>(ptcbMathMeasVectorAvg);
    // The zeros hold in any order of tests only because rigs run clones and leave the prototypes
    // untouched.
    EXPECT_EQ(avg->ullLastAcquisition, 0u);
    EXPECT_EQ(avg->ulAcqCount, 0u);
    EXPECT_EQ(avg->dAvgWeight, 0.0);
    // A clone takes the state along.
    MathMeasVectorAvg state(0x420);
    state.ulAcqCount = 3;
    state.dAvgWeight = 1.0 / 3;
    std::unique_ptr<MathMeasTokenCodeBody> copy(state.clone());
    EXPECT_EQ(static_cast<MathMeasAvg*>(copy.get())->ulAcqCount, 3u);
}

// One step of a fold case: the operand, the status-change word and whether the
// run brings a newer acquisition; the expected result.
struct Step {
    // Given to every sample of the record, so all results of one run must agree.
    double x;
    uint32_t status;
    bool newer;
    double expected;
};

TEST_F(AccumulatingBodies, AvgMinMaxFoldAcquisitionsInScalarAndVectorBodies)
{
    struct Case {
        std::string what;
        MathMeasTokenCodeBody* scalar;
        MathMeasTokenCodeBody* vector;
        // The count passed to setAverage(); the MIN and MAX cases leave it at 0.
        uint32_t n;
        // The steps of a case run in order on one rig, so each expected value builds on the
        // accumulator and count left by the steps before it. A step cannot be removed or moved
        // without recalculating those after it.
        std::vector<Step> steps;
    };
    // The mean moves by (x - mean) / k, with k growing up to the set count. In the first case: 8,
    // then 8 - 4/2 = 6, 6 + 0/3 = 6, 6 - 4/4 = 5, and 5 + 5/4 = 6.25 since k stays at 4. Held runs
    // leave k alone: 12 comes third and gives 6 + 6/3 = 8. An infinite operand is not folded but
    // does count, so the following 2 gives 8 - 6/3 = 6. A NaN start counts too, hence 4 + 4/3 =
    // 16/3.
    std::vector<Case> cases = {
        {"AVG of 4: running mean then weight 1/4", ptcbMathMeasScalarAvg, ptcbMathMeasVectorAvg, 4,
         {{8, 0, true, 8}, {4, 0, true, 6}, {6, 0, true, 6}, {2, 0, true, 5}, {10, 0, true, 6.25}}},
        {"AVG: no newer acquisition holds and does not count", ptcbMathMeasScalarAvg, ptcbMathMeasVectorAvg, 4,
         {{8, 0, true, 8}, {4, 0, true, 6}, {100, 0x2000, true, 6}, {100, 0, false, 6}, {12, 0, true, 8}}},
        {"AVG: count 0 counts as 1", ptcbMathMeasScalarAvg, ptcbMathMeasVectorAvg, 0,
         {{8, 0, true, 8}, {4, 0, true, 4}, {2, 0, true, 2}}},
        {"AVG: +inf after a finite average keeps it", ptcbMathMeasScalarAvg, ptcbMathMeasVectorAvg, 4,
         {{8, 0, true, 8}, {kInf, 0, true, 8}, {2, 0, true, 6}}},
        {"AVG: over range after an over-range average takes the operand", ptcbMathMeasScalarAvg,
         ptcbMathMeasVectorAvg, 4, {{1e308, 0, true, 1e308}, {1.7e308, 0, true, 1.7e308}}},
        {"AVG: NaN after a NaN average takes the operand", ptcbMathMeasScalarAvg, ptcbMathMeasVectorAvg, 4,
         {{kNaN, 0, true, kNaN}, {4, 0, true, 4}, {8, 0, true, 16.0 / 3}}},
        {"AVG: reset with no newer data gives 0, then restarts at 1", ptcbMathMeasScalarAvg, ptcbMathMeasVectorAvg, 4,
         {{8, 0, true, 8}, {5, 0x2001, true, 0.0}, {7, 0, true, 7}, {9, 0, true, 8}}},
        {"MAX: NaN operand ignored, NaN maximum replaced", ptcbMathMeasScalarMax, ptcbMathMeasVectorMax, 0,
         {{kNaN, 0, true, kNaN}, {3, 0, true, 3}, {kNaN, 0, true, 3}, {2, 0, true, 3}, {5, 0, true, 5}}},
        {"MAX: equal values keep the previous one", ptcbMathMeasScalarMax, ptcbMathMeasVectorMax, 0,
         {{-0.0, 0, true, -0.0}, {0.0, 0, true, -0.0}}},
        {"MIN: equal values keep the previous one, held runs keep it", ptcbMathMeasScalarMin, ptcbMathMeasVectorMin, 0,
         {{0.0, 0, true, 0.0}, {-0.0, 0, true, 0.0}, {-4, 0x2000, true, 0.0}, {-4, 0, false, 0.0}, {-4, 0, true, -4}}},
    };
    // Every reset bit starts each fold again with the new operand.
    for (uint32_t bit : {0x1u, 0x2u, 0x4u, 0x100000u}) {
        // The last step proves that the count restarted as well as the value: 10 + (2 - 10) / 2 =
        // 6.
        cases.push_back({"AVG reset " + std::to_string(bit), ptcbMathMeasScalarAvg, ptcbMathMeasVectorAvg, 4,
                         {{8, 0, true, 8}, {4, 0, true, 6}, {10, bit, true, 10}, {2, 0, true, 6}}});
        // The reset operand 10 is larger than the old minimum 4, so it can only come out if the
        // old value is dropped; 12 then shows that folding goes on from 10.
        cases.push_back({"MIN reset " + std::to_string(bit), ptcbMathMeasScalarMin, ptcbMathMeasVectorMin, 0,
                         {{8, 0, true, 8}, {4, 0, true, 4}, {10, bit, true, 10}, {12, 0, true, 10}}});
        // The mirror image: 10 lies below the old maximum 12 and still becomes the result.
        cases.push_back({"MAX reset " + std::to_string(bit), ptcbMathMeasScalarMax, ptcbMathMeasVectorMax, 0,
                         {{8, 0, true, 8}, {12, 0, true, 12}, {10, bit, true, 10}, {9, 0, true, 10}}});
    }
    constexpr uint32_t kLen = 3;
    for (const Case& c : cases) {
        for (bool vector : {false, true}) {
            SCOPED_TRACE(c.what + (vector ? " (vector)" : " (scalar)"));
            // A new rig for each case and form, so no count or accumulator carries over. The
            // scalar body runs once in a non-threaded block, the vector body over three samples.
            Rig rig(vector ? c.vector : c.scalar, vector, vector ? kLen : 1);
            rig.environment()->setAverage(c.n);
            // Both are made anew with zeros. The first fold must not let that starting zero into
            // its result, as a MIN of 8 shows.
            Values operand(rig.contextSlot(), kLen, vector), accumulator(rig.contextSlot(), kLen, vector);
            PushOperands::operand = &operand;
            PushOperands::accumulator = &accumulator;
            for (size_t k = 0; k < c.steps.size(); ++k) {
                const Step& s = c.steps[k];
                operand.values.assign(kLen, s.x);
                const std::vector<double> got = rig.run(s.status, s.newer);
                ASSERT_EQ(got.size(), vector ? kLen : 1u);
                for (size_t i = 0; i < got.size(); ++i) {
                    // The tolerance below scales with the expected value and would be zero here,
                    // letting -0.0 pass for 0.0; NaN fails any distance test. Both therefore go
                    // through sameValue().
                    if (std::isnan(s.expected) || s.expected == 0.0)
                        EXPECT_TRUE(sameValue(got[i], s.expected)) << "run " << k << ": " << got[i];
                    else
                        EXPECT_NEAR(got[i], s.expected, std::fabs(s.expected) * 1e-15) << "run " << k;
                    // The body has to write its result back through the accumulator, because the
                    // next run folds from there.
                    EXPECT_TRUE(sameValue(accumulator.values[i], got[i])) << "the result is stored at " << i;
                }
            }
        }
    }
}

TEST_F(AccumulatingBodies, ResetWithoutDataLeavesAvgAtCountZeroAndMinMaxCountsWrapToTwo)
{
    Rig rig(ptcbMathMeasScalarAvg, false, 1);
    rig.environment()->setAverage(4);
    Values operand(rig.contextSlot(), 1, false), accumulator(rig.contextSlot(), 1, false);
    PushOperands::operand = &operand;
    PushOperands::accumulator = &accumulator;
    operand.values[0] = 8;
    rig.run(0);
    rig.run(0);
    EXPECT_EQ(rig.body<MathMeasAvg>()->ulAcqCount, 2u);
    // A reset bit together with 0x2000: the old average is thrown away, but there is no new
    // operand to start from, so both value and count become 0.
    rig.run(0x2002);
    EXPECT_EQ(rig.body<MathMeasAvg>()->ulAcqCount, 0u);
    EXPECT_EQ(accumulator.values[0], 0.0);
    rig.run(0x2000);
    EXPECT_EQ(rig.body<MathMeasAvg>()->ulAcqCount, 0u) << "held: still no data since the reset";
    operand.values[0] = 3;
    // The count of 0 makes this a first acquisition: the result is 3 itself, not a mean with the
    // stored 0.
    EXPECT_EQ(rig.run(0), std::vector<double>{3.0});
    EXPECT_EQ(rig.body<MathMeasAvg>()->ulAcqCount, 1u);

    Rig max(ptcbMathMeasScalarMax, false, 1);
    Values accMax(max.contextSlot(), 1, false);
    // The operand is still bound to the first rig's context slot. That makes no difference, as a
    // scalar Values reads element 0 without following the slot.
    PushOperands::accumulator = &accMax;
    operand.values[0] = 5;
    max.run(0);
    // Puts the count at its largest value, where a plain increment would give 0 and make the next
    // run look like the first. The count expected after that run is 2.
    max.body<MathMeasMinMax>()->ulAcqCount = 0xFFFFFFFFu;
    operand.values[0] = 9;
    EXPECT_EQ(max.run(0), std::vector<double>{9.0}) << "a count of 2 folds";
    EXPECT_EQ(max.body<MathMeasMinMax>()->ulAcqCount, 2u);
    // Unlike AVG, whose count stands still in a held run, the MIN/MAX count moves on from 2 to 3
    // here.
    max.run(0x2000);
    EXPECT_EQ(max.body<MathMeasMinMax>()->ulAcqCount, 3u) << "the count grows while held";
}

TEST_F(AccumulatingBodies, ASegmentedAcquisitionCountsEachFrameUnderFrameZerosHold)
{
    // Two samples in three frames, with an accumulator of two values that all frames share.
    Rig rig(ptcbMathMeasVectorAvg, true, 2, 3);
    rig.environment()->setAverage(16);
    Values operand(rig.contextSlot(), 2, true), accumulator(rig.contextSlot(), 2, true);
    PushOperands::operand = &operand;
    PushOperands::accumulator = &accumulator;
    operand.values = {6, 6};
    EXPECT_EQ(rig.run(0), (std::vector<double>{6, 6, 6, 6, 6, 6}));
    // One run adds 3, one for each frame, and not one for each run or sample.
    EXPECT_EQ(rig.body<MathMeasAvg>()->ulAcqCount, 3u);
    operand.values = {10, 10};
    // Frame 0 says no newer data: the whole run holds.
    EXPECT_EQ(rig.run(0, false), (std::vector<double>{6, 6, 6, 6, 6, 6}));
    EXPECT_EQ(rig.body<MathMeasAvg>()->ulAcqCount, 3u);
    // Continues the count from 3, still below the 16 set above, so the weights go on shrinking.
    // From 6 with operand 10 the frames give 6 + 4/4 = 7, 7 + 3/5 = 7.6 and 7.6 + 2.4/6 = 8.
    const std::vector<double> got = rig.run(0);
    EXPECT_EQ(rig.body<MathMeasAvg>()->ulAcqCount, 6u);
    // Weights 1/4, 1/5, 1/6 on the same index's accumulator, frame after frame.
    double y = 6;
    for (int k = 4; k <= 6; ++k) {
        y = y + (10 - y) / k;
        // The index picks sample 0 of frame k - 4, since each frame contributed two results.
        EXPECT_NEAR(got[2 * (k - 4)], y, 1e-12);
    }
}

TEST_F(AccumulatingBodies, AConstantStaysTheResultOfAvgMinAndMax)
{
    for (bool threaded : {false, true}) {
        Rig rig(ptcbMathMeasConstMinMaxAvg, threaded, 2);
        GenericStackAdaptor constant;
        constant.setValue(7.5);
        PushOperands::operand = &constant;
        PushOperands::accumulator = nullptr;
        EXPECT_EQ(rig.run(0), threaded ? (std::vector<double>{7.5, 7.5}) : (std::vector<double>{7.5}));
        // A reset bit changes nothing for a constant: there is no accumulated state to restart.
        EXPECT_EQ(rig.run(0x1), threaded ? (std::vector<double>{7.5, 7.5}) : (std::vector<double>{7.5}));
    }
}

TEST_F(AccumulatingBodies, IntgAndDiffAlongTheRecordRestartEveryFrameAndBridgeNulls)
{
    struct Case {
        const char* what;
        MathMeasTokenCodeBody* body;
        bool threaded;
        uint32_t frames;
        double interval;
        bool target;
        std::vector<double> in;
        std::vector<double> out;   // every frame
    };
    // INTG adds trapezoids, with 0 taken before the first sample: for 2, 4, 6 at 1 ms, (0 + 2)/2,
    // then + (2 + 4)/2, then + (4 + 6)/2 give 1, 4 and 9 mVs. After a null it goes on from the
    // last valid value with a single step: 1.5 + (1 + 3)/2 = 3.5. DIFF works alike, so its first
    // result is (2 - 0) / 1 us = 2e6, and after a null it gives (3 - 1) / 1 ms = 2e3. The scalar
    // INTG uses a step of 20 us instead of the target's interval: 2e-5, then 2e-5 + 4e-5.
    const Case cases[] = {
        {"INTG of 1 V at 1 ms", ptcbMathMeasVectorIntg, true, 1, 1e-3, true, {1, 1, 1, 1}, {0.5e-3, 1.5e-3, 2.5e-3, 3.5e-3}},
        {"INTG over a null", ptcbMathMeasVectorIntg, true, 1, 1e-3, true, {1, 1, kNaN, 3}, {0.5e-3, 1.5e-3, kNaN, 3.5e-3}},
        {"INTG restarts in frame 2", ptcbMathMeasVectorIntg, true, 2, 1e-3, true, {2, 4, 6}, {1e-3, 4e-3, 9e-3}},
        {"INTG without a target", ptcbMathMeasVectorIntg, true, 1, 1e-3, false, {1, 2, 3}, {0, 0, 0}},
        {"DIFF of a first 2 V at 1 us, every frame", ptcbMathMeasVectorDiff, true, 2, 1e-6, true, {2, 2, 2},
         {2e6, 0, 0}},
        {"DIFF over a null", ptcbMathMeasVectorDiff, true, 1, 1e-3, true, {1, 1, kNaN, 3}, {1e3, 0, kNaN, 2e3}},
        {"DIFF without a target", ptcbMathMeasVectorDiff, true, 1, 1e-3, false, {1, 5, 3}, {0, 0, 0}},
        {"DIFF of a scalar", ptcbMathMeasScalarDiff, false, 1, 1e-3, true, {3}, {0}},
        {"DIFF of a scalar in a threaded block", ptcbMathMeasScalarDiff, true, 1, 1e-3, true, {3, 4}, {0, 0}},
        {"INTG of a scalar in a threaded block: fixed step", ptcbMathMeasScalarIntg, true, 1, 1e-3, true, {2, 2},
         {2e-5, 6e-5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t len = static_cast<uint32_t>(c.in.size());
        Rig rig(c.body, c.threaded, len, c.frames, c.interval, c.target);
        rig.environment()->setMathHorzScale(1e-3);
        // In a non-threaded block just the first input is used, whatever the context's sample
        // index is.
        Values operand(rig.contextSlot(), len, c.threaded);
        operand.values = c.in;
        PushOperands::operand = &operand;
        PushOperands::accumulator = nullptr;
        // The second run must repeat the first exactly in kind: neither the sum nor the previous
        // sample may survive from one run to the next.
        for (int run = 0; run < 2; ++run) {
            const std::vector<double> got = rig.run(0);
            ASSERT_EQ(got.size(), c.out.size() * c.frames);
            for (size_t i = 0; i < got.size(); ++i) {
                // Each frame must produce the same sequence, so the expected list is reused frame
                // by frame. Where it holds 0, the tolerance is 0 too and the result must be
                // exactly zero.
                const double want = c.out[i % c.out.size()];
                if (std::isnan(want))
                    EXPECT_TRUE(std::isnan(got[i])) << i;
                else
                    EXPECT_NEAR(got[i], want, std::fabs(want) * 1e-12) << "run " << run << " at " << i;
            }
        }
    }
}

TEST_F(AccumulatingBodies, AScalarIntgInANonThreadedBlockGivesOneStepPerRun)
{
    Rig rig(ptcbMathMeasScalarIntg, false, 1);
    rig.environment()->setMathHorzScale(1e-3);
    GenericStackAdaptor two;
    two.setValue(2.0);
    PushOperands::operand = &two;
    for (int run = 0; run < 3; ++run) {
        // Each run starts from nothing: (0 + 2)/2 * 20 us = 20e-6. A sum kept between runs would
        // show 60e-6 in the second.
        const std::vector<double> got = rig.run(0);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_NEAR(got[0], 20e-6, 1e-18) << "not accumulated over runs: " << run;
    }
}

}  // namespace
