// Video holdoff in fields, trigger-on choices by scan type, errors a client
// reports by identifier, the math syntax-error position and the external
// application's events, on the instrument's own definition.
#include <gtest/gtest.h>

#include <vector>

#include "constraints/conversions/video_format.h"
#include "constraints/pseudo_set_relative.h"
#include "constraints/video_errsys/video_errsys.h"
#include "paramdb/pseudo_func_manager.h"
#include "hostlink/gpib/grammar_stubs.h"
#include "mathmeas/compiler/math_syntax_error.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/status_handler_srun.h"
#include "remote/parser/stub_driver_srun.h"
#include "timebase_fixture.h"

namespace {

using namespace tbtest;

constexpr uint32_t kVideoFormat = 0x000D0170, kScanType = 0x000E40F0, kTriggerOn = 0x000E80F0;
constexpr uint32_t kHoldoffTime = 0x012800E0, kHoldoffFields = 0x000CC0DC;
constexpr uint32_t kReportError = 0x01D5C054, kSyntaxErrIndex = 0x01558054;
constexpr uint32_t kAppState = 0x01120070, kWindow = 0x0112C070, kButton = 0x01EFC070;
constexpr uint32_t kKnobActive = 0x00630070, kKnobValue = 0x0162C054;

constexpr uint32_t kScanInterlaced = 0x00F2C004, kScanProgressive = 0x00F30004;
constexpr uint32_t kOnField = 0x00F78004, kOnFieldAll = 0x00F10004;
constexpr uint32_t kNotRunning = 0x00A14004, kRunning = 0x00A18004, kHalfScreen = 0x00A0C004, kMinimized = 0x00A10004;
constexpr uint32_t kHide = 0x01718004;

// A running command processor that hears the events meant for every channel.
CPSrun listener(nullptr, 0, nullptr, nullptr, 0, 0);
// The processor and this driver are registered as a pair and read as a pair, so what
// gpibReportEvent sends to the registered entry ends up in the queue that events() drains.
StubDriverSrun listenerDriver;

// The events the processor has queued, oldest first; empties its queue.
std::vector<int32_t> events()
{
    std::vector<int32_t> codes;
    EEInfoSrun info;
    listener.getStatusHandler()->syncQueueSESR(&listenerDriver);
    // No count is needed: the loop ends when getEvent hands back the empty code, and that code
    // itself never enters the result.
    for (;;) {
        listener.getStatusHandler()->getEvent(info, &listenerDriver);
        if (info.errorCode() == kEventQueueEmpty)
            return codes;
        codes.push_back(info.errorCode());
    }
}

class VideoErrSys : public TimeBase {
protected:
    void SetUp() override
    {
        TimeBase::SetUp();
        // SetUp runs for each test but the static registers once per process. Events go to each
        // registry entry in turn, so a second entry for the same processor could queue every event
        // twice.
        static GpibParser* registered = gpibRegisterParser(&listener, &listenerDriver);
        ASSERT_NE(registered, nullptr);
        // The listener outlives the fixture, so whatever an earlier test left queued is thrown
        // away here.
        events();
        reporter->registerAsInternalReceiver(kAccess, count, this);
    }

    // Static because the reporter takes a plain function and a context pointer; self is the
    // fixture handed over in SetUp.
    static void count(void* self, uint32_t errorId, int32_t, int32_t, int32_t)
    {
        static_cast<VideoErrSys*>(self)->reported.push_back(errorId);
    }

    // Reads the whole record and not just the value, since the tests also compare the enable mask
    // of the choices.
    dbmsRWEnumListType triggerOn()
    {
        dbmsInOutAllDataType rec{};
        EXPECT_EQ(store->dbmsGetAllCurrent(36, kTriggerOn, &rec, -1, 0), 0);
        return rec.enumData;
    }

    std::vector<uint32_t> reported;
};

}  // namespace

TEST_F(VideoErrSys, HoldoffReadsInFieldsAndAClickMovesHalfAField)
{
    // Expected times are multiples of this field duration, so the test holds for whatever duration
    // the conversion gives.
    const double field = GetVideoHoldTimeForFormat(TRIGvideoFormatNTSC);
    ASSERT_GT(field, 0.0);
    ASSERT_EQ(transaction({set(kVideoFormat, TRIGvideoFormatNTSC), set(kHoldoffTime, 3 * field)}), 0);
    EXPECT_FLOAT_EQ(value<float>(kHoldoffFields), 3.0f);

    // One coarse click adds half a field: 3.0 + 0.5 * 1 = 3.5.
    ASSERT_EQ(transaction({step(kHoldoffFields, 1, setRelative)}), 0);
    EXPECT_NEAR(value<double>(kHoldoffTime), 3.5 * field, field * 1e-6);
    EXPECT_FLOAT_EQ(value<float>(kHoldoffFields), 3.5f);
    // Fine clicks have the same size as coarse ones: 3.5 + 0.5 * -2 = 2.5.
    ASSERT_EQ(transaction({step(kHoldoffFields, -2, setRelativeFine)}), 0);
    EXPECT_NEAR(value<double>(kHoldoffTime), 2.5 * field, field * 1e-6);

    // With a resolution of 0.1, 4.04 / 0.1 + 0.5 is 40.9, whose floor 40 gives 4.0 fields.
    ASSERT_EQ(transaction(kHoldoffFields, 4.04f), 0);
    EXPECT_NEAR(value<double>(kHoldoffTime), 4.0 * field, field * 1e-6) << "rounded to the resolution";

    // A list-position write is no knob step: the write fails, "tmgr" goes on.
    double time = 1.0;
    uint32_t format = TRIGvideoFormatNTSC;
    dbmsRWFloatType own{};
    own.resolution = 0.1f;
    // The order is the one the function indexes by: output time, format, own record.
    void* args[] = {&time, &format, &own};
    DBMS_PSEUDO_SETREL_IN_PROGRESS = setListIndex;
    EXPECT_EQ(HDtrigMgrVidHoldoffSetPsd(3, args), 1);
    // The pending step is a global, so it goes back to a direct write before the next transaction
    // runs.
    DBMS_PSEUDO_SETREL_IN_PROGRESS = directSet;
    EXPECT_EQ(time, 1.0);

    ASSERT_EQ(transaction(kVideoFormat, TRIGvideoFormatCustom), 0);
    // Taken after the format switch, so only the holdoff write lies between the two reads.
    const double before = value<double>(kHoldoffTime);
    ASSERT_EQ(transaction(kHoldoffFields, 7.0f), 0);
    EXPECT_EQ(value<double>(kHoldoffTime), before) << "a custom format ignores the write";
    // With a custom format the read-out shows 0 fields, whatever the stored time.
    EXPECT_EQ(value<float>(kHoldoffFields), 0.0f);
}

// Trigger-on holds a field, a numbered line or every line only: a progressive
// format keeps a field trigger (the field setting says which), offering the field alone.
TEST_F(VideoErrSys, ProgressiveFormatsOfferOnlyTheField)
{
    ASSERT_EQ(transaction({set(kVideoFormat, TRIGvideoFormat1080i60), set(kTriggerOn, kOnField)}), 0);
    dbmsRWEnumListType on = triggerOn();
    EXPECT_EQ(on.currentValue, kOnField);
    // Bits 0-2 of the third mask word are the three choices an interlaced format allows.
    EXPECT_EQ(on.list.enableMask.word[2], 0x7u);

    // Only the format is written; the constraint changes the mask and leaves the trigger-on value
    // alone.
    ASSERT_EQ(transaction(kVideoFormat, TRIGvideoFormat720p), 0);
    on = triggerOn();
    EXPECT_EQ(on.currentValue, kOnField);
    // The status is not checked, only that the value stays. The masks compared below come from the
    // record read before this write.
    transaction(kTriggerOn, kOnFieldAll);
    EXPECT_EQ(triggerOn().currentValue, kOnField) << "a field choice is no trigger-on value";
    EXPECT_EQ(on.list.enableMask.word[2], 0x1u);
    EXPECT_EQ(on.list.enableMask.word[1], 0u);
    EXPECT_EQ(on.list.enableMask.word[0], 0u);

    // A custom format follows the scan type.
    ASSERT_EQ(transaction({set(kVideoFormat, TRIGvideoFormatCustom), set(kScanType, kScanInterlaced)}), 0);
    EXPECT_EQ(triggerOn().list.enableMask.word[2], 0x7u);
    // Only the scan type changes here, which shows that it alone decides the choices while the
    // format is custom.
    ASSERT_EQ(transaction(kScanType, kScanProgressive), 0);
    EXPECT_EQ(triggerOn().list.enableMask.word[2], 0x1u);
}

TEST_F(VideoErrSys, AnErrorWrittenTwiceIsReportedOnceAndAnUnknownOneIsRefused)
{
    // Both writes travel in one transaction, and the receiver is called once for them.
    ASSERT_EQ(transaction({set(kReportError, int32_t{59}), set(kReportError, int32_t{59})}), 0);
    EXPECT_EQ(reported, (std::vector<uint32_t>{59}));
    reported.clear();
    ASSERT_EQ(transaction(kReportError, int32_t{34}), 0);
    EXPECT_EQ(reported, (std::vector<uint32_t>{34}));

    reported.clear();
    // The error table has no message for this identifier, so the constraint returns 1 before the
    // reporter is reached and the receiver hears nothing.
    EXPECT_NE(transaction(kReportError, int32_t{999999}), -1) << "the task goes on";
    EXPECT_TRUE(reported.empty());
}

TEST_F(VideoErrSys, SyntaxErrorPositionIsTheCompilers)
{
    mathmeas_mathSyntaxErrorIndex = 17;
    EXPECT_EQ(value<int32_t>(kSyntaxErrIndex), 17);
    // The position is a global of the math compiler and would otherwise carry over into later
    // tests.
    mathmeas_mathSyntaxErrorIndex = 0;
}

TEST_F(VideoErrSys, KnobAndWindowEventsOnlyWhileTheApplicationRuns)
{
    // Knob 1 is made active while the application is not running; the constraint returns before it
    // looks at any notice.
    ASSERT_EQ(transaction(kKnobActive, kOn, 0), 0);
    ASSERT_EQ(transaction(kKnobValue, int32_t{5}, 0), 0);
    ASSERT_EQ(transaction(kWindow, kMinimized), 0);
    EXPECT_TRUE(events().empty());

    // From here each accepted change queues one event: knob 1 gives 468, half screen 471,
    // minimized 470 and the button 469.
    ASSERT_EQ(transaction(kAppState, kRunning), 0);
    ASSERT_EQ(transaction(kKnobValue, int32_t{6}, 0), 0);
    ASSERT_EQ(transaction(kKnobValue, int32_t{6}, 1), 0);   // knob 2 is not active
    ASSERT_EQ(transaction(kWindow, kHalfScreen), 0);
    ASSERT_EQ(transaction(kWindow, kMinimized), 0);
    ASSERT_EQ(transaction(kButton, kHide), 0);
    EXPECT_EQ(events(), (std::vector<int32_t>{468, 471, 470, 469}));

    events();
    ASSERT_EQ(transaction(kAppState, kNotRunning), 0);
    ASSERT_EQ(transaction(kKnobValue, int32_t{7}, 0), 0);
    EXPECT_TRUE(events().empty());
}
