#include <gtest/gtest.h>

#include <vector>

#include "constraints/math/tests/math_fixture.h"

namespace mathtest {
namespace {

constexpr uint32_t kFormat = 0x00124070, kHistogramState = 0x00AA4070;
constexpr uint32_t kCounters = 0x00BE806C;
constexpr uint32_t kLastWfm = 0x00E88070, kLastChan = 0x00E78070, kLastMath = 0x00E80070;
constexpr uint32_t kLastLive = 0x00E7C070;
constexpr uint32_t kCh1 = 0x00448004, kCh3 = 0x00450004, kMath2 = 0x00488004;

using WfmStates = MathDefinition;
using WfmSelection = MathDefinition;

TEST_F(WfmStates, XyPairsChannelsAndMathReturnsToYt)
{
    ASSERT_EQ(transaction({set(kWfmState, kOff, 0)}), 0);
    ASSERT_EQ(transaction({set(kFormat, kXy)}), 0);
    ASSERT_EQ(transaction({set(kWfmState, kOn, 0)}), 0);
    EXPECT_EQ(value<uint32_t>(kWfmState, 1), kOn);
    EXPECT_EQ(value<int16_t>(kActivation, 1), 1);
    EXPECT_EQ(value<uint32_t>(kWfmState, 2), kOff);

    ASSERT_EQ(transaction({text(kExprMath, "CH3", 1)}), 0);
    ASSERT_EQ(transaction({set(kWfmState, kOn, 5)}), 0);
    EXPECT_EQ(value<uint32_t>(kFormat), kYt);
    EXPECT_EQ(value<int16_t>(kActivation, 5), 1);
    EXPECT_EQ(value<int16_t>(kActivation, 2), 1);   // read by math 2
}

TEST_F(WfmStates, XyzMovesChannelsOneToThreeTogetherAndNeedsChannelFourFree)
{
    ASSERT_EQ(transaction({set(kFormat, kXyz)}), 0);
    ASSERT_EQ(transaction({set(kWfmState, kOn, 1)}), 0);
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ(value<uint32_t>(kWfmState, ch), kOn) << ch;
    ASSERT_EQ(transaction({set(kWfmState, kOff, 1)}), 0);
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ(value<uint32_t>(kWfmState, ch), kOff) << ch;

    // Channel 4 read by a math that is on: XYZ is refused.
    ASSERT_EQ(transaction({set(kFormat, kYt)}), 0);
    ASSERT_EQ(transaction({text(kExprMath, "CH4*2", 0), set(kWfmState, kOn, 4)}), 0);
    ASSERT_EQ(value<int16_t>(kActivation, 3), 1);
    EXPECT_EQ(transaction({set(kFormat, kXyz)}), 1);
    EXPECT_EQ(errors, std::set<uint32_t>{36});
    EXPECT_EQ(value<uint32_t>(kFormat), kYt);

    // Channel 4 on and read by nothing else: it is switched off.
    ASSERT_EQ(transaction({set(kWfmState, kOff, 4), set(kWfmState, kOn, 3)}), 0);
    ASSERT_EQ(transaction({set(kFormat, kXyz)}), 0);
    EXPECT_EQ(value<uint32_t>(kWfmState, 3), kOff);
    EXPECT_EQ(value<int16_t>(kActivation, 3), 0);
}

TEST_F(WfmStates, HistogramOnOutsideYtReturnsToYtWithAWarning)
{
    ASSERT_EQ(transaction({set(kHistogramState, kOn)}), 0);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(value<int16_t>(kActivation, 20), 1);
    ASSERT_EQ(transaction({set(kHistogramState, kOff)}), 0);

    ASSERT_EQ(transaction({set(kFormat, kXy)}), 0);
    EXPECT_EQ(transaction({set(kHistogramState, kOn)}), 0x100);
    EXPECT_EQ(errors, std::set<uint32_t>{40});
    EXPECT_EQ(value<uint32_t>(kFormat), kYt);
    EXPECT_EQ(value<uint32_t>(kHistogramState), kOn);
}

TEST_F(WfmStates, CountsThatLostTrackAreRewritten)
{
    ASSERT_EQ(transaction({text(kExprMath, "CH1+CH2", 0), set(kWfmState, kOn, 4)}), 0);
    std::vector<uint8_t> wrong(26, 7);
    ASSERT_EQ(transaction({set(kCounters, dbmsBlock{26, wrong.data()})}), 0);
    dbmsBlock b{0, nullptr};
    ASSERT_EQ(store->dbmsGetCurrentValue(36, kCounters, &b, -1), 0);
    ASSERT_EQ(b.length, 26);
    const std::vector<uint8_t> counts(b.data, b.data + b.length);
    std::free(b.data);
    std::vector<uint8_t> expected(26, 0);
    expected[0] = 2;   // channel 1: its own state and math 1
    expected[1] = 1;   // channel 2: math 1
    expected[4] = 1;   // math 1: its own state
    EXPECT_EQ(counts, expected);
}

TEST_F(WfmSelection, SelectingAWaveformThatIsOffIsRefused)
{
    EXPECT_EQ(transaction({set(kLastWfm, kCh3)}), 1);
    EXPECT_EQ(value<uint32_t>(kLastWfm), kCh1);

    ASSERT_EQ(transaction({set(kWfmState, kOn, 2)}), 0);   // turned on: selected
    EXPECT_EQ(value<uint32_t>(kLastWfm), kCh3);
    EXPECT_EQ(value<uint32_t>(kLastChan), kCh3);
    EXPECT_EQ(value<uint32_t>(kLastLive), kCh3);

    ASSERT_EQ(transaction({set(kLastWfm, kCh1)}), 0);
    EXPECT_EQ(value<uint32_t>(kLastChan), kCh1);

    ASSERT_EQ(transaction({text(kExprMath, "CH1", 1), set(kWfmState, kOn, 5)}), 0);
    EXPECT_EQ(value<uint32_t>(kLastMath), kMath2);
    EXPECT_EQ(value<uint32_t>(kLastLive), kMath2);
    EXPECT_EQ(value<uint32_t>(kLastChan), kCh1);   // no channel was turned on
}

}  // namespace
}  // namespace mathtest
