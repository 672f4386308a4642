#include "vertical/calibration/probe_cal.h"

#include <cmath>
#include <cstdio>

#include "acquisition/fuzzy_compare.h"
#include "diagnostics/event_logger.h"
#include "mapper/immediate_q_access.h"
#include "mapper/up_data/db_handshake.h"
#include "mapper/up_data_sender.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_pai.h"
#include "platform/hw/rax_access.h"
#include "platform/log/sys_log.h"
#include "platform/numeric/line_fit.h"
#include "platform/sys_assert.h"
#include "vertical/accessory_port.h"
#include "vertical/attached_accessory.h"
#include "vertical/cal_dac.h"
#include "vertical/cvr_driver.h"
#include "vertical/probe_desc.h"
#include "vertical/probe_monitor.h"
#include "vertical/spc_sequence.h"
#include "vertical/spc_state.h"
#include "vertical/vert_channel_context.h"
#include "vertical/vert_rtl_hookups.h"
#include "vertical/vert_signal_path.h"
#include "vertical/vert_stage.h"

namespace {

constexpr uint32_t signalPathMgr_probeCalStatus = 0x013DC070;
constexpr uint32_t signalPathMgr_probeCalCmd = 0x013D4070;
constexpr uint32_t wfmMgr_lastSelectedCHAN = 0x00E78070;
constexpr uint32_t horzCmdr_mainDTPos = 0x009D0060;
constexpr uint32_t setupMgr_recall = 0x00500070;
constexpr uint32_t CALrunning = 0x00038004;
constexpr uint32_t CALpass = 0x00034004;
constexpr uint32_t CALfail = 0x0002C004;
constexpr uint32_t DONE = 0x000B8004;
constexpr uint32_t SETUPspc = 0x00A38004;
constexpr uint32_t kChannelWaveforms[4] = {0x00448004, 0x0044C004, 0x00450004, 0x00454004};   // WFMch1..4

constexpr uint8_t kBanksInUse = 0x08;
constexpr UINT16 kCalLogClient = 3;

MapperUpDataSender* immediate() { return UpMapperQueues[UPQ_IMMEDIATE]; }

// The log's formatter prints no floats: the number goes into the text first.
void logValue(const char* format, float value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<double>(value));
    SYS_syncLogMsg("%s", reinterpret_cast<_Vx_usr_arg_t>(text));
}

}  // namespace

float probeBestResolutionStimulus(float volts, bool measuresAmps)
{
    const float k = measuresAmps ? 0.5f : 1.0f;
    float a = std::fabs(volts / k);
    if (!(a > 0.1f))
        return volts;
    const float e = std::floor(std::log10(a));
    if (e >= 0.0f && a / std::pow(10.0f, e) < std::pow(10.0f, 0.3f))
        a = std::pow(10.0f, e);
    return std::copysign(a * k, volts);
}

float probeClipCVRamplitude(float volts, bool measuresAmps, float inputR)
{
    const float a = std::fabs(volts);
    if (measuresAmps)
        return std::fmin(a, 1.6f);
    return std::fmin(a, std::fmin(10.0f, 0.12f * std::fmax(inputR, 50.0f)));
}

ProbeCal::ProbeCal(uint32_t channel) : VertSingleThread("ProbeCal", channel) {}

float ProbeCal::setCVR(float volts)
{
    const float k = amps ? 0.5f : 1.0f;
    return applyCVRVoltage(volts / k) * k;
}

void ProbeCal::vetteImbalance(float imbalance)
{
    if (!(std::fabs(imbalance) < PROBE_MAX_IMBALANCE)) {
        char text[48];
        std::snprintf(text, sizeof text, "Excessive probe imbalance of %6.4f", static_cast<double>(imbalance));
        noteCalError(text);
        return;
    }
    record->imbalance = imbalance;
    if (testSPCswitch(1))
        logValue("Setting probe imbalance = %.5g\n", imbalance);
}

void ProbeCal::vetteGain(float slope)
{
    if (std::isnan(slope))
        return;
    const float g = std::fabs(slope);
    const float err = (g / record->nominalGain - 1.0f) * 100.0f;
    if (slope < 0.0f)
        SYS_logMsg("Probe output/input xfer had negative sign!\n");
    if (!(std::fabs(err) <= PROBE_GAIN_TOLERANCE_PCT)) {
        char text[48];
        std::snprintf(text, sizeof text, "gain %6.4f %6.4f", static_cast<double>(err),
                      static_cast<double>(PROBE_GAIN_TOLERANCE_PCT));
        noteCalError(text);
        return;
    }
    record->gain = g;
    if (testSPCswitch(1))
        logValue("Setting probe gain = %.5g\n", g);
}

void ProbeCal::vetteOffsetScaling(float scaling)
{
    if (std::isnan(scaling))
        return;
    const float a = std::fabs(scaling);
    const float err = (a / PROBE_OFFSET_NOMINAL - 1.0f) * 100.0f;
    if (scaling < 0.0f)
        SYS_logMsg("Measured probe offset scaling had wrong sign\n");
    if (!(std::fabs(err) <= PROBE_OFFSET_TOLERANCE_PCT)) {
        char text[48];
        std::snprintf(text, sizeof text, "%6.4f %6.4f", static_cast<double>(err),
                      static_cast<double>(PROBE_OFFSET_TOLERANCE_PCT));
        noteCalError(text);
        return;
    }
    record->offsetGainCorrection = a;
    if (testSPCswitch(1))
        logValue("Setting probe offset dac scaling = %.5g\n", a);
}

void ProbeCal::characterizeImbalance()
{
    appendLogstring("imbalance: ");
    incrementStep(2);
    const int channel = static_cast<int>(index());
    const float sf = dacScaling(&FineDac);
    const float stepSensitivity = gainOfStage(findStage(channel, STAGE_STEPGAIN), channel);
    const float attenGain = gainOfStage(findStage(channel, STAGE_ATTENUATION), channel);
    const float k = -stepSensitivity / sf;
    float x = onscreenDacValue(&FineDac, k, 1);
    if (!std::isnan(x))
        x = dacValueToAchieve(&FineDac, k, x, zeroLevel);
    setDac(&FineDac, 0.0f);
    if (!std::isnan(x))
        vetteImbalance(x * sf / attenGain);
    removeLogstring();
}

void ProbeCal::characterizeGain()
{
    appendLogstring("gain: ");
    incrementStep(2);
    const int channel = static_cast<int>(index());
    const float sc = dacScaling(&CoarseDac);
    const float stepSensitivity = gainOfStage(findStage(channel, STAGE_STEPGAIN), channel);
    const float attenGain = gainOfStage(findStage(channel, STAGE_ATTENUATION), channel);
    const float a = probeClipCVRamplitude(1.422f / record->nominalGain, amps, inputR);
    float hi = std::fmin(a, record->maxValidInput);
    float lo = std::fmax(-a, record->minValidInput);
    const int passes = hi - lo > 0.1f ? 4 : 1;
    LineFit fit;
    fit.clear();
    bool zeroSeen = false;
    // One point of the line: null the CVR's output with the coarse DAC.
    auto point = [&](float stimulus) {
        if (stimulus == 0.0f) {
            if (zeroSeen)
                return;
            zeroSeen = true;
        }
        setDac(&CoarseDac, 0.0f);
        incrementStep(2);
        const float input = setCVR(stimulus) * 1.016f;
        const float k = -stepSensitivity / sc;
        float x = onscreenDacValue(&CoarseDac, k, 1);
        incrementStep(1);
        if (!std::isnan(x))
            x = dacValueToAchieve(&CoarseDac, k, x, 0.0f);
        if (!std::isnan(x))
            fit.enterPoint(input, x * sc / attenGain);
    };
    for (int pass = 0; pass < passes; ++pass) {
        const float h = bestResolutionStimulus(hi);
        point(h);
        const float l = bestResolutionStimulus(lo);
        point(l);
        hi = h * 0.8f;
        lo = l * 0.8f;
    }
    // Fewer than two distinct inputs leave the gain undetermined: that is a
    // calibration error, not a programming one.
    if (!fit.isDetermined())
        noteCalError("gain undetermined");
    else
        vetteGain(static_cast<float>(fit.slope()));
    setDac(&CoarseDac, 0.0f);
    removeLogstring();
}

void ProbeCal::calibrateRecords(ProbeDesc* description)
{
    VertChannelContext* context = contexts[index()];
    const int channel = static_cast<int>(index());
    for (uint32_t i = 0; i < description->bankCount; ++i) {
        incrementStep(4);
        record = &description->behaviors[i];
        selectedProbeBehavior[channel] = record;
        setDac(&FineDac, 0.0f);
        setDac(&CoarseDac, 0.0f);
        setCVR(0.0f);
        characterizeImbalance();
        const bool useCVR = amps || context == nullptr || context->getAccessory() == nullptr ||
                            context->getAccessory()->port() == nullptr ||
                            context->getAccessory()->port()->measuresVolts();
        if (useCVR) {
            characterizeGain();
            setDac(&FineDac, 0.0f);
            setDac(&CoarseDac, 0.0f);
        }
    }
}

void ProbeCal::run()
{
    const int channel = static_cast<int>(index());
    ProbeDesc* description = probeDescriptions[channel];
    if (description == nullptr || (description->flags & kBanksInUse) == 0)
        return;
    SYS_ASSERT(theProbeMonitor);
    theProbeMonitor->accessConfiguration();
    VertChannelContext* context = contexts[channel];
    AttachedAccessory* accessory = context != nullptr ? context->getAccessory() : nullptr;
    if (accessory != nullptr && accessory->port() != nullptr)
        amps = accessory->port()->measuresAmps();
    if (accessory != nullptr && accessory->inputR() > 0.0f)
        inputR = accessory->inputR();
    if (context != nullptr) {
        context->resetProbeConfigBehaviors(description);
        context->declareProbecalUnderway();
    }
    char chan[16];
    std::snprintf(chan, sizeof chan, "Ch%ld ", static_cast<long>(channel + 1));
    appendLogstring(chan);
    initForChannelCal();

    openImmediateQ();
    immediate()->sendLongAt(signalPathMgr_probeCalStatus, channel, static_cast<int32_t>(CALrunning));
    immediate()->sendLong(wfmMgr_lastSelectedCHAN, static_cast<int32_t>(kChannelWaveforms[channel]));
    immediate()->sendDouble(horzCmdr_mainDTPos, 0.04);
    closeImmediateQ();
    acqWaitForDBComplete();

    vertSPCactivePhase = SPC_PHASE_PROBECAL;
    raxWrite(paiBaseRegister(PAIBASE_CalibSelect), 0, 0, 3, nullptr);
    raxWrite(gtlRegister(GTL_ProbeComp), 0, 0, 1, nullptr);

    setStageKind(STAGE_ATTENUATION, channel, 2, deferlist());
    setStageKind(STAGE_STEPGAIN, channel, 1, deferlist());
    setStageKind(STAGE_COUPLER, channel, 3, deferlist());
    refreshPath();
    setCVR(0.0f);
    zeroLevel = measureWithin(4.8f);
    calibrateRecords(description);
    setCVR(0.0f);
    removeLogstring();

    uint32_t result = CALfail;
    if (channelFailures() == 0) {
        result = CALpass;
        if (context != nullptr && !context->probeCCWrite()) {
            // The calibration holds until the probe is detached; say that it is not kept.
            SYS_logMsg("Probe cal of channel %d passed but could not be saved\n", channel + 1);
            if (EventLoggerPtr != nullptr)
                EventLoggerPtr->addLogEntry(kCalLogClient, static_cast<UINT16>(channel), "Probe cal not saved");
        }
    } else if (context != nullptr) {
        context->probeCalFailed();
    }
    if (VertSliverDebug & 4)
        SYS_logMsg("Probe cal %sed.\n", reinterpret_cast<_Vx_usr_arg_t>(result == CALpass ? "pass" : "fail"));

    vertInvalidateChannelCaches();
    theProbeMonitor->pushNewLUT(channel);

    openImmediateQ();
    immediate()->sendLong(setupMgr_recall, static_cast<int32_t>(SETUPspc));
    closeImmediateQ();
    acqWaitForDBComplete();
    openImmediateQ();
    immediate()->sendLong(wfmMgr_lastSelectedCHAN, static_cast<int32_t>(kChannelWaveforms[channel]));
    closeImmediateQ();
    acqWaitForDBComplete();
    openImmediateQ();
    immediate()->sendLongAt(signalPathMgr_probeCalStatus, channel, static_cast<int32_t>(result));
    immediate()->sendLongAt(signalPathMgr_probeCalCmd, channel, static_cast<int32_t>(DONE));
    closeImmediateQ();

    raxWrite(paiBaseRegister(PAIBASE_CalibSelect), 0, 0, 0, nullptr);
    raxWrite(gtlRegister(GTL_ProbeComp), 0, 0, 0, nullptr);
    vertSPCactivePhase = SPC_PHASE_IDLE;
    flushRegisters();
    theProbeMonitor->closeConfiguration();
}

Spawnable* createProbecalSequence(uint32_t channel)
{
    SYS_ASSERT(channel < 4);
    return new ProbeCal(channel);
}
