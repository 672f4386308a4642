// The horizontal reference point and trigger position of a math waveform, as the
// readouts in user units need them.
#pragma once
#include <cstdint>

// A time-domain math (BASEtime) keeps the acquisition's reference point and
// trigger position; a spectral one (magnitude or phase) starts at reference 0 and
// centre frequency - span / 2. baseTypes, centerFreqs and spans are the four
// maths' values (mathMgr_baseType, spectral_centerFreq, spectral_freqSpan); any
// other base type is an assertion.
void computeMath_Href_trigPos(int32_t mathIndex, double refIn, double trigIn, double* refOut, double* trigOut,
                              const uint32_t* baseTypes, const double* centerFreqs, const double* spans);
