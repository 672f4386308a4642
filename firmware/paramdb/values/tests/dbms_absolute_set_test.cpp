// Absolute sets and the typed set-all: clipping before rounding, rounding to the
// resolution, fitting to value lists, enumerator checks, cutting strings and blocks,
// and the 200/201 status. Sets write the working area only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "paramdb/dbms_absolute_set.h"
#include "paramdb/dbms_debug.h"
#include "typed_definition.h"

using namespace typedtest;

namespace {

// Sets values in the store supplied by the TypedStore fixture and reads the working area back to
// see what was really kept. setAndRead does this for numbers through the value holder; strings,
// blocks, enumerators and status checks use the typed calls directly. Return values tell whether a
// set was accepted, while exitStatus tells a changed area (201) from an unchanged one (200) or
// gives the reason for a refusal. The expected numbers depend on the ranges, resolutions and lists
// of the test definition. Tests that turn on the global switches foreignRecallInProgress and
// DbmsLogger also turn them off again.
class AbsoluteSet : public TypedStore {
protected:
    // Sets through the value holder and reads the working value back.
    template <typename T>
    T setAndRead(uint32_t paramId, T value, int32_t elem = -1)
    {
        dbmsInOutCurrValueDataType v;
        // A short fills only part of the holder; clearing makes the remaining bytes defined.
        std::memset(&v, 0, sizeof v);
        // The value is placed at the start of the holder, so T must match the parameter's own
        // value type, such as float for kFloat.
        std::memcpy(&v, &value, sizeof value);
        EXPECT_EQ(store->dbmsSet(0, paramId, &v, elem), 0) << std::hex << paramId;
        dbmsInOutCurrValueDataType out;
        EXPECT_EQ(store->dbmsGet(kWorkingWord, paramId, &out, elem), 0);
        T result;
        std::memcpy(&result, &out, sizeof result);
        return result;
    }
};

}  // namespace

TEST_F(AbsoluteSet, NumbersAreClippedThenRounded)
{
    // The resolution is 4. 30000 is clipped to 10 and then rounded up to 12; rounding before
    // clipping would have ended at 10.
    struct ShortCase {
        int16_t in, out;
    } shorts[] = {
        {10, 12},   // clipped to 10, then rounded: half a resolution outside the range
        {9, 8},
        {-3, 0},
        {6, 8},     // halfway goes up
        {2, 4},
        {1, 0},
        {30000, 12},
    };
    for (const ShortCase& c : shorts)
        EXPECT_EQ(setAndRead<int16_t>(kShort, c.in), c.out) << c.in;

    struct LongCase {
        uint32_t id;
        int32_t in, out;
    } longs[] = {
        {kLong, 42, 42},        // resolution 1: only clipped
        {kLong, 150, 100},
        {kLong, -150, -100},
        {kArray, 77, 50},       // resolution 0: only clipped
        {kArray, -1, 0},
        {kWide, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()},
    };
    // kArray is the one array in the table and needs a real element number; the others take the
    // scalar element -1.
    for (const LongCase& c : longs)
        EXPECT_EQ(setAndRead<int32_t>(c.id, c.in, c.id == kArray ? 1 : -1), c.out) << c.in;

    // The resolution is 0.5 and halfway goes towards plus infinity: 1.25 becomes 1.5, but -1.25
    // becomes -1.0. Multiples of 0.5 are exact in binary, so the comparison can be exact too.
    struct FloatCase {
        float in, out;
    } floats[] = {{1.26f, 1.5f}, {1.24f, 1.0f}, {1.25f, 1.5f}, {-1.25f, -1.0f}, {20.0f, 10.0f},
                  {-20.0f, -10.0f}};
    for (const FloatCase& c : floats)
        EXPECT_EQ(setAndRead<float>(kFloat, c.in), c.out) << c.in;

    struct DoubleCase {
        double in, out;
    } doubles[] = {{0.12345, 0.123}, {0.1235, 0.124}, {5.0, 1.0}, {-0.0004, 0.0}};
    // Multiples of 0.001 have no exact binary form, hence the tolerance.
    for (const DoubleCase& c : doubles)
        EXPECT_NEAR(setAndRead<double>(kDouble, c.in), c.out, 1e-12) << c.in;
}

TEST_F(AbsoluteSet, LongLongRoundingWarnsOfLostPrecision)
{
    // The resolution is 1000. The warning is expected even for 5000000, whose clipped value
    // 1000000 is already a multiple, so it follows from the resolution and not from an actual
    // loss.
    struct Case {
        int64_t in, out;
    } cases[] = {{1500, 2000}, {-1500, -1000}, {123456, 123000}, {5000000, 1000000}};
    for (const Case& c : cases) {
        // A new capture for each case, so that an earlier warning cannot satisfy a later check.
        storetest::LogCapture log;
        EXPECT_EQ(setAndRead<int64_t>(kLLong, c.in), c.out) << c.in;
        EXPECT_TRUE(hasLine(log.lines(),
                            ">> WARNING!  I AM CLIPPING A LONGLONG w/o RES 1 (lost precision)!!\n"));
    }
}

TEST_F(AbsoluteSet, StatusTellsWhetherAStoredByteChanged)
{
    int32_t v = 5;   // the factory value
    ASSERT_EQ(store->dbmsSetCurrentValue(0, kLong, &v, -1), 0);
    EXPECT_EQ(store->exitStatus, 200);
    v = 6;
    ASSERT_EQ(store->dbmsSetCurrentValue(0, kLong, &v, -1), 0);
    EXPECT_EQ(store->exitStatus, 201);
    // A value that rounds to what is stored changes nothing.
    int16_t s = 1;
    // 1 rounds to 0 at resolution 4, and 0 is already stored.
    ASSERT_EQ(store->dbmsSetCurrentValue(0, kShort, &s, -1), 0);
    EXPECT_EQ(store->exitStatus, 200);
    // The check-point area keeps the committed value.
    int32_t committed = 0;
    ASSERT_EQ(store->dbmsGetCheckpointValue(0, kLong, &committed, -1), 0);
    EXPECT_EQ(committed, 5);

    dbmsInOutCurrValueDataType holder;
    // Cleared so that -107 must come from the next call. Both refusals return 1 and differ only in
    // exitStatus.
    store->exitStatus = 0;
    EXPECT_EQ(store->dbmsSet(0, kGroup, &holder, -1), 1);
    EXPECT_EQ(store->exitStatus, -107);
    EXPECT_EQ(store->dbmsSet(0, kArray, &holder, 3), 1);
    EXPECT_EQ(store->exitStatus, -109);
}

TEST_F(AbsoluteSet, NegativeAndNonFiniteFloatResolutions)
{
    // The sign of the resolution does not matter: 2.3 / 0.5 = 4.6 rounds to 5, giving 2.5, and
    // -2.2 / 0.5 = -4.4 rounds to -4, giving -2.0.
    float half = -0.5f;
    ASSERT_EQ(store->dbmsSetCurrentResolution(0, kFloat, &half, -1), 0);
    EXPECT_EQ(setAndRead<float>(kFloat, 2.3f), 2.5f);
    EXPECT_EQ(setAndRead<float>(kFloat, -2.2f), -2.0f);

    float nan = std::numeric_limits<float>::quiet_NaN();
    ASSERT_EQ(store->dbmsSetCurrentResolution(0, kFloat, &nan, -1), 0);
    storetest::LogCapture log;
    EXPECT_EQ(setAndRead<float>(kFloat, 2.3f), 2.3f);   // stored unrounded
    std::vector<std::string> lines = log.lines();
    char expected[128];
    // Built at run time because the text printf gives for a NaN depends on the C library.
    std::snprintf(expected, sizeof expected, ">> DBMS: Cannot round float value to resolution of %.15e\n",
                  static_cast<double>(nan));
    // An assertion, since the next line indexes the vector.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], expected);

    double inf = std::numeric_limits<double>::infinity();
    ASSERT_EQ(store->dbmsSetCurrentResolution(0, kDouble, &inf, -1), 0);
    storetest::LogCapture log2;
    EXPECT_EQ(setAndRead<double>(kDouble, 0.12345), 0.12345);
    EXPECT_TRUE(hasLine(log2.lines(), "DBMS: Cannot round double value to resolution of inf"));
}

TEST_F(AbsoluteSet, RangeWithMinimumAboveMaximumDoesNotClip)
{
    // With the bounds crossed no value could satisfy both, so neither is applied: 1000 and -1000
    // are stored as they are.
    int32_t lo = 50, hi = -50;
    ASSERT_EQ(store->dbmsSetCurrentRange(0, kLong, &lo, &hi, -1), 0);
    EXPECT_EQ(setAndRead<int32_t>(kLong, 1000), 1000);
    EXPECT_EQ(setAndRead<int32_t>(kLong, -1000), -1000);
}

TEST_F(AbsoluteSet, NegativeIntegerResolutionIsAnAssertion)
{
    int16_t value = 5;
    // Run through runInTask because the assertion ends the task that raises it. The cast selects
    // the short overload, and the value must come back untouched.
    EXPECT_EQ(storetest::runInTask([&] { store->dbmsRoundToRes(&value, int16_t(-2)); }), 1);
    EXPECT_EQ(value, 5);
}

TEST_F(AbsoluteSet, ValuesAreFittedToTheirList)
{
    struct LongCase {
        uint32_t id;
        int32_t in, out;
    } longs[] = {
        // [1, 2, 5, 10], snap list: the nearer entry, halfway to the upper one
        {kSnapList, 3, 2}, {kSnapList, 4, 5}, {kSnapList, 12, 10}, {kSnapList, 0, 1},
        {kSnapList, 7, 5}, {kSnapList, 8, 10},
        // resolutions [0, 1, 1, 5]: 7 lies between 5 and 10, resolution 5
        {kPerIntList, 7, 5}, {kPerIntList, 8, 10}, {kPerIntList, 3, 3}, {kPerIntList, 11, 10},
        // one resolution 3 for the whole list
        {kOneResList, 7, 6}, {kOneResList, 4, 3},
    };
    // The per-interval resolution is the one at the upper entry's position: 7 lies between
    // positions 2 and 3 and uses resolution 5, not 1. With a resolution the result need not be a
    // list entry, as 3 and 6 show.
    for (const LongCase& c : longs)
        EXPECT_EQ(setAndRead<int32_t>(c.id, c.in), c.out) << std::hex << c.id << std::dec << " " << c.in;

    EXPECT_EQ(setAndRead<float>(kFloatList, 3.5f), 5.0f);   // exactly halfway: the upper entry
    EXPECT_EQ(setAndRead<float>(kFloatList, 3.4f), 2.0f);
    // A descending list [10, 5, 2, 1].
    EXPECT_EQ(setAndRead<double>(kDownList, 7.0), 5.0);
    // The order of the list changes nothing in the fitting: 8 is 2 away from 10 and 3 away from 5.
    // Values beyond either end take that end's entry.
    EXPECT_EQ(setAndRead<double>(kDownList, 8.0), 10.0);
    EXPECT_EQ(setAndRead<double>(kDownList, 11.0), 10.0);
    EXPECT_EQ(setAndRead<double>(kDownList, 0.0), 1.0);
}

TEST_F(AbsoluteSet, ListFittingHonoursTheSelectedRange)
{
    // Only positions 1 to 2 (2 and 5) are allowed now.
    dbmsInOutAllDataType all;
    // The whole record is read first, so that only the range differs from what is stored.
    ASSERT_EQ(store->dbmsGetAllCurrent(0x8000, kSnapList, &all, -1, 0), 0);
    dbmsRWLongListType r = all.longListData;
    r.valueRangeStart = 1;
    r.valueRangeEnd = 2;
    // Must come before dbmsSetAll: the enable word decides which fields of the record are taken.
    store->dbmsSetValueEnable(0x8000, 0x2);
    ASSERT_EQ(store->dbmsSetAll(0x8000, kSnapList, &r, -1), 0);
    // 1 and 10 are both list entries but lie outside the selected positions, so they move to the
    // nearest allowed ones, 2 and 5.
    EXPECT_EQ(setAndRead<int32_t>(kSnapList, 1), 2);
    EXPECT_EQ(setAndRead<int32_t>(kSnapList, 10), 5);

    // A range outside the definition's list is refused and nothing is written.
    std::vector<uint8_t> before(store->workingArea, store->workingArea + store->sizeOfRamDB);
    // In turn: start after end, end past the last position 3, a negative start, and five entries
    // claimed for a list of four.
    struct Case {
        int32_t start, end, count;
    } bad[] = {{2, 1, 4}, {0, 4, 4}, {-1, 2, 4}, {0, 3, 5}};
    for (const Case& c : bad) {
        r.valueRangeStart = c.start;
        r.valueRangeEnd = c.end;
        r.numValues = c.count;
        EXPECT_EQ(store->dbmsSetAll(0x8000, kSnapList, &r, -1), 1) << c.start << ".." << c.end;
        EXPECT_EQ(store->exitStatus, -116);
    }
    // Compares the complete working area, so a partial write anywhere in it would show.
    EXPECT_EQ(std::memcmp(before.data(), store->workingArea, before.size()), 0);
}

TEST_F(AbsoluteSet, EnumeratorsMustBeInTheList)
{
    // Not in the list: refused with 256 and 133, nothing stored.
    {
        storetest::LogCapture log;
        dbmsInOutCurrValueDataType v;
        v.enumValue = kOther;
        // An unknown enumerator returns 256, unlike the 1 of the refusals above; callers should
        // test for non-zero.
        EXPECT_EQ(store->dbmsSet(0, kEnum, &v, -1), 256);
        EXPECT_EQ(store->exitStatus, 133);
        std::vector<std::string> lines = log.lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], ">> Enum 0x10004 does not exist in param list\n");
        EXPECT_EQ(lines[1], ">> enum set failure for paramId 0x24070, value 0x10004\n");
        uint32_t e = 0;
        ASSERT_EQ(store->dbmsGetCurrentValue(0, kEnum, &e, -1), 0);
        EXPECT_EQ(e, kMid);
    }
    // A disabled enumerator is stored normally; one that differs only in bits 7-13 is found.
    uint32_t high = kHigh | 0x1F80u;
    ASSERT_EQ(store->dbmsSetCurrentValue(0, kEnum, &high, -1), 0);
    EXPECT_EQ(store->exitStatus, 201);
    uint32_t e = 0;
    ASSERT_EQ(store->dbmsGetCurrentValue(0, kEnum, &e, -1), 0);
    EXPECT_EQ(e, kHigh);   // stored in the enumerator table's form

    // While a foreign set-up is recalled a disabled enumerator is refused, status unchanged.
    uint32_t low = kLow;
    // Moves the value away from HIGH, so that the refused set below would have something to
    // change.
    ASSERT_EQ(store->dbmsSetCurrentValue(0, kEnum, &low, -1), 0);
    foreignRecallInProgress = 1;
    EXPECT_EQ(store->dbmsSetCurrentValue(0, kEnum, &high, -1), 256);
    // This refusal shows only in the return value: exitStatus is 200 and not 133, as it is for an
    // unknown enumerator.
    EXPECT_EQ(store->exitStatus, 200);
    uint32_t mid = kMid;
    EXPECT_EQ(store->dbmsSetCurrentValue(0, kEnum, &mid, -1), 0);
    // The switch is global and would otherwise affect later sets and tests.
    foreignRecallInProgress = 0;
    ASSERT_EQ(store->dbmsGetCurrentValue(0, kEnum, &e, -1), 0);
    EXPECT_EQ(e, kMid);
}

TEST_F(AbsoluteSet, EnumerationListSetClipsToTheDefinedCount)
{
    dbmsInOutAllDataType r;
    ASSERT_EQ(store->dbmsGetAllCurrent(0x8000, kEnum, &r, -1, 0), 0);
    dbmsRWEnumListType list = r.enumData;
    // Two more than the definition has; the setter must correct the count in the caller's record
    // as well as in its own use.
    list.list.numValues = 5;
    list.list.enableMask.word[2] = 0x7;   // enable HIGH
    store->dbmsSetValueEnable(0x8000, 0x2);
    storetest::LogCapture log;
    ASSERT_EQ(store->dbmsSetAll(0x8000, kEnum, &list, -1), 0);
    EXPECT_EQ(list.list.numValues, 3);
    EXPECT_TRUE(hasLine(log.lines(), ">> Clipping enum list from 5 to 3 values....\n"));
    EXPECT_EQ(store->exitStatus, 201);   // the enable mask in the header changed
    ASSERT_EQ(store->dbmsGetAllCurrent(0x8000, kEnum, &r, -1, 0), 0);
    EXPECT_EQ(r.enumData.list.enableMask.word[2], 0x7u);
    ASSERT_EQ(store->dbmsGetAllCheckpoint(0x8000, kEnum, &r, -1), 0);
    // The committed mask still has only the first two enumerators enabled.
    EXPECT_EQ(r.enumData.list.enableMask.word[2], 0x3u);
}

TEST_F(AbsoluteSet, StringsAndBlocksAreCutToTheirMaximumLength)
{
    dbmsNString text;
    text.fillWith("0123456789012345678901234567890123456789");   // 40 characters
    ASSERT_EQ(store->dbmsSetCurrentValue(0, kString, &text, -1), 0);
    // The setter writes to its input, so a caller that reuses the record sees 32 and not 40.
    EXPECT_EQ(text.numChars, 32);   // the caller's length is shortened
    EXPECT_EQ(store->exitStatus, 201);
    dbmsNString back;
    ASSERT_EQ(store->dbmsGetCurrentValue(0, kString, &back, -1), 0);
    EXPECT_EQ(back.numChars, 32);
    EXPECT_EQ(std::string(back.chars), "01234567890123456789012345678901");

    uint8_t bytes[9] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    dbmsBlock block = {9, bytes};
    ASSERT_EQ(store->dbmsSetCurrentValue(0, kBlock, &block, -1), 0);
    EXPECT_EQ(block.length, 5);
    // The store copies the bytes and shortens only the length; it neither replaces nor takes over
    // the caller's pointer.
    EXPECT_EQ(block.data, bytes);   // still the caller's
    dbmsBlock got = {0, nullptr};
    ASSERT_EQ(store->dbmsGetCurrentValue(0, kBlock, &got, -1), 0);
    ASSERT_EQ(got.length, 5);
    EXPECT_EQ(std::memcmp(got.data, bytes, 5), 0);
    // A block read allocates its data, and the caller has to free it.
    std::free(got.data);

    // A shorter string stays whole.
    text.fillWith("abc");
    ASSERT_EQ(store->dbmsSetCurrentValue(0, kLongString, &text, -1), 0);
    EXPECT_EQ(text.numChars, 3);
}

TEST_F(AbsoluteSet, CoarserResolutionReroundsRangeAndValue)
{
    EXPECT_EQ(setAndRead<float>(kFloat, 3.5f), 3.5f);
    dbmsRWFloatType r = {};
    r.resolution = 4.0f;
    // Only the resolution is enabled. The zeros in the rest of the record must not be taken, or
    // the range would collapse to 0.
    store->dbmsSetValueEnable(0x8000, 0x8);
    ASSERT_EQ(store->dbmsSetAll(0x8000, kFloat, &r, -1), 0);
    EXPECT_EQ(store->exitStatus, 201);
    float lo = 0, hi = 0, value = 0;
    ASSERT_EQ(store->dbmsGetCurrentRange(0x8000, kFloat, &lo, &hi, -1), 0);
    EXPECT_EQ(lo, -8.0f);   // -10 / 4 = -2.5 rounds up to -2
    // 10 / 4 = 2.5 rounds up to 3, so the rounded range can reach beyond the old one. The value
    // follows in the same call: 3.5 / 4 = 0.875 rounds to 1, giving 4.
    EXPECT_EQ(hi, 12.0f);
    ASSERT_EQ(store->dbmsGetCurrentValue(0, kFloat, &value, -1), 0);
    EXPECT_EQ(value, 4.0f);

    // The value only moves when the new resolution moves it.
    int32_t v = 40, res = 10;
    ASSERT_EQ(store->dbmsSetCurrentValue(0, kLong, &v, -1), 0);
    ASSERT_EQ(store->dbmsSetCurrentResolution(0, kLong, &res, -1), 0);
    int32_t got = 0;
    ASSERT_EQ(store->dbmsGetCurrentValue(0, kLong, &got, -1), 0);
    // 40 is already a multiple of 10.
    EXPECT_EQ(got, 40);
}

TEST_F(AbsoluteSet, ClippingToANewMinimumDoesNotRound)
{
    int32_t v = 7;
    ASSERT_EQ(store->dbmsSetCurrentValue(0, kLong, &v, -1), 0);
    int32_t min = 9;
    // Raising the minimum above the stored 7 moves the value at once, without a separate set.
    ASSERT_EQ(store->dbmsSetCurrentMinValue(0, kLong, &min, -1), 0);
    int32_t got = 0;
    ASSERT_EQ(store->dbmsGetCurrentValue(0, kLong, &got, -1), 0);
    EXPECT_EQ(got, 9);
    ASSERT_EQ(store->dbmsGetCheckpointValue(0, kLong, &got, -1), 0);
    EXPECT_EQ(got, 5);
}

TEST_F(AbsoluteSet, SetsReachTheSetLogWhenSwitchedOn)
{
    // The test definition's names are not in the logger's tables, so the log tells
    // which parameter reached it by the line of the failed name look-up.
    const std::string reached = "string lkup for paramId hash 0x8054 failed";
    // Global switch; with it on, a set of a value and a set of a limit must both reach the logger.
    DbmsLogger = 1;
    {
        storetest::LogCapture log;
        int32_t v = 9;
        ASSERT_EQ(store->dbmsSetCurrentValue(0, kLong, &v, -1), 0);
        EXPECT_TRUE(hasLine(log.lines(), reached));
    }
    {
        storetest::LogCapture log;
        int32_t max = 60;
        ASSERT_EQ(store->dbmsSetCurrentMaxValue(0, kLong, &max, -1), 0);
        EXPECT_TRUE(hasLine(log.lines(), reached));
    }
    DbmsLogger = 0;
    storetest::LogCapture log;
    // Differs from the stored 9, so the set really changes something and the empty log is due to
    // the switch alone.
    int32_t v = 10;
    ASSERT_EQ(store->dbmsSetCurrentValue(0, kLong, &v, -1), 0);
    EXPECT_TRUE(log.lines().empty());
}
