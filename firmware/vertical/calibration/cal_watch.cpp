/*
 * Runs the CalWatch task and publishes the stored calibration statuses on the immediate queue. The
 * task sleeps, reads the temperature and compares it with the one recorded when a compensation
 * started; setSPCstatus, getHot and the two item consumers change the state it works on. Hookup
 * has to come before start-up, which does nothing while theCSM is null, and theCSM has to be null
 * again before another hookup.
 */
#include "vertical/cal_watch.h"

#include <cmath>

#include "acquisition/sys_time.h"
#include "diagnostics/cal_statuses.h"
#include "diagnostics/diag_err_log.h"
#include "mapper/acq_kept_record.h"
#include "mapper/immediate_q_access.h"
#include "mapper/up_data_sender.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "semLib.h"
#include "shellSym.h"
#include "sysLib.h"
#include "taskLib.h"
#include "tickLib.h"
#include "vertical/vert_signal_path.h"

CalStatusMonitor* theCSM = nullptr;
int32_t currentDegreesC = 0;


namespace {

constexpr uint32_t calMgr_internalCalStatus = 0x00074070;
constexpr uint32_t calMgr_cvrCalStatus = 0x0006C070;
constexpr uint32_t calMgr_freqCalStatus = 0x00070070;
constexpr uint32_t calMgr_triggerPulseCalStatus = 0x00084070;
constexpr uint32_t calMgr_temperature = 0x00080050;
constexpr uint32_t utilityMgr_coldStart = 0x005F4070;

constexpr uint32_t CALinitialized = 0x00030004;
constexpr uint32_t CALtempDrift = 0x0003C004;
constexpr uint32_t CALwarmUp = 0x00040004;
constexpr uint32_t START = 0x002B4004;
constexpr uint32_t DONE = 0x000B8004;

constexpr int32_t PELM_RESULTS_ITEM = 0x420001;
constexpr int32_t COLDSTART_ITEM = 0x420003;
constexpr SchedPriority kConsumerPriority = 8;
// Bit 2 of each of the three status bytes; one of them set is enough to end the warm-up.
constexpr uint32_t kWarmBits = 0x40404;
constexpr uint32_t kBandHalfWidth = 5;

// Below absolute zero, so the first reading differs from it and gets published.
constexpr int32_t kNoTemperature = -400;
int32_t lastPublishedDegrees = kNoTemperature;

AcqKeptRecord<uint32_t> pelmResults, coldstart;
CalStatusMonitor* started = nullptr;   // the monitor whose task runs
// A stop cuts the task's sleep short; the task gives `finished` as it leaves run().
SEM_ID wake = nullptr;
SEM_ID finished = nullptr;
std::atomic<bool> stopRequested{false};

void sendEnum(uint32_t id, uint32_t value)
{
    UpMapperQueues[UPQ_IMMEDIATE]->sendLong(id, static_cast<int32_t>(value));
}

uint32_t statusEnum(uint16_t status) { return dbCalStatusEnums[status & 3]; }

// Sleeps 5 s; false when the monitor is to stop.
bool twelfthMinute()
{
    // A timeout and a give are treated alike; the flag alone decides whether the loop goes on.
    semTake(wake, 5 * sysClkRateGet());
    return !stopRequested.load();
}

void consumePelmResults()
{
    pelmResults.keep();
    storePelmResults(pelmResults.read().value);
}

void consumeColdstart()
{
    coldstart.keep();
    performColdstart(coldstart.read().value);
}

}  // namespace

CalStatusMonitor::CalStatusMonitor() : Spawnable("CalWatch", 1) {}

void CalStatusMonitor::publishStart()
{
    openImmediateQ();
    // Sent whatever the stored status is. bandFlag still holds the unknown value, so the first
    // band check after the warm-up replaces this with the stored status or a drift.
    sendEnum(calMgr_internalCalStatus, CALwarmUp);
    sendEnum(calMgr_cvrCalStatus, statusEnum(cvrCalStatus));
    sendEnum(calMgr_freqCalStatus, statusEnum(freqCalStatus));
    sendEnum(calMgr_triggerPulseCalStatus, statusEnum(pulseTriggerCalStatus));
    closeImmediateQ();
}

void CalStatusMonitor::run()
{
    publishStart();
    while (twelfthMinute())
        period();
    semGive(finished);
}

void CalStatusMonitor::period()
{
    if (internalCalStatus == 0)
        return;   // a compensation runs: no drift check
    // Read ahead of the warm-up test, so temperature changes are published during the warm-up as
    // well.
    const int32_t t = getTemperature();
    if (hotCountdown.load() > 0) {
        // getHot() may store 0 between the test and this decrement; the count then ends at -1,
        // which the test above also takes as warmed up.
        hotCountdown.fetch_sub(1);
        return;
    }
    // |t - spcTemperature| <= 5 in the store's 16-bit arithmetic.
    const auto distance = static_cast<uint16_t>(spcTemperature + kBandHalfWidth - t);
    // One unsigned comparison covers both sides. With spcTemperature 25, t = 30 gives 0 and t = 20
    // gives 10, both in band; t = 31 wraps to 65535 and t = 19 gives 11, both out.
    const uint8_t inBand = distance <= 2 * kBandHalfWidth ? 1 : 0;
    // The unknown value 3 matches neither 0 nor 1, so the first check after the warm-up publishes.
    if (inBand == bandFlag)
        return;
    openImmediateQ();
    sendEnum(calMgr_internalCalStatus, inBand ? statusEnum(internalCalStatus) : CALtempDrift);
    closeImmediateQ();
    SYS_logMsg("Temperature transition %s SPC-supporting range.\n",
               reinterpret_cast<_Vx_usr_arg_t>(inBand ? "into" : "out of"));
    bandFlag = inBand;
}

void CalStatusMonitor::setSPCstatus(int32_t status)
{
    cc_statFlagUpdate(&internalCalStatus);
    internalCalStatus = static_cast<uint16_t>(status & 3);
    openImmediateQ();
    if (status == 0) {
        sendEnum(calMgr_internalCalStatus, dbCalStatusEnums[0]);
        // This is the member function, which may open the immediate queue again inside this
        // bracket: the code relies on that pair nesting.
        const int32_t t = getTemperature();
        cc_statFlagUpdate(&spcTemperature);
        spcTemperature = static_cast<uint16_t>(t);
        cc_statFlagUpdate(&spcCalDate);
        spcCalDate = getCurrentGMTtime();
    } else {
        sendEnum(calMgr_internalCalStatus, statusEnum(static_cast<uint16_t>(status)));
        cc_saveIDBank(CC_STATUS_BANK);
    }
    closeImmediateQ();
}

int32_t CalStatusMonitor::getTemperature()
{
    // The :: picks the free function; without it this method would call itself without end.
    const int32_t t = ::getTemperature();
    if (t != lastPublishedDegrees) {
        openImmediateQ();
        UpMapperQueues[UPQ_IMMEDIATE]->sendShort(calMgr_temperature, static_cast<int16_t>(t));
        closeImmediateQ();
        lastPublishedDegrees = t;
    }
    return t;
}

int32_t getTemperature()
{
    const double reading = tcsGetLastInputTemperature("/dev/tsAmbAcq");
    // Rounds to the nearest degree, halves upward: 24.5 gives 25 and -2.5 gives -2.
    currentDegreesC = static_cast<int32_t>(std::floor(reading + 0.5));
    return currentDegreesC;
}

void setSPCstatus(int32_t status)
{
    SYS_ASSERT(0 != theCSM);
    theCSM->setSPCstatus(status);
}

void getHot()
{
    SYS_ASSERT(0 != theCSM);
    theCSM->getHot();
}

void storePelmResults(uint32_t word)
{
    // The statuses are the low two bits of three bytes: 0x00020103 stores cvr 3, freq 1 and pulse
    // trigger 2, and has no warm bit set.
    if ((word & kWarmBits) != 0 && theCSM != nullptr)
        theCSM->getHot();
    cc_statFlagUpdate(&cvrCalStatus);
    cvrCalStatus = static_cast<uint16_t>(word & 3);
    cc_statFlagUpdate(&freqCalStatus);
    freqCalStatus = static_cast<uint16_t>((word >> 8) & 3);
    cc_statFlagUpdate(&pulseTriggerCalStatus);
    pulseTriggerCalStatus = static_cast<uint16_t>((word >> 16) & 3);
}

void performColdstart(uint32_t command)
{
    if (command != START)
        return;
    calConStatus = cc_init(1);
    if (vertSignalPaths != nullptr)
        vertInvalidateChannelCaches();
    openImmediateQ();
    for (uint32_t id : {calMgr_internalCalStatus, calMgr_cvrCalStatus, calMgr_freqCalStatus,
                        calMgr_triggerPulseCalStatus})
        sendEnum(id, CALinitialized);
    // DONE goes out last, once the store has been initialised and the four statuses have been
    // sent.
    sendEnum(utilityMgr_coldStart, DONE);
    closeImmediateQ();
}

void calStatusMonitorHookup()
{
    acqReceiveInto(PELM_RESULTS_ITEM, RTL_RESET_ACQ, pelmResults, &consumePelmResults, kConsumerPriority);
    acqReceiveInto(COLDSTART_ITEM, RTL_RESET_ACQ, coldstart, &consumeColdstart, kConsumerPriority);
    SYS_ASSERT(0 == theCSM);
    theCSM = new CalStatusMonitor;
}

void calStatusMonitorStartup()
{
    // Blocks brought up without the monitor's hookup (tests of other blocks) have
    // nothing to start; a repeated start-up keeps the one task.
    if (theCSM == nullptr || started == theCSM)
        return;
    if (wake == nullptr) {
        wake = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
        finished = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
        SYS_ASSERT(wake != nullptr && finished != nullptr);
    }
    started = theCSM;
    theCSM->start(128, 8080);
}

void calStatusMonitorStop()
{
    if (started != nullptr) {
        // Set before the give, so that the task finds it true when the semaphore wakes it.
        stopRequested.store(true);
        semGive(wake);
        // The task may be in the middle of a publication: wait for it, generously.
        const STATUS ended = semTake(finished, 60 * sysClkRateGet());
        SYS_ASSERT(OK == ended);
        started = nullptr;   // the task deleted its monitor on the way out
        // Cleared once the task has left, or the next monitor would quit after its first sleep.
        stopRequested.store(false);
    }
    theCSM = nullptr;
    lastPublishedDegrees = kNoTemperature;
}

AcqReceived<uint32_t> calStatusReceived() { return pelmResults.read(); }
AcqReceived<uint32_t> coldstartReceived() { return coldstart.read(); }

void calWatchForget()
{
    SYS_ASSERT(started == nullptr || started != theCSM);
    theCSM = nullptr;
    lastPublishedDegrees = kNoTemperature;
}

// The diagnostics' event-log entries carry the board temperature.
static const bool kDiagTemperatureSet =
    (calDiagSetTemperatureSource(static_cast<int32_t (*)()>(&getTemperature)), true);

SHELL_FUNC_AS("getTemperature", static_cast<int32_t (*)()>(&getTemperature));
SHELL_FUNC_AS("setSPCstatus", static_cast<void (*)(int32_t)>(&setSPCstatus));
SHELL_FUNC_AS("getHot", static_cast<void (*)()>(&getHot));
SHELL_VAR(currentDegreesC);
