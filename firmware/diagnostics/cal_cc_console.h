// The calibration-constant store's console commands (kernel shell), printing with
// the console's printf.
#pragma once
#include <cstdint>

void show_aCC(int32_t id);
void showCC(int32_t id);   // a negative id: every constant
void showCCat(const char* name);
int32_t setCCat(const char* name, int32_t value);
int32_t setFloatCCat(const char* name, double value);
// Stores whole + 0.<digits> for shells that pass only integers.
int32_t setFloatCCatDigits(const char* name, int32_t whole, int32_t digits);
void show_aCCstat(int32_t id);
void showCCstat(int32_t id);
void showCCstatAtString(const char* pattern);
void showCCstring(const char* pattern);
