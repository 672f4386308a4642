#include "platform/test_signal.h"

#include <cmath>
#include <cstdlib>

#include "platform/random_lib.h"
#include "platform/sys_log.h"
#include "shellSym.h"

Signal TestSig;
Signal* myTempSig = nullptr;
int SysGenDebug = 0;
int simDebugMag = 1;
int wfmGetCount = 0;

namespace {

constexpr float kCountsPerDivision = 200.0f / 8.0f;
constexpr double kPi = 3.14159265358979323846;

int16_t toCounts(double value)
{
    return static_cast<int16_t>(static_cast<int32_t>(value));
}

}  // namespace

void Signal::setup()
{
    waveformKind = kSigSine;
    noiseKind = kSigGaussian;
    glitchKind = kSigNone;
    length = 500;
    amplitude = 2.0f;
    cycles = 5.0f;
    noiseAmplitude = 0.1f;
    offset = 0;
    glitchAmplitudeFactor = 2.0f;
    glitchWidth = 0.05f;
    glitchPosition = 0.25f;
    glitchProbability = 0.2f;
    glitchHeight = 0;
    glitchStart = 0;
    glitchCount = 0;
    buildSignal();
    buildNoise();
}

void Signal::buildSignal()
{
    // Samples 0 to length inclusive are written.
    const int last = length < kSampleCount ? length : kSampleCount - 1;
    switch (waveformKind) {
    case kSigConstant:
        for (int j = 0; j <= last; ++j) samples[j] = offset;
        break;
    case kSigPulse: {
        for (int j = 0; j <= last; ++j) samples[j] = offset;
        const int from = static_cast<int>(0.3 * length);
        const int to = static_cast<int>(0.31 * length);
        const int16_t high = static_cast<int16_t>(offset + toCounts(amplitude * kCountsPerDivision));
        for (int j = from; j < to && j <= last; ++j) samples[j] = high;
        break;
    }
    case kSigSine:
        for (int j = 0; j <= last; ++j) {
            const double phase = static_cast<double>(j) * cycles * 2.0 * kPi / length;
            samples[j] = static_cast<int16_t>(
                offset + toCounts(std::sin(phase) * amplitude / 2.0 * kCountsPerDivision));
        }
        break;
    case kSigTriangle:
        buildTriWave(samples, length, amplitude, offset, cycles);
        break;
    case kSigClippedTriangle: {
        buildTriWave(samples, length, 10.0f * amplitude, offset, cycles);
        const int16_t low = toCounts((offset - amplitude / 2.0f) * kCountsPerDivision);
        const int16_t high = toCounts((offset + amplitude / 2.0f) * kCountsPerDivision);
        for (int j = 0; j < length && j < kSampleCount; ++j) {
            if (samples[j] < low) samples[j] = low;
            if (samples[j] > high) samples[j] = high;
        }
        break;
    }
    default:
        break;
    }
}

void Signal::buildTriWave(int16_t* out, int n, float amp, int16_t off, float cyc)
{
    // A triangle from -amp/2 to amp/2 that starts at 0 rising.
    const float step = cyc / n;
    float phase = 0.0f;
    for (int i = 0; i < n && i < kSampleCount; ++i) {
        float e;
        if (phase < 0.25f)
            e = 2.0f * phase * amp;
        else if (phase < 0.75f)
            e = amp - 2.0f * phase * amp;
        else
            e = 2.0f * phase * amp - 2.0f * amp;
        out[i] = toCounts((e + off) * kCountsPerDivision);
        phase += step;
        if (phase >= 1.0f) phase -= std::floor(phase);
    }
}

void Signal::buildNoise()
{
    const int16_t a = toCounts(noiseAmplitude * kCountsPerDivision);
    if (kSigGaussian == noiseKind)
        createGausianNoiseArray(noise, kNoiseCount, a);
    else if (kSigUniform == noiseKind)
        createUniformNoiseArray(noise, kNoiseCount, a);
}

void Signal::createGausianNoiseArray(int16_t* table, int n, int16_t a)
{
    for (int i = 0; i < n; ++i) table[i] = static_cast<int16_t>(toCounts(gennor(0.0f, 50.0f * a)) / 100);
}

void Signal::createUniformNoiseArray(int16_t* table, int n, int16_t a)
{
    for (int i = 0; i < n; ++i) table[i] = toCounts(genunf(-100.0f * a, 100.0f * a) / 100.0f);
}

const int16_t* Signal::getSigRecord()
{
    freshenGlitch();
    return samples;
}

const int16_t* Signal::getNoiseRecord()
{
    if (kSigNone == noiseKind) return nullptr;
    freshenNoise();
    return noise + noiseIndex;
}

void Signal::freshenNoise()
{
    noiseIndex = static_cast<uint16_t>(std::rand() & 0x7FF);
}

void Signal::freshenGlitch()
{
    for (int i = 0; i < glitchCount; ++i) samples[glitchStart + i] -= glitchHeight;
    glitchCount = 0;

    if (kSigNone == glitchKind) return;
    if (genunf(0.0f, 1.0f) > glitchProbability) return;
    const float position = kSigRandomGlitch == glitchKind ? genunf(0.0f, 100.0f) : glitchPosition;
    const int32_t start = static_cast<int32_t>(position * length / 100.0f);
    const int32_t count = static_cast<int32_t>(glitchWidth * length / 100.0f);
    glitchHeight = static_cast<int16_t>(
        static_cast<int32_t>(glitchAmplitudeFactor * 200.0f * amplitude / 800.0f));
    // A glitch never reaches past the sample array.
    if (start < 0 || start >= kSampleCount || count <= 0) return;
    glitchStart = static_cast<uint16_t>(start);
    glitchCount = static_cast<uint16_t>(count < kSampleCount - start ? count : kSampleCount - start);
    for (int i = 0; i < glitchCount; ++i) samples[glitchStart + i] += glitchHeight;
}

void Signal::freshen()
{
    freshenNoise();
    freshenGlitch();
}

uint16_t Signal::getNoiseIndex() const
{
    return noiseIndex;
}

void setupTestSig()
{
    if (SysGenDebug) SYS_logMsg("About to run the constructor for TestSig.\n");
    // TestSig's constructor does nothing: the object has existed since load.
    if (SysGenDebug) SYS_logMsg("About to run the setup code for TestSig.\n");
    TestSig.setup();
    myTempSig = &TestSig;
    if (SysGenDebug) SYS_logMsg("About to leave setupTestSig.\n");
}

void initTestSig()
{
    if (SysGenDebug) SYS_logMsg("About to run the global constructor in TestSig.\n");
}

void wfmGet(int16_t* values, int32_t count, int32_t offset)
{
    const int16_t* sig = TestSig.getSigRecord();
    const int16_t* noise = TestSig.getNoiseRecord();
    for (int32_t i = 0; i < count; ++i) {
        const int k = i % Signal::kRecordPeriod;
        const int32_t sum = sig[k] + (noise ? noise[k] : 0) + offset;
        // Wrapping 32-bit arithmetic, as on the board.
        const uint32_t scaled = static_cast<uint32_t>(sum) * static_cast<uint32_t>(simDebugMag);
        values[i] = static_cast<int16_t>(scaled << 8);
    }
    ++wfmGetCount;
}

SHELL_FUNC(setupTestSig);
SHELL_FUNC(initTestSig);
SHELL_FUNC(wfmGet);
SHELL_VAR(SysGenDebug);
SHELL_VAR(simDebugMag);
SHELL_VAR(wfmGetCount);
SHELL_VAR(myTempSig);
