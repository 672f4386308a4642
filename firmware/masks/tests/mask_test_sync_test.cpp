// The display executor's sync of the mask test record: the engine's copy follows
// every delivery; a new reset stamp restarts the test's counters and sends the
// hit counts, the hit-count mode turning on sends the hit counts, and nothing
// else does.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "display/dsy_sync.h"
#include "mapper/up_data/up_data_sender.h"
#include "masks/mask_pass_fail.h"
#include "masks/mask_test_sync.h"
#include "platform/tasks/tests/run_in_task.h"

namespace {

constexpr uint32_t ON = 0x00268004;
constexpr uint32_t OFF = 0x00264004;
constexpr int32_t kHitsOnTheSource = 0x01858058;

// The send callback adds to it and the test body reads it, possibly from different tasks, so it is
// atomic.
std::atomic<int> hitUpmaps{0};

class MaskTestSync : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Built once and kept for the whole run, so the callbacks are registered a single time.
        // They capture nothing and reach the counter as a namespace variable, which SetUp clears
        // for each test.
        static MapperUpDataSender* sender = [] {
            auto* s = new MapperUpDataSender();
            s->registerReceiveData([](MapperUpDataReceiver*, int32_t id, int32_t, int32_t, const void*) {
                if (id == kHitsOnTheSource)
                    ++hitUpmaps;
            });
            s->registerEndOfTransmission([](MapperUpDataReceiver*) {});
            return s;
        }();
        // The queue slot is global: the old pointer has to be read before it is overwritten, or
        // TearDown could not put it back.
        saved = UpMapperQueues[UPQ_IMMEDIATE];
        UpMapperQueues[UPQ_IMMEDIATE] = sender;
        hitUpmaps = 0;
    }
    void TearDown() override { UpMapperQueues[UPQ_IMMEDIATE] = saved; }

    // The engine has tested and counted since its last reset.
    static void countSomething()
    {
        // Non-zero values, so that a restart to 0 can be told from counts left alone.
        theMaskTestData.testsCompleted = 4;
        theMaskTestData.tested = 400;
        theMaskTestData.failures = 2;
    }

    // Syncs one record as a delivery would, then checks that the copy followed, whether or not the
    // delivery resets anything. A failed ASSERT leaves only this helper, not the calling test.
    static void deliver(uint64_t stamp, uint32_t mode, int32_t numWfms = 100)
    {
        MaskTestModeRecord r = {};
        r.testState = OFF;
        // High word first: 0x0000000200000007 is stored as {2, 7}.
        r.resetStamp[0] = static_cast<uint32_t>(stamp >> 32);
        r.resetStamp[1] = static_cast<uint32_t>(stamp);
        r.hitCountMode = mode;
        r.numWfmsInTest = numWfms;
        std::strcpy(r.saveWfmDir, "C:\\fails");
        ASSERT_TRUE(fwtest::runInTask([&] { dsySyncMaskTestMode(DSY_MASK_TEST_MODE_ITEM, &r); }));
        EXPECT_EQ(ExecMaskTestMode.wfmsPerTest, static_cast<uint32_t>(numWfms));
        EXPECT_STREQ(ExecMaskTestMode.saveDirectory, "C:\\fails");
        EXPECT_EQ(ExecMaskTestMode.hitCountingState, mode);
    }
    MapperUpDataSender* saved = nullptr;
};

}  // namespace

TEST_F(MaskTestSync, ANewStampResetsTestAndCountsAndTheSameStampDoesNot)
{
    // The order matters: each row is judged against the stamp the row before left behind. The last
    // row goes back to a smaller stamp and still resets, so the rule is "different", not
    // "greater".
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
    int resets = 0;
    int32_t numWfms = 100;
    // This counter runs on across tests, so only its growth is compared.
    const int32_t stampResetsBefore = maskTestStampResets;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        countSomething();
        // The waveform count changes at each delivery (101, 102, ...), so the second row brings a
        // changed set-up under an unchanged stamp.
        deliver(c.stamp, OFF, ++numWfms);
        resets += c.resets;
        EXPECT_EQ(ExecMaskTestMode.countResetStamp, c.stamp);
        EXPECT_EQ(theMaskTestData.testsCompleted, c.resets ? 0u : 4u);
        EXPECT_EQ(theMaskTestData.tested, c.resets ? 0u : 400u);
        EXPECT_EQ(theMaskTestData.failures, c.resets ? 0u : 2u);
        EXPECT_EQ(hitUpmaps.load(), resets);
        EXPECT_EQ(maskTestStampResets - stampResetsBefore, static_cast<int32_t>(resets));
    }
}

TEST_F(MaskTestSync, HitCountModeTurningOnResetsTheHitCountsOnly)
{
    const uint64_t stamp = 5;
    deliver(stamp, OFF);
    // The delivery above may itself send hit counts for its stamp. Clearing here leaves only what
    // the mode changes cause.
    hitUpmaps = 0;
    const struct {
        // Only the step from OFF to ON sends: staying ON and turning OFF add nothing, so the five
        // rows end at two upmaps.
        uint32_t mode;
        bool resetsHits;
    } cases[] = {{OFF, false}, {ON, true}, {ON, false}, {OFF, false}, {ON, true}};
    int upmaps = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode == ON ? "ON" : "OFF");
        countSomething();
        deliver(stamp, c.mode);
        upmaps += c.resetsHits;
        EXPECT_EQ(hitUpmaps.load(), upmaps);
        EXPECT_EQ(theMaskTestData.tested, 400u) << "the test goes on";
    }
}
