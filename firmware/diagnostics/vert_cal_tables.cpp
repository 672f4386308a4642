/*
 * Holds the calibration constants of the vertical path and the A/D converters, and puts them back
 * to their uncalibrated start. The tables are plain globals that other code reads and writes
 * directly, with no lock here. A static initialiser runs the full reset at load, so the float
 * constants begin as NaN instead of zero; the per-channel reset repeats it for one row and leaves
 * shared and A/D tables alone.
 */
#include "diagnostics/vert_cal_tables.h"

#include <cmath>

float vertAttenGains[VERT_CAL_CHANNELS][3];
float vertAttenImbals[VERT_CAL_CHANNELS][3];
float vertStepGains[VERT_CAL_CHANNELS][6];
float vertStepImbals[VERT_CAL_CHANNELS][6];
float vgTableGains[VERT_CAL_CHANNELS][8];
float vgTableImbals[VERT_CAL_CHANNELS][8];
float varigainControlSlope[VERT_CAL_CHANNELS][1];
float varigainControlIntercept[VERT_CAL_CHANNELS][1];
float dacCoarseScaling[VERT_CAL_CHANNELS][1];
float dacFineScaling[VERT_CAL_CHANNELS][1];
float dacBalScaling[VERT_CAL_CHANNELS][1];
float vertBandwidthGain[VERT_CAL_CHANNELS][3];
float vertBandwidthImbal[VERT_CAL_CHANNELS][3];
float vert50OhmGainLoss[2];
uint16_t vertHFCalTable[VERT_CAL_CHANNELS][VERT_HF_CAL_COUNT];
uint16_t vertNormInvertBal[VERT_CAL_CHANNELS];
uint16_t vertHFStepBalance[VERT_CAL_CHANNELS];
float vert100mV[VERT_CAL_CHANNELS][2];
uint32_t vert100mVDac[VERT_CAL_CHANNELS][2];
uint16_t a2dGains[A2D_CAL_MODES][A2D_CAL_DIGITIZERS];
uint16_t a2dBalances[A2D_CAL_MODES][A2D_CAL_DIGITIZERS];
uint16_t cc_acqIlvCons[A2D_CAL_MODES][A2D_CAL_DIGITIZERS];
uint16_t cc_acqA2DHfTrim[A2D_HF_TRIM_SETS][A2D_HF_TRIMS];

namespace {

// The HF adjust DAC's power-on code: an uncalibrated path writes what the board
// starts with.
constexpr uint16_t kHFAdjustDefault = 0xCE4;
constexpr uint16_t kBalanceDefault = 2048;   // mid-scale
constexpr uint16_t kA2DGainDefault = 3072;
// Packs two mid-scale codes into one word: 0x800 (2048) in bits 16..27 for the coarse offset and
// 0x800 in bits 0..11 for the fine one.
constexpr uint32_t kMidScaleCodePair = 0x08000800;

// T is deduced from both the table and the value, so they must agree exactly: a float table needs
// 0.0f, not 0.
template <typename T, size_t N>
void fill(T (&table)[N], T value)
{
    for (T& v : table)
        v = value;
}

// A two-dimensional table can't match the overload above, since T would be both a row and a
// scalar; each row then goes there.
template <typename T, size_t R, size_t C>
void fill(T (&table)[R][C], T value)
{
    for (auto& row : table)
        fill(row, value);
}

// Until this initialiser runs, the tables hold zeros, so another file's static initialiser must
// not count on NaN here.
bool resetAtLoad = (vertCalTablesReset(), true);

}  // namespace

// vert50OhmGainLoss, vertHFStepBalance, vert100mV, vert100mVDac and the A/D tables keep their
// values. The channel indexes the rows unchecked.
void vertCalTablesResetChannel(int channel)
{
    const float nan = std::nanf("");
    fill(vertAttenGains[channel], nan);
    fill(vertAttenImbals[channel], nan);
    fill(vertBandwidthGain[channel], nan);
    fill(vertBandwidthImbal[channel], nan);
    fill(vertStepGains[channel], nan);
    fill(vertStepImbals[channel], nan);
    fill(vgTableGains[channel], nan);
    fill(vgTableImbals[channel], nan);
    fill(varigainControlSlope[channel], nan);
    fill(varigainControlIntercept[channel], nan);
    fill(dacCoarseScaling[channel], nan);
    fill(dacFineScaling[channel], nan);
    fill(dacBalScaling[channel], nan);
    fill(vertHFCalTable[channel], kHFAdjustDefault);
    vertNormInvertBal[channel] = kBalanceDefault;
}

void vertCalTablesReset()
{
    const float nan = std::nanf("");
    fill(vertAttenGains, nan);
    fill(vertAttenImbals, nan);
    fill(vertStepGains, nan);
    fill(vertStepImbals, nan);
    fill(vgTableGains, nan);
    fill(vgTableImbals, nan);
    fill(varigainControlSlope, nan);
    fill(varigainControlIntercept, nan);
    fill(dacCoarseScaling, nan);
    fill(dacFineScaling, nan);
    fill(dacBalScaling, nan);
    fill(vertBandwidthGain, nan);
    fill(vertBandwidthImbal, nan);
    fill(vert50OhmGainLoss, nan);
    fill(vertHFCalTable, kHFAdjustDefault);
    fill(vertNormInvertBal, kBalanceDefault);
    fill(vertHFStepBalance, kBalanceDefault);
    // Zero volts at mid-scale codes: no request is split until measured.
    fill(vert100mV, 0.0f);
    fill(vert100mVDac, kMidScaleCodePair);
    fill(a2dGains, kA2DGainDefault);
    fill(a2dBalances, kBalanceDefault);
    fill(cc_acqIlvCons, kBalanceDefault);
    fill(cc_acqA2DHfTrim, kBalanceDefault);
}
