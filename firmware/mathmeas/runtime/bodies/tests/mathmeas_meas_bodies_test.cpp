// The measurement bodies through the real executor: a measurement of one
// source, DELAY's order of operands, the measurement assignment into a target's
// header; the snapshots' order of measurements and their publications (success,
// time-out, a die signal in the middle) on a recorder of the immediate queue.
#include "mathmeas/runtime/bodies/mathmeas_meas_bodies.h"

#include <gtest/gtest.h>
#include <setjmp.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "code_body_fixture.h"
#include "mapper/up_data/up_data_sender.h"
#include "mathmeas/compiler/definition_bridge.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/runtime/bodies/mathmeas_template_bodies.h"
#include "mathmeas/runtime/executor_die_signal.h"
#include "mathmeas/runtime/executor_interruption.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/mathmeas_rtl_code.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "measurements/meas_library.h"
#include "platform/tasks/tests/run_in_task.h"
#include "taskSigLib.h"
#include "taskLib.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

// These tests read the calls the measurement library was asked for.
[[maybe_unused]] static const bool measurementCallsLogged = (Measurements::logCalls(true), true);

namespace measbodytest {

using codetest::Header;
using codetest::Prototypes;

// Wraps a list of floats as an explicit one-dimensional float waveform. The facade is handed the
// address of the vector's own storage, so the vector must not grow and the record must outlive the
// runs that read it.
class FloatRecord {
public:
    // Members initialise in declaration order, wfm before samples, so everything that needs the
    // samples waits for the constructor body. The body reads samples, not values, which has been
    // moved from by then.
    explicit FloatRecord(std::vector<float> values) : wfm(WFMDATA_VECTOR, 1), samples(std::move(values))
    {
        // One point per float, with scale 1.0 and offset 0.0 set below, so a measurement's result
        // is in the numbers the test wrote: 3.0f counts as 3.0, not as a scaled level.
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

// What a pass finds on top of the stack while the run's adaptors still live.
struct Seen {
    // Taken before the probe touches the stack.
    uint16_t depth;
    double value;
    // Stays null when the pass found an empty stack.
    WfmFacade* header;
    WfmFacade* referenceHeader;   // of the last measurement's second source
};

// A probe to place between the bodies under test. Each non-threaded call appends one Seen to a
// vector the test owns, and the order of entries follows the order of the probes in the block.
// Clones share the vector's address, so a copy reports to the same place.
class Inspect : public MathMeasTokenCodeBody {
public:
    Inspect(uint32_t capabilities, std::vector<Seen>* seen) : MathMeasTokenCodeBody(capabilities), seen_(seen) {}
    MathMeasTokenCodeBody* clone() override { return new Inspect(ulCapabilityList, seen_); }
    size_t howbig() override { return sizeof(Inspect); }
    SnipletContext& scNonThreaded(SnipletContext& c) override
    {
        // NAN and null pointers mark what could not be read. At depth 0 they stay as they are, so
        // an empty stack cannot pass for a result of zero.
        Seen s{c.pExecutionStack->MathMeasStackDepth(), NAN, nullptr, nullptr};
        if (s.depth > 0) {
            // The stack is read by a pop followed by a push of the same adaptor. The push must
            // come back before the body returns, or the next body would lose its operand and the
            // depths compared by the tests would shift by one.
            GenericResourceAdaptor* top = c.pExecutionStack->pgraPop();
            c.pExecutionStack->push(top);
            s.value = top->getValue();
            s.header = top->pwfWfmFacadeGet();
        }
        // The log must be checked for entries first, since back() on an empty one is undefined.
        // The reference stays null for a measurement with no second source.
        if (!Measurements::calls().empty() && Measurements::calls().back().secondConversion != nullptr)
            s.referenceHeader =
                const_cast<Conversions_Strategy*>(Measurements::calls().back().secondConversion)->getpmwWfmHeader();
        seen_->push_back(s);
        return c;
    }

private:
    std::vector<Seen>* seen_;
};

// A measurement target: its header keeps value and quality.
class MeasTarget : public WfmFacade {
public:
    MeasTarget() : WfmFacade(WFMDATA_SCALAR_MEAS, 1) {}
};

// Shared set-up for running a list of bodies as one code block. A test lists its bodies in
// makeBlock, then calls run with a pass number and the waveforms; source(n) stands for the n-th of
// these. Results are read from the probes' entries and from the measurement library's call log.
class MeasBodies : public ::testing::Test {
protected:
    // The prototypes are globals that outlive a suite. The null check makes them once, although
    // the derived suite calls this function again.
    static void SetUpTestSuite()
    {
        if (ptcbMathMeasGenericMeasurement == nullptr)
            MathMeasCreateMeasTemplateCB();
    }
    // The call log is shared by the whole process, so entries of an earlier test would otherwise
    // show up in measured().
    void SetUp() override { Measurements::calls().clear(); }
    void TearDown() override
    {
        // A test may never make a block, and restart() comes through here as well. Setting the
        // pointer to null afterwards keeps the final TearDown from releasing the same set twice.
        if (blocks != nullptr) {
            blocks->throwawayCode();
            MathMeasCodeBlockMgr::deleteASetOfCodeBlocks(blocks);
        }
        blocks = nullptr;
    }
    // A new block set needs a new manager: a manager's context keeps the set of its first run.
    void restart()
    {
        // The block set goes before its manager is replaced. Settings made on the old manager's
        // environment are gone afterwards, while seen and the call log stay: a test that counts
        // entries clears those itself.
        TearDown();
        manager = std::make_unique<MathMeas_Environment_Manager>();
    }
    // Bodies run in the order listed, since the ids are gathered in that order. The stack effect
    // must therefore fit: operands first, then the body that pops them.
    void makeBlock(std::vector<MathMeasTokenCodeBody*> bodies)
    {
        std::vector<uint16_t> ids;
        for (MathMeasTokenCodeBody* b : bodies)
            ids.push_back(prototypes.add(b));
        const uint16_t size = static_cast<uint16_t>(ids.size());
        // A set of a single block, so the address of one size serves as the array of sizes.
        blocks = MathMeasCodeBlockMgr::generateASetOfCodeBlocks(nullptr, &size, 1);
        blocks->generateCode(ids.data(), size, 2, ~0u);
    }
    void run(uint32_t pass, std::vector<WfmFacade*> sources)
    {
        // The source list points into the by-value vector, which lives until executeCode has
        // returned.
        MathMeasSources s(sources.data(), nullptr, static_cast<uint16_t>(sources.size()));
        manager->executeCode(&target, &s, nullptr, &program, blocks, pass);
    }
    MathMeasTokenCodeBody* source(uint32_t n) { return generic.create(n); }
    // The measurement names in call order. The log also holds other kinds of calls, which are
    // filtered out here.
    std::vector<int32_t> measured() const
    {
        std::vector<int32_t> names;
        for (const MeasurementsCall& c : Measurements::calls())
            if (c.kind == MeasurementsCall::MEASURE)
                names.push_back(c.name);
        return names;
    }

    Prototypes prototypes;
    MathMeasGenericSource generic{MATHMEAS_OPERAND_CAPABILITIES, 0};
    // A raw pointer that TearDown releases; a second makeBlock needs a restart() first, or the
    // earlier set is lost.
    MathMeasCodeBlockSet* blocks = nullptr;
    std::unique_ptr<MathMeas_Environment_Manager> manager = std::make_unique<MathMeas_Environment_Manager>();
    std::unique_ptr<MathMeas_RTL_Data> owned = std::make_unique<MathMeas_RTL_Data>();
    // Bound to the object in owned, so it must be declared after it.
    MathMeas_RTL_Data& program = *owned;
    Header target;
    std::vector<Seen> seen;
};

TEST_F(MeasBodies, PrototypesCapabilitiesAndCreate)
{
    EXPECT_EQ(ptcbMathMeasGenericMeasurement->ulCapabilityListGet(), 0x80u);
    EXPECT_EQ(ptcbMathMeasDualTraceMeasurement->ulCapabilityListGet(), 0x80u);
    EXPECT_EQ(ptcbMathMeasMeasAssign->ulCapabilityListGet(), 0x100u);
    // 0x1280 is 0x1000 + 0x200 + 0x80: the snapshot bodies have the bit of the plain measurements
    // and two more.
    EXPECT_EQ(ptcbMathMeasSnapshotMeasurement->ulCapabilityListGet(), 0x1280u);
    EXPECT_EQ(ptcbMathMeasCommSnapshotMeasurement->ulCapabilityListGet(), 0x1280u);
    // The prototype itself carries name 0; create() puts the wanted name into a new object, and
    // clone() must keep it.
    EXPECT_EQ(static_cast<MathMeasGenericMeasurement*>(ptcbMathMeasGenericMeasurement)->eMeasName, 0);
    std::unique_ptr<MathMeasTokenCodeBody> rise(ptcbMathMeasGenericMeasurement->create(26));
    ASSERT_NE(dynamic_cast<MathMeasGenericMeasurement*>(rise.get()), nullptr);
    EXPECT_EQ(static_cast<MathMeasGenericMeasurement*>(rise.get())->eMeasName, 26);
    std::unique_ptr<MathMeasTokenCodeBody> copy(rise->clone());
    EXPECT_EQ(static_cast<MathMeasGenericMeasurement*>(copy.get())->eMeasName, 26);
    EXPECT_EQ(copy->ulCapabilityListGet(), 0x80u);
    std::unique_ptr<MathMeasTokenCodeBody> delay(ptcbMathMeasDualTraceMeasurement->create(126));
    ASSERT_NE(dynamic_cast<MathMeasDualTraceMeasurement*>(delay.get()), nullptr);
    EXPECT_EQ(static_cast<MathMeasDualTraceMeasurement*>(delay.get())->eMeasName, 126);
    std::unique_ptr<MathMeasTokenCodeBody> snap(ptcbMathMeasCommSnapshotMeasurement->clone());
    EXPECT_NE(dynamic_cast<MathMeasCommSnapshotMeasurement*>(snap.get()), nullptr);
    EXPECT_EQ(snap->ulCapabilityListGet(), 0x1280u);
}

TEST_F(MeasBodies, AGenericBodyReplacesItsOperandByTheMeasurementsResult)
{
    FloatRecord ch1({0.5f, -1.25f, 3.0f, 2.0f, -0.75f});
    struct Case {
        int32_t name;
        // 7 gives maximum less minimum: 3.0 - (-1.25) = 4.25. 4 and 5 give the maximum, 1 and 2
        // the minimum.
        double expected;   // NaN: an eye measurement, which a sampled record has not (EYEHEIGHT)
    } cases[] = {{7, 4.25}, {4, 3.0}, {1, -1.25}, {5, 3.0}, {2, -1.25}, {58, NAN}};
    for (const Case& c : cases) {
        // Each case needs its own block set and therefore its own manager. The two clears keep the
        // counts below at one case's worth.
        restart();
        seen.clear();
        Measurements::calls().clear();
        // One probe on each side of the measurement: seen[0] is the operand, seen[1] the result
        // that took its place.
        makeBlock({source(0), new Inspect(NONTHREADED_CODE, &seen),
                   ptcbMathMeasGenericMeasurement->create(static_cast<uintptr_t>(c.name)),
                   new Inspect(NONTHREADED_CODE, &seen)});
        run(0, {&ch1.wfm});
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].depth, seen[0].depth) << "one operand popped, one result pushed";
        EXPECT_EQ(seen[1].header, &ch1.wfm) << "the result measures the source";
        // NaN is unequal even to itself, so an equality check could never pass for it.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(seen[1].value)) << c.name;
        else
            EXPECT_DOUBLE_EQ(seen[1].value, c.expected) << c.name;
        EXPECT_EQ(measured(), std::vector<int32_t>{c.name});
        const Qual q = c.name == 58 ? QUAL_NO_WAVEFORM : QUAL_GOOD;
        EXPECT_EQ(Measurements::calls().back().qual, q);
    }
}

// A float record keeps its finite extremes when it holds over-range samples;
// the side that met them is graded as clipped, in the user and the valid name
// alike, while the minimum side stays good.
TEST_F(MeasBodies, ExtremesOfAFloatRecordWithAnOverRangeSampleGradeOnlyTheMaximumAsClipped)
{
    // HUGE_VALF is infinity, so the largest finite sample is 1.0 and the smallest is -1.0.
    FloatRecord ch1({1.0f, HUGE_VALF, -1.0f, 0.5f});
    struct Case {
        int32_t name;
        double expected;
        Qual quality;
    } cases[] = {{4, 1.0, QUAL_CLIP_POSITIVE}, {5, 1.0, QUAL_CLIP_POSITIVE}, {1, -1.0, QUAL_GOOD},
                 {2, -1.0, QUAL_GOOD}};
    for (const Case& c : cases) {
        restart();
        seen.clear();
        Measurements::calls().clear();
        makeBlock({source(0), ptcbMathMeasGenericMeasurement->create(static_cast<uintptr_t>(c.name)),
                   new Inspect(NONTHREADED_CODE, &seen)});
        run(0, {&ch1.wfm});
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].value, c.expected) << c.name;
        EXPECT_EQ(Measurements::calls().back().qual, c.quality) << c.name;
    }
}

TEST_F(MeasBodies, DelayMeasuresTheOperandPushedLastAgainstTheEarlierOne)
{
    FloatRecord ch1({0, 1, 2, 3}), ch2({5, 6, 7, 8});
    // The second source's settings, which the instrument takes from the
    // measurement's record: a search of either slope, forwards.
    MathMeas_RTL_ParamsPerSource second{};
    second.direction = 1;
    second.polarity = '?';
    // Must go to the manager that will run the block, before the run; a restart() in between would
    // drop it.
    manager->fetchCurrentEnvironment()->setSource2Cache(second);
    // source(0) pushes ch1 and source(1) puts ch2 on top of it, so the order of this list decides
    // which one is measured and which is the reference.
    makeBlock({source(0), source(1), ptcbMathMeasDualTraceMeasurement->create(126),
               new Inspect(NONTHREADED_CODE, &seen)});
    run(0, {&ch1.wfm, &ch2.wfm});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].header, &ch2.wfm) << "measured: the operand pushed last";
    EXPECT_EQ(seen[0].referenceHeader, &ch1.wfm) << "reference: the one pushed before";
    EXPECT_EQ(measured(), std::vector<int32_t>{126});
}

TEST_F(MeasBodies, AMeasurementAssignmentWritesValueAndQualityIntoTheTargetAndPushesNothing)
{
    FloatRecord ch1({1.0f, 4.5f, -2.0f});
    MeasTarget meas;
    // A value no measurement here yields, so reading 6.5 later proves that the assignment wrote
    // it.
    meas.setMeasurementValue(99.0);
    meas.setMeasurementValidity(0);
    // The result is pushed first and the target's header on top of it. The assignment takes both
    // and leaves nothing, hence the difference of 2 between the probes.
    makeBlock({source(0), ptcbMathMeasGenericMeasurement->create(7), source(1), new Inspect(NONTHREADED_CODE, &seen),
               ptcbMathMeasMeasAssign->clone(), new Inspect(NONTHREADED_CODE, &seen)});
    run(0, {&ch1.wfm, &meas});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].depth - seen[1].depth, 2);
    // 4.5 - (-2.0) = 6.5.
    EXPECT_DOUBLE_EQ(meas.getMeasurementValue(), 6.5);
    EXPECT_EQ(meas.getMeasurementValidity(), QUAL_GOOD);

    // A failed measurement carries its quality along.
    restart();
    makeBlock({source(0), ptcbMathMeasGenericMeasurement->create(58), source(1), ptcbMathMeasMeasAssign->clone()});
    // The target still holds 6.5 and a good quality from the first run, so both checks below show
    // a real overwrite.
    run(0, {&ch1.wfm, &meas});
    EXPECT_TRUE(std::isnan(meas.getMeasurementValue()));
    EXPECT_EQ(meas.getMeasurementValidity(), QUAL_NO_WAVEFORM);
}

// ---- Snapshots on a recorder of the immediate queue ----

struct Sent {
    // One delivery from the queue. signalHeld is the signal mask of the delivering task at that
    // moment.
    int32_t id, elem;
    std::vector<unsigned char> bytes;
    bool signalHeld;
};

// Guards sent and onFirstSent, which the publishing task and the test both use.
std::mutex sentLock;
std::vector<Sent> sent;
// Runs once, at the next delivery, and is then empty again.
std::function<void()> onFirstSent;
constexpr int32_t kEot = -1;
constexpr int32_t kSnapResults = 0x012E8060, kSnapshot = 0x0046C0F0, kDone = 0x000B8004;

// With a null new set the call just reads the mask. It answers for the calling task, so it has to
// be called within the callback or the task in question.
bool usr1Held()
{
    vx_sigset_t now;
    vx_sigprocmask(VX_SIG_BLOCK, nullptr, &now);
    return vx_sigismember(&now, VX_SIGUSR1) == 1;
}

template <typename T>
T as(const Sent& s)
{
    // Copied byte by byte, since the payload sits in a vector of bytes that holds no T object.
    T v{};
    EXPECT_EQ(s.bytes.size(), sizeof(T));
    std::memcpy(&v, s.bytes.data(), sizeof(T));
    return v;
}

// Adds a recorder to the immediate queue: each delivery and each end of transmission becomes an
// entry in sent, in order of arrival. Tests publish from a task of their own and then check the
// list.
class Snapshots : public MeasBodies {
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the base's, so the measurement prototypes would not be made
        // without the explicit call.
        MeasBodies::SetUpTestSuite();
        if (UpMapperQueues[UPQ_IMMEDIATE] == nullptr)
            UpMapperQueues[UPQ_IMMEDIATE] = new MapperUpDataSender();
        // The callbacks capture nothing, which is why the recorder keeps its state in globals.
        UpMapperQueues[UPQ_IMMEDIATE]->registerReceiveData(
            [](MapperUpDataReceiver*, int32_t id, int32_t elem, int32_t size, const void* data) {
                const auto* b = static_cast<const unsigned char*>(data);
                std::function<void()> first;
                {
                    std::lock_guard<std::mutex> hold(sentLock);
                    sent.push_back({id, elem, std::vector<unsigned char>(b, b + size), usr1Held()});
                    // Swapping the hook out under the lock makes it fire once. It is called after
                    // the lock is released, because the code reached by the die signal's jump
                    // takes the same non-recursive mutex.
                    first.swap(onFirstSent);
                }
                if (first)
                    first();
            });
        UpMapperQueues[UPQ_IMMEDIATE]->registerEndOfTransmission([](MapperUpDataReceiver*) {
            std::lock_guard<std::mutex> hold(sentLock);
            sent.push_back({kEot, 0, {}, usr1Held()});
        });
    }
    void SetUp() override
    {
        MeasBodies::SetUp();
        std::lock_guard<std::mutex> hold(sentLock);
        sent.clear();
    }
    std::vector<Sent> publish(std::function<void()> fn)
    {
        // Returns a copy taken under the lock after the task has run, so the checks need no lock.
        EXPECT_TRUE(fwtest::runInTask(fn));
        std::lock_guard<std::mutex> hold(sentLock);
        return sent;
    }
    // 23 results from element 22 down to 0, DONE, the end of the transaction.
    static std::vector<double> results(const std::vector<Sent>& s)
    {
        EXPECT_EQ(s.size(), 25u);
        // Indexed by element, not by arrival: the first entry is element 22, the last result
        // element 0. A result that never came stays NAN and fails any comparison.
        std::vector<double> values(23, NAN);
        for (size_t i = 0; i < 23 && i < s.size(); ++i) {
            EXPECT_EQ(s[i].id, kSnapResults);
            EXPECT_EQ(s[i].elem, static_cast<int32_t>(22 - i));
            values[22 - i] = as<double>(s[i]);
        }
        // The expectation on the size does not stop the function, so entries 23 and 24 are read
        // only when they exist.
        if (s.size() == 25u) {
            EXPECT_EQ(s[23].id, kSnapshot);
            EXPECT_EQ(as<int32_t>(s[23]), kDone);
            EXPECT_EQ(s[24].id, kEot);
        }
        for (const Sent& e : s)
            EXPECT_TRUE(e.signalHeld) << "queued with the executor-interrupt signal blocked";
        return values;
    }
};

TEST_F(Snapshots, TheTablesAsTheUserInterfaceNamesTheirRows)
{
    // The enumerators from the database definition.
    struct Row {
        const MeasSnapshotEntry* table;
        int row;
        int32_t name;
        uint32_t type;
        int32_t units;
    } rows[] = {
        {SnapshotControl, 0, 37, 0x00250084u, 1},        // PERIOD, MEASperiod
        {SnapshotControl, 6, 4, 0x00228084u, 0},         // MEXIMUM, MEASmax
        {SnapshotControl, 22, 30, 0x001E4084u, 3},       // CAREA, MEAScArea
        {CommSnapshotControl, 13, 63, 0x006E4084u, 2},   // DISTDUty, MEASdutyCycleDistortion
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.table[r.row].measurement, r.name) << r.row;
        EXPECT_EQ(r.table[r.row].type, r.type) << r.row;
        EXPECT_EQ(r.table[r.row].units, r.units) << r.row;
    }
    // The last seven rows have no measurement, yet the table keeps the full 23.
    for (int row = 16; row < 23; ++row)
        EXPECT_EQ(CommSnapshotControl[row].measurement, 0) << row;
    EXPECT_EQ(number_of_snapshot_meas, 23);
    EXPECT_EQ(number_of_comm_snapshot_meas, 23);
}

TEST_F(Snapshots, DoSnapMeasuresRowZeroThenTheLastDownOnOneObjectAndPublishesAtTheEnd)
{
    FloatRecord ch1({0.25f, 2.0f, -1.5f, 1.0f});
    std::vector<Sent> s = publish([&] {
        makeBlock({source(0), ptcbMathMeasSnapshotMeasurement->clone(), new Inspect(NONTHREADED_CODE, &seen)});
        MathMeas_Environment& env = *manager->fetchCurrentEnvironment();
        // Pass 5 registers the two handlers, pass 0 measures, and pass 8 publishes through them;
        // the order matters.
        run(5, {&ch1.wfm});
        EXPECT_EQ(env.getImmedOrSnapSuccess(), &successOfSnap);
        EXPECT_EQ(env.getImmedOrSnapTimeout(), &timeoutOfSnap);
        run(0, {&ch1.wfm});
        {
            // The scope ends the lock before pass 8, whose deliveries take the same mutex.
            std::lock_guard<std::mutex> hold(sentLock);
            EXPECT_TRUE(sent.empty()) << "nothing goes up before the execution ends";
        }
        run(8, {&ch1.wfm});
    });
    // Expected order of rows: 0, 22, 21, down to 1, which is 23 measurements.
    std::vector<int32_t> order = {SnapshotControl[0].measurement};
    for (int row = 22; row >= 1; --row)
        order.push_back(SnapshotControl[row].measurement);
    EXPECT_EQ(measured(), order);
    const Measurements* object = Measurements::calls().front().self;
    for (const MeasurementsCall& c : Measurements::calls())
        EXPECT_EQ(c.self, object) << "every row on the first result's object";
    // Three passes ran but left one entry, so the non-threaded code ran in a single pass.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].header, &ch1.wfm);

    std::vector<double> v = results(s);
    EXPECT_EQ(v[6], 2.0);     // MEXIMUM
    EXPECT_EQ(v[7], -1.5);    // MENIMUM
    // 2.0 - (-1.5) = 3.5.
    EXPECT_EQ(v[19], 3.5);    // PK2PK
    EXPECT_EQ(v[0], 9.9e37);  // PERIOD: no value from the least library
    EXPECT_EQ(v[22], 9.9e37);
}

TEST_F(Snapshots, DoCommSnapPublishesTwentyThreeElementsAlsoForItsEmptyRows)
{
    FloatRecord ch1({1.0f, 2.0f});
    std::vector<Sent> s = publish([&] {
        makeBlock({source(0), ptcbMathMeasCommSnapshotMeasurement->clone()});
        run(5, {&ch1.wfm});
        EXPECT_EQ(manager->fetchCurrentEnvironment()->getImmedOrSnapSuccess(), &successOfCommSnap);
        run(0, {&ch1.wfm});
        run(8, {&ch1.wfm});
    });
    std::vector<int32_t> order = {CommSnapshotControl[0].measurement};
    // The empty rows 22 to 16 are included: they too reach the library, under name 0.
    for (int row = 22; row >= 1; --row)
        order.push_back(CommSnapshotControl[row].measurement);
    EXPECT_EQ(measured(), order);
    for (double v : results(s))
        EXPECT_EQ(v, 9.9e37);
}

TEST_F(Snapshots, ATimeOutPublishesNoValueInEveryElementAndStillDone)
{
    for (auto timeout : {&timeoutOfSnap, &timeoutOfCommSnap}) {
        // Called by hand to empty the recorder; the second handler's 25 entries would otherwise
        // land behind the first's and make 50.
        SetUp();
        MathMeas_Environment env;
        // The environment gets nothing but this handler, which timeoutOfImmedOrSnap must find and
        // call.
        env.setImmedOrSnapTimeout(timeout);
        for (double v : results(publish([&] { timeoutOfImmedOrSnap(&env); })))
            EXPECT_EQ(v, 9.9e37);
    }
}

TEST_F(Snapshots, ADieSignalDuringThePublicationArrivesAfterTheWholeTransaction)
{
    std::atomic<int> jumps{0};
    // Starts as true so that the final false can come only from the branch after the jump.
    std::atomic<bool> heldAfterJump{true};
    std::atomic<size_t> sentAtJump{0};
    EXPECT_TRUE(fwtest::runInTask([&] {
        auto* context = static_cast<sigjmp_buf*>(executorSetupForInterruption());
        // Returns 0 on the direct call and non-zero when the die signal jumps back here. The saved
        // mask is restored with the jump, so the signal must no longer be blocked in this branch.
        if (sigsetjmp(*context, 1) != 0) {
            ++jumps;
            heldAfterJump = usr1Held();
            std::lock_guard<std::mutex> hold(sentLock);
            sentAtJump = sent.size();
            return;
        }
        const int self = taskIdSelf();
        {
            std::lock_guard<std::mutex> hold(sentLock);
            // The first delivery sends the signal to the publishing task itself, with 24 entries
            // still to come. Were it not blocked, the jump would find far fewer than 25 entries.
            onFirstSent = [self] { executorSendVxWorksDieSignal(self); };
        }
        timeoutOfSnap();
        deleteExecutorSetjmpTableEntries();
    }));
    EXPECT_EQ(jumps.load(), 1);
    EXPECT_EQ(sentAtJump.load(), 25u) << "the signal waited for the end of the transaction";
    EXPECT_FALSE(heldAfterJump.load());
    {
        std::lock_guard<std::mutex> hold(sentLock);
        results(sent);
    }
    // The queue was left unlocked: another task takes it at once.
    EXPECT_TRUE(fwtest::runInTask([] {
        upQueueLock(UPQ_IMMEDIATE);
        upQueueUnlock(UPQ_IMMEDIATE);
    }));
}

}  // namespace measbodytest
