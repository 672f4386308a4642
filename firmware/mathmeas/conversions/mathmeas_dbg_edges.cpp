// A service entry for the shell: the edge finder on the current record of a
// waveform slot, read through a grant of the slot manager like an executor's.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/conversions/mathmeas_dbg_slot.h"
#include "shellSym.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_slot_id.h"

namespace {

void findOn(WfmFacade* w, int slot, double level, double hysteresis, char slope, double start, double end,
            Qual& qual)
{
    Conversions_Strategy* s = MathMeas_Select_Conversion_Strategy(w, 0, 0);
    if (s == nullptr) {
        std::printf("mathmeasDbgFindEdge: slot %d holds no vector record\n", slot);
        return;
    }
    const int32_t n = s->getRecordLength();
    if (n <= 0) {
        std::printf("mathmeasDbgFindEdge: slot %d holds no samples\n", slot);
        delete s;
        return;
    }
    // The window stays on the record: the search itself reads what it is given.
    auto onRecord = [n](double x) { return x < 0 ? 0.0 : (x > n - 1 ? n - 1.0 : x); };
    start = onRecord(start);
    end = onRecord(end);
    const auto first = static_cast<int32_t>(std::floor(start < end ? start : end));
    const auto last = static_cast<int32_t>(std::ceil(start < end ? end : start));
    double min, max;
    int32_t minIndex, maxIndex;
    // The codes the window holds decide whether the walk tests for nulls.
    const int32_t fancy = s->dominmax(first, last, min, minIndex, max, maxIndex);
    double armCross = 0, trigCross = 0;
    const char found = s->findEdge(fancy, start, end, 1, slope, level, QUAL_GOOD, hysteresis, armCross, trigCross,
                                   qual, 0, 0.0);
    std::printf("mathmeasDbgFindEdge: slot %d armCross %.6f trigCross %.6f quality %d slope %c\n", slot, armCross,
                trigCross, static_cast<int>(qual), found);
    delete s;
}

}  // namespace

// The edge of slope "+", "-" or "?" at level with the hysteresis (units) that
// the record of the slot shows first in the window start..end (sample indices),
// walked forward; the quality found, -1 without a record.
int mathmeasDbgFindEdge(int slot, double level, double hysteresis, const char* slope, double start, double end)
{
    const bool slopeKnown = slope != nullptr && (slope[0] == '+' || slope[0] == '-' || slope[0] == '?');
    if (slot < 0 || slot > WFM_SLOT_ID_LAST || !slopeKnown) {
        std::printf("usage: mathmeasDbgFindEdge slot, level, hysteresis, \"+\"|\"-\"|\"?\", start, end\n");
        return -1;
    }
    Qual qual = -1;
    mathmeasDbgWithSlotRecord("mathmeasDbgFindEdge", slot, [&](WfmFacade* w) {
        findOn(w, slot, level, hysteresis, slope[0], start, end, qual);
    });
    return qual;
}

SHELL_FUNC(mathmeasDbgFindEdge);
