// A service entry for the shell: the lowest and highest lit rows of a waveform
// slot's pixel map with the map's vertical scale and offset, the time of a
// column and the map's hits with a sum that weighs each count by its cell, read
// through a grant of the slot manager. It only reads.
#include <cstdint>
#include <cstdio>

#include "mathmeas/conversions/mathmeas_dbg_slot.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "shellSym.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_slot_id.h"

namespace {

bool rowsOf(WfmFacade* w, int slot)
{
    const WfmDataType type = w->getWaveformDataType(0);
    if (type != WFMDATA_PIXMAP && type != WFMDATA_ZIZIR) {
        std::printf("mathmeasDbgPixmapRows: slot %d holds no pixel map\n", slot);
        return false;
    }
    Conversions_Strategy* s = MathMeas_Select_Conversion_Strategy(w, 0, 0);
    auto* p = dynamic_cast<Pixmap_Conversions_Strategy*>(s);
    if (p == nullptr) {
        delete s;
        std::printf("mathmeasDbgPixmapRows: slot %d holds no pixel map\n", slot);
        return false;
    }
    int32_t low = -1, high = -1;
    for (int32_t r = 0; r < ROWS_IN_PIXMAP_GRID; ++r)
        if (p->sumHorzSlice(0, r, COLUMNS_IN_PIXMAP_GRID) != 0) {
            if (low < 0)
                low = r;
            high = r;
        }
    // Every count weighed by its cell (column * 200 + row + 1): a count in
    // another cell changes the sum.
    uint64_t hits = 0, weighed = 0;
    for (int32_t c = 0; c < COLUMNS_IN_PIXMAP_GRID; ++c)
        for (int32_t r = 0; r < ROWS_IN_PIXMAP_GRID; ++r) {
            const uint64_t n = p->binaccumGet(c, r);
            hits += n;
            weighed += n * static_cast<uint64_t>(c * ROWS_IN_PIXMAP_GRID + r + 1);
        }
    // Row r (0 at the bottom) shows offset + scale * (199 - r); a column lasts
    // the horizontal scale.
    std::printf("mathmeasDbgPixmapRows: slot %d rows %d %d scale %.17g offset %.17g column %.17g hits %llu sum "
                "%llu\n",
                slot, low, high, w->getImplicitDimensionScale(1, 0), w->getImplicitDimensionOffset(1, 0),
                w->getImplicitDimensionScale(0, 0), static_cast<unsigned long long>(hits),
                static_cast<unsigned long long>(weighed));
    delete s;
    return low >= 0;
}

}  // namespace

// 0 once the lit rows of the slot's pixel map are printed, -1 otherwise.
int mathmeasDbgPixmapRows(int slot)
{
    if (slot < 0 || slot > WFM_SLOT_ID_LAST) {
        std::printf("usage: mathmeasDbgPixmapRows slot\n");
        return -1;
    }
    bool done = false;
    mathmeasDbgWithSlotRecord("mathmeasDbgPixmapRows", slot, [&](WfmFacade* w) { done = rowsOf(w, slot); });
    return done ? 0 : -1;
}

SHELL_FUNC(mathmeasDbgPixmapRows);
