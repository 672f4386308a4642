// The power-up adjustment of menu lists to the hardware, the real date and time
// edited as separate fields and committed to the clock, and small one-shot
// commands. Times are 32-bit seconds since 1970.
#pragma once
#include <cstdint>

#include "constraints/powerup_lists/calendar_time.h"

// The fields the six time_… pseudo parameters edit (month 0-11, years since 1900).
extern DbTimeFields DbTimeAggregate;

// The instrument's clock in seconds since 1970 (the C library's time); tests
// replace it to fix the clock.
extern int32_t (*realDateTimeClock)();

int32_t powerUpParamListsInit(int32_t argCount, void** args);
int32_t realDateTimeGet(int32_t argCount, void** args);
int32_t realDateTimeSet(int32_t argCount, void** args);
int32_t realDateTimeValueGetPseudo(int32_t argCount, void** args);
int32_t realDateTimeValueSetPseudo(int32_t argCount, void** args);
int32_t realDateTimeCurGMTGetPseudo(int32_t argCount, void** args);
int32_t realDateTimeCurGMTSetPseudo(int32_t argCount, void** args);
int32_t realDateTimeCurLocGetPseudo(int32_t argCount, void** args);
int32_t resetHistoCount(int32_t argCount, void** args);
int32_t optRefRcvrWavelength(int32_t argCount, void** args);
int32_t orrCheckLengthOdd(int32_t argCount, void** args);
