// The display's services to the settings side: the source-dependent attributes
// picked by the source's kind and number.
#include <gtest/gtest.h>

#include <tuple>

#include "constraints/conversions/wfm_enum.h"
#include "display/cursor_constraint_lib.h"
#include "mapper_test_support.h"

namespace {

// Arrays whose every entry tells where it came from.
const float chScale[4] = {1.5f, 2.5f, 3.5f, 4.5f};
const float chPosition[4] = {-1.25f, -2.25f, -3.25f, -4.25f};
const float chOffset[4] = {0.125f, 0.25f, 0.375f, 0.5f};
// Double entries name themselves: the whole part gives the array and the tenth the source's
// number, so 20.3 can only be the third math position.
const double mathScale[4] = {10.1, 10.2, 10.3, 10.4};
const double mathPosition[4] = {20.1, 20.2, 20.3, 20.4};
const double mathOffset[4] = {30.1, 30.2, 30.3, 30.4};
const double refScale[4] = {40.1, 40.2, 40.3, 40.4};
const double refPosition[4] = {50.1, 50.2, 50.3, 50.4};
const double refOffset[4] = {60.1, 60.2, 60.3, 60.4};
// Indexed over all the waveforms: channels at 0 to 3, math at 4 to 7, references at 8 to 11. Each
// value equals its own index, so math 3 must give 4 + 2 = 6.
const double perWfmValue[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
const int32_t perWfmWord[12] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111};
const int32_t perWfmWord2[12] = {200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211};

const double refPositions[4] = {10.0, 20.0, 30.0, 40.0};
const double refOffsets[4] = {-1e-3, -2e-3, -3e-3, -4e-3};
const int32_t mathLengths[4] = {500, 1000, 2000, 5000};
const int32_t refLengths[4] = {10000, 20000, 50000, 100000};
const double mathIntervals[4] = {1e-9, 2e-9, 4e-9, 8e-9};
const double refIntervals[4] = {1e-6, 2e-6, 4e-6, 8e-6};

}  // namespace

// One source of each kind, each with a different number, so that a mix-up of kind or of index
// shows in at least one output.
TEST(DsySrcAttributes, TheVerticalAttributesComeFromTheSourcesKindAndNumber)
{
    struct Row {
        uint32_t source;
        double scale, position, offset, value;
        int32_t word;
    } rows[] = {
        {WFMch2, 2.5, -2.25, 0.25, 1, 101},   // widened from the float arrays
        {WFMmath3, 10.3, 20.3, 30.3, 6, 106},
        {WFMref4, 40.4, 50.4, 60.4, 11, 111},
    };
    for (const Row& row : rows) {
        // Zeroed afresh for each row, so a result left from the previous source cannot pass. No
        // row expects 0, the entry of channel 1, since that would look like an output never
        // written.
        double scale = 0, position = 0, offset = 0, value = 0;
        int32_t word = 0;
        setVertSrcDependentAttributes(&scale, &position, &offset, &value, &word, chScale, mathScale, refScale,
                                      chPosition, mathPosition, refPosition, chOffset, mathOffset, refOffset,
                                      perWfmValue, perWfmWord, row.source);
        // The comparison is exact. The channel floats expected here (2.5, -2.25, 0.25) are binary
        // fractions, so widening them to double loses nothing.
        EXPECT_EQ(std::make_tuple(scale, position, offset, value, word),
                  std::make_tuple(row.scale, row.position, row.offset, row.value, row.word))
            << std::hex << row.source;
    }
    // Without the optional outputs their arrays are not read.
    double scale = 0, position = 0, offset = 0;
    // The last two arrays are null as well as their outputs, so reading either one would fault
    // here.
    setVertSrcDependentAttributes(&scale, &position, &offset, nullptr, nullptr, chScale, mathScale, refScale,
                                  chPosition, mathPosition, refPosition, chOffset, mathOffset, refOffset, nullptr,
                                  nullptr, WFMch1);
    EXPECT_EQ(scale, 1.5);
}

// Channels take the common position, offset and span. Math shares position and offset, but its
// span is record length times sample interval: 1000 * 2e-9 for math 2. A reference has its own
// offset and span, and its position is shifted: 30 + 25 - 50 = 5 for reference 3.
TEST(DsySrcAttributes, TheHorizontalAttributesComeFromTheSourcesKindAndNumber)
{
    struct Row {
        uint32_t source;
        double position, offset, span;
        int32_t word1, word2;
    } rows[] = {
        {WFMch4, 50.0, -2e-6, 1e-5, 103, 203},
        {WFMmath2, 50.0, -2e-6, 1000 * 2e-9, 105, 205},
        {WFMref3, 30.0 + 25.0 - 50.0, -3e-3, 50000 * 4e-6, 110, 210},
    };
    for (const Row& row : rows) {
        double position = 0, offset = 0, span = 0;
        int32_t word1 = 0, word2 = 0;
        setHorizSrcDependentAttributes(&position, &offset, &span, &word1, &word2, 50.0, refPositions, -2e-6, 25.0,
                                       refOffsets, 1e-5, mathLengths, refLengths, mathIntervals, refIntervals,
                                       perWfmWord, perWfmWord2, row.source);
        EXPECT_EQ(std::make_tuple(position, offset, span, word1, word2),
                  std::make_tuple(row.position, row.offset, row.span, row.word1, row.word2))
            << std::hex << row.source;
    }
}

// An identifier outside the channels, math and references must end in an assertion rather than
// index the arrays. Each function is given a different one, with the optional outputs left null.
TEST(DsySrcAttributes, ASourceThatIsNoWaveformStopsTheCaller)
{
    EXPECT_TRUE(maptest::assertsWith("0 <= scan", [] {
        double scale = 0, position = 0, offset = 0;
        setVertSrcDependentAttributes(&scale, &position, &offset, nullptr, nullptr, chScale, mathScale, refScale,
                                      chPosition, mathPosition, refPosition, chOffset, mathOffset, refOffset,
                                      nullptr, nullptr, WFMnone);
    }));
    EXPECT_TRUE(maptest::assertsWith("Assertion failed", [] {
        double position = 0, offset = 0, span = 0;
        setHorizSrcDependentAttributes(&position, &offset, &span, nullptr, nullptr, 50.0, refPositions, 0.0, 0.0,
                                       refOffsets, 1.0, mathLengths, refLengths, mathIntervals, refIntervals,
                                       nullptr, nullptr, MEAShistogram);
    }));
}
