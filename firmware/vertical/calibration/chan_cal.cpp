/*
 * Calibrates a channel's analog path in two threaded parts and then checks the result. Part 1
 * finds the imbalances, the DAC scalings and the balance codes; part 2 measures the gains. The
 * stage routines set up a path state, measure it and hand the value to characterizeAs, so later
 * steps can build on earlier ones and their order matters. Part 2 also records the DAC codes that
 * applyGainMeasuringCVR uses to reach beyond 1 V. checkChannelSanity walks the gain ranges
 * afterwards and collects the failing channels in a mask.
 */
#include "vertical/chan_cal.h"

#include <cmath>
#include <cstdio>

#include "acquisition/cal_acquire.h"
#include "diagnostics/event_logger.h"
#include "diagnostics/vert_cal_tables.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/rax_access.h"
#include "platform/sys_log.h"
#include "vertical/bw_cal.h"
#include "vertical/cal_const_desc.h"
#include "vertical/cal_dac.h"
#include "vertical/cal_phrase_codes.h"
#include "vertical/spc_state.h"
#include "vertical/vert_gain.h"
#include "vertical/vert_signal_path.h"
#include "vertical/vert_time_skew.h"

namespace {

constexpr uint16_t kSanityLogClient = 3;
constexpr int kLabelBytes = 40;
// The middle of a 12-bit code range, 2048 of 0 to 4095.
constexpr int32_t kMidScale = 0x800;
constexpr uint32_t kHFStepCode = 3;

VertRangeStress stressStorage[4][VERT_RANGE_STRESS_RECORDS];

int channelOf(const VertCalTask* task) { return static_cast<int>(task->index()); }

int32_t balanceCode(int channel) { return raxRead(regOfDac(&BalanceDac), 0, channel); }

}  // namespace

VertRangeStress* vertRangeStresses[4] = {stressStorage[0], stressStorage[1], stressStorage[2], stressStorage[3]};
// A 3% margin and its reciprocal: entry 0 stretches the high end of a gain range upward, entry 1
// the low end downward.
const float probeBudgets[2] = {1.03f, 0.9708738f};

// ---- Stage calibrations ----

void stepgainBalanceCal(VertCalTask* task, VertStage* stage, const DACHANDLE* dac, float off, float g)
{
    const int c = channelOf(task);
    auto* selectable = static_cast<vertSelectableStage*>(stage);
    const CCTAG* tag = selectable->imbalance;
    const float sc = dacScalingOf(dac, c, 1);
    // DAC change per unit of trace offset, negative because the DAC has to cancel the offset. The
    // loop multiplies it by the nominal gain of the setting under test.
    const float k = -1.0f / (sc * g);
    char setting[kLabelBytes];
    setting[0] = '\0';
    task->appendLogstring(tag->name);
    task->appendLogstring(setting);
    task->incrementStep(4);
    for (int n = tag->count - 1; n >= 0; --n) {
        task->incrementStep(2);
        task->sprintStageSetting(stage, n, setting, kLabelBytes);
        task->setStage(stage, n);
        const float kn = k * nominalGainOfStage(stage, c);
        float x = task->onscreenDacValue(dac, kn, 1);
        // A NaN from the on-screen search skips the fine adjustment but still reaches
        // characterizeAs, so the failure is passed on instead of a made-up number.
        if (!std::isnan(x))
            x = task->dacValueToAchieve(dac, kn, x, off);
        // The balancing DAC value times the DAC's scaling is the imbalance. It uses the scaling
        // known at this point; part 1 corrects the table later with rescaleCC.
        task->characterizeAs(tag, sc * x, n);
    }
    task->removeLogstring();
    task->removeLogstring();
}

// Finds the imbalance of each attenuator setting relative to the default one, whose entry is 0 by
// definition. s and i are the relative gain and the imbalance of the step gain setting in use, so
// the caller has to select that setting first.
void attenBalanceCal(VertCalTask* task, VertStage* stage, const DACHANDLE* dac, float s, float i, float off)
{
    auto* selectable = static_cast<vertSelectableStage*>(stage);
    const CCTAG* tag = selectable->imbalance;
    const float sc = task->dacScaling(dac);
    const float k = -s / sc;
    char setting[kLabelBytes];
    setting[0] = '\0';
    task->appendLogstring(tag->name);
    task->appendLogstring(setting);
    task->incrementStep(4);
    for (int n = selectable->settingsQty - 1; n >= 0; --n) {
        if (n == selectable->defaultSetting) {
            task->characterizeAs(tag, 0.0f, n);
            continue;
        }
        task->incrementStep(2);
        task->sprintStageSetting(stage, n, setting, kLabelBytes);
        task->setStage(stage, n);
        float x = task->onscreenDacValue(dac, k, 1);
        if (!std::isnan(x))
            x = task->dacValueToAchieve(dac, k, x, off);
        // The DAC cancels the step gain's imbalance together with the attenuator's, so i is taken
        // off: 0.012 in total with i = 0.010 leaves 0.002.
        task->characterizeAs(tag, sc * x - i, n);
    }
    task->setStage(stage, selectable->defaultSetting);
    task->removeLogstring();
    task->removeLogstring();
}

// Measures attenuator gains by substitution. For both polarities it finds the coarse and fine DAC
// values that cancel a known input at the default setting, then applies an input scaled for
// another setting, reloads the same coarse code and lets the fine DAC take up the difference.
// Coarse DAC errors thus drop out of the result.
void attenGainCal(VertCalTask* task, VertStage* stage, const DACHANDLE* coarse, const DACHANDLE* fine, float level,
                  float s)
{
    const int c = channelOf(task);
    auto* selectable = static_cast<vertSelectableStage*>(stage);
    const CCTAG* tag = selectable->gain;
    const int d = selectable->defaultSetting;
    const float nd = task->getNominal(tag, d);
    const float sf = task->dacScaling(fine);
    const float k = -s / sf;

    task->setStage(stage, d);
    task->appendLogstring(tag->name);
    task->appendLogstring("Reference (10X) ");
    task->incrementStep(4);
    task->balancePath(0);

    float ref[2], fineRef[2];
    int32_t coarseCode[2];
    // Index 1 holds the positive level and index 0 the negative one; applyGainMeasuringCVR depends
    // on this assignment.
    for (int index = 1; index >= 0; --index) {
        const float sign = index == 1 ? 1.0f : -1.0f;
        ref[index] = task->applyCVRVoltage(sign * level / nd);
        task->dacAchieveValue(coarse, ref[index] * nd, 0);
        coarseCode[index] = task->getDacInteger(coarse);
        const float x = task->onscreenDacValue(fine, k, 1);
        fineRef[index] = task->dacValueToAchieve(fine, k, x, 0.0f);
        vert100mV[c][index] = ref[index] * nd;
        // Packs the coarse code into the upper half and the fine code into the lower, 12 bits
        // each: 0x9A0 and 0x7F0 become 0x09A007F0.
        vert100mVDac[c][index] = static_cast<uint32_t>(coarseCode[index] & 0xFFF) << 16 |
                                 static_cast<uint32_t>(task->getDacInteger(fine) & 0xFFF);
        task->incrementStep(1);
    }
    task->removeLogstring();
    char setting[kLabelBytes];
    setting[0] = '\0';
    task->appendLogstring(setting);

    for (int n = selectable->settingsQty - 1; n >= 0; --n) {
        if (n == d) {
            task->characterizeAs(tag, nd, n);
            continue;
        }
        task->incrementStep(2);
        task->sprintStageSetting(stage, n, setting, kLabelBytes);
        task->setStage(stage, n);
        task->balancePath(0);
        const float nn = task->getNominal(tag, n);
        float cvr[2], fineN[2];
        for (int index = 1; index >= 0; --index) {
            const float sign = index == 1 ? 1.0f : -1.0f;
            cvr[index] = task->applyCVRVoltage(sign * level / nn);
            // The code found at the default setting, not a fresh search: the gain formula below
            // accounts for fine DAC differences only.
            task->setDacInteger(coarse, coarseCode[index]);
            const float x = task->onscreenDacValue(fine, k, 1);
            fineN[index] = task->dacValueToAchieve(fine, k, x, 0.0f);
            task->incrementStep(1);
        }
        // Ratio of the two input swings, corrected by the change in fine DAC swing. With nd = 1,
        // references of -0.1 and 0.1 and inputs of -0.2 and 0.2, the gain is -0.2 / -0.4 = 0.5; a
        // fine DAC correction of -0.002 makes it 0.505.
        const float gain =
            nd * ((ref[0] - ref[1]) + sf * ((fineN[0] - fineN[1]) - (fineRef[0] - fineRef[1])) / nd) / (cvr[0] - cvr[1]);
        task->characterizeAs(tag, gain, n);
    }
    task->setStage(stage, d);
    task->setDac(coarse, 0.0f);
    task->setDac(fine, 0.0f);
    task->removeLogstring();
    task->removeLogstring();
}

// Calibrates the variable gain in three steps that build on each other: the control line, the
// imbalance at each table point, then the gain at each point with that imbalance taken into
// account. v is the volts per division to measure against and off the imbalance already present in
// the rest of the path.
void varigainCal(VertCalTask* task, VertStage* stageIn, float v, float off)
{
    static const float crudeGainTargets[3] = {1.09f, 0.4f, 0.8f};
    const int c = channelOf(task);
    auto* stage = static_cast<VertVarigainStage*>(stageIn);
    const float G = stage->fullOnGain;

    // Coarse control line from two, then three points.
    task->incrementStep(4);
    task->appendLogstring("Varigain control line cal");
    float x[2] = {0.0f, 0.0f}, m[2] = {0.0f, 0.0f};
    for (int p = 0; p < 3; ++p) {
        // The targets run 0.8, 0.4, 1.09.
        const float t = crudeGainTargets[2 - p];
        const float f = p == 0 ? 1.2f : 1.0f;
        setVarigain(c, stageIn, task->deferlist(), t);
        // The third point replaces the first in slot 0, so the final line runs through the 1.09
        // and 0.4 points. The line from 0.8 and 0.4 is stored before the third target is set.
        const int slot = p & 1;
        x[slot] = task->getDac(stage->dac);
        m[slot] = v / task->measureVoltsPerDiv((v / G) / (t * f));
        task->incrementStep(1);
        if (p >= 1) {
            // DAC value per unit of gain. Points (gain 0.8, DAC 0.2) and (0.4, 0.6) give slope -1
            // and, from the averages, intercept 1.0.
            const float slope = (x[1] - x[0]) / (m[1] - m[0]);
            task->characterizeAs(stage->slope, slope, 0);
            task->characterizeAs(stage->intercept, ((x[0] + x[1]) - slope * (m[0] + m[1])) * 0.5f, 0);
        }
    }
    task->removeLogstring();

    // Imbalance table.
    char point[16];
    point[0] = '\0';
    task->appendLogstring(point);
    task->appendLogstring("Varigain imbalance table ");
    task->applyCVRVoltage(0.0f);
    task->incrementStep(4);
    const int points = stage->gainTable->count;
    for (int i = points - 1; i >= 0; --i) {
        task->incrementStep(1);
        setVarigain(c, stageIn, task->deferlist(), task->getNominal(stage->gainTable, i));
        std::snprintf(point, sizeof point, "#%ld ", static_cast<long>(i));
        // Taken at 0 V, so the reading is pure imbalance; off removes the share of the other
        // stages.
        task->characterizeAs(stage->imbalTable, task->measureWithin(CAL_ONSCREEN_DIVS) - off, i);
    }

    // Gain table: each point must stay below the one above it.
    task->removeLogstring();
    task->appendLogstring("Varigain gain table ");
    task->incrementStep(4);
    for (int i = points - 1; i >= 0; --i) {
        const float gi = task->getNominal(stage->gainTable, i);
        std::snprintf(point, sizeof point, "#%ld ", static_cast<long>(i));
        task->incrementStep(1);
        setVarigain(c, stageIn, task->deferlist(), gi);
        // The record gets this point's nominal gain and the imbalance measured above before
        // balancePath runs, which is why the imbalance table has to be complete first.
        varigainRecords[c].gain = gi;
        varigainRecords[c].imbalance = task->getActual(stage->imbalTable, i);
        task->balancePath(1);
        const float measured = v / task->measureVoltsPerDiv(v / gi);
        task->characterizeAs(stage->gainTable, measured, i);
        task->incrementStep(2);
        // The loop runs downward, so the point above has been measured already; the top point has
        // none to compare with.
        if (i < points - 1) {
            const float above = task->getActual(stage->gainTable, i + 1);
            // Written as a negated less-than so that an equal value or a NaN is noted as well. The
            // loop goes on to the next point either way.
            if (!(measured < above))
                task->noteCalError("Non monotonic varigain");
        }
    }
    implementVarigain(c, stageIn, task->deferlist(), 1.0f);
    task->removeLogstring();
    task->removeLogstring();
}

void stepgainCal(VertCalTask* task, VertStage* stage, float v)
{
    auto* selectable = static_cast<vertSelectableStage*>(stage);
    const CCTAG* tag = selectable->gain;
    // Turns volts per division into gain units, so that a default setting measuring exactly v gets
    // its nominal gain. With v = 0.1 and a nominal 1.0 the factor is 10, and a setting that
    // measures 0.052 is stored as 0.52.
    const float ref = task->getNominal(tag, selectable->defaultSetting) / v;
    char setting[kLabelBytes];
    setting[0] = '\0';
    task->appendLogstring(tag->name);
    task->appendLogstring(setting);
    task->incrementStep(4);
    task->incrementStep(4);
    for (int n = selectable->settingsQty - 1; n >= 0; --n) {
        task->incrementStep(2);
        task->sprintStageSetting(stage, n, setting, kLabelBytes);
        task->setStage(stage, n);
        task->balancePath(0);
        task->characterizeAs(tag, task->measureVoltsPerDiv(task->getNominal(tag, n) / ref) * ref, n);
    }
    task->removeLogstring();
    task->removeLogstring();
}

// ---- Channel calibration threads ----

ChanCalPart1::ChanCalPart1(uint32_t channel)
    : VertMultiThread("Ch%ld Balance Cal", channel, static_cast<uint32_t>(calGetAtoDforChan(static_cast<int32_t>(channel))))
{
}

ChanCalPart1::~ChanCalPart1() = default;

// Balances first and measures DAC scalings afterwards, because the scaling measurements need a
// balanced path. The imbalance tables are then corrected for the measured scaling before the two
// balance codes are stored.
void ChanCalPart1::calibrate()
{
    const int c = channelOf(this);
    initPathForSPC(c, deferlist());
    setPlumbing(0);

    appendLogstring("Varigain limits ");
    driveVarigainToLimit(c, 0, deferlist());
    // The trace position with the variable gain at limit 0 becomes the target for the balances
    // that follow; g, from the other limit, relates trace offsets to DAC values.
    const float off = measureWithin(CAL_ONSCREEN_DIVS);
    const float g = driveVarigainToLimit(c, 1, deferlist()) * 1.06f;
    removeLogstring();

    stepgainBalanceCal(this, &StepGain, &BalanceDac, off, g);

    setStage(&StepGain, 0);
    // Computed after stepgainBalanceCal, which has just characterised this setting's imbalance.
    float s = gainOfStage(&StepGain, c) / g;
    float i = imbalanceOfStage(&StepGain, c);
    attenBalanceCal(this, &AttenuatorImbalance, &BalanceDac, s, i, off);

    static const int scalingSettings[2] = {4, 1};
    // s and i keep the values of the last setting, 1, and are used again after the loop for the
    // fine and balance DACs.
    for (int setting : scalingSettings) {
        incrementStep(4);
        setStage(&StepGain, setting);
        s = gainOfStage(&StepGain, c) / g;
        i = imbalanceOfStage(&StepGain, c);
        dacAchieveValue(&BalanceDac, off * s + i, 0);
        measureDacScaling(&CoarseDac, 0.95f, 0.1f, s);
    }
    incrementStep(4);
    measureDacScaling(&FineDac, 0.078f, 0.1f, s);
    // The fine DAC takes over the step gain imbalance while the balance DAC is swept, and is set
    // back to 0 afterwards.
    dacAchieveValue(&FineDac, i, 0);
    measureDacScaling(&BalanceDac, 0.09f, 0.1f, s);
    dacAchieveValue(&FineDac, 0.0f, 0);
    applyCVRVoltage(0.0f);

    // The imbalances were measured with the nominal balance scaling.
    const float r = getActual(&BalanceDacScaling, 0) / getNominal(&BalanceDacScaling, 0);
    // Those imbalances are proportional to the balance scaling, so one ratio corrects a whole
    // table: an actual scaling 2% above nominal gives r = 1.02.
    rescaleCC(&AttenImbal, r);
    rescaleCC(&StepImbal, r);

    // Normal and inverted traces coincide.
    setStage(&StepGain, 4);
    const float k = -gainOfStage(&StepGain, c) / (g * dacScaling(&BalanceDac));
    appendLogstring("Normal/inverted balancing ");
    float x = 0.0f;
    // The midpoint of both traces is the target: readings of 0.3 inverted and -0.1 normal aim for
    // 0.1. The second pass measures again from the corrected position and refines x.
    for (int pass = 0; pass < 2; ++pass) {
        setStage(&Invert, 1);
        const float a = measureWithin(CAL_ONSCREEN_DIVS);
        setStage(&Invert, 0);
        const float b = measureWithin(CAL_ONSCREEN_DIVS);
        x = dacValueToAchieve(&BalanceDac, k, x, (a + b) * 0.5f);
    }
    // The raw register code is kept, and A2DBiaser::calibrate writes it back to the same DAC
    // before it trims the digitizers.
    vertNormInvertBal[c] = static_cast<uint16_t>(balanceCode(c));
    removeLogstring();

    appendLogstring("HFSTEP mode balancing ");
    raxWrite(Bandwidth.reg, 0, c, kHFStepCode, deferlist());
    measureWithin(CAL_ONSCREEN_DIVS);
    // Starts from the x found above. The return value is not needed, because the code left in the
    // register is what gets stored.
    dacValueToAchieve(&BalanceDac, 0.15f, x, off);
    vertHFStepBalance[c] = static_cast<uint16_t>(balanceCode(c));
    removeLogstring();
}

ChanCalPart2::ChanCalPart2(uint32_t channel)
    : VertMultiThread("Ch%ld Gain Cal", channel, static_cast<uint32_t>(calGetAtoDforChan(static_cast<int32_t>(channel))))
{
}

ChanCalPart2::~ChanCalPart2() = default;

// Delivers more than 1 V of effective input by letting the coarse and fine DACs supply a recorded
// share. For 1.05 V, index 0 holds about -0.1, so r is -1.0, the source gives 0.05 and the result
// is 0.05 + 1.0 = 1.05. The return value is built from the delivered voltage, not the requested
// one.
float ChanCalPart2::applyGainMeasuringCVR(float volts)
{
    const int c = channelOf(this);
    const int index = volts >= 0.0f ? 0 : 1;
    const float sign = volts >= 0.0f ? 1.0f : -1.0f;
    float a = std::fabs(volts);
    float r = 0.0f;
    uint32_t codes = static_cast<uint32_t>(kMidScale) << 16 | static_cast<uint32_t>(kMidScale);
    if (a > 1.0f) {
        r = 10.0f * vert100mV[c][index];
        if (a + sign * r < 1.0f) {
            a += sign * r;
            codes = vert100mVDac[c][index];
        } else {
            // The recorded share does not bring the source below 1 V, as with 2.5 V, so the full
            // voltage is requested with both DACs at mid-scale.
            r = 0.0f;
        }
    }
    const float delivered = applyCVRVoltage(sign * a);
    setDacInteger(&CoarseDac, static_cast<int32_t>(codes >> 16 & 0xFFF));
    setDacInteger(&FineDac, static_cast<int32_t>(codes & 0xFFF));
    return delivered - r;
}

// attenGainCal comes first because it fills the records that applyGainMeasuringCVR reads.
// bwBalanceCal has to precede varigainCal, which subtracts the imbalance it returns from its own
// table.
void ChanCalPart2::calibrate()
{
    const int c = channelOf(this);
    const float v = initPathForSPC(c, deferlist());
    const float g = driveVarigainToLimit(c, 1, deferlist());
    setPlumbing(0);

    setStage(&StepGain, 0);
    attenGainCal(this, &Attenuation, &CoarseDac, &FineDac, 0.1f, gainOfStage(&StepGain, c) / g);

    // attenGainCal ran at step gain setting 0; the bandwidth and variable gain steps run at the
    // default one, balanced anew.
    setStage(&StepGain, StepGain.defaultSetting);
    balancePath(0);

    const float off = bwBalanceCal(this, &Bandwidth);
    varigainCal(this, &Varigain, v, off);
    bwGainCal(this, &Bandwidth, v);
    stepgainCal(this, &StepGain, v);

    setStage(&StepGain, StepGain.defaultSetting);
    applyCVRVoltage(0.0f);
    refreshPath();
    flushRegisters();
}

VertMultiThread* makeChanBalancer(uint32_t channel) { return new ChanCalPart1(channel); }

VertMultiThread* makeGainCalibrater(uint32_t channel) { return new ChanCalPart2(channel); }

// ---- Sanity check ----

void reportSanityError(const char* text, int32_t channel)
{
    const uint32_t bit = 1u << (channel & 31);
    // The event log gets one entry per channel until its mask bit is cleared, while the message
    // below is printed for each error. The bit is set even when there is no event logger.
    const bool first = (vertSPCchannelErrorMask & bit) == 0;
    vertSPCchannelErrorMask |= bit;
    if (first && EventLoggerPtr != nullptr)
        EventLoggerPtr->addLogEntry(kSanityLogClient, static_cast<uint16_t>(channel), text);
    SYS_syncLogMsg("%s", reinterpret_cast<_Vx_usr_arg_t>(text));
}

namespace {

// The tap of larger magnitude, the first of equals.
float largerTap(float kept, float tap) { return std::fabs(tap) > std::fabs(kept) ? tap : kept; }

// Checks one end of a gain range over the bandwidth settings, keeps the worst gain and balance
// taps in *out and reports those that fail. True when either fails.
bool checkEnd(int c, float mVperDiv, float voltsPerDiv, VertRangeStress* out)
{
    RaxDeferredList* none = noHardwareList();
    *out = {mVperDiv, 0.0f, 0.0f};
    requestVoltsPerDiv(c, voltsPerDiv);
    VertStage* bandwidth = findStage(c, STAGE_BANDWIDTH);
    // A channel without a bandwidth stage still gets one pass, with no setting to select.
    const int settings = bandwidth ? static_cast<vertSelectableStage*>(bandwidth)->settingsQty : 1;
    for (int b = 0; b < settings; ++b) {
        if (bandwidth)
            setStage(bandwidth, c, b, none);
        refreshPath(c, none);
        // The sign survives the comparison by magnitude: -0.4 replaces 0.3. The taps are read
        // right after refreshPath, before another setting can change them.
        out->gainTap = largerTap(out->gainTap, vertSPCsanityGainTap);
        out->balanceTap = largerTap(out->balanceTap, vertSPCsanityBalanceTap);
    }
    bool failed = false;
    char text[96];
    if (sanityTapFails(out->gainTap)) {
        std::snprintf(text, sizeof text, "Ch%ld sanity check gain error at %.2f mV/div : %.2f\n",
                      static_cast<long>(c + 1), static_cast<double>(mVperDiv), static_cast<double>(out->gainTap));
        reportSanityError(text, c);
        failed = true;
    }
    if (sanityTapFails(out->balanceTap)) {
        std::snprintf(text, sizeof text, "Ch%ld sanity check balance error at %.2f mV/div : %.2f\n",
                      static_cast<long>(c + 1), static_cast<double>(mVperDiv), static_cast<double>(out->balanceTap));
        reportSanityError(text, c);
        failed = true;
    }
    return failed;
}

}  // namespace

// Returns a mask with bit c set for a failing channel c, so channels 0 and 2 give 5. Both ends of
// a range are checked even if the first fails, which keeps the stress records in low, high order.
uint32_t checkChannelSanity()
{
    uint32_t failed = 0;
    RaxDeferredList* none = noHardwareList();
    for (int c = 3; c >= 0; --c) {
        VertPathState* state = pathStateOf(c);
        const uint8_t savedNominal = state->flags & PATH_NOMINAL_GAIN;
        // Cleared for the duration of the check; only this bit is put back at the end, so changes
        // to other flags remain.
        state->flags &= static_cast<uint8_t>(~PATH_NOMINAL_GAIN);
        VertRangeStress* out = vertRangeStresses[c];
        VertRangeStress* const end = out + VERT_RANGE_STRESS_RECORDS - 1;
        // A range uses two records, and the last slot is kept for the zero record that ends the
        // list: nine slots would hold four ranges. The range flagged GAIN_RANGE_LAST stops the
        // loop and is not checked itself.
        for (int r = 0; r < GAIN_RANGES && !(gainRanges[r].flags & GAIN_RANGE_LAST) && out + 2 <= end; ++r) {
            const GainRange& range = gainRanges[r];
            setStage(&Attenuation, c, range.attenuation, none);
            setStage(&StepGain, c, range.step, none);
            // The request goes past the range while the report names its nominal end: for 0.010 to
            // 0.020 V/div the requests are about 0.0097 and 0.0206.
            if (checkEnd(c, range.low * 1000.0f, range.low * probeBudgets[1], out++))
                failed |= 1u << c;
            if (checkEnd(c, range.high * 1000.0f, range.high * probeBudgets[0], out++))
                failed |= 1u << c;
        }
        *out = {0.0f, 0.0f, 0.0f};
        state->flags |= savedNominal;
    }
    return failed;
}
