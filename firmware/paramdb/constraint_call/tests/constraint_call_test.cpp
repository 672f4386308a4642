// Calling a constraint function: the argument list built from its descriptors,
// the call through the function table and the write-back of what it changed.
#include "constraint_test_support.h"

using namespace cmgrtest;

namespace {

// outputs out1, out2; inputs in1, in2, in3; one force-set request for the array.
int32_t eightFn(int32_t n, void** args)
{
    calls().push_back(kFnEight);
    Seen& s = seen();
    s.argCount = n;
    auto* list = static_cast<ConstraintTriggerList*>(args[0]);
    s.triggers.assign(list->triggers, list->triggers + list->count);
    auto* pairs = static_cast<dbmsParameterChangeNoticeType*>(args[1]);
    s.pairs.assign(pairs, pairs + list->count);
    for (int i = 0; i < 3; ++i)
        s.inputs[i] = *static_cast<int32_t*>(args[4 + i]);
    *static_cast<int32_t*>(args[2]) = s.inputs[0] + s.inputs[1] + s.inputs[2];
    *static_cast<int32_t*>(args[3]) = 20;   // out2 as it was
    static_cast<int32_t*>(args[7])[1] = 1;  // force set of force[1]
    static_cast<int32_t*>(args[7])[2] = -9; // force notify of force[2]
    return 0;
}

int32_t blockFn(int32_t n, void** args)
{
    if (n != 3)
        return 1;
    auto* b = static_cast<dbmsBlock*>(args[2]);
    b->length = seen().blockLength;
    std::memset(b->data, 0xAB, size_t(std::min(seen().blockLength, 8192)));
    return 0;
}

int32_t countingFn(int32_t n, void**)
{
    seen().argCount = n;
    return 0;
}

class ConstraintCall : public ConstraintFixture {};

TEST_F(ConstraintCall, TwoSetsThreeInputsAndOneForceSetMakeEightPointers)
{
    install(kFnEight, eightFn);
    ASSERT_EQ(runSetList({{kIn2, 7}}), 0);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(seen().argCount, 8);
    ASSERT_EQ(seen().triggers.size(), 1u);
    EXPECT_EQ(seen().triggers[0].paramId, kIn2);
    EXPECT_EQ(seen().triggers[0].elem, -1);
    EXPECT_EQ(seen().triggers[0].attribute, 1);
    ASSERT_EQ(seen().pairs.size(), 1u);
    EXPECT_EQ(seen().pairs[0].paramId, kIn2);
    EXPECT_EQ(seen().inputs[0], 1);
    EXPECT_EQ(seen().inputs[1], 7) << "inputs are read from the working area";
    EXPECT_EQ(seen().inputs[2], 3);
    EXPECT_EQ(working(kOut1), 11);

    // out2 came back unchanged: no set, no change; force[1] and force[2] recorded.
    std::vector<std::pair<uint32_t, int32_t>> want = {
        {kIn2, -1}, {kOut1, -1}, {kForce, 1}, {kForce, 2}};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(changeList(), want);
}

TEST_F(ConstraintCall, UnchangedOutputsWriteNothing)
{
    install(kFnEight, eightFn);
    // 1 + 2 + 7 makes out1 10 again, out2 is handed back as 20.
    ASSERT_EQ(runSetList({{kIn3, 7}}), 0);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(working(kOut1), 10);
    std::vector<std::pair<uint32_t, int32_t>> want = {{kIn3, -1}, {kForce, 1}, {kForce, 2}};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(changeList(), want) << "out1 and out2 held their values: no entry";
}

TEST_F(ConstraintCall, ArgumentCountsOutsideOneToSeventyFiveAreAssertions)
{
    install(kFnEight, countingFn);
    storetest::LogCapture log;
    EXPECT_EQ(storetest::runInTask([&] { mgr->callCFunction(kFnEight, 76); }), 1);
    EXPECT_EQ(storetest::runInTask([&] { mgr->callCFunction(kFnEight, 0); }), 1);
    EXPECT_EQ(seen().argCount, -1) << "never called";
    EXPECT_TRUE(hasLine(log.lines(), "tooManyCFcnInputArgs"));
    EXPECT_TRUE(hasLine(log.lines(), "tooFewCFcnInputArgs"));
    EXPECT_EQ(mgr->callCFunction(kFnEight, 75), 0);
    EXPECT_EQ(seen().argCount, 75);
}

TEST_F(ConstraintCall, EmptyTableEntryIsAnAssertionNotACallThroughNull)
{
    install(kFnNotBuilt, nullptr);   // whether or not its function is written by now
    storetest::LogCapture log;
    EXPECT_EQ(storetest::runInTask([&] { runSetList({{kEmpty, 1}}); }), 1);
    EXPECT_EQ(storetest::runInTask([&] { mgr->callCFunction(0, 2); }), 1);
    EXPECT_EQ(storetest::runInTask([&] { mgr->callCFunction(DBMS_NUM_CFUNCTIONS, 2); }), 1);
    EXPECT_TRUE(hasLine(log.lines(), "emptyCFunctionEntry"));
    // The fault names the missing function.
    EXPECT_TRUE(hasLine(log.lines(), "constraint function " + std::to_string(kFnNotBuilt) + " (" +
                                         DbCFunctionStrings[kFnNotBuilt] + ") is not built"));
    EXPECT_TRUE(hasLine(log.lines(), "constraint function 424 (?) is not built"));
}

TEST_F(ConstraintCall, BlockOutputIsCheckedAgainstItsLimitBeforeTheWrite)
{
    install(kFnBlock, blockFn);
    seen().blockLength = 8192;
    ASSERT_EQ(runSetList({{kBlockTrigger, 1}}), 0);
    dbmsBlock b{};
    ASSERT_EQ(store->dbmsGetCurrentValue(40, kBlock, &b, -1), 0);
    EXPECT_EQ(b.length, 8192) << "the whole 8192-byte buffer is a legal output";
    EXPECT_EQ(b.data[8191], 0xAB);
    std::free(b.data);

    seen().blockLength = 8193;
    storetest::LogCapture log;
    EXPECT_EQ(storetest::runInTask([&] { runSetList({{kBlockTrigger, 2}}); }), 1);
    EXPECT_TRUE(hasLine(log.lines(), "blockOutputTooLong"));
    b = dbmsBlock{};
    ASSERT_EQ(store->dbmsGetCurrentValue(40, kBlock, &b, -1), 0);
    EXPECT_EQ(b.length, 8192) << "nothing written";
    std::free(b.data);
}

}  // namespace
