// The FFT analyzer of the spectral math functions: the gated samples, windowed
// unless the window is rectangular, in the middle of a zero-filled frame of the
// FFT length N; a mixed-radix FFT for N = 2^a * 5^b; the first N/2 bins scaled
// to peak amplitude; and the bins that make up the output for a span and centre.
// The caller owns the five float buffers of N entries (real, imaginary, window,
// basis real, basis imaginary); the analyzer keeps their addresses only.
#pragma once
#include <cstdint>

#include "mathmeas/conversions/spectral_string.h"
#include "mathmeas/conversions/spectral_windows.h"

class GenericResourceAdaptor;

// The instruction sets of the transform's inner loops. The widest the processor
// runs is used; tests choose each in turn (false: the processor lacks it).
enum class SpectralKernelSet { avx512, avx2, base };
bool spectralKernelSetRuns(SpectralKernelSet set);
bool spectralUseKernelSet(SpectralKernelSet set);
SpectralKernelSet spectralKernelSetInUse();

// The settings every analyzer shares.
class SpectralAnalyzerAlgorithm {
public:
    SpectralAnalyzerAlgorithm(float* real, float* imag, int32_t length);
    virtual ~SpectralAnalyzerAlgorithm();
    SpectralAnalyzerAlgorithm(const SpectralAnalyzerAlgorithm&) = delete;
    SpectralAnalyzerAlgorithm& operator=(const SpectralAnalyzerAlgorithm&) = delete;

    void initialize(const char* name, float* real, float* imag, int32_t length, int32_t unused);
    void execute(GenericResourceAdaptor* source, WindowSelector* selector);

    double getGateWidth() const { return gateWidth; }
    void setGateWidth(double v) { gateWidth = v; }
    int32_t getRealLength() const { return realLength; }
    void setRealLength(int32_t v) { realLength = v; }
    double getGatePosition() const { return gatePosition; }
    void setGatePosition(double v) { gatePosition = v; }
    int32_t getGatePositionInSamples() const { return gatePositionInSamples; }
    void setGatePositionInSamples(int32_t v) { gatePositionInSamples = v; }
    double getNumberOfDisplayColumns() const { return numberOfDisplayColumns; }
    void setNumberOfDisplayColumns(double v) { numberOfDisplayColumns = v; }
    double getSampleRate() const { return sampleRate; }
    void setSampleRate(double v) { sampleRate = v; }
    double getCenterFreq() const { return centerFreq; }
    void setCenterFreq(double v) { centerFreq = v; }
    double getFreqSpan() const { return freqSpan; }
    void setFreqSpan(double v) { freqSpan = v; }
    double getResolutionBandwidth() const { return resolutionBandwidth; }
    void setResolutionBandwidth(double v) { resolutionBandwidth = v; }
    const char* getErrorMessage() const { return errorMessage.getString(); }
    void setErrorMessage(const char* t) { errorMessage.store(t); }
    const char* getValueUnits() const { return valueUnits.getString(); }
    void setValueUnits(const char* t) { valueUnits.store(t); }
    const char* getDifferentiateState() const { return differentiateState.getString(); }
    void setDifferentiateState(const char* t) { differentiateState.store(t); }
    const char* getSource() const { return source.getString(); }
    void setSource(const char* t) { source.store(t); }
    const char* getName() const { return name.getString(); }
    void setName(const char* t) { name.store(t); }
    double getGateWidthInSamples() const { return gateWidthInSamples; }
    void setGateWidthInSamples(double v) { gateWidthInSamples = v; }
    double getSrcXOffset() const { return srcXOffset; }
    void setSrcXOffset(double v) { srcXOffset = v; }
    float* getRealX() const { return realX; }
    void setRealX(float* p) { realX = p; }
    float* getImagX() const { return imagX; }
    void setImagX(float* p) { imagX = p; }

protected:
    void defaults(float* real, float* imag, int32_t length);

    double gateWidth = 0.0;   // seconds
    int32_t realLength = 0;   // samples of the work buffers
    double gatePosition = 0.0;
    int32_t gatePositionInSamples = 0;   // first gate sample in the source record
    double numberOfDisplayColumns = 0.0;   // never read; the FFT analyzer has its own
    double sampleRate = 0.0;
    double centerFreq = 0.0;
    double freqSpan = 0.0;
    double resolutionBandwidth = 0.0;
    String errorMessage;
    String valueUnits;
    String differentiateState;
    String source;
    String name;
    double gateWidthInSamples = 0.0;
    double srcXOffset = 0.0;   // time of the source record's first sample
    float* realX = nullptr;
    float* imagX = nullptr;
};

// Never created: its execute does nothing.
class SpectralHardwareBasedAlgorithm : public SpectralAnalyzerAlgorithm {
public:
    SpectralHardwareBasedAlgorithm(const char* name, float* real, float* imag, int32_t length);
    void execute(GenericResourceAdaptor*, WindowSelector*) {}
};

class FftAlgorithm : public SpectralAnalyzerAlgorithm {
public:
    FftAlgorithm(const char* name, float* real, float* imag, int32_t length, int32_t maxFftLength, float* unused,
                 int32_t unused2);
    ~FftAlgorithm() override = default;

    void initialize(const char* name, float* real, float* imag, int32_t length, int32_t maxFftLength);
    void execute(GenericResourceAdaptor* source, WindowSelector* selector, float* windowData, int32_t windowLength);
    // The gate in the middle of the real buffer, zero elsewhere.
    virtual void setupZeroFillVector(GenericResourceAdaptor* source, WindowSelector* selector);
    void initializeFftLengths() {}

    void computeOutputIndexAndLength();
    double computeRBW();
    double computeActualSpan(double a, double b, double c, double d, double e);
    double computeInterpolationRatio(double a, double b, double c, double d);

    double getAP() const { return ap; }
    void setAP(double v) { ap = v; }
    double getInterpolationRatio() const { return interpolationRatio; }
    void setInterpolationRatio(double v) { interpolationRatio = v; }
    int32_t getMaximumFftLength() const { return maximumFftLength; }
    void setMaximumFftLength(int32_t v) { maximumFftLength = v; }
    double getWindowBinWidth() const { return windowBinWidth; }
    void setWindowBinWidth(double v) { windowBinWidth = v; }
    int32_t getOutputIndex() const { return outputIndex; }
    void setOutputIndex(int32_t v) { outputIndex = v; }
    int32_t getOutputLength() const { return outputLength; }
    void setOutputLength(int32_t v) { outputLength = v; }
    // The analyzer's own copy, which the output bins read (the base's is never read).
    double getNumberOfDisplayColumns() const { return fftNumberOfDisplayColumns; }
    void setNumberOfDisplayColumns(double v) { fftNumberOfDisplayColumns = v; }
    double getFrequencyInterval() const { return frequencyInterval; }
    void setFrequencyInterval(double v) { frequencyInterval = v; }
    Window getSpectralWindow() const { return spectralWindow; }
    void setSpectralWindow(const Window& w) { spectralWindow = w; }
    double* getValidFftLengths() const { return validFftLengths; }
    void setValidFftLengths(double* p) { validFftLengths = p; }
    int32_t getFftLength() const { return fftLength; }
    void setFftLength(int32_t v) { fftLength = v; }

protected:
    // The gated samples, windowed unless the selector's type is rectangular, at
    // buffer[start + k].
    void fillGate(GenericResourceAdaptor* source, WindowSelector* selector, float* buffer, int32_t start);

    double ap = 0.0;
    double interpolationRatio = 0.0;
    int32_t maximumFftLength = 0;
    double windowBinWidth = 0.0;
    int32_t outputIndex = 0;
    int32_t outputLength = 0;
    double fftNumberOfDisplayColumns = 0.0;
    double frequencyInterval = 0.0;   // hertz per bin
    Window spectralWindow;
    double* validFftLengths = nullptr;
    int32_t fftLength = 0;
};

// Never created: no transform of its own, its execute only fills the input.
class FftZeroFillRadix2 : public FftAlgorithm {
public:
    FftZeroFillRadix2(const char* name, float* real, float* imag, int32_t length, int32_t maxFftLength, float* unused,
                      int32_t unused2)
        : FftAlgorithm(name, real, imag, length, maxFftLength, unused, unused2)
    {
    }
    void initializeFftLengths() {}
};

class FftZeroFillMixedRadix : public FftAlgorithm {
public:
    // At most this many factors of 2 and 5 in an FFT length.
    static constexpr int kMaxFactors = 17;

    FftZeroFillMixedRadix(const char* name, float* real, float* imag, float* basisReal, float* basisImag,
                          int32_t length, int32_t maxFftLength, float* unused, int32_t unused2);

    // A length that is not 2^a * 5^b with a + b <= 17 is refused with a log line:
    // execute then leaves every buffer as it was.
    void initialize(const char* name, float* real, float* imag, float* basisReal, float* basisImag, int32_t length,
                    int32_t maxFftLength);
    void execute(GenericResourceAdaptor* source, WindowSelector* selector, float* windowData, int32_t windowLength);
    // The gate in the middle of the imaginary buffer, zero elsewhere.
    void setupZeroFillVector(GenericResourceAdaptor* source, WindowSelector* selector) override;

    // The transform of the imaginary buffer: the first N/2 bins, scaled by 2/N,
    // in the real and imaginary buffers.
    void initializeComplexBasis();
    void scrambleTheData();
    void mixedRadixFft();

    // Whether n is a length the transform supports.
    static bool supportedLength(int32_t n);
    bool lengthSupported() const { return supported; }

    int32_t getComplexBasisFlag() const { return complexBasisFlag; }
    void setComplexBasisFlag(int32_t v) { complexBasisFlag = v; }
    float* getBasisReal() const { return basisReal; }
    void setBasisReal(float* p) { basisReal = p; }
    float* getBasisImag() const { return basisImag; }
    void setBasisImag(float* p) { basisImag = p; }
    int32_t* getTestData() const { return testData; }
    void setTestData(int32_t* p) { testData = p; }

private:
    int32_t complexBasisFlag = 0;   // 1: the basis is computed before the next transform
    float* basisReal = nullptr;
    float* basisImag = nullptr;
    int32_t* testData = nullptr;
    bool supported = false;
};
