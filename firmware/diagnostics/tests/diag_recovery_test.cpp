// Leaving diagnostic mode and the power-up sequence: the order of the recovery's
// steps, its bounded wait for the phase calibration, and what the power-up run
// prints and publishes under the DIP-switch rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "boardsim.h"
#include "diagnostics/cal_diag_db.h"
#include "diagnostics/cal_diag_exec.h"
#include "diagnostics/cal_diag_mgr.h"
#include "diagnostics/cal_manager_steps.h"
#include "diagnostics/diag_repairs.h"
#include "diagnostics/powerup_diags.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/rtl_data.h"
#include "mapper/up_data_sender.h"
#include "paramdb/store/dbms_records.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"
#include "acqproc_sim.h"
#include "platform/sys_log.h"

namespace {

// The lock and the list form one recorder. The fake calibration can still be running after the
// recovery has returned, so steps may be added from another thread than the one reading them, and
// both accesses take the lock.
std::mutex stepsLock;
std::vector<std::string> steps;
void step(const std::string& s)
{
    std::lock_guard<std::mutex> hold(stepsLock);
    steps.push_back(s);
}
std::vector<std::string> takeSteps()
{
    // Swapping empties the list under the same lock that reads it, so a step is handed out once. A
    // comparison therefore covers just what ran since the previous call.
    std::lock_guard<std::mutex> hold(stepsLock);
    std::vector<std::string> out;
    out.swap(steps);
    return out;
}

void fakeDsyInit() { step("dsyInit"); }
void fakeApply() { step("dsyWPApplyNextRegs"); }
void repairA() { step("repairA"); }
void repairB() { step("repairB"); }
void repairC() { step("repairC"); }

// Atomic because the test's thread clears it while the calibration polls it from another one.
std::atomic<bool> holdPhaseCal{false};
int32_t fakePhaseCal(int32_t)
{
    while (holdPhaseCal.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The delay makes ordering visible: a recovery that did not wait for the calibration would
    // record repairA before phaseCal.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    step("phaseCal");
    // The value that LeavingDiagnosticModeCalibratesThenRepairsInOrder later looks for in
    // phaseCalResult.
    return 7;
}

class DiagRecovery : public ::testing::Test {
protected:
    void SetUp() override
    {
        semInitForQueueCheckLogMsg();
        // The register layer as the start-up leaves it: the re-initialisation of
        // every device is the recovery's first step.
        static const bool devices = (acqprocSimInstall(), raxInit(), initSysWaiter(), true);
        (void)devices;
        // The fakes have to be in place before a recovery starts, since the expected lists are
        // made of what they record.
        calSetDisplayCleanupSteps(&fakeDsyInit, &fakeApply);
        calSetPhaseCalStep(&fakePhaseCal);
        // This runs before every test and nothing is unregistered, yet the expected lists name
        // each repair once. The tests thus rely on a repeated registration being ignored.
        for (DiagnosticRepairFn fn : {&repairA, &repairB, &repairC})
            registerDiagnosticRepair(fn, "repair");
        // The same function under a second name must not add a run or move it: repairB is expected
        // once, between repairA and repairC.
        registerDiagnosticRepair(&repairB, "again");
        // Drops what an earlier test's late calibration may have recorded, so that the test starts
        // with an empty list.
        takeSteps();
    }
    void TearDown() override
    {
        // Released first, so that a calibration still polling can end even if its test stopped
        // before releasing it.
        holdPhaseCal.store(false);
        unsetenv("MVL_DIAG_PHASECAL_WAIT");
        calSetDisplayCleanupSteps(nullptr, nullptr);
        calSetPhaseCalStep(nullptr);
    }

};

TEST_F(DiagRecovery, LeavingDiagnosticModeCalibratesThenRepairsInOrder)
{
    diagInitHwAfterDiags2();
    EXPECT_EQ(takeSteps(), (std::vector<std::string>{"dsyInit", "dsyWPApplyNextRegs", "phaseCal", "repairA",
                                                           "repairB", "repairC"}));
    EXPECT_EQ(phaseCalResult.load(), 7) << "the result is kept";
    EXPECT_EQ(phaseCalFinished.load(), 1);

    // After the power-up sequence: the display and the repairs, no calibration.
    diagInitHwAfterPu();
    // The earlier call emptied the recorder, so this list belongs to the second recovery alone.
    EXPECT_EQ(takeSteps(), (std::vector<std::string>{"dsyInit", "dsyWPApplyNextRegs", "repairA", "repairB",
                                                           "repairC"}));
}

TEST_F(DiagRecovery, CalibrationThatNeverEndsIsNotWaitedForForever)
{
    // Shortens the wait to about one second, which the bounds below check: at least 900 ms, with
    // some tolerance for the clock, and far below ten seconds.
    setenv("MVL_DIAG_PHASECAL_WAIT", "1", 1);
    // Must be set before the recovery, otherwise the fake would finish after its 30 ms and nothing
    // would time out.
    holdPhaseCal.store(true);
    const auto start = std::chrono::steady_clock::now();
    diagInitHwAfterDiags2();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::seconds(10));
    // An earlier calibration may have left a 1 here, so starting a new one has to reset the flag.
    EXPECT_EQ(phaseCalFinished.load(), 0);
    // phaseCal is missing because the fake is still polling when the recovery gives up on it.
    EXPECT_EQ(takeSteps(), (std::vector<std::string>{"dsyInit", "dsyWPApplyNextRegs", "repairA", "repairB",
                                                           "repairC"}))
        << "the repairs still run";
    // Lets the abandoned calibration finish within 400 polls of 5 ms, about two seconds. The fake
    // records its step before the finished flag is set, so the next SetUp discards that step
    // instead of finding it in its own list.
    holdPhaseCal.store(false);
    for (int i = 0; i < 400 && phaseCalFinished.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(phaseCalFinished.load(), 1);
}

// The two utility items as the net manager's list holds them.
CalDiagDiagModeSetting* modeItem = nullptr;
CalDiagSetting* settingItem = nullptr;
void installItems()
{
    // The static makes the items once per process. The list goes on referring to them, so they are
    // not freed, and their field values carry over from one test to the next: a test has to set
    // the fields it depends on, and has to call this before using either pointer.
    static const bool made = [] {
        modeItem = new CalDiagDiagModeSetting{};
        settingItem = new CalDiagSetting{};
        // The ids registered here, 0x400000 for the mode and 0x400001 for the settings, are the
        // ones the tests pass to calDiagExecProcessChange.
        TheUtilRtlDataList.addRtlData(*new NetMgrRtlData(0x400000, modeItem, sizeof *modeItem));
        TheUtilRtlDataList.addRtlData(*new NetMgrRtlData(0x400001, settingItem, sizeof *settingItem));
        return true;
    }();
    (void)made;
}

TEST_F(DiagRecovery, ModeItemEntersOnceAndLeavingRecovers)
{
    installItems();
    modeItem->diagMode = 1;
    // The argument tells whether diagnostic mode is already on. The result is 1 for entering, 2
    // for leaving and 0 for no change, so item 1 with state 0 gives 1, and item 1 with state 1
    // gives 0.
    EXPECT_EQ(calDiagExecCheckRequest(0), 1);
    EXPECT_EQ(calDiagExecCheckRequest(1), 0) << "already in diagnostic mode";
    EXPECT_TRUE(takeSteps().empty());
    modeItem->diagMode = 0;
    EXPECT_EQ(calDiagExecCheckRequest(0), 0);
    EXPECT_TRUE(takeSteps().empty());
    // Item 0 with state 1 is the one combination of the four that runs the recovery, including the
    // calibration.
    EXPECT_EQ(calDiagExecCheckRequest(1), 2);
    EXPECT_EQ(takeSteps(), (std::vector<std::string>{"dsyInit", "dsyWPApplyNextRegs", "phaseCal", "repairA",
                                                      "repairB", "repairC"}));
}

TEST_F(DiagRecovery, SettingItemReachesTheManagerAndOtherItemsAreIgnored)
{
    installItems();
    // The change below overwrites these global inputs. The checks here are all EXPECTs, which do
    // not leave the test early, so the restore at the end is reached.
    const CalDiagRequestInputs saved = calDiagInputs;
    *settingItem = CalDiagSetting{};
    settingItem->calDiagRequest = 4;
    std::strcpy(settingItem->testKey, "312");
    settingItem->diagLevel = 2;
    settingItem->selSubsys = 3;
    settingItem->selLast = 5;
    settingItem->loop = 1;
    settingItem->rsi = 1;
    settingItem->puCount = 9;
    // This check looks at the request alone: 4 gives 1 here, and a request of 0 gives 0 further
    // down.
    EXPECT_EQ(calDiagExecCheckRequest2(), 1);
    calDiagExecProcessChange(0x400001);
    EXPECT_EQ(rtlCalDiagRequest, 4);
    EXPECT_STREQ(calDiagInputs.testKey, "312");
    EXPECT_EQ(calDiagInputs.level, 2);
    EXPECT_EQ(calDiagInputs.selSubsys, 3);
    EXPECT_EQ(calDiagInputs.selLast, 5);
    EXPECT_EQ(calDiagInputs.loop, 1);
    // The item's rsi field arrives under the name console.
    EXPECT_EQ(calDiagInputs.console, 1);
    EXPECT_EQ(rtlCalDiagPuCount, 9);

    // Another item changes nothing, the mode item starts the manager.
    settingItem->calDiagRequest = 2;
    // The item now holds 2, so a manager that wrongly reacted to this id would show 2 in place of
    // the 4 copied earlier.
    calDiagExecProcessChange(0x400002);
    EXPECT_EQ(rtlCalDiagRequest, 4);
    modeItem->diagMode = 1;
    calDiagExecProcessChange(0x400000);
    EXPECT_EQ(calDiagManagerActive, 1);
    EXPECT_EQ(rtlCalDiagRequest, 0) << "entering diagnostic mode starts without a request";
    settingItem->calDiagRequest = 0;
    EXPECT_EQ(calDiagExecCheckRequest2(), 0);
    // Leaving again stops the manager, so that later tests do not start with it active.
    modeItem->diagMode = 0;
    calDiagExecProcessChange(0x400000);
    EXPECT_EQ(calDiagManagerActive, 0);
    calDiagInputs = saved;
}

// The power-up run over pass functions of the test's own.
constexpr uint32_t kPuStatus = 0x016D4070;
constexpr int32_t kDiagRunning = 0x00C84004;
constexpr int32_t kDiagPass = 0x00C80004;
constexpr int32_t kDiagFail = 0x00C78004;

// Id of the text items that the recorder collects into messages.
constexpr uint32_t kDiagResultsMessage = 0x00CD4068;

// The test functions and the receive callback are plain functions without access to the fixture,
// so they share state at namespace scope. PowerupDiags::SetUp resets all of it.
std::vector<int32_t> statuses;
std::vector<std::string> messages;      // the diagnostics' result messages sent up
std::function<void()> duringPhaseCal;   // run when the last test (the phase calibration) runs
std::vector<int32_t> ran;
// Filled together with ran, so the same index in both describes the same test run.
std::vector<bool> heldDuring;   // the boot's hold on acquisitions, per test run
// Counts test runs from 1 across all passes; 0 switches the abort off.
int32_t abortAt = 0;
// The id whose fake reports a failure; -1 matches none of the bound ids.
int32_t failId = -1;

// Common body of all fakes. It records the run before anything else, so the hook and the abort
// check already see the current test counted.
int32_t byId(int32_t id, char* result)
{
    ran.push_back(id);
    heldDuring.push_back(powerupDiagsHoldAcquisitions());
    if (id == 72 && duringPhaseCal)
        duringPhaseCal();
    // The flag is raised from inside a test, as an operator's abort would arrive, and that test
    // still returns its verdict.
    if (abortAt != 0 && static_cast<int32_t>(ran.size()) == abortAt)
        calDiagSetAbortFlag(1);
    if (id == failId) {
        // This text has to travel through the result buffer into the printed failure list, where
        // the factory test looks for "stuck at 15".
        std::snprintf(result, kCalDiagResultBytes, "stuck at %d", static_cast<int>(id));
        return 'F';
    }
    return 'P';
}

template <int32_t Id>
int32_t fake(TestParams_s*, char* result)
{
    // A table entry receives no id of its own, so the id is compiled into the function: fake<15>
    // calls byId(15, result).
    return byId(Id, result);
}

template <int32_t... Ids>
void bindFakes()
{
    (calDiagSetEntry(Ids, &fake<Ids>), ...);
}

class PowerupDiags : public DiagRecovery {
protected:
    void SetUp() override
    {
        // The base comes first because it brings up the devices and installs the recovery fakes
        // that the power-up run ends up using.
        DiagRecovery::SetUp();
        // A byte copy of the whole table, put back in TearDown, since the fakes replace entries
        // that other tests may use.
        std::memcpy(savedTable, CalDiagFuncTable, sizeof savedTable);
        // The ids 24 to 38, 57 and 65 are not bound and keep their present entries. An id that a
        // run reaches has to be listed here, or its test would be missing from ran.
        bindFakes<11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50,
                  51, 52, 53, 54, 55, 56, 58, 59, 60, 61, 62, 63, 64, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77,
                  78, 79, 80, 81, 82>();
        savedQueue = UpMapperQueues[UPQ_IMMEDIATE];
        // Senders live for good, as on the board.
        static MapperUpDataSender* const made = new MapperUpDataSender();
        // One sender serves all tests of the process; its callbacks are registered again in each
        // set-up.
        recorder = made;
        // An item is taken only if both its id and its exact size match, so other traffic through
        // the queue is ignored.
        recorder->registerReceiveData([](MapperUpDataReceiver*, int32_t id, int32_t, int32_t size, const void* data) {
            if (static_cast<uint32_t>(id) == kPuStatus && size == 4) {
                int32_t v;
                // Copied rather than read through a cast pointer, because a void pointer promises
                // no alignment.
                std::memcpy(&v, data, 4);
                statuses.push_back(v);
            }
            if (static_cast<uint32_t>(id) == kDiagResultsMessage && size == sizeof(dbmsNString)) {
                dbmsNString text;
                std::memcpy(&text, data, sizeof text);
                // The length comes from numChars, so the text needs no terminator.
                messages.emplace_back(text.chars, static_cast<size_t>(text.numChars));
            }
        });
        recorder->registerEndOfTransmission([](MapperUpDataReceiver*) {});
        // Put in the queue's place after its callbacks are registered, so nothing sent from here
        // on is lost.
        UpMapperQueues[UPQ_IMMEDIATE] = recorder;
        statuses.clear();
        messages.clear();
        duringPhaseCal = nullptr;
        ran.clear();
        heldDuring.clear();
        abortAt = 0;
        failId = -1;
        savedEnable = enablePowerupDiags;
        calDiagSetting_firstDownmapOccured.store(true);
        // 1 selects user mode, the default for these tests; the factory test changes it to 0.
        map_puMode.store(1);
        // With no switch set, neither the forced run (0x80) nor the loop (0x40) is active.
        boardsimSetDipSwitches(0);
        // Closing and reopening the database gives each test a fresh one, without results of the
        // test before.
        calDiagDBexit();
        calDiagDBinit();
    }
    void TearDown() override
    {
        std::memcpy(CalDiagFuncTable, savedTable, sizeof savedTable);
        UpMapperQueues[UPQ_IMMEDIATE] = savedQueue;
        enablePowerupDiags = savedEnable;
        boardsimSetDipSwitches(0);
        // LoopSwitchRepeatsUntilAborted leaves the flag raised, which would stop the next run.
        calDiagSetAbortFlag(0);
        duringPhaseCal = nullptr;
        rtlCalDiagRequest = 0;
        DiagRecovery::TearDown();
    }

    static std::string run()
    {
        ::testing::internal::CaptureStdout();
        // The run is finished when this returns, so callers can check the recorded vectors
        // straight away.
        runPowerupDiags();
        return ::testing::internal::GetCapturedStdout();
    }

    // Function ids of the tests that carry the flag, in tree order.
    static std::vector<int32_t> puTests(uint32_t flag)
    {
        // The expected order is read from the database instead of being written out, so it follows
        // the test tree when tests are added. Subsystems, areas and tests all count from 1.
        std::vector<int32_t> ids;
        for (uint32_t s = 1; s <= calDiagDBnumSubsys(); ++s)
            for (uint32_t a = 1; a <= calDiagDBnumAreas(s); ++a)
                for (uint32_t t = 1; t <= calDiagDBnumTests(s, a, false); ++t)
                    if (calDiagDBgetTest(s, a, t)->flags & flag)
                        ids.push_back(static_cast<int32_t>(calDiagDBgetTest(s, a, t)->functionId));
        return ids;
    }

    CalDiagEntry savedTable[kCalDiagEntries];
    MapperUpDataSender* savedQueue = nullptr;
    MapperUpDataSender* recorder = nullptr;
    int32_t savedEnable = 0;
};

TEST_F(PowerupDiags, UserModeRunsItsTestsThenThePhaseCalibrationAndPasses)
{
    enablePowerupDiags = 1;
    const std::string out = run();
    std::vector<int32_t> expected = puTests(TEST_PU_USER);
    expected.push_back(72);   // 351, the phase calibration
    // Compares order and number as well as membership: a test that ran twice or out of tree order
    // fails here.
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(std::count(ran.begin(), ran.end(), 79), 1) << "user mode runs the calibration-constant tests";
    EXPECT_EQ(std::count(ran.begin(), ran.end(), 74), 0) << "user mode skips the memory tests";
    EXPECT_NE(out.find("\nPOWERUP DIAGNOSTICS RESULTS:  ALL TESTS PASSED\n"), std::string::npos) << out;
    EXPECT_NE(out.find("<< POWERUP DIAGS FINISHED >>"), std::string::npos) << out;
    EXPECT_EQ(statuses, (std::vector<int32_t>{kDiagRunning, kDiagPass}));
}

TEST_F(PowerupDiags, FactoryModeRunsTheMemoryTestsAndAFailureIsListed)
{
    map_puMode.store(0);
    failId = 15;   // 312 Demux
    const std::string out = run();
    EXPECT_EQ(std::count(ran.begin(), ran.end(), 74), 1);
    EXPECT_EQ(std::count(ran.begin(), ran.end(), 63), 1) << "MemSpeed";
    EXPECT_EQ(std::count(ran.begin(), ran.end(), 79), 0);
    // The total after "of" is left open, so the check does not depend on how many tests the tree
    // holds.
    EXPECT_NE(out.find("POWERUP DIAGNOSTICS RESULTS: 1 (of "), std::string::npos) << out;
    EXPECT_NE(out.find(" Acq  Failures: 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" F ==>  Acquisition-->Registers-->Demux\n     stuck at 15\n"), std::string::npos) << out;
    EXPECT_EQ(statuses, (std::vector<int32_t>{kDiagRunning, kDiagFail}));
    // Subsystem 2 is the one printed as "Acq" in the summary above.
    EXPECT_EQ(puSubsysFailures(2), 1);
}

TEST_F(PowerupDiags, DisabledTestsStillCalibrate)
{
    enablePowerupDiags = 0;
    const std::string out = run();
    EXPECT_NE(out.find("!! SKIPPING POWERUP DIAGNOSTICS !!\n"), std::string::npos) << out;
    // With the tests skipped, the calibration is the only function run, and the sequence still
    // ends with the pass status.
    EXPECT_EQ(ran, std::vector<int32_t>{72});
    EXPECT_EQ(statuses, (std::vector<int32_t>{kDiagRunning, kDiagPass}));

    // The DIP switch's bit 0x80 forces them on.
    ran.clear();
    statuses.clear();
    boardsimSetDipSwitches(0x80);
    run();
    // One entry would be the calibration alone; more than one shows that the tests ran although
    // they are disabled.
    EXPECT_GT(ran.size(), 1u);
}

// The boot announces the sequence before the power-up transaction: the acquisition
// side is held through every test and the phase calibration, and released after.
TEST_F(PowerupDiags, BootHoldOnAcquisitionsLastsThroughTheSequence)
{
    EXPECT_FALSE(powerupDiagsHoldAcquisitions()) << "no hold unless the boot announces the sequence";
    // Both settings are tried because the path that skips the tests must release the hold too.
    for (int32_t enabled : {1, 0}) {
        SCOPED_TRACE(enabled);
        enablePowerupDiags = enabled;
        ran.clear();
        heldDuring.clear();
        // Has to come before the run, as it is what starts the hold.
        powerupDiagsAhead();
        run();
        EXPECT_FALSE(powerupDiagsHoldAcquisitions());
        // back() on an empty vector is undefined, hence the ASSERT.
        ASSERT_FALSE(ran.empty());
        EXPECT_EQ(ran.back(), 72) << "the phase calibration comes last";
        EXPECT_EQ(std::count(heldDuring.begin(), heldDuring.end(), false), 0)
            << "a test ran while the acquisitions were free to start";
    }
}

TEST_F(PowerupDiags, LoopSwitchRepeatsUntilAborted)
{
    enablePowerupDiags = 1;
    boardsimSetDipSwitches(0x40);
    // The added one is the phase calibration, which is part of every pass.
    const int32_t perPass = static_cast<int32_t>(puTests(TEST_PU_USER).size()) + 1;
    // With 40 runs per pass, for example, the second pass would end at run 80 and the abort would
    // come at run 81.
    abortAt = 2 * perPass + 1;   // the first test of the third pass
    const std::string out = run();
    EXPECT_NE(out.find("\nPowerup Diags have been executed 1 times \n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nPowerup Diags have been executed 2 times \n"), std::string::npos) << out;
    EXPECT_EQ(out.find("executed 3 times"), std::string::npos) << out;
    // The aborted third pass is not counted.
    EXPECT_EQ(calDiagPowerUpLoops(), 2);
}

// The boot delivers the request item while the power-up run is going: the run keeps
// reporting as a power-up, and the delivered request holds once the run is over.
TEST_F(PowerupDiags, RequestDeliveredDuringTheRunWaitsForItsEnd)
{
    installItems();
    for (int32_t enabled : {1, 0}) {
        SCOPED_TRACE(enabled);
        enablePowerupDiags = enabled;
        messages.clear();
        // Stays -1 if the hook is not called, which the check after the run would show.
        int32_t seenDuring = -1;
        // The hook refers to a local of this iteration, so it must be replaced before it could be
        // called again: the next iteration assigns a new one and the code after the loop clears
        // it.
        duringPhaseCal = [&] {
            *settingItem = CalDiagSetting{};
            settingItem->calDiagRequest = CAL_DIAG_TEST_REQUEST;
            calDiagExecProcessChange(0x400001);
            seenDuring = rtlCalDiagRequest;
        };
        run();
        EXPECT_EQ(seenDuring, CAL_DIAG_POWERUP_REQUEST);
        EXPECT_EQ(messages, std::vector<std::string>{"POWERUP COMPLETED, NO FAILURES"});
        // The request delivered in mid-run was put aside, not lost: it becomes the current one
        // when the run ends.
        EXPECT_EQ(rtlCalDiagRequest, CAL_DIAG_TEST_REQUEST);
    }
    // Without a delivery the run leaves its own request, as before.
    duringPhaseCal = nullptr;
    // Clears the test request left by the loop, so the power-up request found afterwards was set
    // by this run.
    rtlCalDiagRequest = CAL_DIAG_NO_REQUEST;
    run();
    EXPECT_EQ(rtlCalDiagRequest, CAL_DIAG_POWERUP_REQUEST);
}

}  // namespace
