/*
 * The measuring, setting and searching steps that calibration procedures are built from, together
 * with their error and debug reporting. Settings are queued on one static deferral list and reach
 * the hardware when a measurement flushes it, so a search is a loop of queue, measure and compare.
 * Each task keeps a stack of context texts and a step number, which error entries and debug
 * messages print to show where the procedure was. Failures are recorded in a channel mask and
 * mostly handed on as NaN, which the later steps are written to tolerate. VertSingleThread
 * supplies the hardware access for a task that works alone.
 */
#include "vertical/vert_cal_task.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "acquisition/cal_acquire.h"
#include "platform/fuzzy_compare.h"
#include "diagnostics/cal_statuses.h"
#include "diagnostics/event_logger.h"
#include "digitizer/track_hold.h"
#include "platform/char_buf.h"
#include "platform/hw/dac_normalize.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_deferral.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "vertical/cal_const_desc.h"
#include "vertical/cal_dac.h"
#include "vertical/cal_messages.h"
#include "vertical/cal_phrase_codes.h"
#include "vertical/cal_underway.h"
#include "vertical/cvr_driver.h"
#include "vertical/spc_state.h"
#include "vertical/vert_signal_path.h"

VertSPCswitch vertSPCswitches[SPC_SWITCH_QTY] = {};
// The largest step number, so in practice no task stops until a lower one is set from the shell.
uint32_t vertCalBreakpoint = 0xFFFFFFFFu;
int32_t vertCalAcquireTries = VERT_CAL_ACQUIRE_TRIES;

// One list for all calibration tasks: whoever flushes it also applies what the others have queued.
RaxDeferredList VertCalTask::deferList = nullptr;
SEM_ID VertCalTask::breakpointSem = nullptr;
ThreadServer* VertCalTask::threadServer = nullptr;

namespace {

constexpr uint16_t kCalLogClient = 3;
constexpr float kDacSearchDone = 0.03f;   // divisions
constexpr int kDebugBufferBytes = 100;
constexpr int kExpandedBytes = 220;
constexpr int kCompressedBytes = EVENT_LOG_TEXT_BYTES;

const char* regName(const RaxRegister* reg) { return reg != nullptr && reg->name != nullptr ? reg->name : "???"; }

void addCalLogEntry(uint16_t code, const char* text)
{
    if (EventLoggerPtr != nullptr)
        EventLoggerPtr->addLogEntry(kCalLogClient, code, text);
}

void logAcquireFailure(void* context) { static_cast<VertCalTask*>(context)->dbgMessage("Acquire failure"); }

}  // namespace

// Bytes from 0x80 up are indices into the phrase table (0x82 stands for calPhrases[2]); all others
// are copied as they are. Expansion stops at the terminator or when the output is full, so a long
// text is cut.
void calExpandPhrases(const char* text, char* out, int size)
{
    CharBuf buffer(size, out);
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0 && !buffer.isFull(); ++p) {
        if (*p >= 0x80 && *p < 0x80 + CAL_PHRASE_QTY)
            buffer.append(calPhrases[*p - 0x80]);
        else
            buffer.append(static_cast<char>(*p));
    }
}

// ---- Debug switches ----

bool SPC_testSwitchForMask(uint32_t switchIndex, uint32_t threadMask)
{
    // A phase with a register is identified by that register's start bit: start bit 3 gives 1<<3 =
    // 8. Both probe calibration phases share bit 0. In any other state no switch applies.
    uint32_t phaseBit;
    if (const RaxRegister* reg = spcActivePhaseRegister())
        phaseBit = 1u << reg->startBit;
    else if (vertSPCactivePhase == SPC_PHASE_PROBECAL || vertSPCactivePhase == SPC_PHASE_PROBECAL2)
        phaseBit = 1;
    else
        return false;
    const VertSPCswitch& sw = vertSPCswitches[switchIndex % SPC_SWITCH_QTY];
    return (phaseBit & sw.phaseMask) != 0 && (threadMask & sw.indexMask) != 0;
}

bool SPC_testSwitchForIndex(uint32_t switchIndex, uint32_t index)
{
    // An index of 32 or more gets an empty mask, which matches nothing; shifting by that much
    // would be undefined.
    return SPC_testSwitchForMask(switchIndex, index < 32 ? 1u << index : 0);
}

// ---- Task ----

VertCalTask::VertCalTask(const char* name, uint32_t index, unsigned char deleteWhenDone)
    : Spawnable(name, deleteWhenDone), index_(index), channelBit_(index < 32 ? 1u << index : 0)
{
    // The static makes one semaphore for all tasks, created with the first of them and never
    // deleted. It starts empty so that the first break blocks.
    static SEM_ID created = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    breakpointSem = created;
}

VertCalTask::~VertCalTask()
{
    // Writes still queued are applied here, not dropped, and the count logged beforehand shows
    // that a procedure ended without flushing.
    if (deferList != nullptr) {
        SYS_logMsg("%d nodes remaining on deferral list!\n", raxDbgListCensus(deferList, 0));
        raxConsumeDeferredList(&deferList);
    }
}

float VertCalTask::applyGainMeasuringCVR(float volts) { return applyCVRVoltage(volts); }

void VertCalTask::flushRegisters() { raxConsumeDeferredList(&deferList); }

int32_t VertCalTask::calAcquire()
{
    // Each failed try goes to the debug log through the callback. Only when the tries are used up
    // is it noted as a calibration error.
    if (calAcqMeanValuesRetried(vertCalAcquireTries, &logAcquireFailure, this) == 0)
        return 0;
    char text[64];
    std::snprintf(text, sizeof text, "Acquire failure after %ld tries ", static_cast<long>(vertCalAcquireTries));
    noteCalError(text);
    return -1;
}

float VertCalTask::measureWithin(float limit)
{
    // Stops only when the step has reached the breakpoint and the switch covers this task in the
    // current phase.
    if (step_ >= vertCalBreakpoint && testSPCswitch(SPC_SW_BREAKPOINT)) {
        char text[48];
        std::snprintf(text, sizeof text, "before measuring within %.2f; ", static_cast<double>(limit));
        appendLogstring(text);
        calBreak();
        // The context holds a pointer to the local text, so it has to go before this block ends.
        removeLogstring();
    }
    const float m = measureDivs();
    // A reading outside the limit is noted as an error but still returned, because the searches
    // need its sign to know which way to go. NaN needs its own test, as it compares false with any
    // limit.
    if (std::isnan(m) || std::fabs(m) > limit) {
        char text[64];
        std::snprintf(text, sizeof text, CAL_PH_MEASUREMENT_OF "%.3f " CAL_PH_LIMIT_OF "+/- %.2f",
                      static_cast<double>(m), static_cast<double>(limit));
        noteCalError(text);
    }
    if (testSPCswitch(SPC_SW_LOG_MEASUREMENTS)) {
        char text[48];
        std::snprintf(text, sizeof text, CAL_PH_MEASUREMENT_OF "%.3f" CAL_PH_DIVS, static_cast<double>(m));
        dbgMessage(text);
    }
    // Measurements count in the lowest digit of the step; incrementStep rounds up to the higher
    // ones.
    step_ += 1;
    return m;
}

float VertCalTask::measureVoltsPerDiv(float voltsPerDiv)
{
    // Two readings near the screen edges give the slope. At 0.1 V/div and a positive sign the
    // inputs are +0.38 V and -0.38 V; readings of 3.8 and -3.8 divisions yield 0.76 / 7.6 = 0.1.
    // The quotient uses the voltages applyGainMeasuringCVR returned, not those requested.
    const float a = voltsPerDiv * 3.8f * cvrSign();
    const float high = applyGainMeasuringCVR(a);
    const float dHigh = measureWithin(CAL_ONSCREEN_DIVS);
    const float low = applyGainMeasuringCVR(-a);
    const float dLow = measureWithin(CAL_ONSCREEN_DIVS);
    const float swing = dHigh - dLow;
    float result;
    // A swing under one division means the signal hardly moved, and dividing by it would give a
    // meaningless gain. NaN from either reading ends here too.
    if (std::isnan(swing) || std::fabs(swing) < 1.0f) {
        char text[48];
        std::snprintf(text, sizeof text, CAL_PH_PKPK_SWING "%.4f " CAL_PH_DIVS_TOO_SMALL, static_cast<double>(swing));
        noteCalError(text);
        result = NAN;
    } else {
        result = (high - low) / swing;
    }
    if (testSPCswitch(SPC_SW_LOG_MEASUREMENTS)) {
        char text[48];
        std::snprintf(text, sizeof text, "Measured %.4f volts/div", static_cast<double>(result));
        dbgMessage(text);
    }
    return result;
}

// ---- Integer and fraction settings ----

void VertCalTask::setDacInteger(const RaxRegister* reg, int32_t code)
{
    // For a 12-bit register the limit is 4096 - 2 = 4094: codes up to 4093 pass, and anything from
    // 4094 up is noted and written as 4094. A negative code becomes a huge unsigned number and
    // ends at the same limit.
    const uint32_t limit = (reg->width >= 32 ? 0xFFFFFFFFu : (1u << reg->width)) - 2;
    uint32_t n = static_cast<uint32_t>(code);
    if (n >= limit) {
        char text[80];
        std::snprintf(text, sizeof text, CAL_PH_INTEGER_SETTING "%ld for %.30s > %ld", static_cast<long>(code),
                      regName(reg), static_cast<long>(limit));
        noteCalError(text);
        n = limit;
    }
    if (testSPCswitch(SPC_SW_LOG_HARDWARE)) {
        char text[80];
        std::snprintf(text, sizeof text, "%.30s #%ld setting to %ld", regName(reg), static_cast<long>(index_ + 1),
                      static_cast<long>(n));
        dbgMessage(text);
    }
    // Only queued: the register changes when the list is next consumed.
    raxWrite(reg, 0, static_cast<int>(index_), static_cast<int32_t>(n), &deferList);
}

void VertCalTask::setDacInteger(const DACHANDLE* handle, int32_t code) { setDacInteger(regOfDac(handle), code); }

int32_t VertCalTask::getDacInteger(const RaxRegister* reg) { return raxRead(reg, 0, static_cast<int>(index_)); }

int32_t VertCalTask::getDacInteger(const DACHANDLE* handle) { return getDacInteger(regOfDac(handle)); }

float VertCalTask::setDacNamed(const RaxRegister* reg, const DACHANDLE* handle, const char* name, float f)
{
    // A failed search returns NaN, and callers may pass that straight on. It would slip through
    // the range test below, so it becomes 0 here.
    if (std::isnan(f))
        f = 0.0f;
    if (std::fabs(f) > CAL_DAC_LIMIT) {
        char text[80];
        std::snprintf(text, sizeof text, CAL_PH_FLOAT_SETTING "%.4f for %.30s " CAL_PH_LIMIT_OF "1.0",
                      static_cast<double>(f), name);
        noteCalError(text);
        // The clamp keeps the sign, so an excessive negative setting ends at the negative limit.
        f = std::copysign(CAL_DAC_LIMIT, f);
    }
    // With a handle the setting goes through calSetDac, otherwise directly to the register. Either
    // way the setter's return value is passed back, and the searches go on from that instead of
    // from their request.
    if (handle != nullptr)
        return calSetDac(handle, static_cast<int>(index_), &deferList, "", f);
    return raxSetDac(reg, static_cast<int>(index_), f, &deferList);
}

float VertCalTask::setDac(const RaxRegister* reg, float fraction)
{
    return setDacNamed(reg, nullptr, regName(reg), fraction);
}

float VertCalTask::setDac(const DACHANDLE* handle, float fraction)
{
    return setDacNamed(regOfDac(handle), handle, handle->name, fraction);
}

float VertCalTask::getDac(const RaxRegister* reg) { return raxGetDac(reg, static_cast<int>(index_)); }

float VertCalTask::getDac(const DACHANDLE* handle) { return getDac(regOfDac(handle)); }

float VertCalTask::dacScaling(const DACHANDLE* handle) { return dacScalingOf(handle, static_cast<int>(index_), 0); }

float VertCalTask::dacOutput(const DACHANDLE* handle) { return getDac(handle) * dacScaling(handle); }

float VertCalTask::dacAchieveValue(const DACHANDLE* handle, float value, int useNominal)
{
    return ::dacAchieveValue(handle, static_cast<int>(index_), useNominal, &deferList, value);
}

// ---- Path and stages ----

void VertCalTask::balancePath(int force) { ::balancePath(static_cast<int>(index_), force, &deferList); }

// The member hides the free function of the same name, hence the :: here and in its neighbours.
void VertCalTask::refreshPath() { ::refreshPath(static_cast<int>(index_), &deferList); }

void VertCalTask::setStage(VertStage* stage, int setting)
{
    ::setStage(stage, static_cast<int>(index_), setting, &deferList);
}

void VertCalTask::sprintStageSetting(const VertStage* stage, int setting, char* buffer, int length)
{
    if (length <= 0)
        return;
    const char* names = nullptr;
    int code = setting;
    if (stage->cNode.node.booleans.isSelectable) {
        const auto* selectable = static_cast<const vertSelectableStage*>(stage);
        if (selectable->reg != nullptr)
            names = selectable->reg->mnemonics;
        // The setting is a position in the stage's table, while the mnemonics are ordered by
        // register code, so it is translated first.
        if (selectable->codes != nullptr && setting >= 0 && setting < selectable->settingsQty)
            code = selectable->codes[setting];
    }
    const char* name = "???";
    size_t nameLength = 3;
    if (names != nullptr && code >= 0) {
        const char* p = names;
        for (int k = 0; k < code && p != nullptr; ++k) {
            p = std::strchr(p, ',');
            if (p != nullptr)
                ++p;
        }
        if (p != nullptr) {
            name = p;
            const char* comma = std::strchr(p, ',');
            nameLength = comma != nullptr ? static_cast<size_t>(comma - p) : std::strlen(p);
        }
    }
    // The name is not terminated inside the list, so its length is copied and the terminator
    // added, cut to fit the buffer.
    const size_t n = std::min(nameLength, static_cast<size_t>(length - 1));
    std::memcpy(buffer, name, n);
    buffer[n] = 0;
}

// ---- Calibration constants ----

float VertCalTask::getNominal(const CCTAG* tag, int slot) { return ::getNominal(tag, static_cast<int>(index_), slot); }

float VertCalTask::getActual(const CCTAG* tag, int slot) { return ::getActual(tag, static_cast<int>(index_), slot); }

void VertCalTask::characterizeAs(const CCTAG* tag, float value, int slot)
{
    SYS_ASSERT(NULL != tag);
    float* entry = &tag->actual[index_][slot];
    cc_statFlagUpdate(entry);
    *entry = value;
    if (testSPCswitch(SPC_SW_LOG_CALCONSTANTS)) {
        // The log call takes its arguments as _Vx_usr_arg_t words, so the float is turned into
        // text first.
        char number[32];
        std::snprintf(number, sizeof number, "%.6g", static_cast<double>(value));
        SYS_syncLogMsg("Storing %s in slot %ld of the %s calconstant.\n", reinterpret_cast<_Vx_usr_arg_t>(number),
                       static_cast<_Vx_usr_arg_t>(slot), reinterpret_cast<_Vx_usr_arg_t>(tag->name));
    }
}

void VertCalTask::characterizeAs(float* address, float value)
{
    SYS_ASSERT(NULL != address);
    cc_statFlagUpdate(address);
    *address = value;
    if (testSPCswitch(SPC_SW_LOG_CALCONSTANTS)) {
        char number[32];
        std::snprintf(number, sizeof number, "%.6g", static_cast<double>(value));
        SYS_syncLogMsg("Storing %s into %s.\n", reinterpret_cast<_Vx_usr_arg_t>(number),
                       reinterpret_cast<_Vx_usr_arg_t>("Calconstant"));
    }
}

void VertCalTask::rescaleCC(const CCTAG* tag, float factor)
{
    // The count is made signed before the subtraction, so that a tag without slots gives -1 and
    // skips the loop.
    for (int slot = static_cast<int>(tag->count) - 1; slot >= 0; --slot)
        characterizeAs(tag, getActual(tag, slot) * factor, slot);
}

// ---- Searches ----

float VertCalTask::onscreenDacNamed(const RaxRegister* reg, const DACHANDLE* handle, const char* name,
                                    float gainSign, int complain)
{
    char context[64];
    std::snprintf(context, sizeof context, CAL_PH_BEAM_FINDING "%.30s DAC " CAL_PH_DURING, name);
    appendLogstring(context);
    // The search halves its step: from 0 it goes to 0.5 or -0.5, then moves by 0.25, 0.125 and so
    // on. The starting previous value of 4 lies outside the DAC's range, so the first comparison
    // cannot match.
    float x = 0.0f, searchStep = 0.5f, previous = 4.0f, result;
    for (;;) {
        const float a = setDacNamed(reg, handle, name, x);
        // The step has become too small to change the setting, so no value brings the trace within
        // two divisions. This is also how the loop ends when every reading is NaN.
        if (fuzzyFloatCompare(a, previous) == 0) {
            if (complain) {
                char text[64];
                std::snprintf(text, sizeof text, "%.20s DAC " CAL_PH_CANT_RESOLVE "%.3f" CAL_PH_DIVS, name, 2.0);
                noteCalError(text);
            }
            result = NAN;
            break;
        }
        const float m = measureWithin(CAL_MEASURE_DIVS);
        if (std::fabs(m) < 2.0f) {
            result = a;
            break;
        }
        // gainSign tells whether a larger DAC value moves the trace up (positive) or down
        // (negative).
        if (m * gainSign > 0)
            x -= searchStep;
        else
            x += searchStep;
        searchStep *= 0.5f;
        previous = a;
    }
    removeLogstring();
    incrementStep(1);
    return result;
}

float VertCalTask::onscreenDacValue(const RaxRegister* reg, float gainSign, int complain)
{
    return onscreenDacNamed(reg, nullptr, regName(reg), gainSign, complain);
}

float VertCalTask::onscreenDacValue(const DACHANDLE* handle, float gainSign, int complain)
{
    return onscreenDacNamed(regOfDac(handle), handle, handle->name, gainSign, complain);
}

float VertCalTask::dacValueToAchieveNamed(const RaxRegister* reg, const DACHANDLE* handle, const char* name,
                                          float slope, float x0, float target)
{
    // The first error comes from the reading stored last, so the caller must have measured with
    // the DAC at x0 just before. slope is in DAC fraction per division.
    float err = target - getFloat();
    int32_t code0 = raxRead(reg, 0, static_cast<int>(index_));
    char context[72];
    std::snprintf(context, sizeof context, CAL_PH_SEEKING "%.3f with %.30s DAC " CAL_PH_DURING,
                  static_cast<double>(target), name);
    appendLogstring(context);
    incrementStep(1);
    // The count drops before each trial, so two trials in a row without improvement end the search
    // in failure. Every improvement restores it.
    int tries = 3;
    // With slope 0.05, x0 0.1, target 0 and a last reading of 2 divisions, the error is -2 and the
    // first trial is 0.1 - 0.1 = 0.
    float x = err * slope + x0;
    bool success = false;
    for (;;) {
        if (--tries == 0)
            break;
        const float a = setDacNamed(reg, handle, name, x);
        const int32_t code = raxRead(reg, 0, static_cast<int>(index_));
        const float m = measureWithin(CAL_ONSCREEN_DIVS);
        const float e = target - m;
        // Within two codes of the best setting so far there is nothing left to gain, so the search
        // counts as finished whether or not this trial was better.
        const bool stuck = std::abs(code - code0) <= 2;
        if (std::fabs(e) < std::fabs(err)) {
            x0 = a;
            if (stuck) {
                success = true;
                break;
            }
            code0 = code;
            tries = 3;
            x = e * slope + x0;
            err = e;
        } else {
            if (stuck) {
                success = true;
                break;
            }
            // The trial overshot or read NaN: go back halfway towards the best setting.
            x = (a + x0) * 0.5f;
        }
        if (std::fabs(e) < kDacSearchDone) {
            success = true;
            break;
        }
    }
    removeLogstring();
    // x0 is the best setting found. The DAC may still hold a later, worse trial, so a caller that
    // wants the result in effect must set it.
    if (success)
        return x0;
    char text[48];
    std::snprintf(text, sizeof text, "%.20s DAC " CAL_PH_NONCONVERGENT, name);
    noteCalError(text);
    return NAN;
}

float VertCalTask::dacValueToAchieve(const RaxRegister* reg, float slope, float start, float target)
{
    return dacValueToAchieveNamed(reg, nullptr, regName(reg), slope, start, target);
}

float VertCalTask::dacValueToAchieve(const DACHANDLE* handle, float slope, float start, float target)
{
    return dacValueToAchieveNamed(regOfDac(handle), handle, handle->name, slope, start, target);
}

void VertCalTask::measureDacScaling(const DACHANDLE* dac, float inputVolts, float cvrRatio, float voltsPerDiv)
{
    SYS_ASSERT(!isVirtual(dac));
    const CCTAG* tag = cctagOfDac(dac);
    const float nom = getActual(tag, 0);
    // DAC fraction that moves the trace by one division, negative because raising this DAC lowers
    // the trace. At 0.1 V/div and a scaling of 2 V it is -0.05.
    const float k = -voltsPerDiv / nom;
    appendLogstring(dac->name);
    appendLogstring(CAL_PH_SCALING_OF);
    float delivered[2] = {0.0f, 0.0f};
    float value[2] = {0.0f, 0.0f};
    for (int side = 0; side < 2; ++side) {
        const float v = side == 0 ? inputVolts : -inputVolts;
        incrementStep(2);
        incrementStep(1);
        // The ratio converts between the CVR's own output and the voltage at the input, so
        // delivered is in input volts.
        const float d = applyCVRVoltage(v / cvrRatio) * cvrRatio;
        delivered[side] = d;
        float x = setDac(dac, d / nom);
        float searchStep = tag->searchStep * 0.01f;
        float m;
        // Coarse search until the trace is within 4.5 divisions or the step is no larger than one
        // division's worth. The measurement stands first in the condition so that it is made for
        // the final x as well; dacValueToAchieve starts from that reading.
        while (std::fabs(m = measureWithin(CAL_MEASURE_DIVS)) > 4.5f && searchStep > std::fabs(k)) {
            if (m * k > 0)
                x -= searchStep;
            else
                x += searchStep;
            searchStep *= 0.5f;
            x = std::fmax(-0.99f, std::fmin(0.99f, x));
            x = setDac(dac, x);
        }
        value[side] = dacValueToAchieve(dac, k, x, 0.0f);
    }
    // Equal settings would divide by zero; the huge substitute is sure to fail the range check.
    const float scale = value[0] == value[1] ? 3.0e33f : (delivered[0] - delivered[1]) / (value[0] - value[1]);
    // Accepts a scaling within a factor of 1.1 of the stored one: 1.818 to 2.2 for 2. Written as a
    // negation so that NaN from a failed search is rejected too and the stored constant survives.
    if (!(scale <= nom * 1.1f && scale >= nom / 1.1f)) {
        char text[112];
        std::snprintf(text, sizeof text, CAL_PH_SCALING_OF "%.20s is %6.4f Nom is %6.4f", dac->name,
                      static_cast<double>(scale), static_cast<double>(nom));
        noteCalError(text);
    } else {
        characterizeAs(tag, scale, 0);
    }
    removeLogstring();
    removeLogstring();
    setDac(dac, 0.0f);
}

// ---- Context, steps, errors ----

void VertCalTask::appendLogstring(const char* text)
{
    // Only the pointer is kept, so the text must stay valid until the matching removeLogstring.
    SYS_ASSERT(nextContextSlot_ < MAX_CALCONTEXT_FRAGMENTS);
    context_[nextContextSlot_++] = text;
}

void VertCalTask::removeLogstring()
{
    if (nextContextSlot_ > 0)
        context_[--nextContextSlot_] = nullptr;
}

void VertCalTask::catContext(CharBuf& buffer) const
{
    // Whole texts only, newest first, and never up to the last byte: a full buffer
    // would cut the clause chain in the middle.
    for (int k = nextContextSlot_ - 1; k >= 0; --k) {
        if (static_cast<int>(std::strlen(context_[k])) >= buffer.spaceRemaining())
            break;
        buffer.append(context_[k]);
    }
}

void VertCalTask::incrementStep(uint32_t n)
{
    // Zero adds one. Otherwise the step is rounded up to a multiple of 16 to the power n: 0x123
    // becomes 0x130 for n = 1 and 0x200 for n = 2, while 0x130 stays put for n = 1. From n = 8 on
    // the shift would leave 32 bits, so nothing happens.
    if (n == 0) {
        step_ += 1;
        return;
    }
    const uint32_t unit = n >= 8 ? 0 : 1u << (4 * n);
    if (unit == 0)
        return;
    step_ = (step_ + unit - 1) / unit * unit;
}

void VertCalTask::noteCalError(const char* text)
{
    const uint32_t before = vertSPCchannelErrorMask;
    vertSPCchannelErrorMask |= channelBit_;
    channelFailures_ |= channelBit_;
    // Only the error that first sets the channel's bit reaches the event log. Later ones just go
    // to the debug log until the mask is cleared.
    if (vertSPCchannelErrorMask != before) {
        errorFlag_ = 1;
        errorStep_ = step_;
        char storage[kCompressedBytes];
        CharBuf compressedMessage(kCompressedBytes, storage);
        char head[32];
        std::snprintf(head, sizeof head, CAL_PH_SPC_ERROR "%ld" CAL_PH_AT_STEP "%lx: ", static_cast<long>(index_),
                      static_cast<unsigned long>(step_));
        compressedMessage.append(head);
        // A text longer than the entry's room is cut: a scaling of 3.0e33 alone
        // prints 39 digits.
        compressedMessage.append(text, compressedMessage.spaceRemaining() - 1);
        SYS_ASSERT(!compressedMessage.isFull());
        addCalLogEntry(static_cast<uint16_t>(index_), compressedMessage.text);
        // The buffer is reused for a second entry that carries the context of the first.
        compressedMessage.initialize();
        compressedMessage.append("\t" CAL_PH_DURING);
        catContext(compressedMessage);
        SYS_ASSERT(!compressedMessage.isFull());
        addCalLogEntry(static_cast<uint16_t>(index_), compressedMessage.text);
    }
    // The context prints newest first, so the error text is pushed last to come out ahead of the
    // joining phrase. Both need free slots on the stack.
    appendLogstring(CAL_PH_DURING);
    appendLogstring(text);
    dbgMessage("Error");
    removeLogstring();
    removeLogstring();
    if (testSPCswitch(SPC_SW_BREAK_ON_ERROR))
        calBreak();
}

void VertCalTask::dbgMessage(const char* text)
{
    const char* phase = "Idle";
    if (const RaxRegister* reg = spcActivePhaseRegister())
        phase = regName(reg);
    else if (vertSPCactivePhase == SPC_PHASE_PROBECAL || vertSPCactivePhase == SPC_PHASE_PROBECAL2)
        phase = "Probecal";
    // The message is assembled with its phrases still coded and expanded only for printing, so
    // more context fits in the small buffer.
    char storage[kDebugBufferBytes];
    CharBuf buffer(kDebugBufferBytes, storage);
    buffer.append(text);
    char where[48];
    std::snprintf(where, sizeof where, CAL_PH_IN_THREAD "%s.%lx: ", phase, static_cast<unsigned long>(step_));
    buffer.append(where);
    catContext(buffer);
    char expanded[kExpandedBytes];
    calExpandPhrases(buffer.text, expanded, kExpandedBytes);
    SYS_syncLogMsg("%s\n", reinterpret_cast<_Vx_usr_arg_t>(expanded));
}

bool VertCalTask::testSPCswitch(uint32_t switchIndex) const { return SPC_testSwitchForIndex(switchIndex, index_); }

// All tasks wait on the same binary semaphore, so one give releases one task.
void VertCalTask::debugSuspend() { semTake(breakpointSem, WAIT_FOREVER); }

// ---- Single thread ----

VertSingleThread::VertSingleThread(const char* name, uint32_t index) : VertCalTask(name, index, 1) {}

// Completion is announced by the destructor, so a procedure that returns early still reports it
// once the object is deleted.
VertSingleThread::~VertSingleThread() { announceCalComplete(); }

float VertSingleThread::measureDivs()
{
    const int32_t a = calGetAtoDforChan(static_cast<int32_t>(index_));
    flushRegisters();
    if (calAcquire() != 0) {
        // The failure is stored as well as returned, so a search that starts from the stored
        // reading does not use an old one.
        setFloat(NAN);
        return NAN;
    }
    setFloat(static_cast<float>(calGetMeanFromAtoD(a)));
    return getFloat();
}

float VertSingleThread::applyCVRVoltage(float volts)
{
    const float delivered = ::setCVR(volts);
    if (testSPCswitch(SPC_SW_LOG_CVR)) {
        char text[64];
        std::snprintf(text, sizeof text, "CVR delivers %.4fV (%.4f requested)", static_cast<double>(delivered),
                      static_cast<double>(volts));
        dbgMessage(text);
    }
    return delivered;
}

void VertSingleThread::calBreak()
{
    dbgMessage("\t** CAL BREAK **\n");
    debugSuspend();
}

void VertSingleThread::setPlumbing(uint32_t mode)
{
    setTrackHoldMode(static_cast<int32_t>(mode));
    if (testSPCswitch(SPC_SW_LOG_TRACKHOLD)) {
        char text[48];
        std::snprintf(text, sizeof text, CAL_PH_TH_MODE "#%ld implemented", static_cast<long>(mode));
        dbgMessage(text);
    }
}

// Leaves the stored reading alone, unlike measureDivs, so a look from the debugger does not shift
// a search's starting error.
void VertSingleThread::dbgMeasure()
{
    const int32_t a = calGetAtoDforChan(static_cast<int32_t>(index_));
    flushRegisters();
    calAcquire();
    std::printf("Measurement (%lx) : %.4f.\n", static_cast<unsigned long>(a), calGetMeanFromAtoD(a));
}

SHELL_VAR(vertCalBreakpoint);
SHELL_VAR(vertCalAcquireTries);
