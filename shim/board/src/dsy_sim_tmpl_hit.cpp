// Template-hit detection of the simulated display controller (dsy_sim.h). A trace
// drawn into a template-check destination (TRWfmSel TCHK0, TCHK1, TCHKS01) draws
// nothing; each of its pixels is tested against the template planes instead. A
// template pixel is set when its template's bit is (0x40 in template 0, 0x80 in
// template 1, as the plane dumps read them); DSTmpl<n>Sense INTRTMPL makes a trace
// pixel on a set template pixel a hit, INTRNOTTMPL one on a clear pixel.
//
// Each pass (trace start) arms both detectors. The first hit of a template in the
// pass latches DSTmpl<n>LimitRow (the plane row), its limit column and the fail bit
// of the trace's channel (identifier 0-3 of TRTraceID = channels 1-4), and raises
// source 0x01 (template 0) or 0x02 (template 1); later hits of the pass only add
// their channel's fail bit. The latched words stay until the next first hit.
#include "dsy_sim.h"
#include "dsy_sim_internal.h"
#include "shellSym.h"

namespace dsysim {

namespace {

constexpr int kSense = 0x36;
constexpr int kLimitRow[2] = {0x37, 0x39};
constexpr int kLimitCol[2] = {0x38, 0x3A};
constexpr int kTemplatePlane[2] = {DSY_SIM_TMPL0, DSY_SIM_TMPL1};
constexpr UINT8 kTemplateBit[2] = {0x40, 0x80};
constexpr UINT8 kHitSource[2] = {DSY_SIM_TMPL0_HIT, DSY_SIM_TMPL1_HIT};
constexpr int kTraceMode = 0x60;
constexpr int kFailShift = 9;
constexpr UINT16 kRowMask = 0x1FF;

}  // namespace

void templateHitPowerOn(Controller& c)
{
    c.templateHits = TemplateHits{};
    for (int t = 0; t < 2; ++t)
        c.regs[kLimitRow[t]] = c.regs[kLimitCol[t]] = 0;
}

void templateArm(Controller& c)
{
    c.templateHits = TemplateHits{};
}

bool templateTest(Controller& c, int templates, int column, int row, int channel)
{
    bool raised = false;
    for (int t = 0; t < 2; ++t) {
        if (!(templates & (1 << t)) || !c.planes[kTemplatePlane[t]].inside(column, row))
            continue;
        const bool set = (c.planes[kTemplatePlane[t]].get(column, row) & kTemplateBit[t]) != 0;
        const bool outsideSense = c.field(kSense, t, 1) == 1;
        if (set == outsideSense)
            continue;
        const UINT16 fail = channel >= 0 && channel < 4 ? static_cast<UINT16>(1u << (kFailShift + channel)) : 0;
        if (!c.templateHits.reported[t]) {
            c.templateHits.reported[t] = true;
            c.regs[kLimitRow[t]] = static_cast<UINT16>((row & kRowMask) | fail);
            c.regs[kLimitCol[t]] = static_cast<UINT16>(column & kRowMask);
            raise(c, kHitSource[t]);
            raised = true;
        } else {
            c.regs[kLimitRow[t]] |= fail;
        }
    }
    return raised;
}

int traceTemplateChecks(const Controller& c)
{
    switch (c.field(kTraceMode, 5, 4)) {
    case 10: return 1;   // TCHK0
    case 11: return 2;   // TCHK1
    case 12: return 3;   // TCHKS01
    default: return 0;
    }
}

}  // namespace dsysim

// The shell's look at one pixel of a plane (DsySimPlane), for tests on the booted
// board; -1 outside the plane.
extern "C" int dsySimPixelAt(int plane, int column, int row)
{
    if (plane < 0 || plane >= DSY_SIM_PLANES || column < 0 || row < 0 || column >= dsySimPlaneWidth(plane) ||
        row >= dsySimPlaneHeight(plane))
        return -1;
    return dsySimPixel(plane, column, row);
}

SHELL_FUNC(dsySimPixelAt);
