// The simulated test signal: one period of a waveform, a table of noise and an
// optional glitch that moves from record to record. Simulated acquisitions
// fill their records from it with wfmGet instead of digitizer data.
//
// Scale: 8 divisions are 200 counts, so one division is 25 counts; reals
// become counts by truncation toward zero.
#pragma once
#include <cstdint>

// Waveform kinds.
constexpr uint8_t kSigConstant = 18;
constexpr uint8_t kSigPulse = 41;
constexpr uint8_t kSigSine = 54;
constexpr uint8_t kSigClippedTriangle = 56;
constexpr uint8_t kSigTriangle = 63;
// Noise kinds (kSigNone also means no glitch).
constexpr uint8_t kSigGaussian = 35;
constexpr uint8_t kSigUniform = 64;
constexpr uint8_t kSigNone = 36;
// Glitch kind at a random position; any kind but kSigNone and this one puts
// the glitch at glitchPosition.
constexpr uint8_t kSigRandomGlitch = 43;

class Signal {
public:
    static constexpr int kSampleCount = 5000;
    static constexpr int kNoiseCount = 8192;
    // wfmGet restarts the signal and the noise after this many samples.
    static constexpr int kRecordPeriod = 500;

    // Default parameters, then the signal and the noise.
    void setup();
    void buildSignal();
    void buildTriWave(int16_t* out, int n, float amp, int16_t off, float cyc);
    void buildNoise();
    void createGausianNoiseArray(int16_t* table, int n, int16_t a);
    void createUniformNoiseArray(int16_t* table, int n, int16_t a);

    // The samples after a new glitch draw.
    const int16_t* getSigRecord();
    // The noise from a new noise index on; null when the noise kind is none.
    const int16_t* getNoiseRecord();
    void freshenNoise();
    void freshenGlitch();
    void freshen();
    uint16_t getNoiseIndex() const;

    int16_t samples[kSampleCount];
    int16_t noise[kNoiseCount];
    uint16_t noiseIndex;            // 0 to 2047
    uint8_t waveformKind;
    uint8_t noiseKind;
    uint8_t glitchKind;
    uint16_t length;                // samples per period
    float amplitude;                // peak to peak, divisions
    float cycles;                   // waveform periods per record period
    float noiseAmplitude;           // divisions
    int16_t offset;
    float glitchAmplitudeFactor;
    float glitchWidth;              // percent of the length
    float glitchPosition;           // percent of the length
    float glitchProbability;        // per record
    int16_t glitchHeight;           // the glitch now in the samples
    uint16_t glitchStart;
    uint16_t glitchCount;
};

// The one signal; its construction does nothing, setupTestSig fills it.
extern Signal TestSig;
extern Signal* myTempSig;     // TestSig once set up
extern int SysGenDebug;       // non-zero: set-up log lines
extern int simDebugMag;       // multiplier of the output
extern int wfmGetCount;       // wfmGet calls so far

// Sets up TestSig; called by the acquisition executor's initialisation.
void setupTestSig();
// Start-up entry.
void initTestSig();
// Fills count samples: ((signal + noise + offset) * simDebugMag) << 8, with the
// signal and the noise restarting every kRecordPeriod samples.
void wfmGet(int16_t* values, int32_t count, int32_t offset);
