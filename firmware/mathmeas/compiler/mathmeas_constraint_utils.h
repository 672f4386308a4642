// Translations between parameter-database values and the math language that the
// setting constraints need: a waveform's operand name and resource-table row, a
// math waveform's horizontal reference and trigger position, and the resolution
// bin width of an FFT window.
#pragma once
#include <cstdint>

// The operand text of a waveform enumerator (WFMch1..WFMref4, MEAShistogram) and,
// through row, its resource-table row (0-11; 20 for the histogram). The histogram's
// "HISTO1" is written into buffer (at least 7 bytes) or, when it is null, into a
// buffer of this module that the next call may overwrite. Another value fails an
// assertion, returns "" and leaves row alone.
const char* buildSourceAndRow(uint32_t wfmEnum, int32_t* row, char* buffer);
// The operand text alone (the module's buffer for the histogram).
const char* buildSource(uint32_t wfmEnum);

// The horizontal reference and trigger position of math waveform mathIndex (0-3)
// by its base type in the working view: a time-domain math keeps the given ones,
// a spectrum starts at reference 0 and centre - span / 2.
void computeMath_Href_trigPos(int32_t mathIndex, const double* hRef, const double* trigPos, double* hRefOut,
                              double* trigPosOut);

// The resolution bin width, in FFT bins, of a window type enumerator
// (spectral_windowType); 0.0 for any other value. The parameter's list holds only
// the windows of the table, so callers refuse 0.0 instead of dividing by it.
double windowBinWidth(uint32_t windowType);
