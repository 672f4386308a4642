// The scalers that turn the bins of a spectrum's output range into the samples
// of a math waveform: magnitude in dB or linear units, or the real or imaginary
// part; phase in degrees or radians, or group delay, with weak bins suppressed,
// a chosen zero-phase point and optional unwrapping. Both write the float
// samples of the destination's current frame.
#pragma once
#include <cstdint>

#include "mathmeas/conversions/spectral_string.h"

class GenericResourceAdaptor;

// The database's enumerators of the scaler states.
namespace spectralstate {
inline constexpr uint32_t ON = 0x00268004;
inline constexpr uint32_t OFF = 0x00264004;
}  // namespace spectralstate

class SpectralMagnitudeScaler {
public:
    SpectralMagnitudeScaler();

    // Output sample j is bin index + j; "DB" centres a range wider than half
    // the maximum FFT length. Writes nothing when OFF or for other units.
    GenericResourceAdaptor* execute(int32_t index, int32_t length, int32_t fftLength, const float* real,
                                    const float* imag, GenericResourceAdaptor* destination, double interpRatio,
                                    int32_t maxFftLength, float logFactor);

    double getMagScale() const { return magScale; }
    void setMagScale(double v) { magScale = v; }
    double getMagOffset() const { return magOffset; }
    void setMagOffset(double v) { magOffset = v; }
    uint32_t getMagState() const { return magState; }
    void setMagState(uint32_t v) { magState = v; }
    const char* getValueUnits() const { return valueUnits.getString(); }
    void setValueUnits(const char* t) { valueUnits.store(t); }
    double getRefLevelOffset() const { return refLevelOffset; }
    void setRefLevelOffset(double v) { refLevelOffset = v; }
    double getHorzOffset() const { return horzOffset; }
    void setHorzOffset(double v) { horzOffset = v; }
    double getHorzScale() const { return horzScale; }
    void setHorzScale(double v) { horzScale = v; }

private:
    void linearMagnitude(float* out, int32_t index, int32_t end, const float* re, const float* im, double ratio);
    void realMagnitude(float* out, int32_t index, int32_t end, const float* part, double ratio);
    void logMagnitude(float* out, int32_t index, int32_t length, int32_t fftLength, const float* re,
                      const float* im, double ratio, int32_t maxFftLength, float logFactor);

    double magScale = 1.0;
    double magOffset = 0.0;
    uint32_t magState = spectralstate::ON;
    String valueUnits{"dB"};
    // The RMS level that reads 0 dB: the level of the 50-ohm milliwatt.
    double refLevelOffset = 0.2236;
    double horzOffset = 0.0;
    double horzScale = 1.0;
};

class SpectralPhaseScaler {
public:
    SpectralPhaseScaler();

    // referencePercent: where in the FFT frame the phase's time origin lies;
    // triggerOffset: the trigger's sub-sample offset in samples.
    GenericResourceAdaptor* execute(int32_t index, int32_t length, int32_t fftLength, float* real, float* imag,
                                    GenericResourceAdaptor* destination, double interpRatio,
                                    double referencePercent, double triggerOffset);

    uint32_t getPhaseState() const { return phaseState; }
    void setPhaseState(uint32_t v) { phaseState = v; }
    const char* getValueUnits() const { return valueUnits.getString(); }
    void setValueUnits(const char* t) { valueUnits.store(t); }
    double getPhaseScale() const { return phaseScale; }
    void setPhaseScale(double v) { phaseScale = v; }
    double getPhaseOffset() const { return phaseOffset; }
    void setPhaseOffset(double v) { phaseOffset = v; }
    // Set in dB; read back as the power a bin must exceed to keep its phase.
    void setPhaseSuppressThreshold(double dB) { suppressThreshold = dB; }
    double getPhaseSuppressThreshold() const;
    uint32_t getUnwrapState() const { return unwrapState; }
    void setUnwrapState(uint32_t v) { unwrapState = v; }
    double getHorzOffset() const { return horzOffset; }
    void setHorzOffset(double v) { horzOffset = v; }
    double getHorzScale() const { return horzScale; }
    void setHorzScale(double v) { horzScale = v; }
    double getRefLevelOffset() const { return refLevelOffset; }
    void setRefLevelOffset(double v) { refLevelOffset = v; }
    double getFrequencyInterval() const { return frequencyInterval; }
    void setFrequencyInterval(double v) { frequencyInterval = v; }
    double getInterpRatio() const { return interpRatio; }
    void setInterpRatio(double v) { interpRatio = v; }

private:
    void moveZeroPhaseRefTo50Percent(float* re, float* im, int32_t index, int32_t end);
    void moveZeroPhaseRefToXPercent(float* re, float* im, int32_t index, int32_t end, double percent);
    void computePhase(float* re, const float* im, int32_t index, int32_t end, int32_t fftLength,
                      double triggerOffset, double unit);
    void phaseUnwrap(float* phase, int32_t index, int32_t end, int32_t reference, double unit);
    void phase(float* out, float* re, float* im, int32_t index, int32_t end, int32_t fftLength,
               double referencePercent, double triggerOffset);

    uint32_t phaseState = spectralstate::OFF;
    String valueUnits{"deg"};
    double phaseScale = 90.0;
    double phaseOffset = 0.0;
    double suppressThreshold = -35.0;   // dB
    uint32_t unwrapState = spectralstate::OFF;
    double horzOffset = 0.0;
    double horzScale = 1.0;
    double refLevelOffset = 0.2236;
    double frequencyInterval = 1.0;   // hertz per bin
    double interpRatio = 1.0;
};
