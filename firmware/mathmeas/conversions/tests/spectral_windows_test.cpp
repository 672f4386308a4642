// The spectral windows against their closed forms, their shapes and gains, the
// selector's choice, the coefficient tables, and the owned text class.
#include "mathmeas/conversions/spectral_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

#include "mathmeas/conversions/spectral_string.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// This is about the reciprocal of the bell's own mean, sqrt(2 pi) / 7.5 * erf(3.75 / sqrt 2) =
// 0.33416, so the scaled window averages one.
constexpr double kGaussPeak = 2.99260424983844;

// The buffer starts at -7, a value none of the closed forms below reaches, so entries the selector
// leaves alone can be told from computed ones. The pointer check is an EXPECT because a fatal
// assertion cannot be used in a function that returns a value.
std::vector<float> computed(uint32_t type, int32_t n)
{
    std::vector<float> w(n, -7.0f);
    WindowSelector selector(type, w.data(), n);
    selector.execute(w.data(), n);
    EXPECT_EQ(selector.getData(), w.data());
    return w;
}

// The 0.0 start makes the sum run in double; a float start would round at every step and blur the
// 1e-5 comparisons.
double mean(const std::vector<float>& w) { return std::accumulate(w.begin(), w.end(), 0.0) / w.size(); }

double gaussian(int32_t n, int32_t i)
{
    // With this scale b * d comes to about 3.75 at the edges for any n. For n = 1000 and i = 0, d
    // is 499 and b * d is 3.7425, which gives about 0.0027.
    const double b = 2.0 * 3.75 / n;
    const int32_t m = n / 2;
    // Odd: distance from m; even: each half from its own peak (m - 1 or m).
    const double d = n % 2 == 1 ? i - m : (i < m ? m - 1 - i : i - m);
    return kGaussPeak * std::exp(-0.5 * b * b * d * d);
}

double exponential(int32_t n, int32_t i)
{
    // For n = 1000 the rising factor of g is one half at c - h = 33.3 and the falling one at c + h
    // = 366.3. The rise is scaled by n / 32 and the fall by n / 2, hence the asymmetry.
    const double N = n, c = (N - 1) / 5, h = (N - 1) / 6;
    auto g = [&](double x) {
        return 1.0 / (1.0 + std::pow(2.0, -(x - c + h) / (N / 32))) *
               (1.0 - 1.0 / (1.0 + std::pow(2.0, -(x - c - h) / (N / 2))));
    };
    // Dividing by g(N / 5) pins the value a fifth of the way in to the leading constant; the 12th
    // power narrows the hump.
    return 4.30461857905 * std::pow(g(i) / g(N / 5), 12.0);
}

// Measuring the phase from n / 2 turns the usual alternating signs into plus signs, so the
// coefficients are all given positive. Dividing by a[0] makes the mean one. Blackman-Harris at i =
// n / 2 sums to 1 and yields 1 / 0.35875 = 2.787.
double cosines(const std::vector<double>& a, int32_t n, int32_t i)
{
    double sum = 0.0;
    for (size_t k = 0; k < a.size(); ++k)
        sum += a[k] * std::cos(2.0 * kPi * k * (i - n / 2.0) / n);
    return sum / a[0];
}

struct ClosedForm {
    uint32_t type;
    const char* name;
    std::function<double(int32_t n, int32_t i)> value;
};

TEST(SpectralWindows, EveryWindowAgreesWithItsClosedForm)
{
    // Dividing the Hanning series 0.5 - 0.5 cos by its constant term gives the 1 - cos used here.
    const ClosedForm forms[] = {
        {SPECTRALgaussian, "Gaussian", gaussian},
        {SPECTRALmvlExponential, "exponential", exponential},
        {SPECTRALhanning, "Hanning", [](int32_t n, int32_t i) { return 1.0 - std::cos(2.0 * kPi * i / n); }},
        {SPECTRALhamming, "Hamming",
         [](int32_t n, int32_t i) { return (0.543478 - 0.456522 * std::cos(2.0 * kPi * i / n)) / 0.543478; }},
        {SPECTRALblackmanHarris, "Blackman-Harris",
         [](int32_t n, int32_t i) { return cosines({0.35875, 0.48829, 0.14128, 0.01168}, n, i); }},
        {SPECTRALkaiserBessel, "Kaiser-Bessel",
         [](int32_t n, int32_t i) { return cosines({0.40243, 0.498, 0.09831, 0.00122}, n, i); }},
        {SPECTRALflattop2, "flat-top",
         [](int32_t n, int32_t i) {
             const double w = 2.0 * kPi * i / n;
             return 4.732 * (0.2113348 - 0.41397 * std::cos(w) + 0.279024 * std::cos(2 * w) -
                             0.086168 * std::cos(3 * w) + 0.00749 * std::cos(4 * w));
         }},
    };
    for (const ClosedForm& f : forms)
        for (const int32_t n : {1000, 1001}) {
            const std::vector<float> w = computed(f.type, n);
            double peak = 0.0;
            for (int32_t i = 0; i < n; ++i)
                peak = std::max(peak, std::fabs(f.value(n, i)));
            // Relative to the peak: the edges of the cosine windows come out of
            // sums rounded to float term by term.
            for (int32_t i = 0; i < n; ++i)
                ASSERT_NEAR(w[i], f.value(n, i), 2e-6 * peak) << f.name << " n " << n << " i " << i;
        }
}

TEST(SpectralWindows, GaussianPeaksAndSymmetry)
{
    // Length 801 has one centre, at 400, while length 800 has two equal ones, at 399 and 400. The
    // mirrored samples are compared exactly, not within a tolerance.
    const std::vector<float> odd = computed(SPECTRALgaussian, 2 * 400 + 1);
    EXPECT_EQ(odd[400], static_cast<float>(kGaussPeak));
    for (int32_t i = 1; i <= 400; ++i) {
        ASSERT_EQ(odd[400 - i], odd[400 + i]) << i;
        ASSERT_LT(odd[400 - i], odd[400]) << i;
    }
    const std::vector<float> even = computed(SPECTRALgaussian, 2 * 400);
    EXPECT_EQ(even[399], static_cast<float>(kGaussPeak));
    EXPECT_EQ(even[400], static_cast<float>(kGaussPeak));
    for (int32_t i = 0; i < 400; ++i)
        ASSERT_EQ(even[399 - i], even[400 + i]) << i;
    EXPECT_LT(even[398], even[399]);
}

TEST(SpectralWindows, ExponentialPeaksAFifthInAndIsAsymmetric)
{
    const std::vector<float> w = computed(SPECTRALmvlExponential, 1000);
    // The maximum falls at 194 and not at 200 because the falling factor already slopes down where
    // the rising one levels off.
    EXPECT_EQ(std::max_element(w.begin(), w.end()) - w.begin(), 194);
    EXPECT_NEAR(mean(w), 1.0, 1e-3);
    // A short rise before the peak, a long fall after it.
    EXPECT_LT(w[194 - 100], 0.5 * w[194 + 100]);
}

TEST(SpectralWindows, GainsAreAboutOne)
{
    // Over a full period the cosine terms sum to zero, so the mean is the constant term divided by
    // itself.
    for (const uint32_t type : {SPECTRALhanning, SPECTRALhamming, SPECTRALblackmanHarris, SPECTRALkaiserBessel})
        for (const int32_t n : {1000, 1001, 4096})
            EXPECT_NEAR(mean(computed(type, n)), 1.0, 1e-5) << std::hex << type << std::dec << " n " << n;
    // The flat-top scale is not the exact reciprocal of its constant term: the product is
    // 1.000036, which would miss one by more than the tolerance.
    EXPECT_NEAR(mean(computed(SPECTRALflattop2, 1000)), 4.732 * 0.2113348, 1e-5);
    const std::vector<float> hanning = computed(SPECTRALhanning, 1000);
    EXPECT_EQ(hanning[500], 2.0f);
    EXPECT_EQ(hanning[0], 0.0f);
}

TEST(SpectralWindows, RectangularAndUnlistedTypesLeaveTheBuffer)
{
    for (const uint32_t type : {SPECTRALrectangular, 0x00268004u /* ON */, 0u}) {
        const std::vector<float> w = computed(type, 100);
        EXPECT_TRUE(std::all_of(w.begin(), w.end(), [](float v) { return v == -7.0f; })) << std::hex << type;
    }
}

TEST(SpectralWindows, ConstructorsAndCoefficientTables)
{
    float buffer[4];
    EXPECT_EQ(WindowGaussian().getRbwInBins(), 2.0);
    EXPECT_EQ(WindowGaussian().getAlphaForGaussian(), 3.75);
    // The bandwidth stays that of the Gaussian class even when another type is passed in.
    EXPECT_EQ(WindowGaussian(SPECTRALhanning, buffer, 4).getRbwInBins(), 2.0);
    EXPECT_EQ(WindowRectangular(SPECTRALrectangular, buffer, 4).getRbwInBins(), 2.0);
    EXPECT_EQ(WindowOstrel().getRbwInBins(), 2.4);
    EXPECT_EQ(WindowCosineSeries().getRbwInBins(), 2.4);
    EXPECT_EQ(WindowCosineSeries().getCoeffArrayLength(), 3);
    // The base constructor takes no type: it makes a Gaussian.
    const Window w(SPECTRALhanning, buffer, 4);
    EXPECT_EQ(w.getWindowType(), SPECTRALgaussian);
    EXPECT_EQ(w.getRbwInBins(), 2.0);
    EXPECT_EQ(w.getData(), buffer);
    EXPECT_EQ(w.getLength(), 4);

    WindowCosineSeries c;
    const struct {
        uint32_t type;
        int32_t length;
    } lengths[] = {{SPECTRALkaiserBessel, 5}, {SPECTRALblackmanHarris, 5}, {SPECTRALflattop2, 10},
                   {SPECTRALhamming, 3},      {SPECTRALhanning, 3},        {SPECTRALgaussian, 3}};
    // The Gaussian has no table, yet a length of 3 is reported for it; only the null from
    // getWinCoeff below tells the two cases apart.
    for (const auto& l : lengths) {
        c.setWindowType(l.type);
        EXPECT_EQ(c.getCoeffArrayLength(), l.length) << std::hex << l.type;
        EXPECT_EQ(c.getWindowType(), l.type);
    }
    EXPECT_EQ(c.getWinCoeff(SPECTRALkaiserBessel), c.getKaiserBesselCoeff());
    // The Kaiser-Bessel and Blackman-Harris tables hold series term k at index k + 1: 0.498 is
    // term 1 and 0.01168 is term 3. The flat-top table has its constant term at index 5.
    EXPECT_EQ(c.getKaiserBesselCoeff()[2], 0.498);
    EXPECT_EQ(c.getHammingCoeff()[0], 1.3);
    EXPECT_EQ(c.getBlackHarrisCoeff()[4], 0.01168);
    EXPECT_EQ(c.getFlattop2Coeff()[5], 0.2113348);
    EXPECT_EQ(c.getWinCoeff(SPECTRALgaussian), nullptr);
    c.initialize();   // a second set of tables, the first freed (ASan sees a leak otherwise)
    EXPECT_EQ(c.getHanningCoeff()[1], 0.5);
}

TEST(SpectralString, HoldsACopy)
{
    char text[] = "Off";
    String s(text);
    // Changing the caller's array afterwards shows whether the object kept a pointer or took a
    // copy.
    text[0] = 'X';
    EXPECT_STREQ(s.getString(), "Off");
    EXPECT_EQ(s.getLength(), 3);
    EXPECT_TRUE(s.equals("Off"));
    EXPECT_FALSE(s.equals("Of"));
    s.store("SpectralAnalyzer");
    EXPECT_EQ(s.getLength(), 16);
    // The argument points into the object's own storage, so releasing that before copying would
    // read freed memory.
    s.store(s.getString());   // its own text
    EXPECT_STREQ(s.getString(), "SpectralAnalyzer");
    const String sized(5);
    // An object built from a number reports that number as its length, although its text is empty.
    EXPECT_EQ(sized.getLength(), 5);
    EXPECT_STREQ(sized.getString(), "");
    EXPECT_TRUE(String().equals(""));
}

}  // namespace
