// The horizontal hookup, the selector and the five modes, driven as the acquisition
// block drives them: items delivered through the net manager, consumers run in one
// pass. What the modes did shows in acqSetup/tSetup and the timebase's state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "acqproc_sim.h"
#include "acquisition/acq_engine.h"
#include "acquisition/acq_rtl_hookups.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/horiz_modes.h"
#include "acquisition/horiz_selector.h"
#include "acquisition/timebase.h"
#include "digitizer/trevanish_records.h"
#include "digitizer/zvh_raster.h"
#include "executive/src/rtl_signal_bridge.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/up_data_sender.h"
#include "digitizer/dig_rtl_hookups.h"
#include "platform/hw/daculator_chain.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"
#include "platform/hw_account.h"
#include "platform/tasks/tests/run_in_task.h"
#include "trigger/trigger_facade.h"
#include "zero_skew_trigger.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr uint32_t DIGaverage = 0x0009C004;
constexpr uint32_t DIGsample = 0x000AC004;
constexpr uint32_t DSYxyFormat = 0x000DC004;
constexpr uint32_t DSYytFormat = 0x000E0004;
constexpr uint32_t ACQrun = 0x00660004;
constexpr uint32_t ACQstop = 0x00664004;
constexpr uint32_t ACQbuttonStop = 0x00004004;
constexpr uint32_t ON = ACQ_CHANNEL_ON;
constexpr uint32_t OFF = ACQ_CHANNEL_OFF;

// The number of channels on is counted from `on`, so the two cannot disagree: {ON, ON, OFF, OFF}
// gives 2.
HorizAcqState acqState(uint32_t mode, std::array<uint32_t, 4> on, int16_t ilv, int16_t et, int32_t maxFrames)
{
    const auto n = static_cast<int16_t>(std::count(on.begin(), on.end(), ON));
    // 10 ns sample interval (index 8), 500 points, time/div row 0.
    return HorizAcqState(mode, on, n, ilv, et, 8, 0, 1e-8, 500, 0, 0, 0, maxFrames, 0, 1.0f, 0, 0, 1, 4);
}

// Values up-mapped as 32-bit parameters, in order.
std::vector<std::pair<int32_t, int32_t>> upMapped;
// Receives what the up-mapper queues send. A parameter of another size is still logged, with the
// value 0, so the order of the ids stays complete.
void takeUpValue(MapperUpDataReceiver*, int32_t paramId, int32_t, int32_t size, const void* data)
{
    int32_t v = 0;
    if (size == 4)
        std::memcpy(&v, data, 4);
    upMapped.emplace_back(paramId, v);
}

// gtest builds a new fixture for each test, so this constructor repeats the whole start-up each
// time. The records are globals, which is why they are overwritten here instead of trusting what
// the last test left.
class HorizModes : public ::testing::Test {
protected:
    HorizModes()
    {
        // The clock-reference switch talks to the co-processor: without it the link's
        // transmitter would stay stuck and its watchdog would stop the process.
        acqprocSimInstall();
        raxInit();
        initSysWaiter();   // the interpolator controls are DACs
        initDaculator(theChains, 1);
        // Run and pause go to an executor that is never there.
        creatRtlSignalingMsgQueue();
        // Static because its address is handed over, and that has to stay valid after the
        // constructor returns.
        static uint32_t executor = 77;
        initAcqExecPid(&executor);
        hwAccount.Acq_memActual = 0x800000;
        acqCppNetMgrInit(nullptr);
        horiztest::installZeroSkewTrigger();
        // The templates outlive a single test, so only the first fixture to find them missing
        // creates them.
        if (!acqWfmHeaderTemplatesExist())
            acqCreateDefaultWfmHeaderTemplates();
        for (int32_t q : {UPQ_IMMEDIATE, UPQ_FAST, UPQ_SLOW}) {
            UpMapperQueues[q] = new MapperUpDataSender();
            UpMapperQueues[q]->registerEndOfTransmission([](MapperUpDataReceiver*) {});
            UpMapperQueues[q]->registerReceiveData(&takeUpValue);
        }
        // Emptied before the hookups run, so whatever they send up is kept along with the values
        // of the test.
        upMapped.clear();
        // The horizontal hookup comes before the digitizer's fast-raster one.
        rtlHorizHookup();
        rtlZvhHookup();
        // Runs once both hookups are through, so that it finds the consumers they registered.
        TheAcqConsFuncDataDispatcher.optimize();
        // Reset only after the hookup, which already makes a mode current, so nothing left by that
        // step gets into the test.
        acqSetup = AcqSetup{};
        tSetup = TimebaseSetup{};
        zvhDsyInfo = ZvhDsyInfo{0, DSYytFormat, 0, 0, 0.0f};
        trevanishCount = 1;
        HorizUserUnits units{};
        // Fits the record that acqState() describes: ten divisions of 500 ns make 5 us, which is
        // 500 points at 10 ns.
        units.timePerDiv = 5e-7;
        units.sampleInterval = 1e-8;
        units.viewSize = 10.0;
        mainHorizUserUnits = units;
        mainHorizTrigPos = HorizTrigPos{50.0, 0.0, {0.0, 0.0, 0.0, 0.0}};
        // The 16 is the factor behind the 16 x 10 frames of the equivalent-time cases, and the
        // 16000 comes back as wfmDBsampleTarget.
        mainHorizAverages = HorizAverages{16, 1, 1, 16000};
    }

    // The size sent is that of T, so the argument must have exactly the item's type. Delivering
    // alone changes no mode; the consumers act in acqProcessChanges.
    template <typename T>
    void deliver(int32_t id, T record)
    {
        TheAcqCppNetMgr.handleDataElementSent(id, sizeof record, &record);
    }

    // One batch: the given type with the acquisition state, run state and averages.
    void batch(uint32_t type, const HorizAcqState& state, uint32_t runState = ACQrun)
    {
        deliver(HORIZ_ACQ_TYPE_ITEM, type);
        deliver(HORIZ_ACQ_STATE_ITEM, state);
        deliver(HORIZ_RUN_STOP_ITEM, HorizRunStop{runState, ACQbuttonStop});
        // A single pass takes all three items, so the modes see them together and not in three
        // separate steps.
        acqProcessChanges();
    }

    // returnInterleaveMode is called on the concrete type. The reference is valid only after the
    // hookup has registered this mode.
    ZvhHorizType& zvh() { return *dynamic_cast<ZvhHorizType*>(HorizSystem->getSubtype(ACQ_TYPE_ZVH)); }
};

}  // namespace

TEST_F(HorizModes, HookupAddsTheItemsAndMakesRealTimeCurrentBeforeAnyData)
{
    struct Item {
        int32_t id;
        int32_t size;
        RtlResetLevels level;
    };
    const Item items[] = {
        {0x200009, 1, RTL_RESET_ASYNC},
        {0x200000, sizeof(HorizAcqState), RTL_RESET_ACQ},
        {0x200003, sizeof(HorizTrigPos), RTL_RESET_ACQ},
        {0x200002, sizeof(HorizUserUnits), RTL_RESET_ACQ},
        {0x200001, 4, RTL_RESET_ACQ},
        {0x200004, sizeof(HorizAverages), RTL_RESET_ACQ},
        {0x200005, sizeof(HorizRunStop), RTL_RESET_ACQ},
        {0x200008, 28, RTL_RESET_ASYNC},
    };
    for (const Item& item : items) {
        auto* data = dynamic_cast<AcqRtlData*>(TheAcqRtlDataList.retriveRtlDataElement(item.id));
        // A fatal check, because the next two lines go through the pointer. Null means that the
        // item is missing or is of another class.
        ASSERT_NE(data, nullptr) << std::hex << item.id;
        EXPECT_EQ(data->getSize(), item.size) << std::hex << item.id;
        EXPECT_EQ(data->getResetLevel(), item.level) << std::hex << item.id;
    }
    EXPECT_EQ(mainHorizAcquireType, ACQ_TYPE_RT);
    EXPECT_EQ(HorizSystem->currentMode(), HorizSystem->getSubtype(ACQ_TYPE_RT));
    // The order of the types here fixes the indices used in the casts below.
    std::vector<AbstractHorizInterface*> modes;
    for (uint32_t type : {ACQ_TYPE_RT, ACQ_TYPE_ZVH, ACQ_TYPE_ET, ACQ_TYPE_TREVANISH, ACQ_TYPE_ROLL})
        modes.push_back(HorizSystem->getSubtype(type));
    EXPECT_NE(dynamic_cast<RtHorizType*>(modes[0]), nullptr);
    EXPECT_NE(dynamic_cast<ZvhHorizType*>(modes[1]), nullptr);
    EXPECT_NE(dynamic_cast<EtHorizType*>(modes[2]), nullptr);
    EXPECT_NE(dynamic_cast<TrevanishHorizType*>(modes[3]), nullptr);
    EXPECT_NE(dynamic_cast<RollHorizType*>(modes[4]), nullptr);
    // The hookup must have assigned the id by now, as getAcqEngineId stops the task while it is
    // still 0.
    EXPECT_GE(HorizSystem->getAcqEngineId(), ACQ_PRIVATE_ID_BASE);
}

namespace {

// A mode that records the calls it receives.
class RecordingMode : public virtual AbstractHorizInterface {
public:
    // The log is borrowed and must outlive the mode. Null will do only where no method is called,
    // as in the test of impossible states.
    RecordingMode(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
    void activate() override { log->push_back(name + " activate"); }
    void deactivate() override { log->push_back(name + " deactivate"); }
    void updateStartStop() override { log->push_back(name + " startStop"); }
    void updateState() override { log->push_back(name + " state"); }
    void updateTrigPos() override { log->push_back(name + " trigPos"); }
    void updateAverages() override { log->push_back(name + " averages"); }
    void updateUserUnits() override { log->push_back(name + " userUnits"); }
    void updateAcqEngine() override { log->push_back(name + " engine"); }

private:
    std::string name;
    std::vector<std::string>* log;
};

}  // namespace

TEST_F(HorizModes, SelectorSwitchesModesAndForwardsToTheCurrentOne)
{
    std::vector<std::string> log;
    // Never destroyed, as in the firmware; kept where the leak checker sees it.
    static HorizSelector* selector = nullptr;
    selector = new HorizSelector();
    RecordingMode a("a", &log), b("b", &log);
    // Registration makes `a` current without activating it: the expected log has no "a activate"
    // and begins with its deactivation.
    selector->addSubtype(0x11, &a);
    EXPECT_EQ(mainHorizAcquireType, 0x11u) << "the first registered type becomes the mapped one";
    selector->addSubtype(0x22, &b);
    // The selector takes the new type from this mapped variable; updateAcquireType has no
    // argument, so the variable must be written first.
    mainHorizAcquireType = 0x22;
    selector->updateAcquireType();
    selector->updateTrigPos();
    mainHorizAcquireType = 0x22;   // the same type again still cycles the mode
    selector->updateAcquireType();
    EXPECT_EQ(log, (std::vector<std::string>{"a deactivate", "b activate", "b trigPos", "b deactivate",
                                             "b activate"}));
}

TEST_F(HorizModes, SelectorStopsOnImpossibleStates)
{
    fwtest::LogCapture log;
    static HorizSelector* selector = nullptr;   // never destroyed, as in the firmware
    // A selector of its own, with no engine id assigned. Being static, it can be used in the
    // lambdas without a capture, while `m` has to be captured.
    selector = new HorizSelector();
    RecordingMode m("m", nullptr);
    EXPECT_EQ(1, fwtest::runInTaskState([] { selector->getAcqEngineId(); }));
    EXPECT_EQ(1, log.count("Assertion failed: acqEngineId != 0"));
    EXPECT_EQ(1, fwtest::runInTaskState([] { selector->getSubtype(0x33); }));
    // Seven registrations are accepted, even of the same mode under different types, and the
    // eighth stops the task. The hookup itself needs five.
    for (uint32_t t = 1; t <= 7; ++t)
        selector->addSubtype(t, &m);
    EXPECT_EQ(1, fwtest::runInTaskState([&m] { selector->addSubtype(8, &m); }));
    EXPECT_EQ(1, log.count("Assertion failed: maxDispatchList < MAX_ACQ_TYPES_LIST -1"));
}

TEST_F(HorizModes, ATypeChangeRunsStateTriggerUnitsAndEngineOfTheNewModeInOneBatch)
{
    deliver(HORIZ_ACQ_TYPE_ITEM, ACQ_TYPE_ET);
    deliver(HORIZ_USER_UNITS_ITEM, mainHorizUserUnits);
    // Written straight into the mapped record with no state item delivered, so the state step
    // checked below must have been set off by the type change.
    mainTimeBase = acqState(DIGsample, {ON, OFF, OFF, OFF}, 1, 10, 1000);
    acqProcessChanges();
    EXPECT_EQ(HorizSystem->currentMode(), HorizSystem->getSubtype(ACQ_TYPE_ET));
    EXPECT_EQ(acqSetup.acqType, ACQ_TYPE_ET) << "state";
    EXPECT_EQ(tSetup.etRatio, 10) << "state";
    EXPECT_EQ(tSetup.recLength, 500) << "trigger position";
    EXPECT_GT(tSetup.sampleQueueLength, 0) << "trigger position";
    EXPECT_EQ(tSetup.viewSize, 10.0) << "user units";
    EXPECT_EQ(tSetup.acqRecordPoints, 500);
}

TEST_F(HorizModes, FastRasterInterleaveFollowsTheConstraintRowAndTheChannelsOn)
{
    // The expected mode goes with the ratio: 4 with 3, 2 with 1 and 1 with 0. Row 0 gives up
    // interleaving step by step as channels come on, while row 15 never interleaves.
    struct Case {
        int32_t node;   // row 0 has mask 0x124, row 15 0x111
        int32_t channels;
        int16_t ratio;
        int32_t mode;
    };
    const Case cases[] = {
        {0, 1, 4, 3}, {0, 2, 2, 1}, {0, 3, 1, 0}, {0, 4, 1, 0},
        {15, 1, 1, 0}, {15, 2, 1, 0}, {15, 3, 1, 0}, {15, 4, 1, 0},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a call that leaves the ratio unwritten fails.
        int16_t ilv = -1;
        EXPECT_EQ(zvh().returnInterleaveMode(c.node, c.channels, DIGsample, &ilv), c.mode)
            << "node " << c.node << ", " << c.channels << " channels";
        EXPECT_EQ(ilv, c.ratio) << "node " << c.node << ", " << c.channels << " channels";
    }
}

TEST_F(HorizModes, FastRasterXYPlacesA500PointRecordAtHalfWithA700ByteQueue)
{
    // The state asks for an interleave ratio of 1, yet 2 is expected: this mode works out its own
    // from the row and the channels on, as in the case {0, 2, 2, 1} above.
    batch(ACQ_TYPE_ZVH, acqState(DIGsample, {ON, ON, OFF, OFF}, 1, 1, 1000));
    EXPECT_EQ(tSetup.ilvRatio, 2) << "two channels on row 0";
    ASSERT_NE(zvhLocalWfmHeader[0], nullptr) << "pixmap headers exist while the mode is active";
    EXPECT_EQ(zvhLocalWfmHeader[0]->getImplicitDimensionSize(0, 0), 500u) << "columns";
    EXPECT_EQ(zvhLocalWfmHeader[0]->getImplicitDimensionSize(1, 0), 200u) << "rows";

    zvhDsyInfo.format = DSYxyFormat;
    // This pass carries only the display format. The lengths checked next are those in force after
    // it.
    deliver(ZVH_DSY_INFO_ITEM, zvhDsyInfo);
    acqProcessChanges();
    EXPECT_EQ(tSetup.recLength, 500);
    EXPECT_EQ(tSetup.sampleQueueLength, 700);
    // 50 % of 500 points at 200 ns, less the trigger skews of a few samples.
    EXPECT_NEAR(tSetup.preTTime, 250 * 2e-07, 5 * 2e-07);

    // Leaving for another type is what deactivates the mode, so the headers have to be fetched
    // anew after each activation and not kept.
    batch(ACQ_TYPE_RT, acqState(DIGsample, {ON, OFF, OFF, OFF}, 1, 1, 1000));
    EXPECT_EQ(zvhLocalWfmHeader[0], nullptr) << "gone with the mode's deactivation";
}

// The frames are a base count times the equivalent-time ratio, divided by the channels on: the
// base is 16 when averaging and 2 when sampling. The maximum then limits the result, so 80 becomes
// 50 when only 50 are allowed. With no channel on the divisor is 1, not 0.
TEST_F(HorizModes, EquivalentTimeFramesShareTheCountAmongTheChannelsOn)
{
    struct Case {
        uint32_t mode;
        std::array<uint32_t, 4> on;
        int32_t maxFrames;
        int32_t frames;
    };
    const Case cases[] = {
        {DIGaverage, {ON, ON, OFF, OFF}, 1000, 80},   // 16 x 10 / 2
        {DIGaverage, {ON, ON, OFF, OFF}, 50, 50},
        {DIGaverage, {ON, OFF, OFF, OFF}, 1000, 160},
        {DIGsample, {ON, ON, ON, ON}, 1000, 5},       // 2 x 10 / 4
        {DIGaverage, {OFF, OFF, OFF, OFF}, 1000, 160}, // none on counts as one
    };
    for (const Case& c : cases) {
        batch(ACQ_TYPE_ET, acqState(c.mode, c.on, 1, 10, c.maxFrames));
        // curFrameCount is larger than the frame number by this size ratio. The maximum applies
        // before the multiplication: the second case expects 50 times the ratio, not 50.
        EXPECT_EQ(tSetup.curFrameCount, c.frames * TheTimebase.returnRtEtframeSizeRatio())
            << c.maxFrames << " frames at most";
    }
}

TEST_F(HorizModes, RollResetsAccumulatedDataOnlyInItsEngineStep)
{
    batch(ACQ_TYPE_ROLL, acqState(DIGsample, {ON, OFF, OFF, OFF}, 1, 1, 1000));
    EXPECT_EQ(acqSetup.accumResetRequest, 1) << "the batch ended with the engine step";
    // Cleared by hand so that a new request from one of the following steps would show.
    acqSetup.accumResetRequest = 0;
    // These steps are called on the selector directly, because a pass through the dispatcher would
    // end with the engine step and raise the request again.
    HorizSystem->updateTrigPos();
    HorizSystem->updateStartStop();
    HorizSystem->updateAverages();
    EXPECT_EQ(acqSetup.accumResetRequest, 0);
    EXPECT_EQ(acqSetup.wfmDBcount, 1);
    // This comes from the mapped averages set in the constructor; no averages item was delivered.
    EXPECT_EQ(acqSetup.wfmDBsampleTarget, 16000);
    HorizSystem->updateAcqEngine();
    EXPECT_EQ(acqSetup.accumResetRequest, 1);
}

TEST_F(HorizModes, StoppedFastRasterStartStopQueuesNothingAndKeepsTheData)
{
    batch(ACQ_TYPE_ZVH, acqState(DIGsample, {ON, OFF, OFF, OFF}, 1, 1, 1000));
    acqSetup.accumResetRequest = 0;
    // Kept to show at the end that the batch had set a length, so the 0 found after the stop is
    // the one planted here and not a value that was never filled.
    const int32_t queue = tSetup.sampleQueueLength;
    tSetup.sampleQueueLength = 0;
    // The only item in this pass, so anything that changes would come from the start/stop step.
    deliver(HORIZ_RUN_STOP_ITEM, HorizRunStop{ACQstop, ACQbuttonStop});
    acqProcessChanges();
    EXPECT_EQ(acqSetup.accumResetRequest, 0);
    EXPECT_EQ(tSetup.sampleQueueLength, 0) << "nothing else ran";
    EXPECT_GT(queue, 0);
}

TEST_F(HorizModes, SegmentedFramesBeyondTheMaximumStopTheTask)
{
    // Set before the batch, which builds the headers from it. The next fixture puts it back to 1.
    trevanishCount = 20;
    batch(ACQ_TYPE_TREVANISH, acqState(DIGsample, {ON, OFF, OFF, OFF}, 1, 1, 1000));
    EXPECT_EQ(acqLocalWfmHeader[0].header->getWaveformSetType(), WFMSET_TREVANISH);
    EXPECT_EQ(acqLocalWfmHeader[0].header->getNumberOfTrevanishs(0), 20u);
    // The same parameter carries the frame count while the mode is active and -1 once real time
    // has taken over.
    const std::pair<int32_t, int32_t> frames20{0x014F0054, 20}, framesNone{0x014F0054, -1};
    EXPECT_NE(std::find(upMapped.begin(), upMapped.end(), frames20), upMapped.end());
    EXPECT_EQ(acqSetup.wfmDBsampleTarget, 0) << "no averages arrived yet";
    HorizSystem->updateAverages();
    EXPECT_EQ(acqSetup.wfmDBcount, 1);
    EXPECT_EQ(acqSetup.wfmDBsampleTarget, 16000);

    fwtest::LogCapture log;
    // Lowered directly in the mapped record: 20 frames passed against the 1000 of the batch, but
    // 20 <= 10 fails in the trigger step.
    mainTimeBase.maxFrameCount = 10;
    EXPECT_EQ(1, fwtest::runInTaskState([] { HorizSystem->updateTrigPos(); }));
    EXPECT_EQ(1, log.count("Assertion failed: trevanishCount <= t.maxFrameCount"));

    // This batch also replaces the lowered maximum with 1000 again, and real time must turn the
    // header back into a single waveform.
    batch(ACQ_TYPE_RT, acqState(DIGsample, {ON, OFF, OFF, OFF}, 1, 1, 1000));
    EXPECT_EQ(acqLocalWfmHeader[0].header->getWaveformSetType(), WFMSET_SINGLE);
    EXPECT_NE(std::find(upMapped.begin(), upMapped.end(), framesNone), upMapped.end());
}
