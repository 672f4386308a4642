// The spectral application object of one spectral function in a compiled math
// program: its FFT analyzer, window selector, magnitude and phase scalers, and
// the cache of the spectral settings it last ran with. Only when a cached
// setting changes are the derived values recomputed and pushed into the
// analyzer, the scalers and the window.
#pragma once
#include <cstddef>
#include <cstdint>

#include "mathmeas/conversions/spectral_fft.h"
#include "mathmeas/conversions/spectral_scalers.h"
#include "mathmeas/conversions/spectral_string.h"
#include "mathmeas/conversions/spectral_windows.h"
#include "memPartLib.h"

class GenericResourceAdaptor;
class SnipletContext;
struct MathMeas_Environment;

// Function types.
enum : int32_t { SPECTRAL_FUNC_MAG = 0, SPECTRAL_FUNC_PHASE = 1, SPECTRAL_FUNC_REAL = 2, SPECTRAL_FUNC_IMAG = 3 };

// Enumerators of the magnitude and phase types.
constexpr uint32_t SPECTRALlinear = 0x009E0004;
constexpr uint32_t SPECTRALdb = 0x009C8004;
constexpr uint32_t SPECTRALdbm = 0x00B58004;
constexpr uint32_t SPECTRALdegree = 0x009CC004;
constexpr uint32_t SPECTRALradian = 0x009E8004;
constexpr uint32_t SPECTRALgroupDelay = 0x00AE0004;

// The analyzer's fixed largest transform.
constexpr int32_t SPECTRAL_MAX_FFT_LENGTH = 2000000;
// Work arrays the scratch buffer is cut into: real, imaginary, window, basis
// real, basis imaginary.
constexpr uint32_t SPECTRAL_WORK_ARRAYS = 5;

class SpectralDB {
public:
    // From a partition (the system partition when null), whose identifier sits
    // in the word ahead of the object.
    static void* operator new(size_t size, PART_ID partition);
    static void* operator new(size_t size) { return operator new(size, nullptr); }
    static void operator delete(void* object);
    static void operator delete(void* object, PART_ID) { operator delete(object); }

    SpectralDB() { initializeDB(); }
    // Every value 0; FirstAcq and ChangeFlag 1.
    void initializeDB();
    // Compares the cache with the environment, the compiled sample interval dt
    // and output length; a difference is stored and raises ChangeFlag, which
    // recomputes the gate in samples.
    void updateDB(GenericResourceAdaptor* source, GenericResourceAdaptor* destination, double dt, double length,
                  MathMeas_Environment* env);

    double getCenterFreq() const { return mCenterFreq; }
    void setCenterFreq(double v) { mCenterFreq = v; }
    double getDuration() const { return mDuration; }
    void setDuration(double v) { mDuration = v; }
    double getFreqSpan() const { return mFreqSpan; }
    void setFreqSpan(double v) { mFreqSpan = v; }
    double getGatePosition() const { return mGatePosition; }
    void setGatePosition(double v) { mGatePosition = v; }
    int32_t getGatePositionInSamples() const { return mGatePositionInSamples; }
    void setGatePositionInSamples(int32_t v) { mGatePositionInSamples = v; }
    double getGateWidth() const { return mGateWidth; }
    void setGateWidth(double v) { mGateWidth = v; }
    int32_t getGateWidthInSamples() const { return mGateWidthInSamples; }
    void setGateWidthInSamples(int32_t v) { mGateWidthInSamples = v; }
    uint32_t getMagType() const { return mMagType; }
    void setMagType(uint32_t v) { mMagType = v; }
    double getNumberOfDisplayColumns() const { return mNumberOfDisplayColumns; }
    void setNumberOfDisplayColumns(double v) { mNumberOfDisplayColumns = v; }
    double getPhaseSuppress() const { return mPhaseSuppress; }
    void setPhaseSuppress(double v) { mPhaseSuppress = v; }
    uint32_t getPhaseType() const { return mPhaseType; }
    void setPhaseType(uint32_t v) { mPhaseType = v; }
    uint32_t getPhaseUnwrap() const { return mPhaseUnwrap; }
    void setPhaseUnwrap(uint32_t v) { mPhaseUnwrap = v; }
    double getRefLevel() const { return mRefLevel; }
    void setRefLevel(double v) { mRefLevel = v; }
    double getRefLevelOffset() const { return mRefLevelOffset; }
    void setRefLevelOffset(double v) { mRefLevelOffset = v; }
    double getResBW() const { return mResBW; }
    void setResBW(double v) { mResBW = v; }
    double getResolution() const { return mResolution; }
    void setResolution(double v) { mResolution = v; }
    double getSrcXOffset() const { return mSrcXOffset; }
    void setSrcXOffset(double v) { mSrcXOffset = v; }
    uint32_t getWindowType() const { return mWindowType; }
    void setWindowType(uint32_t v) { mWindowType = v; }
    int32_t getFftLength() const { return mFftLength; }
    void setFftLength(int32_t v) { mFftLength = v; }
    double getInterpolationRatio() const { return mInterpolationRatio; }
    void setInterpolationRatio(double v) { mInterpolationRatio = v; }
    double getSampleRate() const { return mSampleRate; }
    void setSampleRate(double v) { mSampleRate = v; }
    uint32_t getOutputLength() const { return mOutputLength; }
    void setOutputLength(uint32_t v) { mOutputLength = v; }
    unsigned char getFirstAcq() const { return mFirstAcq; }
    void setFirstAcq(unsigned char v) { mFirstAcq = v; }
    unsigned char getChangeFlag() const { return mChangeFlag; }
    void setChangeFlag(unsigned char v) { mChangeFlag = v; }

private:
    double mCenterFreq = 0;
    double mDuration = 0;
    double mFreqSpan = 0;
    double mGatePosition = 0;
    int32_t mGatePositionInSamples = 0;
    double mGateWidth = 0;
    int32_t mGateWidthInSamples = 0;
    uint32_t mMagType = 0;
    double mNumberOfDisplayColumns = 0;
    double mPhaseSuppress = 0;
    uint32_t mPhaseType = 0;
    uint32_t mPhaseUnwrap = 0;
    double mRefLevel = 0;
    double mRefLevelOffset = 0;
    double mResBW = 0;
    double mResolution = 0;
    double mSrcXOffset = 0;
    uint32_t mWindowType = 0;
    int32_t mFftLength = 0;
    double mInterpolationRatio = 0;
    double mSampleRate = 0;
    uint32_t mOutputLength = 0;
    unsigned char mFirstAcq = 0;
    unsigned char mChangeFlag = 0;
};

class SpectralApp {
public:
    SpectralApp(int32_t funcType, int32_t realLength, int32_t windowLength, float* real, float* imag, float* window,
                float* basisReal, float* basisImag, GenericResourceAdaptor* source, GenericResourceAdaptor* mag,
                GenericResourceAdaptor* phase);
    virtual ~SpectralApp();
    SpectralApp(const SpectralApp&) = delete;
    SpectralApp& operator=(const SpectralApp&) = delete;

    void initializeModelObjects(int32_t funcType, int32_t realLength, int32_t windowLength, float* real, float* imag,
                                float* window, float* basisReal, float* basisImag, GenericResourceAdaptor* source,
                                GenericResourceAdaptor* mag, GenericResourceAdaptor* phase);

    FftZeroFillMixedRadix& getSpectralAnalyzer() { return analyzer; }
    Window& getSpectralWindow() { return window; }
    GenericResourceAdaptor* getSourceWfm() const { return sourceWfm; }
    void setSourceWfm(GenericResourceAdaptor* a) { sourceWfm = a; }
    GenericResourceAdaptor* getMagWfm() const { return magWfm; }
    void setMagWfm(GenericResourceAdaptor* a) { magWfm = a; }
    GenericResourceAdaptor* getPhaseWfm() const { return phaseWfm; }
    void setPhaseWfm(GenericResourceAdaptor* a) { phaseWfm = a; }
    WindowSelector& getWindowSelector() { return windowSelector; }
    SpectralMagnitudeScaler& getMagnitudeScaler() { return magnitudeScaler; }
    String* getName() const { return name; }
    void setName(String* n) { name = n; }
    SpectralPhaseScaler& getPhaseScaler() { return phaseScaler; }
    const char* getVersion() const { return version.getString(); }
    void setVersion(const char* v) { version.store(v); }
    SpectralDB& getParamDB() { return paramDB; }
    int32_t getFuncType() const { return funcType; }
    void setFuncType(int32_t t) { funcType = t; }
    // The FFT length the work arrays were cut for.
    int32_t getRealLength() const { return analyzer.getRealLength(); }

private:
    FftZeroFillMixedRadix analyzer;
    Window window;
    GenericResourceAdaptor* sourceWfm = nullptr;
    GenericResourceAdaptor* magWfm = nullptr;
    GenericResourceAdaptor* phaseWfm = nullptr;
    WindowSelector windowSelector;
    SpectralMagnitudeScaler magnitudeScaler;
    String* name = nullptr;
    SpectralPhaseScaler phaseScaler;
    String version;
    SpectralDB paramDB;
    int32_t funcType = 0;
};

// At the program's start-up: the application object over scratch (scratchFloats
// floats, cut into five arrays of the environment's FFT length K), stored in
// *place. A scratch shorter than 5 K floats is refused with a log line and
// *place stays null.
void math_prepForSpectralFunc(SpectralApp** place, SnipletContext& context, int32_t funcType, float* scratch,
                              uint32_t scratchFloats, GenericResourceAdaptor* source,
                              GenericResourceAdaptor* destination, double sampleInterval);
// The settings pass: the cache into the analyzer, the scalers and the window.
void math_initSpectralApp(SpectralApp* app);
// Deletes the object *place holds, if any, and clears *place.
void math_cleanupSpectral(SpectralApp** place);
