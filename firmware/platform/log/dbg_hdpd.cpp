#include "platform/dbg_hdpd.h"

#include <cstdio>

#include "shellSym.h"

float HorizDelayPosDivisor = 10.0f;

void dbgSetHDPD(const char* text)
{
    float value;
    // A shell call without an argument passes a null string.
    if (text != nullptr && std::sscanf(text, "%f", &value) == 1) {
        HorizDelayPosDivisor = value;
        std::printf("HorizDelayPosDivisor set to %f\n", static_cast<double>(value));
    } else {
        std::printf("I couldn't parse that string.\n");
    }
}

SHELL_FUNC(dbgSetHDPD);
SHELL_VAR(HorizDelayPosDivisor);
