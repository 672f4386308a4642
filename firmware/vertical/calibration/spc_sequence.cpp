#include "vertical/calibration/spc_sequence.h"

#include <cstdio>

#include "acquisition/cal_acquire.h"
#include "diagnostics/cal_channel_banks.h"
#include "diagnostics/cal_statuses.h"
#include "diagnostics/event_logger.h"
#include "diagnostics/vert_cal_tables.h"
#include "digitizer/dig_public_cmds.h"
#include "digitizer/dig_self_cal.h"
#include "mapper/immediate_q_access.h"
#include "mapper/up_data/db_handshake.h"
#include "mapper/up_data_sender.h"
#include "platform/hw/acq_proc_link.h"
#include "platform/hw/device_table_softswitches.h"
#include "platform/hw/rax_access.h"
#include "platform/log/sys_log.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "vertical/cal_dac.h"
#include "vertical/cal_underway.h"
#include "vertical/cal_watch.h"
#include "vertical/calibration/a2d_biaser.h"
#include "vertical/calibration/chan_cal.h"
#include "vertical/cvr_driver.h"
#include "vertical/probe_cal.h"
#include "vertical/probe_monitor.h"
#include "vertical/spc_state.h"
#include "vertical/vert_agent.h"
#include "vertical/vert_channel_context.h"
#include "vertical/vert_rtl_hookups.h"
#include "vertical/vert_signal_path.h"

const int32_t channelBanks[4] = {0, 2, 1, 3};

namespace {

// The converters' reference and offset DACs and their table columns as a run found
// them. The A/D bias calibration folds a channel's remaining gain and offset into
// the converters that digitise it, which no channel bank holds: a channel whose
// bank is restored gets its converters back too, else it would keep the failed
// run's corrections.
struct ConverterState {
    int32_t reference = 0;
    int32_t offset = 0;
    uint16_t gains[A2D_CAL_MODES] = {};
    uint16_t balances[A2D_CAL_MODES] = {};
};
ConverterState convertersAtStart[A2D_CAL_DIGITIZERS];

void keepConverters()
{
    for (int d = 0; d < A2D_CAL_DIGITIZERS; ++d) {
        ConverterState& c = convertersAtStart[d];
        c.reference = raxRead(A2DGain.reg, 0, d);
        c.offset = raxRead(A2DOffset.reg, 0, d);
        for (int r = 0; r < A2D_CAL_MODES; ++r) {
            c.gains[r] = a2dGains[r][d];
            c.balances[r] = a2dBalances[r][d];
        }
    }
}

void restoreConverters(int32_t channel)
{
    for (int d = 0; d < A2D_CAL_DIGITIZERS; ++d) {
        if (calGetChanforAtoD(static_cast<int32_t>(1u << d)) != channel)
            continue;
        const ConverterState& c = convertersAtStart[d];
        raxWrite(A2DGain.reg, 0, d, c.reference, nullptr);
        raxWrite(A2DOffset.reg, 0, d, c.offset, nullptr);
        for (int r = 0; r < A2D_CAL_MODES; ++r) {
            a2dGains[r][d] = c.gains[r];
            a2dBalances[r][d] = c.balances[r];
        }
    }
}

constexpr UINT16 kCalLogClient = 3;
constexpr UINT16 kSpcLogCode = 100;

// Database items the sequence sends.
constexpr uint32_t calMgr_calibrate = 0x00068070;
constexpr uint32_t setupMgr_factoryInit = 0x004FC070;
constexpr uint32_t acqMgr_runStop = 0x00938070;
constexpr uint32_t horzCmdr_acqMode = 0x00194170;
constexpr uint32_t horzCmdr_mainRecLength = 0x009DC0F4;
constexpr uint32_t horzCmdr_mainTimePerDiv = 0x009EC07C;
constexpr uint32_t tposMgr_mainDelayMode = 0x00D10070;
constexpr uint32_t tposMgr_mainDelayHRef = 0x00D0C160;
constexpr uint32_t horzCmdr_mainDTrigPosition = 0x009D4060;
constexpr uint32_t referenceOscMgr_source = 0x01848070;

constexpr uint32_t DONE = 0x000B8004;
constexpr uint32_t START = 0x002B4004;
constexpr uint32_t ACQstop = 0x00664004;
constexpr uint32_t DIGhiRes = 0x000A4004;
constexpr uint32_t ON = 0x00268004;
constexpr uint32_t REFOSCexternal = 0x00D18004;
constexpr uint32_t REFOSCinternal = 0x00D1C004;

// The running calibration: made by the command, gone when its task ends.
Spawnable* calWrangler = nullptr;

MapperUpDataSender* immediate() { return UpMapperQueues[UPQ_IMMEDIATE]; }

void sendEnum(uint32_t id, uint32_t value) { immediate()->sendLong(id, static_cast<int32_t>(value)); }

uint32_t referenceSourceFor(int32_t pllRef) { return pllRef == 0 ? REFOSCexternal : REFOSCinternal; }

// Factory set-up with the channel contexts ignoring what it sends down.
void factoryInitIgnoringSetups()
{
    VertChannelContext::ignoreSetups = 1;
    openImmediateQ();
    sendEnum(setupMgr_factoryInit, START);
    closeImmediateQ();
    acqWaitForDBComplete();
    VertChannelContext::ignoreSetups = 0;
}

void defaultPrepareInterleave()
{
    const int32_t pllRef = getPllRef();
    factoryInitIgnoringSetups();
    openImmediateQ();
    sendEnum(acqMgr_runStop, ACQstop);
    sendEnum(referenceOscMgr_source, referenceSourceFor(pllRef));
    closeImmediateQ();
    acqWaitForDBComplete();
}

uint32_t channelCalOnThreads(ThreadServer* server, VertThreadFactory make)
{
    initForChannelCal();
    return server->doCalProcedureOnThreads(make, 4);
}

uint32_t defaultChanCalPart1(ThreadServer* server) { return channelCalOnThreads(server, &makeChanBalancer); }
uint32_t defaultChanCalPart2(ThreadServer* server) { return channelCalOnThreads(server, &makeGainCalibrater); }
uint32_t defaultAdcBiasCal(ThreadServer*, int32_t pass)
{
    initForChannelCal();
    return spcAdcBiasCal(pass);
}
VertAbstractAgent* agent()
{
    SYS_ASSERT(theVertAgent != nullptr);
    return theVertAgent;
}

uint8_t defaultInterleaveCal(int32_t pass) { return agent()->performInterleaveCal(pass); }
uint8_t defaultTriggerCal() { return agent()->performTriggerCal(); }
uint32_t defaultSanityCheck() { return agent()->sanityCheck(); }

void defaultPublishStatus(int32_t status)
{
    setSPCstatus(status);
    if (status >= 2) {
        openImmediateQ();
        sendEnum(calMgr_calibrate, DONE);
        closeImmediateQ();
    }
}

const SoftSwitchesRegisterIndex kStepRegister[SPC_STEP_COUNT] = {
    SOFTSWITCHES_ETcal,          SOFTSWITCHES_A2DPhaseCalPass1,   SOFTSWITCHES_OverloadCal,
    SOFTSWITCHES_ChanCalPart1,   SOFTSWITCHES_A2DBiasPass1,       SOFTSWITCHES_InterleaveCalPass1,
    SOFTSWITCHES_A2DPhaseCalPass2, SOFTSWITCHES_A2DBiasPass2,     SOFTSWITCHES_InterleaveCalPass2,
    SOFTSWITCHES_A2DBiasPass3,   SOFTSWITCHES_ChanCalPart2,       SOFTSWITCHES_TriggerCal};

const char* const kStepNames[SPC_STEP_COUNT] = {
    "ETcal",        "A2DPhaseCalPass1", "OverloadCal",        "ChanCalPart1",
    "A2DBiasPass1", "InterleaveCalPass1", "A2DPhaseCalPass2", "A2DBiasPass2",
    "InterleaveCalPass2", "A2DBiasPass3", "ChanCalPart2",     "TriggerCal"};

void addSpcLogEntry(const char* text)
{
    if (EventLoggerPtr != nullptr)
        EventLoggerPtr->addLogEntry(kCalLogClient, kSpcLogCode, text);
}

void reportsOf(UINT8 on)
{
    const UINT8 kinds[3] = {4, 3, 0};
    for (UINT8 kind : kinds)
        controlAcqProcReports(kind, on);
}

}  // namespace

SpcStepHooks spcDefaultStepHooks()
{
    return SpcStepHooks{&etCal,
                        &defaultChanCalPart1,
                        &defaultAdcBiasCal,
                        &defaultInterleaveCal,
                        &defaultChanCalPart2,
                        &defaultTriggerCal,
                        &defaultSanityCheck,
                        &initForChannelCal,
                        &defaultPrepareInterleave,
                        &defaultPublishStatus};
}

SpcStepHooks spcStepHooks = spcDefaultStepHooks();

const char* spcStepName(SpcStep step)
{
    SYS_ASSERT(step < SPC_STEP_COUNT);
    return kStepNames[step];
}

bool spcStepDisabled(SpcStep step)
{
    SYS_ASSERT(step < SPC_STEP_COUNT);
    return raxRead(softSwitchesRegister(kStepRegister[step]), 0, 0) != 0;
}

SPC::SPC() : ThreadServer("SPC task", 1) {}

SPC::~SPC() { calWrangler = nullptr; }

void SPC::markPassFail(const char* name, bool passed, int32_t part)
{
    char text[80];
    if (part != 0)
        std::snprintf(text, sizeof text, "%s part #%d %s", name, static_cast<int>(part), passed ? "passed" : "failed");
    else
        std::snprintf(text, sizeof text, "%s %s", name, passed ? "passed" : "failed");
    if (!passed) {
        if (vertSPCchannelErrorMask == 0)
            addSpcLogEntry(text);
        vertSPCchannelErrorMask = 0xF;
    }
    if (VertSliverDebug & 4)
        SYS_syncLogMsg("%s.\n", reinterpret_cast<_Vx_usr_arg_t>(text));
}

void SPC::run()
{
    reportsOf(0);
    // The converters as the run finds them, before the banks go back to factory.
    keepConverters();
    for (int32_t channel = 3; channel >= 0; --channel)
        cc_initBankForSPC(channelBanks[channel]);
    vertSPCchannelErrorMask = 0;
    spcStepHooks.publishStatus(0);

    for (uint32_t s = 0; s < SPC_STEP_COUNT; ++s) {
        const auto step = static_cast<SpcStep>(s);
        if (spcStepDisabled(step))
            continue;
        vertSPCactivePhase = reinterpret_cast<intptr_t>(softSwitchesRegister(kStepRegister[step]));
        switch (step) {
        case SPC_STEP_ET_CAL:
            markPassFail("ET cal", spcStepHooks.etCal() == 1, 0);
            break;
        case SPC_STEP_A2D_PHASE_1:
        case SPC_STEP_A2D_PHASE_2:
            spcStepHooks.prepareChannelCal();
            markPassFail("A/D phase cal", doA2DPhaseCal(), step == SPC_STEP_A2D_PHASE_1 ? 1 : 2);
            break;
        case SPC_STEP_OVERLOAD:
            overloadCal();
            break;
        case SPC_STEP_CHAN_PART_1: {
            const uint32_t r = spcStepHooks.chanCalPart1(this);
            if (VertSliverDebug & 4)
                SYS_logMsg("Channel balance cal results: 0x%lx.\n", static_cast<unsigned long>(r));
            break;
        }
        case SPC_STEP_A2D_BIAS_1:
            spcStepHooks.adcBiasCal(this, 1);
            break;
        case SPC_STEP_A2D_BIAS_2:
            spcStepHooks.adcBiasCal(this, 2);
            break;
        case SPC_STEP_A2D_BIAS_3:
            spcStepHooks.adcBiasCal(this, 3);
            break;
        case SPC_STEP_INTERLEAVE_1:
        case SPC_STEP_INTERLEAVE_2: {
            const int32_t pass = step == SPC_STEP_INTERLEAVE_1 ? 1 : 2;
            spcStepHooks.prepareInterleave();
            markPassFail("Interleave cal", spcStepHooks.interleaveCal(pass) == 1, pass);
            break;
        }
        case SPC_STEP_CHAN_PART_2: {
            const uint32_t r = spcStepHooks.chanCalPart2(this);
            if (VertSliverDebug & 4)
                SYS_logMsg("Channel gain cal results: 0x%lx.\n", static_cast<unsigned long>(r));
            break;
        }
        case SPC_STEP_TRIGGER_CAL:
            markPassFail("Trigger cal", spcStepHooks.triggerCal() == 1, 0);
            break;
        case SPC_STEP_COUNT:
            break;
        }
    }
    vertSPCactivePhase = SPC_PHASE_IDLE;

    const uint32_t insane = spcStepHooks.sanityCheck();
    if (VertSliverDebug & 4)
        SYS_logMsg("SPC Sanity check results: 0x%lx.\n", static_cast<unsigned long>(insane));
    vertSPCchannelErrorMask |= insane;

    setCVR(0.0f);
    for (int32_t channel = 3; channel >= 0; --channel) {
        loadOperatingState(channel);
        const int32_t bank = channelBanks[channel];
        if ((vertSPCchannelErrorMask & (1u << channel)) == 0) {
            // A constant that cannot be kept is as good as lost: say so.
            if (cc_saveIDBank(bank) != 0) {
                SYS_logMsg("SPC: can't save calibration bank %d of channel %d\n", static_cast<int>(bank),
                           static_cast<int>(channel + 1));
                addSpcLogEntry("SPC calibration bank not saved");
                vertSPCchannelErrorMask |= 1u << channel;
            }
        } else {
            cc_restoreIDBank(bank);
            restoreConverters(channel);
        }
    }
    // The channels follow their set-up again.
    vertApplyHeldChannelData();
    if (theVertAgent != nullptr)
        theVertAgent->finalizeSPC();
    else
        vertPostCalRestoreInstall();

    spcStepHooks.publishStatus(vertSPCchannelErrorMask == 0 ? 2 : 3);
    reportsOf(1);
    vertSPCactivePhase = SPC_PHASE_IDLE;
    addSpcLogEntry(vertSPCchannelErrorMask == 0 ? "SPC passed" : "SPC failed");
}

void initForChannelCal()
{
    const int32_t pllRef = getPllRef();
    vertInvalidateChannelCaches();
    factoryInitIgnoringSetups();
    openImmediateQ();
    sendEnum(acqMgr_runStop, ACQstop);
    sendEnum(horzCmdr_acqMode, DIGhiRes);
    immediate()->sendLong(horzCmdr_mainRecLength, 2500);
    immediate()->sendDouble(horzCmdr_mainTimePerDiv, 4e-4);
    sendEnum(tposMgr_mainDelayMode, ON);
    immediate()->sendDouble(tposMgr_mainDelayHRef, 0.0);
    immediate()->sendDouble(horzCmdr_mainDTrigPosition, 0.02);
    sendEnum(referenceOscMgr_source, referenceSourceFor(pllRef));
    closeImmediateQ();
    setCVR(0.0f);
    acqWaitForDBComplete();
}

ThreadServer* createSPCSequence() { return new SPC; }

void spcRunCommand(uint32_t word)
{
    if (word == 0)
        return;   // the mapper clears the word after each command
    if (calIsUnderway()) {
        SYS_logMsg("Calibration command 0x%x ignored: a calibration is underway\n", word);
        return;
    }
    const uint32_t code = spcCommandCode(word);
    Spawnable* sequence = nullptr;
    if (code == SPC_CMD_COMPENSATE) {
        sequence = createSPCSequence();
    } else if (code == SPC_CMD_PROBECAL && spcCommandChannel(word) < 4) {
        sequence = createProbecalSequence(spcCommandChannel(word));
    } else {
        // Skew adjustments (0x400, 0x401) and anything else are not calibrations
        // of this task: halting the executor over them would stop acquisition.
        SYS_logMsg("Calibration command 0x%x unknown: ignored\n", word);
        return;
    }
    SYS_ASSERT(sequence != nullptr);
    announceCalStart();
    calWrangler = sequence;
    sequence->start(SPC_TASK_PRIORITY, SPC_TASK_STACK);
}

void doSPCCommand() { spcRunCommand(keepSpcCommandWord().value); }

void vertPostCalRestoreInstall()
{
    clearAllSwitches();
    raxWrite(softSwitchesRegister(SOFTSWITCHES_A2DPhaseCalPass2), 0, 0, 1, nullptr);
    raxWrite(softSwitchesRegister(SOFTSWITCHES_InterleaveCalPass2), 0, 0, 1, nullptr);
    raxWrite(softSwitchesRegister(SOFTSWITCHES_A2DBiasPass3), 0, 0, 1, nullptr);
}

void coldStartVertCaches()
{
    for (int32_t channel = 3; channel >= 0; --channel) {
        vertInvalidateChannelCache(channel);
        if (contexts[channel] != nullptr)
            contexts[channel]->probeCCErase();
        if (theProbeMonitor != nullptr)
            theProbeMonitor->pushNewLUT(channel);
    }
    refreshPaths(15);
}

SHELL_FUNC(doSPCCommand);
SHELL_FUNC(spcRunCommand);
SHELL_FUNC(vertPostCalRestoreInstall);
SHELL_FUNC(coldStartVertCaches);
