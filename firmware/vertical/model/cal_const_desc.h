// Calibration-constant descriptors: every calibrated quantity of the vertical
// system is read through one static descriptor holding its design (nominal) and
// calibrated (actual) values, one row per channel. A NaN actual value means not
// calibrated; the readers then fall back to the nominal.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint8_t CCTAG_GAIN = 0x80;        // a missing nominal reads 1.0 (else 0.0)
constexpr uint8_t CCTAG_OVERRIDES = 0x40;   // actual rows hold 2 x count: values, then nominal overrides

struct CCTAG {
    const char* name;             // used in messages
    float* const* nominal;        // one row pointer per channel, or null
    float* const* actual;         // one row pointer per channel
    float searchStep;             // percent of DAC full scale, for the scaling search
    uint16_t count;               // values per row
    uint8_t flags;
};

// Descriptors of the signal path's stages.
extern const CCTAG TerminationGain;
extern const CCTAG AttenGain;
extern const CCTAG AttenImbal;
extern const CCTAG Stepgain;
extern const CCTAG StepImbal;
extern const CCTAG VarigainTable;
extern const CCTAG VarigainImbalTable;
extern const CCTAG VarigainSlope;
extern const CCTAG VarigainIntercept;
extern const CCTAG BandwidthGain;
extern const CCTAG BandwidthImbal;
extern const CCTAG InvertGain;

// NaN for a null tag.
float getNominal(const CCTAG* tag, int row, int column);
// The calibrated value, or the nominal while it is NaN.
float getActual(const CCTAG* tag, int row, int column);
// The calibrated value as stored.
float diagGetActual(const CCTAG* tag, int row, int column);

// Shell utilities.
void resetCalconstant(const CCTAG* tag, int row);
int calConstantIsInvalid(const CCTAG* tag, int row);
void blankString(char* buffer, int length);
