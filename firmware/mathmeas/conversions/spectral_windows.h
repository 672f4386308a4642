// Spectral windows: the coefficients the gated samples are multiplied by before
// the FFT. Every window but the rectangular one is scaled to a mean (coherent
// gain) of about 1, so that a sine's amplitude reads the same under any window.
#pragma once
#include <cstdint>

// Window types: enumerator identifiers of the definition (spectral_windowType).
constexpr uint32_t SPECTRALrectangular = 0x009EC004;
constexpr uint32_t SPECTRALgaussian = 0x009D4004;
constexpr uint32_t SPECTRALmvlExponential = 0x00AE8004;
constexpr uint32_t SPECTRALhamming = 0x009D8004;
constexpr uint32_t SPECTRALhanning = 0x009DC004;
constexpr uint32_t SPECTRALblackmanHarris = 0x009C4004;
constexpr uint32_t SPECTRALkaiserBessel = 0x00AE4004;
constexpr uint32_t SPECTRALflattop2 = 0x009D0004;

// Held by value; no virtual operations.
class Window {
public:
    Window() = default;
    // The type argument is not taken: a window made this way is a Gaussian.
    Window(uint32_t type, float* data, int32_t length);
    void initialize(uint32_t type, float* data, int32_t length);
    float* execute(float* data, int32_t length);

    double getRbwInBins() const { return binWidth; }
    void setRbwInBins(double bins) { binWidth = bins; }
    float* getData() const { return data; }
    void setData(float* d) { data = d; }
    int32_t getLength() const { return length; }
    void setLength(int32_t n) { length = n; }
    uint32_t getWindowType() const { return windowType; }
    void setWindowType(uint32_t type) { windowType = type; }

protected:
    double binWidth = 0.0;   // resolution bandwidth in FFT bins
    float* data = nullptr;   // the caller's coefficient buffer
    int32_t length = 0;
    uint32_t windowType = 0;
};

class WindowRectangular : public Window {
public:
    WindowRectangular() = default;
    WindowRectangular(uint32_t type, float* data, int32_t length) : Window(type, data, length) {}
    // Writes nothing: the analyzer does not multiply by a rectangular window.
    float* execute(float* d, int32_t n);
};

class WindowGaussian : public Window {
public:
    WindowGaussian();
    WindowGaussian(uint32_t type, float* data, int32_t length);
    void initialize();
    float* execute(float* d, int32_t n);
    void gaussian();

    double getAlphaForGaussian() const { return alpha; }
    void setAlphaForGaussian(double a) { alpha = a; }

private:
    double alpha = 0.0;
};

// A product of two base-2 logistic edges, raised to the 12th power.
class WindowOstrel : public Window {
public:
    WindowOstrel();
    WindowOstrel(uint32_t type, float* data, int32_t length);
    void initialize();
    float* execute(float* d, int32_t n);
    void mvlExponentialWindow();
};

class WindowCosineSeries : public Window {
public:
    WindowCosineSeries();
    WindowCosineSeries(uint32_t type, float* data, int32_t length);
    ~WindowCosineSeries();
    WindowCosineSeries(const WindowCosineSeries&) = delete;
    WindowCosineSeries& operator=(const WindowCosineSeries&) = delete;

    // Bin width, coefficient count and the five tables (entry 0 of each is the
    // window's bin width, then a(0), a(1), ...).
    void initialize();
    void setWindowType(uint32_t type);
    // Null for a type that is none of the five cosine windows.
    const double* getWinCoeff(uint32_t type) const;
    float* execute(float* d, int32_t n);
    void cosSeriesWindow();

    const double* getHammingCoeff() const { return hamming; }
    const double* getHanningCoeff() const { return hanning; }
    const double* getBlackHarrisCoeff() const { return blackHarris; }
    const double* getFlattop2Coeff() const { return flattop2; }
    const double* getKaiserBesselCoeff() const { return kaiserBessel; }
    int32_t getCoeffArrayLength() const { return coeffArrayLength; }
    void setCoeffArrayLength(int32_t n) { coeffArrayLength = n; }

private:
    void release();

    double* hamming = nullptr;
    double* hanning = nullptr;
    double* blackHarris = nullptr;
    double* flattop2 = nullptr;
    double* kaiserBessel = nullptr;
    int32_t coeffArrayLength = 0;
};

// One window of each kind; computes the selected type into the caller's buffer.
class WindowSelector {
public:
    WindowSelector() = default;
    WindowSelector(uint32_t type, float* data, int32_t length);
    void initialize(uint32_t type, float* d, int32_t n);
    // Nothing is computed for a type that is no window.
    void execute(float* d, int32_t n);

    float* getData() const { return data; }
    void setData(float* d) { data = d; }
    WindowGaussian& getGaussian() { return gaussian; }
    WindowOstrel& getOstrel() { return ostrel; }
    WindowRectangular& getRectangle() { return rectangle; }
    WindowCosineSeries& getCosineSeries() { return cosineSeries; }
    uint32_t getType() const { return type; }
    void setType(uint32_t t) { type = t; }
    int32_t getLength() const { return length; }
    void setLength(int32_t n) { length = n; }

private:
    float* data = nullptr;
    WindowGaussian gaussian;
    WindowOstrel ostrel;
    WindowRectangular rectangle;
    WindowCosineSeries cosineSeries;
    uint32_t type = 0;
    int32_t length = 0;
};
