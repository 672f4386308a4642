// The constraint manager: set lists, merging by record, priority order, the
// 0x1001 stop with its recall, failures and refused batches.
#include "constraint_test_support.h"

using namespace cmgrtest;

namespace {

template <int32_t Index>
int32_t recordFn(int32_t, void** args)
{
    calls().push_back(Index);
    auto* list = static_cast<ConstraintTriggerList*>(args[0]);
    seen().triggers.assign(list->triggers, list->triggers + list->count);
    return 0;
}

int32_t midAWritesChained(int32_t, void** args)
{
    calls().push_back(kFnMidA);
    *static_cast<int32_t*>(args[2]) += 1;
    return 0;
}

int32_t stopFn(int32_t, void**)
{
    calls().push_back(kFn1001);
    return 0x1001;
}

int32_t loopFn(int32_t, void** args)
{
    *static_cast<int32_t*>(args[2]) += 1;
    return 0;
}

int32_t writeOutFn(int32_t, void** args)
{
    calls().push_back(kFnWriteOut);
    *static_cast<int32_t*>(args[2]) = 99;
    return 0;
}

int32_t failFn(int32_t, void**)
{
    calls().push_back(kFnFail);
    return 1;
}

class ConstraintManager : public ConstraintFixture {};

TEST_F(ConstraintManager, DuplicateEntriesTheLastWins)
{
    install(kFnEight, recordFn<kFnEight>);
    // The first entry would be refused for its size: skipped, it is never looked at.
    ASSERT_EQ(runSetList({{kPlain, 5, -1, 2}, {kPlain, 9}}), 0);
    EXPECT_EQ(working(kPlain), 9);
    ASSERT_EQ(runSetList({{kForce, 4, 0}, {kForce, 5, 1}, {kForce, 6, 0}}), 0);
    EXPECT_EQ(working(kForce, 0), 6);
    EXPECT_EQ(working(kForce, 1), 5) << "another element is another entry";
}

TEST_F(ConstraintManager, TriggersMergeIntoOneNodePerRecord)
{
    install(kFnEight, recordFn<kFnEight>);
    ASSERT_EQ(runSetList({{kIn3, 30}, {kIn1, 10}, {kIn2, 20}}), 0);
    ASSERT_EQ(calls(), std::vector<int32_t>{kFnEight});
    ASSERT_EQ(seen().triggers.size(), 3u);
    EXPECT_EQ(seen().triggers[0].paramId, kIn3) << "the creating trigger first";
    EXPECT_EQ(seen().triggers[1].paramId, kIn1);
    EXPECT_EQ(seen().triggers[2].paramId, kIn2);

    // A trigger of the same element with another attribute is not added.
    calls().clear();
    mgr->queueConstraints(0x80, kIn1, -1, 1);
    mgr->queueConstraints(0x80, kIn1, -1, 4);
    mgr->queueConstraints(0x80, kIn1, 0, 1);
    EXPECT_EQ(mgr->queuedCount(20), 1);
    ASSERT_EQ(mgr->processConstraintQueue(), 0);
    ASSERT_EQ(seen().triggers.size(), 2u);
    EXPECT_EQ(seen().triggers[0].attribute, 1);
    EXPECT_EQ(seen().triggers[1].elem, 0);
}

TEST_F(ConstraintManager, The257thTriggerIsRefusedWithoutLosingIt)
{
    install(kFnEight, recordFn<kFnEight>);
    int r = storetest::runInTask([&] {
        for (int32_t k = 0; k < 257; ++k)
            mgr->queueConstraints(0x80, kIn1, k, 1);
    });
    ASSERT_EQ(r, 0) << "the task goes on";
    EXPECT_EQ(mgr->queuedCount(20), 2) << "a full node takes no further trigger; a second node does";
    install(kFnEight, +[](int32_t, void** args) -> int32_t {
        auto* list = static_cast<ConstraintTriggerList*>(args[0]);
        seen().triggers.insert(seen().triggers.end(), list->triggers, list->triggers + list->count);
        calls().push_back(list->count);
        return 0;
    });
    ASSERT_EQ(mgr->processConstraintQueue(), 0);
    EXPECT_EQ(calls(), (std::vector<int32_t>{256, 1}));
    EXPECT_EQ(seen().triggers.back().elem, 256);
}

TEST_F(ConstraintManager, PriorityLevelsRunInOrder)
{
    install(kFnPrioLow, recordFn<kFnPrioLow>);
    install(kFnPrioHigh, recordFn<kFnPrioHigh>);
    install(kFnMidA, midAWritesChained);
    install(kFnMidB, recordFn<kFnMidB>);
    install(kFnChained, recordFn<kFnChained>);
    ASSERT_EQ(runSetList({{kLow, 1}, {kMid, 1}, {kHigh, 1}}), 0);
    // Level 10 first; "chained", queued at 10 while 20 runs, waits for 20 to empty.
    EXPECT_EQ(calls(), (std::vector<int32_t>{kFnPrioHigh, kFnMidA, kFnMidB, kFnChained, kFnPrioLow}));
    EXPECT_EQ(working(kChained), 1);
}

TEST_F(ConstraintManager, StopAfterRecallLeavesOnlyTheSetupStateChange)
{
    install(kFn1001, stopFn);
    install(kFnLeftOver, recordFn<kFnLeftOver>);
    install(kFnEight, recordFn<kFnEight>);
    ASSERT_EQ(runSetList({{kRecall, 1}, {kIn1, 5}}), 0x1000);
    // The run stopped after the 0x1001 node; the recall that followed ran the
    // node left queued and the stored queue (which triggers nothing).
    EXPECT_EQ(calls(), (std::vector<int32_t>{kFn1001, kFnLeftOver, kFnEight}));
    std::vector<std::pair<uint32_t, int32_t>> want = {{kSetupState, -1}};
    EXPECT_EQ(changeList(), want);
    EXPECT_EQ(PowerupRecallInProgress, 0);
}

TEST_F(ConstraintManager, SelfRetriggeringConstraintExhaustsItsQueue)
{
    install(kFnLoop, loopFn);
    storetest::LogCapture log;
    EXPECT_EQ(storetest::runInTask([&] { runSetList({{kLoop, 1}}); }), 1);
    EXPECT_TRUE(hasLine(log.lines(), "queueSpaceExhausted"));
    EXPECT_EQ(working(kLoop), 1025) << "1024 queuings at its level, each run once";
}

TEST_F(ConstraintManager, FailingConstraintRollsTheWholeTransactionBack)
{
    install(kFnWriteOut, writeOutFn);
    install(kFnFail, failFn);
    ASSERT_EQ(runSetList({{kFail, 3}, {kPlain, 4}}), 1);
    EXPECT_EQ(calls(), (std::vector<int32_t>{kFnWriteOut, kFnFail}));
    EXPECT_EQ(CmgrLastFailedConstraint, kFnFail);
    EXPECT_EQ(mgr->queuedCount(10) + mgr->queuedCount(20), 0) << "the queue is cleared";
    ASSERT_EQ(store->dbmsRollback(0x14000, transId), 0);
    EXPECT_EQ(working(kFail), 0);
    EXPECT_EQ(working(kPlain), 0);
    EXPECT_EQ(working(kOut1), 10);
}

struct BadEntry {
    const char* what;
    uint32_t id;
    uint32_t size;
    DbmsSetCmdType setInfo;
    int32_t status;
};

// Identifiers, sizes and set types of a batch come from the PC and remote
// commands: a bad one fails the batch, is logged and the task goes on.
TEST_F(ConstraintManager, BadEntryFailsTheBatchWithoutStoppingTheTask)
{
    const BadEntry cases[] = {
        {"unknown identifier", kUnknown, 4, directSet, -111},
        {"native identifier", kPlain | 1u, 4, directSet, -110},
        {"size of a long given as 2", kPlain, 2, directSet, -107},
        {"list index of 8 bytes", kPlain, 8, setListIndex, -107},
        {"set type 7", kPlain, 4, DbmsSetCmdType(7), -107},
    };
    install(kFnEight, recordFn<kFnEight>);
    for (const BadEntry& c : cases) {
        storetest::LogCapture log;
        int32_t result = -1;
        int r = storetest::runInTask([&] {
            result = runSetList({{kIn1, 50}, {c.id, 7, -1, c.size, c.setInfo}, {kOut2, 60}});
        });
        ASSERT_EQ(r, 0) << c.what << ": the task goes on";
        EXPECT_EQ(result, 1) << c.what;
        EXPECT_EQ(store->exitStatus, c.status) << c.what;
        EXPECT_TRUE(hasLine(log.lines(), "NON-fatal paramID (" + std::to_string(c.status) + ") error encountered"))
            << c.what;
        EXPECT_TRUE(calls().empty()) << c.what << ": no constraint of the batch ran";
        ASSERT_EQ(store->dbmsRollback(0x14000, transId), 0);
        EXPECT_EQ(working(kIn1), 1) << c.what << ": the good entry before it is rolled back";
        EXPECT_EQ(working(kOut2), 20) << c.what;
        ASSERT_EQ(store->dbmsBegin(0x14000, &transId), 0);
    }
    ASSERT_EQ(runSetList({{kIn1, 50}}), 0) << "the next batch is served";
    EXPECT_EQ(working(kIn1), 50);
}

}  // namespace
