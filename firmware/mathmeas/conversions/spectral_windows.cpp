/*
 * Fills a caller's float buffer with window coefficients. WindowSelector hands buffer and length
 * to the window object its type picks, and that object records both and computes in place. The
 * cosine-sum windows share one class that evaluates a coefficient table chosen by windowType, so
 * setWindowType has to come before its execute. The sample buffer stays the caller's; the heap
 * copies of the tables belong to the cosine class.
 */
#include "mathmeas/conversions/spectral_windows.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Entry 0 is the window's bin width; the computation starts at entry 1.
const double kHamming[] = {1.3, 0.543478, 0.456522};
const double kHanning[] = {1.44, 0.5, 0.5};
const double kBlackmanHarris[] = {1.8, 0.35875, 0.48829, 0.14128, 0.01168};
const double kKaiserBessel[] = {1.67, 0.40243, 0.498, 0.09831, 0.00122};
// Entries 1 to 9 are symmetric about 0.2113348, the constant term, so the term at index k can
// serve as harmonic k - 4.
const double kFlattop2[] = {3.77,     0.003745, -0.043084, 0.139512, -0.206985,
                            0.2113348, -0.206985, 0.139512, -0.043084, 0.003745};

template <size_t N>
double* copyOf(const double (&table)[N])
{
    double* t = new double[N];
    std::memcpy(t, table, sizeof table);
    return t;
}

}  // namespace

Window::Window(uint32_t, float* d, int32_t n) : binWidth(2.0), data(d), length(n), windowType(SPECTRALgaussian) {}

void Window::initialize(uint32_t type, float*, int32_t) { windowType = type; }

float* Window::execute(float* d, int32_t) { return d; }

float* WindowRectangular::execute(float* d, int32_t n)
{
    data = d;
    length = n;
    return d;
}

WindowGaussian::WindowGaussian() { initialize(); }

WindowGaussian::WindowGaussian(uint32_t type, float* d, int32_t n) : Window(type, d, n) { initialize(); }

void WindowGaussian::initialize()
{
    alpha = 3.75;
    binWidth = 2.0;
}

float* WindowGaussian::execute(float* d, int32_t n)
{
    data = d;
    length = n;
    gaussian();
    return d;
}

void WindowGaussian::gaussian()
{
    const int32_t n = length;
    if (n <= 0)
        return;
    // The bell falls to exp(-7.03), about 0.0009 of its peak, half a window from the centre when
    // alpha is 3.75. Its mean is then about 0.334, which k lifts to 1; k does not follow alpha.
    const double b = 2.0 * alpha / n;
    const int32_t m = n / 2;
    // f is 0.5 for an odd length and 0 for an even one. Both branches compute the left half and
    // mirror it: for 5 points data[2], [1], [0] are computed, then [4] and [3] copied from [0] and
    // [1].
    const double f = n / 2.0 - m;
    const double k = 2.99260424983844;
    if (f > 0.49 && f < 0.51) {
        // Odd length: the single peak at m.
        for (int32_t i = 0; i <= m; ++i)
            data[m - i] = static_cast<float>(k * std::exp(-0.5 * b * b * i * i));
        for (int32_t i = 0; i < m; ++i)
            data[n - 1 - i] = data[i];
    } else {
        // Even length: m - 1 and m both hold the peak.
        for (int32_t i = 0; i < m; ++i)
            data[m - 1 - i] = static_cast<float>(k * std::exp(-0.5 * b * b * i * i));
        for (int32_t i = 0; i < m; ++i)
            data[n - 1 - i] = data[i];
    }
}

WindowOstrel::WindowOstrel() { initialize(); }

WindowOstrel::WindowOstrel(uint32_t type, float* d, int32_t n) : Window(type, d, n) { initialize(); }

void WindowOstrel::initialize() { binWidth = 2.4; }

float* WindowOstrel::execute(float* d, int32_t n)
{
    data = d;
    length = n;
    mvlExponentialWindow();
    return d;
}

void WindowOstrel::mvlExponentialWindow()
{
    const double n = length;
    // The rising edge is at half height at c - h and the falling one at c + h. For 961 points c is
    // 192 and h is 160, so these lie at 32 and 352; the falling edge is 16 times wider.
    const double c = (n - 1.0) / 5.0;   // the peak region, a fifth into the gate
    const double h = (n - 1.0) / 6.0;
    auto edges = [&](double x) {
        const double rising = 1.0 / (1.0 + std::pow(2.0, -(x - c + h) / (n / 32.0)));
        const double falling = 1.0 - 1.0 / (1.0 + std::pow(2.0, -(x - c - h) / (n / 2.0)));
        return rising * falling;
    };
    // Normalises the product to 1 at n / 5, so the coefficient there is the constant below, about
    // 4.3.
    const double g = std::pow(edges(n / 5.0), -12.0);
    for (int32_t i = 0; i < length; ++i)
        data[i] = static_cast<float>(g * 4.30461857905 * std::pow(edges(i), 12.0));
}

WindowCosineSeries::WindowCosineSeries() { initialize(); }

WindowCosineSeries::WindowCosineSeries(uint32_t type, float* d, int32_t n) : Window(type, d, n) { initialize(); }

WindowCosineSeries::~WindowCosineSeries() { release(); }

void WindowCosineSeries::release()
{
    delete[] hamming;
    delete[] hanning;
    delete[] blackHarris;
    delete[] flattop2;
    delete[] kaiserBessel;
}

void WindowCosineSeries::initialize()
{
    binWidth = 2.4;
    coeffArrayLength = 3;
    // A second initialize must not leak the first tables.
    release();
    hamming = copyOf(kHamming);
    hanning = copyOf(kHanning);
    blackHarris = copyOf(kBlackmanHarris);
    flattop2 = copyOf(kFlattop2);
    kaiserBessel = copyOf(kKaiserBessel);
}

// The counts include entry 0, so the series has one term fewer. This hides the base's setter,
// which is not virtual: called through a Window reference, the count would not follow the type.
void WindowCosineSeries::setWindowType(uint32_t type)
{
    if (type == SPECTRALkaiserBessel || type == SPECTRALblackmanHarris)
        coeffArrayLength = 5;
    else if (type == SPECTRALflattop2)
        coeffArrayLength = 10;
    else
        coeffArrayLength = 3;
    windowType = type;
}

const double* WindowCosineSeries::getWinCoeff(uint32_t type) const
{
    switch (type) {
    case SPECTRALhamming: return hamming;
    case SPECTRALhanning: return hanning;
    case SPECTRALkaiserBessel: return kaiserBessel;
    case SPECTRALblackmanHarris: return blackHarris;
    case SPECTRALflattop2: return flattop2;
    default: return nullptr;
    }
}

float* WindowCosineSeries::execute(float* d, int32_t n)
{
    data = d;
    length = n;
    cosSeriesWindow();
    return d;
}

void WindowCosineSeries::cosSeriesWindow()
{
    // The constructors leave no cosine type selected, so until setWindowType picks one the lookup
    // is null and the buffer stays untouched.
    const double* t = getWinCoeff(windowType);
    if (t == nullptr || length <= 0)
        return;
    const double* a = t + 1;
    const int32_t terms = coeffArrayLength - 1;
    const int32_t n = length;
    const double omega = 2.0 * kPi / n;
    if (windowType == SPECTRALflattop2) {
        // Centred at n/2 by the alternating signs of its terms.
        for (int32_t i = 0; i < n; ++i) {
            // Harmonics run from -4 to 4, so each cosine pair counts twice. The factor 4.732 is
            // about 1 / 0.2113348, the reciprocal of the constant term.
            float acc = 0.0f;
            for (int32_t k = 0; k < 9; ++k)
                acc = static_cast<float>(a[k] * std::cos(omega * (k - 4) * i) + acc);
            data[i] = acc * 4.732f;
        }
        return;
    }
    // Dividing by the constant term brings the mean to 1. For Hanning the coefficient at i = 0 is
    // (0.5 - 0.5) * 2 = 0, and at n / 2 it is (0.5 + 0.5) * 2 = 2.
    const float scale = static_cast<float>(1.0 / a[0]);
    for (int32_t i = 0; i < n; ++i) {
        float acc = 0.0f;
        for (int32_t k = 0; k < terms; ++k)
            acc = static_cast<float>(a[k] * std::cos(omega * k * (i - n / 2.0)) + acc);
        data[i] = acc * scale;
    }
}

WindowSelector::WindowSelector(uint32_t t, float* d, int32_t n) : type(t) { initialize(t, d, n); }

// Computes nothing: the coefficients appear on execute, which replaces buffer and length by its
// own arguments.
void WindowSelector::initialize(uint32_t t, float* d, int32_t n)
{
    data = d;
    gaussian.setData(d);
    gaussian.setLength(n);
    ostrel.setData(d);
    ostrel.setLength(n);
    rectangle.setData(d);
    rectangle.setLength(n);
    cosineSeries.setData(d);
    cosineSeries.setLength(n);
    type = t;
    length = n;
}

void WindowSelector::execute(float* d, int32_t n)
{
    data = d;
    length = n;
    switch (type) {
    case SPECTRALgaussian: data = gaussian.execute(d, n); break;
    case SPECTRALmvlExponential: data = ostrel.execute(d, n); break;
    case SPECTRALrectangular: data = rectangle.execute(d, n); break;
    case SPECTRALhamming:
    case SPECTRALhanning:
    case SPECTRALblackmanHarris:
    case SPECTRALkaiserBessel:
    case SPECTRALflattop2:
        // Set again on each run, because setType may have changed the type since the last one and
        // the table and its count must match.
        cosineSeries.setWindowType(type);
        data = cosineSeries.execute(d, n);
        break;
    default: break;
    }
}
