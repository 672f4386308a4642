// The mask test engine on a harness: the batches it sends up recorded at a sender
// of the test's own, a fake kernel clock whose sleeps are recorded, and
// acquisitions handed to it as the display side does (violation flag, then
// processMaskTest).
#include "masks/mask_pass_fail.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "display/dsy_acq_reset.h"
#include "display/records/mask_test_mode_record.h"
#include "mapper/up_data/up_data_sender.h"
#include "masks/dsy_mask_count.h"
#include "masks/tests/up_batch_recorder.h"
#include "platform/tasks/tests/run_in_task.h"
#include "taskLib.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr uint32_t ON = 0x00268004u, OFF = 0x00264004u;
constexpr int64_t ACQrun = 0x00660004, ACQstop = 0x00664004;
constexpr uint32_t DBMStrue = 0x008B4004u, DBMSfalse = 0x008B0004u;
constexpr uint32_t MASKpolarityBoth = 0x00CD8004u;
constexpr int64_t MASKpolarityNegative = 0x00CDC004, MASKpolarityPositive = 0x00CE0004;
// MASKpassing and MASKfailing are statuses of a running test; MASKpass and MASKfail are the
// results published once it has been switched off.
constexpr int64_t MASKdelay = 0x013D8004, MASKpassing = 0x00E00084, MASKfailing = 0x013DC004, MASKpass = 0x00DFC084,
                  MASKfail = 0x00DF4084;
constexpr int32_t acqMgr_runStop = 0x00938070, mask_invertMask = 0x01918070, maskCount_testState = 0x01814070,
                  maskCount_testStatus = 0x018180F0, maskCount_failures = 0x01850054,
                  maskCount_numberOfTests = 0x01864054, maskCount_numberOfViolations = 0x01868054,
                  maskCount_numberOfWfms = 0x0186C054;

using masktest::Batch;
using masktest::Recorder;
using masktest::Sent;

// The fake kernel: 60 ticks a second, sleeps recorded (and held while asked).
struct FakeKernel {
    // Atomic because the engine's starter task and the test's own thread use the clock at the same
    // time; the list of sleeps needs the lock for the same reason.
    static inline std::atomic<uint32_t> ticks{1000};
    static inline std::mutex lock;
    static inline std::vector<int32_t> sleeps;
    // holdSleeps keeps a sleeper inside sleep() until the test releases it, and sleeping tells the
    // test that the sleeper has arrived. Together they let a test act in the middle of a pretest
    // delay.
    static inline std::atomic<bool> holdSleeps{false}, sleeping{false};
    // The status the engine reads back as the committed one. Nothing commits the recorded batches
    // here, so a test sets it by hand before a step that depends on it.
    static inline std::atomic<uint32_t> committed{OFF};

    static void install()
    {
        ticks = 1000;
        {
            std::lock_guard<std::mutex> hold(lock);
            sleeps.clear();
        }
        holdSleeps = false;
        sleeping = false;
        committed = OFF;
        // Filled by position: tick counter, ticks per second, sleep, committed status.
        maskTestKernel = {[] { return ticks.load(); }, [] { return int32_t{60}; }, sleep,
                          [] { return committed.load(); }};
    }
    // Returns without waiting in real time, but moves the clock on by the ticks asked for, so the
    // delay has passed for whoever reads the clock next.
    static void sleep(int32_t t)
    {
        {
            // The lock is held only for the push, not during the hold below, so slept() can be
            // called while a sleeper waits.
            std::lock_guard<std::mutex> hold(lock);
            sleeps.push_back(t);
        }
        sleeping = true;
        // The limit on the rounds ends the hold even if a failed test never clears holdSleeps.
        for (int i = 0; holdSleeps && i < 20000; ++i)
            taskDelay(1);
        ticks += static_cast<uint32_t>(t);
        sleeping = false;
    }
    static std::vector<int32_t> slept()
    {
        std::lock_guard<std::mutex> hold(lock);
        return sleeps;
    }
};

// Polls in real time, independent of the fake clock. The condition is tested before the deadline,
// so one that is already true succeeds at once; a timeout gives false and leaves the failure to
// the caller's assertion.
template <typename F>
bool waitFor(F condition, int ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

MaskTestModeRecord settings(uint32_t wfms, uint32_t threshold, float delay = 0.0f)
{
    MaskTestModeRecord r{};
    r.testState = OFF;
    r.numWfmsInTest = static_cast<int32_t>(wfms);
    r.failureThreshold = static_cast<int32_t>(threshold);
    r.preTestDelay = delay;
    // A zeroed enable is not OFF, so every enable gets the OFF value explicitly and a test
    // switches on just what it needs.
    for (uint32_t* f : {&r.bellOnFailure, &r.auxOnFailure, &r.srqOnFailure, &r.logDateTimeOnFailure,
                        &r.saveWfmOnFailure, &r.stopAcqOnFailure, &r.stopAcqOnViolation, &r.hardcopyOnFailure,
                        &r.repeatOnCompletion, &r.bellOnCompletion, &r.srqOnCompletion, &r.auxOnCompletion})
        *f = OFF;
    // The value of MASKpolarityPositive above, so that no inversion is asked for unless a test
    // chooses both polarities.
    r.polarityOption = 0x00CE0004u;
    r.invertAllowed = DBMSfalse;
    r.acqRunStop = static_cast<uint32_t>(ACQrun);
    r.hitCountMode = ON;
    return r;
}

// The engine keeps its state in globals between tests, so each test begins and ends by
// synchronising a record that switches it off. The tests drive it through start, change and
// acquire and read the outcome from the recorder and theMaskTestData.
class MaskPassFail : public ::testing::Test {
protected:
    void SetUp() override
    {
        Recorder::install();
        FakeKernel::install();
        dsyMaskCountCreate();
        // No mask moved lately: an earlier test's inversion would make the next
        // seconds' acquisition resets leave the counts (autofit's move window).
        maskLastMoveTime = 0;
        // Every test starts from a switched-off engine with a fresh stamp.
        MaskTestModeRecord r = settings(10, 3);
        // A stamp that differs from the last one is a count reset for the engine. The counter is
        // static, so it goes on rising from test to test and no test repeats an old stamp.
        stamp += 1;
        r.resetStamp[1] = stamp;
        sync(r);
        ASSERT_FALSE(maskTest_running());
        // Drops what the switch-off and the reset sent, so a test sees only its own batches.
        Recorder::forget();
    }
    void TearDown() override
    {
        MaskTestModeRecord r = current;
        // Switched off while the fake clock and the recorder are still installed, so the engine is
        // no longer running when they are removed.
        r.testState = OFF;
        sync(r);
        maskTestKernelDefaults();
        Recorder::uninstall();
    }
    void sync(const MaskTestModeRecord& r)
    {
        // Remembered before the engine sees it, because change and TearDown build the next record
        // from current.
        current = r;
        ASSERT_TRUE(fwtest::runInTask([&] { maskTestSyncRecord(r); }));
    }
    // Switches the test on and waits until it runs; what the start sent.
    std::vector<Batch> start(MaskTestModeRecord r)
    {
        // Uses the stamp already in force, so that switching on is not at the same time a count
        // reset by stamp.
        r.resetStamp[1] = stamp;
        r.testState = ON;
        sync(r);
        // Running is set before the status goes up.
        EXPECT_TRUE(waitFor([] { return maskTest_running() && Recorder::carried(maskCount_testState); }));
        // Hands over everything sent since the last drain and leaves the recorder empty for the
        // first acquisition.
        return Recorder::drain();
    }
    // The settings in force with other values.
    template <typename F>
    void change(F edit)
    {
        // Edits a copy of the last record, so the engine sees a difference only in the fields that
        // the caller changed.
        MaskTestModeRecord r = current;
        edit(r);
        sync(r);
    }
    // One acquisition, with or without new hits.
    void acquire(WfmFacade& wfm, bool violation)
    {
        ASSERT_TRUE(fwtest::runInTask([&] {
            // The display side hands over acquisitions only while a test runs; after a completion,
            // a call here does nothing.
            if (!maskTest_running())
                return;
            // The flag must be in place before the processing, which reads it to decide whether
            // this acquisition counts as a failure or as clean.
            theMaskTestData.violation = violation ? 1 : 0;
            maskTest_processMaskTest(&wfm);
        }));
    }
    MaskTestModeRecord current{};
    WfmFacade vector{WFMDATA_VECTOR, 1};
    static inline uint32_t stamp = 0;
};

}  // namespace

TEST_F(MaskPassFail, ATestOfTenWithThresholdThreeFailsFromTheThird)
{
    MaskTestModeRecord r = settings(10, 3);
    r.stopAcqOnFailure = ON;
    const auto started = start(r);
    // Switching on also asks for acquisitions to run, so a test can start from a stopped
    // instrument.
    EXPECT_EQ(Recorder::values(started, acqMgr_runStop), std::vector<int64_t>{ACQrun});
    EXPECT_TRUE(Recorder::values(started, maskCount_testStatus) == std::vector<int64_t>{MASKpassing});
    for (int i = 1; i <= 10; ++i) {
        acquire(vector, true);
        const auto sent = Recorder::drain();
        SCOPED_TRACE(i);
        const std::vector<int64_t> status = Recorder::values(sent, maskCount_testStatus);
        ASSERT_FALSE(status.empty());
        // With a threshold of 3 the status is passing for acquisitions 1 and 2 and failing from
        // the third on; it does not return to passing within the test.
        EXPECT_EQ(status.back(), i < 3 ? MASKpassing : MASKfailing);
        // The failure actions once: acquisitions stop at the third.
        EXPECT_EQ(Recorder::values(sent, acqMgr_runStop).size(), i == 3 || i == 10 ? 1u : 0u);
        const Batch& b = sent.back();
        if (i < 10) {
            // An ordinary acquisition sends its six values in one batch and in a fixed order,
            // which the indices below rely on.
            ASSERT_EQ(b.size(), 6u);
            const int32_t order[] = {maskCount_failures, maskCount_numberOfWfms, maskCount_numberOfTests,
                                     maskCount_numberOfViolations, maskCount_testState, maskCount_testStatus};
            for (size_t k = 0; k < 6; ++k)
                EXPECT_EQ(b[k].id, order[k]) << k;
            EXPECT_EQ(b[0].value, i);
            EXPECT_EQ(b[1].value, i);
            EXPECT_EQ(b[2].value, 0);
            // maskCount_failures rises with each acquisition that has hits, but this value goes
            // from 0 to 1 at the third and stays there: it counts the failed test once.
            EXPECT_EQ(b[3].value, i < 3 ? 0 : 1);
            EXPECT_EQ(b[4].value, ON);
        } else {
            // Completion: the last status while running, then stop and switch off.
            ASSERT_EQ(sent.size(), 2u);
            EXPECT_EQ(sent[0][2].value, 1) << "one test completed";
            EXPECT_EQ(sent[0][1].value, 10);
            // The run state and the test state go up together in the last batch, after the
            // counters of the tenth acquisition.
            EXPECT_EQ(Recorder::values({b}, acqMgr_runStop), std::vector<int64_t>{ACQstop});
            EXPECT_EQ(Recorder::values({b}, maskCount_testState), std::vector<int64_t>{OFF});
        }
    }
    EXPECT_FALSE(maskTest_running());
    // Its switch-off coming back publishes the result.
    FakeKernel::committed = static_cast<uint32_t>(MASKfailing);
    // The engine has stopped itself, but the settings record still says ON. Sending OFF is the
    // answer to its own request, and only then does the committed failing become the result
    // MASKfail.
    change([](MaskTestModeRecord& m) { m.testState = OFF; });
    EXPECT_EQ(Recorder::values(Recorder::drain(), maskCount_testStatus), std::vector<int64_t>{MASKfail});
}

TEST_F(MaskPassFail, AResetBeforeTheStarterRunsPublishesNoResult)
{
    // Switched on (START) or waiting out the delay: no result yet. After a test
    // the reset publishes the result again.
    const struct {
        uint32_t committed;
        std::vector<int64_t> status;
    } cases[] = {{0x002B4004u, {}}, {static_cast<uint32_t>(MASKdelay), {}},
                 {static_cast<uint32_t>(MASKpassing), {MASKpass}}, {OFF, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.committed);
        FakeKernel::committed = c.committed;
        Recorder::forget();
        // Called directly, without a running test, so the committed status is the only thing that
        // varies. Of these four, only MASKpassing gives a result.
        ASSERT_TRUE(fwtest::runInTask([] { maskTest_upMapTestDataReset(); }));
        EXPECT_EQ(Recorder::values(Recorder::drain(), maskCount_testStatus), c.status);
    }
}

TEST_F(MaskPassFail, ThePretestDelaySleepsItsTicksFirst)
{
    for (float delay : {2.0f, 0.0f, 0.3f}) {
        SCOPED_TRACE(delay);
        // Clears the recorded sleeps, so that each round compares its own delay only.
        FakeKernel::install();
        const auto sent = start(settings(10, 3, delay));
        const auto status = Recorder::values(sent, maskCount_testStatus);
        if (delay != 0.0f) {
            ASSERT_EQ(status.size(), 2u);
            EXPECT_EQ(status[0], MASKdelay);
            // Seconds times 60 ticks: 2.0 gives 120 and 0.3 gives 18. A delay of 0 neither sleeps
            // nor shows MASKdelay, and goes straight to passing.
            EXPECT_EQ(FakeKernel::slept(), std::vector<int32_t>{static_cast<int32_t>(60.0f * delay)});
        } else {
            EXPECT_EQ(status, std::vector<int64_t>{MASKpassing});
            EXPECT_TRUE(FakeKernel::slept().empty());
        }
        change([](MaskTestModeRecord& m) { m.testState = OFF; });
        Recorder::forget();
    }
}

TEST_F(MaskPassFail, ThresholdZeroFailsAtTheFirstNewHitsOnly)
{
    start(settings(10, 0));
    acquire(vector, false);
    acquire(vector, false);
    // Zero failures already reach a threshold of 0, so a bare comparison would fail the test here.
    // The failure has to wait for an acquisition with new hits.
    EXPECT_EQ(theMaskTestData.testFailed, 0);
    EXPECT_EQ(theMaskTestData.cleanAcquisitions, 2u);
    acquire(vector, true);
    EXPECT_EQ(theMaskTestData.testFailed, 1);
    EXPECT_EQ(theMaskTestData.testsFailed, 1u);
    EXPECT_EQ(Recorder::values(Recorder::drain(), maskCount_testStatus).back(), MASKfailing);
}

TEST_F(MaskPassFail, NoWaveformsPerTestCompletesAtTheFirstAcquisition)
{
    start(settings(0, 3));
    acquire(vector, false);
    // A target of 0 does not end the test at the start, as start() saw it running; the first
    // processed acquisition reaches it.
    EXPECT_FALSE(maskTest_running());
    EXPECT_EQ(theMaskTestData.testsCompleted, 1u);
    const auto sent = Recorder::drain();
    EXPECT_EQ(Recorder::values(sent, maskCount_testState).back(), OFF);
    EXPECT_EQ(Recorder::values(sent, acqMgr_runStop), std::vector<int64_t>{ACQstop});
}

// The service requests reach the remote side as error 61 at the failure and 60 at
// the completion; the completion's bell comes before its status.
TEST_F(MaskPassFail, FailureAndCompletionRequestServiceOnceEach)
{
    // Static because the service is a lambda without captures; it is cleared by hand in case the
    // test is repeated in the same process.
    static std::vector<uint32_t> reported;
    reported.clear();
    maskNotifyServices.reportError = [](uint32_t n) { reported.push_back(n); };
    constexpr int32_t bellMgr_ringBell = 0x019F4070;
    MaskTestModeRecord r = settings(4, 2);
    r.srqOnFailure = ON;
    r.srqOnCompletion = ON;
    r.bellOnCompletion = ON;
    start(r);
    for (int i = 0; i < 4; ++i) {
        acquire(vector, true);
        // With a threshold of 2 the failure is reported at the second acquisition and not again at
        // the third; the fourth completes the test and adds 60.
        EXPECT_EQ(reported, i == 0 ? std::vector<uint32_t>{} : i < 3 ? std::vector<uint32_t>{61}
                                                                     : (std::vector<uint32_t>{61, 60}));
    }
    const auto sent = Recorder::drain();
    ASSERT_GE(sent.size(), 3u);
    // Counted from the end: bell, last status of the running test, then the batch that stops
    // acquisitions and switches off.
    const Batch& bell = sent[sent.size() - 3];
    ASSERT_EQ(bell.size(), 1u);
    EXPECT_EQ(bell[0].id, bellMgr_ringBell);
    EXPECT_EQ(Recorder::values({sent[sent.size() - 2]}, maskCount_testStatus), std::vector<int64_t>{MASKfailing});
    maskNotifyServicesDefaults();
}

TEST_F(MaskPassFail, RepeatCountsCompletionsAndFailedTests)
{
    MaskTestModeRecord r = settings(3, 2);
    r.repeatOnCompletion = ON;
    start(r);
    // Test 1 fails (2 violations), test 2 passes, test 3 fails.
    const bool pattern[3][3] = {{true, true, false}, {false, true, false}, {true, false, true}};
    for (int t = 0; t < 3; ++t)
        for (int a = 0; a < 3; ++a) {
            acquire(vector, pattern[t][a]);
            // The third acquisition completes the test and sets the counter back to 0, so the
            // running value can be checked only after the first two.
            if (a < 2) {
                EXPECT_EQ(theMaskTestData.tested, static_cast<uint64_t>(a + 1));
            }
        }
    EXPECT_TRUE(maskTest_running());
    EXPECT_EQ(theMaskTestData.testsCompleted, 3u);
    EXPECT_EQ(theMaskTestData.testsFailed, 2u);
    EXPECT_EQ(theMaskTestData.tested, 0u) << "restarted";
    EXPECT_EQ(theMaskTestData.failures, 0u);
    // A repeating test leaves acquisitions running when it completes; no stop may be sent.
    EXPECT_TRUE(Recorder::values(Recorder::drain(), acqMgr_runStop).empty());

    // With a delay, acquisitions are skipped until its ticks have passed.
    change([](MaskTestModeRecord& m) {
        m.preTestDelay = 1.0f;
        m.numWfmsInTest = 1;
    });
    // This one still counts, as the delay starts only at a completion. With one waveform per test
    // it completes the fourth test and so begins the wait.
    acquire(vector, false);
    EXPECT_EQ(theMaskTestData.testsCompleted, 4u);
    acquire(vector, false);
    EXPECT_EQ(theMaskTestData.testsCompleted, 4u) << "within the delay";
    // One second at 60 ticks a second. No sleep is involved: the engine compares the clock at each
    // acquisition.
    FakeKernel::ticks += 60;
    acquire(vector, false);
    EXPECT_EQ(theMaskTestData.testsCompleted, 5u);
}

TEST_F(MaskPassFail, BothPolaritiesInvertFromHalfWayAndBackAtCompletionAndReset)
{
    for (uint32_t allowed : {DBMStrue, DBMSfalse}) {
        SCOPED_TRACE(allowed == DBMStrue);
        MaskTestModeRecord r = settings(10, 3);
        r.polarityOption = MASKpolarityBoth;
        r.invertAllowed = allowed;
        // Repeating keeps the test running after the tenth acquisition, so the reset below meets a
        // running test.
        r.repeatOnCompletion = ON;
        start(r);
        std::vector<int64_t> asked;
        for (int i = 1; i <= 10; ++i) {
            acquire(vector, false);
            // Packs the polarity and the acquisition number into one value, so a single comparison
            // checks both what was asked and when: negative at the fifth of ten, positive again at
            // the tenth.
            for (int64_t p : Recorder::values(Recorder::drain(), mask_invertMask))
                asked.push_back(p * 100 + i);
        }
        if (allowed == DBMStrue)
            EXPECT_EQ(asked, (std::vector<int64_t>{MASKpolarityNegative * 100 + 5, MASKpolarityPositive * 100 + 10}));
        else
            EXPECT_TRUE(asked.empty());
        // A count reset of the running test.
        stamp += 1;
        change([](MaskTestModeRecord& m) { m.resetStamp[1] = stamp; });
        // The reset asks for the positive polarity even though completion had just restored it;
        // without permission to invert it asks for nothing.
        EXPECT_EQ(Recorder::values(Recorder::drain(), mask_invertMask),
                  allowed == DBMStrue ? std::vector<int64_t>{MASKpolarityPositive} : std::vector<int64_t>{});
        change([](MaskTestModeRecord& m) { m.testState = OFF; });
    }
}

TEST_F(MaskPassFail, ACountResetRestartsTheCountersOfTheRunningTest)
{
    start(settings(10, 1));
    acquire(vector, true);
    acquire(vector, true);
    ASSERT_EQ(theMaskTestData.tested, 2u);
    const int32_t starters = maskTestStartersMade;
    Recorder::forget();
    stamp += 1;
    change([](MaskTestModeRecord& m) { m.resetStamp[1] = stamp; });
    EXPECT_TRUE(maskTest_running());
    // A new stamp alone restarts the counters in place. A second starter would mean that the test
    // had been started again, with its pretest delay.
    EXPECT_EQ(maskTestStartersMade, starters);
    EXPECT_EQ(theMaskTestData.tested, 0u);
    EXPECT_EQ(theMaskTestData.failures, 0u);
    EXPECT_EQ(theMaskTestData.testsFailed, 0u);
    EXPECT_EQ(theMaskTestData.testFailed, 0);
    const auto sent = Recorder::drain();
    // The first value sent after the reset is already 0, so no old count goes up once more.
    EXPECT_EQ(Recorder::values(sent, maskCount_failures).front(), 0);
    EXPECT_EQ(Recorder::values(sent, maskCount_testStatus).front(), MASKpassing);
    EXPECT_EQ(Recorder::values(sent, 0x01858058), std::vector<int64_t>{0}) << "the hit counts sent";
}

// An acquisition reset with counting ON restarts the counts and the running
// test's counters; with counting OFF it leaves them. It is told done either way.
TEST_F(MaskPassFail, AnAcquisitionResetRestartsTheCountsWhileCounting)
{
    for (uint32_t counting : {ON, OFF}) {
        SCOPED_TRACE(counting == ON);
        MaskTestModeRecord r = settings(10, 1);
        r.hitCountMode = counting;
        start(r);
        acquire(vector, true);
        acquire(vector, true);
        // Cleared so that the 1 found afterwards must come from this reset.
        dsyAcqReset_clearedMaskCounts = 0;
        ASSERT_TRUE(fwtest::runInTask([] { dsyAcqReset(0); }));
        EXPECT_EQ(dsyAcqReset_clearedMaskCounts, 1);
        EXPECT_TRUE(maskTest_running());
        EXPECT_EQ(theMaskTestData.tested, counting == ON ? 0u : 2u);
        // The threshold is 1, so both acquisitions left the test failed. Counting ON takes the
        // verdict back together with the counters, counting OFF keeps it.
        EXPECT_EQ(theMaskTestData.testFailed, counting == ON ? 0 : 1);
        const auto sent = Recorder::drain();
        const auto failures = Recorder::values(sent, maskCount_failures);
        ASSERT_FALSE(failures.empty());
        if (counting == ON) {
            // The drained batches include those of the two acquisitions, so the last value is the
            // one that tells what the reset left behind.
            EXPECT_EQ(failures.back(), 0);
            EXPECT_EQ(Recorder::values(sent, maskCount_testStatus).back(), MASKpassing);
            EXPECT_EQ(Recorder::values(sent, 0x01858058).size(), 1u) << "the hit counts sent";
        } else {
            EXPECT_EQ(failures.back(), 2);
        }
        change([](MaskTestModeRecord& m) { m.testState = OFF; });
    }
}

TEST_F(MaskPassFail, AnAcquisitionResetAfterTheTestKeepsItsCountersAndResult)
{
    // Acquisitions run again after the end (a roll record starts, a run is asked
    // for): the hit counts start again, the ended test's counters and result stay.
    const struct {
        bool violation;
        int64_t committed, result;
    } cases[] = {{true, MASKfailing, MASKfail}, {false, MASKpassing, MASKpass}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.violation);
        // Two waveforms and a threshold of 1: the second acquisition ends the test, failed or
        // passed as the case says.
        start(settings(2, 1));
        acquire(vector, c.violation);
        acquire(vector, c.violation);
        ASSERT_FALSE(maskTest_running());
        Recorder::forget();
        FakeKernel::committed = static_cast<uint32_t>(c.committed);
        change([](MaskTestModeRecord& m) { m.testState = OFF; });
        EXPECT_EQ(Recorder::values(Recorder::drain(), maskCount_testStatus), std::vector<int64_t>{c.result});
        // The result now counts as committed. It is no longer a running status, so the acquisition
        // reset has nothing to turn into a result and sends none.
        FakeKernel::committed = static_cast<uint32_t>(c.result);
        ASSERT_TRUE(fwtest::runInTask([] { dsyAcqReset(0); }));
        const auto sent = Recorder::drain();
        EXPECT_EQ(Recorder::values(sent, 0x01858058).size(), 1u) << "the hit counts sent";
        EXPECT_EQ(Recorder::values(sent, maskCount_testStatus), std::vector<int64_t>{}) << "a result sent again";
        EXPECT_EQ(Recorder::values(sent, maskCount_numberOfWfms), std::vector<int64_t>{});
        // The two counters stay as the ended test left them, although the hit counts were sent
        // anew.
        EXPECT_EQ(theMaskTestData.tested, 2u);
        EXPECT_EQ(theMaskTestData.testFailed, c.violation ? 1 : 0);
    }
}

TEST_F(MaskPassFail, EachSwitchOnMakesAStarterAndRestartsTheCounters)
{
    for (int round = 0; round < 3; ++round) {
        const int32_t starters = maskTestStartersMade;
        start(settings(10, 3));
        // Exactly one starter for each switch-on; a round that reused an old one or made two would
        // show here.
        EXPECT_EQ(maskTestStartersMade, starters + 1);
        EXPECT_EQ(theMaskTestData.tested, 0u);
        acquire(vector, true);
        change([](MaskTestModeRecord& m) { m.testState = OFF; });
        EXPECT_FALSE(maskTest_running());
        EXPECT_EQ(theMaskTestData.tested, 1u) << "switching off keeps the counters";
    }
}

TEST_F(MaskPassFail, SwitchingOffDuringThePretestDelayCancelsTheStart)
{
    FakeKernel::holdSleeps = true;
    MaskTestModeRecord r = settings(10, 3, 2.0f);
    r.resetStamp[1] = stamp;
    r.testState = ON;
    // start() would wait for a running test, which cannot come while the starter is held in its
    // sleep, so the record is sent directly.
    sync(r);
    // Makes sure that the starter is inside its delay; a switch-off before that would test a
    // different path.
    ASSERT_TRUE(waitFor([] { return FakeKernel::sleeping.load(); }));
    change([](MaskTestModeRecord& m) { m.testState = OFF; });
    Recorder::forget();
    FakeKernel::holdSleeps = false;
    ASSERT_TRUE(waitFor([] { return !FakeKernel::sleeping.load(); }));
    // The starter has nothing left to do; give it the chance to do it anyway.
    ASSERT_TRUE(fwtest::runInTask([] { taskDelay(2); }));
    EXPECT_FALSE(maskTest_running());
    // A starter that went on regardless would announce the test state, so the absence of that
    // value shows that the start was dropped.
    EXPECT_TRUE(Recorder::values(Recorder::drain(), maskCount_testState).empty());
}

// Start and stop from one task while another processes acquisitions: the flag
// is shared without a lock (under the sanitizers).
TEST_F(MaskPassFail, StartingAndStoppingWhileAcquisitionsAreProcessed)
{
    std::atomic<bool> done{false};
    std::atomic<int> processed{0};
    // The task gets a pointer to this object, and the lambda refers to the locals above, so all of
    // them have to outlive the task.
    std::function<void()> acquisitions = [&] {
        while (!done) {
            if (maskTest_running()) {
                theMaskTestData.violation = 1;
                maskTest_processMaskTest(&vector);
                ++processed;
            }
            // Gives up the processor without a real delay, so that the loop does not starve the
            // task that starts and stops.
            taskDelay(0);
        }
    };
    TASK_ID t = fwtest::spawnFunction("tMaskAcq", &acquisitions);
    ASSERT_GT(t, 0);
    // A million waveforms are far more than the loop needs, so the test ends only by being
    // switched off.
    MaskTestModeRecord r = settings(1000000, 5);
    for (int i = 0; i < 20; ++i) {
        start(r);
        const int before = processed;
        // Waits for at least one acquisition in each round, so every stop meets an engine that has
        // really been processing.
        ASSERT_TRUE(waitFor([&] { return processed > before; }));
        change([](MaskTestModeRecord& m) { m.testState = OFF; });
    }
    done = true;
    // The loop sees done only on its next round; the test must not return before the task has
    // ended, because the task still uses its locals.
    ASSERT_TRUE(waitFor([&] { return taskIdVerify(t) != OK; }));
    EXPECT_GT(processed.load(), 0);
}

// Pixel maps: tested counts samples; an accumulating map at repetition raises
// the sample target by what it already holds.
struct Pixmap {
    // The buffer has 8 bytes for each of the 500 x 200 cells, enough for the widest format, so one
    // size serves all three. The waveform is given the address only in the body, when the buffer
    // exists.
    explicit Pixmap(ExpFormatType format) : wfm(WFMDATA_PIXMAP, 1), format(format), bytes(500 * 200 * 8, 0)
    {
        wfm.setPixMapBufferSizeValues(format, 200, 500, 0);
        wfm.setBegOfCurveStorage(bytes.data(), 0, 0);
    }
    // Writes with the cell width of the format, so index i is the same cell in each of them; the
    // default branch is the 64-bit one.
    void set(size_t i, uint64_t v)
    {
        switch (format) {
        case EXPLICIT_INT16: reinterpret_cast<uint16_t*>(bytes.data())[i] = static_cast<uint16_t>(v); break;
        case EXPLICIT_UINT32: reinterpret_cast<uint32_t*>(bytes.data())[i] = static_cast<uint32_t>(v); break;
        default: reinterpret_cast<uint64_t*>(bytes.data())[i] = v; break;
        }
    }
    // Any five neighbouring cells hold 0 to 4 once each and add up to 10, so the 100000 cells sum
    // to 200000 whatever the seed; the seed only shifts the pattern.
    uint64_t fill(uint64_t seed)
    {
        uint64_t sum = 0;
        for (size_t i = 0; i < 500 * 200; ++i) {
            const uint64_t v = (i * 7 + seed) % 5;
            set(i, v);
            sum += v;
        }
        return sum;
    }
    WfmFacade wfm;
    ExpFormatType format;
    std::vector<unsigned char> bytes;
};

TEST(MaskPixmapCount, TheSumOfEveryCellInEachFormat)
{
    for (ExpFormatType f : {EXPLICIT_UINT64, EXPLICIT_UINT32, EXPLICIT_INT16}) {
        SCOPED_TRACE(f);
        Pixmap p(f);
        const uint64_t sum = p.fill(3);
        uint64_t got = 0;
        ASSERT_TRUE(fwtest::runInTask([&] { got = countHitsInPixmap(&p.wfm); }));
        EXPECT_EQ(got, sum);
    }
}

TEST_F(MaskPassFail, AnAccumulatingMapAtRepetitionRaisesTheSampleTarget)
{
    Pixmap p(EXPLICIT_UINT64);
    // Makes the map an accumulating one; the raised target below depends on its keeping the
    // samples of the completed test.
    p.wfm.makeWfmSetLivePersistent();
    const uint64_t first = p.fill(1);
    MaskTestModeRecord r = settings(10, 3);
    r.repeatOnCompletion = ON;
    // Ten below the map's 200000 samples, so the first acquisition completes the test: 200000
    // against 199990.
    r.numSamplesInTest = static_cast<int32_t>(first - 10);
    r.sampleFailureThreshold = 1000000;
    start(r);
    acquire(p.wfm, false);
    ASSERT_EQ(theMaskTestData.testsCompleted, 1u);
    // 199990 + 200000 = 399990. The samples already in the map belong to the completed test, so
    // the next one needs its own number on top of them.
    EXPECT_EQ(ExecMaskTestMode.currentSampleTarget, (first - 10) + first);
    EXPECT_EQ(ExecMaskTestMode.currentSampleThreshold, 1000000u);
    // The map keeps accumulating: the same map is not a new test yet.
    acquire(p.wfm, false);
    EXPECT_EQ(theMaskTestData.testsCompleted, 1u);
    EXPECT_EQ(theMaskTestData.tested, first);
    // Cleared (it now holds less than the raise): the target returns.
    for (size_t i = 0; i < 500 * 200; ++i)
        p.set(i, i < 100 ? 1 : 0);
    acquire(p.wfm, false);
    EXPECT_EQ(ExecMaskTestMode.currentSampleTarget, first - 10);
    EXPECT_EQ(theMaskTestData.tested, 100u);
}

TEST(MaskTestShell, TheCountersPrintAsTwoWords)
{
    WfmFacade w(WFMDATA_VECTOR, 1);
    w.setAcquisitionCounter(0x0000000500000abcull);
    w.setTransactionStamp(0x12ull << 32 | 0x34);
    fwtest::LogCapture log;
    ASSERT_TRUE(fwtest::runInTask([&] {
        maskTest_printWfmAcqCnt(&w);
        maskTest_printWfmTransId(&w);
    }));
    // High word first, each with its own 0x and without leading zeros: 5 and 00000abc print as
    // "0x50xabc".
    EXPECT_EQ(log.count("AcqCounter == 0x50xabc"), 1);
    EXPECT_EQ(log.count("TransactionID == 0x120x34"), 1);
}
