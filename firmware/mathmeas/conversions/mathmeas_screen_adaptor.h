// The screen geometry of one record for histogram and pixmap accumulation on
// the 500-column by 200-row grid: which codes are drawn, on which rows, and
// which samples fall in which columns.
#pragma once
#include <cstdint>

class WfmFacade;

class ScreenAdaptor {
public:
    virtual ~ScreenAdaptor() = default;
    int32_t vpiSetup(WfmFacade*, int32_t) { return 0; }
    void vpiClear() {}

    double topCode = 0;       // largest code drawn
    double bottomCode = 0;    // smallest code drawn
    double rowsPerCode = 0;
    double rowOffset = 0;     // row of code 0, rows counted from the bottom
    double rowFirst = 0, rowLast = 0;
    int32_t pointsPerColumn = 0;   // > 0 samples per column, < 0 minus columns per sample
    int32_t firstIndex = 0, lastIndex = 0;
    int32_t topRow = 0, bottomRow = 0;
    int32_t leftColumn = 0, rightColumn = 0;
};
