// A hit array of the analyses' layout, published through Wfm2dArrayPtr for one test.
#pragma once
#include <cstdint>
#include <vector>

#include "diagnostics/statware.h"

class HitArray {
public:
    HitArray() : cells(HIT_COLUMNS * HIST_LEVELS, 0) { Wfm2dArrayPtr = cells.data(); }
    ~HitArray() { Wfm2dArrayPtr = nullptr; }
    HitArray(const HitArray&) = delete;
    HitArray& operator=(const HitArray&) = delete;

    uint64_t& at(int column, int level) { return cells[column * HIST_LEVELS + (HIST_LEVELS - 1 - level)]; }
    void add(int firstColumn, int lastColumn, int level, uint64_t hits)
    {
        for (int c = firstColumn; c <= lastColumn; ++c)
            at(c, level) += hits;
    }

private:
    std::vector<uint64_t> cells;
};
