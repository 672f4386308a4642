// The subscription helper's registrations and the faults it stops on, and the two
// small tables behind it.
#include <gtest/gtest.h>

#include <set>

#include "kept_for_good.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/int_objects.h"
#include "mapper/long_hash_table.h"
#include "mapper/rtl_mapper_helper.h"
#include "mapper_test_support.h"

namespace {

int ran = 0;
void count() { ++ran; }

class RtlMapperHelperTest : public ::testing::Test {
protected:
    RtlMapperHelperTest()
    {
        ran = 0;
        acqCppNetMgrInit(nullptr);
        acqModelSupportInit();
    }
};

}  // namespace

TEST_F(RtlMapperHelperTest, SubscriptionsByRecordIdentifierAndPrivateTag)
{
    static int32_t known, unknown;
    auto* byRecord = new ConsFuncObject(&count);
    auto* byId = new ConsFuncObject(&count);
    auto* scheduled = new ConsFuncObject(&count);
    rtlMapperHelper->receiveDataInto(0x200001, &known, sizeof known, RTL_RESET_ACQ);
    EXPECT_FALSE(rtlMapperHelper->subscribeIfData(&unknown, byRecord, 5));
    EXPECT_EQ(TheAcqConsFuncDataDispatcher.getConsFuncCount(), 0);
    EXPECT_TRUE(rtlMapperHelper->subscribeIfData(&known, byRecord, 5));
    rtlMapperHelper->subscribeToChange(0x200002, byId, 3);
    EXPECT_EQ(rtlMapperHelper->makeSchedulerOn(scheduled, 4), scheduled);
    EXPECT_EQ(rtlMapperHelper->dataEntries(), 1);
    EXPECT_EQ(rtlMapperHelper->callbackEntries(), 1);
    acqCppNetMgrStartup();

    int32_t value = 9;
    TheAcqCppNetMgr.handleDataElementSent(0x200001, 4, &value);   // delivers `known`
    EXPECT_EQ(known, 9);
    EXPECT_EQ(TheAcqConsFuncDataDispatcher.getResetLevel(), RTL_RESET_ACQ);
    rtlMapperHelper->publishChange(0x200002);
    rtlMapperHelper->schedule(scheduled);
    acqProcessChanges();
    EXPECT_EQ(ran, 3);
}

TEST_F(RtlMapperHelperTest, NullOrUnknownRecordsAndFunctionsStop)
{
    static int32_t never;
    ConsFuncObject function(&count);   // refused every time: the helper never keeps it
    ConsFuncObject* fn = &function;
    struct Case {
        const char* text;
        std::function<void()> call;
    } cases[] = {
        {"Assertion failed: aDatum != NULL, file ../src/RtlMapperHelper.cpp, line 53",
         [] { rtlMapperHelper->receiveDataInto(0x200003, nullptr, 4, RTL_RESET_ASYNC); }},
        {"Assertion failed: aDatum != NULL, file ../src/RtlMapperHelper.cpp, line 79",
         [fn] { rtlMapperHelper->subscribeToData(nullptr, fn, 5); }},
        {"Assertion failed: containsKey( key ), file ../src/LongHashTable.cpp, line 77",
         [fn] { rtlMapperHelper->subscribeToData(&never, fn, 5); }},
        {"Assertion failed: aCommand != NULL, file ../src/RtlMapperHelper.cpp, line 109",
         [] { rtlMapperHelper->subscribeToChange(0x200004, nullptr, 5); }},
        {"Assertion failed: aCommand != NULL, file ../src/RtlMapperHelper.cpp, line 133",
         [] { rtlMapperHelper->schedule(nullptr); }},
        {"Assertion failed: containsKey( key ), file ../src/LongHashTable.cpp, line 77",
         [fn] { rtlMapperHelper->schedule(fn); }},   // never registered
    };
    for (const Case& c : cases)
        EXPECT_TRUE(maptest::assertsWith(c.text, c.call)) << c.text;
}

TEST(LongHashTable, KeysAreWholeLongsAndAPutReplaces)
{
    auto* table = fwtest::keptForGood(new LongHashTable(1));   // one bucket: every key collides
    const long low = 0x40, high = 0x100000040, negative = -0x40;
    table->atPut(low, 1);
    table->atPut(high, 2);
    table->atPut(negative, 3);
    table->atPut(low, 4);
    EXPECT_EQ(table->entries(), 3);
    EXPECT_EQ(table->at(low), 4);
    EXPECT_EQ(table->at(high), 2);
    EXPECT_EQ(table->at(negative), 3);
    EXPECT_FALSE(table->containsKey(0x200000040));
    EXPECT_TRUE(maptest::assertsWith("Assertion failed: containsKey( key ), file ../src/LongHashTable.cpp, line 77",
                                     [table] { table->at(0x200000040); }));
}

TEST(IntObjects, EveryValueHasOneCell)
{
    auto* ints = fwtest::keptForGood(new IntObjects(300));
    long* five = ints->insert(5);
    EXPECT_EQ(ints->insert(5), five);
    EXPECT_EQ(*five, 5);
    EXPECT_EQ(ints->forInt(5), five);
    // More values than buckets, and one above 32 bits that shares 5's low word.
    std::set<long*> cells{five};
    for (long v = 6; v < 1000; ++v)
        cells.insert(ints->insert(v));
    long* wide = ints->insert(0x100000005);
    cells.insert(wide);
    EXPECT_EQ(cells.size(), 996u);
    EXPECT_EQ(ints->entries(), 996);
    EXPECT_NE(wide, five);
    EXPECT_EQ(*ints->forInt(0x100000005), 0x100000005);
    EXPECT_EQ(ints->forInt(777), ints->insert(777));
    EXPECT_TRUE(maptest::assertsWith("Assertion failed: 0, file ../src/IntObjects.cpp, line 100",
                                     [ints] { ints->forInt(4); }));
}
