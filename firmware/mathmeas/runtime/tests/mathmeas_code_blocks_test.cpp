// Code-block sets and the code-block executor: blocks made from sizes, code
// generated from identifiers and thrown away, the requirements mask, the passes
// each body takes part in, frames and dimensions, the adaptor table and the
// faults the executor refuses.
#include "mathmeas/runtime/mathmeas_rtl_code.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "code_body_fixture.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "run_in_task.h"

namespace {

using codetest::Call;
using codetest::Header;
using codetest::Prototypes;
using codetest::RecordingBody;

int assertionsOf(const char* module, std::function<void()> body)
{
    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState(std::move(body))) << "the task stops";
    return log.count(std::string("file ") + module);
}

TEST(MathMeasCodeBlocks, SizesMakeBlocksInOrderAndCodeComesFromTheIdentifiers)
{
    const uint16_t sizes[] = {3, 0, 5};
    MathMeasCodeBlockSet* first = MathMeasCodeBlockMgr::generateASetOfCodeBlocks(nullptr, sizes, 3);
    std::vector<int32_t> got;
    for (MathMeasCodeBlockSet* b = first; b != nullptr; b = b->pcbsNext) {
        got.push_back(b->blockSize);
        EXPECT_EQ(b->executionMode, EMPTY_BLOCK);
        EXPECT_EQ(b->ulRequirementsMask, 0u);
        EXPECT_EQ(b->pptcbBlock, nullptr);
    }
    EXPECT_EQ(got, (std::vector<int32_t>{3, 0, 5}));
    EXPECT_EQ(first->fetchCodeBlockAddress(5), nullptr);
    first->setExecutionMode(THREADED_BLOCK, 5);
    EXPECT_EQ(first->fetchExecutionMode(5), EMPTY_BLOCK);
    EXPECT_EQ(MathMeas_FetchExecutionMode(first, 2), EMPTY_BLOCK);
    EXPECT_EQ(MathMeasCodeBlockMgr::generateASetOfCodeBlocks(nullptr, sizes, 0), nullptr);

    std::vector<Call> calls;
    Prototypes prototypes;
    const uint16_t wide = prototypes.add(new RecordingBody(0xDF0, 1, &calls));
    const uint16_t threaded = prototypes.add(new RecordingBody(0x20, 2, &calls));
    const uint16_t ids[] = {wide, threaded, wide};
    MathMeasCodeBlockSet* empty = first->pcbsNext;
    empty->generateCode(ids, 0, 2, 0xFFFFFFFFu);
    ASSERT_NE(empty->pptcbBlock, nullptr);
    EXPECT_EQ(empty->pptcbBlock[0], nullptr) << "only the terminator";
    EXPECT_EQ(empty->ulRequirementsMask, 0u);
    EXPECT_EQ(first->fetchExecutionMode(1), NONTHREADED_BLOCK);

    first->generateCode(ids, 3, 1, 0xFFFFFFFFu);
    EXPECT_EQ(first->ulRequirementsMask, 0xDF0u);
    EXPECT_EQ(first->executionMode, THREADED_BLOCK);
    first->setRequirementsMask(0, 0x20);
    EXPECT_EQ(first->ulRequirementsMask, 0x20u);
    EXPECT_NE(first->pptcbBlock[0], first->pptcbBlock[2]) << "one clone per identifier";
    EXPECT_EQ(first->pptcbBlock[1]->ulCapabilityListGet(), 0x20u);
    EXPECT_EQ(first->pptcbBlock[3], nullptr);
    first->throwawayCode();
    EXPECT_EQ(first->pptcbBlock, nullptr);
    const int clonesBefore = RecordingBody::clones;
    first->generateCode(ids, 3, 1, 0xFFFFFFFFu);
    EXPECT_EQ(RecordingBody::clones, clonesBefore + 3) << "fresh clones of the prototypes";
    EXPECT_EQ(first->ulRequirementsMask, 0xDF0u);
    first->throwawayCode();
    empty->throwawayCode();
    MathMeasCodeBlockMgr::deleteASetOfCodeBlocks(first);
}

TEST(MathMeasCodeBlocks, BlocksRefuseGeneratingTwiceAWrongDepthAndCodeLeftOrMissing)
{
    std::vector<Call> calls;
    Prototypes prototypes;
    const uint16_t id = prototypes.add(new RecordingBody(0x20, 1, &calls));
    const uint16_t ids[] = {id, id};
    // Blocks live outside the stopped task, which never finishes with them.
    static MathMeasCodeBlockSet* blocks[4];
    // The code a destroyed block still held: freed here, not through the block.
    static MathMeasTokenCodeBody** leftCode = nullptr;
    const std::function<void()> faults[] = {
        [&] {
            blocks[0] = new MathMeasCodeBlockSet(1, EMPTY_BLOCK, nullptr);
            blocks[0]->generateCode(ids, 1, 1, ~0u);
            blocks[0]->generateCode(ids, 1, 1, ~0u);
        },
        [&] {
            blocks[1] = new MathMeasCodeBlockSet(2, EMPTY_BLOCK, nullptr);
            blocks[1]->generateCode(ids, 1, 1, ~0u);
        },
        [&] {
            blocks[2] = new MathMeasCodeBlockSet(2, EMPTY_BLOCK, nullptr);
            blocks[2]->throwawayCode();
        },
        [&] {
            blocks[3] = new MathMeasCodeBlockSet(2, EMPTY_BLOCK, nullptr);
            blocks[3]->generateCode(ids, 2, 1, ~0u);
            leftCode = blocks[3]->fetchCodeBlockAddress(0);
            blocks[3]->~MathMeasCodeBlockSet();
        },
    };
    for (const std::function<void()>& fault : faults)
        EXPECT_EQ(assertionsOf("mathmeas_RTLCode", fault), 1);
    blocks[0]->throwawayCode();
    for (MathMeasCodeBlockSet* b : {blocks[0], blocks[1], blocks[2]})
        delete b;
    ASSERT_NE(leftCode, nullptr);
    for (MathMeasTokenCodeBody** body = leftCode; *body != nullptr; ++body)
        delete *body;
    delete[] leftCode;
    ::operator delete(static_cast<void*>(blocks[3]));
    // An identifier without a generator.
    const uint16_t unknown[] = {static_cast<uint16_t>(id + 1000)};
    static MathMeasCodeBlockSet* orphan;
    EXPECT_EQ(assertionsOf("mathmeas/mathmeas_codegen",
                           [&] {
                               orphan = new MathMeasCodeBlockSet(1, EMPTY_BLOCK, nullptr);
                               orphan->generateCode(unknown, 1, 1, ~0u);
                           }),
              1);
}

// One program run through an environment manager, with the bodies given.
class Executor : public ::testing::Test {
protected:
    void TearDown() override
    {
        codetest::runEveryBlock();
        for (MathMeasCodeBlockSet* b = blocks; b != nullptr; b = b->pcbsNext)
            if (b->pptcbBlock != nullptr)
                b->throwawayCode();
        MathMeasCodeBlockMgr::deleteASetOfCodeBlocks(blocks);
    }
    // One block per entry: its mode and its bodies' capability lists.
    void makeBlocks(std::vector<std::pair<uint16_t, std::vector<uint32_t>>> blockBodies)
    {
        std::vector<uint16_t> sizes;
        for (auto& s : blockBodies)
            sizes.push_back(static_cast<uint16_t>(s.second.size()));
        blocks = MathMeasCodeBlockMgr::generateASetOfCodeBlocks(nullptr, sizes.data(), static_cast<uint16_t>(sizes.size()));
        MathMeasCodeBlockSet* b = blocks;
        int id = 0;
        for (auto& s : blockBodies) {
            std::vector<uint16_t> ids;
            for (uint32_t capabilities : s.second)
                ids.push_back(prototypes.add(new RecordingBody(capabilities, id++, &calls)));
            b->generateCode(ids.data(), static_cast<uint16_t>(ids.size()), s.first, ~0u);
            b = b->pcbsNext;
        }
    }
    void run(uint32_t pass, std::vector<WfmFacade*> sources = {})
    {
        MathMeasSources s(sources.data(), nullptr, static_cast<uint16_t>(sources.size()));
        manager->executeCode(&target, &s, nullptr, &program, blocks, pass);
    }
    std::vector<std::string> passes() const
    {
        std::vector<std::string> out;
        for (const Call& c : calls)
            out.push_back(c.pass + std::to_string(c.body));
        return out;
    }

    std::vector<Call> calls;
    Prototypes prototypes;
    MathMeasCodeBlockSet* blocks = nullptr;
    // A manager keeps the code-block set of its first run.
    std::unique_ptr<MathMeas_Environment_Manager> manager = std::make_unique<MathMeas_Environment_Manager>();
    // Its destructor may assert, so the fixture holds it by pointer.
    std::unique_ptr<MathMeas_RTL_Data> owned = std::make_unique<MathMeas_RTL_Data>();
    MathMeas_RTL_Data& program = *owned;
    Header target;
};

using Strings = std::vector<std::string>;

TEST_F(Executor, EachBlockTakesPartInThePassesItsMaskAnnounces)
{
    struct Case {
        const char* what;
        uint16_t mode;
        std::vector<uint32_t> bodies;
        uint32_t pass;
        Strings calls;
    };
    const Case cases[] = {
        {"0x800 alone: scInitialize only", 1, {0x800}, 0, {"initialize0"}},
        {"0x20 in a non-threaded block: nothing", 2, {0x20}, 0, {}},
        {"an empty-mode block runs as non-threaded", 0, {0x80, 0x20}, 0, {"nonThreaded0"}},
        {"run passes in their order", 2, {0x4C80, 0x2080, 0x10}, 0,
         {"initialize0", "initialize2", "initPerAcq0", "initPerAcq2", "nonThreaded0", "nonThreaded1", "nonThreaded2",
          "termPerAcq1", "termPerAcq2", "terminate0", "terminate2"}},
        {"pass 5 without 0x200 in the mask: nothing, also for 0x10", 2, {0x10, 0x80}, 5, {}},
        {"pass 5 with 0x200", 2, {0x200, 0x80, 0x10}, 5, {"startup0", "startup2"}},
        {"pass 8 calls 0x1000 and 0x10", 2, {0x1000, 0x80, 0x10}, 8, {"exit0", "exit2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        blocks = nullptr;
        calls.clear();
        manager = std::make_unique<MathMeas_Environment_Manager>();
        program.MathMeas_SetTargetNumberOfDimensions(1);
        program.MathMeas_SetTargetRecordLength(1, 0);
        makeBlocks({{c.mode, c.bodies}});
        run(c.pass);
        EXPECT_EQ(passes(), c.calls);
        SnipletContext* context = manager->snipletContext();
        EXPECT_EQ(context->pExecutionStack->MathMeasStackDepth(), 0) << "the top is restored";
    }
}

TEST_F(Executor, AThreadedBlockVisitsEverySampleOfEveryFrameAndDimension)
{
    program.MathMeas_SetTargetNumberOfDimensions(2);
    program.MathMeas_SetTargetRecordLength(4, 0);
    program.MathMeas_SetTargetRecordLength(2, 1);
    target = Header(WFMSET_TREVANISH, 2, 2);
    makeBlocks({{1, {0x20, 0x40, 0x10}}});
    run(0);
    ASSERT_EQ(calls.size(), 36u);
    std::vector<uint32_t> samples;
    for (size_t i = 0; i < calls.size(); i += 3) {
        EXPECT_EQ(passes()[i] + passes()[i + 1] + passes()[i + 2], "threaded0threaded1threaded2");
        samples.push_back(calls[i].sample);
    }
    EXPECT_EQ(samples, (std::vector<uint32_t>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 0, 1}));
    EXPECT_EQ(calls[4 * 3].frame, 1u);
    EXPECT_EQ(calls[8 * 3].dimension, 1u);
    EXPECT_EQ(calls[8 * 3].frame, 0u);
}

TEST_F(Executor, TheFrameCountFollowsTheTargetAndTheFirstLiveSegmentedSource)
{
    struct Case {
        const char* what;
        Header target;
        std::vector<Header> sources;
        uint32_t frames;
    };
    const Case cases[] = {
        {"live segmented source", Header(WFMSET_TREVANISH, 10), {Header(WFMSET_TREVANISH, 10, 7)}, 7},
        {"static source", Header(WFMSET_TREVANISH, 10), {Header(WFMSET_TREVANISH, 10, 7, true)}, 10},
        {"source not segmented", Header(WFMSET_TREVANISH, 10), {Header(WFMSET_SINGLE, 1, 1)}, 10},
        {"target not segmented", Header(WFMSET_SINGLE), {Header(WFMSET_TREVANISH, 10, 7)}, 1},
        {"more acquired than the target has", Header(WFMSET_TREVANISH, 3), {Header(WFMSET_TREVANISH, 9, 8)}, 3},
    };
    program.MathMeas_SetTargetNumberOfDimensions(1);
    program.MathMeas_SetTargetRecordLength(1, 0);
    makeBlocks({{1, {0x20}}});
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        target = c.target;
        std::vector<WfmFacade*> sources;
        for (Header& h : c.sources)
            sources.push_back(&h);
        run(0, sources);
        EXPECT_EQ(calls.size(), c.frames);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].frames, c.frames);
    }
}

TEST_F(Executor, NullPaddingAmongTheSourcesIsNoSourceForTheFrameCount)
{
    program.MathMeas_SetTargetNumberOfDimensions(1);
    program.MathMeas_SetTargetRecordLength(1, 0);
    makeBlocks({{1, {0x20}}});
    Header a(WFMSET_SINGLE), b(WFMSET_SINGLE), live(WFMSET_TREVANISH, 10, 4);
    target = Header(WFMSET_TREVANISH, 10);
    run(0, {&a, &b, &live});
    EXPECT_EQ(calls.size(), 4u);
    calls.clear();
    run(0, {&a});   // entries 1 and 2 are padding now
    EXPECT_EQ(calls.size(), 10u);
}

TEST_F(Executor, NothingToComputeCallsNoBodyButStillCharacterisesTheTarget)
{
    static uint32_t sourceMask;
    static std::vector<uint32_t> targetMasks;
    targetMasks.clear();
    mathmeasSetCharacterizers([](SnipletContext&) { return sourceMask; },
                              [](SnipletContext&, uint32_t mask) { targetMasks.push_back(mask); });
    program.MathMeas_SetTargetNumberOfDimensions(1);
    program.MathMeas_SetTargetRecordLength(1, 0);
    makeBlocks({{1, {0x20}}});
    sourceMask = 0x2000;
    run(0);
    EXPECT_TRUE(calls.empty());
    sourceMask = 0x2001;
    run(0);
    EXPECT_EQ(calls.size(), 1u);
    run(5);   // special passes characterise nothing
    EXPECT_EQ(targetMasks, (std::vector<uint32_t>{0x2000, 0x2001}));
}

TEST_F(Executor, TheAdaptorTableKeepsItsPlacesOverRuns)
{
    struct Seen {
        uint16_t count, targetIndex, sourceAdaptors;
        bool targetIsTable, entry2Null;
        WfmFacade* targetHeader;
    };
    static Seen seen;
    class Snapshot : public MathMeasTokenCodeBody {
    public:
        Snapshot() : MathMeasTokenCodeBody(INITIALIZE_CODE) {}
        MathMeasTokenCodeBody* clone() override { return new Snapshot(); }
        size_t howbig() override { return sizeof(Snapshot); }
        SnipletContext& scInitialize(SnipletContext& c) override
        {
            seen = Seen{c.usGenericAdaptorCount,
                        c.usTargetAdaptorIndex,
                        c.usNumberOfSourceAdaptors,
                        c.pgraGenericAdaptors[c.usTargetAdaptorIndex] == c.pgraTarget,
                        c.pgraGenericAdaptors[2] == nullptr,
                        c.pgraTarget->pwfWfmFacadeGet()};
            return c;
        }
    };
    const uint16_t sizes[] = {1};
    blocks = MathMeasCodeBlockMgr::generateASetOfCodeBlocks(nullptr, sizes, 1);
    const uint16_t ids[] = {prototypes.add(new Snapshot())};
    blocks->generateCode(ids, 1, 2, ~0u);
    Header a, b, c;
    run(0, {&a, &b, &c});
    EXPECT_EQ(seen.count, 4);
    EXPECT_EQ(seen.targetIndex, 3);
    run(0, {&a, &b});
    EXPECT_EQ(seen.count, 4) << "the third entry is padding";
    EXPECT_TRUE(seen.entry2Null);
    EXPECT_EQ(seen.targetIndex, 3);
    EXPECT_TRUE(seen.targetIsTable);
    EXPECT_EQ(seen.targetHeader, &target);
    EXPECT_EQ(seen.sourceAdaptors, 3);
    run(0, {&a, &target, &c});
    EXPECT_EQ(seen.count, 3) << "the target is the second source";
    EXPECT_EQ(seen.targetIndex, 1);
    EXPECT_TRUE(seen.targetIsTable);
    EXPECT_EQ(seen.targetHeader, &target);
}

TEST_F(Executor, ARunAbandonedHalfwayLeavesNoValuesForTheNext)
{
    static sigjmp_buf abandon;
    class Abandoning : public MathMeasTokenCodeBody {
    public:
        Abandoning() : MathMeasTokenCodeBody(THREADED_CODE) {}
        MathMeasTokenCodeBody* clone() override { return new Abandoning(); }
        size_t howbig() override { return sizeof(Abandoning); }
        SnipletContext& scThreaded(SnipletContext& c) override
        {
            c.pExecutionStack->push(1.0);
            c.pExecutionStack->push(2.0);
            siglongjmp(abandon, 1);
        }
    };
    program.MathMeas_SetTargetNumberOfDimensions(1);
    program.MathMeas_SetTargetRecordLength(1, 0);
    const uint16_t sizes[] = {1, 1};
    blocks = MathMeasCodeBlockMgr::generateASetOfCodeBlocks(nullptr, sizes, 2);
    const uint16_t first[] = {prototypes.add(new Abandoning())};
    const uint16_t second[] = {prototypes.add(new RecordingBody(INITIALIZE_CODE, 9, &calls))};
    blocks->generateCode(first, 1, 1, ~0u);
    blocks->pcbsNext->generateCode(second, 1, 2, ~0u);
    if (sigsetjmp(abandon, 1) == 0)
        run(0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(manager->snipletContext()->pExecutionStack->MathMeasStackDepth(), 2);
    blocks->throwawayCode();
    const uint16_t recorded[] = {prototypes.add(new RecordingBody(INITIALIZE_CODE, 8, &calls))};
    blocks->generateCode(recorded, 1, 2, ~0u);
    run(0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].depth, 0) << "the next run starts from the stack's base";
}

TEST_F(Executor, AMissingSetAnUnknownModeAndTheNinetyFirstAdaptorAreFaults)
{
    program.MathMeas_SetTargetNumberOfDimensions(1);
    program.MathMeas_SetTargetRecordLength(1, 0);
    makeBlocks({{1, {0x20}}});
    static MathMeas_Environment_Manager* managers[3];
    static std::vector<Header> many(90);
    EXPECT_EQ(assertionsOf("mathmeas_templates",
                           [&] {
                               managers[0] = new MathMeas_Environment_Manager();
                               MathMeasSources none;
                               managers[0]->executeCode(&target, &none, nullptr, &program, nullptr, 0);
                           }),
              1);
    blocks->setExecutionMode(static_cast<ExecutionMode>(3), 0);
    EXPECT_EQ(assertionsOf("mathmeas_templates",
                           [&] {
                               managers[1] = new MathMeas_Environment_Manager();
                               MathMeasSources none;
                               managers[1]->executeCode(&target, &none, nullptr, &program, blocks, 0);
                           }),
              1);
    blocks->setExecutionMode(THREADED_BLOCK, 0);
    static std::vector<WfmFacade*> sources;
    for (Header& h : many)
        sources.push_back(&h);
    run(0, std::vector<WfmFacade*>(sources.begin(), sources.begin() + 89));
    EXPECT_EQ(manager->snipletContext()->usGenericAdaptorCount, 90) << "89 sources and the target fit";
    EXPECT_EQ(assertionsOf("mathmeas/mathmeas_resource_adaptors",
                           [&] {
                               managers[2] = new MathMeas_Environment_Manager();
                               MathMeasSources all(sources.data(), nullptr, 90);
                               managers[2]->executeCode(&target, &all, nullptr, &program, blocks, 0);
                           }),
              1);
}

TEST(MathMeasStack, APushPastTheSlotsOrAPopPastTheBaseIsAFault)
{
    MathMeasStack stack(3);
    stack.push(1.0);
    stack.push(2.0);
    EXPECT_EQ(stack.MathMeasStackDepth(), 2);
    EXPECT_EQ(stack.dPop(), 2.0);
    EXPECT_EQ(stack.dPop(), 1.0);
    static MathMeasStack* full;
    static MathMeasStack* empty;
    EXPECT_EQ(assertionsOf("mathmeas_templates",
                           [] {
                               full = new MathMeasStack(100);
                               for (int i = 0; i <= 100; ++i)
                                   full->push(static_cast<double>(i));
                           }),
              1);
    EXPECT_EQ(full->MathMeasStackDepth(), 100) << "all hundred slots, not one beyond";
    EXPECT_EQ(assertionsOf("mathmeas_templates",
                           [] {
                               empty = new MathMeasStack(100);
                               empty->push(1.0);
                               empty->dPop();
                               empty->dPop();
                           }),
              1);
    EXPECT_EQ(empty->MathMeasStackDepth(), 0);
    delete full;
    delete empty;
}

}  // namespace
