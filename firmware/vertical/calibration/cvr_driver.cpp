#include "vertical/cvr_driver.h"

#include <cmath>
#include <cstdio>

#include "diagnostics/cal_statuses.h"
#include "platform/hw/dac_normalize.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"

const float cvrRangeMagnitudes[3] = {0.1f, 1.0f, 10.0f};
const uint8_t cvrAttenRanges[4] = {3, 2, 1, 0};

namespace {

// The DAC's full scale is 1.024 times the range's nominal end; 1 / 1.024 is exact
// in binary, so a request at a range's end writes exactly 0.9765625.
constexpr double kHeadroom = 1.024;
constexpr float kInverseHeadroom = 0.9765625f;
constexpr float kMaxVolts = 10.0f;

float setting = 0.0f;
float output = 0.0f;
float previousMagnitude = 0.0f;

}  // namespace

namespace {

// Volts at the DAC's full scale on a range (computed in double so that the
// delivered volts print as requested).
double fullScaleOf(int32_t range)
{
    return range == CVR_RANGE_GND ? 0.0 : static_cast<double>(cvrFullscaleRanges[range]) * kHeadroom;
}

}  // namespace

float selectCVRRange(int32_t range)
{
    SYS_ASSERT(range >= 0 && range <= CVR_RANGE_GND);
    raxWrite(gtlRegister(GTL_NCVR), 0, 0, cvrAttenRanges[range], nullptr);
    setting = CVR_SETTING_CHANGING;
    return static_cast<float>(fullScaleOf(range));
}

float setCVR(float volts)
{
    if (std::isnan(volts)) {
        // A NaN fits no range; the safe output is none at all.
        SYS_logMsg("setCVR: request is not a number, delivering 0 V instead.\n");
        volts = 0.0f;
    }
    const float sign = volts >= 0.0f ? 1.0f : -1.0f;
    const float a = std::fmin(std::fabs(volts), kMaxVolts);
    int32_t range = CVR_RANGE_GND;
    float x = 0.0f;
    if (a != 0.0f) {
        range = 0;
        while (range < 2 && a > cvrRangeMagnitudes[range])
            ++range;
        x = (a / cvrRangeMagnitudes[range]) * kInverseHeadroom;
    }
    float achieved = 0.0f;
    if (x < previousMagnitude) {
        // Shrinking: lower the DAC before a range switch can amplify it.
        achieved = raxSetDac(dacRegister(DAC_CVR), 0, x * sign, nullptr);
        selectCVRRange(range);
    } else {
        selectCVRRange(range);
        achieved = raxSetDac(dacRegister(DAC_CVR), 0, x * sign, nullptr);
    }
    previousMagnitude = x;
    output = static_cast<float>(achieved * fullScaleOf(range));
    setting = a * sign;
    return output;
}

float getCVRsetting() { return setting; }
float getCVRoutput() { return output; }
float cvrSign() { return setting < 0.0f ? -1.0f : 1.0f; }

void selectProbeCompDeferred(int32_t on, RaxDeferredList* list)
{
    raxWrite(gtlRegister(GTL_ProbeComp), 0, 0, on ? 0 : 1, list);
}

void selectProbeComp(int32_t on) { selectProbeCompDeferred(on, nullptr); }

void dbgSetCVR(const char* text)
{
    float volts = 0.0f;
    if (text != nullptr && std::sscanf(text, "%f", &volts) == 1)
        std::printf("Delivered %f volts.\n", static_cast<double>(setCVR(volts)));
    else
        std::printf("I couldn't parse that string.\n");
    std::fflush(stdout);
}

void cvrResetState()
{
    setting = output = previousMagnitude = 0.0f;
}

SHELL_FUNC(dbgSetCVR);
SHELL_FUNC(setCVR);
SHELL_FUNC(getCVRsetting);
SHELL_FUNC(getCVRoutput);
SHELL_FUNC(selectProbeComp);
