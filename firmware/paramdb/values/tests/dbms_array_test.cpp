// Whole-array access: typed, holder and full-record getters of the three areas,
// the setters with their changed-element list, and the refusals that keep writes
// inside the array.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "paramdb/dbms_db_object.h"
#include "store_test_support.h"

namespace {

// Checks whole-array reads and writes on a small database that is compiled from kSource and
// started afresh for each test. id() places the key from bit 14 and the type from bit 2, so id(2,
// 21) is 0x8054, and its results must match the identifiers written in the source text. Tests
// change the working area, compare it with the check-point and factory areas, and read the
// changed-element list after a set. Getters allocate what they return, so the tests also show what
// a caller has to free. Scalars declared after the long and string arrays reveal writes past the
// end.
constexpr uint32_t id(uint32_t key, uint32_t type) { return (key << 14) | (type << 2); }

constexpr uint32_t kA = id(1, 1), kB = id(2, 1);
constexpr uint32_t kShorts = id(1, 20);
constexpr uint32_t kLongs = id(2, 21);
constexpr uint32_t kAfterLongs = id(3, 21);
constexpr uint32_t kListArray = id(4, 29);
constexpr uint32_t kStrings = id(5, 26);
constexpr uint32_t kAfterStrings = id(6, 26);
constexpr uint32_t kBlocks = id(7, 27);
constexpr uint32_t kEnums = id(8, 28);
constexpr uint32_t kScalar = id(9, 21);

// One block value is given for two elements and fills both. a_after and a_guard hold recognisable
// values that no array set may disturb.
const char* kSource =
    "enum A 0x00004004\n"
    "enum B 0x00008004\n"
    "param a_shorts 0x00004050 short elems=10 value=0,1,2,3,4,5,6,7,8,9 min=-100 max=100 res=1\n"
    "param a_longs 0x00008054 long elems=6 value=10,20,30,40,50,60 min=0 max=1000 res=1\n"
    "param a_after 0x0000C054 long value=77\n"
    "param a_lists 0x00010074 longlist elems=3 list=1,2,5,10 reslist=-1 value=1,2,5\n"
    "param a_strings 0x00014068 string elems=3 maxlen=8 value=\"one\",\"two\",\"three\"\n"
    "param a_guard 0x00018068 string maxlen=8 value=\"guard\"\n"
    "param a_blocks 0x0001C06C block elems=2 maxlen=5 value=0102\n"
    "param a_enums 0x00020070 enum elems=2 list=A,B value=A,B\n"
    "param a_scalar 0x00024054 long value=3\n";

constexpr uint32_t kWorkingWord = 10u << 2;

class ArrayAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The image has to be in place before the store is constructed and started.
        storetest::writeFile(root.startupDir() + "/MvlScope.DBF", storetest::compile(kSource));
        std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        ASSERT_EQ(store->dbmsStart(0x14000), 0);
    }

    std::vector<int32_t> workingLongs()
    {
        // Zero and null make a refused read end in an empty vector instead of a copy from a stray
        // pointer.
        int32_t count = 0;
        int32_t* values = nullptr;
        EXPECT_EQ(store->dbmsGetArrayCurrentValue(0, kLongs, &count, &values, dbmsWorkingArea), 0);
        std::vector<int32_t> v(values, values + count);
        std::free(values);
        return v;
    }

    int32_t workingLong(uint32_t paramId)
    {
        int32_t v = 0;
        EXPECT_EQ(store->dbmsGetCurrentValue(0, paramId, &v, -1), 0);
        return v;
    }

    std::string workingString(uint32_t paramId, int32_t elem)
    {
        dbmsNString s = {};
        EXPECT_EQ(store->dbmsGetCurrentValue(0, paramId, &s, elem), 0);
        // Built from the stored length, so a wrong numChars shows up even if the characters are
        // right.
        return std::string(s.chars, static_cast<size_t>(s.numChars));
    }

    std::vector<int> changed()
    {
        // Only the first numChangedElems entries count, and the next set replaces them, so call
        // this straight after the set being checked.
        return std::vector<int>(store->changedElems, store->changedElems + store->numChangedElems);
    }

    // Declared before the store so that it is destroyed after it: the directory outlives the
    // object using it.
    storetest::DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
};

}  // namespace

TEST_F(ArrayAccess, TypedGettersReadEachAreaInOnePiece)
{
    // Makes the working area differ from the committed one in a single element, so a getter
    // reading the wrong area is noticed.
    int16_t five = 55;
    ASSERT_EQ(store->dbmsSetCurrentValue(0, kShorts, &five, 5), 0);

    int32_t count = 0;
    int16_t* values = nullptr;
    ASSERT_EQ(store->dbmsGetArrayCheckpointValue(0, kShorts, &count, &values), 0);
    ASSERT_EQ(count, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(values[i], i) << "committed values";
    // Each call allocates anew; the pointer must be freed before it is used again.
    std::free(values);

    ASSERT_EQ(store->dbmsGetArrayCurrentValue(0, kShorts, &count, &values, dbmsWorkingArea), 0);
    EXPECT_EQ(values[5], 55);
    EXPECT_EQ(values[9], 9);
    std::free(values);

    int32_t* lists = nullptr;
    ASSERT_EQ(store->dbmsGetArrayFactoryValue(0, kListArray, &count, &lists), 0);
    EXPECT_EQ(std::vector<int32_t>(lists, lists + count), (std::vector<int32_t>{1, 2, 5}))
        << "a list array through the long member: each element's chosen value";
    std::free(lists);

    uint32_t* enums = nullptr;
    ASSERT_EQ(store->dbmsGetArrayCheckpointValue(0, kEnums, &count, &enums), 0);
    EXPECT_EQ(std::vector<uint32_t>(enums, enums + count), (std::vector<uint32_t>{kA, kB}));
    std::free(enums);
}

TEST_F(ArrayAccess, TypedGettersRefuseScalarsAndOtherTypesAllocatingNothing)
{
    int32_t count = 123;
    // Marker values, never dereferenced or freed: a refused call must leave both outputs exactly
    // as they were.
    int32_t* values = reinterpret_cast<int32_t*>(0x1);
    EXPECT_NE(store->dbmsGetArrayCheckpointValue(0, kScalar, &count, &values), 0);
    EXPECT_EQ(store->exitStatus, -109);
    EXPECT_EQ(count, 123);
    EXPECT_EQ(values, reinterpret_cast<int32_t*>(0x1));

    double* doubles = nullptr;
    EXPECT_EQ(store->dbmsGetArrayCheckpointValue(0, kLongs, &count, &doubles), 1)
        << "eight-byte reads over a table of longs would run past it";
    EXPECT_EQ(store->exitStatus, -107);
    EXPECT_EQ(doubles, nullptr);
}

TEST_F(ArrayAccess, StringAndBlockGettersCopyTheStoredLengths)
{
    int32_t count = 0;
    dbmsNString* strings = nullptr;
    ASSERT_EQ(store->dbmsGetArrayCheckpointValue(0, kStrings, &count, &strings), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(strings[2].numChars, 5);
    EXPECT_STREQ(strings[2].chars, "three");
    EXPECT_STREQ(strings[0].chars, "one");
    // The strings come as one allocation, records and characters together.
    std::free(strings);

    dbmsBlock* blocks = nullptr;
    ASSERT_EQ(store->dbmsGetArrayFactoryValue(0, kBlocks, &count, &blocks), 0);
    ASSERT_EQ(count, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(blocks[i].length, 2);
        EXPECT_EQ(blocks[i].data[0], 1);
        EXPECT_EQ(blocks[i].data[1], 2);
        // Unlike strings, each block owns a separate data buffer, which must be freed before the
        // array that points to it.
        std::free(blocks[i].data);
    }
    std::free(blocks);
}

TEST_F(ArrayAccess, SetArrayListsTheChangedElements)
{
    std::vector<int32_t> same = {10, 20, 30, 40, 50, 60};
    int32_t* p = same.data();
    // A stale count, to show that a set which changes nothing still resets it.
    store->numChangedElems = 9;
    ASSERT_EQ(store->dbmsSetArray(0, kLongs, 6, &p), 0);
    EXPECT_EQ(store->numChangedElems, 0);
    EXPECT_EQ(store->exitStatus, 200);

    // Differs from the stored values at positions 2 (30 to 31) and 5 (60 to 61) only.
    std::vector<int32_t> two = {10, 20, 31, 40, 50, 61};
    p = two.data();
    ASSERT_EQ(store->dbmsSetArray(0, kLongs, 6, &p), 0);
    EXPECT_EQ(changed(), (std::vector<int>{2, 5}));
    EXPECT_EQ(store->exitStatus, 201);
    EXPECT_EQ(workingLongs(), two);

    // Holder form: each value through the absolute set (clipped to 0..1000).
    dbmsInOutCurrValueDataType holders[6];
    for (int i = 0; i < 6; ++i)
        holders[i].longValue = two[i];
    // Clipped to the maximum 1000. The other holders repeat what is stored, so element 0 alone is
    // listed.
    holders[0].longValue = 5000;
    dbmsInOutCurrValueArrayDataType record = {6, holders};
    ASSERT_EQ(store->dbmsSetArray(0, kLongs, &record), 0);
    EXPECT_EQ(changed(), (std::vector<int>{0}));
    EXPECT_EQ(workingLongs()[0], 1000);
}

TEST_F(ArrayAccess, SetArrayStopsAtAnElementPastTheArray)
{
    std::vector<int32_t> seven = {1, 2, 3, 4, 5, 6, 7};
    int32_t* p = seven.data();
    EXPECT_EQ(store->dbmsSetArray(0, kLongs, 7, &p), 1);
    EXPECT_EQ(store->exitStatus, -109);
    // The list stays empty although six elements were written, so after a failed set it does not
    // tell what changed.
    EXPECT_EQ(store->numChangedElems, 0);
    EXPECT_EQ(workingLongs(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6})) << "elements before it stay set";
    EXPECT_EQ(workingLong(kAfterLongs), 77) << "nothing written past the array";

    // The type is checked before the first write: element 0 keeps the integer 1 and does not
    // receive the bits of a float.
    float f[2] = {1, 2};
    float* pf = f;
    EXPECT_EQ(store->dbmsSetArray(0, kLongs, 2, &pf), 1);
    EXPECT_EQ(store->exitStatus, -107);
    EXPECT_EQ(workingLongs()[0], 1);

    int32_t one = 4;
    int32_t* po = &one;
    EXPECT_EQ(store->dbmsSetArray(0, kScalar, 1, &po), 1) << "a scalar has no element 0";
    EXPECT_EQ(store->exitStatus, -109);
}

TEST_F(ArrayAccess, StringSetterCutsToMaxLengthAndRefusesMoreRecordsThanElements)
{
    dbmsNString s[4] = {};
    s[0].fillWith("one");
    // Cut to the 8 characters of maxlen. The first and third strings equal the stored ones, so
    // only element 1 counts as changed.
    s[1].fillWith("a string too long");
    s[2].fillWith("three");
    s[3].fillWith("past");
    dbmsNString* p = s;
    ASSERT_EQ(store->dbmsSetArray(0, kStrings, 3, &p), 0);
    EXPECT_EQ(changed(), (std::vector<int>{1}));
    EXPECT_EQ(store->exitStatus, 201);
    EXPECT_EQ(s[1].numChars, 8) << "the caller's record shows the cut length";
    EXPECT_EQ(workingString(kStrings, 1), "a string");

    s[0].fillWith("changed");
    // Strings are refused as a whole when there are too many records, whereas the long setter
    // above stores those that fit.
    EXPECT_EQ(store->dbmsSetArray(0, kStrings, 4, &p), 1);
    EXPECT_EQ(store->exitStatus, -109);
    EXPECT_EQ(workingString(kStrings, 0), "one") << "nothing written";
    EXPECT_EQ(workingString(kAfterStrings, -1), "guard");

    dbmsBlock b[2];
    // The first block equals the stored 0102; the second is one byte over maxlen and is cut to 5.
    uint8_t bytes[2][6] = {{1, 2}, {9, 9, 9, 9, 9, 9}};
    b[0] = {2, bytes[0]};
    b[1] = {6, bytes[1]};
    dbmsBlock* pb = b;
    ASSERT_EQ(store->dbmsSetArray(0, kBlocks, 2, &pb), 0);
    EXPECT_EQ(changed(), (std::vector<int>{1}));
    EXPECT_EQ(b[1].length, 5);
    // b has two records, so the count must be refused before a third is looked at.
    EXPECT_EQ(store->dbmsSetArray(0, kBlocks, 3, &pb), 1);
    EXPECT_EQ(store->exitStatus, -109);
}

TEST_F(ArrayAccess, HolderAndFullRecordGetters)
{
    int32_t value = 99;
    ASSERT_EQ(store->dbmsSetCurrentValue(0, kLongs, &value, 1), 0);

    dbmsInOutCurrValueArrayDataType holder = {};
    // Access word 0 reads the check-point area, so the 99 just set must not appear.
    ASSERT_EQ(store->dbmsGetArray(0, kLongs, &holder), 0);
    ASSERT_EQ(holder.count, 6);
    EXPECT_EQ(holder.values[1].longValue, 20) << "committed value";
    std::free(holder.values);

    dbmsInOutCurrValueArrayDataType* working = nullptr;
    ASSERT_EQ(store->dbmsGetArrayCurrentValue(0, kLongs, &working), 0);
    EXPECT_EQ(working->values[1].longValue, 99);
    // This form allocates the record as well as its values: two frees, values first.
    std::free(working->values);
    std::free(working);

    dbmsInOutCurrValueArrayDataType* scalar = nullptr;
    ASSERT_EQ(store->dbmsGetArrayFactoryValue(0, kScalar, &scalar), 0);
    // A scalar succeeds with count -1 and no values, so callers must check the count before
    // indexing; the record still has to be freed.
    EXPECT_EQ(scalar->count, -1);
    EXPECT_EQ(scalar->values, nullptr);
    std::free(scalar);

    dbmsInOutAllArrayDataType all = {};
    ASSERT_EQ(store->dbmsGetAllArray(0, kLongs, &all), 0);
    ASSERT_EQ(all.count, 6);
    EXPECT_EQ(all.values[1].longData.currentValue, 20);
    EXPECT_EQ(all.values[1].longData.maxValue, 1000);
    std::free(all.values);

    dbmsInOutCurrValueArrayDataType* bad = nullptr;
    EXPECT_EQ(store->dbmsGetArrayCurrentValue(0, id(99, 21), &bad), 1);
    EXPECT_EQ(store->exitStatus, -111);
    // Key 99 is not in the source. Freeing is correct whether or not a record was allocated, since
    // free accepts null.
    std::free(bad);
}

TEST_F(ArrayAccess, SetAllArrayWritesFullRecords)
{
    dbmsInOutAllArrayDataType* records = nullptr;
    ASSERT_EQ(store->dbmsGetAllArrayCurrent(0, kLongs, &records), 0);
    records->values[1].longData.currentValue = 25;
    // Lowering the maximum to 45 pulls the stored 50 down with it, so element 4 is listed though
    // its currentValue was not edited.
    records->values[4].longData.maxValue = 45;   // moves the value 50 as well
    ASSERT_EQ(store->dbmsSetAllArray(0, kLongs, records), 0);
    EXPECT_EQ(changed(), (std::vector<int>{1, 4}));
    EXPECT_EQ(store->exitStatus, 201);
    EXPECT_EQ(workingLongs(), (std::vector<int32_t>{10, 25, 30, 40, 45, 60}));

    records->count = 7;   // one record more than elements
    // The getter allocated six records; a seventh needs a larger array, which takes the place of
    // the allocated one.
    dbmsInOutAllDataType seven[7];
    std::memcpy(seven, records->values, 6 * sizeof seven[0]);
    seven[6] = seven[5];
    std::free(records->values);
    records->values = seven;
    EXPECT_EQ(store->dbmsSetAllArray(0, kLongs, records), 1);
    EXPECT_EQ(store->exitStatus, -109);
    EXPECT_EQ(workingLong(kAfterLongs), 77);
    // values now points to the local array, so only the record itself is freed.
    std::free(records);
}
