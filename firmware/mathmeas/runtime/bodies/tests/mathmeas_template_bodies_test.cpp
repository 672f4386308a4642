// The template bodies through the real executor (constants re-read per run and
// per frame, operands found per run and pointed at each frame, markers), the
// prototypes and their faults, the persistent temporaries over waveform memory
// (taking the headers over, segmented sets, waiting for memory on the test
// clock, giving up after 120 s) and the immediate result on the immediate queue.
#include "mathmeas/runtime/bodies/mathmeas_template_bodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <typeinfo>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "code_body_fixture.h"
#include "display/meas_indicators.h"
#include "hw_db_fixture.h"
#include "mapper/up_data/up_data_sender.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/math_runtime.h"
#include "mathmeas/runtime/math_runtime_lists.h"
#include "mathmeas/runtime/mathmeas_rtl_code.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "platform/hw_account.h"
#include "platform/wfm_mem/wfm_mem.h"
#include "posixLib.h"
#include "run_in_task.h"
#include "taskLib.h"
#include "tickLib.h"
#include "vxsim.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

namespace {

using codetest::Header;
using codetest::Prototypes;

// Runs the body in a task of its own, because a failed assertion stops the task that hits it and
// the test itself must go on. The state 1 stands for a stopped task; a body that returns normally
// gives 0 and fails the expectation. The result is how often the text was logged while the body
// ran, so callers compare it with 1 to prove a single assertion.
int assertionsOf(const char* text, std::function<void()> body)
{
    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState(std::move(body))) << "the task stops";
    return log.count(text);
}

// Pops one value in every pass it is called in and keeps it with the frame.
class Probe : public MathMeasTokenCodeBody {
public:
    struct Seen {
        double value;
        uint32_t frame;
    };
    // The vector belongs to the test and must outlive every copy of the probe. The optional hook
    // runs in the same pass, after the value has been recorded.
    Probe(uint32_t capabilities, std::vector<Seen>* seen, std::function<void(SnipletContext&)> after = {})
        : MathMeasTokenCodeBody(capabilities), seen_(seen), after_(std::move(after))
    {
    }
    // A copy shares the vector and the hook, so what a copy inside a code block pops still lands
    // in the test's own vector.
    MathMeasTokenCodeBody* clone() override { return new Probe(ulCapabilityList, seen_, after_); }
    size_t howbig() override { return sizeof(Probe); }
    // Both kinds of pass lead to the same recording; the capability bits given to the constructor
    // say which of them a test is after, THREADED_CODE or NONTHREADED_CODE.
    SnipletContext& scThreaded(SnipletContext& c) override { return take(c); }
    SnipletContext& scNonThreaded(SnipletContext& c) override { return take(c); }

private:
    SnipletContext& take(SnipletContext& c)
    {
        // The value is taken off the stack and stored before the hook is called. A hook that
        // changes a constant therefore cannot alter the entry of its own sample.
        seen_->push_back({c.pExecutionStack->dPop(), c.ulFrame});
        if (after_)
            after_(c);
        return c;
    }
    std::vector<Seen>* seen_;
    std::function<void(SnipletContext&)> after_;
};

// An FP32 record of scale 1 and offset 0 over the test's own storage: the
// normalised kind every vector adaptor of the least run time reads.
class FloatRecord {
public:
    // The storage holds the pre-charge points followed by the record's points, so a record of 2
    // points with 1 of pre-charge has 3 samples.
    FloatRecord(uint32_t points, uint32_t pre = 0) : wfm(WFMDATA_VECTOR, 1), samples(pre + points)
    {
        wfm.setWaveformSizeAndOffsets(EXPLICIT_FP32, pre, points, 0, 0, 0, 0, 0);
        wfm.setExplicitDimensionScale(1.0, 0, 0);
        wfm.setExplicitDimensionOffset(0.0, 0, 0);
        // The facade is given the raw address of the vector's buffer. A test that replaces the
        // samples or moves the buffer has to call this again, or the facade may read a stale
        // address.
        wfm.setBegOfCurveStorage(samples.data(), 0, 0);
    }
    WfmFacade wfm;
    std::vector<float> samples;
};

class Templates : public ::testing::Test {
protected:
    // Generated code is thrown away set by set before the list of sets itself is deleted, since
    // the loop needs the list to find the code. Sets for which no code was generated are skipped.
    void TearDown() override
    {
        for (MathMeasCodeBlockSet* b = blocks; b != nullptr; b = b->pcbsNext)
            if (b->pptcbBlock != nullptr)
                b->throwawayCode();
        MathMeasCodeBlockMgr::deleteASetOfCodeBlocks(blocks);
    }
    // A new block set needs a new manager: a manager's context keeps the set of its first run.
    void restart()
    {
        TearDown();
        // TearDown leaves the pointer at the deleted sets. Clearing it here keeps the fixture's
        // own TearDown from deleting them a second time when a test ends before its next
        // makeBlock.
        blocks = nullptr;
        manager = std::make_unique<MathMeas_Environment_Manager>();
    }
    // One block of the prototypes (owned by the fixture) in that mode.
    void makeBlock(uint16_t mode, std::vector<MathMeasTokenCodeBody*> bodies)
    {
        // The ids are collected in the order of the bodies, and that order is the order of
        // execution: a source has to come before the probe that pops its value.
        std::vector<uint16_t> ids;
        for (MathMeasTokenCodeBody* b : bodies)
            ids.push_back(prototypes.add(b));
        const uint16_t size = static_cast<uint16_t>(ids.size());
        // The size is passed by address because the generator takes an array of block sizes; here
        // it is an array of one. The tests use mode 1 for a threaded block and mode 2 for a
        // non-threaded one.
        blocks = MathMeasCodeBlockMgr::generateASetOfCodeBlocks(nullptr, &size, 1);
        blocks->generateCode(ids.data(), size, mode, ~0u);
    }
    // Runs one pass over the current blocks. The tests use 0 for the run proper, 5 for start-up
    // and 8 for exit. The same blocks and manager serve repeated calls, which is how a test shows
    // what is looked up again in each run.
    void run(uint32_t pass, std::vector<WfmFacade*> sources = {}, std::vector<WfmFacade*> temporaries = {},
             MathMeasPersistentTemps* persistent = nullptr)
    {
        // The table of sources lives only for this call, so an adaptor found in one run cannot be
        // relied on in the next; the operands have to be found again.
        MathMeasSources s(sources.data(), nullptr, static_cast<uint16_t>(sources.size()));
        for (size_t k = 0; k < temporaries.size(); ++k)
            s.ppwfTemporaries[k] = temporaries[k];
        manager->executeCode(&target, &s, persistent, &program, blocks, pass);
    }
    std::vector<double> values() const
    {
        std::vector<double> out;
        for (const Probe::Seen& s : seen)
            out.push_back(s.value);
        return out;
    }

    std::vector<Probe::Seen> seen;
    Prototypes prototypes;
    MathMeasCodeBlockSet* blocks = nullptr;
    std::unique_ptr<MathMeas_Environment_Manager> manager = std::make_unique<MathMeas_Environment_Manager>();
    // Looked up through the manager at each call, because restart() replaces the manager and with
    // it the environment.
    MathMeas_Environment& environment() { return *manager->fetchCurrentEnvironment(); }
    // Its destructor may assert, so the fixture holds it by pointer.
    std::unique_ptr<MathMeas_RTL_Data> owned = std::make_unique<MathMeas_RTL_Data>();
    // Bound once, when the fixture is built. It has to stay declared after the pointer it
    // dereferences, and the pointer must not be reset while a test still uses the reference.
    MathMeas_RTL_Data& program = *owned;
    Header target;
};

// The constants are 10, 11, 12 and 13, so index 3 yields 13.0, once for each of the three points.
// The second run uses the same generated block with a changed constant, which shows that the value
// is not fixed when the code is generated.
TEST_F(Templates, ALiteralConstantIsPushedInEveryPassAndReReadInEachRun)
{
    program.MathMeas_SetTargetNumberOfDimensions(1);
    program.MathMeas_SetTargetRecordLength(3, 0);
    for (uint16_t k = 0; k < 4; ++k)
        program.MathMeas_SetScalerConstants(10.0 + k, k);
    MathMeasFloatScalarSrc prototype(MATHMEAS_SCALAR_SRC_CAPABILITIES, 0);
    makeBlock(1, {prototype.create(3), new Probe(THREADED_CODE, &seen)});
    run(0);
    EXPECT_EQ(values(), (std::vector<double>{13.0, 13.0, 13.0}));
    program.MathMeas_SetScalerConstants(-2.5, 3);
    seen.clear();
    run(0);
    EXPECT_EQ(values(), (std::vector<double>{-2.5, -2.5, -2.5}));

    // The same body in a non-threaded block.
    restart();
    seen.clear();
    makeBlock(2, {prototype.create(3), new Probe(NONTHREADED_CODE, &seen)});
    run(0);
    // A single value in spite of the record length of 3: the non-threaded pass runs once and not
    // once per point.
    EXPECT_EQ(values(), (std::vector<double>{-2.5}));
}

TEST_F(Templates, AChangedUserConstantIsPushedFromTheNextFrameOn)
{
    program.MathMeas_SetTargetNumberOfDimensions(1);
    program.MathMeas_SetTargetRecordLength(2, 0);
    // Two steps of indirection: the body is created with 1, entry 1 of the program's table holds
    // 5, and the environment's user constant 5 holds the value.
    program.MathMeas_SetUserConstantSources(5, 1);   // entry 1 names VAR6
    environment().setUserConstant(1.5, 5);
    // Three frames of two points each make the six values expected below.
    target = Header(WFMSET_TREVANISH, 3, 3);
    MathMeasFloatUserConstantSrc prototype(MATHMEAS_USER_CONSTANT_CAPABILITIES, 0);
    // The change comes in the middle of frame 0.
    makeBlock(1, {prototype.create(1), new Probe(THREADED_CODE, &seen, [](SnipletContext& c) {
                      // The hook changes the constant at the very first sample only. Sample 1 of
                      // frame 0 still sees 1.5, because the body reads the constant at the start
                      // of a frame; frames 1 and 2 then give 4.0 four times.
                      if (c.ulFrame == 0 && c.ulSampleIndex == 0)
                          c.pCurrentEnvironment->setUserConstant(4.0, 5);
                  })});
    run(0);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(values(), (std::vector<double>{1.5, 1.5, 4.0, 4.0, 4.0, 4.0}));
    // The third value is the first changed one, and it belongs to frame 1: the change took effect
    // at the frame boundary.
    EXPECT_EQ(seen[2].frame, 1u);
}

TEST_F(Templates, OperandsAreFoundPerRunAndPointedAtEachFrameFromThePreCharge)
{
    program.MathMeas_SetTargetNumberOfDimensions(1);
    program.MathMeas_SetTargetRecordLength(2, 0);
    target = Header(WFMSET_TREVANISH, 3, 3);
    // A live segmented source of three frames, one pre-charge point each.
    WfmFacade source(3u);
    // Each frame takes three floats, one of pre-charge and two points, and frame f starts at f *
    // 3. Sample k of it holds 100 * f + k, so every value tells its frame and its position.
    std::vector<float> storage(3 * 3);
    for (uint32_t f = 0; f < 3; ++f) {
        source.setWaveformSizeAndOffsets(EXPLICIT_FP32, 1, 2, 0, 0, 0, f, 0);
        source.setBegOfCurveStorage(&storage[f * 3], f, 0);
        for (uint32_t k = 0; k < 3; ++k)
            storage[f * 3 + k] = static_cast<float>(100 * f + k);
    }
    source.setExplicitDimensionScale(1.0, 0, 0);
    source.setExplicitDimensionOffset(0.0, 0, 0);
    source.setNumberOfAcquiredTrevanishs(3, 0);
    MathMeasGenericSource prototype(MATHMEAS_OPERAND_CAPABILITIES, 0);
    makeBlock(1, {prototype.create(0), new Probe(THREADED_CODE, &seen)});
    run(0, {&source});
    // Reading starts at the pre-charge sample and goes on for the target's two points. Frame 1
    // thus gives 100 and 101, and its last sample, 102, is not reached.
    EXPECT_EQ(values(), (std::vector<double>{0, 1, 100, 101, 200, 201}));
    auto* clone = dynamic_cast<MathMeasOperandAccessor*>(blocks->pptcbBlock[0]);
    ASSERT_NE(clone, nullptr);
    // The body in the block, not the prototype, carries the operand found by the run. With one
    // source and index 0 it must be the context's first adaptor.
    EXPECT_EQ(clone->pgraOperand, manager->snipletContext()->pgraGenericAdaptors[0]);

    // Another run over another source: found anew.
    std::vector<float> other(3 * 3, 7.0f);
    // The same facade now points at other storage, and the block is not generated again. Six
    // values of 7 show that no address of the first run was kept.
    for (uint32_t f = 0; f < 3; ++f)
        source.setBegOfCurveStorage(&other[f * 3], f, 0);
    seen.clear();
    run(0, {&source});
    EXPECT_EQ(values(), (std::vector<double>(6, 7.0)));

    // A local temporary, counted from the local table.
    restart();
    seen.clear();
    // Back to a default header, so that the three frames of the part above do not carry over into
    // this one.
    target = Header();
    FloatRecord first(2), second(2);
    first.samples = {1, 2};
    second.samples = {3, 4};
    // Assigning new samples may move a vector's buffer, so the facades are pointed at the buffers
    // again.
    first.wfm.setBegOfCurveStorage(first.samples.data(), 0, 0);
    second.wfm.setBegOfCurveStorage(second.samples.data(), 0, 0);
    MathMeasLocalTemp local(MATHMEAS_OPERAND_CAPABILITIES, 0);
    makeBlock(1, {local.create(1), new Probe(THREADED_CODE, &seen)});
    // There are no sources at all, so index 1 can only be counted from the local table; it selects
    // the second record with 3 and 4.
    run(0, {}, {&first.wfm, &second.wfm});
    EXPECT_EQ(values(), (std::vector<double>{3, 4}));
}

TEST_F(Templates, ARunOfTheMostVectorSourcesFitsItsPool)
{
    program.MathMeas_SetTargetNumberOfDimensions(1);
    program.MathMeas_SetTargetRecordLength(1, 0);
    // The records are held by pointer so that their addresses stay the same while the vector
    // grows; the sources list points into them.
    std::vector<std::unique_ptr<FloatRecord>> records;
    std::vector<WfmFacade*> sources;
    // With the target, one adaptor short of the table's last entry.
    for (int k = 0; k < MAX_NUM_GENERIC_ADAPTORS - 2; ++k) {
        records.push_back(std::make_unique<FloatRecord>(1));
        records.back()->samples[0] = static_cast<float>(k);
        sources.push_back(&records.back()->wfm);
    }
    MathMeasGenericSource prototype(MATHMEAS_OPERAND_CAPABILITIES, 0);
    // The last source is the one read, and its only sample equals its index, so an adaptor
    // confused with a neighbour would show up as a wrong value.
    makeBlock(1, {prototype.create(MAX_NUM_GENERIC_ADAPTORS - 3), new Probe(THREADED_CODE, &seen)});
    EXPECT_EQ(0, fwtest::runInTaskState([&] { run(0, sources); })) << "every strategy and cursor had room";
    EXPECT_EQ(values(), (std::vector<double>{MAX_NUM_GENERIC_ADAPTORS - 3}));
    // MAX_NUM_GENERIC_ADAPTORS - 2 sources and the target together make MAX_NUM_GENERIC_ADAPTORS -
    // 1 adaptors.
    EXPECT_EQ(manager->snipletContext()->usGenericAdaptorCount, MAX_NUM_GENERIC_ADAPTORS - 1);
}

TEST_F(Templates, MarkersContributeTheirBitsAndDoNothing)
{
    std::vector<codetest::Call> calls;
    program.MathMeas_SetTargetNumberOfDimensions(1);
    program.MathMeas_SetTargetRecordLength(1, 0);
    MathMeasIteratorMain marker(MATHMEAS_ITERATOR_MAIN_CAPABILITIES);
    makeBlock(1, {marker.clone(), new codetest::RecordingBody(UNIVERSAL_CODE, 1, &calls)});
    // The block's mask is the union of the bits of its bodies, the marker's 0x52A0 and the
    // recorder's own. That is how a marker takes effect although its code does nothing.
    EXPECT_EQ(blocks->ulRequirementsMask, 0x52A0u | UNIVERSAL_CODE);
    run(5);
    run(0);
    run(8);
    std::vector<std::string> passes;
    for (const codetest::Call& c : calls) {
        passes.push_back(c.pass);
        EXPECT_EQ(c.depth, 0) << "the marker pushed nothing before " << c.pass;
    }
    EXPECT_EQ(passes, (std::vector<std::string>{"startup", "threaded", "terminate", "exit"}));

    restart();
    calls.clear();
    MathMeasIteratorAnon anon(MATHMEAS_ITERATOR_ANON_CAPABILITIES);
    makeBlock(2, {anon.clone(), new codetest::RecordingBody(UNIVERSAL_CODE, 1, &calls)});
    run(5);
    run(0);
    // Two runs leave one call: in the non-threaded block the start-up run does not reach the
    // recording body, even though it has all the capability bits of UNIVERSAL_CODE.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].pass, "nonThreaded");
    EXPECT_EQ(calls[0].depth, 0);
}

TEST(TemplatePrototypes, TheFactoriesMakeEveryPrototypeWithItsCapabilities)
{
    // Fills the global prototype pointers. It has to come first, because the table below copies
    // their values when it is initialised.
    MathMeasCreateTemplateCB();
    struct Row {
        MathMeasTokenCodeBody* body;
        uint32_t capabilities;
    } rows[] = {
        {ptcbMathMeasGenericSource, 0xDF0},       {ptcbMathMeasLocalTemp, 0xDF0},
        {ptcbMathMeasPersistentTemp, 0xDF0},      {ptcbMathMeasFloatScalarSrc, 0x8B0},
        {ptcbMathMeasFloatUserConstantSrc, 0x4B0}, {ptcbMathMeasImmediateMeasurement, 0x1300},
        {ptcbMathMeasSnapSlotMeasurement, 0x100},  {ptcbMathMeasApply, 0x80A0},
        {ptcbMathMeasApplyBegin, 0x80A0},         {ptcbMathMeasApplyEnd, 0x80A0},
        {ptcbMathMeasIteratorAnon, 0xA0},         {ptcbMathMeasIteratorMain, 0x52A0},
    };
    for (const Row& r : rows) {
        ASSERT_NE(r.body, nullptr);
        EXPECT_EQ(r.body->ulCapabilityListGet(), r.capabilities);
        std::unique_ptr<MathMeasTokenCodeBody> copy(r.body->clone());
        EXPECT_EQ(copy->ulCapabilityListGet(), r.capabilities);
        EXPECT_EQ(copy->howbig(), r.body->howbig());
        // Through the references typeid gives the dynamic types, so a class that inherits its
        // parent's clone() and returns the parent type is caught here.
        EXPECT_EQ(typeid(*copy), typeid(*r.body));
    }
    // These two have equal capabilities in the table, so only the addresses can tell that they are
    // separate objects.
    EXPECT_NE(ptcbMathMeasApplyBegin, ptcbMathMeasApply);
    EXPECT_EQ(dynamic_cast<MathMeasOperandAccessor*>(ptcbMathMeasPersistentTemp)->ulOperandIndex, 0u);
    std::unique_ptr<MathMeasTokenCodeBody> made(ptcbMathMeasFloatScalarSrc->create(7));
    auto* src = dynamic_cast<MathMeasFloatScalarSrc*>(made.get());
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->ulConstantIndex, 7u);
    EXPECT_EQ(src->dValue, 0.0);
    // create() starts the value at 0.0. A value other than that shows that clone() copies the
    // state of the body and does not just create a new one with the same index.
    src->dValue = 3.0;
    std::unique_ptr<MathMeasTokenCodeBody> copied(src->clone());
    EXPECT_EQ(dynamic_cast<MathMeasFloatScalarSrc*>(copied.get())->dValue, 3.0);

    SnipletContext context(nullptr, nullptr, nullptr);
    // Each of these calls must end in exactly one assertion, logged with the path of the common
    // body code. They run one by one, since an assertion ends its task and a second call in the
    // same task would not be reached.
    EXPECT_EQ(assertionsOf("file mathmeas/mathmeas_code", [&] { ptcbMathMeasApply->scThreaded(context); }), 1);
    EXPECT_EQ(assertionsOf("file mathmeas/mathmeas_code", [&] { ptcbMathMeasApplyEnd->scNonThreaded(context); }),
              1);
    EXPECT_EQ(assertionsOf("file mathmeas/mathmeas_code", [&] { ptcbMathMeasIteratorMain->create(1); }), 1);
    EXPECT_EQ(assertionsOf("file mathmeas/mathmeas_code", [&] { ptcbMathMeasIteratorAnon->create(1); }), 1);

    // The loop goes over the addresses of the globals, not their values, so that each pointer can
    // be set to null after its delete and none is left dangling for later tests.
    for (MathMeasTokenCodeBody** p :
         {&ptcbMathMeasGenericSource, &ptcbMathMeasLocalTemp, &ptcbMathMeasPersistentTemp, &ptcbMathMeasFloatScalarSrc,
          &ptcbMathMeasFloatUserConstantSrc, &ptcbMathMeasImmediateMeasurement, &ptcbMathMeasSnapSlotMeasurement,
          &ptcbMathMeasApply, &ptcbMathMeasApplyBegin, &ptcbMathMeasApplyEnd, &ptcbMathMeasIteratorAnon,
          &ptcbMathMeasIteratorMain}) {
        delete *p;
        *p = nullptr;
    }
}

// ---- Over waveform memory ----

class WaveformMemory : public ::testing::Test {
protected:
    // Set up once for all tests of the suite, so the tests share one waveform memory. Each must
    // give back what it takes, or a later one finds less.
    static void SetUpTestSuite()
    {
        hwtest::startDatabase(2 << 20);
        hwAccount.Acq_memActual = 0x800000;
        wfmMemInit(0);
        ASSERT_NE(wfmMemInitialized, 0);
    }
    void TearDown() override
    {
        // Done here and not at the end of the tests, because a failed ASSERT leaves a test early;
        // otherwise the clock would stay manual and the blocks stay taken for the tests after it.
        vxsimClockManual(false);
        for (void* b : filled)
            wfmMemFree(b);
    }
    // Takes blocks until not even 16 bytes are left.
    void fill()
    {
        const int largest = wfmMemPartFindMax();
        // A size that was granted is asked for again, and one that was refused is halved: after
        // 4096 come 2048, 1024 and so on down to 16, and then 8 ends the loop. The comparison is
        // made on the signed result, so a negative one cannot turn into a huge unsigned size.
        for (UINT32 size = largest > 16 ? static_cast<UINT32>(largest) : 16u; size >= 16;) {
            void* block = nullptr;
            if (wfmMemAlloc(size, &block) == 0 && block != nullptr)
                filled.push_back(block);
            else
                size /= 2;
        }
    }
    void freeFilled()
    {
        for (void* b : filled)
            wfmMemFree(b);
        // The list is emptied so that TearDown does not free the same blocks again.
        filled.clear();
    }
    std::vector<void*> filled;
};

// A vector header of 16-bit points, owned by whoever it is given to.
WfmFacade* vectorHeader(uint32_t points)
{
    // The header has a size but no curve storage; providing that is the task of the set of
    // persistent temporaries.
    auto* h = new WfmFacade(WFMDATA_VECTOR, 1);
    h->setWaveformSizeAndOffsets(EXPLICIT_FP32, 0, points, 0, 0, 0, 0, 0);
    h->setExplicitDimensionScale(1.0, 0, 0);
    return h;
}

WfmFacade* segmentedHeader(uint32_t frames, uint32_t points)
{
    auto* h = new WfmFacade(frames);
    // Every frame is given the same layout. With 100 points of 16 bits a frame takes 200 bytes.
    for (uint32_t f = 0; f < frames; ++f)
        h->setWaveformSizeAndOffsets(EXPLICIT_INT16, 0, points, 0, 0, 0, f, 0);
    return h;
}

TEST_F(WaveformMemory, TheSetTakesTheHeadersOverWithTheirCurveStorage)
{
    auto program = std::make_unique<MathMeas_RTL_Data>();
    WfmFacade* segmented = segmentedHeader(5, 100);
    program->MathMeas_SetWfmPersistentTemporaries(vectorHeader(8), 0);
    program->MathMeas_SetWfmPersistentTemporaries(segmented, 1);
    program->MathMeas_SetNumberOfPersistentWfmTemporaries(2);
    // The constructor moves the headers: it allocates their storage, then leaves the program with
    // a count of 0 and null entries. From here on the set is the only owner.
    auto temps = std::make_unique<MathMeasPersistentTemps>(program.get());
    EXPECT_TRUE(temps->storageComplete());
    EXPECT_EQ(program->MathMeas_FetchNumberOfPersistentWfmTemporaries(), 0);
    EXPECT_EQ(program->MathMeas_FetchWfmPersistentTemporaries(0), nullptr);
    EXPECT_EQ(program->MathMeas_FetchWfmPersistentTemporaries(1), nullptr);
    ASSERT_NE(temps->ppwfPersistentTemps[0], nullptr);
    ASSERT_NE(temps->ppwfPersistentTemps[1], nullptr);
    EXPECT_EQ(temps->ppwfPersistentTemps[2], nullptr);

    void* flat = temps->ppwfPersistentTemps[0]->getBegOfCurveStorage(0, 0);
    ASSERT_NE(flat, nullptr);
    EXPECT_GE(wfmMemGetBlockSize(flat), 8 * 4);
    // Five frames of one frame's 200 bytes, one after the other.
    WfmFacade* frames = temps->ppwfPersistentTemps[1];
    EXPECT_EQ(frames->getWaveformSetType(), WFMSET_TREVANISH);
    EXPECT_EQ(frames->getNumberOfTrevanishs(0), 5u);
    auto* start = static_cast<char*>(frames->getBegOfCurveStorage(0, 0));
    ASSERT_NE(start, nullptr);
    // Between 1000 and 1200 bytes: the block holds all five frames, but has no room for a sixth.
    // Frame 4 must then start 800 bytes into it.
    EXPECT_GE(wfmMemGetBlockSize(start), 5 * 200);
    EXPECT_LT(wfmMemGetBlockSize(start), 6 * 200);
    EXPECT_EQ(frames->getBegOfCurveStorage(4, 0), start + 4 * 200);

    // The program frees nothing of them now.
    program.reset();
    EXPECT_EQ(wfmMemValidityCheck(flat), 0);
    EXPECT_EQ(wfmMemValidityCheck(start), 0);
    temps.reset();
    EXPECT_EQ(wfmMemValidityCheck(flat), -1);
    EXPECT_EQ(wfmMemValidityCheck(start), -1);
}

TEST_F(WaveformMemory, AWaveformDatabasePixmapIsFreedLikeAPixmap)
{
    auto program = std::make_unique<MathMeas_RTL_Data>();
    auto* zizir = new WfmFacade(WFMDATA_ZIZIR, 1);
    zizir->setPixMapBufferSizeValues(EXPLICIT_INT16, 200, 500, 0);
    auto* pixmap = new WfmFacade(WFMDATA_PIXMAP, 1);
    pixmap->setPixMapBufferSizeValues(EXPLICIT_UINT32, 200, 500, 0);
    program->MathMeas_SetWfmPersistentTemporaries(zizir, 0);
    program->MathMeas_SetWfmPersistentTemporaries(pixmap, 1);
    program->MathMeas_SetNumberOfPersistentWfmTemporaries(2);
    auto temps = std::make_unique<MathMeasPersistentTemps>(program.get());
    void* dbStorage = temps->ppwfPersistentTemps[0]->getBegOfCurveStorage(0, 0);
    void* pixStorage = temps->ppwfPersistentTemps[1]->getBegOfCurveStorage(0, 0);
    ASSERT_NE(dbStorage, nullptr);
    ASSERT_NE(pixStorage, nullptr);
    // Both have 200 * 500 = 100000 cells, which makes 200000 bytes at 16 bits and 400000 bytes at
    // 32 bits.
    EXPECT_GE(wfmMemGetBlockSize(dbStorage), 200 * 500 * 2);
    EXPECT_GE(wfmMemGetBlockSize(pixStorage), 200 * 500 * 4);
    temps.reset();
    EXPECT_EQ(wfmMemValidityCheck(dbStorage), -1);
    EXPECT_EQ(wfmMemValidityCheck(pixStorage), -1);
}

TEST_F(WaveformMemory, MoreThanTenTemporariesAreRefusedBeforeAnyIsTaken)
{
    auto program = std::make_unique<MathMeas_RTL_Data>();
    for (uint16_t i = 0; i < 11; ++i)
        program->MathMeas_SetWfmPersistentTemporaries(vectorHeader(4), i);
    program->MathMeas_SetNumberOfPersistentWfmTemporaries(11);
    EXPECT_EQ(assertionsOf("Assertion failed: count <= MATHMEAS_PERSISTENT_TEMPS, file mathmeas_templates",
                           [&] { new MathMeasPersistentTemps(program.get()); }),
              1);
    // The count and even the last header are still with the program, so the limit is checked
    // before the first header is moved and ownership is not split between the two.
    EXPECT_EQ(program->MathMeas_FetchNumberOfPersistentWfmTemporaries(), 11);
    EXPECT_NE(program->MathMeas_FetchWfmPersistentTemporaries(10), nullptr);
}

TEST_F(WaveformMemory, AFailedAllocationIsRetriedAfterThreeTicks)
{
    // The clock is stopped and the memory used up before the task starts, so its first attempt is
    // bound to fail and its wait ends only when the test advances the clock.
    vxsimClockManual(true);
    fill();
    auto program = std::make_unique<MathMeas_RTL_Data>();
    program->MathMeas_SetWfmPersistentTemporaries(vectorHeader(64), 0);
    program->MathMeas_SetNumberOfPersistentWfmTemporaries(1);
    fwtest::LogCapture log;
    MathMeasPersistentTemps* made = nullptr;
    // The task gets the address of this function object, so the object and all it captures have to
    // live until the task has ended.
    std::function<void()> body = [&] { made = new MathMeasPersistentTemps(program.get()); };
    const ULONG start = tickGet();
    TASK_ID tid = fwtest::spawnFunction("tPersist", &body);
    ASSERT_NE(tid, ERROR);
    // Delayed after its first attempt failed.
    while (taskIsReady(tid) && vxsimTaskWait(tid, 1) == -1) {
    }
    ASSERT_EQ(vxsimTaskWait(tid, 0), -1) << "the set waits for memory";
    // Memory is given back before the clock moves, so the retry on the third tick already finds
    // it.
    freeFilled();
    vxsimClockAdvance(3);
    ASSERT_EQ(vxsimTaskWait(tid, 5000), 0);
    // Only the test moves the clock, so the difference is exact: one wait of three ticks and no
    // second one.
    EXPECT_EQ(tickGet() - start, 3u);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->storageComplete());
    EXPECT_NE(made->ppwfPersistentTemps[0]->getBegOfCurveStorage(0, 0), nullptr);
    EXPECT_EQ(log.count("MathMeasPersistentTemps"), 0);
    delete made;
}

TEST_F(WaveformMemory, NoMemoryWithinTheWaitGivesANullResultAndTheExecutorGoesOn)
{
    vxsimClockManual(true);
    fill();
    auto program = std::make_unique<MathMeas_RTL_Data>();
    program->MathMeas_SetWfmPersistentTemporaries(vectorHeader(64), 0);
    program->MathMeas_SetNumberOfPersistentWfmTemporaries(1);
    fwtest::LogCapture log;
    MathMeasPersistentTemps* made = nullptr;
    std::function<void()> body = [&] { made = new MathMeasPersistentTemps(program.get()); };
    TASK_ID tid = fwtest::spawnFunction("tPersist", &body);
    ASSERT_NE(tid, ERROR);
    while (taskIsReady(tid) && vxsimTaskWait(tid, 1) == -1) {
    }
    ASSERT_EQ(vxsimTaskWait(tid, 0), -1) << "the set waits for memory";
    // 120 s of the test clock pass in the first wait: the next failure ends it.
    vxsimClockAdvance(static_cast<ULONG>(sysClkRateGet()) * 120);
    ASSERT_EQ(vxsimTaskWait(tid, 5000), 0);
    ASSERT_NE(made, nullptr);
    // Giving up does not stop the task: the set exists and still owns its header, but the header
    // has no storage and the set reports itself as incomplete.
    EXPECT_FALSE(made->storageComplete());
    EXPECT_EQ(made->ppwfPersistentTemps[0]->getBegOfCurveStorage(0, 0), nullptr);
    EXPECT_EQ(log.count("MathMeasPersistentTemps: no waveform memory for temporary 0"), 1);
    freeFilled();

    // The program's run gives a null target and returns.
    WfmFacade result;
    result.createSingleWfmList(2, 64);
    std::vector<char> bytes(64);
    result.layOutCurveBuffers(bytes.data(), 64);
    // Marked as holding data beforehand, so the false expected after the run must come from the
    // run and not from the initial state.
    result.setHoldsData(0, true);
    int16_t allocated = 1;
    MathMeasCodeBlockPool* pool = setupFreeCodeBlockList();
    MathMeas_RTL_Data shape;
    shape.MathMeas_SetNumberOfCodeBlocks(1);
    MathMeasCodeBlockList* list = fetchCodeBlockList(&shape, pool);
    uint32_t wfms[2] = {0, 0};
    int32_t slots[2] = {0, 0};
    MathMeasEnvMgr* envMgr = createEnvMgr();
    EXPECT_EQ(mathmeas_Execution(0, 5, slots, wfms, &result, envMgr, nullptr, list, &shape, made, &allocated), 0);
    EXPECT_FALSE(result.waveformRecord(0).holdsData);
    deleteEnvMgr(envMgr);
    // The list goes back to its pool before the pool is deleted.
    deleteCodeBlockList(pool, list);
    delete pool;
    delete made;   // a header without storage frees no waveform memory
}

TEST_F(WaveformMemory, APersistentTemporaryReadsThroughItsAccessor)
{
    auto program = std::make_unique<MathMeas_RTL_Data>();
    program->MathMeas_SetWfmPersistentTemporaries(vectorHeader(3), 0);
    program->MathMeas_SetNumberOfPersistentWfmTemporaries(1);
    MathMeasPersistentTemps temps(program.get());
    // The samples are written straight into the waveform memory that the set allocated, so reading
    // them back proves that the accessor uses this storage.
    auto* samples = static_cast<float*>(temps.ppwfPersistentTemps[0]->getBegOfCurveStorage(0, 0));
    samples[0] = 5.0f;
    samples[1] = 6.0f;
    samples[2] = 7.0f;

    std::vector<Probe::Seen> seen;
    Prototypes prototypes;
    MathMeasPersistentTemp prototype(MATHMEAS_OPERAND_CAPABILITIES, 0);
    const uint16_t ids[] = {prototypes.add(prototype.create(0)), prototypes.add(new Probe(THREADED_CODE, &seen))};
    const uint16_t size = 2;
    MathMeasCodeBlockSet* block = MathMeasCodeBlockMgr::generateASetOfCodeBlocks(nullptr, &size, 1);
    block->generateCode(ids, size, 1, ~0u);
    MathMeas_Environment_Manager manager;
    MathMeas_RTL_Data shape;
    shape.MathMeas_SetTargetNumberOfDimensions(1);
    shape.MathMeas_SetTargetRecordLength(3, 0);
    Header target;
    MathMeasSources none;
    // The sources are empty and the set is passed on its own, so index 0 can only be found among
    // the persistent temporaries.
    manager.executeCode(&target, &none, &temps, &shape, block, 0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].value, 5.0);
    EXPECT_EQ(seen[2].value, 7.0);
    block->throwawayCode();
    MathMeasCodeBlockMgr::deleteASetOfCodeBlocks(block);
}

// ---- Immediate results ----

struct Sent {
    int32_t id, elem;
    std::vector<unsigned char> bytes;
    bool signalHeld;
};

// Guards the list below, which the queue's handlers append to while the fixture clears and copies
// it.
std::mutex sentLock;
std::vector<Sent> sent;
// Stands in the id field for the end of a transmission, which has no id of its own, so that its
// place among the data can be checked in the same list.
constexpr int32_t kEot = -1;

bool usr1Held()
{
    vx_sigset_t now;
    // Without a new set the call changes nothing and only returns the current mask of the calling
    // task.
    vx_sigprocmask(VX_SIG_BLOCK, nullptr, &now);
    return vx_sigismember(&now, VX_SIGUSR1) == 1;
}

class ImmediateResults : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // An existing queue is kept and only its handlers are set, so the suite works whether or
        // not something else has created the queue before.
        if (UpMapperQueues[UPQ_IMMEDIATE] == nullptr)
            UpMapperQueues[UPQ_IMMEDIATE] = new MapperUpDataSender();
        UpMapperQueues[UPQ_IMMEDIATE]->registerReceiveData(
            [](MapperUpDataReceiver*, int32_t id, int32_t elem, int32_t size, const void* data) {
                const auto* b = static_cast<const unsigned char*>(data);
                std::lock_guard<std::mutex> hold(sentLock);
                sent.push_back({id, elem, std::vector<unsigned char>(b, b + size), usr1Held()});
            });
        UpMapperQueues[UPQ_IMMEDIATE]->registerEndOfTransmission([](MapperUpDataReceiver*) {
            std::lock_guard<std::mutex> hold(sentLock);
            sent.push_back({kEot, 0, {}, usr1Held()});
        });
    }
    void SetUp() override
    {
        // A test may also call this itself to start over between cases. It clears every indicator
        // to NAN, so values such as element 20 have to be set again afterwards.
        std::lock_guard<std::mutex> hold(sentLock);
        sent.clear();
        for (float& f : fMeasIndVals)
            f = NAN;
    }
    // Runs in a task, where the signal mask is the kernel's.
    std::vector<Sent> publish(std::function<void()> fn)
    {
        // Starts as true, so that a task which ends before it reads the mask fails the check below
        // and does not pass by accident.
        bool heldAfter = true;
        EXPECT_TRUE(fwtest::runInTask([&] {
            fn();
            heldAfter = usr1Held();
        }));
        EXPECT_FALSE(heldAfter) << "the signal is unblocked again";
        std::lock_guard<std::mutex> hold(sentLock);
        return sent;
    }
    template <typename T>
    static T as(const Sent& s)
    {
        T v{};
        // The size tells with which type the value was queued: a double sent where a float is
        // expected fails here. The bytes are then copied, as a byte buffer holds no object of that
        // type to refer to.
        EXPECT_EQ(s.bytes.size(), sizeof(T));
        std::memcpy(&v, s.bytes.data(), sizeof(T));
        return v;
    }
};

constexpr int32_t kValue = 0x007A8060, kErrorState = 0x00730054, kValY = 0x01E4C05C, kNumY = 0x01E44050,
                  kValX = 0x01E4805C, kNumX = 0x01E40050, kDoImmed = 0x00E54070;

TEST_F(ImmediateResults, ValuesThatAreNoNumberArePublishedAsTheNoValueCode)
{
    fMeasIndVals[20] = 2.0f;   // the indicators belong to another measurement
    const double inputs[] = {HUGE_VAL, -HUGE_VAL, NAN, -12.5};
    // Both infinities and NAN are replaced by 9.9e37, while an ordinary negative number goes
    // through unchanged.
    const double published[] = {9.9e37, 9.9e37, 9.9e37, -12.5};
    for (int k = 0; k < 4; ++k) {
        SetUp();
        // SetUp has just set this element to NAN. With 2 here no indicators are sent, which leaves
        // exactly the four entries checked below.
        fMeasIndVals[20] = 2.0f;
        std::vector<Sent> s = publish([&] { upmapImmedResults(inputs[k], 1); });
        ASSERT_EQ(s.size(), 4u) << "value, error state, DONE, end of transmission";
        EXPECT_EQ(s[0].id, kValue);
        EXPECT_EQ(s[0].elem, 0);
        EXPECT_EQ(as<double>(s[0]), published[k]);
        EXPECT_EQ(s[1].id, kErrorState);
        EXPECT_EQ(as<int32_t>(s[1]), 1);
        EXPECT_EQ(s[2].id, kDoImmed);
        EXPECT_EQ(as<int32_t>(s[2]), 0x000B8004);
        EXPECT_EQ(s[3].id, kEot);
        for (const Sent& e : s)
            EXPECT_TRUE(e.signalHeld) << "queued with SIGUSR1 blocked";
    }
}

TEST_F(ImmediateResults, IndicatorsOfMeasurementZeroGoUpWithTheirCounts)
{
    fMeasIndVals[20] = 0.0f;
    // The numbers are spread between gaps on purpose. The entries must keep their positions, with
    // the no-value code in the gaps, while the count covers only the three real numbers.
    const float y[] = {1, NAN, 2, NAN, NAN, 3};
    for (int i = 0; i < 6; ++i)
        fMeasIndVals[i] = y[i];
    // The X values begin at element 6. Only the first is set, so the other five go up as the
    // no-value code and their count is 1.
    fMeasIndVals[6] = 0.5f;
    std::vector<Sent> s = publish([] { upmapImmedResults(4.0, 1); });
    // Value and error state, six Y values with their count, six X values with their count, then
    // DONE and the end of transmission: 18 entries. Y therefore starts at entry 2 and X at entry
    // 9.
    ASSERT_EQ(s.size(), 2u + 7u + 7u + 2u);
    std::vector<float> ys;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(s[2 + i].id, kValY);
        EXPECT_EQ(s[2 + i].elem, i);
        ys.push_back(as<float>(s[2 + i]));
    }
    // The code is rounded to float as the sent values are; the double 9.9e37 would not compare
    // equal to them.
    const float none = static_cast<float>(9.9e37);
    EXPECT_EQ(ys, (std::vector<float>{1, none, 2, none, none, 3}));
    EXPECT_EQ(s[8].id, kNumY);
    EXPECT_EQ(as<int16_t>(s[8]), 3);
    EXPECT_EQ(s[9].id, kValX);
    EXPECT_EQ(as<float>(s[9]), 0.5f);
    EXPECT_EQ(as<float>(s[10]), none);
    EXPECT_EQ(s[15].id, kNumX);
    EXPECT_EQ(as<int16_t>(s[15]), 1);
    EXPECT_EQ(s[16].id, kDoImmed);
    EXPECT_EQ(s[17].id, kEot);
}

TEST_F(ImmediateResults, TheTimeOutPublishesNoValueAndErrorStateThirtyNineInOneTransaction)
{
    fMeasIndVals[20] = 1.0f;
    MathMeas_Environment env;
    // The general function only calls what is registered in the environment, so the same call
    // sends nothing here and a full transaction after timeoutOfImmed has been registered.
    timeoutOfImmedOrSnap(&env);   // nothing registered: nothing sent
    EXPECT_TRUE(sent.empty());
    env.setImmedOrSnapTimeout(timeoutOfImmed);
    std::vector<Sent> s = publish([&] { timeoutOfImmedOrSnap(&env); });
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(as<double>(s[0]), 9.9e37);
    EXPECT_EQ(as<int32_t>(s[1]), 39);
    EXPECT_EQ(s[2].id, kDoImmed);
    EXPECT_EQ(as<int32_t>(s[2]), 0x000B8004);
    EXPECT_EQ(s[3].id, kEot);
}

TEST_F(ImmediateResults, TheImmediateTargetRegistersAtStartUpAndPublishesItsTargetAtExit)
{
    fMeasIndVals[20] = 3.0f;
    std::vector<Sent> s = publish([] {
        // A scalar whose measurement the test gives: the least adaptors take no
        // measurement records.
        class MeasuredTarget : public WfmFacade {
        public:
            // The validity is deliberately not the plain valid state, so that it can be recognised
            // as the error state that is sent.
            MeasuredTarget() : WfmFacade(WFMDATA_SCALAR_CONST, 0) {}
            double getMeasurementValue() const override { return 0.25; }
            Qual getMeasurementValidity() const override { return QUAL_CLIP_POSITIVE; }
        } target;
        Prototypes prototypes;
        MathMeasImmediateMeasurement prototype(MATHMEAS_IMMEDIATE_CAPABILITIES);
        const uint16_t id = prototypes.add(prototype.create(0));
        const uint16_t size = 1;
        MathMeasCodeBlockSet* block = MathMeasCodeBlockMgr::generateASetOfCodeBlocks(nullptr, &size, 1);
        block->generateCode(&id, size, 2, ~0u);
        MathMeas_Environment_Manager manager;
        // Fetched before the run, so the handlers checked below must have been registered in this
        // very environment.
        MathMeas_Environment& environment = *manager.fetchCurrentEnvironment();
        MathMeas_RTL_Data shape;
        MathMeasSources none;
        manager.executeCode(&target, &none, nullptr, &shape, block, 5);
        EXPECT_EQ(environment.getImmedOrSnapSuccess(), &successOfImmed);
        EXPECT_EQ(environment.getImmedOrSnapTimeout(), &timeoutOfImmed);
        // Start-up only registers the two handlers; the value is sent by the exit pass and not
        // before.
        EXPECT_TRUE(sent.empty());
        manager.executeCode(&target, &none, nullptr, &shape, block, 8);
        block->throwawayCode();
        MathMeasCodeBlockMgr::deleteASetOfCodeBlocks(block);
    });
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(as<double>(s[0]), 0.25);
    EXPECT_EQ(as<int32_t>(s[1]), QUAL_CLIP_POSITIVE);
}

}  // namespace
