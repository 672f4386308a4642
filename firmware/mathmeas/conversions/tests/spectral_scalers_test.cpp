// The magnitude and phase scalers over hand-filled spectra, against values
// worked out here from the definitions of the units.
#include "mathmeas/conversions/spectral_scalers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mathmeas/compiler/mathmeas_resource_adaptors.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kUnwritten = -12345.0f;

// A destination whose current frame is a plain float buffer.
class Out : public GenericResourceAdaptor {
public:
    explicit Out(size_t n) : samples(n, kUnwritten) {}
    void* pvBaseAddressGet() override { return samples.data(); }
    std::vector<float> samples;
};

struct Spectrum {
    explicit Spectrum(size_t n) : re(n, 0.0f), im(n, 0.0f) {}
    std::vector<float> re, im;
};

TEST(SpectralScalers, ConstructorsHoldTheirDocumentedValues)
{
    SpectralMagnitudeScaler m;
    EXPECT_EQ(m.getMagScale(), 1.0);
    EXPECT_EQ(m.getMagOffset(), 0.0);
    EXPECT_EQ(m.getMagState(), spectralstate::ON);
    EXPECT_STREQ(m.getValueUnits(), "dB");
    EXPECT_EQ(m.getRefLevelOffset(), 0.2236);
    EXPECT_EQ(m.getHorzOffset(), 0.0);
    EXPECT_EQ(m.getHorzScale(), 1.0);

    SpectralPhaseScaler p;
    EXPECT_EQ(p.getPhaseState(), spectralstate::OFF);
    EXPECT_STREQ(p.getValueUnits(), "deg");
    EXPECT_EQ(p.getPhaseScale(), 90.0);
    EXPECT_EQ(p.getPhaseOffset(), 0.0);
    EXPECT_EQ(p.getUnwrapState(), spectralstate::OFF);
    EXPECT_EQ(p.getRefLevelOffset(), 0.2236);
    EXPECT_EQ(p.getFrequencyInterval(), 1.0);
    EXPECT_EQ(p.getInterpRatio(), 1.0);
    // -35 dB at R 0.2236, ratio 1: 10^(-3.5 + 2 log10(0.2236 sqrt 2)).
    EXPECT_NEAR(p.getPhaseSuppressThreshold(), std::pow(10.0, -3.5) * 0.2236 * 0.2236 * 2.0, 1e-12);
}

TEST(SpectralScalers, MagnitudeUnitsOverOneFilledSpectrum)
{
    // Bins 2..5 of 16: (3, 4), (1, 0), (0, 0), (1e-20, 0).
    Spectrum s(16);
    s.re[2] = 3.0f, s.im[2] = 4.0f;
    s.re[3] = 1.0f;
    s.re[5] = 1e-20f;
    struct Case {
        const char* units;
        uint32_t state;
        float logFactor;
        double ratio;
        std::vector<float> expected;   // kUnwritten: left as it was
    };
    const float w = kUnwritten;
    const float tiny = static_cast<float>(10.0 * std::log10(1e-40) + 10.0);
    const Case cases[] = {
        {"LINEAR", spectralstate::ON, 10, 2.0, {5.0f * float(2.0 * 0.707106781186), float(2.0 * 0.707106781186), 0, float(1e-20 * 2.0 * 0.707106781186)}},
        {"REAL", spectralstate::ON, 10, 2.0, {6, 2, 0, 2e-20f}},
        {"IMAG", spectralstate::ON, 10, 2.0, {8, 0, 0, 0}},
        // 20 log10(5 / sqrt 2 / 0.2236); a zero bin -200; a tiny one its true level.
        {"DB", spectralstate::ON, 10, 1.0, {static_cast<float>(20 * std::log10(5.0) + 10.0), 10.0f, -200.0f, tiny}},
        // Power sources: half the factor.
        {"DB", spectralstate::ON, 5, 1.0, {static_cast<float>(5 * std::log10(25.0) + 10.0), 10.0f, -200.0f, static_cast<float>(5 * std::log10(1e-40) + 10.0)}},
        // The ratio adds 20 log10(ratio).
        {"DB", spectralstate::ON, 10, 10.0, {static_cast<float>(20 * std::log10(5.0) + 30.0), 30.0f, -200.0f, static_cast<float>(tiny + 20.0)}},
        {"DB", spectralstate::OFF, 10, 1.0, {w, w, w, w}},
        {"dB", spectralstate::ON, 10, 1.0, {w, w, w, w}},
        {"db", spectralstate::ON, 10, 1.0, {w, w, w, w}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.units) + " L " + std::to_string(c.logFactor) + " ratio " + std::to_string(c.ratio));
        SpectralMagnitudeScaler m;
        m.setValueUnits(c.units);
        m.setMagState(c.state);
        Out out(6);
        EXPECT_EQ(m.execute(2, 4, 16, s.re.data(), s.im.data(), &out, c.ratio, 2000000, c.logFactor), &out);
        for (size_t j = 0; j < 4; ++j)
            EXPECT_NEAR(out.samples[j], c.expected[j], std::fabs(c.expected[j]) * 1e-6 + 1e-3) << j;
        EXPECT_EQ(out.samples[4], kUnwritten);
    }
}

TEST(SpectralScalers, DecibelsOfARangeWiderThanHalfTheLargestTransformAreCentred)
{
    Spectrum s(32);
    for (size_t i = 0; i < 32; ++i)
        s.re[i] = 1.0f;
    SpectralMagnitudeScaler m;
    m.setValueUnits("DB");
    Out out(12);
    // Half of 16 is 8 < 12: 8 bins written from position (12 - 8) / 2 = 2.
    m.execute(0, 12, 32, s.re.data(), s.im.data(), &out, 1.0, 16, 10.0f);
    for (size_t j = 0; j < 12; ++j)
        EXPECT_EQ(out.samples[j] == kUnwritten, j < 2 || j >= 10) << j;
    EXPECT_NEAR(out.samples[2], 10.0f, 0.001f);
}

// Bins of amplitude 1 at the given phases (radians).
Spectrum ofPhases(const std::vector<double>& phases)
{
    Spectrum s(phases.size());
    for (size_t i = 0; i < phases.size(); ++i) {
        s.re[i] = static_cast<float>(std::cos(phases[i]));
        s.im[i] = static_cast<float>(std::sin(phases[i]));
    }
    return s;
}

std::vector<float> phaseOf(Spectrum s, const char* units, uint32_t unwrap, double percent, int32_t index = 0,
                           int32_t length = -1, double interval = 1.0)
{
    SpectralPhaseScaler p;
    p.setPhaseState(spectralstate::ON);
    p.setValueUnits(units);
    p.setUnwrapState(unwrap);
    p.setFrequencyInterval(interval);
    const auto n = static_cast<int32_t>(s.re.size());
    Out out(static_cast<size_t>(n));
    p.execute(index, length < 0 ? n - index : length, n, s.re.data(), s.im.data(), &out, 1.0, percent, 0.0);
    return out.samples;
}

TEST(SpectralScalers, PhaseReferencesSuppressionUnitsAndUnwrapping)
{
    // Percent 20 (not 50): no sign flips, bin i turned by 0.4 pi i; here the
    // phases are chosen to cancel that turn, so every bin reads 0.
    {
        std::vector<double> phases(8);
        for (size_t i = 0; i < 8; ++i)
            phases[i] = -0.4 * kPi * static_cast<double>(i);
        const std::vector<float> got = phaseOf(ofPhases(phases), "Radians", spectralstate::OFF, 20.0);
        for (size_t i = 0; i < 8; ++i)
            EXPECT_NEAR(std::remainder(got[i], 2 * kPi), 0.0, 1e-5) << i;
    }
    // Percent 50: every odd bin of the range turns by 180 degrees.
    {
        const std::vector<float> got = phaseOf(ofPhases(std::vector<double>(6, 0.25)), "Degrees",
                                               spectralstate::OFF, 50.0, 1);
        const double deg = 0.25 * 180.0 / kPi;
        for (size_t i = 1; i < 6; ++i)
            EXPECT_NEAR(got[i - 1], i % 2 == 1 ? deg - 180.0 : deg, 1e-3) << i;
    }
    // A bin at or below the threshold reads 0; the others keep their phase.
    {
        Spectrum s = ofPhases({1.0, 1.0, 1.0});
        SpectralPhaseScaler probe;
        const double t = probe.getPhaseSuppressThreshold();
        s.re[1] = static_cast<float>(std::sqrt(t) * 0.99);
        s.im[1] = 0.0f;
        const std::vector<float> got = phaseOf(s, "Radians", spectralstate::OFF, 50.0);
        EXPECT_NEAR(got[0], 1.0, 1e-6);
        EXPECT_EQ(got[1], 0.0f);
        EXPECT_NEAR(got[2], 1.0, 1e-6);
    }
}

TEST(SpectralScalers, UnwrappingContinuesBelowMinus180OnBothSidesOfTheStrongestBin)
{
    // Phases falling 40 degrees a bin (after the 50 percent flips) from 260 to
    // -180 - 40: through +180 left of the first of the equal strongest bins
    // (bin 4, at 100 degrees), through -180 right of it.
    const int n = 12;
    std::vector<double> phases(n);
    for (int i = 0; i < n; ++i) {
        const double want = (-40.0 * (i - 4) + 100.0) * kPi / 180.0;
        phases[i] = want + (i % 2 == 1 ? kPi : 0.0);   // undone by the flips
    }
    Spectrum s = ofPhases(phases);
    for (int i = 0; i < n; ++i) {
        const float k = i == 4 || i == 9 ? 2.0f : 1.0f;
        s.re[i] *= k, s.im[i] *= k;
    }
    const std::vector<float> wrapped = phaseOf(s, "Degrees", spectralstate::OFF, 50.0);
    const std::vector<float> unwrapped = phaseOf(s, "Degrees", spectralstate::ON, 50.0);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(unwrapped[i], -40.0 * (i - 4) + 100.0, 1e-3) << i;
        EXPECT_GE(wrapped[i], -180.0f) << i;
        EXPECT_LE(wrapped[i], 180.0f) << i;
    }
    // Group delay of phases falling 36 degrees a bin at 1000 Hz a bin.
    for (int i = 0; i < n; ++i) {
        const double want = -36.0 * i * kPi / 180.0;
        phases[i] = want + (i % 2 == 1 ? kPi : 0.0);
    }
    const std::vector<float> delay = phaseOf(ofPhases(phases), "Group Delay", spectralstate::OFF, 50.0, 0, -1, 1000.0);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(delay[i], 0.0001, 1e-8) << i;
}

TEST(SpectralScalers, RadiansAndDegreesDifferByTheUnitAndOddRangesWriteNoMore)
{
    const std::vector<float> deg = phaseOf(ofPhases({0.5, 0.7}), "Degrees", spectralstate::OFF, 20.0, 0, 1);
    const std::vector<float> rad = phaseOf(ofPhases({0.5, 0.7}), "Radians", spectralstate::OFF, 20.0, 0, 1);
    EXPECT_NEAR(deg[0], rad[0] * 57.29577951308232, 1e-4);
    EXPECT_EQ(deg[1], kUnwritten);
    // Group delay of one bin has no difference to take, an empty range nothing
    // at all: neither writes, before the output or in it.
    const std::vector<float> one = phaseOf(ofPhases({0.5, 0.7, 0.9}), "Group Delay", spectralstate::OFF, 50.0, 1, 1);
    for (float v : one)
        EXPECT_EQ(v, kUnwritten);
    const std::vector<float> none = phaseOf(ofPhases({0.5, 0.7}), "Group Delay", spectralstate::OFF, 50.0, 2, 1);
    for (float v : none)
        EXPECT_EQ(v, kUnwritten);
    // The constructor's "deg" is not "Degrees": it reads radians.
    EXPECT_EQ(phaseOf(ofPhases({0.5, 0.7}), "deg", spectralstate::OFF, 20.0, 0, 1)[0], rad[0]);
    // A scaler left OFF writes nothing.
    Spectrum s = ofPhases({0.5, 0.7});
    SpectralPhaseScaler off;
    Out out(2);
    off.execute(0, 2, 2, s.re.data(), s.im.data(), &out, 1.0, 50.0, 0.0);
    EXPECT_EQ(out.samples[0], kUnwritten);
}

}  // namespace
