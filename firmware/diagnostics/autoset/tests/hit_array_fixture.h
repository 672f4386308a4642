// A hit array of the acquisition's layout (64-bit counts), published through
// Wfm2dArrayPtr for one test.
#pragma once
#include <cstdint>
#include <vector>

#include "diagnostics/statware.h"

// A second instance takes over the global pointer from the first, and destroying either one leaves
// it null.
class HitArray {
public:
    HitArray() : cells(HIT_COLUMNS * HIST_LEVELS, 0) { Wfm2dArrayPtr = cells.data(); }
    ~HitArray() { Wfm2dArrayPtr = nullptr; }
    HitArray(const HitArray&) = delete;
    HitArray& operator=(const HitArray&) = delete;

    uint64_t get(int column, int level) const { return cells[index(column, level)]; }
    void set(int column, int level, uint64_t hits) { cells[index(column, level)] = hits; }
    void add(int firstColumn, int lastColumn, int level, uint64_t hits)
    {
        for (int c = firstColumn; c <= lastColumn; ++c)
            set(c, level, get(c, level) + hits);
    }

private:
    // Each column is a run of HIST_LEVELS cells stored from the top level down: with 200 levels,
    // column 2 at level 150 is cell 2 * 200 + 49 = 449. The range is not checked.
    static size_t index(int column, int level) { return static_cast<size_t>(column * HIST_LEVELS + (HIST_LEVELS - 1 - level)); }
    std::vector<uint64_t> cells;
};
