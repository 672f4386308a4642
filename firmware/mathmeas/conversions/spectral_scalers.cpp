/*
 * Turns complex FFT bins into float waveform samples, with one scaler for magnitude and one for
 * phase. Both execute methods check state and arguments, fetch the destination's base address,
 * clip the bin range to the transform and pass the work to private helpers. The phase scaler works
 * in place: it rotates the caller's real and imaginary arrays, then leaves phases in the real
 * array before copying them out, so the caller's spectrum does not survive the call.
 */
#include "mathmeas/conversions/spectral_scalers.h"

#include <algorithm>
#include <cmath>

#include "mathmeas/compiler/mathmeas_resource_adaptors.h"

namespace {
constexpr double kScalerPi = 3.14159265358979323846;
constexpr double kScalerDegreesPerRadian = 57.29577951308232;
}  // namespace

// ---- Magnitude

SpectralMagnitudeScaler::SpectralMagnitudeScaler() = default;

GenericResourceAdaptor* SpectralMagnitudeScaler::execute(int32_t index, int32_t length, int32_t fftLength,
                                                         const float* real, const float* imag,
                                                         GenericResourceAdaptor* destination, double interpRatio,
                                                         int32_t maxFftLength, float logFactor)
{
    if (magState == spectralstate::OFF || destination == nullptr || index < 0 || length <= 0)
        return destination;
    auto* out = static_cast<float*>(destination->pvBaseAddressGet());
    if (out == nullptr)
        return destination;
    // Summed in 64 bits because index plus length may exceed int32_t. A start beyond the transform
    // gives an end at or below index, and the loops run empty.
    const int32_t end = static_cast<int32_t>(std::min<int64_t>(int64_t{index} + length, fftLength));
    if (valueUnits.equals("LINEAR"))
        linearMagnitude(out, index, end, real, imag, interpRatio);
    else if (valueUnits.equals("REAL"))
        realMagnitude(out, index, end, real, interpRatio);
    else if (valueUnits.equals("IMAG"))
        realMagnitude(out, index, end, imag, interpRatio);
    else if (valueUnits.equals("DB"))
        logMagnitude(out, index, length, fftLength, real, imag, interpRatio, maxFftLength, logFactor);
    return destination;
}

void SpectralMagnitudeScaler::linearMagnitude(float* out, int32_t index, int32_t end, const float* re,
                                              const float* im, double ratio)
{
    // A bin's peak amplitude times 1/sqrt(2): the RMS of the sine it stands for.
    const float factor = static_cast<float>(ratio * 0.707106781186);
    for (int32_t i = index; i < end; ++i) {
        // Squaring in double keeps large float parts from overflowing. Parts 3 and 4 at ratio 1
        // give 5, written as about 3.54.
        const double p = double(re[i]) * re[i] + double(im[i]) * im[i];
        out[i - index] = static_cast<float>(std::sqrt(p)) * factor;
    }
}

void SpectralMagnitudeScaler::realMagnitude(float* out, int32_t index, int32_t end, const float* part, double ratio)
{
    const float factor = static_cast<float>(ratio);
    for (int32_t i = index; i < end; ++i)
        out[i - index] = part[i] * factor;
}

// Takes the requested length instead of the clipped end, since centring depends on the width asked
// for. With maxFftLength 1000 and length 700, 500 bins go to samples 100 to 599 and the samples on
// either side keep their old contents.
void SpectralMagnitudeScaler::logMagnitude(float* out, int32_t index, int32_t length, int32_t fftLength,
                                           const float* re, const float* im, double ratio, int32_t maxFftLength,
                                           float logFactor)
{
    const float twice = logFactor + logFactor;
    const auto c = static_cast<float>(twice * std::log10(ratio));
    // The 3.01 dB taken off turns peak power into mean square. With logFactor 10, ratio 1 and
    // reference 0.2236 the offset is about 10, so a power of 0.1 reads about 0 dB.
    const auto off = static_cast<float>(-20.0 * std::log10(refLevelOffset) - 3.0102999566 + c);
    const int32_t half = maxFftLength / 2;
    int32_t count = length, shift = 0;
    if (half < length) {
        count = half;
        shift = (length - half) / 2;
    }
    // Never past the transform's bins.
    const int32_t end = static_cast<int32_t>(std::min<int64_t>(int64_t{index} + count, fftLength));
    for (int32_t i = index; i < end; ++i) {
        const double p = double(re[i]) * re[i] + double(im[i]) * im[i];
        out[i - index + shift] = p == 0.0 ? -200.0f : static_cast<float>(logFactor * std::log10(p) + off);
    }
}

// ---- Phase

SpectralPhaseScaler::SpectralPhaseScaler() = default;

// Turns the dB setting into raw bin power: 10^(dB/10) times twice the squared reference, over the
// squared ratio. The defaults of -35 dB, 0.2236 and ratio 1 give about 3.16e-5.
double SpectralPhaseScaler::getPhaseSuppressThreshold() const
{
    return std::pow(10.0, 0.1 * suppressThreshold + 2.0 * std::log10(refLevelOffset * 1.414213562373) -
                              2.0 * std::log10(interpRatio));
}

GenericResourceAdaptor* SpectralPhaseScaler::execute(int32_t index, int32_t length, int32_t fftLength, float* real,
                                                     float* imag, GenericResourceAdaptor* destination,
                                                     double ratio, double referencePercent, double triggerOffset)
{
    // Magnitude runs in any state but OFF; phase needs exactly ON.
    if (phaseState != spectralstate::ON || destination == nullptr || index < 0 || length <= 0)
        return destination;
    auto* out = static_cast<float*>(destination->pvBaseAddressGet());
    if (out == nullptr)
        return destination;
    // Stored before phase() runs because the suppression threshold reads it.
    interpRatio = ratio;
    const int32_t end = static_cast<int32_t>(std::min<int64_t>(int64_t{index} + length, fftLength));
    phase(out, real, imag, index, end, fftLength, referencePercent, triggerOffset);
    return destination;
}

void SpectralPhaseScaler::moveZeroPhaseRefTo50Percent(float* re, float* im, int32_t index, int32_t end)
{
    // Half a frame of shift turns bin i by i half turns, so just the odd bins change sign. index |
    // 1 is the first odd bin from index on: 5 for both 4 and 5.
    for (int32_t i = index | 1; i < end; i += 2) {
        re[i] = -re[i];
        im[i] = -im[i];
    }
}

void SpectralPhaseScaler::moveZeroPhaseRefToXPercent(float* re, float* im, int32_t index, int32_t end,
                                                     double percent)
{
    for (int32_t i = index; i < end; ++i) {
        // The constant is 2 pi / 100. At 25 percent bin 1 turns by 90 degrees and (r, m) becomes
        // (-m, r).
        const double theta = percent * 0.06283185307 * i;
        const double c = std::cos(theta), s = std::sin(theta);
        const double r = re[i], m = im[i];
        re[i] = static_cast<float>(r * c - m * s);
        im[i] = static_cast<float>(m * c + r * s);
    }
}

void SpectralPhaseScaler::computePhase(float* re, const float* im, int32_t index, int32_t end, int32_t fftLength,
                                       double triggerOffset, double unit)
{
    const double threshold = getPhaseSuppressThreshold();
    for (int32_t i = index; i < end; ++i) {
        const double p = double(re[i]) * re[i] + double(im[i]) * im[i];
        double phi = 0.0;
        if (p > threshold) {
            phi = (std::atan2(double(im[i]), double(re[i])) - triggerOffset * 2.0 * kScalerPi * i / fftLength) * unit;
            // One added turn lifts a phase below minus half a turn: -200 degrees becomes 160.
            if (phi < -kScalerPi * unit)
                phi += 2.0 * kScalerPi * unit;
        }
        re[i] = static_cast<float>(phi);
    }
}

// Adds whole turns where neighbours differ by more than half a turn, walking outwards from
// reference, whose own phase stays as computed. In degrees, 170 followed by -170 is a step of 340,
// so 360 is added and the second becomes 190.
void SpectralPhaseScaler::phaseUnwrap(float* phase, int32_t index, int32_t end, int32_t reference, double unit)
{
    const double full = 2.0 * kScalerPi * unit, half = kScalerPi * unit;
    // The steps compare the phases as computed, before any bin is moved.
    double acc = 0.0;
    float previous = phase[reference];
    for (int32_t i = reference; i + 1 < end; ++i) {
        const float next = phase[i + 1];
        const double d = double(previous) - next;
        if (d > half)
            acc += full;
        else if (d < -half)
            acc -= full;
        previous = next;
        phase[i + 1] = static_cast<float>(next + acc);
    }
    acc = 0.0;
    // The forward pass left phase[reference] alone, so the backward walk starts from the same
    // value with a fresh sum.
    previous = phase[reference];
    for (int32_t i = reference; i > index; --i) {
        const float next = phase[i - 1];
        const double d = double(previous) - next;
        if (d > half)
            acc += full;
        else if (d < -half)
            acc -= full;
        previous = next;
        phase[i - 1] = static_cast<float>(next + acc);
    }
}

void SpectralPhaseScaler::phase(float* out, float* re, float* im, int32_t index, int32_t end, int32_t fftLength,
                                double referencePercent, double triggerOffset)
{
    if (end <= index)
        return;
    const bool groupDelay = valueUnits.equals("Group Delay");
    const double unit = valueUnits.equals("Degrees") || groupDelay ? kScalerDegreesPerRadian : 1.0;
    const bool unwrap = unwrapState == spectralstate::ON || groupDelay;

    if (referencePercent > 49.9999999 && referencePercent < 50.0000001)
        moveZeroPhaseRefTo50Percent(re, im, index, end);
    else
        moveZeroPhaseRefToXPercent(re, im, index, end, referencePercent);

    // The strongest bin anchors the unwrapping. It has to be found here, while re still holds real
    // parts; among equal powers the first one stays.
    int32_t reference = index;
    if (unwrap) {
        float best = -1.0f;
        for (int32_t i = index; i < end; ++i) {
            const float p = re[i] * re[i] + im[i] * im[i];
            if (p > best) {
                best = p;
                reference = i;
            }
        }
    }
    computePhase(re, im, index, end, fftLength, triggerOffset, unit);
    if (unwrap)
        phaseUnwrap(re, index, end, reference, unit);

    if (groupDelay) {
        // A single bin has no neighbour to differ from, and no interval no
        // delay: nothing is written.
        if (end - index < 2 || frequencyInterval == 0.0)
            return;
        // A falling phase gives a positive delay in seconds: 36 degrees less per bin at 100 Hz per
        // bin is 36 / 36000, or 1 ms.
        for (int32_t i = index; i + 1 < end; ++i)
            out[i - index] = (re[i] - re[i + 1]) / static_cast<float>(frequencyInterval * 360.0);
        // n bins have n - 1 differences, so the last one is repeated.
        out[end - 1 - index] = out[end - 2 - index];
        return;
    }
    for (int32_t i = index; i < end; ++i)
        out[i - index] = re[i];
}
