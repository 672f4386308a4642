// Effective bits of a sampled sine: an FFT estimate of its frequency, refined by
// three-parameter least-squares fits (offset, cosine and sine terms at a given
// frequency), the residual turned into effective bits; for an interleaved
// digitizer the same fit on every pipe (every p-th sample) gives each pipe's
// offset, amplitude and timing error. Nothing here is re-entrant: the work
// buffers, the analysis record and the fit results are module-wide, and one
// analysis runs at a time (its owner holds the buffers).
#pragma once
#include <cstdint>

constexpr int32_t EBITS_MAXPIPES = 32;
constexpr int32_t EBITS_MAX_POINTS = 50000;   // of one analysis of a normal acquisition

// Statuses of the fits and analyses (0 is success).
constexpr int32_t EBITS_TOO_FEW_POINTS = -1;
constexpr int32_t EBITS_ILL_CONDITIONED = 15;
constexpr int32_t EBITS_BAD_PARAMETERS = 16;
constexpr int32_t EBITS_NEAR_DC_OR_NYQUIST = 17;
constexpr int32_t EBITS_NO_PEAK = 18;        // no FFT bin above 0 has any magnitude (a constant record)
constexpr int32_t EBITS_NO_BUFFER = 19;      // a work or residual buffer is missing

// Work buffers (32-bit floats), 0 while free; a non-zero pointer means another
// analysis holds them. The owner of an analysis allocates and frees them.
extern float* input_data;
extern float* fft_real;
extern float* fft_comp;
extern float* error_data;
// Floats each work buffer holds (set by the owner with the buffers; 0 unknown).
extern int32_t ebitsBufferPoints;

// Residual modes of an analysis.
enum EbitsResidualMode : int32_t {
    EBITS_RESID_NONE = 0,
    EBITS_RESID_MODEL = 1,
    EBITS_RESID_RECORD = 2,
    EBITS_RESID_BY_PHASE = 3,   // 4 to 6: the residual record with phases computed
};

struct BitsData {
    int32_t count;              // N, points to analyse
    int32_t pipes;              // p, pipes to analyse (0 none)
    const char* const* names;   // up to 8 hardware names of the pipes, or null
    float ebits;
    double freq;                // cycles per N samples
    double ampl;
    double phase;               // degrees
    double offset;
    int32_t residualMode;
    int32_t maskedPipes;        // bit i = pipe i
};
extern BitsData bits_data;

// Fit results of the last analysis.
extern double ysum, ysq_sum, ofs, cc, cs, sse, ri, pti, ssefmdf, ssefpdf;
extern double ysumIlv[EBITS_MAXPIPES], ofsIlv[EBITS_MAXPIPES], ccIlv[EBITS_MAXPIPES], csIlv[EBITS_MAXPIPES];
extern double sseIlv[EBITS_MAXPIPES], riIlv[EBITS_MAXPIPES], ptiIlv[EBITS_MAXPIPES];
extern double cond;   // condition estimate of the last decomposition
extern double nf;     // frequency of the last fit its checks rejected

// Bit 0: fit results and pipe tables; bit 1: the picosecond errors on one line;
// any non-zero value: the calibrations' summary lines. 0 at load.
extern int32_t interleaveDebug;

double sum_y(int32_t n, int32_t step, int32_t start, const float* samples);
double sum_y_sq(int32_t n, int32_t step, int32_t start, const float* samples);

// The IEEE 1057 three-parameter fit at frequency f (cycles per n samples) of the
// pipe samples[b + k a]; pipeSum is that pipe's sum, base its sum of squares.
int32_t bestfit3(int32_t n, int32_t a, int32_t b, const float* samples, double* offset, double* cosTerm,
                 double* sinTerm, double* residual, double f, double pipeSum, double base);

// LU decomposition with partial pivoting and a condition estimate, and the solve
// that uses it: matrices 1-based, column-major, leading dimension ndim (n <= 10).
void decomp(int32_t ndim, int32_t n, double* a, double* condition, int32_t* ipvt);
void solve(int32_t ndim, int32_t n, const double* a, double* b, const int32_t* ipvt);

// In-place radix-2 FFT of a real record (n a power of two); revbin(n) starts the
// bit-reversed index sequence, each revbin(0) gives its next index.
void fft2(float* re, float* im, int32_t n);
int32_t revbin(int32_t n);
void stepfft(float* re, float* im, int32_t n);
int32_t peakMagnitude(const float* re, const float* im, int32_t n);
void rect_to_polar(double x, double y, double* magnitude, double* phaseDegrees);
// Sorts rows of three doubles by their third value, ascending.
void kibsort(int32_t count, double* rows);

// First estimate of input_data's frequency (cycles per n samples), its uncertainty
// in *delta; -1 when the record has no frequency peak (EBITS_NO_PEAK).
double fftGuess(int32_t n, double* delta);
// Refined frequency, or minus the status of a failed fit.
double zeroin(double f, double delta, int32_t n);
// Analyses bits_data.count samples of input_data with bits_data.pipes pipes;
// errors (bits_data.pipes floats, or null) get each pipe's timing error in ps for a
// sample interval of samplePs.
int32_t computeBits(float* errors, int16_t samplePs);

// The interleaved variants: all pipes against one frequency.
int32_t bestfit3Ilv(double f, double base, int32_t n, int32_t p, const float* samples, double* offsets,
                    double* cosTerms, double* sinTerms, double* energies, double* residual, const double* pipeSums);
double fftGuessIlv(int32_t n, int32_t step, double* delta);
double zeroinIlv(double f, double delta, int32_t n, int32_t p);
int32_t computeBitsIlv(double pipePeriodPs, double signalPeriodPs, double* errors, const double* delays);
