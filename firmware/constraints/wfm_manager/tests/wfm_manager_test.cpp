#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "constraints/math/tests/math_fixture.h"

namespace mathtest {
namespace {

constexpr uint32_t kFormat = 0x00124070, kHistogramState = 0x00AA4070;
constexpr uint32_t kCounters = 0x00BE806C;
constexpr uint32_t kLastWfm = 0x00E88070, kLastChan = 0x00E78070, kLastMath = 0x00E80070;
constexpr uint32_t kLastLive = 0x00E7C070;
constexpr uint32_t kCh1 = 0x00448004, kCh3 = 0x00450004, kMath2 = 0x00488004;
constexpr uint32_t kMeasType = 0x00778270, kMeasSource1 = 0x0042C070, kMeasDisplay = 0x00998070;
constexpr uint32_t kMeasAmplitude = 0x001D8084;
constexpr uint32_t kWorkingArea = 40;
constexpr uint32_t kFactoryInit = 0x004FC070, kStart = 0x002B4004;

using WfmStates = MathDefinition;
using WfmSelection = MathDefinition;

// The lists a waveform is picked from as a source: histogram_source,
// mask_copySource, measMgr_UIsource1 and measMgr_UIsource2 of slots 1-8.
class WfmSourceLists : public MathDefinition {
protected:
    static constexpr uint32_t kWaveformIds[12] = {0x00448004, 0x0044C004, 0x00450004, 0x00454004,
                                                  0x00484004, 0x00488004, 0x0048C004, 0x006AC004,
                                                  0x004A0004, 0x004A4004, 0x004A8004, 0x004AC004};
    struct List {
        uint32_t id;
        int32_t elem;
    };
    static std::vector<List> lists()
    {
        std::vector<List> out = {{0x00AA00F0, -1}, {0x0176C0F0, -1}};
        for (int slot = 1; slot <= 8; ++slot) {
            out.push_back({0x01E54070, slot});
            out.push_back({0x01E58070, slot});
        }
        return out;
    }
    static bool bit(const dbmsEnumMaskType& mask, int position)
    {
        return (mask.word[2 - position / 64] >> (position % 64) & 1) != 0;
    }
    // The waveforms (0-11) a list lets the user pick: enable and gray bit set.
    std::set<int> offered(const List& l)
    {
        dbmsRWEnumListType r{};
        EXPECT_EQ(store->dbmsGetAll(36, l.id, &r, l.elem, 0), 0) << std::hex << l.id;
        std::set<int> out;
        for (int i = 0; i < r.list.numValues; ++i) {
            for (int w = 0; w < 12; ++w) {
                if (r.list.values[i] == kWaveformIds[w] && bit(r.list.enableMask, i) && bit(r.list.grayMask, i))
                    out.insert(w);
            }
        }
        return out;
    }
    void expectOffered(const std::set<int>& on, const char* when)
    {
        for (const List& l : lists())
            EXPECT_EQ(offered(l), on) << when << ": list " << std::hex << l.id << std::dec << "[" << l.elem << "]";
    }
};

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

// A recall re-evaluates every state. An XY set-up whose channels 3 and 4 are off
// while channel 3 is measured (one the rules of a user's switch-off never let
// through, written here straight into the store as a set-up file can hold it) is
// taken as it is, not refused.
TEST_F(WfmStates, ARecallTakesTheRecalledStatesAsTheyAre)
{
    ASSERT_EQ(transaction({set(kMeasSource1, kCh3, 1), set(kMeasType, kMeasAmplitude, 1),
                           set(kMeasDisplay, kOn, 1)}),
              0);
    ASSERT_EQ(transaction({set(kFormat, kXy)}), 0);
    for (int w = 2; w < 4; ++w)
        ASSERT_EQ(store->dbmsSetCurrentValue(kWorkingArea, kWfmState, &kOff, w), 0);

    EXPECT_EQ(run(1, {}), 0);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(value<uint32_t>(kFormat), kXy);
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(value<uint32_t>(kWfmState, w), w < 2 ? kOn : kOff) << w;
    EXPECT_EQ(value<int16_t>(kActivation, 2), 1);   // still measured

    // The user's switch-off of a measured channel is still refused.
    ASSERT_EQ(transaction({set(kWfmState, kOn, 2)}), 0);
    EXPECT_EQ(transaction({set(kWfmState, kOff, 2)}), 1);
    EXPECT_EQ(errors, std::set<uint32_t>{34});
}

// A measurement saved on, switched off and recalled holds what it reads: its own
// row and its source (channel 3, which is off). Switching every measurement off (XY) then releases exactly
// that. A recall that follows another (its second pass counts from the first's
// values) and the factory set-up leave the counts of what they recalled.
TEST_F(WfmStates, ARecalledMeasurementHoldsWhatItReadsAndItsSwitchOffReleasesIt)
{
    constexpr uint32_t kSetupSave = 0x00504070, kSetupRecall = 0x00500070, kAllMeasDisplay = 0x01174070;
    constexpr uint32_t kSetup4 = 0x00290004, kSetup5 = 0x00294004, kMeasFrequency = 0x00214084;
    constexpr uint32_t kGpibOn = 0x00D14004;
    constexpr int kMeas2Row = 13;
    const auto counts = [this] {
        dbmsBlock b{0, nullptr};
        EXPECT_EQ(store->dbmsGetCurrentValue(36, kCounters, &b, -1), 0);
        std::vector<uint8_t> out(26, 0);
        if (b.data != nullptr)
            std::copy(b.data, b.data + std::min<int32_t>(b.length, 26), out.begin());
        std::free(b.data);
        return out;
    };
    std::vector<uint8_t> channel1Only(26, 0);
    channel1Only[0] = 1;
    std::vector<uint8_t> measured = channel1Only;
    measured[2] = 1;   // channel 3, off, read by measurement 2
    measured[kMeas2Row] = 1;
    // As :MEASUrement:MEAS2:STATE sets it.
    const auto measurement2 = [&](uint32_t state) {
        std::vector<Set> sets;
        if (state == kOn)
            sets.push_back(set(kAllMeasDisplay, kGpibOn));
        sets.push_back(set(kMeasDisplay, state, 2));
        return transaction(std::move(sets));
    };

    ASSERT_EQ(transaction({set(kSetupSave, kSetup4)}), 0);   // the factory set-up
    ASSERT_EQ(transaction({set(kMeasType, kMeasFrequency, 2), set(kMeasSource1, kCh3, 2)}), 0);
    ASSERT_EQ(measurement2(kOn), 0);
    ASSERT_EQ(counts(), measured);
    ASSERT_EQ(transaction({set(kSetupSave, kSetup5)}), 0);
    ASSERT_EQ(measurement2(kOff), 0);
    ASSERT_EQ(counts(), channel1Only);

    EXPECT_EQ(transaction({set(kSetupRecall, kSetup5)}), 0x1000);
    EXPECT_EQ(value<uint32_t>(kMeasDisplay, 2), kOn);
    EXPECT_EQ(value<int16_t>(kActivation, kMeas2Row), 1);
    EXPECT_EQ(counts(), measured);

    EXPECT_EQ(transaction({set(kFormat, kXy)}), 0);
    EXPECT_EQ(value<uint32_t>(kMeasDisplay, 2), kOff);
    EXPECT_EQ(value<int16_t>(kActivation, kMeas2Row), 0);
    // XY shows both pairs (channel 3 was in use) and nothing else holds them.
    const std::vector<uint8_t> pairs = {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(counts(), pairs);
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(value<uint32_t>(kWfmState, ch), kOn) << ch;

    // From the measured set-up to the factory one and back.
    EXPECT_EQ(transaction({set(kSetupRecall, kSetup5)}), 0x1000);
    EXPECT_EQ(transaction({set(kSetupRecall, kSetup4)}), 0x1000);
    EXPECT_EQ(value<uint32_t>(kMeasDisplay, 2), kOff);
    EXPECT_EQ(value<uint32_t>(kFormat), kYt);
    EXPECT_EQ(counts(), channel1Only);
    EXPECT_EQ(transaction({set(kSetupRecall, kSetup5)}), 0x1000);
    EXPECT_EQ(counts(), measured);
    EXPECT_EQ(measurement2(kOff), 0);
    EXPECT_EQ(counts(), channel1Only);

    // A set-up with channel 1 off: the recall's second pass takes it off from the
    // factory set-up's values of the first.
    ASSERT_EQ(transaction({set(kSetupRecall, kSetup4)}), 0x1000);
    ASSERT_EQ(transaction({set(kWfmState, kOn, 1)}), 0);
    ASSERT_EQ(transaction({set(kWfmState, kOff, 0)}), 0);
    ASSERT_EQ(transaction({set(kSetupSave, kSetup5)}), 0);
    EXPECT_EQ(transaction({set(kSetupRecall, kSetup4)}), 0x1000);
    EXPECT_EQ(counts(), channel1Only);
    EXPECT_EQ(transaction({set(kSetupRecall, kSetup5)}), 0x1000);
    std::vector<uint8_t> channel2Only(26, 0);
    channel2Only[1] = 1;
    EXPECT_EQ(counts(), channel2Only);
    EXPECT_EQ(value<int16_t>(kActivation, 0), 0);
    EXPECT_EQ(transaction({set(kWfmState, kOn, 0)}), 0);
    EXPECT_EQ(transaction({set(kWfmState, kOff, 1)}), 0);
    EXPECT_EQ(counts(), channel1Only);

    // The factory set-up (*RST, *RCL 0) switches the measurement off without a
    // change of its own: nothing of it stays held.
    EXPECT_EQ(transaction({set(kSetupRecall, kSetup5)}), 0x1000);
    EXPECT_EQ(transaction({set(kFactoryInit, kStart)}), 0x1000);
    EXPECT_EQ(value<uint32_t>(kMeasDisplay, 2), kOff);
    EXPECT_EQ(counts(), channel1Only);
    EXPECT_EQ(measurement2(kOn), 0);
    EXPECT_EQ(measurement2(kOff), 0);
    EXPECT_EQ(counts(), channel1Only);
}

// A reference without a waveform cannot be shown: switching it on is refused
// with error 74 and leaves it off and inactive.
TEST_F(WfmStates, UndefinedReferenceSwitchedOnIsRefused)
{
    constexpr uint32_t kRefDefined = 0x00B80070, kUndefined = 0x00774004;
    ASSERT_EQ(value<uint32_t>(kRefDefined, 1), kUndefined);
    EXPECT_EQ(transaction({set(kWfmState, kOn, 9)}), 1);
    EXPECT_EQ(errors, std::set<uint32_t>{74});
    EXPECT_EQ(value<uint32_t>(kWfmState, 9), kOff);
    EXPECT_EQ(value<int16_t>(kActivation, 9), 0);
}

TEST_F(WfmSourceLists, OfferTheWaveformsThatAreOnFromThePowerUpPassOn)
{
    expectOffered({0}, "after the power-up pass");
    ASSERT_EQ(transaction({set(kWfmState, kOn, 1)}), 0);
    expectOffered({0, 1}, "channel 2 on");

    // The factory recall switches channel 2 off without a change of its own.
    ASSERT_EQ(transaction({set(kFactoryInit, kStart)}), 0x1000);
    ASSERT_EQ(value<uint32_t>(kWfmState, 1), kOff);
    expectOffered({0}, "after the factory recall");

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
