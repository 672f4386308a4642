// The display's settings syncs of traces, global modes and trigger levels (with the
// hit marks of a shown mask), the end of a batch, the display executor's questions
// and the display's start-up, on the simulated display controller (the markers and
// the graticule draw through the glyph manager); the values the syncs send up are
// captured at the up-data queues.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_mask_hits.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_text_plane.h"
#include "display/driver/tests/driver_board.h"
#include "display/dsy_acq_reset.h"
#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_net_mgr.h"
#include "display/dsy_palette_sync.h"
#include "display/dsy_planes.h"
#include "display/dsy_sync.h"
#include "display/dsy_timers.h"
#include "display/dsy_trace_sup.h"
#include "display/dsy_tx.h"
#include "display/records/dsy_acq_mode_record.h"
#include "display/records/dsy_global_modes_record.h"
#include "display/records/dsy_items.h"
#include "display/records/dsy_mask_define_record.h"
#include "display/records/dsy_trace_record.h"
#include "display/records/dsy_trig_level_record.h"
#include "executive/src/rtl_signal_bridge.h"
#include "mapper/up_data_sender.h"
#include "masks/mask_display.h"
#include "masks/mask_pass_fail.h"
#include "platform/fp_mode.h"

namespace {

constexpr uint32_t kOn = dsyenum::ON;
constexpr uint32_t kOff = dsyenum::OFF;
constexpr uint32_t kPalNormal = 0x00560004;
constexpr uint32_t kPalGreen = 0x00558004;
constexpr uint32_t kGratGrid = 0x00140004;
constexpr uint32_t kGratFull = 0x0013C004;
constexpr uint32_t kFullScreen = 0x00A08004;
constexpr uint32_t kDone = 0x000B8004;
constexpr uint32_t kStart = 0x002B4004;
constexpr uint32_t kHardcopyReady = 0x00C2C004;
constexpr uint32_t kHardcopyExportStart = 0x01714004;
constexpr uint32_t kHardcopyMaskStart = 0x01564004;
constexpr uint32_t kHardcopyMaskReady = 0x01560004;
constexpr int32_t kRefUpdateId = 0x014CC054;
constexpr int32_t kHardcopyToggleId = 0x0171C170;

// One value as it left for the executive. The value is meaningful only for sends of four bytes;
// receiveOn stores 0 for any other size.
struct Sent {
    int32_t queue, paramId, value;
};
// Guards both the list and the end count, since the handlers need not run on the thread that makes
// the checks.
std::mutex sentLock;
std::vector<Sent> sent;
int eots = 0;

void receiveOn(int32_t queue, int32_t paramId, const void* data, int32_t size)
{
    int32_t v = 0;
    if (size == 4)
        std::memcpy(&v, data, sizeof v);
    std::lock_guard<std::mutex> hold(sentLock);
    sent.push_back({queue, paramId, v});
}

// Builds a sender that records instead of transmitting. The handlers have no captures and are not
// told their queue, so each queue gets a handler with its number written in.
MapperUpDataSender* captureSender(int32_t queue)
{
    auto* s = new MapperUpDataSender();
    if (queue == UPQ_IMMEDIATE)
        s->registerReceiveData([](MapperUpDataReceiver*, int32_t id, int32_t, int32_t size, const void* data) {
            receiveOn(UPQ_IMMEDIATE, id, data, size);
        });
    else
        s->registerReceiveData([](MapperUpDataReceiver*, int32_t id, int32_t, int32_t size, const void* data) {
            receiveOn(UPQ_FAST, id, data, size);
        });
    // Shared by both queues: eots counts the ends of transmission of the immediate and the fast
    // queue together.
    s->registerEndOfTransmission([](MapperUpDataReceiver*) {
        std::lock_guard<std::mutex> hold(sentLock);
        ++eots;
    });
    return s;
}

// Runs a sync as a display task would and then waits until semBlit is back at 1, so drawing
// started by the body has finished before a test looks at the result. It returns false when the
// task does not complete or the semaphore is not free within ten seconds.
bool inTask(std::function<void()> body)
{
    if (!fwtest::runInTask(std::move(body), 20000))
        return false;
    return dsytest::eventually([] { return sem_count(semBlit) == 1; }, std::chrono::milliseconds(10000));
}

// A global-modes record of ordinary settings: palette normal, grid graticule.
DsyGlobalModesRecord ordinaryModes()
{
    DsyGlobalModesRecord r;
    // Clears padding and reserved fields too, because one test compares the records byte by byte.
    std::memset(&r, 0, sizeof r);
    r.trigTState = kOff;
    r.format = dsyenum::YT_FORMAT;
    r.uiStyle = dsyenum::VECTOR_STYLE;
    r.interpolationFilter = dsyenum::SINC_FILTER;
    r.persistence = kOff;
    r.persistenceTime = 0.5f;
    // The start-up test relies on this 3: it must still be there after the global modes have been
    // marked unknown.
    r.persistenceResetCount = 3;
    r.intensityInUse = 75.0f;
    r.intensity[0] = 75.0f;
    r.intensity[1] = 60.0f;
    r.autoBright = 1;
    r.gratType = kGratGrid;
    r.paletteInUse = kPalNormal;
    r.palette[0] = kPalNormal;
    r.palette[1] = kPalGreen;
    r.mathColor = 0x1234;
    r.refColor = 0x5678;
    r.refUpdate = 0;
    r.hardcopyToggle = kHardcopyReady;
    r.gratSize = kFullScreen;
    for (int k = 0; k < 4; ++k)
        r.refImpDimCnt[k] = 1;
    return r;
}

// The driver, the executor's number and the capturing senders are set up once for the suite. SetUp
// then brings the shared globals to a known state before each test, so a test may leave flags and
// modes changed.
class DsySettingsSyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(dsytest::startDriverOnBoard());
        // Static redraw requests go to a display executor that is only a number.
        ASSERT_EQ(creatRtlSignalingMsgQueue(), 0);
        // Static because its address is handed over and has to stay valid after this function
        // returns.
        static uint32_t executor = 78;
        initDsyExecPId(&executor);
        // Both senders are in place before start-up runs, so anything sent from then on is
        // captured.
        UpMapperQueues[UPQ_IMMEDIATE] = captureSender(UPQ_IMMEDIATE);
        UpMapperQueues[UPQ_FAST] = captureSender(UPQ_FAST);
        ASSERT_TRUE(inTask([] { dsyInitialization(); }));
    }

    void SetUp() override
    {
        // The markers' and the graticule's handles live on from test to test, as
        // they do on the instrument.
        std::memset(&ExecTD, 0, sizeof ExecTD);
        std::memset(&trace, 0, sizeof trace);
        for (uint32_t& s : trace.traceState)
            s = kOff;
        // Marks the modes as unknown, so the record below counts as changed whatever the previous
        // test left behind.
        dsyInitGM();
        modes = ordinaryModes();
        sync([this] { dsySyncGM(DSY_GLOBAL_MODES_ITEM, &modes); });
        // Has to follow the sync above, which itself raises settingsChanged. Clearing first would
        // let every test begin with a pending redraw.
        for (int32_t* flag : {&settingsChanged, &chanStateChanged, &mathStateChanged, &refStateChanged})
            *flag = 0;
        dsyForceWfmFlush = 0;
        dsyVAInUpdate = 0;
        dsyAcqResetOccurred = 0;
        dsySkidIsOver = 1;
        ldsyResetPendingCount = 0;
        dsyStaticWfmsReqd = 0;
        dsyRedrawZoomBox = 0;
        dsyCursorUpdateNeeded = 0;
        dsyClearRecords();
        std::lock_guard<std::mutex> hold(sentLock);
        // Emptied last, under the lock, so that answers and marker positions sent by the set-up
        // sync are not counted as the test's own.
        sent.clear();
        eots = 0;
    }

    // The assertion ends only this helper. A failure is recorded, but the calling test goes on
    // with its next line.
    void sync(std::function<void()> body) { ASSERT_TRUE(inTask(std::move(body))); }
    void syncTD() { sync([this] { dsySyncTD(DSY_TRACE_ITEM, &trace); }); }
    void syncGM() { sync([this] { dsySyncGM(DSY_GLOBAL_MODES_ITEM, &modes); }); }

    // What was sent of one parameter (the markers' positions go up the same queue).
    static std::vector<Sent> taken(int32_t paramId)
    {
        // Returns a copy, so the caller can examine it without holding the lock.
        std::lock_guard<std::mutex> hold(sentLock);
        std::vector<Sent> of;
        for (const Sent& s : sent)
            if (s.paramId == paramId)
                of.push_back(s);
        return of;
    }
    static std::vector<int32_t> callIds(const char* entry)
    {
        // Lists the identifiers of every recorded call with this name, in call order. Its length
        // therefore doubles as the number of calls.
        std::vector<int32_t> ids;
        for (const DsyCall& c : dsyCalls())
            if (std::string(c.entry) == entry)
                ids.push_back(c.identifier);
        return ids;
    }

    DsyTraceRecord trace{};
    DsyGlobalModesRecord modes{};
};

// ---- Trace data ----

TEST_F(DsySettingsSyncTest, ATraceRecordTouchesOnlyTheTracesItsMaskNames)
{
    // Every state says on, so any trace switched on besides the masked one would prove that the
    // mask was ignored.
    for (uint32_t& s : trace.traceState)
        s = kOn;
    // Bit t stands for trace index t: 0x0008 is bit 3, which is channel 4.
    trace.changedTraces = 0x0008;   // channel 4 only
    trace.activation[3] = 1;
    syncTD();
    for (int t = 0; t < 12; ++t)
        EXPECT_EQ(ExecTD.traceOn[t], t == 3 ? 1 : 0) << "trace " << t;
    EXPECT_EQ(trace.changedTraces, 0) << "the bit is taken from the received copy";
    EXPECT_EQ(chanStateChanged, 1);
    EXPECT_EQ(mathStateChanged, 0);
    EXPECT_EQ(refStateChanged, 0);
    EXPECT_EQ(callIds("dsyUpdateTraceVLimitMarker"), std::vector<int32_t>{3});
    EXPECT_EQ(ExecTD.activation[3], 1) << "the activation states are copied whole";

    // The same state again is no change.
    trace.changedTraces = 0x0008;
    // The sync has cleared the mask bit but not this flag, so both are put back by hand before the
    // repeat.
    chanStateChanged = 0;
    syncTD();
    EXPECT_EQ(chanStateChanged, 0);
}

TEST_F(DsySettingsSyncTest, WithoutChannelsAndMathsOneToThreeTheLiveFrameIsFlushed)
{
    // Trace indices 0 to 6, channels 1 to 4 and maths 1 to 3, keep the live frame. Math 4 is index
    // 7 and a reference starts at 8, so either of them alone still ends in a flush.
    const struct {
        const char* what;
        std::vector<int> on;
        int32_t flush;
    } cases[] = {
        {"nothing on", {}, 1},
        {"only math 4", {7}, 1},
        {"only a reference", {8}, 1},
        {"channel 1", {0}, 0},
        {"math 3", {6}, 0},
    };
    for (const auto& c : cases) {
        for (int t = 0; t < 12; ++t)
            trace.traceState[t] = kOff;
        for (int t : c.on)
            trace.traceState[t] = kOn;
        // Names all twelve traces, so each case fully replaces the states of the one before.
        trace.changedTraces = 0x0FFF;
        // Reset for each case, so a 1 can only come from the sync that follows.
        dsyForceWfmFlush = 0;
        syncTD();
        EXPECT_EQ(dsyForceWfmFlush, c.flush) << c.what;
    }
}

TEST_F(DsySettingsSyncTest, ReferenceAndLiveChangesAskForTheRedrawsTheyNeed)
{
    // A reference on: a static redraw; its last one off: the update plane is shown.
    trace.traceState[8] = kOn;
    // Bit 8 is the first reference. The sync takes the bit out of the record, so it is set again
    // before the switch-off below.
    trace.changedTraces = 0x0100;
    syncTD();
    EXPECT_EQ(refStateChanged, 1);
    EXPECT_EQ(dsyStaticWfmsReqd, 1);
    EXPECT_EQ(dsyVAInUpdate, 0);
    trace.traceState[8] = kOff;
    trace.changedTraces = 0x0100;
    syncTD();
    EXPECT_EQ(dsyVAInUpdate, 1) << "no reference left";

    // A channel change with persistence arms the persistence clear; without, not.
    for (uint32_t persistence : {kOff, dsyenum::INFINITE_PERSISTENCE}) {
        // Written straight into the working modes. Going through a global-modes sync could arm the
        // persistence clear by itself and blur what the trace sync does.
        dsyExecGM()->persistence = persistence;
        dsyAcqResetOccurred = 0;
        dsySkidIsOver = 1;
        ldsyResetPendingCount = 0;
        dsyVAInUpdate = 0;
        // Flips the channel against its present state, so both passes carry a real change: off to
        // on without persistence, then on to off with it.
        trace.traceState[1] = ExecTD.traceOn[1] != 0 ? kOff : kOn;
        trace.changedTraces = 0x0002;
        syncTD();
        // With persistence the sync must set all four values together; without it, each must keep
        // the value given just above.
        const bool armed = persistence != kOff;
        EXPECT_EQ(dsyAcqResetOccurred, armed ? 4 : 0) << std::hex << persistence;
        EXPECT_EQ(dsySkidIsOver, armed ? 0 : 1);
        EXPECT_EQ(ldsyResetPendingCount, armed ? 1 : 0);
        EXPECT_EQ(dsyVAInUpdate, armed ? 1 : 0);
    }
}

TEST_F(DsySettingsSyncTest, TracesCountAsOnForGrantingByActivationAndReferencesOnceInStep)
{
    // A local record takes the place of the received one, so the two sides can be put out of step
    // without a transfer.
    DsyTraceRecord received{};
    for (uint32_t& s : received.traceState)
        s = kOff;
    DsyTraceRecord* const kept = DsyTraceDataRtlPtr;
    DsyTraceDataRtlPtr = &received;
    ExecTD.traceOn[0] = 1;        // on, not yet active
    ExecTD.activation[4] = 1;     // math 1 active
    ExecTD.activation[12] = 1;    // the histogram
    ExecTD.traceOn[8] = 1;        // reference 1 on ...
    received.traceState[8] = kOn;
    received.traceState[9] = kOn; // ... but reference 2's sync is still to come
    EXPECT_EQ(dsyTraceIsOn(0, 0), 0) << "a channel counts by its activation state";
    EXPECT_EQ(dsyTraceIsOn(4, 0), 1);
    EXPECT_EQ(dsyTraceIsOn(21, 0), 1);
    // Reference 1 is on in both records, but reference 2 is on only in the received one. That
    // single mismatch is enough to make every reference count as off.
    EXPECT_EQ(dsyTraceIsOn(8, 0), 0) << "the references are not in step";
    ExecTD.traceOn[9] = 1;
    EXPECT_EQ(dsyTraceIsOn(8, 0), 1);
    // The references now agree, so this 0 comes from the reference's own off state and not from
    // the mismatch.
    EXPECT_EQ(dsyTraceIsOn(10, 0), 0) << "off";
    // The pointer must not outlive the local record. The checks above are all expectations that do
    // not stop the test, so this line is reached even when one fails.
    DsyTraceDataRtlPtr = kept;
}

// ---- Global modes ----

TEST_F(DsySettingsSyncTest, TheFirstGlobalModesRecordAppliesEveryField)
{
    // SetUp has already applied a full record, so the modes are marked unknown again to get a true
    // first record.
    dsyInitGM();
    modes = ordinaryModes();
    modes.trigTState = kOn;
    modes.gratType = kGratFull;
    syncGM();
    DsyGlobalModesRecord want = modes;
    const DsyGlobalModesRecord* got = dsyExecGM();
    want.reserved1 = got->reserved1;   // not settings: never compared
    want.reserved2 = got->reserved2;
    // The records are compared in two pieces, up to and including the byte of autoBright and from
    // gratType on. Any bytes between the two fields carry no setting and are left out.
    EXPECT_EQ(std::memcmp(got, &want, offsetof(DsyGlobalModesRecord, autoBright) + 1), 0);
    EXPECT_EQ(std::memcmp(&got->gratType, &want.gratType, sizeof want - offsetof(DsyGlobalModesRecord, gratType)),
              0);
    // Several palette fields go from unknown to known at once, yet the update must run once, not
    // once for each field.
    EXPECT_EQ(callIds("UpdateMathRefColors").size(), 1u) << "one palette update for all palette fields";
    EXPECT_EQ(callIds("UpdateTrigTMarkers").size(), 1u);
    EXPECT_EQ(gratGlyph.style, 4) << "GRATfull";
    EXPECT_EQ(bStyleChanged, 1);
    EXPECT_EQ(dsyStaticWfmsReqd, 1);
    EXPECT_EQ(settingsChanged, 1);
    EXPECT_EQ(ldsyResetPendingCount, 1) << "a format change arms the persistence clear";

    // The same record again changes nothing but asks for the live redraw.
    dsyClearRecords();
    settingsChanged = 0;
    dsyStaticWfmsReqd = 0;
    syncGM();
    EXPECT_TRUE(callIds("UpdateMathRefColors").empty());
    EXPECT_TRUE(callIds("UpdateTrigTMarkers").empty());
    EXPECT_EQ(dsyStaticWfmsReqd, 0);
    EXPECT_EQ(settingsChanged, 1);
    // This flag is normally consumed at the end of a batch, which this test does not run, so it is
    // taken down by hand.
    bStyleChanged = 0;
}

TEST_F(DsySettingsSyncTest, AReferenceUpdateRequestIsAnsweredWithZeroEachTime)
{
    modes.refUpdate = 1;
    syncGM();
    syncGM();   // the database took the 0: the mapper's next 1 is a fresh request
    // Filtered by identifier because marker positions may have gone up the same queue.
    const std::vector<Sent> got = taken(kRefUpdateId);
    ASSERT_EQ(got.size(), 2u);
    for (const Sent& s : got) {
        EXPECT_EQ(s.queue, UPQ_IMMEDIATE);
        EXPECT_EQ(s.paramId, kRefUpdateId);
        EXPECT_EQ(s.value, 0);
    }
    // The count covers both queues, so it also shows that the two syncs ended no other
    // transmission.
    EXPECT_EQ(eots, 2) << "each answer is one transaction";
    EXPECT_EQ(dsyRedrawZoomBox, 1);
    EXPECT_EQ(dsyCursorUpdateNeeded, 2);
    EXPECT_EQ(dsyStaticWfmsReqd, 1);

    modes.refUpdate = 0;
    syncGM();
    EXPECT_EQ(taken(kRefUpdateId).size(), 2u) << "no request, no answer";
}

TEST_F(DsySettingsSyncTest, HardCopyStartsAreAnsweredOnTheImmediateQueue)
{
    // The three start values each call for an answer, while the done and ready values must pass in
    // silence. Answering a ready value would have the display respond to its own reply.
    const struct {
        uint32_t toggle;
        int32_t answer;   // 0: none
    } cases[] = {
        {kStart, static_cast<int32_t>(kHardcopyReady)},
        {kHardcopyExportStart, static_cast<int32_t>(kHardcopyReady)},
        {kHardcopyMaskStart, static_cast<int32_t>(kHardcopyMaskReady)},
        {kDone, 0},
        {kHardcopyReady, 0},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard<std::mutex> hold(sentLock);
            sent.clear();
            eots = 0;
        }
        modes.hardcopyToggle = c.toggle;
        syncGM();
        const std::vector<Sent> got = taken(kHardcopyToggleId);
        if (c.answer == 0) {
            EXPECT_TRUE(got.empty()) << std::hex << c.toggle;
            // For a silent case, the absence of an answer is all there is to check; reading got[0]
            // below would go past the end of an empty list.
            continue;
        }
        ASSERT_EQ(got.size(), 1u) << std::hex << c.toggle;
        EXPECT_EQ(got[0].paramId, kHardcopyToggleId);
        EXPECT_EQ(got[0].value, c.answer) << std::hex << c.toggle;
        EXPECT_EQ(eots, 1);
    }
}

TEST_F(DsySettingsSyncTest, AMaskTestsHardCopyDoneRestartsAcquisitionsOnce)
{
    constexpr int32_t kAcqRunStopId = 0x00938070;
    constexpr int32_t kAcqRun = 0x00660004;
    for (const bool resume : {true, false}) {
        SCOPED_TRACE(resume);
        {
            std::lock_guard<std::mutex> hold(sentLock);
            sent.clear();
        }
        // Set directly, so that no mask test has to be run to reach this state.
        theMaskTestData.resumeAfterHardCopy = resume ? 1 : 0;
        modes.hardcopyToggle = kDone;
        // The same record is synced twice. A single send shows that the first sync uses up the
        // resume request and the second finds nothing to do.
        syncGM();
        syncGM();
        const std::vector<Sent> got = taken(kAcqRunStopId);
        ASSERT_EQ(got.size(), resume ? 1u : 0u);
        if (resume) {
            EXPECT_EQ(got[0].value, kAcqRun);
        }
        EXPECT_EQ(theMaskTestData.resumeAfterHardCopy, 0);
    }
}

// ---- Trigger levels ----

TEST_F(DsySettingsSyncTest, EachChangedTriggerFieldUpdatesItsMarkers)
{
    // Gives the display a known record first, so that each case below differs from it in exactly
    // one field.
    DsyTrigLevelRecord base{};
    base.trigBarStyle = kOff;
    sync([&] { dsySyncTrigLevel(DSY_TRIG_LEVEL_ITEM, &base); });
    // The expected calls are compared in order and with repeats: the bar style redraws all level
    // markers, while a changed level first moves its position and then updates its marker.
    const struct {
        const char* what;
        std::function<void(DsyTrigLevelRecord&)> edit;
        std::vector<std::string> calls;
    } cases[] = {
        {"bar style", [](DsyTrigLevelRecord& r) { r.trigBarStyle = kOn; },
         {"UpdateTriggerLevelMarkers", "UpdateMainTrigLevel", "UpdateMainTrigLevel", "UpdateMainTrigLevel",
          "UpdateMainTrigLevel", "UpdateDelayTrigLevel"}},
        {"main source 2", [](DsyTrigLevelRecord& r) { r.mainSource[2] = 0x00448004; },
         {"UpdateMainTrigLevel", "UpdateTrigTMarkers"}},
        {"delay source", [](DsyTrigLevelRecord& r) { r.delaySource = 0x00448004; }, {"UpdateDelayTrigLevel"}},
        {"main level 1", [](DsyTrigLevelRecord& r) { r.mainLevel[1] = 0.25f; },
         {"dsyUpdateMainTLevelPos", "UpdateMainTrigLevel"}},
        {"delay level", [](DsyTrigLevelRecord& r) { r.delayLevel = -1.0f; },
         {"dsyUpdateDelayTLevelPos", "UpdateDelayTrigLevel"}},
        {"main reference", [](DsyTrigLevelRecord& r) { r.mainHRef = 0.5; }, {"UpdateCaret"}},
        {"nothing", [](DsyTrigLevelRecord&) {}, {}},
    };
    for (const auto& c : cases) {
        DsyTrigLevelRecord r = base;
        c.edit(r);
        dsyClearRecords();
        sync([&] { dsySyncTrigLevel(DSY_TRIG_LEVEL_ITEM, &r); });
        std::vector<std::string> got;
        // Drops the record of the sync itself and the singular UpdateTrigTMarker. The plural
        // UpdateTrigTMarkers is a different entry and is kept, as the main source case expects it.
        for (const DsyCall& call : dsyCalls())
            if (std::string(call.entry) != "dsySyncTrigLevel" && std::string(call.entry) != "UpdateTrigTMarker")
                got.push_back(call.entry);
        EXPECT_EQ(got, c.calls) << c.what;
        // The edited record becomes the new base. Without this the next sync would also see the
        // previous edit being undone and make extra calls.
        base = r;
    }
}

// ---- End of a batch, start-up and the executor's questions ----

TEST_F(DsySettingsSyncTest, AStyleChangeInvalidatesTheTransformHistoryAtTheEndOfTheBatch)
{
    for (int t = 0; t < 12; ++t)
        for (int v = 0; v < 3; ++v)
            DsyTx[v][t].countsValid = 1;
    // SetUp applied the vector style, so this is a real change and raises bStyleChanged.
    modes.uiStyle = dsyenum::DOT_STYLE;
    syncGM();
    // The sync only raises the flag; the counts are dropped by dsySyncingDone. One sample, trace 5
    // of the main transform, is enough to show the delay.
    EXPECT_EQ(DsyTx[0][5].countsValid, 1) << "not before the end of the batch";
    sync([] { dsySyncingDone(); });
    EXPECT_EQ(bStyleChanged, 0);
    // The first index selects the transform and the second the trace. Main and zoom 1 are
    // invalidated for all twelve traces, and zoom 2 is left alone.
    for (int t = 0; t < 12; ++t) {
        EXPECT_EQ(DsyTx[0][t].countsValid, 0);
        EXPECT_EQ(DsyTx[1][t].countsValid, 0);
        EXPECT_EQ(DsyTx[2][t].countsValid, 1) << "zoom 2 keeps its counts";
    }
}

TEST_F(DsySettingsSyncTest, StartUpSetsTheFloatingPointModesAndAsksForEverything)
{
    // Start at 1, so a zero afterwards must have been read inside the task and cannot be a
    // leftover initial value.
    uint32_t exc = 1, enables = 1, rounding = 1;
    settingsChanged = 0;
    chanStateChanged = 0;
    ExecTD.traceOn[0] = 0;
    dsyClearRecords();
    // Setting the modes, start-up and reading them back share one task, because a floating-point
    // environment belongs to the thread that set it.
    ASSERT_TRUE(inTask([&] {
        // Both modes are made non-zero first; otherwise the zeros checked below would prove
        // nothing about start-up.
        setFpRoundMode(2);
        setFpExcMode(0x900);
        dsyInitialization();
        exc = getFpExcMode();
        enables = getFpExc();
        rounding = getFpRoundMode();
    }));
    EXPECT_EQ(exc, 0u);
    EXPECT_EQ(enables, 0u);
    EXPECT_EQ(rounding, 0u);
    EXPECT_EQ(ExecTD.traceOn[0], 1);
    EXPECT_EQ(callIds("InitializeSourceSlots").size(), 1u);
    EXPECT_NE(dsyAcqPreviewWDog, nullptr);
    const int32_t resetCount = static_cast<int32_t>(dsyExecGM()->persistenceResetCount);
    // The marker -1 reads as 0xFFFFFFFF in an unsigned field and as -1.0 in a float. No ordinary
    // setting equals it, so the first real record differs in these fields.
    EXPECT_EQ(dsyExecGM()->format, 0xFFFFFFFFu) << "the global modes are unknown until the first record";
    EXPECT_EQ(dsyExecGM()->persistenceTime, -1.0f);
    EXPECT_EQ(dsyExecGM()->autoBright, 0);
    EXPECT_EQ(resetCount, 3) << "the reset count is kept";

    // Each question answers once, then its flag is clear.
    EXPECT_EQ(redrawIsNeeded(), 1);
    EXPECT_EQ(redrawIsNeeded(), 0);
    EXPECT_EQ(changesInChanList(), 1);
    EXPECT_EQ(changesInChanList(), 0);
    // SetUp cleared this flag and start-up switches on only trace 0, a channel, so the references
    // have nothing to report.
    EXPECT_EQ(changesInRefList(), 0);
    EXPECT_EQ(mathIsLocked(), 1) << "nothing unlocks the math";
}

TEST_F(DsySettingsSyncTest, TheReferenceStateQuestionOnlyRecordsOnItsFirstCall)
{
    // Forces the path of a first call, whatever tests before this one have asked.
    prevRefStateInitialized = 0;
    ExecTD.activation[9] = 1;
    EXPECT_EQ(dsyRefStateChanged(), 0) << "the first call only records";
    EXPECT_EQ(dsyRefStateChanged(), 0);
    // The references occupy indices 8 to 11. This second activation differs from the recorded
    // states, so one call reports it and records it, and the next finds no difference.
    ExecTD.activation[11] = 1;
    EXPECT_EQ(dsyRefStateChanged(), 1);
    EXPECT_EQ(dsyRefStateChanged(), 0);
}

// ---- The mask shown ----

// Hit marks are colour 2 of text plane 1.
int32_t hitMarks()
{
    int32_t n = 0;
    for (UINT8 p : dsySimPlanePixels(DSY_SIM_TEXT1))
        if (p & 2)
            ++n;
    return n;
}

TEST_F(DsySettingsSyncTest, SwitchingOffTheShownMasksSourceOrFastRasterClearsTheHits)
{
    constexpr uint32_t kWfmCh1 = 0x00448004, kPositive = 0x00CE0004, kDbmsTrue = 0x008B4004;
    constexpr uint32_t kAcqZvh = 0x004E4004, kAcqRt = 0x006C0004;
    // The first mask settings create the mask display only when there is none yet, so a leftover
    // from elsewhere would spoil the check below.
    ASSERT_EQ(ptrMask, nullptr);
    DsyMaskDefineRecord define{};
    define.source = kWfmCh1;
    define.selection = 0x007FC084;   // OC1
    define.displayMask = kOn;
    define.marginMode = define.lockToWfm = define.autoFitMode = kOff;
    define.highlightHits = define.editorWindowOpen = define.filterOption = kOff;
    define.invertMask = kPositive;
    define.invertAllowed = kDbmsTrue;
    sync([&] { dsySyncMaskParams(DSY_MASK_DEFINE_ITEM, &define); });
    ASSERT_NE(ptrMask, nullptr) << "the first mask settings make the mask display";
    EXPECT_EQ(dsyMaskDisplayState(ptrMask), static_cast<int32_t>(kOn));
    for (uint32_t& st : trace.traceState)
        st = kOn;
    // All states are on, but only bits 0 and 1 are named, so just channels 1 and 2 are switched
    // on.
    trace.changedTraces = 0x0003;
    syncTD();
    // Draws one hit and insists that it is visible. Without that check, a later count of zero
    // could simply mean that nothing had ever been drawn.
    auto markHit = [this] {
        sync([] { dsyHighlightMaskHit(100, 100, 0); });
        ASSERT_GT(hitMarks(), 0);
    };
    // Channel 2 off: the hits of channel 1's mask stay.
    markHit();
    trace.traceState[1] = kOff;
    trace.changedTraces = 0x0002;
    syncTD();
    EXPECT_GT(hitMarks(), 0);
    // Channel 1, the mask's source, off: they go.
    trace.traceState[0] = kOff;
    trace.changedTraces = 0x0001;
    syncTD();
    EXPECT_EQ(hitMarks(), 0);
    // Fast raster with the mask shown clears them too.
    markHit();
    // Starts from the display's current acquisition settings, so the type is the only field that
    // changes.
    DsyAcqModeRecord acq = *dsyExecAM();
    acq.acqType = kAcqZvh;
    sync([&] { dsySyncAcqMode(DSY_ACQ_MODE_ITEM, &acq); });
    EXPECT_EQ(hitMarks(), 0);
    // Leaves fast raster again, because the working acquisition record lives on into later tests
    // and SetUp does not restore it.
    acq.acqType = kAcqRt;
    sync([&] { dsySyncAcqMode(DSY_ACQ_MODE_ITEM, &acq); });
    sync([] {
        // Deleted in a task like the other display work. Clearing the pointer afterwards restores
        // the state this test demands at its start and leaves later syncs no deleted mask to use.
        DeleteMaskDisplay(ptrMask);
        ptrMask = nullptr;
    });
}

}  // namespace
