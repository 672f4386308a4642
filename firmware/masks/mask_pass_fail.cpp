/*
 * Scores mask test acquisitions and keeps the settings, counters and published status of the test
 * together. maskTestSyncRecord copies a new settings record, and on a switch to ON it spawns a
 * starter task that waits out the delay, clears the counters and raises the running flag.
 * maskTest_processMaskTest then takes each acquisition: it judges a failure first, adds to the
 * tested amount, and either completes the test or publishes progress. Completion either prepares a
 * repetition with moved limits or stops the test. ExecMaskTestMode, theMaskTestData, tDelay and
 * savedHitsInPixmap are the shared state, while startGeneration lets a sleeping starter notice
 * that it has been overtaken.
 */
#include "masks/mask_pass_fail.h"

#include <algorithm>
#include <cstring>

#include "display/cursors/dsy_cursors.h"
#include "display/driver/dsy_mask_hits.h"
#include "display/markers/dsy_markers.h"
#include "display/records/mask_test_mode_record.h"
#include "display/traces/dsy_draw.h"
#include "mapper/up_data/up_data_sender.h"
#include "masks/dsy_mask_count.h"
#include "masks/mask_display.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "paramdb/values/isdb_facade.h"
#include "platform/sys_log.h"
#include "platform/time/time_tag.h"
#include "shellSym.h"
#include "taskLib.h"
#include "tickLib.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

MaskTestMode ExecMaskTestMode = {};
MaskTestData theMaskTestData = {};
uint32_t tDelay = 0;
uint32_t savedHitsInPixmap = 0;
std::atomic<uint64_t> maskLastMoveTime{0};
volatile int32_t maskTestStartersMade = 0;

namespace {

constexpr uint32_t ON = 0x00268004u, OFF = 0x00264004u;
constexpr uint32_t ACQstop = 0x00664004u;
constexpr uint32_t DBMStrue = 0x008B4004u;
constexpr uint32_t MASKpolarityBoth = 0x00CD8004u, MASKpolarityNegative = 0x00CDC004u,
                   MASKpolarityPositive = 0x00CE0004u;
constexpr uint32_t START = 0x002B4004u;
constexpr uint32_t MASKdelay = 0x013D8004u, MASKpassing = 0x00E00084u, MASKfailing = 0x013DC004u,
                   MASKpass = 0x00DFC084u, MASKfail = 0x00DF4084u;

constexpr uint32_t acqMgr_runStop = 0x00938070u;
constexpr uint32_t mask_invertMask = 0x01918070u;
constexpr uint32_t maskCount_testState = 0x01814070u;
constexpr uint32_t maskCount_testStatus = 0x018180F0u;
constexpr uint32_t maskCount_failures = 0x01850054u;
constexpr uint32_t maskCount_numberOfTests = 0x01864054u;
constexpr uint32_t maskCount_numberOfViolations = 0x01868054u;
constexpr uint32_t maskCount_numberOfWfms = 0x0186C054u;

constexpr int32_t kStarterPriority = 104;
constexpr int32_t kStarterStack = 8080;
// The 64-bit branch of countHitsInPixmap reads this many cells, 100000, without asking the map for
// its size, so such a map must hold at least that many.
constexpr size_t kPixmapCells = 500 * 200;

uint32_t kernelTicks() { return static_cast<uint32_t>(tickGet()); }
int32_t kernelClockRate() { return sysClkRateGet(); }
void kernelSleep(int32_t ticks) { taskDelay(ticks); }
uint32_t checkpointStatus()
{
    // Without a check-point database the status reads as OFF, which makes sendStatus hold back a
    // pass or fail.
    return dbCheckPoint != nullptr ? dbCheckPoint->getEnum(maskCount_testStatus, dbErrorSilent, OFF) : OFF;
}

// A start that a switch-off overtook during its pre-test delay: the generation
// the starter was made for no longer is the current one.
std::atomic<uint32_t> startGeneration{0};

// One locked batch on the immediate up-data sender.
template <typename F>
void batch(F sendValues)
{
    // Without a sender the values are dropped silently. The callback runs between lock and unlock,
    // so it should only queue values, and the end mark has to go out before the lock is released.
    MapperUpDataSender* sender = UpMapperQueues[UPQ_IMMEDIATE];
    if (sender == nullptr)
        return;
    sender->lock(1);
    sendValues(*sender);
    sender->sendEot();
    sender->unlock(1);
}

// A null waveform counts as a vector source, so callers fall into the one-per-acquisition
// counting.
bool isPixmapSource(const WfmFacade* wfm)
{
    if (wfm == nullptr)
        return false;
    const WfmDataType kind = wfmGetWaveformDataType(wfm, 0);
    return kind == WFMDATA_PIXMAP || kind == WFMDATA_ZIZIR;
}

// Needs a waveform that is not null; the caller asks isPixmapSource first, which is false for
// null.
bool accumulates(const WfmFacade* wfm) { return wfm->isWfmSetStatic() != 0 || wfm->isWfmSetLivePersistent(); }

// True when one test is to run half against the normal mask and half against the inverted one;
// both the option and the permission have to agree.
bool invertsBoth()
{
    return ExecMaskTestMode.polarityOption == MASKpolarityBoth && ExecMaskTestMode.invertAllowed == DBMStrue;
}

// Fractions of a tick are cut off: at 60 ticks a second, 0.5 s gives 30 ticks and 0.01 s gives 0,
// which is no wait.
uint32_t delayTicks(float seconds)
{
    const float product = static_cast<float>(maskTestKernel.clockRate()) * seconds;
    return static_cast<uint32_t>(static_cast<int32_t>(product));
}

// The running flag chooses between the interim results (passing, failing) and the final ones
// (pass, fail), so callers must set it before they publish.
void sendStatus(MapperUpDataSender& s)
{
    if (theMaskTestData.running.load()) {
        s.sendLong(maskCount_testStatus, static_cast<int32_t>(theMaskTestData.testFailed ? MASKfailing : MASKpassing));
    } else {
        // A test switched on whose starter has not run yet (or still waits out its
        // delay) has no result: a pass sent now would end it for every reader.
        const uint32_t committed = maskTestKernel.committedStatus();
        if (committed != OFF && committed != START && committed != MASKdelay)
            s.sendLong(maskCount_testStatus,
                       static_cast<int32_t>(theMaskTestData.testFailed ? MASKfail : MASKpass));
    }
}

void publishOne(uint32_t id, uint32_t value) { maskTest_publishOne(id, value); }

void resetHitCountsAndShow()
{
    dsyMaskCountReset();
    dsyClearMaskHitDisplay();
    dsyMaskCountUpMapHitCounts();
}

}  // namespace

MaskTestKernel maskTestKernel = {kernelTicks, kernelClockRate, kernelSleep, checkpointStatus};

void maskTestKernelDefaults()
{
    maskTestKernel = {kernelTicks, kernelClockRate, kernelSleep, checkpointStatus};
}

// The pre-test delay is a real sleep; in a task of its own it does not hold up the display
// executor.
MaskTestStarter::MaskTestStarter() : Spawnable("MaskTestStarter", 1) {}
MaskTestStarter::~MaskTestStarter() = default;
void MaskTestStarter::run() { maskTest_startTest(); }

bool maskTest_running() { return theMaskTestData.running.load() != 0; }

void maskTest_startTest()
{
    // Taken before the sleep, so that a switch-off or a newer start during the wait shows up as a
    // different number afterwards.
    const uint32_t generation = startGeneration.load();
    maskTest_resumeAcquisitions();
    if (ExecMaskTestMode.pretestDelay != 0.0f) {
        publishOne(maskCount_testStatus, MASKdelay);
        maskTestKernel.sleep(static_cast<int32_t>(delayTicks(ExecMaskTestMode.pretestDelay)));
        // Switched off (or on again, with a starter of its own) while waiting.
        if (generation != startGeneration.load())
            return;
    }
    maskTest_setupTheTest();
}

void maskTest_delayTestSetup(float seconds)
{
    publishOne(maskCount_testStatus, MASKdelay);
    maskTestKernel.sleep(static_cast<int32_t>(delayTicks(seconds)));
    maskTest_setupTheTest();
}

void maskTest_setupTheTest()
{
    // The counters are cleared before running is raised, so a task that sees the flag set finds
    // them at zero. The status goes last because sendStatus derives it from that flag.
    maskTest_resetForTestRepetition(0, nullptr);
    theMaskTestData.running.store(1);
    maskTest_upMapTestStatus();
}

// Mode 1 prepares the next repetition: the numbers of completed and failed tests survive, and a
// pixel map's limits move on from the present totals. Any other mode starts afresh, with the plain
// limits and no pending delay; the waveform is not used then and may be null.
void maskTest_resetForTestRepetition(short mode, WfmFacade* wfm)
{
    MaskTestMode& m = ExecMaskTestMode;
    MaskTestData& d = theMaskTestData;
    if (mode == 1) {
        // These limits are built from tested and failures, so they must be set before both are
        // cleared below. A live persistent map keeps its samples: with 1000 samples per test and
        // 1040 already tested, the next test ends at 2040. Likewise, 7 hits so far and a threshold
        // of 5 make the next limit 12.
        if (isPixmapSource(wfm)) {
            if (wfm->isWfmSetLivePersistent())
                m.currentSampleTarget = m.samplesPerTest + static_cast<uint32_t>(d.tested);
            m.currentSampleThreshold = m.sampleFailureThreshold + static_cast<uint32_t>(d.failures);
        }
    } else {
        m.currentSampleTarget = m.samplesPerTest;
        m.currentSampleThreshold = m.sampleFailureThreshold;
        d.testsCompleted = 0;
        d.testsFailed = 0;
        tDelay = 0;
    }
    savedHitsInPixmap = 0;
    d.tested = 0;
    d.cleanAcquisitions = 0;
    d.failures = 0;
    d.violation = 0;
    d.testFailed = 0;
    d.resumeAfterHardCopy = 0;
    if (DsyMaskCount* counter = dsyMaskCounter())
        counter->reset_savedCounts();
}

// Adds up all cells of the map, which gives the number of samples drawn into it and not the number
// of mask hits. A null waveform, missing storage or no matching strategy gives 0.
uint64_t countHitsInPixmap(WfmFacade* wfm)
{
    if (wfm == nullptr)
        return 0;
    if (wfm->getExplicitDimensionFormat(0, 0) == EXPLICIT_UINT64) {
        const auto* base = static_cast<const unsigned char*>(wfm->getBegOfCurveStorage(0, 0));
        if (base == nullptr)
            return 0;
        // The curve data starts at an offset within its storage, so the base address alone is not
        // the first cell.
        const auto* cells = reinterpret_cast<const uint64_t*>(base + wfm->getCurveDataOffsetInBytes(0, 0));
        uint64_t sum = 0;
        for (size_t i = 0; i < kPixmapCells; ++i)
            sum += cells[i];
        return sum;
    }
    // Narrower counts: the strategy of the map's own width reads them.
    Conversions_Strategy* s = Pixmap_Conversions_Strategy::Select_Conversion_Strategy(wfm, 0, 0);
    if (s == nullptr)
        return 0;
    auto* pixmap = static_cast<Pixmap_Conversions_Strategy*>(s);
    const int32_t columns = pixmap->getHorzSize(), rows = pixmap->getVertSize();
    uint64_t sum = 0;
    for (int32_t c = 0; c < columns; ++c)
        sum += pixmap->sumVertSlice(c, 0, rows);
    // The selected strategy is owned here and has to be freed on the way out.
    delete s;
    return sum;
}

// Updates failures and tells whether this acquisition makes the test fail; testsFailed itself is
// raised by the caller. Because testFailed blocks the answer, it is true at most once per test,
// provided the caller sets that flag.
bool maskTest_incrementNumTestsFailed(WfmFacade* wfm)
{
    MaskTestMode& m = ExecMaskTestMode;
    MaskTestData& d = theMaskTestData;
    uint64_t limit;
    if (isPixmapSource(wfm)) {
        d.failures = dsyMaskCountTotalHits();
        // The difference is the hit total carried over from earlier repetitions. If the counter
        // now shows less, it has been restarted and the carried part no longer applies: with a
        // threshold of 5, a limit of 12 and 3 hits, 7 exceeds 3 and the limit returns to 5.
        if (static_cast<uint64_t>(m.currentSampleThreshold - m.sampleFailureThreshold) > d.failures)
            m.currentSampleThreshold = m.sampleFailureThreshold;
        limit = m.currentSampleThreshold;
    } else {
        d.failures += 1;
        limit = m.failureThreshold;
    }
    return d.failures >= limit && !d.testFailed;
}

void maskTest_processMaskTest(WfmFacade* wfm)
{
    MaskTestMode& m = ExecMaskTestMode;
    MaskTestData& d = theMaskTestData;
    // tDelay is the tick at which a repetition may begin, with 0 for no wait. Until then
    // acquisitions are left out of the test.
    if (tDelay != 0 && tDelay <= maskTestKernel.ticks())
        tDelay = 0;
    if (tDelay != 0)
        return;
    // Failure is judged before completion, so the last acquisition of a test can still fail it,
    // and the completion's status already includes that result.
    if (d.violation) {
        if (maskTest_incrementNumTestsFailed(wfm)) {
            d.testFailed = 1;
            d.testsFailed += 1;
            maskTest_violationThresholdExceeded(wfm);
        }
    } else {
        d.cleanAcquisitions += 1;
    }
    // The flag describes one acquisition only; left set, it would charge the next one as well.
    d.violation = 0;
    uint64_t limit;
    // A vector source adds one waveform and a fresh map adds its samples. An accumulating map
    // still holds its earlier samples, so tested is assigned: adding a map of 300 and then the
    // same map grown to 500 would give 800.
    if (!isPixmapSource(wfm)) {
        d.tested += 1;
        limit = m.wfmsPerTest;
    } else if (!accumulates(wfm)) {
        d.tested += countHitsInPixmap(wfm);
        limit = m.currentSampleTarget;
    } else {
        d.tested = countHitsInPixmap(wfm) + savedHitsInPixmap;
        // A tested amount below the carried part means that the map was restarted. With 1000
        // samples per test, a target of 2040 and 200 samples tested, 1040 exceeds 200 and the
        // target returns to 1000.
        if (static_cast<uint64_t>(m.currentSampleTarget - m.samplesPerTest) > d.tested)
            m.currentSampleTarget = m.samplesPerTest;
        limit = m.currentSampleTarget;
    }
    if (d.tested >= limit) {
        d.testsCompleted += 1;
        maskTest_actOnTestCompletion(wfm);
        return;
    }
    // The second half runs against the inverted mask; the counts are saved once,
    // when half-way is first reached (again each time would count an accumulating
    // map's samples twice).
    if (invertsBoth() && d.tested >= limit / 2 && savedHitsInPixmap == 0 && d.tested != 0) {
        savedHitsInPixmap = static_cast<uint32_t>(d.tested);
        if (DsyMaskCount* counter = dsyMaskCounter())
            counter->saveCounts();
        maskTest_upMapInvertMask(static_cast<int32_t>(MASKpolarityNegative));
    }
    maskTest_upMapTestStatus();
}

// Runs with testFailed and the counters still intact, so the notifications and the status describe
// the test just finished.
void maskTest_actOnTestCompletion(WfmFacade* wfm)
{
    MaskTestMode& m = ExecMaskTestMode;
    maskTest_notifyCompletion();
    // The second half left the mask inverted; the next test has to begin with the positive one.
    if (invertsBoth())
        maskTest_upMapInvertMask(static_cast<int32_t>(MASKpolarityPositive));
    // Must precede the reset below, which clears the counts and testFailed.
    maskTest_upMapTestStatus();
    if (m.repeatOnCompletion == ON) {
        maskTest_resetForTestRepetition(1, wfm);
        // A repetition is delayed by a deadline rather than a sleep, as this runs in the display
        // task. At tick 5000 and 60 ticks a second, a delay of 2 s gives 5120.
        if (m.pretestDelay != 0.0f)
            tDelay = maskTestKernel.ticks() + delayTicks(m.pretestDelay);
        return;
    }
    // Running falls before the state is sent as OFF. No final pass or fail goes out here;
    // maskTestSyncRecord publishes it when a record brings the state change back.
    theMaskTestData.running.store(0);
    batch([](MapperUpDataSender& s) {
        s.sendLong(acqMgr_runStop, static_cast<int32_t>(ACQstop));
        s.sendLong(maskCount_testState, static_cast<int32_t>(OFF));
    });
}

void maskTest_upMapTestStatus()
{
    const MaskTestData& d = theMaskTestData;
    batch([&](MapperUpDataSender& s) {
        s.sendLong(maskCount_failures, static_cast<int32_t>(static_cast<uint32_t>(d.failures)));
        s.sendLong(maskCount_numberOfWfms, static_cast<int32_t>(static_cast<uint32_t>(d.tested)));
        s.sendLong(maskCount_numberOfTests, static_cast<int32_t>(static_cast<uint32_t>(d.testsCompleted)));
        s.sendLong(maskCount_numberOfViolations, static_cast<int32_t>(d.testsFailed));
        s.sendLong(maskCount_testState, static_cast<int32_t>(d.running.load() ? ON : OFF));
        sendStatus(s);
    });
}

// Used after a count reset: unlike maskTest_upMapTestStatus it leaves the test state and the
// numbers of tests and failed tests alone.
void maskTest_upMapTestDataReset()
{
    const MaskTestData& d = theMaskTestData;
    batch([&](MapperUpDataSender& s) {
        s.sendLong(maskCount_failures, static_cast<int32_t>(static_cast<uint32_t>(d.failures)));
        s.sendLong(maskCount_numberOfWfms, static_cast<int32_t>(static_cast<uint32_t>(d.tested)));
        sendStatus(s);
    });
}

void maskTest_upMapInvertMask(int32_t polarity)
{
    // The move is stamped before the new polarity is sent, so whoever sees the polarity finds a
    // time that already covers it.
    maskLastMoveTime = timetag();
    publishOne(mask_invertMask, static_cast<uint32_t>(polarity));
}

void maskTest_printWfmAcqCnt(WfmFacade* wfm)
{
    // A null waveform prints as 0. The 64-bit value is logged as two halves, the high one first.
    const uint64_t v = wfm != nullptr ? wfm->getAcquisitionCounter() : 0;
    SYS_syncLogMsg("AcqCounter == 0x%lx0x%lx\n", static_cast<_Vx_usr_arg_t>(v >> 32),
                   static_cast<_Vx_usr_arg_t>(v & 0xFFFFFFFFu));
}

void maskTest_printWfmTransId(WfmFacade* wfm)
{
    const uint64_t v = wfm != nullptr ? wfm->getTransactionStamp() : 0;
    SYS_syncLogMsg("TransactionID == 0x%lx0x%lx\n", static_cast<_Vx_usr_arg_t>(v >> 32),
                   static_cast<_Vx_usr_arg_t>(v & 0xFFFFFFFFu));
}

// Compares the record with the kept settings to find what changed, then copies it. The order
// matters: the state change is detected against the old settings, the count reset uses the new
// ones, and the starter is made last.
void maskTestSyncRecord(const MaskTestModeRecord& in)
{
    MaskTestMode& m = ExecMaskTestMode;
    dsyMaskCountCreate();
    bool startNow = false;
    if (in.testState != m.testState) {
        const uint32_t countingBefore = m.hitCountingState;
        m.testState = in.testState;
        if (in.testState == ON) {
            // A reference or math source has its slot state reset and a redraw requested, because
            // the test counts records as the display applies them. A source of -1 means there is
            // none.
            const int32_t source = dsyMaskSource(ptrMask);
            if (source != -1 &&
                (dsyGlyphSourceIsRef(static_cast<uint32_t>(source)) || dsyEnumIsMath(static_cast<uint32_t>(source)))) {
                dsyResetWfmState(ChannelToSlotId(static_cast<uint32_t>(source)));
                dsyReqStaticWfmRedraw();
            }
            // Only for counting that was already on. If this same record turns counting on, the
            // hitCountMode comparison further down does the reset, so it is not done twice.
            if (countingBefore == ON)
                resetHitCountsAndShow();
            startNow = true;
        } else {
            // A start still waiting out its delay is cancelled.
            startGeneration.fetch_add(1);
            // Cleared before publishing, so that sendStatus reports the final result instead of an
            // interim one.
            theMaskTestData.running.store(0);
            maskTest_upMapTestStatus();
        }
    }
    m.wfmsPerTest = static_cast<uint32_t>(in.numWfmsInTest);
    m.failureThreshold = static_cast<uint32_t>(in.failureThreshold);
    m.sampleFailureThreshold = static_cast<uint32_t>(in.sampleFailureThreshold);
    m.samplesPerTest = static_cast<uint32_t>(in.numSamplesInTest);
    m.pretestDelay = in.preTestDelay;
    m.bellOnFailure = in.bellOnFailure;
    m.auxOnFailure = in.auxOnFailure;
    m.srqOnFailure = in.srqOnFailure;
    m.logDateTimeOnFailure = in.logDateTimeOnFailure;
    m.saveWfmOnFailure = in.saveWfmOnFailure;
    std::memcpy(m.saveDirectory, in.saveWfmDir, kMaskTestDirBytes);
    // The copy takes the full 128 bytes, and a directory that fills them would have no terminator.
    m.saveDirectory[kMaskTestDirBytes - 1] = '\0';
    m.stopOnFailure = in.stopAcqOnFailure;
    m.stopOnViolation = in.stopAcqOnViolation;
    m.hardcopyOnFailure = in.hardcopyOnFailure;
    m.repeatOnCompletion = in.repeatOnCompletion;
    m.bellOnCompletion = in.bellOnCompletion;
    m.srqOnCompletion = in.srqOnCompletion;
    m.auxOnCompletion = in.auxOnCompletion;
    m.auxPolarity = in.auxPolarity;
    m.polarityOption = in.polarityOption;
    m.invertAllowed = in.invertAllowed;
    m.acqRunStop = in.acqRunStop;
    if (in.hitCountMode != m.hitCountingState) {
        m.hitCountingState = in.hitCountMode;
        if (m.hitCountingState == ON)
            resetHitCountsAndShow();
    }
    const uint64_t stamp = maskTestResetStamp(in);
    // Any difference counts as a reset request, not just a larger stamp. The running flag is
    // untouched, so a running test carries on from zero.
    if (stamp != m.countResetStamp) {
        m.countResetStamp = stamp;
        maskTest_resetForTestRepetition(0, nullptr);
        maskTest_upMapTestDataReset();
        resetHitCountsAndShow();
        // The reset also cleared the half-way mark, so the test is back in its first half and
        // needs the positive mask.
        if (invertsBoth() && m.testState == ON)
            maskTest_upMapInvertMask(static_cast<int32_t>(MASKpolarityPositive));
    }
    // The starter reads the delay and the limits: it starts once they are copied.
    if (startNow) {
        // Raised before the starter exists, so that the new task reads the new number while an
        // older one still asleep finds a mismatch and gives up.
        startGeneration.fetch_add(1);
        auto* starter = new MaskTestStarter();
        maskTestStartersMade = maskTestStartersMade + 1;
        starter->start(kStarterPriority, kStarterStack);
    }
}

SHELL_FUNC(maskTest_printWfmAcqCnt);
SHELL_FUNC(maskTest_printWfmTransId);
SHELL_VAR(maskTestStartersMade);
