/*
 * Writes and reads controller registers for simple checks, and draws test lines and traces. Lines
 * go out pixel by pixel: each point opens its own one-pixel access window in DSYPI_T1 before its
 * value is written. The two trace calls start a copy or a clear first and then pass the samples to
 * dsyTracePut, whose result they return.
 */
#include "display/driver/dsy_diag.h"

#include "display/driver/dsy_access.h"
#include "display/driver/dsy_hw.h"
#include "display/driver/dsy_plane_ops.h"
#include "display/driver/dsy_trace_engine.h"
#include "shellSym.h"

namespace {

constexpr int16_t kLineOffset = 24;

void plot(int16_t x, int16_t y, uint8_t value)
{
    const DsyArea pixel = {{x + kLineOffset, y + kLineOffset}, {x + kLineOffset + 1, y + kLineOffset + 1}, DSYPI_T1};
    dsyPASetCustomAccess(&pixel, DSY_SCAN_NORMAL);
    dsyRegWrite(DSY_PXATxDir, 1);
    dsyRegWrite(DSY_PXAData, value);
}

int16_t sign(int16_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
int16_t absolute(int16_t v) { return v < 0 ? static_cast<int16_t>(-v) : v; }

}  // namespace

int32_t dsyDITest()
{
    for (uint32_t pattern : {0xA55Au, 0x5AA5u}) {
        dsyRegWrite(DSY_DGEcho, pattern);
        // The two patterns are complements, so each of the 16 compared bits is tested both as 0
        // and as 1.
        if ((dsyRegRead(DSY_DGEcho) & 0xFFFF) != pattern)
            return 1;
    }
    return 0;
}

uint16_t dsyDIMaskId() { return static_cast<uint16_t>(dsyRegRead(DSY_DGMask)); }
int32_t dsyDIProbeColor() { return 1; }
int32_t dsyDIProbeType() { return 2; }
void dsyWRCpySel(uint16_t value) { dsyRegWrite(DSY_DSCpySel, value); }
void dsyCWDrawLine() {}

// The copy or clear holds semWfm until its completion interrupt, so the trace is
// drawn over the finished plane.
int dsyCWAppend(const int16_t* samples)
{
    dsyDisStartCopy(DSYCP_ST_COPY, DSYCP_NONE);
    return dsyTracePut(samples);
}

int dsyCWReplace(const int16_t* samples)
{
    dsyDisStartClear(DSYCP_ST_CLEAR, DSYCL_UPDATE);
    return dsyTracePut(samples);
}

// Steps along the longer axis and moves the other one whenever the error falls below 0. From (0,
// 0) to (4, 1) the error starts at 2 and goes 1, 0, -1, so y moves at the third step: (1, 0), (2,
// 0), (3, 1), (4, 1).
void draw_line_noClip(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t drawFirst, uint8_t value)
{
    const int16_t dx = static_cast<int16_t>(x1 - x0), dy = static_cast<int16_t>(y1 - y0);
    const int16_t sx = sign(dx), sy = sign(dy);
    const int16_t ax = absolute(dx), ay = absolute(dy);
    int16_t x = x0, y = y0;
    // Equal end points give no steps, so with drawFirst 0 such a line draws nothing.
    if (drawFirst)
        plot(x, y, value);
    const bool xMajor = ax >= ay;
    const int16_t major = xMajor ? ax : ay, minor = xMajor ? ay : ax;
    int16_t error = static_cast<int16_t>(major / 2);
    for (int16_t step = 0; step < major; ++step) {
        if (xMajor)
            x = static_cast<int16_t>(x + sx);
        else
            y = static_cast<int16_t>(y + sy);
        error = static_cast<int16_t>(error - minor);
        if (error < 0) {
            if (xMajor)
                y = static_cast<int16_t>(y + sy);
            else
                x = static_cast<int16_t>(x + sx);
            error = static_cast<int16_t>(error + major);
        }
        plot(x, y, value);
    }
}

SHELL_FUNC(dsyDITest);
SHELL_FUNC(dsyDIMaskId);
SHELL_FUNC(draw_line_noClip);
SHELL_FUNC(dsyCWAppend);
SHELL_FUNC(dsyCWReplace);
