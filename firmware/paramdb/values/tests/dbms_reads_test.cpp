// Typed reads and the typed accessors: areas chosen by the access word, the fields
// the value-enable mask selects, names, ownership of strings and blocks, and the
// type checks of the accessors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "paramdb/error_id_table.h"
#include "paramdb/dbms_plain_reads.h"
#include "typed_definition.h"

using namespace typedtest;

namespace {

class Reads : public TypedStore {};

}  // namespace

TEST_F(Reads, ValueOfEveryTypeFromTheFactoryValues)
{
    dbmsInOutCurrValueDataType v;
    ASSERT_EQ(store->dbmsGet(0, kShort, &v, -1), 0);
    EXPECT_EQ(v.shortValue, 0);
    ASSERT_EQ(store->dbmsGet(0, kLong, &v, -1), 0);
    EXPECT_EQ(v.longValue, 5);
    ASSERT_EQ(store->dbmsGet(0, kFloat, &v, -1), 0);
    EXPECT_EQ(v.floatValue, 1.5f);
    ASSERT_EQ(store->dbmsGet(0, kArray, &v, 2), 0);
    EXPECT_EQ(v.longValue, 3);
    // A list parameter gives the value chosen, an enumeration the enumerator as stored.
    ASSERT_EQ(store->dbmsGet(0, kSnapList, &v, -1), 0);
    EXPECT_EQ(v.longValue, 2);
    ASSERT_EQ(store->dbmsGet(0, kDownList, &v, -1), 0);
    EXPECT_EQ(v.doubleValue, 10.0);
    ASSERT_EQ(store->dbmsGet(0, kEnum, &v, -1), 0);
    EXPECT_EQ(v.enumValue, kMid);

    ASSERT_EQ(store->dbmsGet(0, kString, &v, -1), 0);
    EXPECT_EQ(v.stringValue->numChars, 5);
    EXPECT_STREQ(v.stringValue->chars, "hello");   // terminated
    std::free(v.stringValue);

    ASSERT_EQ(store->dbmsGet(0, kBlock, &v, -1), 0);
    ASSERT_EQ(v.blockValue->length, 5);
    const uint8_t expected[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(std::memcmp(v.blockValue->data, expected, 5), 0);
    std::free(v.blockValue->data);
    std::free(v.blockValue);
}

TEST_F(Reads, AccessWordChoosesTheArea)
{
    int32_t seven = 7;
    ASSERT_EQ(store->dbmsSetCurrentValue(0, kLong, &seven, -1), 0);
    struct Case {
        uint32_t word;
        int32_t expected;
    } cases[] = {
        {0, 5},                        // no area code: check-point
        {kCheckpointWord, 5},
        {kWorkingWord, 7},
        {kFactoryWord, 5},
        {31u << 2, 5},                 // any other code: check-point
        {0x18000 | kWorkingWord, 7},   // the key bits do not matter
    };
    for (const Case& c : cases) {
        dbmsInOutCurrValueDataType v;
        ASSERT_EQ(store->dbmsGet(c.word, kLong, &v, -1), 0) << c.word;
        EXPECT_EQ(v.longValue, c.expected) << c.word;
    }
    commitWorkingArea();
    dbmsInOutCurrValueDataType v;
    ASSERT_EQ(store->dbmsGet(0, kLong, &v, -1), 0);
    EXPECT_EQ(v.longValue, 7);
    ASSERT_EQ(store->dbmsGet(kFactoryWord, kLong, &v, -1), 0);
    EXPECT_EQ(v.longValue, 5);
}

TEST_F(Reads, FailuresLeaveTheHolderAlone)
{
    struct Case {
        uint32_t id;
        int32_t elem;
        int32_t status;
    } cases[] = {
        {kGroup, -1, -107},             // an aggregate has no value
        {kLong, 0, -109},               // a scalar has no element 0
        {kArray, 3, -109},
        {id(99, 21), -1, -111},         // not defined
        {id(1, 5), -1, -110},           // a type code without a hash table
    };
    for (const Case& c : cases) {
        dbmsInOutCurrValueDataType v;
        v.llongValue = 0x5555;
        store->exitStatus = 0;
        EXPECT_EQ(store->dbmsGet(0, c.id, &v, c.elem), 1) << std::hex << c.id;
        EXPECT_EQ(store->exitStatus, c.status) << std::hex << c.id;
        EXPECT_EQ(v.llongValue, 0x5555);
    }
    dbmsInOutAllDataType r;
    store->exitStatus = 0;
    EXPECT_EQ(store->dbmsGetAll(0, id(1, 5), &r, -1, 0), 1);   // no typed form
    EXPECT_EQ(store->exitStatus, -107);
}

TEST_F(Reads, ReadAllFillsOnlyTheFieldsOfTheMask)
{
    const float sentinel = 99.0f;
    struct Case {
        uint32_t mask;
        bool value, range, res, units;
    } cases[] = {
        {0x1, true, false, false, false},
        {0x2, false, true, false, false},   // either range bit reads both ends
        {0x4, false, true, false, false},
        {0x8, false, false, true, false},
        {0x10, false, false, false, true},
        {0xFFFFFFFF, true, true, true, true},
    };
    for (const Case& c : cases) {
        store->dbmsSetValueEnable(0x8000, c.mask);
        dbmsRWFloatType r = {sentinel, sentinel, sentinel, sentinel, "unset"};
        ASSERT_EQ(store->dbmsGetAll(0x8000, kFloat, &r, -1, 0), 0);
        EXPECT_EQ(r.currentValue, c.value ? 1.5f : sentinel) << c.mask;
        EXPECT_EQ(r.minValue, c.range ? -10.0f : sentinel) << c.mask;
        EXPECT_EQ(r.maxValue, c.range ? 10.0f : sentinel) << c.mask;
        EXPECT_EQ(r.resolution, c.res ? 0.5f : sentinel) << c.mask;
        EXPECT_STREQ(r.units, c.units ? "s" : "unset") << c.mask;
    }
}

TEST_F(Reads, ReadAllOfListsEnumerationsBlocksAndAggregates)
{
    dbmsInOutAllDataType r;
    ASSERT_EQ(store->dbmsGetAll(0, kPerIntList, &r, -1, 0), 0);
    const dbmsRWLongListType& l = r.longListData;
    EXPECT_EQ(l.currentValue, 1);
    EXPECT_EQ(l.numValues, 4);
    EXPECT_EQ(l.valueRangeStart, 0);
    EXPECT_EQ(l.valueRangeEnd, 3);
    EXPECT_EQ(l.values[2], 5);
    EXPECT_EQ(l.numResValues, 4);
    EXPECT_EQ(l.resValues[3], 5);

    ASSERT_EQ(store->dbmsGetAll(0, kEnum, &r, -1, 0), 0);
    const dbmsRWEnumListType& e = r.enumData;
    EXPECT_EQ(e.currentValue, kMid);
    ASSERT_EQ(e.list.numValues, 3);
    EXPECT_EQ(e.list.values[0], kLow);
    EXPECT_EQ(e.list.values[2], kHigh);
    EXPECT_EQ(e.list.enableMask.word[2], 0x3u);   // HIGH disabled
    EXPECT_EQ(e.list.grayMask.word[2], 0x3u);

    ASSERT_EQ(store->dbmsGetAll(0, kBlock, &r, -1, 0), 0);
    EXPECT_STREQ(r.blockData.units, "raw");
    ASSERT_EQ(r.blockData.value->length, 5);
    EXPECT_EQ(r.blockData.value->data[4], 5);
    std::free(r.blockData.value->data);
    std::free(r.blockData.value);

    // Aggregates: bit 0x1 gives only the count, 0x2 the members as well.
    dbmsRWAggType agg;
    agg.members[0] = {0xAAAA, 7};
    store->dbmsSetValueEnable(0x8000, 0x1);
    ASSERT_EQ(store->dbmsGetAll(0x8000, kGroup, &agg, -1), 0);
    EXPECT_EQ(agg.memberCount, 2);
    EXPECT_EQ(agg.members[0].paramId, 0xAAAAu);
    store->dbmsSetValueEnable(0x8000, 0x2);
    ASSERT_EQ(store->dbmsGetAll(0x8000, kGroup, &agg, -1), 0);
    EXPECT_EQ(agg.members[0].paramId, kShort);
    EXPECT_EQ(agg.members[0].elem, -1);
    EXPECT_EQ(agg.members[1].paramId, kArray);
    EXPECT_EQ(agg.members[1].elem, 1);
}

TEST_F(Reads, Names)
{
    unsigned char text[64];
    ASSERT_EQ(store->dbmsGetFullName(0, kLong, text), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(text), "Long value");
    ASSERT_EQ(dbmsDbObjectDbmsGetAbbreviatedName(store.get(), 0, kLong, text), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(text), "LV");
    ASSERT_EQ(store->dbmsGetIconName(0, kLong, text), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(text), "L");
    // The full name defaults to the parameter's name; the others may be missing.
    ASSERT_EQ(store->dbmsGetFullName(0, kShort, text), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(text), "t_short");
    std::memset(text, 'x', sizeof text);
    ASSERT_EQ(store->dbmsGetIconName(0, kShort, text), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(text), "");
    EXPECT_EQ(store->currentCmdInProgress, dbmsIconNameCmd);

    store->exitStatus = 0;
    EXPECT_EQ(store->dbmsGetFullName(0, id(99, 21), text), 1);
    EXPECT_EQ(store->exitStatus, -111);
}

TEST_F(Reads, ValueGettersCheckLongFloatAndDoubleTypes)
{
    int32_t l = 1234;
    EXPECT_EQ(store->dbmsGetCurrentValue(0, kFloat, &l, -1), 0);   // not a long: untouched
    EXPECT_EQ(l, 1234);
    EXPECT_EQ(store->dbmsGetCheckpointValue(0, kSnapList, &l, -1), 0);
    EXPECT_EQ(l, 2);
    float f = 0;
    EXPECT_EQ(store->dbmsGetFactoryValue(0, kFloat, &f, -1), 0);
    EXPECT_EQ(f, 1.5f);
    double d = 3;
    EXPECT_EQ(store->dbmsGetCurrentValue(0, kFloat, &d, -1), 0);
    EXPECT_EQ(d, 3.0);
    uint32_t e = 0;
    EXPECT_EQ(store->dbmsGetCheckpointValue(0, kEnum, &e, -1), 0);
    EXPECT_EQ(e, kMid);
    EXPECT_EQ(store->dbmsGetCurrentValue(0, kLong, &l, 0), 1);   // element of a scalar
    EXPECT_EQ(store->exitStatus, -109);

    // Setters of long, float and double refuse another type and change nothing.
    float newFloat = 2.0f;
    store->exitStatus = 0;
    EXPECT_EQ(store->dbmsSetCurrentValue(0, kLong, &newFloat, -1), 1);
    EXPECT_EQ(store->exitStatus, -107);
    EXPECT_EQ(std::memcmp(store->workingArea, store->checkpointArea, store->sizeOfRamDB), 0);
}

TEST_F(Reads, StringAndBlockGettersHandOverWhatTheyRead)
{
    dbmsNString s;
    std::memset(&s, 'x', sizeof s);
    ASSERT_EQ(store->dbmsGetCurrentValue(0, kString, &s, -1), 0);
    EXPECT_EQ(s.numChars, 5);
    EXPECT_STREQ(s.chars, "hello");

    dbmsBlock b = {0, nullptr};
    ASSERT_EQ(store->dbmsGetFactoryValue(0, kBlock, &b, -1), 0);
    ASSERT_EQ(b.length, 5);
    EXPECT_EQ(b.data[0], 1);
    std::free(b.data);   // the caller's now
}

TEST_F(Reads, AttributeGettersAndTheMaskTheyLeave)
{
    int16_t lo = 0, hi = 0, res = 0;
    ASSERT_EQ(store->dbmsGetCheckpointRange(0x8000, kShort, &lo, &hi, -1), 0);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 10);
    EXPECT_EQ(store->dbmsGetValueEnable(0x8000), 6u);
    ASSERT_EQ(store->dbmsGetFactoryResolution(0x8000, kShort, &res, -1), 0);
    EXPECT_EQ(res, 4);
    EXPECT_EQ(store->dbmsGetValueEnable(0x8000), 8u);
    double dmin = 5;
    ASSERT_EQ(store->dbmsGetCurrentMinValue(0x8000, kDouble, &dmin, -1), 0);
    EXPECT_EQ(dmin, -1.0);
    EXPECT_EQ(store->dbmsGetValueEnable(0x8000), 2u);
    // The factory value getter reads the value whatever mask is left.
    double dv = 5;
    ASSERT_EQ(store->dbmsGetFactoryValue(0x8000, kDouble, &dv, -1), 0);
    EXPECT_EQ(dv, 0.0);
    EXPECT_EQ(store->dbmsGetValueEnable(0x8000), 2u);
    // A whole-record getter sets it back to all fields.
    dbmsInOutAllDataType r;
    ASSERT_EQ(store->dbmsGetAllCheckpoint(0x8000, kDouble, &r, -1), 0);
    EXPECT_EQ(store->dbmsGetValueEnable(0x8000), 0xFFFFFFFFu);
    EXPECT_EQ(r.doubleData.maxValue, 1.0);
    EXPECT_STREQ(r.doubleData.units, "Hz");
}

TEST_F(Reads, UnitsOfNumericListAndBlockParametersOnly)
{
    unsigned char units[9];
    ASSERT_EQ(store->dbmsGetCurrentUnits(0, kLong, units, -1), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(units), "VOLTSxyz");   // 8 characters and the zero
    ASSERT_EQ(store->dbmsGetCheckpointUnits(0, kSnapList, units, -1), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(units), "pts");
    ASSERT_EQ(store->dbmsGetFactoryUnits(0, kBlock, units, -1), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(units), "raw");
    for (uint32_t p : {kString, kEnum, kGroup}) {
        store->exitStatus = 0;
        EXPECT_EQ(store->dbmsGetCurrentUnits(0, p, units, -1), 1) << std::hex << p;
        EXPECT_EQ(store->exitStatus, -107);
        EXPECT_EQ(store->dbmsSetUnits(0, p, units, -1), 1) << std::hex << p;
    }

    // The setter stores the first 8 characters.
    const unsigned char longer[] = "abcdefghijk";
    ASSERT_EQ(store->dbmsSetUnits(0, kFloat, longer, -1), 0);
    EXPECT_EQ(store->exitStatus, 201);
    ASSERT_EQ(store->dbmsGetCurrentUnits(0, kFloat, units, -1), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(units), "abcdefgh");
    ASSERT_EQ(store->dbmsGetCheckpointUnits(0, kFloat, units, -1), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(units), "s");
}

TEST_F(Reads, AttributeSettersWriteTheWorkingAreaOnly)
{
    int32_t max = 40;
    ASSERT_EQ(store->dbmsSetCurrentMaxValue(0, kLong, &max, -1), 0);
    EXPECT_EQ(store->exitStatus, 201);
    int32_t got = 0;
    ASSERT_EQ(store->dbmsGetCurrentMaxValue(0, kLong, &got, -1), 0);
    EXPECT_EQ(got, 40);
    ASSERT_EQ(store->dbmsGetCheckpointMaxValue(0, kLong, &got, -1), 0);
    EXPECT_EQ(got, 100);
    commitWorkingArea();
    ASSERT_EQ(store->dbmsGetCheckpointMaxValue(0, kLong, &got, -1), 0);
    EXPECT_EQ(got, 40);

    // A new resolution moves the value with it.
    int32_t value = 7, res = 5;
    ASSERT_EQ(store->dbmsSetCurrentValue(0, kLong, &value, -1), 0);
    ASSERT_EQ(store->dbmsSetCurrentResolution(0, kLong, &res, -1), 0);
    EXPECT_EQ(store->exitStatus, 201);
    ASSERT_EQ(store->dbmsGetCurrentValue(0, kLong, &got, -1), 0);
    EXPECT_EQ(got, 5);
    int32_t lo = -37, hi = 38;   // ends rounded to the resolution
    ASSERT_EQ(store->dbmsSetCurrentRange(0, kLong, &lo, &hi, -1), 0);
    ASSERT_EQ(store->dbmsGetCurrentRange(0, kLong, &lo, &hi, -1), 0);
    EXPECT_EQ(lo, -35);
    EXPECT_EQ(hi, 40);
}

TEST_F(Reads, ErrorAttributesComeFromTheErrorTable)
{
    for (uint32_t errorId : {2u, 3u, 105u}) {
        dbmsErrorDbType viaStore = {-1, -1, -1};
        int32_t event = -2, severity = -2, category = -2;
        EXPECT_EQ(store->dbmsGetErrorDBAttributes(0, errorId, &viaStore), 0);
        errSysGetErrorInfo(errorId, &event, &severity, &category);
        EXPECT_EQ(viaStore.remoteErrorCode, event) << errorId;
        EXPECT_EQ(viaStore.severity, severity) << errorId;
        EXPECT_EQ(viaStore.category, category) << errorId;
    }
    dbmsErrorDbType a;
    ASSERT_EQ(store->dbmsGetErrorDBAttributes(0, 3, &a), 0);
    EXPECT_EQ(a.remoteErrorCode, 2261);
    EXPECT_EQ(a.category, 2);
    // An identifier missing from the table stops the caller.
    EXPECT_EQ(storetest::runInTask([&] { store->dbmsGetErrorDBAttributes(0, 0x7FFFFFFF, &a); }), 1);
}
