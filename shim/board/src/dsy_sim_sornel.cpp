// Intensity accumulation (Sornel) of the simulated display controller: the map
// table port (SORNELMapTblIndx/Data: 30 halves, upper half of each break point
// first, the index steps per write), the weight table port (SORNELWtTblIndx/Data:
// 256 5-bit weights, written while SORNELWtTblUPAcc is ENABLE, the index steps),
// and the pass the trace engine would run: every hit adds its slew's weight to its
// pixel's 19-bit count; the end of the pass turns each hit pixel's count into one
// of sixteen steps (the number of break points the count reaches), writes colour
// set x 16 + step into the update plane, loads the minimum and maximum count of
// the hit pixels into SORNELMin/MaxValueUpr/Lwr and raises the Sornel source.
#include <algorithm>
#include <mutex>

#include "dsy_sim.h"
#include "dsy_sim_internal.h"

namespace dsysim {

void sornelPowerOn(Controller& c)
{
    std::fill(std::begin(c.sornelMap), std::end(c.sornelMap), 0);
    std::fill(std::begin(c.sornelWeights), std::end(c.sornelWeights), 0);
    c.sornelCounts.assign(static_cast<size_t>(kWfmColumns) * kWfmRows, 0);
    c.sornelHits.clear();
}

void sornelMapWrite(Controller& c, UINT16 value)
{
    UINT16& index = c.regs[kSornelMapIndex];
    const int at = index & 0x1F;
    if (at < kSornelMapHalves)
        c.sornelMap[at] = value;
    index = static_cast<UINT16>((index & ~0x1Fu) | ((at + 1) & 0x1F));
    c.regs[kSornelMapData] = value;
}

void sornelWeightWrite(Controller& c, UINT16 value)
{
    UINT16& index = c.regs[kSornelWeightIndex];
    c.regs[kSornelWeightData] = value & 0x1F;
    if (!(index & 0x100))   // SORNELWtTblUPAcc: processor access to the weight table
        return;
    const int at = index & 0xFF;
    c.sornelWeights[at] = static_cast<UINT8>(value & 0x1F);
    index = static_cast<UINT16>((index & ~0xFFu) | ((at + 1) & 0xFF));
}

namespace {

UINT32 breakPoint(const Controller& c, int k)
{
    return (static_cast<UINT32>(c.sornelMap[2 * k]) << 16 | c.sornelMap[2 * k + 1]) & kSornelCountMax;
}

}  // namespace

SornelSteps::SornelSteps(const Controller& c)
{
    for (int k = 0; k < kSornelMapHalves / 2; ++k)
        points[k] = breakPoint(c, k);
    std::sort(std::begin(points), std::end(points));
}

int sornelStep(const Controller& c, UINT32 count) { return SornelSteps(c).of(count); }


void sornelLoadCounts(Controller& c, UINT32 lowest, UINT32 highest)
{
    c.regs[kSornelMinUpper] = static_cast<UINT16>(lowest >> 16);
    c.regs[kSornelMinLower] = static_cast<UINT16>(lowest);
    c.regs[kSornelMaxUpper] = static_cast<UINT16>(highest >> 16);
    c.regs[kSornelMaxLower] = static_cast<UINT16>(highest);
}

namespace {

template <typename F>
auto underLock(F f)
{
    dsySimInstall();
    Controller& c = controller();
    std::lock_guard<std::mutex> hold(c.m);
    return f(c);
}

}  // namespace

}  // namespace dsysim

using dsysim::Controller;

void dsySimSornelHit(int column, int row, int slew)
{
    dsysim::underLock([=](Controller& c) {
        if (column < 0 || row < 0 || column >= dsysim::kWfmColumns || row >= dsysim::kWfmRows)
            return;
        dsysim::sornelAdd(c, static_cast<size_t>(row) * dsysim::kWfmColumns + column, slew);
    });
}

UINT32 dsySimSornelCount(int column, int row)
{
    return dsysim::underLock([=](Controller& c) -> UINT32 {
        if (column < 0 || row < 0 || column >= dsysim::kWfmColumns || row >= dsysim::kWfmRows)
            return 0;
        return c.sornelCounts[static_cast<size_t>(row) * dsysim::kWfmColumns + column];
    });
}

int dsySimSornelStep(UINT32 count)
{
    return dsysim::underLock([=](Controller& c) { return dsysim::sornelStep(c, count); });
}

UINT32 dsySimSornelMapEntry(int k)
{
    return dsysim::underLock([=](Controller& c) -> UINT32 {
        return k >= 0 && k < dsysim::kSornelMapHalves / 2 ? dsysim::breakPoint(c, k) : 0;
    });
}

UINT8 dsySimSornelWeight(int slew)
{
    return dsysim::underLock([=](Controller& c) { return c.sornelWeights[slew & 0xFF]; });
}

void dsySimSornelEndPass(int colourSet)
{
    dsysim::underLock([=](Controller& c) {
        dsysim::Plane& update = c.planes[c.displayed == DSY_SIM_WFM0 ? DSY_SIM_WFM1 : DSY_SIM_WFM0];
        dsysim::sornelEndPass(c, [&](int column, int row, int step) {
            update.set(column, row, static_cast<UINT8>((colourSet & 0xF) << 4 | step));
        });
        dsysim::raise(c, DSY_SIM_SORNEL_DONE);
        c.wake.notify_all();
    });
    dsysim::lineChanged();
}
