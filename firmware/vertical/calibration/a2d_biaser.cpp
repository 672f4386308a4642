/*
 * Trims the gain and offset DACs of one digitizer, rank by rank, on a worker thread. spcAdcBiasCal
 * hands makeA2DBiaser to the thread server; calibrate() then alternates an offset trim at 0 V with
 * a gain measurement until the gain code settles, and stores both codes for that rank. The
 * channel's BalanceDac is loaded from vertNormInvertBal first, so that table has to be filled
 * beforehand.
 */
#include "vertical/a2d_biaser.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "acquisition/cal_acquire.h"
#include "diagnostics/cal_statuses.h"
#include "diagnostics/vert_cal_tables.h"
#include "platform/hw/dac_normalize.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/rax_access.h"
#include "platform/sys_log.h"
#include "vertical/cal_dac.h"
#include "vertical/vert_gain.h"
#include "vertical/vert_rtl_hookups.h"
#include "vertical/vert_signal_path.h"

const DACHANDLE A2DGain = {"A/D Gain DAC", &DACRegisters[DAC_DigReference], 0, nullptr, nullptr, nullptr};
const DACHANDLE A2DOffset = {"A/D Offset DAC", &DACRegisters[DAC_DigOffset], 0, nullptr, nullptr, nullptr};

namespace {

constexpr int kDigitizers = 8;
constexpr uint32_t kVertSliverBiasLog = 1u << 2;

// Index of the lowest set bit: 0x04 gives 2. The bound of 31 ends the search on an empty mask,
// which therefore gives 31 too.
int32_t digitizerNumber(uint32_t mask)
{
    int32_t d = 0;
    while (d < 31 && !(mask & 1u << d))
        ++d;
    return d;
}

}  // namespace

A2DBiaser::A2DBiaser(uint32_t digitizer) : VertMultiThread("Digitizer %ld Cal", digitizer, 1u << digitizer) {}

A2DBiaser::~A2DBiaser() = default;

void A2DBiaser::setPlumbing(uint32_t rank)
{
    // The base class runs first, so the channelBit_ assigned below, for the channel this digitizer
    // maps to, is the one that stays.
    VertMultiThread::setPlumbing(rank);
    channelBit_ = 1u << calGetChanforAtoD(static_cast<int32_t>(digitizer()));
}

void A2DBiaser::calibrate()
{
    const int32_t d = digitizerNumber(digitizer());
    setPlumbing(0);
    const int channel = calGetChanforAtoD(static_cast<int32_t>(digitizer()));
    float v = initPathForSPC(channel, deferlist());

    raxWrite(regOfDac(&BalanceDac), 0, channel, vertNormInvertBal[channel], deferlist());
    const float g0 = raxNormalizeDacSetting(A2DGain.reg, A2D_BIAS_START_CODE);
    v /= driveVarigainToLimit(channel, 1, deferlist());

    char rankLabel[32] = "";
    char stepLabel[32] = "";
    // Both buffers are pushed empty and rewritten in place by snprintf below, so they have to live
    // until the two removeLogstring calls at the end.
    appendLogstring(rankLabel);
    appendLogstring(stepLabel);

    for (int r = A2D_BIAS_RANKS - 1; r >= 0; --r) {
        incrementStep(2);
        setPlumbing(static_cast<uint32_t>(r));
        std::snprintf(rankLabel, sizeof rankLabel, "Rank %d ", r);
        float g = g0;
        float o = getDac(&A2DOffset);
        // Keeps the first pass from counting as converged: a code of 0 or more differs from -100
        // by far more than 5.
        int32_t previous = -100;
        int32_t code = 0;
        float k = 0.8f;
        bool converged = false;
        for (int pass = 0; pass < A2D_BIAS_MAX_PASSES; ++pass) {
            std::snprintf(stepLabel, sizeof stepLabel, "offset pass %d ", pass + 1);
            incrementStep(1);
            setDac(&A2DGain, g);
            applyCVRVoltage(0.0f);
            measureWithin(CAL_ONSCREEN_DIVS);
            code = raxQuantizeDacValue(A2DGain.reg, g);
            if (std::abs(previous - code) <= A2D_BIAS_CONVERGED_CODES) {
                converged = true;
                break;
            }
            previous = code;
            const float t = (g + 2.0f) / 3.0f;
            if (!std::isnan(o))
                o = dacValueToAchieve(&A2DOffset, t, o, 0.0f);
            incrementStep(1);
            std::snprintf(stepLabel, sizeof stepLabel, "gain pass %d ", pass + 1);
            const float m = measureVoltsPerDiv(v * k);
            // With m equal to v the gain stays put; a reading 10% high at g = 0 gives 2 / 1.1 - 2
            // = -0.18.
            g = (v / m) * (g + 2.0f) - 2.0f;
            // Moves the measuring level towards the full v: 0.8, 0.96, 0.9984.
            k = k * (2.0f - k);
        }
        // A rank that fails leaves its two table entries as they were, and the remaining ranks
        // still run.
        if (!converged) {
            char text[80];
            std::snprintf(text, sizeof text, "A/D bias not converged: gain %.4f offset %.4f", static_cast<double>(g),
                          static_cast<double>(o));
            noteCalError(text);
            continue;
        }
        cc_statFlagUpdate(&a2dBalances[r][d]);
        a2dBalances[r][d] = static_cast<uint16_t>(raxRead(A2DOffset.reg, 0, d));
        cc_statFlagUpdate(&a2dGains[r][d]);
        a2dGains[r][d] = static_cast<uint16_t>(code);
    }
    applyCVRVoltage(0.0f);
    removeLogstring();
    removeLogstring();
}

VertMultiThread* makeA2DBiaser(uint32_t digitizer) { return new A2DBiaser(digitizer); }

uint32_t spcAdcBiasCal(int32_t part)
{
    const uint32_t result = VertCalTask::threadServer->doCalProcedureOnThreads(&makeA2DBiaser, kDigitizers);
    if (VertSliverDebug & kVertSliverBiasLog)
        SYS_logMsg("A/D Bias cal Part %d results: 0x%lx.\n", static_cast<_Vx_usr_arg_t>(part),
                   static_cast<_Vx_usr_arg_t>(result));
    return result;
}
