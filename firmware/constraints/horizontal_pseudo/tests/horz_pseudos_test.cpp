// The horizontal pseudo parameters: lists in user units, sets that raise the
// time-base requests only for a real change, knob steps of the delayed position,
// and the nearest-entry rules of the spectral-style controls.
#include <gtest/gtest.h>

#include <cstring>

#include "constraints/horizontal_pseudo/horz_pseudos.h"
#include "constraints/pseudo_set_relative.h"
#include "paramdb/pseudo_func_manager.h"
#include "platform/dbg_hdpd.h"
#include "timebase_fixture.h"

namespace {

using namespace tbtest;

// Store ids of the delayed trigger position as the time base keeps it and of its user-unit pseudo
// parameter: the step test writes through the second and measures the effect on the first.
constexpr uint32_t kMainDTPos = 0x009D0060, kDTrigPosition = 0x009D4060;
constexpr uint32_t kMaxLength = 0x00AA8054, kMultiplier = 0x009F4060;

// Packs a node block, 16 bits to a field: options from bit 48, channel combination from bit 32,
// row from bit 16, node from bit 0. Row 20 with node 4 gives 0x00140004 in the low half. Nothing
// is masked, so each argument must stay below 65536 or it spills into the field above it.
int64_t block(uint32_t options, uint32_t chanComb, uint32_t row, uint32_t node)
{
    // The fields are widened to 64 bits before the shift, because shifting a 32-bit value by 32 or
    // 48 is undefined.
    return static_cast<int64_t>((uint64_t{options} << 48) | (uint64_t{chanComb} << 32) | (uint64_t{row} << 16) |
                                uint64_t{node});
}

class HorzPseudos : public TimeBase {
protected:
    void SetUp() override
    {
        TimeBase::SetUp();
        // Both request flags are globals that outlive a test. They are cleared after the base
        // set-up, so that a 1 seen later was raised by the test's own calls.
        rlTrigger = tdTrigger = 0;
    }
};

}  // namespace

TEST_F(HorzPseudos, WritingTheStoredRecordLengthRaisesNoRequest)
{
    // The two values start equal, so the first call is a write without a change; only the later
    // 10000 differs from what is stored.
    int32_t stored = 5000, written = 5000;
    int64_t node = value<int64_t>(kNodeBlock);
    void* args[] = {&stored, &written, &node};
    ASSERT_EQ(horzCmdrMainRecLenSetPseudo(3, args), 0);
    EXPECT_EQ(rlTrigger, 0);
    written = 10000;
    ASSERT_EQ(horzCmdrMainRecLenSetPseudo(3, args), 0);
    EXPECT_EQ(stored, 10000);
    EXPECT_EQ(rlTrigger, 1);

    // Through the store: the time base takes the request and selects a node for it.
    rlTrigger = 0;
    // The length the time base holds now is written back first, which must leave it alone. For
    // 50000 the test asks only that the length moves, since the time base picks a node for the
    // request and may settle on another length.
    const int32_t before = value<int32_t>(kRLen);
    ASSERT_EQ(transaction(0x009DC0F4u, before), 0);
    EXPECT_EQ(value<int32_t>(kRLen), before);
    ASSERT_EQ(transaction(0x009DC0F4u, int32_t{50000}), 0);
    EXPECT_NE(value<int32_t>(kRLen), before);
    EXPECT_EQ(rlTrigger, 0) << "consumed by the time base";
}

TEST_F(HorzPseudos, TimePerDivisionReadsInUserUnitsWithTheWholeList)
{
    // A reading is the stored seconds times the multiplier: 1e-6 * 1000 = 0.001 ms. The list is
    // scaled the same way, so its ends, 2e-7 and 40000 ms, stand for 2e-10 s and 40 s.
    double tdiv = 1e-6, multiplier = 1000.0, valueOut = 0.0;
    dbmsDoubleList list{}, companion{};
    char units[DBMS_UNITS_LEN + 1];
    dbmsNString unitsIn{};
    unitsIn.fillWith("ms");
    void* args[] = {&valueOut, &list, &companion, units, &tdiv, &unitsIn, &multiplier};
    ASSERT_EQ(horzCmdrMainTPDGetPseudo(7, args), 0);
    EXPECT_DOUBLE_EQ(valueOut, 0.001);
    ASSERT_EQ(list.numValues, 37);
    EXPECT_EQ(list.valueRangeStart, 0);
    EXPECT_EQ(list.valueRangeEnd, 36);
    EXPECT_DOUBLE_EQ(list.values[0], 2e-7);
    EXPECT_DOUBLE_EQ(list.values[36], 40000.0);
    EXPECT_EQ(companion.numValues, 37);
    // The companion list is as long as the value list, and both its end entries must be -1.
    EXPECT_EQ(companion.values[0], -1.0);
    EXPECT_EQ(companion.values[36], -1.0);
    EXPECT_STREQ(units, "ms");

    // The set divides by the multiplier: 0.002 / 1000 = 2e-6 s. That differs from the 1e-6 held
    // before, so the request is raised.
    double written = 0.002;
    void* setArgs[] = {&tdiv, &written, &multiplier};
    ASSERT_EQ(horzCmdrMainTPDSetPseudo(3, setArgs), 0);
    EXPECT_DOUBLE_EQ(tdiv, 2e-6);
    EXPECT_EQ(tdTrigger, 1);
}

TEST_F(HorzPseudos, DelayedPositionStepsATenthOrAHundredthOfADivision)
{
    // The step scales with time per division, so that is fixed first. At 1 ms a tenth is 1e-4 and
    // a hundredth 1e-5, and the two steps of each case move the position by 2e-4 and 2e-5.
    ASSERT_EQ(transaction(kTDiv, 1e-3), 0);
    ASSERT_EQ(value<double>(kTDiv), 1e-3);
    struct Case {
        DbmsSetCmdType kind;
        double moved;
    } cases[] = {{setRelative, 2e-4}, {setRelativeFine, 2e-5}};
    for (const Case& c : cases) {
        // Read again for each case, because the fine step starts from where the coarse one ended.
        const double before = value<double>(kMainDTPos);
        ASSERT_EQ(transaction({step(kDTrigPosition, 2, c.kind)}), 0);
        EXPECT_NEAR(value<double>(kMainDTPos) - before, c.moved, 1e-12) << c.kind;
    }

    // A kind the function does not step fails the write; "tmgr" goes on.
    double stored = 1.0, written = 0.0, multiplier = 1.0, offset = 0.0, unused = 0.0;
    void* args[] = {&stored, &written, &multiplier, &offset, &unused};
    // The set function learns the kind of write from this global and not from its arguments. It
    // must be back at directSet before the plain write below, which would otherwise be refused as
    // well.
    DBMS_PSEUDO_SETREL_IN_PROGRESS = setListIndex;
    EXPECT_EQ(horzCmdrMainTrigDPosSetPseudo(5, args), 1);
    DBMS_PSEUDO_SETREL_IN_PROGRESS = directSet;
    EXPECT_EQ(stored, 1.0);
    written = 3.0;
    multiplier = 2.0;
    offset = 1.0;
    EXPECT_EQ(horzCmdrMainTrigDPosSetPseudo(5, args), 0);
    EXPECT_EQ(stored, 1.0) << "(3 - 1) / 2";
}

TEST_F(HorzPseudos, SpectralDurationHalfwayTakesTheLongerAndResolutionHalfwayTheFiner)
{
    int64_t node = block(HC_OPT_FULL_RT, 0, 20, 4);
    int32_t maxLength = 4000000;
    uint32_t zvh = kOff;
    double multiplier = 1.0;
    dbmsNString unitsIn{};
    unitsIn.fillWith("s");
    char units[DBMS_UNITS_LEN + 1];

    double duration = 0.0;
    dbmsDoubleList durations{}, companion{};
    void* durGet[] = {&duration, &durations, &companion, units, &multiplier, &unitsIn, &node, &maxLength, &zvh};
    ASSERT_EQ(horzCmdrMainSpecDurGetPsd(9, durGet), 0);
    // The selectable part of the list may begin above entry 0, so the pair is taken relative to
    // its start. The assertion that follows keeps the second of the pair, first + 2, within the
    // range.
    const int32_t first = durations.valueRangeStart;
    ASSERT_LT(first + 1, durations.valueRangeEnd);
    const double lower = durations.values[first + 1], upper = durations.values[first + 2];
    ASSERT_LT(lower, upper);
    int32_t length = 0;
    double tdiv = 0.0;
    // An exact tie between two neighbouring entries, which only the rounding rule can decide.
    double written = (lower + upper) / 2;
    void* durSet[] = {&length, &tdiv, &written, &multiplier, &node, &maxLength, &zvh};
    ASSERT_EQ(horzCmdrMainSpecDurSetPsd(7, durSet), 0);
    // Only the failure message uses this index. Comparing doubles with == works here because upper
    // was copied from the same list.
    double chosen = 0.0;
    for (int32_t i = 0; i < durations.numValues; ++i)
        if (durations.values[i] == upper)
            chosen = i;
    // The set delivers a time per division, and the duration spans ten of them. The tolerance is
    // relative because the size of a duration depends on the node block.
    EXPECT_NEAR(tdiv * 10, upper, upper * 1e-9) << "the longer of the two, node " << chosen;
    EXPECT_EQ(rlTrigger, 1);
    EXPECT_EQ(tdTrigger, 1);
    // A quarter of the way up is no tie: for entries 1 and 2 this writes 1.25, which must fall
    // back to 1.
    written = lower + (upper - lower) / 4;
    ASSERT_EQ(horzCmdrMainSpecDurSetPsd(7, durSet), 0);
    EXPECT_NEAR(tdiv * 10, lower, lower * 1e-9) << "nearer the shorter";

    double resolution = 0.0;
    dbmsDoubleList resolutions{}, resCompanion{};
    void* resGet[] = {&resolution, &resolutions, &resCompanion, units, &multiplier, &unitsIn, &node, &maxLength, &zvh};
    ASSERT_EQ(horzCmdrMainSpecResGetPsd(9, resGet), 0);
    // Three entries are the least for which k below is not negative.
    ASSERT_GE(resolutions.numValues, 3);
    EXPECT_EQ(resolutions.valueRangeStart, 0);
    EXPECT_EQ(resolutions.valueRangeEnd, resolutions.numValues - 1);
    EXPECT_LT(resolutions.values[0], resolutions.values[resolutions.numValues - 1]) << "finest first";
    // Entries k and k+1 of the list are nodes n and n-1 (the list runs from the last node down).
    const int32_t k = resolutions.numValues - 3;
    const double finer = resolutions.values[k], coarser = resolutions.values[k + 1];
    int32_t resLength = 0;
    // For entries 1 and 2 the first write is 1.5, the tie, and the second 2 - 0.25 = 1.75, which
    // is plainly nearer the coarser one.
    double resWritten = (finer + coarser) / 2;
    void* resSet[] = {&resLength, &resWritten, &multiplier, &node, &maxLength, &zvh};
    ASSERT_EQ(horzCmdrMainSpecResSetPsd(6, resSet), 0);
    // Kept aside because the next call overwrites resLength. The set returns a record length and
    // no resolution, so the two choices are told apart by length.
    const int32_t finerLength = resLength;
    resWritten = coarser - (coarser - finer) / 4;
    ASSERT_EQ(horzCmdrMainSpecResSetPsd(6, resSet), 0);
    EXPECT_LT(resLength, finerLength) << "halfway takes the finer (the longer record)";
}

TEST_F(HorzPseudos, SampleRateListRunsUpToTheFastestOfferedRow)
{
    int64_t node = block(HC_OPT_FULL_RT, 0, 20, 4);
    uint32_t zvh = kOff;
    double scale = 1.0, rate = 0.0;
    dbmsDoubleList rates{}, companion{};
    char units[DBMS_UNITS_LEN + 1];
    dbmsNString unitsIn{};
    unitsIn.fillWith("S/s");
    void* get[] = {&rate, &rates, &companion, units, &scale, &unitsIn, &node, &zvh};
    ASSERT_EQ(horzCmdrMainSpecSmplRtGetPsd(8, get), 0);
    // The rate is the inverse of the sample interval: 1 / 4e-7 s = 2.5e6 S/s.
    EXPECT_NEAR(rate, 2.5e6, 1.0) << "row 20, node 4: 4e-7 s";
    // Makes sure that the entry used below, 36 - 20 = 16, exists.
    ASSERT_GT(rates.numValues, 17);
    for (int32_t i = 1; i < rates.numValues; ++i)
        EXPECT_GT(rates.values[i], rates.values[i - 1]);

    // Writing a listed rate selects its row back.
    double tdiv = 0.0, written = rates.values[36 - 20];
    void* set[] = {&tdiv, &written, &scale, &node, &zvh};
    ASSERT_EQ(horzCmdrMainSpecSmplRtSetPsd(5, set), 0);
    EXPECT_DOUBLE_EQ(tdiv, horzTDiv(20));
    EXPECT_EQ(tdTrigger, 1);
}
