// One-byte phrase codes of the calibration texts (calPhrases, 0x80 + index), as
// string literals to paste beside a format: "CAL_PH_SEEKING "%.3f".
#pragma once

#define CAL_PH_MEASUREMENT_OF "\x83"
#define CAL_PH_INTEGER_SETTING "\x87"
#define CAL_PH_FLOAT_SETTING "\x88"
#define CAL_PH_NONCONVERGENT "\x8A"
#define CAL_PH_LIMIT_OF "\x8B"
#define CAL_PH_SEEKING "\x8C"
#define CAL_PH_BEAM_FINDING "\x8D"
#define CAL_PH_SCALING_OF "\x8E"
#define CAL_PH_CANT_RESOLVE "\x8F"
#define CAL_PH_DIVS_TOO_SMALL "\x90"
#define CAL_PH_PKPK_SWING "\x91"
#define CAL_PH_DURING "\xA0"
#define CAL_PH_IN_THREAD "\xA1"
#define CAL_PH_TH_MODE "\xA4"
#define CAL_PH_REQUEST_OF "\xA5"
#define CAL_PH_IMMEDIATELY "\xA6"
#define CAL_PH_SPC_ERROR "\xA8"
#define CAL_PH_AT_STEP "\xA9"
#define CAL_PH_DIVS "\xAA"
