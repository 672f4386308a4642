#include "digitizer/zvh_state.h"

#include <cstdio>

#include "digitizer/acq_strobes.h"
#include "digitizer/dsp_port.h"
#include "digitizer/gtl_comp.h"
#include "digitizer/raster_ops.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/log/sys_assert.h"
#include "shellSym.h"

namespace {

constexpr uint32_t kYt = 0x000E0004;
constexpr uint32_t kOff = 0x00264004;
constexpr uint32_t kOn = 0x00268004;
constexpr uint32_t kSample = 0x000AC004;
constexpr uint32_t kPeakDetect = 0x000A8004;
constexpr uint32_t kVectors = 0x000D8004;

constexpr int kTimeDivs = 37;

// Picoseconds by time/div index; 18 and above are 0.
constexpr int32_t zvhSkewTable[kTimeDivs] = {-9996,  -9998,  -10000, -10001, -9993,  -10000,
                                             -10050, -10080, -10300, -11200, -11600, -14500,
                                             -16500, 53000,  172000, 392800, 412800, 400000};
constexpr int32_t zvhSkewTablePkDet[kTimeDivs] = {-9996,  -9998,  -10000, -10001, -9993,  -10000,
                                                  -10050, -10080, -10300, -11200, -11000, 68800,
                                                  69600,  52800,  192800, 392800, 412800, 400000};

int32_t setups = 0;

}  // namespace

ZvhState zvhState = {1, 1, 0, static_cast<int32_t>(kYt), static_cast<int32_t>(kOff), 18, 0, 1, 0,
                     static_cast<int32_t>(kOff), 1, 80000, 0, 0, 1, {0, 0, 0, 0}, 6336, 5000, 0};

int32_t autoBright = 1;
float brightness = 60.0f;
float standingGamma = 60.0f;
int32_t offsetAdjustInPs = 0;
int32_t zvhSkewDebug = 0;
int32_t zvhTimeDivDebug = 0;

double zvhSkew(int32_t timePerDiv, uint32_t acqMode)
{
    if (zvhSkewDebug)
        std::printf("timePerDiv = %ld  acqMode = %ld\n", static_cast<long>(timePerDiv), static_cast<long>(acqMode));
    SYS_ASSERT(timePerDiv >= 0 && timePerDiv < kTimeDivs);
    const int32_t ps = acqMode == kPeakDetect ? zvhSkewTablePkDet[timePerDiv] : zvhSkewTable[timePerDiv];
    return (ps - 400 + offsetAdjustInPs) * 1e-12;
}

void zvhTimePerDivAndAcqMode(int32_t timePerDiv, uint32_t acqMode, int32_t chansOn, int32_t queueLength,
                             int32_t offset)
{
    zvhState.timePerDiv = timePerDiv;
    zvhState.chansOn = chansOn > 0 ? chansOn : 1;
    zvhState.queueLength = queueLength;
    zvhState.offset = offset;
    if (zvhTimeDivDebug)
        std::printf("queueLength = %ld  offset = %ld  tpd = %ld\n", static_cast<long>(queueLength),
                    static_cast<long>(offset), static_cast<long>(timePerDiv));
    zvhState.acqMode = timePerDiv > 9 && acqMode != kSample ? 1 : 0;
}

int32_t zvhSetTimeInterpolator(int32_t interpolator)
{
    zvhState.timebaseMode = interpolator == 1 ? 2 : 1;
    return interpolator;
}

uint32_t zvhSetAutoBright(uint32_t onOff)
{
    autoBright = onOff == kOn ? 1 : 0;
    return onOff;
}

float zvhSetBrightness(int32_t, float percent)
{
    brightness = percent;
    standingGamma = percent;
    return percent;
}

uint32_t zvhSetStyle(uint32_t style)
{
    zvhState.style = style != kVectors ? 1 : 0;
    return style;
}

uint32_t zvhSetPersistMode(uint32_t persist)
{
    zvhState.persistMode = static_cast<int32_t>(persist);
    return persist;
}

uint32_t zvhSetFormat(uint32_t format)
{
    zvhState.dsyMode = static_cast<int32_t>(format);
    return format;
}

// The raster hardware set-up is not built here: the format is kept and counted.
void setupZvh(uint32_t format)
{
    zvhSetFormat(format);
    ++setups;
}

int32_t zvhSetupCount() { return setups; }

void unVrsk()
{
    rastKill(15);
    freezeAcq();
    gtlIIcompOff();
    dspInit(15);
    raxWrite(demuxRegister(DEMUX_INT_REG), 0, 0, 0, nullptr);
    raxWrite(demuxRegister(DEMUX_RASTMODE), 0, 0, 0, nullptr);
    raxWrite(demuxRegister(DEMUX_XYNIBBER), 0, 0, 0, nullptr);
    raxWrite(demuxRegister(DEMUX_DMAMODE), 0, 0, 0x1001, nullptr);
    raxWrite(gtlRegister(GTL_DRAVOCREG), 0, 0, 32, nullptr);
    zvhWait();
    raxWrite(gtlRegister(GTL_DRAVOCREG), 0, 0, 0, nullptr);
    setupDigSupervisor();
}

SHELL_FUNC(zvhSkew);
SHELL_FUNC(zvhTimePerDivAndAcqMode);
SHELL_FUNC(zvhSetTimeInterpolator);
SHELL_FUNC(zvhSetAutoBright);
SHELL_FUNC(zvhSetBrightness);
SHELL_FUNC(zvhSetStyle);
SHELL_FUNC(zvhSetPersistMode);
SHELL_FUNC(zvhSetFormat);
SHELL_FUNC(setupZvh);
SHELL_FUNC(unVrsk);
SHELL_VAR(autoBright);
SHELL_VAR(brightness);
SHELL_VAR(standingGamma);
SHELL_VAR(offsetAdjustInPs);
SHELL_VAR(zvhSkewDebug);
SHELL_VAR(zvhTimeDivDebug);
