/*
 * Measures an attached probe's imbalance, gain and offset scaling and stores them in its
 * description. run() settles the configuration and sets up a known path, then calibrateRecords()
 * takes the banks through calibrateProbePath() one by one. These measurements null the trace with
 * a DAC, derive the constant from the DAC value and hand it to a vette method, which stores it or
 * notes an error. A NaN from a search means no value and is dropped. run() must set attenGain,
 * stepSensitivity, balanceReference and zeroLevel before the banks are measured; record points to
 * the bank in work.
 */
#include "vertical/calibration/probe_cal.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/fuzzy_compare.h"
#include "diagnostics/event_logger.h"
#include "mapper/immediate_q_access.h"
#include "mapper/up_data/db_handshake.h"
#include "mapper/up_data_sender.h"
#include "diagnostics/vert_cal_tables.h"
#include "platform/hw/dac_normalize.h"
#include "platform/hw/device_table_attenuator.h"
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
#include "vertical/gain_click.h"
#include "vertical/kv_element.h"
#include "vertical/probe_desc.h"
#include "vertical/probe_monitor.h"
#include "vertical/spc_sequence.h"
#include "vertical/spc_state.h"
#include "vertical/vert_channel_context.h"
#include "vertical/vert_rtl_hookups.h"
#include "vertical/vert_signal_path.h"
#include "vertical/vert_stage.h"

namespace {

// Phrase codes of the probe calibration's texts.
#define PH_GAIN "\x84"
#define PH_PERCENT "\x92"
#define PH_LIMIT_OF "\x8B"
#define PH_PROBE "\x96"
#define PH_POLARITY "\x97"
#define PH_NULLING "\x98"
// The code stays a literal of its own: written as one string with "check", the letter c would be
// read as a further hex digit of the escape.
#define PH_TERMINATION "\x99"
#define PH_IMBALANCE "\x9A"
#define PH_OFFSET_SCALING "\x9B"
#define PH_NO_REFERENCE "\x9C"
#define PH_ERROR_OF "\x9D"
#define PH_DURING "\xA0"

constexpr uint32_t signalPathMgr_probeCalStatus = 0x013DC070;
constexpr uint32_t signalPathMgr_probeCalCmd = 0x013D4070;
constexpr uint32_t signalPathMgr_gainClickReq = 0x0053C054;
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
    // The text lives in this stack frame, so the message has to be formatted before the function
    // returns.
    SYS_syncLogMsg("%s", reinterpret_cast<_Vx_usr_arg_t>(text));
}

}  // namespace

// Moves a stimulus just above a decade down to that decade, where the CVR can use the full scale
// of its smaller range: 1.5 V becomes 1 V and 15 V becomes 10 V, while 2.5 V stays. For a current
// probe the decades are those of the CVR voltage, so 0.6 A (1.2 V) becomes 0.5 A (1 V). The sign
// is kept.
float probeBestResolutionStimulus(float volts, bool measuresAmps)
{
    const float k = measuresAmps ? 0.5f : 1.0f;
    float a = std::fabs(volts / k);
    // Requests up to 0.1 already fit the smallest range, and this also keeps zero away from the
    // logarithm. The negated test lets a NaN through unchanged.
    if (!(a > 0.1f))
        return volts;
    const float e = std::floor(std::log10(a));
    // Decades below 1 are left alone, so 0.15 stays 0.15. The factor 10^0.3 is just under 2.
    if (e >= 0.0f && a / std::pow(10.0f, e) < std::pow(10.0f, 0.3f))
        a = std::pow(10.0f, e);
    return std::copysign(a * k, volts);
}

// Returns a magnitude without sign, in amps or volts like the request. For volts the limit grows
// with the input resistance: 50 Ohm allows 6 V, and from about 83 Ohm upwards the CVR's own 10 V
// limit applies. A resistance below 50, including 0, counts as 50.
float probeClipCVRamplitude(float volts, bool measuresAmps, float inputR)
{
    const float a = std::fabs(volts);
    if (measuresAmps)
        return std::fmin(a, 1.6f);
    return std::fmin(a, std::fmin(10.0f, 0.12f * std::fmax(inputR, 50.0f)));
}

ProbeCal::ProbeCal(uint32_t channel) : VertSingleThread("ProbeCal", channel) {}

// Request and result are in the probe's own unit. For a current probe 1 A is asked for as 2 V, and
// the delivered volts are halved again, so callers can calculate with the result without knowing
// the unit.
float ProbeCal::setCVR(float volts)
{
    const float k = amps ? 0.5f : 1.0f;
    return applyCVRVoltage(volts / k) * k;
}

void ProbeCal::vetteImbalance(float imbalance)
{
    // Written as a negated comparison so that a NaN is rejected too. A rejected value leaves the
    // record's previous imbalance in place.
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

// Takes the slope of probe output over input. The sign is only logged and the magnitude is stored,
// so an inverted connection does not fail the calibration. With a nominal gain of 0.1, a slope of
// 0.102 is an error of 2 percent, which is compared with the tolerance.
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
        std::snprintf(text, sizeof text, "gain " PH_ERROR_OF "%6.4f" PH_PERCENT PH_LIMIT_OF "%6.4f", static_cast<double>(err),
                      static_cast<double>(PROBE_GAIN_TOLERANCE_PCT));
        noteCalError(text);
        return;
    }
    record->gain = g;
    if (testSPCswitch(1))
        logValue("Setting probe gain = %.5g\n", g);
}

// Works like vetteGain(), but against the one nominal scaling shared by all probes. What is stored
// is the measured scaling itself, not its ratio to the nominal.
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
        std::snprintf(text, sizeof text, PH_OFFSET_SCALING PH_ERROR_OF "%6.4f " PH_LIMIT_OF "%6.4f", static_cast<double>(err),
                      static_cast<double>(PROBE_OFFSET_TOLERANCE_PCT));
        noteCalError(text);
        return;
    }
    record->offsetGainCorrection = a;
    if (testSPCswitch(1))
        logValue("Setting probe offset dac scaling = %.5g\n", a);
}

// Limits the magnitude and puts the sign back. A zero of either sign counts as positive.
float ProbeCal::clipCVRrequest(float volts) const
{
    return std::copysign(clipCVRamplitude(volts), volts == 0.0f ? 1.0f : volts);
}

// Changes the scale through the database, as a user's request would, and waits until that has
// settled. The scale is then read back because the request is first turned into a gain click;
// callers must calculate with the returned value.
float ProbeCal::setChannelVPerDiv(float voltsPerDiv)
{
    const int channel = static_cast<int>(index());
    openImmediateQ();
    immediate()->sendLongAt(signalPathMgr_gainClickReq, channel, floatToGainClick(voltsPerDiv));
    closeImmediateQ();
    acqWaitForDBComplete();
    return getChannelAcqScale(channel);
}

// Finds out by measurement whether a probe that states no preference works into 50 Ohm. It applies
// about plus and minus 1 V at the probe's output and compares the swing seen with the swing
// applied; a probe made for a high impedance loses much of its signal in 50 Ohm.
void ProbeCal::discoverTerminationPreference()
{
    VertChannelContext* context = contexts[index()];
    AttachedAccessory* accessory = context != nullptr ? context->getAccessory() : nullptr;
    if (accessory == nullptr || accessory->getTermPreference() != 0)
        return;
    const int channel = static_cast<int>(index());
    // No bank has been selected yet at this point, so the first one supplies the nominal gain.
    record = &description->behaviors[0];
    appendLogstring(PH_TERMINATION "check, ");
    incrementStep(4);
    const float v = 1.0f / record->nominalGain;
    setStageKind(STAGE_TERMINATION, channel, 1, deferlist());   // 50 Ohm
    const float p = setCVR(v);
    const float s = setChannelVPerDiv(p / 3.0f);
    const float a = measureWithin(4.8f);
    const float n = setCVR(-v);
    const float b = measureWithin(4.8f);
    // Taking the difference of two readings removes any offset. With 1 V and -1 V applied at 1/3 V
    // per division, readings of 3 and -3 give 6 / 3 / 2 = 1, a full transfer.
    const float g = (a - b) * s / (p - n);
    const char* wants = "50 Ohms";
    if (std::fabs(g) > 0.8f) {
        // The high four bits hold the preference, 0x10 for 50 Ohm and 0x20 for 1 MOhm. The low
        // four must survive, as they include the bit that marks the banks in use.
        description->flags = static_cast<uint8_t>((description->flags & 0x0F) | 0x10);
    } else {
        description->flags = static_cast<uint8_t>((description->flags & 0x0F) | 0x20);
        wants = "1Megohm";
        setStageKind(STAGE_TERMINATION, channel, 0, deferlist());
    }
    if (testSPCswitch(SPC_SW_LOG_CALCONSTANTS))
        SYS_logMsg("Probe wants %s termination.\n", reinterpret_cast<_Vx_usr_arg_t>(wants));
    removeLogstring();
}

// Shifts the trace with the fine DAC until it is back at zeroLevel, the reading taken before the
// probe was switched to the input. The DAC's contribution, divided by the attenuator gain, is then
// the probe's imbalance. The CVR must already be at 0 V.
void ProbeCal::characterizeImbalance()
{
    appendLogstring(PH_IMBALANCE PH_DURING);
    incrementStep(2);
    const float sf = dacScaling(&FineDac);
    const float k = -stepSensitivity / sf;
    // A coarse search first brings the trace on screen; only from there can the second search
    // settle on the exact target.
    float x = onscreenDacValue(&FineDac, k, 1);
    if (!std::isnan(x))
        x = dacValueToAchieve(&FineDac, k, x, zeroLevel);
    setDac(&FineDac, 0.0f);
    if (!std::isnan(x))
        vetteImbalance(x * sf / attenGain);
    removeLogstring();
}

// Adds one point to the gain fit: applies v, nulls the resulting output and enters the delivered
// input with the output that the DACs had to cancel. With a nominal gain of 0.1, 10 V gives m = 1
// and uses the coarse DAC, 1 V gives 0.1 and uses the balance DAC on top of a reference, and 0.5 V
// gives 0.05 and needs the balance DAC alone. It leaves the DACs displaced, so the caller has to
// restore them.
void ProbeCal::balanceCVRSignal(float v)
{
    const int c = static_cast<int>(index());
    // The balance DAC is about to be zeroed for nulling, so its idle reference is carried by the
    // fine DAC instead.
    const float fz = balanceReference / getActual(&FineDacScaling, 0);
    const float m = std::fabs(v * record->nominalGain);
    const bool up = v > 0.0f;
    setDac(&BalanceDac, 0.0f);
    setDac(&CoarseDac, 0.0f);
    incrementStep(2);
    // Large outputs are nulled with the coarse DAC; small ones with the balance DAC,
    // the middle ones on top of the reference the channel calibration measured.
    const DACHANDLE* nulling = m > 0.1863f ? &CoarseDac : &BalanceDac;
    const bool reference = m > 0.0963f && m <= 0.1863f;
    // The polarity is measured once and kept for later points; a reading that compares equal to
    // zero leaves it at 0, and the next such point tries again.
    if (reference && polarity == 0) {
        appendLogstring(PH_POLARITY ", ");
        setCVR(v);
        polarity = fuzzyFloatCompare(measureWithin(6.0f), 0.0f);
        incrementStep(2);
        removeLogstring();
    }
    appendLogstring(PH_NULLING ": ");
    const float input = setCVR(v) * 1.016f;
    float offset = 0.0f;
    if (reference) {
        // Entry 1 serves a positive stimulus and entry 0 a negative one; a probe of negative
        // polarity swaps them, since the reference has to match the sign at the probe's output.
        const int i = (polarity < 0) ? (up ? 0 : 1) : (up ? 1 : 0);
        // One word holds both codes: the fine DAC in bits 0 to 11 and the coarse DAC in bits 16 to
        // 27.
        const uint32_t codes = vert100mVDac[c][i];
        setDac(&FineDac, raxNormalizeDacSetting(regOfDac(&FineDac), static_cast<int32_t>(codes & 0xFFF)) + fz);
        setDacInteger(&CoarseDac, static_cast<int32_t>(codes >> 16 & 0xFFF));
        offset = vert100mV[c][i];
    } else {
        setDac(&CoarseDac, 0.0f);
        setDac(&FineDac, fz);
    }
    incrementStep(1);
    const float sc = dacScaling(nulling);
    const float k = -stepSensitivity / sc;
    float x = onscreenDacValue(nulling, k, 1);
    incrementStep(1);
    if (!std::isnan(x))
        x = dacValueToAchieve(nulling, k, x, 0.0f);
    // The reference already cancels offset, so the nulling DAC accounts only for the rest and both
    // are added. A failed search adds no point instead of spoiling the line.
    if (!std::isnan(x))
        fit.enterPoint(input, (x * sc + offset) / attenGain);
    removeLogstring();
}

// Fits a line through up to eight points, starting from the largest stimulus that the CVR, the
// probe's valid input range and an output of 1.422 allow. Each later pass uses 0.8 times the
// stimulus before it: 10 V is followed by 8, 6.4 and 5.12 V.
void ProbeCal::characterizeGain()
{
    appendLogstring(PH_GAIN PH_DURING);
    incrementStep(2);
    const float a = clipCVRamplitude(1.422f / record->nominalGain);
    float hi = std::fmin(a, record->maxValidInput);
    float lo = std::fmax(-a, record->minValidInput);
    const int passes = hi - lo > 0.1f ? 4 : 1;
    fit.clear();
    bool zeroSeen = false;
    auto point = [&](float stimulus) {
        if (stimulus == 0.0f) {
            // A probe whose valid range ends at 0 would ask for zero in every pass; measuring it
            // again would add nothing to the fit.
            if (zeroSeen)
                return;
            zeroSeen = true;
        }
        balanceCVRSignal(stimulus);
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
    // calibration error, not a programming one (the configuration lock is held).
    if (!fit.isDetermined())
        noteCalError("gain undetermined");
    else
        vetteGain(static_cast<float>(fit.slope()));
    removeLogstring();
}

// Measures the scaling at two inputs near the ends of the offset range: the probe's offset DAC
// nulls each one, and the change of input over the change of DAC value gives the scaling. Using
// the difference cancels any constant error left in the path.
void ProbeCal::characterizeOffsetScaleByNulling()
{
    const float os = record->offsetScale;
    const float c1 = clipCVRrequest(-os * record->offsetDacUpper);
    const float c2 = clipCVRrequest(-os * record->offsetDacLower);
    const float k = (stepSensitivity / (attenGain * record->nominalGain)) / (-os * PROBE_OFFSET_NOMINAL);
    appendLogstring(PH_OFFSET_SCALING);
    incrementStep(2);
    float input[2] = {NAN, NAN};
    float x[2] = {NAN, NAN};
    const float levels[2] = {c1, c2};
    for (int i = 0; i < 2; ++i) {
        input[i] = setCVR(levels[i]) * 1.016f;
        x[i] = onscreenDacValue(&ProbeOffsetDac, k, 1);
        if (!std::isnan(x[i]))
            x[i] = dacValueToAchieve(&ProbeOffsetDac, k, x[i], 0.0f);
    }
    if (!std::isnan(x[0]) && !std::isnan(x[1])) {
        constexpr float kLeast = 0.00048828125f;   // 2^-11
        float dx = x[1] - x[0];
        // Keeps the divisor away from zero when the DAC hardly moved. The quotient then becomes
        // very large for an ordinary input step, so the tolerance check can reject it.
        if (std::fabs(dx) < kLeast)
            dx = dx > 0.0f ? kLeast : -kLeast;
        vetteOffsetScaling((input[1] - input[0]) / (dx * os));
    }
    setCVR(0.0f);
    setDac(&ProbeOffsetDac, 0.0f);
    removeLogstring();
}

// The counterpart for accessories that the CVR cannot stimulate: the offset DAC itself produces
// the signal at two settings, and the coarse DAC nulls the result. It relies on the nominal gain,
// because without the CVR no gain has been measured.
void ProbeCal::characterizeOffsetScaleWithoutCVR()
{
    const float os = record->offsetScale;
    const float ng = record->nominalGain;
    float t1 = record->maxValidInput / -os;
    float t2 = record->minValidInput / -os;
    if (t2 > t1)
        std::swap(t1, t2);
    // Two limits apply: the DAC's own range and an output of 1.422 after the probe's gain. With an
    // offset scale of 1, a gain of 0.1 and a DAC range of 10, the smaller of 10 and 14.22 is used.
    const float lim = std::fmin(std::fmax(std::fabs(record->offsetDacUpper), std::fabs(record->offsetDacLower)),
                                std::fabs(1.422f / (ng * os)));
    auto limited = [lim](float t) { return std::fabs(t) > lim ? std::copysign(lim, t == 0.0f ? 1.0f : t) : t; };
    const float targets[2] = {limited(t1), limited(t2)};
    const float sc = dacScaling(&CoarseDac);
    const float k = -stepSensitivity / sc;
    incrementStep(2);
    appendLogstring(PH_NO_REFERENCE PH_OFFSET_SCALING);
    float achieved[2] = {NAN, NAN};
    float x[2] = {NAN, NAN};
    for (int i = 0; i < 2; ++i) {
        achieved[i] = setDac(&ProbeOffsetDac, targets[i] / PROBE_OFFSET_NOMINAL);
        x[i] = onscreenDacValue(&CoarseDac, k, 1);
        if (!std::isnan(x[i]))
            x[i] = dacValueToAchieve(&CoarseDac, k, x[i], 0.0f);
    }
    // Both targets can be clipped to the same value, which would make the divisor zero; that case
    // is noted as an error below.
    if (!std::isnan(x[0]) && !std::isnan(x[1]) && achieved[1] != achieved[0])
        vetteOffsetScaling(((x[0] - x[1]) * sc / attenGain / ng) / (achieved[1] - achieved[0]) / os);
    else if (!std::isnan(x[0]) && !std::isnan(x[1]))
        noteCalError("offset DAC did not move");
    setDac(&ProbeOffsetDac, 0.0f);
    setDac(&CoarseDac, 0.0f);
    removeLogstring();
}

// The order matters: the imbalance must be known before the balance DAC can compensate it, and the
// gain and offset measurements start from that balanced state.
void ProbeCal::calibrateProbePath(bool useCVR)
{
    setDac(&FineDac, 0.0f);
    setDac(&CoarseDac, 0.0f);
    setCVR(0.0f);
    characterizeImbalance();
    const float b = balanceReference + record->imbalance;
    dacAchieveValue(&BalanceDac, b, 0);
    if (useCVR) {
        characterizeGain();
        // The gain points left all three DACs displaced, so the balanced state is set up again.
        setDac(&FineDac, 0.0f);
        setDac(&CoarseDac, 0.0f);
        dacAchieveValue(&BalanceDac, b, 0);
    }
    // A scale of 0 means there is no offset to calibrate, and the methods below divide by it.
    if (record->offsetScale != 0.0f) {
        if (useCVR)
            characterizeOffsetScaleByNulling();
        else
            characterizeOffsetScaleWithoutCVR();
    }
    // The compensation belongs to this bank alone; the next imbalance search must start from the
    // bare reference.
    dacAchieveValue(&BalanceDac, balanceReference, 0);
}

void ProbeCal::calibrateRecords()
{
    VertChannelContext* context = contexts[index()];
    const int channel = static_cast<int>(index());
    AttachedAccessory* accessory = context != nullptr ? context->getAccessory() : nullptr;
    AccessoryPort* port = accessory != nullptr ? accessory->port() : nullptr;
    const bool useCVR = port == nullptr || port->measuresVolts() || port->measuresAmps();
    const int routes = context != nullptr ? context->recordRoutes.routeCount() : 0;
    for (int i = 0; i < description->bankCount; ++i) {
        // Each record belongs to one route through the accessories: switch it in.
        if (i < routes) {
            // Records beyond the number of routes are measured with the hardware as it stands.
            const KvERoute* route = context->recordRoutes.route(i);
            for (int e = 0; e < route->length(); ++e)
                route->at(e)->updateHardware();
        }
        incrementStep(4);
        record = &description->behaviors[i];
        // The bank in work becomes the channel's selected behaviour before anything is measured
        // with it.
        selectedProbeBehavior[channel] = record;
        calibrateProbePath(useCVR);
    }
}

void ProbeCal::run()
{
    const int channel = static_cast<int>(index());
    description = probeDescriptions[channel];
    if (description == nullptr || (description->flags & kBanksInUse) == 0)
        return;
    SYS_ASSERT(theProbeMonitor);
    // A probe just attached has its tables rebuilt: that replaces the description and
    // applies the channel's set-up (its termination) again, so it must be over first.
    theProbeMonitor->accessSettledConfiguration(channel);
    // The pointer read above may be stale once the configuration has settled, so it is fetched
    // again.
    description = probeDescriptions[channel];
    VertChannelContext* context = contexts[channel];
    AttachedAccessory* accessory = context != nullptr ? context->getAccessory() : nullptr;
    // Must be known before the first setCVR() call, which converts between amps and volts by it.
    if (accessory != nullptr && accessory->port() != nullptr)
        amps = accessory->port()->measuresAmps();
    AttachedAccessory* end = context != nullptr ? context->endAccessory() : nullptr;
    if (end != nullptr && end->inputR() > 0.0f)
        inputR = end->inputR();
    if (context != nullptr) {
        context->resetProbeConfigBehaviors(description);
        context->declareProbecalUnderway();
    }
    char chan[16];
    std::snprintf(chan, sizeof chan, "Ch%ld " PH_PROBE, static_cast<long>(channel + 1));
    appendLogstring(chan);
    initForChannelCal();

    openImmediateQ();
    immediate()->sendLongAt(signalPathMgr_probeCalStatus, channel, static_cast<int32_t>(CALrunning));
    immediate()->sendLong(wfmMgr_lastSelectedCHAN, static_cast<int32_t>(kChannelWaveforms[channel]));
    immediate()->sendDouble(horzCmdr_mainDTPos, 0.04);
    closeImmediateQ();
    acqWaitForDBComplete();

    vertSPCactivePhase = SPC_PHASE_PROBECAL;
    setDac(&ProbeOffsetDac, 0.0f);
    raxWrite(paiBaseRegister(PAIBASE_CalibSelect), 0, 0, 3, nullptr);   // FAST_LOW
    raxWrite(gtlRegister(GTL_ProbeComp), 0, 0, 1, nullptr);             // the CVR to the probe output

    discoverTerminationPreference();

    // The calibration measures against the stages' nominal gains.
    VertPathState* state = pathStateOf(channel);
    const uint8_t savedFlags = state->flags;
    // Set before the stages are switched and their gains read, so that attenGain and
    // stepSensitivity below are nominal values.
    state->flags |= PATH_NOMINAL_GAIN;
    setStageKind(STAGE_ATTENUATION, channel, 2, deferlist());   // 1X
    setStageKind(STAGE_STEPGAIN, channel, 1, deferlist());      // 2 mV
    setStageKind(STAGE_COUPLER, channel, 3, deferlist());       // CAL
    attenGain = gainOfStage(findStage(channel, STAGE_ATTENUATION), channel);
    stepSensitivity = gainOfStage(findStage(channel, STAGE_STEPGAIN), channel);
    refreshPath();
    // Read after the path has been refreshed, so it is the balance that belongs to the stages just
    // chosen.
    balanceReference = dacOutput(&BalanceDac);
    setCVR(0.0f);
    // Taken at 0 V with the input still on the calibrator; characterizeImbalance() uses it as the
    // target for the probe's own zero.
    zeroLevel = measureWithin(4.8f);
    // From here the probe's output, not the calibrator, reaches the input.
    raxWrite(attenuatorRegister(ATTENUATOR_Coupling), 0, channel, 2, deferlist());   // DC

    calibrateRecords();
    setCVR(0.0f);
    removeLogstring();

    uint32_t result = CALfail;
    // The constants are saved only if no step noted an error. A failed save is logged but does not
    // turn the pass into a failure.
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
    // Puts back the nominal-gain bit alone; other flags may have changed during the calibration
    // and keep their new values.
    state->flags = static_cast<uint8_t>((state->flags & ~PATH_NOMINAL_GAIN) | (savedFlags & PATH_NOMINAL_GAIN));
    theProbeMonitor->pushNewLUT(channel);

    openImmediateQ();
    immediate()->sendLong(setupMgr_recall, static_cast<int32_t>(SETUPspc));
    closeImmediateQ();
    acqWaitForDBComplete();
    openImmediateQ();
    // Sent only after the recall has settled, so that the recall cannot override the selection.
    immediate()->sendLong(wfmMgr_lastSelectedCHAN, static_cast<int32_t>(kChannelWaveforms[channel]));
    closeImmediateQ();
    acqWaitForDBComplete();
    openImmediateQ();
    immediate()->sendLongAt(signalPathMgr_probeCalStatus, channel, static_cast<int32_t>(result));
    // The result goes out ahead of DONE, so whoever waits for the command to finish finds the
    // status queued before it.
    immediate()->sendLongAt(signalPathMgr_probeCalCmd, channel, static_cast<int32_t>(DONE));
    closeImmediateQ();

    raxWrite(paiBaseRegister(PAIBASE_CalibSelect), 0, 0, 0, nullptr);
    raxWrite(gtlRegister(GTL_ProbeComp), 0, 0, 0, nullptr);
    vertSPCactivePhase = SPC_PHASE_IDLE;
    flushRegisters();
    // Ends the access taken by accessSettledConfiguration(), so it comes after the last use of the
    // description and the hardware.
    theProbeMonitor->closeConfiguration();
}

Spawnable* createProbecalSequence(uint32_t channel)
{
    // The channel indexes tables of four entries without a further check.
    SYS_ASSERT(channel < 4);
    return new ProbeCal(channel);
}
