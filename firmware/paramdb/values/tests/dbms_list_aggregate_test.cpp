// Value, resolution and enumeration lists per area, their setters in a
// transaction, counts the records cannot hold, and aggregates: read, never set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "paramdb/dbms_db_object.h"
#include "store_test_support.h"

namespace {

constexpr uint32_t id(uint32_t key, uint32_t type) { return (key << 14) | (type << 2); }

constexpr uint32_t kA = id(1, 1), kB = id(2, 1), kC = id(3, 1);
constexpr uint32_t kLongList = id(1, 29);
constexpr uint32_t kFloatList = id(2, 30);
constexpr uint32_t kDoubleList = id(3, 31);
constexpr uint32_t kEnum = id(4, 28);
constexpr uint32_t kPlain = id(5, 21);
constexpr uint32_t kPair = id(6, 21);
constexpr uint32_t kGroup = id(7, 25);

const char* kSource =
    "enum A 0x00004004\n"
    "enum B 0x00008004\n"
    "enum C 0x0000C004\n"
    "param l_long 0x00004074 longlist list=1,2,5,10,20 reslist=0,1,1,5,10 value=2\n"
    "param l_float 0x00008078 floatlist list=0.5,1,2 reslist=-1 value=1\n"
    "param l_double 0x0000C07C doublelist list=1,2,3 from=1 reslist=0,1,1 value=2\n"
    "param l_enum 0x00010070 enum list=A,B,C value=A gray=A,B\n"
    "param l_plain 0x00014054 long value=1\n"
    "param l_pair 0x00018054 long elems=2 value=4\n"
    "param l_group 0x0001C064 aggregate members=l_plain,l_pair[1]\n";

constexpr uint32_t kWorkingWord = 10u << 2;

class ListAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        storetest::writeFile(root.startupDir() + "/MvlScope.DBF", storetest::compile(kSource));
        std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        ASSERT_EQ(store->dbmsStart(0x14000), 0);
    }

    std::vector<int32_t> entries(const dbmsLongList& l)
    {
        return std::vector<int32_t>(l.values, l.values + l.numValues);
    }

    dbmsLongList workingList()
    {
        dbmsLongList l;
        EXPECT_EQ(store->dbmsGetCurrentList(0, kLongList, &l, -1), 0);
        return l;
    }

    void commit() { std::memcpy(store->checkpointArea, store->workingArea, store->sizeOfRamDB); }

    storetest::DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
};

}  // namespace

TEST_F(ListAccess, GettersReadListsRangesAndMasks)
{
    dbmsLongList list;
    std::memset(&list, 0x55, sizeof list);
    ASSERT_EQ(store->dbmsGetFactoryList(0, kLongList, &list, -1), 0);
    EXPECT_EQ(list.numValues, 5);
    EXPECT_EQ(list.valueRangeStart, 0);
    EXPECT_EQ(list.valueRangeEnd, 4);
    EXPECT_EQ(entries(list), (std::vector<int32_t>{1, 2, 5, 10, 20}));

    dbmsLongList res;
    ASSERT_EQ(store->dbmsGetCheckpointResList(0, kLongList, &res, -1), 0);
    EXPECT_EQ(entries(res), (std::vector<int32_t>{0, 1, 1, 5, 10}));

    int32_t buffer[62] = {};
    int32_t* p = buffer;
    ASSERT_EQ(store->dbmsGetCurrentResListValues(0, kLongList, &p, -1), 0);
    EXPECT_EQ(buffer[3], 5);
    EXPECT_EQ(buffer[5], 0) << "only the listed entries are copied";

    int32_t n = 0, start = -1, end = -1;
    EXPECT_EQ(store->dbmsGetCurrentListNumberOfValues(0, kDoubleList, &n, -1), 0);
    EXPECT_EQ(store->dbmsGetCurrentListSubrangeStart(0, kDoubleList, &start, -1), 0);
    EXPECT_EQ(store->dbmsGetFactoryListSubrangeEnd(0, kDoubleList, &end, -1), 0);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 2);
    EXPECT_EQ(store->dbmsGetCheckpointResListNumberOfValues(0, kDoubleList, &n, -1), 0);
    EXPECT_EQ(n, 3);

    double doubles[62] = {};
    double* pd = doubles;
    ASSERT_EQ(store->dbmsGetCheckpointListValues(0, kDoubleList, &pd, -1), 0);
    EXPECT_EQ(doubles[2], 3.0);
    dbmsFloatList floats;
    ASSERT_EQ(store->dbmsGetCurrentList(0, kFloatList, &floats, -1), 0);
    EXPECT_EQ(floats.values[0], 0.5f);

    dbmsEnumList e;
    ASSERT_EQ(store->dbmsGetCurrentList(0, kEnum, &e, -1), 0);
    EXPECT_EQ(e.numValues, 3);
    EXPECT_EQ(e.grayMask.word[2], 0x3u);
    EXPECT_EQ(store->dbmsGetCurrentListNumberOfValues(0, kEnum, &n, -1), 0);
    EXPECT_EQ(n, 3);
    dbmsEnumMaskType mask = {};
    ASSERT_EQ(store->dbmsGetFactoryListMask(0, kEnum, &mask, -1), 0);
    EXPECT_EQ(mask.word[2], 0x7u);
    uint32_t ids[192] = {};
    uint32_t* pi = ids;
    ASSERT_EQ(store->dbmsGetCurrentListValues(0, kEnum, &pi, -1), 0);
    EXPECT_EQ(std::vector<uint32_t>(ids, ids + 3), (std::vector<uint32_t>{kA, kB, kC}));
}

TEST_F(ListAccess, MembersWithoutTheAttributeRefuseTheType)
{
    int32_t out = 77;
    EXPECT_EQ(store->dbmsGetCurrentListNumberOfValues(0, kPlain, &out, -1), 1);
    EXPECT_EQ(store->exitStatus, -107);
    EXPECT_EQ(store->dbmsGetCurrentListSubrangeStart(0, kEnum, &out, -1), 1);
    EXPECT_EQ(store->exitStatus, -107);
    EXPECT_EQ(store->dbmsGetFactoryResListNumberOfValues(0, kEnum, &out, -1), 1);
    EXPECT_EQ(out, 77);

    store->exitStatus = 12345;
    int32_t position = 1;
    EXPECT_EQ(store->dbmsSetCurrentListSubrangeStart(0, kEnum, &position, -1), -107);
    EXPECT_EQ(store->dbmsSetCurrentResListSubrangeEnd(0, kPlain, &position, -1), -107);
    EXPECT_EQ(store->exitStatus, 12345);
}

TEST_F(ListAccess, RangeChangesReadTheListFromTheAreaTheWordNames)
{
    int32_t start = 1, end = 3;
    ASSERT_EQ(store->dbmsSetCurrentListSubrangeStart(kWorkingWord, kLongList, &start, -1), 0);
    ASSERT_EQ(store->dbmsSetCurrentListSubrangeEnd(kWorkingWord, kLongList, &end, -1), 0);
    EXPECT_EQ(store->exitStatus, 201);
    dbmsLongList l = workingList();
    EXPECT_EQ(l.valueRangeStart, 1);
    EXPECT_EQ(l.valueRangeEnd, 3) << "the second change keeps the first";
    dbmsLongList committed;
    ASSERT_EQ(store->dbmsGetCheckpointList(0, kLongList, &committed, -1), 0);
    EXPECT_EQ(committed.valueRangeStart, 0);
    EXPECT_EQ(committed.valueRangeEnd, 4);

    // With a check-point word the committed list is read back each time.
    int32_t resEnd = 2;
    ASSERT_EQ(store->dbmsSetCurrentResListSubrangeEnd(0, kLongList, &resEnd, -1), 0);
    ASSERT_EQ(store->dbmsSetCurrentListSubrangeEnd(0, kLongList, &end, -1), 0);
    l = workingList();
    EXPECT_EQ(l.valueRangeStart, 0);
    EXPECT_EQ(l.valueRangeEnd, 3);
    dbmsLongList res;
    ASSERT_EQ(store->dbmsGetCurrentResList(0, kLongList, &res, -1), 0);
    EXPECT_EQ(res.valueRangeEnd, 2);

    commit();
    ASSERT_EQ(store->dbmsGetCheckpointList(0, kLongList, &committed, -1), 0);
    EXPECT_EQ(committed.valueRangeEnd, 3);
}

TEST_F(ListAccess, SettersReplaceValuesListsAndMasks)
{
    int32_t count = 3;
    int32_t values[3] = {1, 3, 4};
    const int32_t* pv = values;
    ASSERT_EQ(store->dbmsSetCurrentListValues(kWorkingWord, kLongList, &count, &pv, -1), 0);
    dbmsLongList l = workingList();
    EXPECT_EQ(entries(l), (std::vector<int32_t>{1, 3, 4, 10, 20}));
    EXPECT_EQ(l.valueRangeEnd, 4);

    dbmsLongList shorter = {3, 0, 2, {7, 8, 9}};
    ASSERT_EQ(store->dbmsSetCurrentList(0, kLongList, &shorter, -1), 0);
    EXPECT_EQ(entries(workingList()), (std::vector<int32_t>{7, 8, 9}));
    dbmsLongList committed;
    ASSERT_EQ(store->dbmsGetCheckpointList(0, kLongList, &committed, -1), 0);
    EXPECT_EQ(entries(committed), (std::vector<int32_t>{1, 2, 5, 10, 20})) << "until the commit";

    dbmsEnumMaskType onlyA = {};
    onlyA.word[2] = 0x1;
    ASSERT_EQ(store->dbmsSetCurrentListMask(0, kEnum, &onlyA, -1), 0);
    dbmsEnumList e;
    ASSERT_EQ(store->dbmsGetCurrentList(0, kEnum, &e, -1), 0);
    EXPECT_EQ(e.enableMask.word[2], 0x1u);
    EXPECT_EQ(e.grayMask.word[2], 0x3u);
    EXPECT_EQ(e.values[2], kC);

    double res[3] = {0, 0.5, 0.25};
    const double* pr = res;
    ASSERT_EQ(store->dbmsSetCurrentResListValues(0, kDoubleList, &count, &pr, -1), 0);
    dbmsDoubleList dres;
    ASSERT_EQ(store->dbmsGetCurrentResList(0, kDoubleList, &dres, -1), 0);
    EXPECT_EQ(dres.values[2], 0.25);
}

TEST_F(ListAccess, CountsTheRecordsCannotHoldAreRefusedUnwritten)
{
    for (int32_t count : {63, 1000, -1}) {
        std::vector<int32_t> big(1000, 4);
        const int32_t* pv = big.data();
        store->exitStatus = 0;
        EXPECT_EQ(store->dbmsSetCurrentListValues(0, kLongList, &count, &pv, -1), 1) << count;
        EXPECT_EQ(store->exitStatus, -116) << count;
        EXPECT_EQ(store->dbmsSetCurrentResListValues(0, kLongList, &count, &pv, -1), 1) << count;
        dbmsLongList l = {count, 0, 0, {}};
        EXPECT_EQ(store->dbmsSetCurrentList(0, kLongList, &l, -1), 1) << count;
        EXPECT_EQ(store->dbmsSetCurrentResList(0, kLongList, &l, -1), 1) << count;
        EXPECT_EQ(store->exitStatus, -116) << count;
        EXPECT_EQ(entries(workingList()), (std::vector<int32_t>{1, 2, 5, 10, 20})) << count;
    }
    // Within the record but above the definition's 5 entries: the set-all refuses it.
    dbmsLongList six = {6, 0, 5, {1, 2, 3, 4, 5, 6}};
    EXPECT_EQ(store->dbmsSetCurrentList(0, kLongList, &six, -1), 1);
    EXPECT_EQ(store->exitStatus, -116);

    dbmsEnumList e;
    ASSERT_EQ(store->dbmsGetCurrentList(0, kEnum, &e, -1), 0);
    e.numValues = 193;
    EXPECT_EQ(store->dbmsSetCurrentList(0, kEnum, &e, -1), 1);
    EXPECT_EQ(store->exitStatus, -116);
    int32_t count = 193;
    std::vector<uint32_t> ids(193, kA);
    const uint32_t* pi = ids.data();
    EXPECT_EQ(store->dbmsSetCurrentListValues(0, kEnum, &count, &pi, -1), 1);
    EXPECT_EQ(store->exitStatus, -116);
}

TEST_F(ListAccess, AggregatesAreReadAndNeverSet)
{
    dbmsRWAggType group;
    std::memset(&group, 0, sizeof group);
    ASSERT_EQ(store->dbmsGetAggregateList(kWorkingWord, kGroup, &group, -1), 0);
    ASSERT_EQ(group.memberCount, 2);
    EXPECT_EQ(group.members[0].paramId, kPlain);
    EXPECT_EQ(group.members[0].elem, -1);
    EXPECT_EQ(group.members[1].paramId, kPair);
    EXPECT_EQ(group.members[1].elem, 1);
    EXPECT_EQ(store->dbmsGetValueEnable(kWorkingWord), 3u);

    dbmsInOutAllDataType all;
    std::memset(&all, 0, sizeof all);
    all.aggData = group;
    dbmsInOutCurrValueDataType value;
    value.longValue = 1;
    std::vector<uint8_t> before(store->workingArea, store->workingArea + store->sizeOfRamDB);
    EXPECT_EQ(store->dbmsSetAll(0, kGroup, &all, -1), 1);
    EXPECT_EQ(store->exitStatus, -107);
    store->exitStatus = 0;
    EXPECT_EQ(store->dbmsSet(0, kGroup, &value, -1), 1);
    EXPECT_EQ(store->exitStatus, -107);
    store->exitStatus = 0;
    EXPECT_EQ(store->dbmsSetRelative(0, kGroup, 1, setRelative, -1), 1);
    EXPECT_EQ(store->exitStatus, -107);
    store->exitStatus = 0;
    EXPECT_EQ(store->dbmsSetListByIndex(0, kGroup, 0, -1), 1);
    EXPECT_EQ(store->exitStatus, -107);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), store->workingArea));
}

namespace {

// A list defined with 62 entries and an enumeration of 192 enumerators: the
// largest counts a record holds.
class FullLists : public ::testing::Test {
protected:
    static constexpr uint32_t kFullLongList = id(1, 29);
    static constexpr uint32_t kFullEnum = id(2, 28);

    void SetUp() override
    {
        std::string source;
        std::string names;
        char line[64];
        for (uint32_t k = 1; k <= DBMS_MAX_ENUM_VALUES; ++k) {
            std::snprintf(line, sizeof line, "enum E%u 0x%08X\n", k, id(k, 1));
            source += line;
            names += (k > 1 ? "," : "") + std::string("E") + std::to_string(k);
        }
        std::string values;
        for (int k = 1; k <= DBMS_MAX_LIST_VALUES; ++k)
            values += (k > 1 ? "," : "") + std::to_string(k);
        source += "param f_long 0x00004074 longlist list=" + values + " value=1\n";
        source += "param f_enum 0x00008070 enum list=" + names + " value=E1\n";
        storetest::writeFile(root.startupDir() + "/MvlScope.DBF", storetest::compile(source));
        std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        ASSERT_EQ(store->dbmsStart(0x14000), 0);
    }

    storetest::DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
};

}  // namespace

TEST_F(FullLists, SetsOfExactlyTheLargestCountAreTaken)
{
    dbmsLongList l;
    std::memset(&l, 0, sizeof l);
    l.numValues = DBMS_MAX_LIST_VALUES;
    l.valueRangeEnd = DBMS_MAX_LIST_VALUES - 1;
    for (int i = 0; i < DBMS_MAX_LIST_VALUES; ++i)
        l.values[i] = 100 + i;
    ASSERT_EQ(store->dbmsSetCurrentList(0, kFullLongList, &l, -1), 0);
    dbmsLongList back;
    ASSERT_EQ(store->dbmsGetCurrentList(0, kFullLongList, &back, -1), 0);
    EXPECT_EQ(back.numValues, DBMS_MAX_LIST_VALUES);
    EXPECT_EQ(back.values[DBMS_MAX_LIST_VALUES - 1], 100 + DBMS_MAX_LIST_VALUES - 1);

    int32_t count = DBMS_MAX_LIST_VALUES;
    std::vector<int32_t> longs(DBMS_MAX_LIST_VALUES, 7);
    const int32_t* pl = longs.data();
    ASSERT_EQ(store->dbmsSetCurrentListValues(0, kFullLongList, &count, &pl, -1), 0);
    ASSERT_EQ(store->dbmsGetCurrentList(0, kFullLongList, &back, -1), 0);
    EXPECT_EQ(back.values[DBMS_MAX_LIST_VALUES - 1], 7);

    // The enumeration's list in reverse order, then its first entry everywhere.
    dbmsEnumList e;
    ASSERT_EQ(store->dbmsGetCurrentList(0, kFullEnum, &e, -1), 0);
    ASSERT_EQ(e.numValues, DBMS_MAX_ENUM_VALUES);
    std::reverse(e.values, e.values + DBMS_MAX_ENUM_VALUES);
    ASSERT_EQ(store->dbmsSetCurrentList(0, kFullEnum, &e, -1), 0);
    dbmsEnumList eback;
    ASSERT_EQ(store->dbmsGetCurrentList(0, kFullEnum, &eback, -1), 0);
    EXPECT_EQ(eback.numValues, DBMS_MAX_ENUM_VALUES);
    EXPECT_EQ(eback.values[0], id(DBMS_MAX_ENUM_VALUES, 1));

    count = DBMS_MAX_ENUM_VALUES;
    std::vector<uint32_t> ids(DBMS_MAX_ENUM_VALUES, id(5, 1));
    const uint32_t* pi = ids.data();
    ASSERT_EQ(store->dbmsSetCurrentListValues(0, kFullEnum, &count, &pi, -1), 0);
    ASSERT_EQ(store->dbmsGetCurrentList(0, kFullEnum, &eback, -1), 0);
    EXPECT_EQ(eback.values[DBMS_MAX_ENUM_VALUES - 1], id(5, 1));
}
