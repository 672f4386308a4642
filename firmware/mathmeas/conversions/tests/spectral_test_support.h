// A float source record read through its conversion strategy and units cursor,
// as the spectral analyzer reads a math program's source, and the caller's five
// buffers of an analyzer.
#pragma once
#include <cstring>
#include <vector>

#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/conversions/spectral_fft.h"
#include "waveform/wfm_facade.h"

namespace spectraltest {

class FloatSource : public GenericResourceAdaptor {
public:
    explicit FloatSource(const std::vector<float>& samples)
        : wfm(WFMDATA_VECTOR, 1), bytes(samples.size() * sizeof(float) + 16)
    {
        wfm.setWaveformSizeAndOffsets(EXPLICIT_FP32, 0, static_cast<uint32_t>(samples.size()), 0, 0, 0, 0, 0);
        wfm.setBegOfCurveStorage(bytes.data(), 0, 0);
        wfm.setExplicitDimensionScale(1.0, 0, 0);
        wfm.setExplicitDimensionOffset(0.0, 0, 0);
        std::memcpy(bytes.data() + wfm.getCurveDataOffsetInBytes(0, 0), samples.data(), samples.size() * sizeof(float));
        strategy = MathMeas_Select_Conversion_Strategy(&wfm, 0, 0);
        cursor = new (nullptr) SamplePtr<double>(strategy, 0);
    }
    ~FloatSource() override
    {
        delete cursor;
        delete strategy;
    }
    Conversions_Strategy* pconvConversionGet() override { return strategy; }
    GenericSamplePtr* pSamplePtrGet() override { return cursor; }

private:
    WfmFacade wfm;
    std::vector<char> bytes;
    Conversions_Strategy* strategy = nullptr;
    SamplePtr<double>* cursor = nullptr;
};

// The five buffers the spectral application object owns, and its analyzer.
struct Analyzer {
    explicit Analyzer(int32_t n)
        : real(n), imag(n), window(n), basisReal(n), basisImag(n),
          fft("SpectralAnalyzer", nullptr, nullptr, nullptr, nullptr, 0, 2000000, nullptr, 0)
    {
        fft.initialize("SpectralAnalyzer", real.data(), imag.data(), basisReal.data(), basisImag.data(), n, 2000000);
    }
    // The gate of G samples from the source's first sample, windowed by type.
    void run(GenericResourceAdaptor& source, int32_t gate, uint32_t type)
    {
        selector.initialize(type, window.data(), gate);
        selector.execute(window.data(), gate);
        fft.setGateWidthInSamples(gate);
        fft.setGatePositionInSamples(0);
        fft.execute(&source, &selector, window.data(), gate);
    }
    std::vector<float> real, imag, window, basisReal, basisImag;
    WindowSelector selector;
    FftZeroFillMixedRadix fft;
};

}  // namespace spectraltest
