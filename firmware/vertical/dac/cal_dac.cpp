/*
 * Converts a requested value to a DAC code in two layers: dacAchieveValue divides it by the
 * channel's scaling, then calSetDac clamps the fraction, quantises it and writes the register. The
 * quantised fraction comes back through the same scaling, so a caller learns what the DAC really
 * gives and can correct the rest elsewhere. driveDualOffset depends on this, letting the fine DAC
 * take up what the coarse one missed. The codes of part handles and the overrange mask persist
 * between calls.
 */
#include "vertical/cal_dac.h"

#include <cmath>
#include <cstdio>

#include "diagnostics/event_logger.h"
#include "diagnostics/vert_cal_tables.h"
#include "platform/hw/dac_normalize.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/rax_access.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "vertical/cal_const_desc.h"
#include "vertical/vert_stage.h"

namespace {

const float NominalCoarseDacScaling[1] = {1.58f};
const float NominalFineDacScaling[1] = {0.086f};
const float NominalBalanceDacScaling[1] = {0.107f};

// The four channels share one nominal row, so a write through these pointers would hit a const
// array and affect all of them; the cast only fits the row pointer type.
#define SAME_ROWS(t) {const_cast<float*>(t), const_cast<float*>(t), const_cast<float*>(t), const_cast<float*>(t)}
#define CHANNEL_ROWS(t) {t[0], t[1], t[2], t[3]}

float* const nominalCoarseRows[] = SAME_ROWS(NominalCoarseDacScaling);
float* const nominalFineRows[] = SAME_ROWS(NominalFineDacScaling);
float* const nominalBalanceRows[] = SAME_ROWS(NominalBalanceDacScaling);
float* const coarseRows[] = CHANNEL_ROWS(dacCoarseScaling);
float* const fineRows[] = CHANNEL_ROWS(dacFineScaling);
float* const balanceRows[] = CHANNEL_ROWS(dacBalScaling);

// Channels whose offset pair has overranged; never cleared, so the event log hears
// of each channel once.
uint32_t overrangeReported = 0;
// The log task prints after the caller has moved on: one stable text per channel.
char overrangeText[CHANNELMAX][64];

// The compensation's "log hardware settings" switch of the channel. It tests the
// calibration step running, and no step runs before the compensation tasks exist.
bool logsDacSettings(int) { return false; }

}  // namespace

const CCTAG CoarseDacScaling = {"Coarse DAC Scaling", nominalCoarseRows, coarseRows, 10.0f, 1, CCTAG_GAIN};
const CCTAG FineDacScaling = {"Fine DAC Scaling", nominalFineRows, fineRows, 10.0f, 1, CCTAG_GAIN};
const CCTAG BalanceDacScaling = {"Balance DAC Scaling", nominalBalanceRows, balanceRows, 10.0f, 1, CCTAG_GAIN};

const DACHANDLE CoarseDac = {"Coarse DAC", &DACRegisters[DAC_CoarseOffset], 0, &CoarseDacScaling, nullptr,
                             nullptr};
const DACHANDLE FineDac = {"Fine DAC", &DACRegisters[DAC_FineOffset], 0, &FineDacScaling, nullptr, nullptr};
const DACHANDLE BalanceDac = {"Balance DAC", &DACRegisters[DAC_Balance], 0, &BalanceDacScaling, nullptr,
                              nullptr};
// This handle and the next carry no scaling, so they are driven by fraction through calSetDac;
// dacAchieveValue needs a scaling to divide by.
const DACHANDLE VarigainDac = {"Varigain DAC", &DACRegisters[DAC_Varigain], 0, nullptr, nullptr, nullptr};
const DACHANDLE ProbeOffsetDac = {"Probe Offset", &DACRegisters[DAC_ProbeOffset], 0, nullptr, nullptr, nullptr};

bool isVirtual(const DACHANDLE* handle) { return handle->parent != nullptr; }

const CCTAG* cctagOfDac(const DACHANDLE* handle)
{
    if (isVirtual(handle))
        handle = handle->parent;
    // Parts nest one level deep: the parent must be a simple handle, because regOfDac and
    // calSetDac also climb just once.
    SYS_ASSERT(!(isVirtual(handle)));
    return handle->scaling;
}

const RaxRegister* regOfDac(const DACHANDLE* handle)
{
    return isVirtual(handle) ? handle->parent->reg : handle->reg;
}

float dacScalingOf(const DACHANDLE* handle, int channel, int useNominal)
{
    const CCTAG* tag = cctagOfDac(handle);
    float s = useNominal ? getNominal(tag, channel, 0) : getActual(tag, channel, 0);
    // A part's full scale is its share of the parent's. A parent of 2 V and a part scale of 0.25
    // give 0.5 V, so 0.1 V becomes the fraction 0.2, which calSetDac turns into 0.05 of the
    // register's range.
    if (isVirtual(handle))
        s *= handle->parent->parts->partScales[handle->part];
    return s;
}

float calSetDac(const DACHANDLE* handle, int channel, RaxDeferredList* deferList, const char* prefix,
                float fraction)
{
    // Must come before the clamp: fmin and fmax drop a NaN operand, so a NaN would otherwise come
    // out as the positive limit.
    if (std::isnan(fraction))
        fraction = 0.0f;
    fraction = std::fmax(-CAL_DAC_LIMIT, std::fmin(CAL_DAC_LIMIT, fraction));

    const DACHANDLE* named = handle;
    const RaxRegister* reg = regOfDac(handle);
    int32_t code;
    float achieved;
    if (isVirtual(handle)) {
        named = handle->parent;
        const DacParts* parts = named->parts;
        const float s = parts->partScales[handle->part];
        const int32_t partCode = raxQuantizeDacValue(reg, fraction * s);
        int32_t* codes = parts->partCodes + static_cast<size_t>(channel) * parts->partCount;
        codes[handle->part] = partCode;
        // Dividing by the part scale puts the result back into the caller's fraction, so a part
        // scale must not be zero.
        achieved = raxNormalizeDacSetting(reg, partCode) / s;
        // The register takes the sum of the channel's part codes: if another part last stored 100
        // and this one yields 40, the code is 140.
        code = 0;
        for (uint32_t k = 0; k < parts->partCount; ++k)
            code += codes[k];
    } else {
        code = raxQuantizeDacValue(reg, fraction);
        achieved = raxNormalizeDacSetting(reg, code);
    }

    if (writesHardware(deferList)) {
        if (logsDacSettings(channel)) {
            char text[96];
            std::snprintf(text, sizeof text, "%.30s #%ld setting to %6.4f of full-scale.\n", named->name,
                          static_cast<long>(channel + 1), static_cast<double>(achieved));
            SYS_syncLogMsg("%s%s", reinterpret_cast<_Vx_usr_arg_t>(prefix), reinterpret_cast<_Vx_usr_arg_t>(text));
        }
        raxWrite(reg, 0, channel, code, deferList);
    }
    return achieved;
}

float dacAchieveValue(const DACHANDLE* handle, int channel, int useNominal, RaxDeferredList* deferList,
                      float value)
{
    const float s = dacScalingOf(handle, channel, useNominal);
    char prefix[48] = "";
    if (logsDacSettings(channel) && writesHardware(deferList))
        std::snprintf(prefix, sizeof prefix, "To deliver %6.4f, ", static_cast<double>(value));
    return s * calSetDac(handle, channel, deferList, prefix, value / s);
}

float driveDualOffset(int channel, const DACHANDLE* coarse, const DACHANDLE* fine, RaxDeferredList* deferList,
                      float v)
{
    const float cs = dacScalingOf(coarse, channel, 0);
    const float fs = dacScalingOf(fine, channel, 0);
    const float current = raxGetDac(regOfDac(coarse), channel) * cs;

    float fineTarget;
    // The fine DAC can hold v alone, so the coarse one is parked at zero. With scalings of 1.58
    // and 0.086, a v of 0.05 needs 0.051 and fits. The 2% margin keeps the target clear of the
    // clamp in calSetDac.
    if (fs > 1.02f * std::fabs(v)) {
        if (current != 0.0f)
            calSetDac(coarse, channel, deferList, "", 0.0f);
        fineTarget = v;
    } else {
        // Leaves the coarse DAC alone if the fine one can bridge the gap: coarse at 0.45 and v at
        // 0.5 leave 0.05.
        fineTarget = v - current;
    }
    // Otherwise the coarse DAC moves to v and the fine one gets the residue. For a v of 2.0 the
    // coarse DAC stops near 1.578, and the remaining 0.42 exceeds 0.086, which counts as
    // overranged.
    if (fs < 1.02f * std::fabs(fineTarget))
        fineTarget = v - dacAchieveValue(coarse, channel, 0, deferList, v);
    if (fs < std::fabs(fineTarget)) {
        char* text = overrangeText[channel & (CHANNELMAX - 1)];
        std::snprintf(text, sizeof overrangeText[0], "driveDualOffset: %.20s #%ld overranged.", fine->name,
                      static_cast<long>(channel + 1));
        SYS_logMsg("%s\n", reinterpret_cast<_Vx_usr_arg_t>(text));
        const uint32_t bit = 1u << channel;
        if ((overrangeReported & bit) == 0) {
            overrangeReported |= bit;
            addEventToLogAtIndex(text, 0);
        }
    }
    // After an overrange this still writes: the clamp holds the fine DAC at its limit.
    return dacAchieveValue(fine, channel, 0, deferList, fineTarget);
}
