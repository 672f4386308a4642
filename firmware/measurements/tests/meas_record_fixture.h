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

}  // namespace meastest
