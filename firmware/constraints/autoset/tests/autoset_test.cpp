// Autoset through real transactions on the instrument's own definition: the
// preparation, the restore when the real-time autoset reports done, and undo. The
// setting table points into the call's arguments only while a call runs.
#include <gtest/gtest.h>

#include <vector>

#include "constraints/autoset/autoset_constraints.h"
#include "diagnostics/autoset_changes.h"
#include "masks/mask_selection.h"
#include "timebase_fixture.h"

namespace {

using namespace tbtest;

// Enumerators.
constexpr uint32_t kAutosetStart = 0x00BA8004, kAutosetDone = 0x00BA4004, kAutosetUndo = 0x01594004;
constexpr uint32_t kUndoRequest = 0x00BAC004, kVideoFields = 0x00F64004;
constexpr uint32_t kWfmCh1 = 0x00448004, kWfmCh2 = 0x0044C004;
constexpr uint32_t kAcqRun = 0x00660004;
constexpr uint32_t kTrigEdge = 0x008C0004;

// Parameters.
constexpr uint32_t kRequest = 0x009001F0;
constexpr uint32_t kRunStop = 0x00938070;
constexpr uint32_t kEdgeSource = 0x00D80070, kMainType = 0x00DD82F0;
constexpr uint32_t kPosition = 0x0055805C;
constexpr uint32_t kEnvelopes = 0x0019C054;
constexpr uint32_t kDelayTime = 0x00D5405C;
constexpr uint32_t kCursorState = 0x00E74070;
constexpr uint32_t kMainLevel = 0x00DD405C;   // trigMgr_mainTriggerLevel

class Autoset : public TimeBase {
protected:
    void SetUp() override
    {
        TimeBase::SetUp();
        autosetClearUndoList();
        autosetClearTempList();
    }

    void channels(std::initializer_list<int32_t> on)
    {
        std::vector<Set> sets;
        for (int32_t ch = 0; ch < 4; ++ch)
            sets.push_back(set(kWfmState, kOff, ch));
        for (int32_t ch : on)
            sets.push_back(set(kWfmState, kOn, ch));
        ASSERT_EQ(transaction(sets), 0);
    }

    // An autoset as the two halves run it: the request, then the real-time
    // autoset's report.
    void autoset()
    {
        ASSERT_EQ(transaction(kRequest, kOn), 0);
        ASSERT_EQ(value<uint32_t>(kRequest), kAutosetStart);
        ASSERT_EQ(transaction(kRequest, kAutosetDone), 0);
        ASSERT_EQ(value<uint32_t>(kRequest), kOff);
    }

    static bool tableEmpty()
    {
        for (void* entry : Autoset_pparam_table)
            if (entry != nullptr)
                return false;
        return true;
    }
};

}  // namespace

TEST_F(Autoset, NoChannelDisplayedSwitchesChannelOneOnAndTriggersOnIt)
{
    channels({});
    ASSERT_EQ(transaction(kEdgeSource, kWfmCh2), 0);
    ASSERT_EQ(transaction(kRequest, kOn), 0);
    EXPECT_EQ(value<uint32_t>(kRequest), kAutosetStart);
    EXPECT_EQ(value<uint32_t>(kWfmState, 0), kOn);
    EXPECT_EQ(value<uint32_t>(kEdgeSource), kWfmCh1);
    EXPECT_EQ(value<uint32_t>(kAcqMode), kPkDetect) << "the temporary acquisition mode";
    EXPECT_EQ(value<double>(kTDiv), 0.01);
    EXPECT_EQ(value<uint32_t>(kMainType), kTrigEdge);
    EXPECT_EQ(value<int32_t>(kEnvelopes), 501);
    EXPECT_TRUE(tableEmpty()) << "the table never outlives the call";

    // The real-time autoset's further transactions only refresh the table.
    ASSERT_EQ(transaction(kDelayTime, 1e-6f), 0);
    EXPECT_EQ(value<uint32_t>(kRequest), kAutosetStart);
}

TEST_F(Autoset, ThreeChannelsEndAtTwoZeroAndMinusTwoDivisions)
{
    channels({0, 1, 3});
    ASSERT_EQ(transaction({set(kPosition, 1.5f, 0), set(kPosition, -1.0f, 2), set(kAcqMode, kAverage)}), 0);
    ASSERT_NO_FATAL_FAILURE(autoset());
    EXPECT_FLOAT_EQ(value<float>(kPosition, 0), 2.0f);
    EXPECT_FLOAT_EQ(value<float>(kPosition, 1), 0.0f);
    EXPECT_FLOAT_EQ(value<float>(kPosition, 3), -2.0f);
    EXPECT_FLOAT_EQ(value<float>(kPosition, 2), -1.0f) << "channel 3 is off";
    EXPECT_EQ(value<uint32_t>(kAcqMode), kSample) << "peak detect was temporary, sample is kept until an undo";
    EXPECT_EQ(value<uint32_t>(kRunStop), kAcqRun);
    EXPECT_TRUE(tableEmpty());
}

TEST_F(Autoset, TheSlotTwelveSettingReadsAtLeast501Afterwards)
{
    for (int32_t before : {300, 500, 501, 900}) {
        ASSERT_EQ(transaction(kEnvelopes, before), 0);
        ASSERT_NO_FATAL_FAILURE(autoset());
        EXPECT_EQ(value<int32_t>(kEnvelopes), before <= 500 ? 501 : before) << before;
    }
}

TEST_F(Autoset, UndoRestoresWhatThePreparationChangedAndASecondUndoNothing)
{
    channels({});
    ASSERT_EQ(transaction({set(kTDiv, 2e-6), set(kCursorState, kOn), set(kEdgeSource, kWfmCh2)}), 0);
    ASSERT_EQ(transaction(kAcqMode, kAverage), 0);
    const double tdivBefore = value<double>(kTDiv);
    ASSERT_NO_FATAL_FAILURE(autoset());
    EXPECT_EQ(value<uint32_t>(kCursorState), kOff);
    EXPECT_FLOAT_EQ(value<float>(kPosition, 0), 0.0f);
    EXPECT_EQ(value<uint32_t>(kAcqMode), kSample);

    ASSERT_EQ(transaction(kRequest, kUndoRequest), 0);
    EXPECT_EQ(value<uint32_t>(kRequest), kAutosetUndo);
    EXPECT_EQ(value<uint32_t>(kWfmState, 0), kOff) << "channel 1 was switched on by the autoset";
    EXPECT_EQ(value<double>(kTDiv), tdivBefore);
    EXPECT_EQ(value<uint32_t>(kCursorState), kOn);
    EXPECT_EQ(value<uint32_t>(kEdgeSource), kWfmCh2);
    EXPECT_EQ(value<uint32_t>(kAcqMode), kAverage);
    EXPECT_EQ(Autoset_undo_array_index, -1);

    ASSERT_EQ(transaction(kCursorState, kOff), 0);
    ASSERT_EQ(transaction(kRequest, kOff), 0);
    ASSERT_EQ(transaction(kRequest, kUndoRequest), 0);
    EXPECT_EQ(value<uint32_t>(kCursorState), kOff) << "the list is empty after the first undo";
}

TEST_F(Autoset, UndoPutsBackTheTriggerLevelTheRealTimeHalfSet)
{
    channels({0, 1});
    ASSERT_EQ(transaction(kMainLevel, 0.3f), 0);
    const float before = value<float>(kMainLevel);
    ASSERT_EQ(transaction(kRequest, kOn), 0);
    ASSERT_EQ(value<uint32_t>(kRequest), kAutosetStart);
    // The real-time half's level and report.
    ASSERT_EQ(transaction(kMainLevel, 0.09f), 0);
    ASSERT_EQ(transaction(kRequest, kAutosetDone), 0);
    ASSERT_FLOAT_EQ(value<float>(kMainLevel), 0.09f);
    ASSERT_EQ(transaction(kRequest, kUndoRequest), 0);
    EXPECT_FLOAT_EQ(value<float>(kMainLevel), before);
}

TEST_F(Autoset, VideoRequestsReturnToOffAndAnUnknownRequestIsRefused)
{
    ASSERT_EQ(transaction(kRequest, kVideoFields), 0);
    EXPECT_EQ(value<uint32_t>(kRequest), kOff);

    // Every output a buffer of its own, as the manager hands them.
    std::vector<std::vector<uint8_t>> buffers(AUTOSET_EXECUTE_ARGS, std::vector<uint8_t>(64, 0));
    std::vector<void*> args;
    for (auto& b : buffers)
        args.push_back(b.data());
    *static_cast<int32_t*>(args[0]) = 1;
    uint32_t& request = *static_cast<uint32_t*>(args[1 + AUTOSET_REQUEST_OUTPUT]);
    request = 0x12345678;
    EXPECT_EQ(autosetExecute(AUTOSET_EXECUTE_ARGS, args.data()), 1);
    EXPECT_EQ(request, kOff);
    EXPECT_TRUE(tableEmpty());
}

// A mask autoset works on channels only: on a math or reference source it is
// reported (54) and the request goes back to OFF with nothing changed.
TEST_F(Autoset, AMaskAutosetOnAMathOrReferenceSourceIsReported)
{
    constexpr uint32_t mask_selection = 0x0179C2F0, mask_displayMask = 0x017D4070, maskCount_source = 0x018800F0;
    constexpr uint32_t MASKOC1 = 0x007FC084, WFMmath1 = 0x00484004, WFMref1 = 0x004A0004;
    collectErrors();
    ASSERT_EQ(transaction(mask_selection, MASKOC1), 0);
    ASSERT_NE(maskEnumIdForAutoset, 0);
    for (uint32_t source : {WFMmath1, WFMref1}) {
        channels({0});
        ASSERT_EQ(transaction({set(maskCount_source, source), set(mask_displayMask, kOn)}), 0);
        ASSERT_EQ(value<uint32_t>(maskCount_source), source);
        const double tdivBefore = value<double>(kTDiv);
        ASSERT_EQ(transaction(kRequest, kOn), 0);
        EXPECT_EQ(errors.count(54u), 1u) << std::hex << source;
        EXPECT_EQ(value<uint32_t>(kRequest), kOff);
        EXPECT_EQ(value<double>(kTDiv), tdivBefore);
        EXPECT_TRUE(tableEmpty());
    }
    maskEnumId = maskEnumIdForAutoset = maskEnumIdForAutosetBackup = 0;
}

TEST(AutosetBegin, TheKeyStartsAnAutosetAndItsReleaseEndsOnlyAnIdleOne)
{
    constexpr uint32_t kOnE = 0x00268004, kOffE = 0x00264004;
    const struct {
        uint32_t key;
        int32_t maskAutoset;
        uint32_t maskState;
        uint32_t requestBefore, requestAfter;
        int32_t maskAutosetAfter;
    } cases[] = {
        {kOnE, 0, kOffE, kOffE, kOnE, 0},
        {kOffE, 0, kOnE, kAutosetStart, kOffE, 0},
        {kOffE, 1, kOnE, kAutosetStart, kAutosetStart, 0},
        {kOffE, 1, kOffE, kAutosetStart, kOffE, 0},
    };
    for (const auto& c : cases) {
        uint32_t key = c.key, request = c.requestBefore, maskState = c.maskState;
        int32_t count = 1;
        void* args[] = {&count, nullptr, &key, &request, &maskState};
        doing_mask_autoset = c.maskAutoset;
        EXPECT_EQ(autosetBegin(5, args), 0);
        EXPECT_EQ(request, c.requestAfter) << c.key << " " << c.maskAutoset;
        EXPECT_EQ(doing_mask_autoset, c.maskAutosetAfter);
    }
}
