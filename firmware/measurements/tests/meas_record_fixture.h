// A sampled record for the measurement tests: double or int16 samples behind a
// waveform facade with its conversion strategy.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "mathmeas/conversions/mathmeas_conversions.h"
#include "waveform/wfm_facade.h"

namespace meastest {

constexpr short kNull16 = -32768, kUnder16 = -32767, kOver16 = 32767;

// volts: vertical units per code (int16 only); offset: the code of 0 V.
template <typename T>
class Record {
public:
    explicit Record(std::vector<T> values, double interval = 1e-3, double volts = 1e-3, double offset = 0.0)
        : wfm(WFMDATA_VECTOR, 1), samples(std::move(values))
    {
        constexpr bool isShort = sizeof(T) == 2;
        wfm.setWaveformSizeAndOffsets(isShort ? EXPLICIT_INT16 : EXPLICIT_FP64, 0,
                                      static_cast<uint32_t>(samples.size()), 0, 0, 0, 0, 0);
        wfm.setExplicitDimensionScale(isShort ? volts : 1.0, 0, 0);
        wfm.setExplicitDimensionOffset(offset, 0, 0);
        wfm.setExplicitDimensionUserViewScale(1.0, 0, 0);
        wfm.setImpDimUserViewPointDensity(1, 0, 0);
        wfm.setImplicitDimensionScale(interval, 0, 0);
        wfm.setImplicitDimensionOffset(0.0, 0, 0);
        wfm.setBegOfCurveStorage(samples.data(), 0, 0);
        wfm.setAccumulatedWfmCnt(1, 0);
        conversion.reset(MathMeas_Select_Conversion_Strategy(&wfm, 0, 0));
    }
    WfmFacade wfm;
    std::vector<T> samples;
    std::unique_ptr<Conversions_Strategy> conversion;
};

// A 500 x 200 map of 64-bit counts, row 0 at the bottom; row r shows
// (r - 99) * 0.01, column c the time c * 1e-9.
class PixelMap {
public:
    PixelMap() : wfm(WFMDATA_PIXMAP, 1), cells(500 * 200, 0)
    {
        wfm.setPixMapBufferSizeValues(EXPLICIT_UINT64, 200, 500, 0);
        wfm.setBegOfCurveStorage(cells.data(), 0, 0);
        wfm.setImplicitDimensionScale(-0.01, 1, 0);
        wfm.setImplicitDimensionOffset(1.0, 1, 0);
        wfm.setImplicitDimensionScale(1e-9, 0, 0);
        wfm.setImplicitDimensionOffset(0.0, 0, 0);
        s.reset(MathMeas_Select_Conversion_Strategy(&wfm, 0, 0));
    }
    uint64_t& at(int column, int row) { return cells[static_cast<size_t>(column) * 200 + (199 - row)]; }
    static double value(int row) { return (row - 99) * 0.01; }
    WfmFacade wfm;
    std::vector<uint64_t> cells;
    std::unique_ptr<Conversions_Strategy> s;
};

}  // namespace meastest
