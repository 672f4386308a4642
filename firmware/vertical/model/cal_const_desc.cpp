/*
 * Binds the calibration tables and the design values to static descriptors, and reads both through
 * one set of functions. getActual returns the stored constant and falls back to getNominal when it
 * is NaN; getNominal in turn tries an override, the design row and last a neutral default. The
 * descriptors hold pointers to the tables, not copies, so a changed constant takes effect at the
 * next read. Row numbers are channels and, like columns, are not range-checked.
 */
#include "vertical/cal_const_desc.h"

#include <cmath>
#include <cstring>

#include "diagnostics/vert_cal_tables.h"
#include "shellSym.h"

namespace {

// Nominal rows are the same for every channel.
const float NominalAttenuationGains[3] = {0.01f, 0.1f, 1.0f};
const float NominalPreampSensitivites[6] = {0.001f, 0.002f, 0.005f, 0.01f, 0.02f, 0.05f};
const float varigainBreakpoints[8] = {0.37f, 0.44f, 0.5f, 0.58f, 0.74f, 0.88f, 1.0f, 1.07f};
const float nominalVarigainSlope[1] = {1.2f};
const float nominalVarigainIntercept[1] = {-0.67f};
// Not const, because InvertGain also uses it for its actual rows, which are writable.
float invertGains[2] = {1.0f, -1.0f};

// All four channels point at one array. The casts only satisfy the descriptor's pointer type; the
// readers never write through them.
#define SAME_ROWS(t) {const_cast<float*>(t), const_cast<float*>(t), const_cast<float*>(t), const_cast<float*>(t)}
#define CHANNEL_ROWS(t) {t[0], t[1], t[2], t[3]}

float* const nominalAttenRows[] = SAME_ROWS(NominalAttenuationGains);
float* const nominalStepRows[] = SAME_ROWS(NominalPreampSensitivites);
float* const breakpointRows[] = SAME_ROWS(varigainBreakpoints);
float* const nominalSlopeRows[] = SAME_ROWS(nominalVarigainSlope);
float* const nominalInterceptRows[] = SAME_ROWS(nominalVarigainIntercept);
float* const invertRows[] = SAME_ROWS(invertGains);
// These are actual rows, yet shared: a termination gain stored or reset through one channel
// changes for all four.
float* const terminationRows[] = SAME_ROWS(vert50OhmGainLoss);

float* const attenGainRows[] = CHANNEL_ROWS(vertAttenGains);
float* const attenImbalRows[] = CHANNEL_ROWS(vertAttenImbals);
float* const stepGainRows[] = CHANNEL_ROWS(vertStepGains);
float* const stepImbalRows[] = CHANNEL_ROWS(vertStepImbals);
float* const vgGainRows[] = CHANNEL_ROWS(vgTableGains);
float* const vgImbalRows[] = CHANNEL_ROWS(vgTableImbals);
float* const slopeRows[] = CHANNEL_ROWS(varigainControlSlope);
float* const interceptRows[] = CHANNEL_ROWS(varigainControlIntercept);
float* const bwGainRows[] = CHANNEL_ROWS(vertBandwidthGain);
float* const bwImbalRows[] = CHANNEL_ROWS(vertBandwidthImbal);

// With overrides a row is twice as long: for a count of 3, columns 0 to 2 hold the values and 3 to
// 5 the nominal overrides.
int rowLength(const CCTAG* tag) { return (tag->flags & CCTAG_OVERRIDES) ? 2 * tag->count : tag->count; }

}  // namespace

// Without nominal rows, an uncalibrated entry reads 1.0 because of the gain flag; the imbalance
// descriptors, which lack the flag, read 0.0.
const CCTAG TerminationGain = {"Termination Gain", nullptr, terminationRows, 2.0f, 2, CCTAG_GAIN};
const CCTAG AttenGain = {"Attenuator Gain", nominalAttenRows, attenGainRows, 6.0f, 3, CCTAG_GAIN};
const CCTAG AttenImbal = {"Attenuator Imbalance", nullptr, attenImbalRows, 0.02f, 3, 0};
const CCTAG Stepgain = {"Preamp Step Sensitivity", nominalStepRows, stepGainRows, 4.0f, 6, CCTAG_GAIN};
const CCTAG StepImbal = {"Preamp Step Imbalance", nullptr, stepImbalRows, 0.06f, 6, 0};
// The nominal row holds the breakpoints as control values and the actual row the gains measured at
// them, so both must keep the same order and count.
const CCTAG VarigainTable = {"Varigain Gain", breakpointRows, vgGainRows, 10.0f, 8, CCTAG_GAIN};
const CCTAG VarigainImbalTable = {"Varigain Imbalance", nullptr, vgImbalRows, 0.25f, 8, 0};
const CCTAG VarigainSlope = {"Varigain Slope", nominalSlopeRows, slopeRows, 20.0f, 1, CCTAG_GAIN};
const CCTAG VarigainIntercept = {"Varigain Intercept", nominalInterceptRows, interceptRows, 20.0f, 1,
                                 CCTAG_GAIN};
const CCTAG BandwidthGain = {"Bandwidth Gain", nullptr, bwGainRows, 2.0f, 3, CCTAG_GAIN};
const CCTAG BandwidthImbal = {"Bandwidth Imbalance", nullptr, bwImbalRows, 0.75f, 3, 0};
// Nominal and actual are the same table: inversion is exact.
const CCTAG InvertGain = {"InvertGain", invertRows, invertRows, 0.05f, 2, CCTAG_GAIN};

float getNominal(const CCTAG* tag, int row, int column)
{
    if (!tag)
        return std::nanf("");
    if (tag->flags & CCTAG_OVERRIDES) {
        // A NaN override means none is set, and the design value applies.
        float v = tag->actual[row][column + tag->count];
        if (!std::isnan(v))
            return v;
    }
    if (tag->nominal)
        return tag->nominal[row][column];
    return (tag->flags & CCTAG_GAIN) ? 1.0f : 0.0f;
}

float getActual(const CCTAG* tag, int row, int column)
{
    if (!tag)
        return std::nanf("");
    float v = tag->actual[row][column];
    return std::isnan(v) ? getNominal(tag, row, column) : v;
}

// No fallback here, so a caller can tell an uncalibrated entry, which reads NaN, from one that
// equals its nominal.
float diagGetActual(const CCTAG* tag, int row, int column)
{
    if (!tag)
        return std::nanf("");
    return tag->actual[row][column];
}

void resetCalconstant(const CCTAG* tag, int row)
{
    // Clears any nominal overrides together with the values, which returns the row to its design
    // state.
    for (int i = 0; i < rowLength(tag); ++i)
        tag->actual[row][i] = std::nanf("");
}

int calConstantIsInvalid(const CCTAG* tag, int row)
{
    // Checks the values only; overrides may stay NaN in a valid row. One NaN makes the whole row
    // invalid.
    for (int i = 0; i < tag->count; ++i)
        if (std::isnan(tag->actual[row][i]))
            return 1;
    return 0;
}

// Fills with NUL bytes, not spaces, so the buffer then reads as an empty string.
void blankString(char* buffer, int length) { std::memset(buffer, 0, static_cast<size_t>(length)); }

SHELL_FUNC(resetCalconstant);
SHELL_FUNC(calConstantIsInvalid);
SHELL_FUNC(blankString);
