// Readout numbers with an SI prefix, the digits right of the radix point of a
// parameter, and this computer's network name.
#pragma once

#include "mfc/string.h"

// The value with that many significant digits and its SI prefix, no units:
// "2.5m", "1.234k", "150"; "?" for not-a-number, "-" beyond 9e19.
void FormatReadoutNumber(double value, long digits, CString& text);
long GetParamDigitsRightOfRadix(long id);
// Obtained once per process; "" (and tried again on the next call) while it cannot be had.
CString LocalHostName();
