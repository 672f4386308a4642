// The input rules over hand-declared types: save and next state, same-named states
// of supertypes, discard, procedure states, virtual procedures, names without case,
// start transitions along a four-level chain, creation by a process and a plain task.
#include <gtest/gtest.h>

#include <cstring>

#include "sdt_test_support.h"

using namespace sdttest;

namespace {

enum : int32_t { A = 1, B = 2, C = 3, D = 4, E = 5, P = 6, K = 11, DIE = 9 };

struct BaseVars {
    SDL_PId collector;
    int32_t level;
};

void report(xPrsNode* self, int32_t code, int32_t value = 0)
{
    trace(self, xVars<BaseVars>(self).collector, code, value);
}

// ---- Base: Idle takes A (to Busy), B, P (a procedure with states), DIE; Busy
// saves A, takes C (back to Idle) and DIE.
void baseStart(xPrsNode* self, xSignalNode sig)
{
    auto& v = xVars<BaseVars>(self);
    std::memcpy(&v.collector, xStartParams(sig), 4);
    report(self, 100, static_cast<int32_t>(self->parent));
    xNextState(self, "Idle");
}
void idleA(xPrsNode* self, xSignalNode) { report(self, 11); xNextState(self, "Busy"); }
void idleB(xPrsNode* self, xSignalNode) { report(self, 12); }
void busyC(xPrsNode* self, xSignalNode) { report(self, 13); xNextState(self, "Idle"); }
void die(xPrsNode* self, xSignalNode)
{
    xCallVirtual(self, "STOPPROC");
    report(self, 99);
    xStop(self);
}

void baseStopProc(xPrsNode* self, xPrdNode*, xSignalNode) { report(self, 40); }
void derivedStopProc(xPrsNode* self, xPrdNode*, xSignalNode) { report(self, 41); }
xProcedureType baseStop("stopProc", 0, baseStopProc);
xProcedureType derivedStop("StopProc", 0, derivedStopProc);

// A procedure with a state: takes A and C (its end), saves nothing, discards the rest.
void collectStart(xPrsNode*, xPrdNode* f, xSignalNode) { xPrdNextState(f, "Wait"); }
void collectA(xPrsNode* self, xPrdNode*, xSignalNode) { report(self, 31); }
void collectC(xPrsNode* self, xPrdNode* f, xSignalNode)
{
    report(self, 33);
    xReturn(f);
}
xProcedureType collect("Collect", 0, collectStart);

void idleP(xPrsNode* self, xSignalNode)
{
    report(self, 16);
    xCallProcedure(self, &collect);
    report(self, 17);
}

xProcessType baseType("Base", nullptr, sizeof(BaseVars));
xInstanceSet baseSet("aBase", &baseType);

// ---- Derived: its "idle" takes B itself; its Busy takes D; redefines StopProc;
// its start runs the supertype's first.
void derivedStartChain(xPrsNode* self, xSignalNode sig);
void derivedB(xPrsNode* self, xSignalNode) { report(self, 22); }
void derivedD(xPrsNode* self, xSignalNode) { report(self, 24); }
xProcessType derivedType("Derived", &baseType, sizeof(BaseVars));
xInstanceSet derivedSet("aDerived", &derivedType);
void derivedStartChain(xPrsNode* self, xSignalNode sig)
{
    xSuperStart(self, sig, &derivedType);
    report(self, 200);
}

// ---- Level three redefines the start whole; level four runs it first.
void level3Start(xPrsNode* self, xSignalNode sig)
{
    auto& v = xVars<BaseVars>(self);
    std::memcpy(&v.collector, xStartParams(sig), 4);
    report(self, 300);
    xNextState(self, "idle");
}
xProcessType level3Type("Level3", &derivedType, sizeof(BaseVars));
void level4Start(xPrsNode* self, xSignalNode sig);
xProcessType level4Type("Level4", &level3Type, sizeof(BaseVars));
xInstanceSet level4Set("aLevel4", &level4Type);
void level4Start(xPrsNode* self, xSignalNode sig)
{
    xSuperStart(self, sig, &level4Type);
    report(self, 400);
}

// ---- A creator: K creates a Base with the same collector.
void creatorK(xPrsNode* self, xSignalNode)
{
    SDL_PId collector = xVars<BaseVars>(self).collector;
    SDL_PId child = xCreate(self, &baseSet, &collector, sizeof collector);
    report(self, 50, child == self->offspring && child != SDL_NULL);
    trace(self, collector, 51, static_cast<int32_t>(child));
}
xProcessType creatorType("Creator", &baseType, sizeof(BaseVars));
xInstanceSet creatorSet("aCreator", &creatorType);

const bool declared = [] {
    baseType.start(baseStart).virtualProcedure("stopProc", &baseStop);
    baseType.state("Idle").input(A, idleA).input(B, idleB).input(P, idleP).input(DIE, die);
    baseType.state("Busy").save(A).input(C, busyC).input(DIE, die);
    collect.state("Wait").input(A, collectA).input(C, collectC);
    derivedType.start(derivedStartChain).virtualProcedure("StopProc", &derivedStop);
    derivedType.state("idle").input(B, derivedB);
    derivedType.state("BUSY").input(D, derivedD);
    level3Type.start(level3Start);
    level4Type.start(level4Start);
    creatorType.state("idle").input(K, creatorK);
    return true;
}();

struct Case {
    const char* what;
    const xInstanceSet* set;
    std::vector<int32_t> inputs;
    std::vector<int32_t> expected;   // after the start's own traces
    std::vector<int32_t> startTraces;
};

// Shown by ctest beside the test's name: the description, not the case's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class InputRules : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { Failures::install(); }
};

TEST_P(InputRules, ConsumesInTheOrderTheRulesGive)
{
    const Case& c = GetParam();
    Collector col;
    SDL_PId collector = col.pid();
    SDL_PId pid = xCreate(nullptr, c.set, &collector, sizeof collector);
    ASSERT_NE(pid, SDL_NULL);
    for (int32_t id : c.inputs) send(pid, id);
    std::vector<int32_t> want = c.startTraces;
    want.insert(want.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(col.codes(want.size()), want) << c.what;
    // Stopped at DIE: its pid is gone for good.
    EXPECT_TRUE(eventually([&] { return xQueuedCount(pid) == ERROR; })) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, InputRules,
    ::testing::Values(
        // A saved in Busy is taken in Idle before B, which waited in the queue
        // behind it; B then finds Busy, which does not mention it.
        Case{"saved before queued", &baseSet, {A, A, C, B, DIE}, {11, 13, 11, 40, 99}, {100}},
        // E is mentioned nowhere: discarded without effect.
        Case{"discard", &baseSet, {E, B, E, DIE}, {12, 40, 99}, {100}},
        // A while the procedure waits is the procedure's (31, not 11); B is
        // discarded by the procedure's state; after C the caller continues (17).
        Case{"procedure state decides", &baseSet, {P, A, B, C, A, DIE}, {16, 31, 33, 17, 11, 40, 99}, {100}},
        // A only in the supertype's Idle; D only in the own BUSY; B in the own idle
        // (22, not 12); B in Busy mentioned nowhere; the own StopProc (41).
        Case{"supertype's same-named state", &derivedSet, {A, D, B, C, B, DIE}, {11, 24, 13, 22, 41, 99}, {100, 200}},
        // Four levels: level 4 runs level 3's start, which redefines the chain's.
        Case{"four-level chain", &level4Set, {A, C, B, DIE}, {11, 13, 22, 41, 99}, {300, 400}}),
    [](const auto& info) { return caseName(info.param.what); });

TEST(Creation, FromAPlainTaskTheParentIsNullFromAProcessItIsTheCreator)
{
    Failures::install();
    Collector col;
    SDL_PId collector = col.pid();
    SDL_PId creator = xCreate(nullptr, &creatorSet, &collector, sizeof collector);
    Collector::Trace started = col.next();
    EXPECT_EQ(started.code, 100);
    EXPECT_EQ(started.value, 0) << "a plain task's creation has the null parent";
    EXPECT_EQ(started.from, creator);

    send(creator, K);
    // The creator's two traces come in order; the child's start trace may come
    // before, between or after them, since the child runs at once.
    std::vector<Collector::Trace> fromCreator;
    Collector::Trace childStart{-1, -1, 0};
    for (int k = 0; k < 3; ++k) {
        Collector::Trace t = col.next();
        if (t.code == 100)
            childStart = t;
        else
            fromCreator.push_back(t);
    }
    ASSERT_EQ(fromCreator.size(), 2u);
    Collector::Trace created = fromCreator[0];
    EXPECT_EQ(created.code, 50);
    EXPECT_EQ(created.value, 1) << "the creator has the pid at once, as its offspring";
    EXPECT_EQ(fromCreator[1].code, 51);
    SDL_PId child = static_cast<SDL_PId>(fromCreator[1].value);
    EXPECT_EQ(childStart.code, 100);
    EXPECT_EQ(childStart.from, child);
    EXPECT_EQ(static_cast<SDL_PId>(childStart.value), creator);
    EXPECT_STREQ(taskName(xTaskOfPid(child)), "aBase");
    int priority = 0;
    taskPriorityGet(xTaskOfPid(child), &priority);
    EXPECT_EQ(priority, SDT_PROCESS_PRIORITY);
    send(child, DIE);
    EXPECT_EQ(col.codes(2), (std::vector<int32_t>{40, 99}));
    send(creator, DIE);
    EXPECT_EQ(col.codes(2), (std::vector<int32_t>{40, 99}));
}

}  // namespace
