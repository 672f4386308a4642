#include "vertical/vert_agent.h"

#include "digitizer/dig_cal_services.h"
#include "digitizer/dig_self_cal.h"
#include "platform/hw/device_table_attenuator.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_deferral.h"
#include "platform/sys_assert.h"
#include "trigger/trigger_facade.h"
#include "vertical/calibration/chan_cal.h"
#include "vertical/spc_sequence.h"
#include "vertical/vert_defer_list.h"
#include "vertical/vert_signal_path.h"
#include "vertical/vert_stage.h"
#include "shellSym.h"
#include "vertical/probe_monitor.h"
#include "vertical/vert_channel_context.h"

VertAbstractAgent* theVertAgent = nullptr;

VertAbstractAgent::VertAbstractAgent() : semaphore(semBCreate(SEM_Q_PRIORITY, SEM_FULL))
{
    SYS_ASSERT(semaphore != nullptr);
}

VertAbstractAgent::~VertAbstractAgent() { semDelete(semaphore); }

void VertAbstractAgent::installChannelLUT(int32_t channel)
{
    semTake(semaphore, WAIT_FOREVER);
    buildAndUploadLUT(channel);
    semGive(semaphore);
}

void VertAbstractAgent::setupForInterleaveCal(uint8_t on)
{
    interleaveSetup(on);
}

uint8_t VertAbstractAgent::performInterleaveCal(int32_t pass)
{
    return interleaveCal(pass);
}

uint8_t VertAbstractAgent::performTriggerCal()
{
    return triggerCal();
}

uint32_t VertAbstractAgent::sanityCheck()
{
    return checkSanity();
}

void VertAbstractAgent::finalizeSPC()
{
    spcEpilogue();
}

void VertAgent::interleaveSetup(uint8_t on)
{
    raxWrite(gtlRegister(GTL_OSCON), 0, 0, on, nullptr);
    if (!on)
        return;
    // The shell's interleave measurement calls this while the vertical task may be
    // applying settings: a list of its own (the vertical task's list walked by two
    // tasks at once runs into freed nodes), and the paths changed under the lock
    // the vertical task holds around its own path changes.
    RaxDeferredList list = nullptr;
    const bool locked = theProbeMonitor != nullptr;
    if (locked)
        monopolizeProbeCharacteristics();
    for (int channel = 3; channel >= 0; --channel) {
        initPathForSPC(channel, &list);
        raxWrite(attenuatorRegister(ATTENUATOR_Coupling), 0, channel, 0, &list);   // OFF
        raxWrite(preampRegister(PREAMP_Bandwidth), 0, channel, 3, &list);          // HFSTEP
        raxWrite(dacRegister(DAC_Varigain), 0, channel, 4090, &list);
    }
    raxConsumeDeferredList(&list);
    if (locked)
        relinquishProbeCharacteristics();
}

uint8_t VertAgent::interleaveCal(int32_t)
{
    const int32_t result = ::interleaveCal(DigInterleaveCalOscInternal);
    raxWrite(gtlRegister(GTL_OSCON), 0, 0, 0, nullptr);
    return result == 0 ? 1 : 0;
}

uint8_t VertAgent::triggerCal()
{
    for (int channel = 3; channel >= 0; --channel) {
        initPathForSPC(channel, &vertDeferList);
        setStageKind(STAGE_STEPGAIN, channel, 3, &vertDeferList);   // the 10 mV step
        refreshPath(channel, &vertDeferList);
    }
    raxConsumeDeferredList(&vertDeferList);
    return TriggerFacade::selfCalibrate(0.1f);
}

uint32_t VertAgent::checkSanity() { return checkChannelSanity(); }

void VertAgent::spcEpilogue() { vertPostCalRestoreInstall(); }

void interleaveCalSetup(int32_t flag)
{
    SYS_ASSERT(theVertAgent != nullptr);
    theVertAgent->setupForInterleaveCal(flag == 1 ? 1 : 0);
}

void buildAndUploadLUT(int32_t channel)
{
    SYS_ASSERT(0 <= channel && channel < 4);
    VertChannelContext* context = contexts[channel];
    SYS_ASSERT(context != nullptr);
    context->upmapEmptyTable();
    context->initialize();
    context->buildAvailablePaths();
    monopolizeProbeCharacteristics();
    context->allocateProbeConfigBehaviors();
    context->prepareTables();
    context->buildRuntimeTables();
    context->integrateProbeCalConstants();
    relinquishProbeCharacteristics();
    context->buildDatabaseTables();
}

void vertUploadTables()
{
    SYS_ASSERT(theProbeMonitor);
    for (int32_t channel = 3; channel >= 0; --channel)
        theProbeMonitor->pushNewLUT(channel);
}

namespace {

// After a measurement outside the compensation: the sine off, each path back in
// its operating state and its table pushed again, as a finished probe
// calibration does.
void interleaveCalEnd()
{
    raxWrite(gtlRegister(GTL_OSCON), 0, 0, 0, nullptr);
    for (int channel = 3; channel >= 0; --channel) {
        loadOperatingState(channel);
        vertInvalidateChannelCache(channel);
    }
    if (theProbeMonitor != nullptr)
        vertUploadTables();
}

// The interleave calibration prepares the channels through the agent.
const bool interleaveSetupRegistered = [] {
    digCalServices.interleaveSetup = &interleaveCalSetup;
    digCalServices.interleaveEnd = &interleaveCalEnd;
    return true;
}();
}  // namespace

SHELL_FUNC(vertUploadTables);
SHELL_FUNC(interleaveCalSetup);
