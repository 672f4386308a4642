// The executor support library: status reports as the database receives them, the
// header-change flag cycle and the field-by-field header copies.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "acquisition/acq_engine.h"
#include "acquisition/acq_sdt_lib.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/horiz_selector.h"
#include "acquisition/move_acq.h"
#include "acquisition/timebase.h"
#include "diagnostics/autoset_opc_mask.h"
#include "executive/src/rtl_signal_bridge.h"
#include "mapper/horiz_map_layer.h"
#include "run_in_task.h"
#include "mapper/rtl_mapper_helper.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"
#include "trigger/trigger_facade.h"
#include "vxsim.h"
#include "mapper/up_data_sender.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_record_types.h"

namespace {

constexpr uint32_t acqMgr_acqCount = 0x00004058;
constexpr uint32_t acqMgr_stopped = 0x00020070;
constexpr uint32_t acqMgr_runStop = 0x00938070;
constexpr uint32_t acqMgr_acqStatus = 0x009A8070;
constexpr uint32_t acqMgr_sequenceComplete = 0x0114C070;
constexpr uint32_t acqMgr_rollAllowsMathMeasToRun = 0x01360070;
constexpr uint32_t acqMgr_acqCountGet = 0x01394070;
constexpr uint32_t saveRecallWfm_ttOff = 0x0106C05C;
constexpr uint32_t ACQrun = 0x00660004;
constexpr uint32_t ACQstop = 0x00664004;
constexpr uint32_t ACQrolling = 0x006BC004;
constexpr uint32_t ACQrunning = 0x006C4004;
constexpr uint32_t ACQstopped = 0x006C8004;
constexpr uint32_t ACQpreviewing = 0x00BD0004;
constexpr uint32_t ACQbuttonStop = 0x00004004;
constexpr uint32_t DBMSfalse = 0x008B0004;
constexpr uint32_t DBMStrue = 0x008B4004;
constexpr uint32_t DONE = 0x000B8004;
constexpr uint32_t ACQsingleSeq = 0x00014004;

// One value as the database receives it; eot marks an end of transaction.
struct Sent {
    uint32_t id;
    int32_t elem;
    double value;
    friend bool operator==(const Sent&, const Sent&) = default;
};
constexpr Sent kEot{0, 0, 0.0};
std::vector<Sent> sent;
std::vector<Sent> sentSlow;

// Builds an expected entry. The default elem of -1 is what arrives for a value sent without an
// element; the trigger offsets pass their channel number instead.
Sent v(uint32_t id, double value, int32_t elem = -1) { return {id, elem, value}; }

// Installs the recording senders once for the whole program, ahead of the first test. The
// immediate and slow queues record into separate vectors, so a test can tell which one carried a
// value.
class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        auto* q = new MapperUpDataSender();
        q->registerEndOfTransmission([](MapperUpDataReceiver*) { sent.push_back(kEot); });
        q->registerReceiveData([](MapperUpDataReceiver*, int32_t id, int32_t elem, int32_t size, const void* data) {
            // Three encodings are brought to one double: 8-byte integers, the float trigger
            // offset, and 32-bit words read as unsigned. A double holds each 32-bit value exactly,
            // so the comparisons with == are sound.
            double value = 0;
            if (size == 8) {
                int64_t x;
                std::memcpy(&x, data, 8);
                value = static_cast<double>(x);
            } else if (static_cast<uint32_t>(id) == saveRecallWfm_ttOff) {
                float f;
                std::memcpy(&f, data, 4);
                value = f;
            } else {
                int32_t x;
                std::memcpy(&x, data, 4);
                value = static_cast<uint32_t>(x);
            }
            sent.push_back({static_cast<uint32_t>(id), elem, value});
        });
        UpMapperQueues[UPQ_IMMEDIATE] = q;
        auto* slow = new MapperUpDataSender();
        slow->registerEndOfTransmission([](MapperUpDataReceiver*) { sentSlow.push_back(kEot); });
        slow->registerReceiveData([](MapperUpDataReceiver*, int32_t id, int32_t elem, int32_t, const void* data) {
            int32_t x;
            std::memcpy(&x, data, 4);
            sentSlow.push_back({static_cast<uint32_t>(id), elem, static_cast<double>(static_cast<uint32_t>(x))});
        });
        UpMapperQueues[UPQ_SLOW] = slow;
        // The timebase's run and stop post to the executor, which is not running here.
        static uint32_t pid = 1;
        // The pid is static because its address is handed over and must outlive SetUp.
        initAcqExecPid(&pid);
    }
};
// Registered during static initialisation, before the tests start. GoogleTest takes ownership of
// the object, so it is not deleted here.
const auto* environment = ::testing::AddGlobalTestEnvironment(new Environment);

class AcqSdtLib : public ::testing::Test {
protected:
    // Clears the immediate record and the acquisition structures before each test. The timebase,
    // mainHorizRunStop, mainHorizAcquireType and sentSlow are not reset here: a test that depends
    // on them sets them itself.
    void SetUp() override
    {
        sent.clear();
        acqSetup = {};
        tSetup = {};
        acqStats = {};
        maskAutoset_ignore_AcqOPC = 0;
    }
    // With the default stopAfter a run is a single sequence, the kind whose end is reported as
    // complete. Pass ACQbuttonStop for a run that goes on until the user stops it.
    void timebaseRuns(bool runs, uint32_t stopAfter = ACQsingleSeq)
    {
        TheTimebase.updateAcqStartStop(runs ? ACQrun : ACQstop, stopAfter);
    }
};

TEST_F(AcqSdtLib, OperationCompleteIsHeldBackOnceAfterTheMaskAutosetAndOnlySentWhileTheTimebaseRuns)
{
    timebaseRuns(true);
    upMapAcqRunning();
    // The flag swallows exactly one notice: the first issueAcqOPC sends nothing and clears it, and
    // the second one reports. The run state drops to 0 even for the swallowed notice.
    maskAutoset_ignore_AcqOPC = 1;
    sent.clear();
    issueAcqOPC();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(maskAutoset_ignore_AcqOPC, 0) << "the hold-back lasts one notice";
    EXPECT_EQ(getAcqRunState(), 0);

    issueAcqOPC();
    // An empty end first: it waits for the stop reason sent before.
    EXPECT_EQ(sent,
              (std::vector<Sent>{kEot, v(acqMgr_sequenceComplete, DBMStrue), v(acqMgr_runStop, ACQstop), kEot}));

    // Raises the run state to 1 again, so that the 0 checked at the end must come from issueAcqOPC
    // and not from the earlier calls.
    upMapAcqRunning();
    timebaseRuns(false);
    sent.clear();
    issueAcqOPC();
    EXPECT_TRUE(sent.empty()) << "the user stopped: nothing to tell";
    EXPECT_EQ(getAcqRunState(), 0);
}

// A stop taken after the user ran again (a stop then *RST in one message) finds the
// time base running with no sequence asked: the run must stand.
TEST_F(AcqSdtLib, AStopTakenAfterTheUserRanAgainReportsNoCompletion)
{
    // The timebase itself holds a run without a sequence here, so not even an end of transaction
    // goes out. In the next test the timebase still holds the sequence and only the mapped state
    // is newer, which does leave two empty ends.
    timebaseRuns(true, ACQbuttonStop);
    upMapAcqRunning();
    sent.clear();
    issueAcqOPC();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(getAcqRunState(), 0);
}

// The sequence ended while a newer run state was already mapped (this block has no
// mapping of its own here: the delivered state is the newest): only a run other than
// a single sequence stands against the stop.
TEST_F(AcqSdtLib, ASequenceEndingAfterANewerRunWasMappedReportsNoStop)
{
    // The mapped pair decides: a run until the button suppresses the stop, while a single-sequence
    // run or a stop state lets it through.
    struct Case {
        HorizRunStop mapped;
        bool stops;
    } cases[] = {{{ACQrun, ACQbuttonStop}, false}, {{ACQrun, ACQsingleSeq}, true}, {{ACQstop, ACQbuttonStop}, true}};
    for (const Case& c : cases) {
        // Each round sets up the same ended sequence again, because issueAcqOPC has dropped the
        // run state to 0 in the round before.
        timebaseRuns(true);
        mainHorizRunStop = c.mapped;
        upMapAcqRunning();
        sent.clear();
        issueAcqOPC();
        const std::vector<Sent> stop{kEot, v(acqMgr_sequenceComplete, DBMStrue), v(acqMgr_runStop, ACQstop), kEot};
        // The transaction ends still go out when the stop is withheld; just the two values between
        // them are missing.
        const std::vector<Sent> none{kEot, kEot};
        EXPECT_EQ(sent, c.stops ? stop : none) << std::hex << c.mapped.runState << " " << c.mapped.stopAfter;
        EXPECT_EQ(getAcqRunState(), 0);
    }
    // SetUp does not reset this global, so the test puts it back itself.
    mainHorizRunStop = {};
}

TEST_F(AcqSdtLib, RunningReportFollowsTheAcquireTypeAndRollQueuesItsMathFlagFirst)
{
    struct Case {
        uint32_t type;
        uint32_t status;
    } cases[] = {{ACQ_TYPE_RT, ACQrunning}, {ACQ_TYPE_ZVH, 0x004E8004}, {ACQ_TYPE_TREVANISH, 0x00BCC004}};
    // The running report takes its type from mainHorizAcquireType, whereas the preview and stop
    // tests below set acqSetup.acqType. The status sent is also kept and can be read back through
    // acqLastAcqStatus.
    for (const Case& c : cases) {
        mainHorizAcquireType = c.type;
        sent.clear();
        upMapAcqRunning();
        EXPECT_EQ(sent, (std::vector<Sent>{v(acqMgr_acqStatus, c.status), kEot})) << std::hex << c.type;
        EXPECT_EQ(getAcqRunState(), 1);
        EXPECT_EQ(acqLastAcqStatus(), c.status);
    }
    // In roll the math flag travels in the same transaction as the status and ahead of it, so the
    // database has the flag before it learns that the acquisition is rolling.
    mainHorizAcquireType = ACQ_TYPE_ROLL;
    sent.clear();
    upMapAcqRunning();
    EXPECT_EQ(sent, (std::vector<Sent>{v(acqMgr_rollAllowsMathMeasToRun, DBMSfalse), v(acqMgr_acqStatus, ACQrolling),
                                       kEot}));
    mainHorizAcquireType = ACQ_TYPE_RT;
}

TEST_F(AcqSdtLib, PreviewIsReportedOncePerChangeNeverInZvhAndRunningReArmsIt)
{
    // Gives the preview a known start: the last status becomes running and an earlier preview
    // state is forgotten.
    upMapAcqRunning();
    // A count other than 0 shows that both preview reports send a literal 0 and not the current
    // count.
    acqStats.acqCount = 9;
    sent.clear();
    upMapAcqPreview(true);
    upMapAcqPreview(true);
    EXPECT_EQ(sent, (std::vector<Sent>{v(acqMgr_acqStatus, ACQpreviewing), v(acqMgr_acqCount, 0), kEot}));
    sent.clear();
    upMapAcqPreview(false);
    EXPECT_EQ(sent, (std::vector<Sent>{v(acqMgr_acqStatus, ACQrunning), v(acqMgr_acqCount, 0), kEot}))
        << "back to the last status, never the preview";

    upMapAcqPreview(true);
    // Without this call the second upMapAcqPreview(true) would be a repeat and send nothing. The
    // three entries expected are the status, the count and the end of transaction.
    upMapAcqRunning();   // forgets the preview state
    sent.clear();
    upMapAcqPreview(true);
    EXPECT_EQ(sent.size(), 3u) << "the next preview is reported again";

    // Leaves the preview first, so that the next call with true is a change again. Its silence is
    // then due to the ZVH type and not to the once-per-change rule.
    upMapAcqPreview(false);
    acqSetup.acqType = ACQ_TYPE_ZVH;
    sent.clear();
    upMapAcqPreview(true);
    upMapAcqPreview(false);
    EXPECT_TRUE(sent.empty());
}

TEST_F(AcqSdtLib, StopReportCountsOneInRollAndSendsTriggerOffsetsOfAcquiredChannelsOnly)
{
    acqStats.acqCount = 57;
    // Channel 2 has an offset but a zero first demux entry, so its 0.5 must not appear. The
    // offsets are binary fractions, which pass from float to double unchanged and can be compared
    // exactly.
    acqStats.trigTimeOffset[1] = 0.25f;
    acqStats.trigTimeOffset[2] = 0.5f;
    acqStats.trigTimeOffset[3] = 0.75f;
    tSetup.chanDemuxIds[1][0] = 2;
    tSetup.chanDemuxIds[3][0] = 8;
    tSetup.chanDemuxIds[2][1] = 4;   // only the first entry says acquired

    upMapWhyStop(0);
    EXPECT_EQ(sent, (std::vector<Sent>{v(acqMgr_stopped, 0x00014004), v(acqMgr_acqStatus, ACQstopped),
                                       v(saveRecallWfm_ttOff, 0.25, 1), v(saveRecallWfm_ttOff, 0.75, 3),
                                       v(acqMgr_acqCount, 57), kEot}));
    EXPECT_EQ(acqLastAcqStatus(), ACQstopped);

    // The same count of 57 is now reported as 1. The math flag goes back to true between the
    // status and the offsets, undoing the false that a roll start sends.
    acqSetup.acqType = ACQ_TYPE_ROLL;
    sent.clear();
    upMapWhyStop(1);
    EXPECT_EQ(sent, (std::vector<Sent>{v(acqMgr_stopped, ACQbuttonStop), v(acqMgr_acqStatus, ACQstopped),
                                       v(acqMgr_rollAllowsMathMeasToRun, DBMStrue), v(saveRecallWfm_ttOff, 0.25, 1),
                                       v(saveRecallWfm_ttOff, 0.75, 3), v(acqMgr_acqCount, 1), kEot}));
}

TEST_F(AcqSdtLib, CountResetSendsZeroAndCompletesTheCountRequest)
{
    // The plain report sends the count as it is, 12, and the reset sends 0. Both mark the count
    // request as done in the same transaction, so a waiting request is answered either way.
    acqStats.acqCount = 12;
    upMapAcqCount();
    resetToZeroAndUpmapAcqCount();
    EXPECT_EQ(sent, (std::vector<Sent>{v(acqMgr_acqCount, 12), v(acqMgr_acqCountGet, DONE), kEot,
                                       v(acqMgr_acqCount, 0), v(acqMgr_acqCountGet, DONE), kEot}));
}

TEST_F(AcqSdtLib, BlockingAcquisitionWaitsForTheBatchesOnlyInResetStateTwo)
{
    const uint32_t ON = 0x00268004, OFF = 0x00264004;
    struct Case {
        int16_t state;
        uint32_t meta;
        bool result;
        int16_t after;
    } cases[] = {{2, OFF, true, 2}, {2, ON, false, 1}, {1, OFF, false, 1}, {0, ON, false, 0}};
    // Only state 2 with the flag off gives true, and it stays 2. With the flag on, state 2 falls
    // to 1 and the answer is false; states 1 and 0 give false and are left alone.
    for (const Case& c : cases) {
        acqSetup.wfmDBresetState = c.state;
        rtl_meta_inProgress = c.meta;
        EXPECT_EQ(continueBlockingAcquisition(), c.result) << c.state << " " << c.meta;
        EXPECT_EQ(acqSetup.wfmDBresetState, c.after);
    }
    rtl_meta_inProgress = OFF;
}

TEST_F(AcqSdtLib, TriggerStatusGoesUpTheSlowQueueAndIsSaveOnceStopped)
{
    constexpr uint32_t trigMgr_status = 0x01298070;
    raxInit();   // the status is read from the trigger logic's latches
    initSysWaiter();
    acqModelSupportInit();   // the facade's graph needs the mapper helper
    TriggerFacade facade;
    sentSlow.clear();
    // A stopped acquisition gives a fixed status. The running one depends on what the latches
    // hold, so it is compared with getLastStatus and with the value sent instead of a constant.
    EXPECT_EQ(facade.upMapTriggerStatus(ACQstopped), TriggerFacade::TRIGsave);
    const uint32_t running = facade.upMapTriggerStatus(ACQrunning);
    EXPECT_EQ(running, facade.getLastStatus());
    EXPECT_EQ(sentSlow, (std::vector<Sent>{v(trigMgr_status, TriggerFacade::TRIGsave), kEot,
                                           v(trigMgr_status, running), kEot}));
    EXPECT_TRUE(sent.empty()) << "nothing on the immediate queue";
}

// No other test here calls delayAcqProcess, so its counter starts at 0.
TEST(DelayAcqProcess, YieldsOneTickOnTheFirstCallAndEveryThirtySecondAfter)
{
    // With the manual clock a tick passes only when the test advances it, so each yield holds the
    // task until the loop below has seen it.
    vxsimClockManual(true);
    std::atomic<int> done{0};
    std::function<void()> body = [&done] {
        for (int call = 1; call <= 70; ++call) {
            delayAcqProcess();
            done.store(call);
        }
    };
    TASK_ID tid = fwtest::spawnFunction("tDelayAcq", &body);
    ASSERT_NE(tid, ERROR);
    std::vector<int> yieldedOn;
    // The task is not ready only while it waits out a tick; each advance lets it go on.
    while (done.load() < 70) {
        if (taskIsReady(tid)) {
            std::this_thread::yield();
            continue;
        }
        // done is stored after a call returns, so the call now waiting is done + 1. With 32 calls
        // finished, for instance, the task sits in call 33.
        yieldedOn.push_back(done.load() + 1);
        vxsimClockAdvance(1);
        // Waits until the task has visibly moved on: it is ready, has finished, or has completed
        // the recorded call. Otherwise the outer loop could find it still pending and record the
        // same yield twice.
        while (!taskIsReady(tid) && done.load() < 70 && done.load() + 1 == yieldedOn.back())
            std::this_thread::yield();
    }
    // The task uses body and done, which are locals of this test, so it has to end before they go
    // out of scope.
    EXPECT_EQ(vxsimTaskWait(tid, 5000), 0);
    vxsimClockManual(false);
    // The yields are 32 calls apart: 1, 33, 65. The next would be call 97, beyond the 70 made
    // here.
    EXPECT_EQ(yieldedOn, (std::vector<int>{1, 33, 65}));
}

// ---- Header copies ----

class HeaderCopy : public AcqSdtLib {
protected:
    WfmFacade local{WFMDATA_VECTOR, 1};
    WfmFacade slot{WFMDATA_VECTOR, 1};
    void SetUp() override
    {
        AcqSdtLib::SetUp();
        // Nearly every field gets a value of its own, so a copy that mixes up two fields shows as
        // a mismatch.
        local.setImplicitDimensionUserViewScale(2e-6, 0, 0);
        local.setImplicitDimensionUserViewUnits("s", 0, 0);
        local.setImplicitDimensionUserViewOffset(-1e-6, 0, 0);
        local.setHorizontalReference(50.0, 0, 0);
        local.setTriggerDelay(3e-9, 0, 0);
        local.setExplicitDimensionUserViewScale(0.5, 0, 0);
        local.setExplicitDimensionUserViewUnits("V", 0, 0);
        local.setExplicitDimensionUserViewOffset(0.125, 0, 0);
        local.setExplicitDimensionReferencePoint(0.0625, 0, 0);
        local.setImplicitDimensionScale(4e-10, 0, 0);
        local.setImplicitDimensionOffset(-2e-7, 0, 0);
        local.setExplicitDimensionScale(0.004, 0, 0);
        local.setExplicitDimensionOffset(0.3, 0, 0);
        // Entry 0 starts as changed, the state in which moveUserViewToSlot does its copy. The 7
        // accumulated waveforms put in the slot show whether a test's calls reset the count.
        acqLocalWfmHeader[0] = {ACQ_HEADER_CHANGED, &local};
        slot.setAccumulatedWfmCnt(7, 0);
    }
    // The entry points at local, which ends with the fixture, so it is cleared before that.
    void TearDown() override { acqLocalWfmHeader[0] = {}; }
};

TEST_F(HeaderCopy, FlagCyclesOneTwoZeroAndCopiesEveryField)
{
    // First half of the cycle: the changed flag lets the user view through, restarts the
    // accumulated count at 0 and moves the flag on to view written.
    moveUserViewToSlot(0, &slot);
    EXPECT_EQ(getHeaderChangeFlag(0), ACQ_HEADER_VIEW_WRITTEN);
    EXPECT_EQ(slot.getAccumulatedWfmCnt(0), 0u);
    char units[MAX_UNITS_LENGTH];
    EXPECT_DOUBLE_EQ(slot.getImplicitDimensionUserViewScale(0, 0), 2e-6);
    slot.getImplicitDimensionUserViewUnits(units, 0, 0);
    EXPECT_STREQ(units, "s");
    EXPECT_DOUBLE_EQ(slot.getImplicitDimensionUserViewOffset(0, 0), -1e-6);
    EXPECT_DOUBLE_EQ(slot.getHorizontalReference(0, 0), 50.0);
    EXPECT_DOUBLE_EQ(slot.getTriggerDelay(0, 0), 3e-9);
    EXPECT_DOUBLE_EQ(slot.getExplicitDimensionUserViewScale(0, 0), 0.5);
    slot.getExplicitDimensionUserViewUnits(units, 0, 0);
    EXPECT_STREQ(units, "V");
    EXPECT_DOUBLE_EQ(slot.getExplicitDimensionUserViewOffset(0, 0), 0.125);
    EXPECT_DOUBLE_EQ(slot.getExplicitDimensionReferencePoint(0, 0), 0.0625);
    EXPECT_NE(slot.getImplicitDimensionScale(0, 0), 4e-10) << "scaling waits for the data write";

    // Second half: the view-written flag lets the scaling through and then returns to unchanged,
    // so further calls copy nothing until the header is marked as changed again.
    moveScalingInfoToSlot(0, &slot);
    EXPECT_EQ(getHeaderChangeFlag(0), ACQ_HEADER_UNCHANGED);
    EXPECT_DOUBLE_EQ(slot.getImplicitDimensionScale(0, 0), 4e-10);
    EXPECT_DOUBLE_EQ(slot.getImplicitDimensionOffset(0, 0), -2e-7);
    EXPECT_DOUBLE_EQ(slot.getExplicitDimensionScale(0, 0), 0.004);
    EXPECT_DOUBLE_EQ(slot.getExplicitDimensionOffset(0, 0), 0.3);
}

TEST_F(HeaderCopy, FlagZeroWritesNothingAndKeepsTheAccumulatedCount)
{
    setHeaderChangeFlag(0, ACQ_HEADER_UNCHANGED);
    const double before = slot.getImplicitDimensionUserViewScale(0, 0);
    moveUserViewToSlot(0, &slot);
    moveScalingInfoToSlot(0, &slot);
    // Neither call touches the slot while the flag is 0, so an accumulation in progress keeps its
    // 7 waveforms.
    EXPECT_EQ(slot.getAccumulatedWfmCnt(0), 7u);
    EXPECT_DOUBLE_EQ(slot.getImplicitDimensionUserViewScale(0, 0), before);
    EXPECT_NE(slot.getExplicitDimensionScale(0, 0), 0.004);
    EXPECT_EQ(getHeaderChangeFlag(0), ACQ_HEADER_UNCHANGED);
}

TEST_F(HeaderCopy, VerticalResolutionIsTheScaleTimesTheUnusedBitsOfTheSampleWord)
{
    struct Case {
        int32_t bits;
        double factor;
    } cases[] = {{8, 256.0}, {10, 64.0}, {16, 1.0}};
    for (const Case& c : cases) {
        moveVertScalingInfoToSlot(&local, &slot, c.bits);
        EXPECT_DOUBLE_EQ(slot.getExplicitDimensionResolution(0, 0), 0.004 * c.factor) << c.bits << " bits";
    }
}

TEST_F(HeaderCopy, DatabaseSetsExchangeTheVerticalAxisThroughImplicitDimensionOne)
{
    // A ZIZIR set keeps its vertical axis in implicit dimension 1, a vector in explicit dimension
    // 0. The copy has to pick the dimension separately for source and destination.
    WfmFacade dbLocal{WFMDATA_ZIZIR, 1};
    WfmFacade dbSlot{WFMDATA_ZIZIR, 1};
    dbLocal.setImplicitDimensionUserViewScale(0.2, 1, 0);
    dbLocal.setImplicitDimensionUserViewOffset(-0.4, 1, 0);
    dbLocal.setImplicitDimensionReferencePoint(0.5, 1, 0);
    dbLocal.setImplicitDimensionScale(0.008, 1, 0);
    dbLocal.setImplicitDimensionOffset(0.6, 1, 0);
    const double resolutionBefore = dbSlot.getExplicitDimensionResolution(0, 0);

    // Each pair of kinds: where the vertical user view comes from and goes to.
    moveVertUserViewToSlot(&dbLocal, &dbSlot);
    EXPECT_DOUBLE_EQ(dbSlot.getImplicitDimensionUserViewScale(1, 0), 0.2);
    EXPECT_DOUBLE_EQ(dbSlot.getImplicitDimensionUserViewOffset(1, 0), -0.4);
    EXPECT_DOUBLE_EQ(dbSlot.getImplicitDimensionReferencePoint(1, 0), 0.5);
    moveVertUserViewToSlot(&dbLocal, &slot);
    EXPECT_DOUBLE_EQ(slot.getExplicitDimensionUserViewScale(0, 0), 0.2);
    EXPECT_DOUBLE_EQ(slot.getExplicitDimensionReferencePoint(0, 0), 0.5);
    // The vector's 0.5 and 0.125 must replace the 0.2 and -0.4 that the first copy left in dbSlot.
    moveVertUserViewToSlot(&local, &dbSlot);
    EXPECT_DOUBLE_EQ(dbSlot.getImplicitDimensionUserViewScale(1, 0), 0.5);
    EXPECT_DOUBLE_EQ(dbSlot.getImplicitDimensionUserViewOffset(1, 0), 0.125);

    // Between two database sets the 8 bits have no effect: the scale and offset move over, and the
    // explicit resolution keeps the value read before the copies.
    moveVertScalingInfoToSlot(&dbLocal, &dbSlot, 8);
    EXPECT_DOUBLE_EQ(dbSlot.getImplicitDimensionScale(1, 0), 0.008);
    EXPECT_DOUBLE_EQ(dbSlot.getImplicitDimensionOffset(1, 0), 0.6);
    EXPECT_DOUBLE_EQ(dbSlot.getExplicitDimensionResolution(0, 0), resolutionBefore) << "no explicit resolution";
}

TEST_F(HeaderCopy, ZvhScalesHorizontallyToFiveHundredColumnsAndMapsTheVerticalToTheRaster)
{
    // 1000 points shown on 500 columns put two points in each column, so the scale doubles from
    // 4e-10 to 8e-10.
    local.setImplicitDimensionSize(1000, 0, 0);
    WfmFacade raster{WFMDATA_ZIZIR, 1};
    moveZvhHorizScalingInfoToSlot(&local, &raster);
    EXPECT_DOUBLE_EQ(raster.getImplicitDimensionScale(0, 0), 4e-10 * 1000 / 500);
    moveZvhVertScalingInfoToSlot(&local, &local, &raster);
    // The scale becomes 0.004 * -256 = -1.024; the negative sign turns the axis round. The offset
    // rises by 0.004 * 6400 * 3.96 = 101.376, from 0.3 to 101.676.
    EXPECT_DOUBLE_EQ(raster.getImplicitDimensionScale(1, 0), 0.004 * -256);
    EXPECT_DOUBLE_EQ(raster.getImplicitDimensionOffset(1, 0), 0.3 + 0.004 * 6400 * 3.96);
}

}  // namespace
