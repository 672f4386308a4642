// The mask test engine's sync of the display's mask test record: the working record
// follows every delivery; a new reset stamp resets the test and the hit counts, the
// hit-count mode turning on resets the hit counts, and nothing else does.
#include <gtest/gtest.h>

#include <cstring>

#include "display/dsy_sync.h"
#include "masks/mask_test_sync.h"

namespace {

constexpr uint32_t ON = 0x00268004;
constexpr uint32_t OFF = 0x00264004;

class MaskTestSync : public ::testing::Test {
protected:
    void SetUp() override { engine() = MaskTestEngineState{}; }

    static MaskTestEngineState& engine() { return maskTestEngineState(); }

    // The engine has tested and counted since its last reset.
    static void countSomething()
    {
        engine().testRepetition = 4;
        engine().wfmsTested = 400;
        engine().failedTests = 2;
        engine().hitCounts[3] = 17;
        engine().totalHits = 17;
    }

    static void deliver(uint64_t stamp, uint32_t mode, int32_t numWfms = 100)
    {
        MaskTestModeRecord r = {};
        r.resetStamp[0] = static_cast<uint32_t>(stamp >> 32);
        r.resetStamp[1] = static_cast<uint32_t>(stamp);
        r.hitCountMode = mode;
        r.numWfmsInTest = numWfms;
        std::strcpy(r.saveWfmDir, "C:\\fails");
        dsySyncMaskTestMode(DSY_MASK_TEST_MODE_ITEM, &r);
        EXPECT_EQ(std::memcmp(&engine().working, &r, sizeof r), 0);
    }
};

}  // namespace

TEST_F(MaskTestSync, ANewStampResetsTestAndCountsAndTheSameStampDoesNot)
{
    const struct {
        const char* name;
        uint64_t stamp;
        bool resets;
    } cases[] = {
        {"first delivery", 0x0000000100000007ull, true},
        {"same stamp, other set-up", 0x0000000100000007ull, false},
        {"high word moves", 0x0000000200000007ull, true},
        {"low word moves", 0x0000000200000008ull, true},
        {"an older stamp is new too", 0x0000000100000007ull, true},
    };
    uint32_t resets = 0;
    int32_t numWfms = 100;
    const int32_t stampResetsBefore = maskTestStampResets;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        countSomething();
        deliver(c.stamp, OFF, ++numWfms);
        resets += c.resets;
        EXPECT_EQ(engine().resetStamp, c.stamp);
        EXPECT_EQ(engine().testRepetition, c.resets ? 0u : 4u);
        EXPECT_EQ(engine().wfmsTested, c.resets ? 0u : 400u);
        EXPECT_EQ(engine().failedTests, c.resets ? 0u : 2u);
        EXPECT_EQ(engine().hitCounts[3], c.resets ? 0u : 17u);
        EXPECT_EQ(engine().totalHits, c.resets ? 0u : 17u);
        EXPECT_EQ(engine().hitDisplayClears, resets);
        EXPECT_EQ(engine().countUpmaps, resets);
        EXPECT_EQ(maskTestStampResets - stampResetsBefore, static_cast<int32_t>(resets));
    }
}

TEST_F(MaskTestSync, HitCountModeTurningOnResetsTheHitCountsOnly)
{
    const uint64_t stamp = 5;
    deliver(stamp, OFF);
    const struct {
        uint32_t mode;
        bool resetsHits;
    } cases[] = {{OFF, false}, {ON, true}, {ON, false}, {OFF, false}, {ON, true}};
    uint32_t clears = engine().hitDisplayClears;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode == ON ? "ON" : "OFF");
        countSomething();
        deliver(stamp, c.mode);
        clears += c.resetsHits;
        EXPECT_EQ(engine().hitCounts[3], c.resetsHits ? 0u : 17u);
        EXPECT_EQ(engine().totalHits, c.resetsHits ? 0u : 17u);
        EXPECT_EQ(engine().testRepetition, 4u);   // the test goes on
        EXPECT_EQ(engine().hitDisplayClears, clears);
        EXPECT_EQ(engine().countUpmaps, clears);
    }
}
