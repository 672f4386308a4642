#include "mathmeas/compiler/spectral_window.h"

namespace {

struct WindowFactor {
    uint32_t windowType;
    double binWidth;   // -3 dB main-lobe width in bins
};

// Enumerators of the definition (mvlscope.dbdef).
const WindowFactor kWindows[] = {
    {0x009EC004u, 0.89},   // SPECTRALrectangular
    {0x009D8004u, 1.30},   // SPECTRALhamming
    {0x009DC004u, 1.44},   // SPECTRALhanning
    {0x00AE4004u, 1.72},   // SPECTRALkaiserBessel
    {0x009C4004u, 1.90},   // SPECTRALblackmanHarris
    {0x009D4004u, 2.00},   // SPECTRALgaussian
    {0x00AE8004u, 1.00},   // SPECTRALmvlExponential
    {0x009D0004u, 3.77},   // SPECTRALflattop2
};

}  // namespace

double windowBinWidth(uint32_t windowType)
{
    for (const WindowFactor& w : kWindows)
        if (w.windowType == windowType)
            return w.binWidth;
    return 0.0;
}
