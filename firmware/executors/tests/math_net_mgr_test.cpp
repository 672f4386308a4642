// The math net manager against stand-in executors and a stand-in up-mapper that
// report every signal they get to one collector, in arrival order, and answer as
// the protocol asks. The net manager is the real one, on a mapper list of the
// test's own, with the real kill procedures of its base.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "executive/sdt_platform.h"
#include "executive/src/net_manager_base.h"
#include "math_test_support.h"
#include "mathmeas/runtime/executor_interruption.h"
#include "vxsim.h"
#include "mathmeas/runtime/tests/program_shape_check.h"

using exectest::Collector;
using exectest::Report;
using namespace mathtest;

namespace {

constexpr int32_t R_INTERRUPTED = 700;
constexpr int32_t T_FINISH = 701;   // test -> stand-in: report executorFinished

Collector* collector;
// A stand-in whose target is this slot ignores die.
std::atomic<int32_t> deafSlot{0};

struct FakeVars {
    int32_t targetSlot;
};

void report(xPrsNode* self, int32_t code, int32_t value)
{
    exectest::report(self, collector->pid(), code, value);
}

void answer(xPrsNode* self, int32_t id, int32_t word = 0, bool withWord = false)
{
    xSignalNode out = xNewSignal(id, withWord ? 4 : 0);
    if (withWord)
        xPutWord(out, 5, word);
    xOutput(self, &out, self->parent);
}

void fakeInterrupted(xPrsNode* self, xSignalNode)
{
    report(self, R_INTERRUPTED, 0);
    answer(self, sig::stopped);
    xStop(self);
}

void fakeStart(xPrsNode* self, xSignalNode)
{
    xVars<FakeVars>(self).targetSlot = 0;
    xSetInterruptContext(self, executorSetupForInterruption(), executorContextBytes, fakeInterrupted);
    answer(self, sig::executorBorn, getOsTaskId(), true);
    xNextState(self, "run");
}

void fakeSignal(xPrsNode* self, xSignalNode s)
{
    const int32_t id = s->id;
    report(self, id, xSignalSize(s) > SDT_HEADER_BYTES ? xGetWord(s, 5) : 0);
    switch (id) {
    case sig::setTransactionId:
        answer(self, sig::ackTransactionId);
        break;
    case sig::setMathEnvironment:
        xReleaseWord(static_cast<uint32_t>(xGetWord(s, 6)));
        answer(self, sig::envAck);
        break;
    case sig::setMathTarget: {
        const auto word = static_cast<uint32_t>(xGetWord(s, 5));
        const auto* program = static_cast<const MathMeas_RTL_Data*>(xWordToPointer(word));
        xVars<FakeVars>(self).targetSlot = static_cast<int32_t>(fetchTarget(program));
        for (int w = 5; w <= 8; ++w)
            xReleaseWord(static_cast<uint32_t>(xGetWord(s, w)));
        answer(self, sig::targetAck);
        answer(self, sig::updated);
        break;
    }
    case sig::updateSettings:
        answer(self, sig::updated);
        break;
    case sig::startExecution:
        answer(self, sig::startAck);
        break;
    case sig::upMapSetup:
        xReleaseWord(static_cast<uint32_t>(xGetWord(s, 5)));
        answer(self, sig::upMapAck);
        break;
    case sig::die:
        if (xVars<FakeVars>(self).targetSlot == deafSlot.load())
            break;
        deleteExecutorSetjmpTableEntries();
        xClearInterruptResume(self);
        answer(self, sig::stopped);
        xStop(self);
        break;
    case T_FINISH:
        answer(self, sig::executorFinished, xVars<FakeVars>(self).targetSlot, true);
        break;
    default:
        break;
    }
}

xProcessType fakeType("fakeMathProcess", nullptr, sizeof(FakeVars));
const xInstanceSet fakeUpMapperSet("fakeUpMapper", &fakeType);
const xInstanceSet fakeExecutorSet("fakeExecutor", &fakeType);
const xInstanceSet fakeImmediateSet("fakeImmed", &fakeType);
const xInstanceSet fakeStaticSet("fakeStatic", &fakeType);

const bool declared = [] {
    fakeType.start(fakeStart);
    xStateDecl& run = fakeType.state("run");
    for (int32_t id : {sig::die, sig::updateSettings, sig::setMathTarget, sig::setMathEnvironment, sig::startExecution,
                       sig::setTransactionId, sig::upMapSetup, T_FINISH})
        run.input(id, fakeSignal);
    return true;
}();

bool eventually(const std::function<bool()>& cond, int ms = 20000)
{
    for (int k = 0; k < ms / 5 && !cond(); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return cond();
}

struct Seen {
    int32_t code;
    int32_t value;
    const xInstanceSet* set;   // whose report
    SDL_PId from;
};

class MathNetMgrTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        collector = new Collector();
        mathBlockSets = MathBlockSets{&fakeUpMapperSet, &fakeExecutorSet, &fakeImmediateSet, &fakeStaticSet};
        block = new MathBlock();
        block->start([] { return eventually([] { return fakeUpMapperSet.liveCount() == 1; }); });
        upMapper = fakeUpMapperSet.newest();
        EXPECT_EQ(collector->next().code, sig::setTransactionId) << "the up-mapper has the first transaction";
    }

    void TearDown() override
    {
        // Every target free again, through a kill request of each running one.
        std::vector<uint32_t> running;
        for (int32_t t = 0; t < MATHMEAS_TARGETS; ++t)
            if (mathNetMgrTarget(t).inUse)
                running.push_back(t < 4 ? 5 + t : t < 13 ? 13 + t - 4 : 22);
        if (!running.empty()) {
            block->run({MATHMEAS_KILL_ITEM}, [&] {
                block->items.kills.count = static_cast<uint16_t>(running.size());
                for (size_t i = 0; i < running.size(); ++i)
                    block->items.kills.slot[i] = running[i];
            });
            settle();
        }
        deafSlot = 0;
        seen.clear();
    }

    // Reports until the net manager is back in Idle: the up-mapper's transaction
    // id comes first in every transaction, so a transaction is over when a new
    // empty one has reached its start phase. Returns what came before.
    std::vector<Seen> settle()
    {
        block->run({});
        std::vector<Seen> got;
        const int32_t marker = static_cast<int32_t>(block->transactionId);
        for (;;) {
            const Report r = collector->next();
            if (r.code == -1) {
                ADD_FAILURE() << "no more reports";
                return got;
            }
            const xInstanceSet* set = setOf(r.from);
            if (set == &fakeUpMapperSet && r.code == sig::setTransactionId && r.value == marker)
                break;
            got.push_back(Seen{r.code, r.value, set, r.from});
        }
        // The marker transaction: its hand-over and start phase.
        int32_t inUse = 0;
        for (int32_t t = 0; t < 19; ++t)
            inUse += mathNetMgrTarget(t).inUse;
        for (int32_t k = 0; k < 2 * inUse; ++k)
            collector->next();
        seen.insert(seen.end(), got.begin(), got.end());
        return got;
    }

    static const xInstanceSet* setOf(SDL_PId pid)
    {
        for (const xInstanceSet* s : {&fakeUpMapperSet, &fakeExecutorSet, &fakeImmediateSet, &fakeStaticSet})
            if (pidsOf[s].count(pid))
                return s;
        // A new process: the newest of the set that has one unseen.
        for (const xInstanceSet* s : {&fakeExecutorSet, &fakeImmediateSet, &fakeStaticSet, &fakeUpMapperSet})
            if (s->newest() == pid) {
                pidsOf[s].insert(pid);
                return s;
            }
        return nullptr;
    }

    // Turns target t on with a new program of the text; returns its handle.
    uint32_t define(int32_t target, const char* text, int32_t codeBlocks = 1)
    {
        const uint32_t handle = newProgram(text, codeBlocks);
        block->run({programItem(target)}, [&] { block->items.programs[target] = MathMeas_RTL_Data_Pointer{1, handle}; });
        return handle;
    }

    static std::vector<int32_t> codes(const std::vector<Seen>& got, SDL_PId from)
    {
        std::vector<int32_t> c;
        for (const Seen& s : got)
            if (s.from == from)
                c.push_back(s.code == sig::setMathEnvironment ? s.value : s.code);
        return c;
    }

    static MathBlock* block;
    static SDL_PId upMapper;
    static std::map<const xInstanceSet*, std::set<SDL_PId>> pidsOf;
    std::vector<Seen> seen;
};
MathBlock* MathNetMgrTest::block = nullptr;
SDL_PId MathNetMgrTest::upMapper = SDL_NULL;
std::map<const xInstanceSet*, std::set<SDL_PId>> MathNetMgrTest::pidsOf;

using Seq = std::vector<int32_t>;
constexpr int32_t ID = sig::setTransactionId, TARGET = sig::setMathTarget, UPDATE = sig::updateSettings,
                  START = sig::startExecution, DIE = sig::die;

}  // namespace

// A new executor's protocol by the kind of its target: transaction id,
// environments (800, then the kind's own), target, changes, start; the process
// type by the program's mode.
TEST_F(MathNetMgrTest, ANewExecutorGetsItsEnvironmentsByKindThenItsTargetChangesAndStart)
{
    struct Case {
        int32_t target;
        const char* text;
        const xInstanceSet* set;
        Seq expected;
    };
    const Case cases[] = {
        {0, "MATH1=CH1+CH2", &fakeExecutorSet, {ID, 800, 801, 900, TARGET, UPDATE, START}},
        {7, "MEAS3=rise(CH1)", &fakeExecutorSet, {ID, 800, 802, 1003, TARGET, UPDATE, START}},
        {13, "HISTO=VERTICAL", &fakeStaticSet, {ID, 800, 803, TARGET, UPDATE, START}},
        {4, "MEAS0=freq(CH1)", &fakeImmediateSet, {ID, 800, 802, 1000, TARGET, UPDATE, START}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        define(c.target, c.text);
        const std::vector<Seen> got = settle();
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front().from, upMapper) << "the up-mapper has the transaction first";
        EXPECT_EQ(got.front().code, ID);
        const MathTargetView e = mathNetMgrTarget(c.target);
        ASSERT_EQ(e.inUse, 1);
        EXPECT_EQ(setOf(e.executorPid), c.set);
        EXPECT_EQ(codes(got, e.executorPid), c.expected);
        EXPECT_NE(e.codeBlockList, nullptr);
        EXPECT_NE(e.rtlData, nullptr);
        // The transaction id the executor got is the mapper list's.
        EXPECT_EQ(got[1].value, static_cast<int32_t>(block->transactionId - 1));
    }
}

// Only the transaction id changed: the up-mapper gets the id and nothing else,
// each executor the id, then each its start, one after another.
TEST_F(MathNetMgrTest, AListOfOnlyTheTransactionIdGivesIdsAndStartsOnly)
{
    define(0, "MATH1=CH1");
    define(1, "MATH2=CH2");
    settle();
    const SDL_PId math1 = mathNetMgrTarget(0).executorPid, math2 = mathNetMgrTarget(1).executorPid;
    block->run({});
    const std::vector<Seen> got = settle();
    std::vector<std::pair<SDL_PId, int32_t>> order;
    for (const Seen& s : got)
        order.push_back({s.from, s.code});
    ASSERT_EQ(order.size(), 5u);
    // The ids go out together (their answers are awaited afterwards), the starts
    // one after another.
    std::sort(order.begin() + 1, order.begin() + 3);
    std::vector<std::pair<SDL_PId, int32_t>> expected = {
        {upMapper, ID}, {math1, ID}, {math2, ID}, {math1, START}, {math2, START}};
    std::sort(expected.begin() + 1, expected.begin() + 3);
    EXPECT_EQ(order, expected);
}

// A kill request and a new program for the same target kill its executor once;
// a request of slot 0 kills nothing. (The dies of one list kill go out together,
// so their order cannot be seen from the executors.)
TEST_F(MathNetMgrTest, ATargetKilledAndReplacedInOneTransactionDiesOnce)
{
    define(0, "MATH1=CH1");
    define(1, "MATH2=CH2");
    define(2, "MATH3=CH3");
    settle();
    const SDL_PId math1 = mathNetMgrTarget(0).executorPid, math2 = mathNetMgrTarget(1).executorPid;
    const SDL_PId math3 = mathNetMgrTarget(2).executorPid;
    const uint32_t replacement = newProgram("MATH1=CH4");
    block->run({MATHMEAS_KILL_ITEM, 100}, [&] {
        block->items.kills.count = 3;
        block->items.kills.slot[0] = 5;
        block->items.kills.slot[1] = 6;
        block->items.kills.slot[2] = 0;   // no request
        block->items.programs[0] = MathMeas_RTL_Data_Pointer{1, replacement};
    });
    const std::vector<Seen> got = settle();
    std::vector<SDL_PId> dead;
    for (const Seen& s : got)
        if (s.code == DIE)
            dead.push_back(s.from);
    std::sort(dead.begin(), dead.end());
    std::vector<SDL_PId> expectedDead = {math1, math2};
    std::sort(expectedDead.begin(), expectedDead.end());
    EXPECT_EQ(dead, expectedDead);
    EXPECT_EQ(codes(got, math3), (Seq{ID, START})) << "the survivor";
    const MathTargetView fresh = mathNetMgrTarget(0);
    ASSERT_EQ(fresh.inUse, 1);
    EXPECT_NE(fresh.executorPid, math1);
    EXPECT_EQ(mathNetMgrTarget(1).inUse, 0);
    EXPECT_TRUE(hasShapeOf(static_cast<const MathMeas_RTL_Data*>(fresh.rtlData), "MATH1=CH4"));
}

// Environments go to the executors of their range, one at a time; a specific
// environment for a target without an executor goes nowhere. The up-map lists go
// to the up-mapper, followed by the changes.
TEST_F(MathNetMgrTest, EnvironmentsReachTheExecutorsOfTheirRangeOnlyAndUpMapListsTheUpMapper)
{
    define(0, "MATH1=CH1");
    define(5, "MEAS1=rise(CH1)");
    settle();
    const SDL_PId math = mathNetMgrTarget(0).executorPid, meas = mathNetMgrTarget(5).executorPid;
    block->run({700, 800, 802, 901, 1001, 1008});
    const std::vector<Seen> got = settle();
    EXPECT_EQ(codes(got, math), (Seq{ID, 800, START}));
    EXPECT_EQ(codes(got, meas), (Seq{ID, 800, 802, 1001, START}));
    EXPECT_EQ(codes(got, upMapper), (Seq{ID, sig::upMapSetup, UPDATE}));
}

// The mends: a program without code blocks skips only its own item and is given
// back; an executorFinished for a free target is ignored, one from the executor
// of a target in use frees the target.
TEST_F(MathNetMgrTest, AProgramWithoutCodeBlocksSkipsOnlyItsItemAndStaleFinishedReportsAreIgnored)
{
    const uint32_t empty = newProgram("MATH1=CH1", 0);
    const uint32_t full = newProgram("MATH2=CH2");
    block->run({100, 101}, [&] {
        block->items.programs[0] = MathMeas_RTL_Data_Pointer{1, empty};
        block->items.programs[1] = MathMeas_RTL_Data_Pointer{1, full};
    });
    settle();
    EXPECT_EQ(mathNetMgrTarget(0).inUse, 0) << "nothing to run";
    EXPECT_EQ(mathNetMgrTarget(1).inUse, 1) << "the next item still applies";
    // The empty program stays math 1's until a newer one replaces it, then goes.
    define(0, "MATH1=CH3");
    settle();
    EXPECT_EQ(mathProgramFind(empty), nullptr);
    EXPECT_NE(mathProgramFind(full), nullptr);

    const SDL_PId math2 = mathNetMgrTarget(1).executorPid;
    exectest::sendFromEnv(block->netMgr, sig::executorFinished, {7});   // math 3: never in use
    exectest::sendFromEnv(math2, T_FINISH);                              // math 2's own report
    ASSERT_TRUE(eventually([] { return mathNetMgrTarget(1).inUse == 0; }));
    EXPECT_EQ(codes(settle(), math2), (Seq{T_FINISH, DIE}));
    EXPECT_EQ(mathNetMgrTarget(0).inUse, 1) << "untouched";
    // Math 2's report once more, now that its target is free: nothing happens.
    exectest::sendFromEnv(block->netMgr, sig::executorFinished, {6});
    const std::vector<Seen> after = settle();
    for (const Seen& x : after)
        EXPECT_NE(x.code, DIE);
    EXPECT_EQ(mathNetMgrTarget(0).inUse, 1);
}

// An item switched on without a program (a measurement without a type) is
// skipped like an empty one; the net manager goes on and the next item applies.
TEST_F(MathNetMgrTest, AnItemOnWithoutAProgramIsSkipped)
{
    const uint32_t full = newProgram("MATH2=CH2");
    block->run({100, 101}, [&] {
        block->items.programs[0] = MathMeas_RTL_Data_Pointer{1, 0};
        block->items.programs[1] = MathMeas_RTL_Data_Pointer{1, full};
    });
    settle();
    EXPECT_EQ(mathNetMgrTarget(0).inUse, 0);
    EXPECT_EQ(mathNetMgrTarget(1).inUse, 1) << "the next item still applies";
    define(0, "MATH1=CH3");
    settle();
    EXPECT_EQ(mathNetMgrTarget(0).inUse, 1) << "the net manager still serves batches";
}

// A replaced executor that ignores die: the list kill interrupts it after 50
// ticks; the survivor's acknowledgement that came during the kill is counted
// after it; the lists and the program of the killed one are given back once; a
// handle delivered again is the program the block already has.
TEST_F(MathNetMgrTest, AnExecutorDeafToDieIsInterruptedAndItsProgramAndListsGoOnce)
{
    const uint32_t deafProgram = define(0, "MATH1=CH1");
    const uint32_t math2Handle = define(1, "MATH2=CH2");
    settle();
    const int32_t listsBefore = mathNetMgrCodeBlockListsOut();
    const SDL_PId deaf = mathNetMgrTarget(0).executorPid, survivor = mathNetMgrTarget(1).executorPid;
    deafSlot = 5;
    vxsimClockManual(true);
    const uint32_t sets = xTimerSetsTaken();
    define(0, "MATH1=CH2");
    ASSERT_TRUE(eventually([&] { return xTimerSetsTaken() > sets; })) << "the kill timer is set";
    // The clock moves once the deaf one has had its die.
    std::vector<Seen> got;
    for (;;) {
        const Report r = collector->next();
        ASSERT_NE(r.code, -1) << "no die reached the deaf executor";
        got.push_back(Seen{r.code, r.value, setOf(r.from), r.from});
        if (r.code == DIE && r.from == deaf)
            break;
    }
    vxsimClockAdvance(NETMGR_KILL_FIRST_TICKS);
    vxsimClockManual(false);
    const std::vector<Seen> rest = settle();
    got.insert(got.end(), rest.begin(), rest.end());
    deafSlot = 0;
    EXPECT_EQ(codes(got, deaf), (Seq{DIE, R_INTERRUPTED}));
    EXPECT_EQ(codes(got, survivor), (Seq{ID, START}));
    EXPECT_EQ(mathProgramFind(deafProgram), nullptr) << "released with its executor";
    EXPECT_EQ(mathNetMgrCodeBlockListsOut(), listsBefore) << "one list out per executor";
    EXPECT_EQ(executorInterruptEntries(), fakeUpMapperSet.liveCount() + fakeExecutorSet.liveCount())
        << "the interrupted one left the table";

    // Math 2's handle delivered once more: the program the block has, which its
    // new executor runs; nothing is adopted or released.
    const MathMeas_RTL_Data* math2Program = static_cast<const MathMeas_RTL_Data*>(mathNetMgrTarget(1).rtlData);
    const int32_t programs = mathProgramCount();
    block->run({101}, [&] { block->items.programs[1] = MathMeas_RTL_Data_Pointer{1, math2Handle}; });
    const std::vector<Seen> again = settle();
    EXPECT_EQ(codes(again, survivor), (Seq{DIE}));
    EXPECT_EQ(mathNetMgrTarget(1).rtlData, math2Program);
    EXPECT_EQ(mathProgramFind(math2Handle), math2Program);
    EXPECT_EQ(mathProgramCount(), programs);
}
