// The waveform memory budget on the instrument's own definition: the working
// values of the settings it reads are written in an open transaction, the
// resource table and the activation states are built by each case, and every
// expected length and count is worked out here from the byte counts.
#include "mathmeas/compiler/math_resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "definition_store_fixture.h"
#include "mathmeas/compiler/math_codegen.h"
#include "mathmeas/compiler/resource_table_dump.h"

namespace {

constexpr uint32_t kWorking = 40;
// kReserved bytes come off the available memory before anything is divided, kH bytes are charged
// for each frame after the first, and kUnlimited is the answer when nothing has to be stored.
constexpr int64_t kReserved = 100000, kH = 76, kUnlimited = 1000000000;

constexpr uint32_t kHorzPreCharge = 0x001A40D0u, kHorzPostCharge = 0x001A00D0u;
constexpr uint32_t kRefRecordLength = 0x00B14054u, kRefFrames = 0x00E5C0D4u, kRefFormat = 0x00B8C070u;
constexpr uint32_t kRefPreCharge = 0x00B10050u;
constexpr uint32_t kRefPostCharge = 0x00B0C050u;
constexpr uint32_t kMathFrames = 0x00E58054u, kMathRecordLength = 0x00BF8054u;
constexpr uint32_t kMathExpr = 0x01658068u, kFftLength = 0x010880D4u;
constexpr uint32_t kFmtFP64 = 0x0074C004u, kFmtInt16 = 0x00754004u;

// Each case fills three inputs, the stored settings through work() and text(), the resource table
// through cell() and temps(), and the activation states, then asks length() or count() for the
// budget. The states follow the table's row order: 0 to 3 channels, 4 to 7 maths, 8 onwards
// references.
class MemoryBudget : public deftest::DefinitionStoreTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openDefinition());
        collectErrors();
        // The transaction has to be open before the first work(), which writes working values into
        // it.
        ASSERT_EQ(store->dbmsBegin(kAccess, &transId), 0);
        // The block keeps a bare pointer into bytes, so a case may change the cells but must not
        // resize the vector.
        block.data = bytes.data();
        for (int m = 0; m < 4; ++m) {
            work(kMathFrames, int32_t{1}, m);
            work(kMathRecordLength, int32_t{5000}, m);
            work(kFftLength, int32_t{2000}, m);
            text(m, "");
        }
        for (int k = 0; k < 4; ++k) {
            work(kRefFrames, int32_t{1}, k);
            work(kRefFormat, kFmtInt16, k);
        }
    }
    void TearDown() override
    {
        // The rollback comes before the store is closed and drops the settings the case wrote, so
        // the next case starts from the definition again.
        EXPECT_EQ(store->dbmsRollback(kAccess, transId), 0);
        closeDefinition();
    }
    // Only the address of v is handed over, without a size, so T has to be the setting's own type;
    // that is why callers spell out int32_t{1} or int16_t{100}. The default elem of -1 is for
    // settings that are not arrays.
    template <typename T>
    void work(uint32_t id, T v, int32_t elem = -1)
    {
        ASSERT_EQ(store->dbmsSetCurrentValue(kWorking, id, &v, elem), 0) << std::hex << id << " " << elem;
    }
    void text(int32_t math, const char* s)
    {
        dbmsNString v{};
        v.fillWith(s);
        ASSERT_EQ(store->dbmsSetCurrentValue(kWorking, kMathExpr, &v, math), 0);
    }
    // The table is stored row by row: the row is the resource read and the column is the math that
    // reads it, so cell(1, 0, 1) makes the first math read the second channel.
    void cell(int row, int column, uint8_t v) { bytes[row * FIRST_Column_Size + column] = v; }
    // Row 26 holds a count for each math, not a flag: the number of its temporaries.
    void temps(int math, uint8_t n) { cell(26, math, n); }
    // The budget takes 32 bits, so available must stay below 2^31 although the cases compute in
    // 64.
    int32_t length(int64_t available, int32_t frames = 1)
    {
        return calculateMaxPossibleRecordLength(static_cast<int32_t>(available), &block, states, frames);
    }
    int32_t count(int64_t available, int32_t recordLength)
    {
        return calculateMaxPossibleTrevanishcount(static_cast<int32_t>(available), &block, states, recordLength);
    }
    int32_t transId = 0;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(FIRST_Row_Size * FIRST_Column_Size, 0);
    dbmsBlock block{static_cast<int32_t>(FIRST_Row_Size * FIRST_Column_Size), nullptr};
    int16_t states[26] = {};
};

TEST_F(MemoryBudget, NothingToStoreIsUnlimited)
{
    states[8] = 1;   // a reference alone records nothing new
    EXPECT_EQ(length(48234496), kUnlimited);
    EXPECT_EQ(count(48234496, 5000), kUnlimited);
    states[12] = states[20] = 1;   // nor do measurements and the histogram
    EXPECT_EQ(length(48234496, 10), kUnlimited);
}

TEST_F(MemoryBudget, OneChannelTakesTwoBytesAPointAfterTheReserve)
{
    states[0] = 1;
    // 1100000 less the reserve leaves 1000000 bytes, at two bytes a point 500000 points. Four
    // frames pay for three headers first: (1000000 - 228) / 8 = 124971.
    EXPECT_EQ(length(1100000), 500000);
    EXPECT_EQ(length(1100000, 4), (1000000 - 3 * kH) / 8);
    // Pre- and post-charge points are taken from every frame first.
    work(kHorzPreCharge, int16_t{100});
    work(kHorzPostCharge, int16_t{20});
    EXPECT_EQ(length(1100000), 500000 - 120);
    // n frames cost n records and n - 1 headers, so one header is added to the memory before
    // dividing by record plus header: 1000076 / 2316 = 431.
    EXPECT_EQ(count(1100000, 1000), (1000000 + kH) / (1120 * 2 + kH));
    // A record of no points still stores its charges: no division by zero.
    work(kHorzPreCharge, int16_t{0});
    work(kHorzPostCharge, int16_t{0});
    EXPECT_EQ(count(1100000, 0), (1000000 + kH) / (2 + kH));
    // The record fills the memory to the last byte: 1000076 / (500000 * 2 + 76) is exactly 1.
    EXPECT_EQ(count(1100000, 500000), 1);
}

// No frames at all is one frame: the formula divides by the frame count.
TEST_F(MemoryBudget, ZeroFramesCountAsOne)
{
    states[0] = states[1] = states[4] = 1;
    cell(0, 0, 1);
    EXPECT_EQ(length(10100000, 0), length(10100000, 1));
    EXPECT_EQ(length(10100000, -3), length(10100000, 1));
    // Without this, two equal refusals such as -1 would satisfy the comparisons above.
    EXPECT_GT(length(10100000, 0), 0);
}

TEST_F(MemoryBudget, MathWithFewerFramesGivesBackWhatItLeavesUnused)
{
    states[0] = states[1] = states[4] = 1;
    cell(0, 0, 1);
    cell(1, 0, 1);
    // A point costs two bytes in each of the two channels and four in the math, so bpp is 8.
    const int64_t remaining = 10000000, bpp = 2 * 2 + 4, F = 10;
    // Nine headers for each of three sources come off first: (10000000 - 2052) / 80 = 124974
    // points.
    const int64_t first = (remaining - 9 * kH * 3) / (F * bpp);

    work(kMathFrames, int32_t{10}, 0);
    EXPECT_EQ(length(remaining + kReserved, 10), first) << "the math uses every frame";

    work(kMathFrames, int32_t{1}, 0);
    const int64_t d1 = 9 * (4 * first + kH) / (F * bpp);
    const int64_t d2 = 9 * (4 * (first + d1) + kH) / (F * bpp);
    // Keeps the numbers on the path with a second addition; at 99 points or fewer the refinement
    // would stop after the first.
    ASSERT_GT(d1, 99);
    EXPECT_EQ(length(remaining + kReserved, 10), first + d1 + d2);

    // A small memory: one addition of at most 99 points ends the refinement.
    const int64_t smallRemaining = 12000;
    // Here (12000 - 2052) / 80 = 124 points, and the nine frames the math does not use give back 9
    // * (4 * 124 + 76) / 80 = 64 more, 188 in all.
    const int64_t small = (smallRemaining - 9 * kH * 3) / (F * bpp);
    const int64_t s1 = 9 * (4 * small + kH) / (F * bpp);
    ASSERT_LE(s1, 99);
    EXPECT_EQ(length(smallRemaining + kReserved, 10), small + s1);

    // The frame count refines the same way, by frames.
    const int64_t L = 1000, header = kH * 3, perFrame = 5000 * bpp;
    const int64_t ff = (remaining + header) / (perFrame + header);
    const int64_t f1 = (ff - 1) * (4 * L + kH) / (perFrame + header);
    const int64_t f2 = (ff + f1 - 1) * (4 * L + kH) / (perFrame + header);
    ASSERT_GT(f1, 4);
    EXPECT_EQ(count(remaining + kReserved, 1000), ff + f1 + f2);
}

TEST_F(MemoryBudget, ReferencesTakeTheirStoredSizeFirst)
{
    states[0] = states[8] = 1;
    // A record without guard points, as the sizes below count it.
    work(kRefPreCharge, int16_t{0}, 0);
    work(kRefPostCharge, int16_t{0}, 0);
    work(kRefRecordLength, int32_t{10000}, 0);
    work(kRefFrames, int32_t{3}, 0);
    work(kRefFormat, kFmtFP64, 0);
    const int64_t refBytes = 10000 * 3 * 8 + 2 * kH;
    ASSERT_EQ(refBytes, 240152);
    EXPECT_EQ(length(kReserved + refBytes + 2000), 1000);
    work(kRefPreCharge, int16_t{10}, 0);
    // Guard points are stored in every frame: 10 points in 3 frames of 8 bytes take 240 bytes,
    // which costs the channel 120 points.
    EXPECT_EQ(length(kReserved + refBytes + 2000), 1000 - 3 * 10 * 8 / 2);
    work(kRefPreCharge, int16_t{0}, 0);
    // Already short after the references: that shortfall, whatever else is on.
    states[4] = 1;
    cell(0, 0, 1);
    temps(0, 200);
    EXPECT_EQ(length(kReserved + refBytes - 10), -10);
    EXPECT_EQ(count(kReserved + refBytes - 10, 5000), -10);
    // An inactive reference takes nothing.
    states[8] = 0;
    states[4] = 0;
    EXPECT_EQ(length(kReserved + 2000), 1000);
}

TEST_F(MemoryBudget, SpectralMathKeepsItsOwnTemporariesAndFftPoints)
{
    states[0] = states[4] = 1;
    cell(0, 0, 1);
    const int64_t remaining = 1000000;
    struct Case {
        const char* text;
        uint8_t temps;
        // The FFT points cost 5 * 2000 bytes in the formula below, so -5 * 2000 cancels them for a
        // case that must not pay.
        int64_t reserved;   // beside the FFT points
        int64_t bpp;
    } cases[] = {
        {"SpectralMag(CH1)", 1, 0, 2 * 2 + 4 * 2},
        {"spectralmag(avg(ch1))", 1, 0, 2 * 2 + 4 * 4},
        {"SpectralMag(CH1)", 2, 4 * 5000, 2 * 2 + 4 * 2},
        {"CH1*2", 2, -5 * 2000, 2 + 4 * 3},   // not spectral: the table's count
        {"SpectralMag(CH1)", 0, -5 * 2000, 2 + 4},   // no temporaries: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " temps " + std::to_string(c.temps));
        text(0, c.text);
        temps(0, c.temps);
        // The first case gives (1000000 - 10000) / 12 = 82500. A second temporary is kept at the
        // math's own 5000 points of four bytes, so the third case gives (1000000 - 10000 - 20000)
        // / 12 = 80833. The fourth cancels the FFT points: 1000000 / 14 = 71428.
        EXPECT_EQ(length(remaining + kReserved), (remaining - 5 * 2000 - c.reserved) / c.bpp);
        int32_t t = c.temps, channels = 1;
        int64_t left = remaining;
        // The helper lowers left in place; a negative reserved marks the cases where it must leave
        // it alone.
        memAdjustForSpectralTemps(0, t, left, channels);
        EXPECT_EQ(left, c.reserved < 0 ? remaining : remaining - 5 * 2000 - c.reserved);
    }
}

TEST_F(MemoryBudget, MathOfReferencesOnlyIsStaticAndDoesNotScale)
{
    states[0] = states[9] = states[4] = 1;
    cell(9, 0, 1);   // math 1 reads reference 2
    work(kRefPreCharge, int16_t{0}, 1);   // no guard points: 1000 points stored
    work(kRefPostCharge, int16_t{0}, 1);
    work(kRefRecordLength, int32_t{1000}, 1);
    const int64_t remaining = 1000000, refBytes = 1000 * 2;
    // The math stores the reference's 1000 points at four bytes, a fixed 4000, and only the
    // channel grows with the record: 996000 / 2 = 498000.
    EXPECT_EQ(length(remaining + kReserved + refBytes), (remaining - 4000) / 2);
    temps(0, 1);   // its temporaries still scale with the record
    EXPECT_EQ(length(remaining + kReserved + refBytes), (remaining - 4000) / (2 + 4));
    EXPECT_EQ(length(kReserved + refBytes + 3999), -1) << "no room for its own record";
    // Reading a channel as well, it is live.
    temps(0, 0);
    cell(1, 0, 1);
    // The live math now costs four bytes for every point of the record: 1000000 / 6 = 166666.
    EXPECT_EQ(length(remaining + kReserved + refBytes), remaining / (2 + 4));
}

TEST_F(MemoryBudget, StaticMathReadsNoChannelThroughAnyMath)
{
    struct Case {
        const char* what;
        std::vector<std::vector<int>> cells;   // row, column
        bool isStatic;
    } cases[] = {
        {"a reference", {{8, 0}}, true},
        {"nothing", {}, true},
        {"a channel", {{8, 0}, {2, 0}}, false},
        {"a math that reads a channel", {{5, 0}, {3, 1}}, false},
        {"a math that reads a reference", {{5, 0}, {10, 1}}, true},
        {"two maths reading each other", {{5, 0}, {4, 1}}, false},
        {"itself", {{4, 0}}, false},
        {"a loop further on", {{5, 0}, {6, 1}, {5, 2}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The block still points at the same bytes, so a channel cell left from an earlier case
        // would make a static math live.
        std::fill(bytes.begin(), bytes.end(), 0);
        for (const auto& rc : c.cells)
            cell(rc[0], rc[1], 1);
        // A fresh array for each case keeps anything the call leaves in it away from the next one.
        // A loop among the maths has to end the search and count as not static.
        bool visiting[4] = {};
        EXPECT_EQ(isThisMathStatic(0, visiting, false, &block), c.isStatic);
    }
}

TEST_F(MemoryBudget, SetMaximumRefusesWithoutMemoryAndMarksAShorterRecord)
{
    states[0] = 1;
    // 7 is a value the function does not write: it tells an untouched flag from one set to 0, and
    // flag[1] shows that the neighbouring math's flag is left alone.
    uint8_t flag[2] = {7, 7};
    dbmsBlock out{2, flag};
    int32_t maximum = -1;
    EXPECT_EQ(setMaxPossibleRecordLength(1100000, &block, states, 400000, &maximum, &out), 0);
    EXPECT_EQ(maximum, 500000);
    EXPECT_EQ(flag[0], 7) << "the current record still fits";
    EXPECT_EQ(setMaxPossibleRecordLength(1100000, &block, states, 500001, &maximum, &out), 0);
    EXPECT_EQ(flag[0], 0);
    EXPECT_EQ(flag[1], 7);
    EXPECT_TRUE(errors.empty());

    // An arbitrary value that must survive the refusal: one byte less than the reserve returns 1
    // and leaves the output as it was.
    maximum = 1234;
    EXPECT_EQ(setMaxPossibleRecordLength(kReserved - 1, &block, states, 5000, &maximum, &out), 1);
    EXPECT_EQ(maximum, 1234);
    reporter->distributeErrors(kAccess);
    EXPECT_EQ(errors, std::set<uint32_t>{100});

    // The frames and the temporaries of the full form.
    states[4] = 1;
    cell(0, 0, 1);
    temps(0, 3);
    // The last argument leaves the temporaries out when true, 1000000 / 6 = 166666, and counts
    // them when false: four more bytes for each of the three, 1000000 / 18 = 55555. No flag block
    // is passed here.
    EXPECT_EQ(xBool_setMaxPossibleRecordLength(1100000, &block, states, 0, &maximum, nullptr, 1, true), 0);
    EXPECT_EQ(maximum, 1000000 / (2 + 4));
    EXPECT_EQ(xBool_setMaxPossibleRecordLength(1100000, &block, states, 0, &maximum, nullptr, 1, false), 0);
    EXPECT_EQ(maximum, 1000000 / (2 + 16));
}

}  // namespace
