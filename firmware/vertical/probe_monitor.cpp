/*
 * Tracks what the co-processor reports about each probe port and guards the probes'
 * characteristics while others compute from them. Reports enter through receiveNewProbecode, which
 * passes port and code to detectProbecode; a probe code is stored there and wakes the monitor's
 * work through the semaphore. The free functions reach the single monitor through theProbeMonitor,
 * which must be set before a report arrives or the characteristics are locked.
 */
#include "vertical/probe_monitor.h"

#include <atomic>

#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_ids.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "platform/hw/acq_proc_link.h"
#include "shellSym.h"
#include "taskLib.h"
#include "vertical/attached_accessory.h"
#include "vertical/vert_channel_context.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "vertical/vert_lut_source.h"

ProbeMonitor* theProbeMonitor = nullptr;

namespace {

constexpr uint32_t realDateTime_newWinGMTtime = 0x01274054;
constexpr uint32_t kRtlCheckpointWord = 0x10000;   // client RTL, check-point area
constexpr int kProbeCodeReport = 9;
constexpr int kServiceRequestCode = 11;
constexpr int kServiceRequestArmed = 12;

}  // namespace

ProbeMonitor::ProbeMonitor()
{
    for (UINT8& code : probecode_)
        code = PROBECODE_NONE;
    // Counting and initially empty: reports that come in faster than they are handled add up
    // instead of merging.
    changeSemaphore_ = semCCreate(SEM_Q_PRIORITY, 0);
    int semCreateResult = changeSemaphore_ ? 0 : -1;
    SYS_ASSERT(0 == semCreateResult);
    // Installed last, so that the codes and the semaphore are ready for the first report.
    installAcqMsgHandler(kProbeCodeReport, receiveNewProbecode);
}

void ProbeMonitor::detectProbecode(int port, int code)
{
    UINT8 wasPressed = idButton_[port];
    UINT8 wasRequesting = serviceRequest_[port];
    // A button press leaves the stored probe code alone and does not wake the monitor's work.
    if (code <= 2) {
        idButton_[port] = 1;
    } else {
        idButton_[port] = 0;
        // Must come before the new code is stored, since it looks at the previous one. 12 then 11
        // sets the request; a second 11 clears it, because the stored code is then 11.
        serviceRequest_[port] = code == kServiceRequestCode && probecode_[port] == kServiceRequestArmed;
        probecode_[port] = static_cast<UINT8>(code);
        semGive(changeSemaphore_);
    }
    if (idButton_[port] != wasPressed)
        SYS_logMsg("Ch%d Probe ID button %s.\n", port + 1,
                   reinterpret_cast<_Vx_usr_arg_t>(idButton_[port] ? "asserted" : "released"));
    if (serviceRequest_[port] != wasRequesting)
        SYS_logMsg("Ch%d Probe SRQ %sasserted.\n", port + 1,
                   reinterpret_cast<_Vx_usr_arg_t>(serviceRequest_[port] ? "" : "de-"));
}

void ProbeMonitor::pushNewLUT(int channel)
{
    const int maxAcqWfm = PROBE_PORTS;
    SYS_ASSERT(maxAcqWfm > channel);
    vertQueueDefaultLut(channel);
}

void ProbeMonitor::selectStage0Accessory(int channel)
{
    VertChannelContext* context = contexts[channel];
    if (context != nullptr && context->accessory != nullptr)
        context->accessory->accessThisAccessory();
}

void ProbeMonitor::selectEndAccessory(int channel)
{
    VertChannelContext* context = contexts[channel];
    if (context != nullptr && context->accessory != nullptr)
        context->endAccessory()->accessThisAccessory();
}

void ProbeMonitor::reportProbeProblem(int, uint32_t) {}

void vertRequestFreshLUT(int32_t channel)
{
    if (theProbeMonitor != nullptr)
        theProbeMonitor->pushNewLUT(channel);
}

void waitForUIReady()
{
    // Once set, the flag stays set for all tasks, so later calls return without asking the
    // database.
    static std::atomic<bool> ready{false};
    while (!ready.load()) {
        int32_t gmt = 0;
        if (DbmsInterfaceLibPtr != nullptr &&
            DbmsInterfaceLibPtr->dbmsGetCheckpointValue(kRtlCheckpointWord, realDateTime_newWinGMTtime, &gmt,
                                                         DBMS_SCALAR_ELEM) != 0)
            gmt = 0;
        // A missing database or a failed query counts as 0 and is simply tried again; there is no
        // time limit.
        if (gmt != 0)
            ready.store(true);
        else
            taskDelay(60);
    }
}

void receiveNewProbecode(UINT8* message)
{
    SYS_ASSERT(theProbeMonitor);
    theProbeMonitor->detectProbecode(message[0], message[1]);
}

// Each call needs a matching relinquishProbeCharacteristics in the same task, on every way out.
void monopolizeProbeCharacteristics()
{
    SYS_ASSERT(theProbeMonitor);
    theProbeMonitor->probeCharacteristics().enter();
}

void relinquishProbeCharacteristics()
{
    SYS_ASSERT(theProbeMonitor);
    theProbeMonitor->probeCharacteristics().leave();
}

void accessProbeData() { monopolizeProbeCharacteristics(); }
void closeProbeData() { relinquishProbeCharacteristics(); }
SHELL_FUNC(vertRequestFreshLUT);
