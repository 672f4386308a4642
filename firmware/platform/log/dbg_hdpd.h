// Debug divisor of the horizontal delay position, set from the kernel shell.
#pragma once

extern float HorizDelayPosDivisor;   // 10.0 at load

// Reads one float from the text into HorizDelayPosDivisor.
void dbgSetHDPD(const char* text);
