/*
 * Reduces the two-dimensional hit array behind Wfm2dArrayPtr to a one-dimensional histogram: one
 * sum per level over a range of columns, or one sum per column over a range of levels. The array
 * itself is read and not changed, and the pointer must be set before a call.
 */
#include <cstring>

#include "diagnostics/statware.h"
#include "platform/sys_assert.h"

uint64_t* Wfm2dArrayPtr = nullptr;

namespace {
// The low 32 bits of the acquisition's count (a value of the host).
uint32_t cell(int32_t column, int32_t level)
{
    // Columns lie one after another with the highest level first, so level 0 is the last cell of
    // its column.
    return static_cast<uint32_t>(Wfm2dArrayPtr[column * HIST_LEVELS + (HIST_LEVELS - 1 - level)]);
}
}  // namespace

void meas_histo_use_2dspectra(uint32_t* histogram, int32_t top, int32_t bottom, int32_t first, int32_t last,
                              int32_t direction, int32_t mode)
{
    const bool vertical = direction == HISTO_VERTICAL;
    // With HISTO_KEEP the bins outside the requested range keep their old sums; those inside are
    // overwritten, not added to.
    if (mode != HISTO_KEEP)
        std::memset(histogram, 0, (vertical ? HIST_LEVELS : HIT_COLUMNS) * sizeof histogram[0]);
    if (top > HIST_LEVELS - 1)
        top = HIST_LEVELS - 1;
    if (bottom < 0)
        bottom = 0;
    if (last > HIT_COLUMNS - 1)
        last = HIT_COLUMNS - 1;
    if (first < 0)
        first = 0;
    SYS_ASSERT(top >= bottom);
    SYS_ASSERT(last >= first);
    SYS_ASSERT(Wfm2dArrayPtr != nullptr);
    if (vertical) {
        for (int32_t level = top; level >= bottom; --level) {
            uint32_t sum = 0;
            for (int32_t c = first; c <= last; ++c)
                sum += cell(c, level);
            histogram[level] = sum;
        }
        return;
    }
    for (int32_t c = first; c <= last; ++c) {
        uint32_t sum = 0;
        for (int32_t level = bottom; level <= top; ++level)
            sum += cell(c, level);
        histogram[c] = sum;
    }
}
