// Null tests, bit patterns and the repair of records with null samples. A 16-bit
// sample is null when it is 0x8000; a float or double when its exponent bits are all
// ones (every NaN and both infinities).
#pragma once
#include <cstdint>

constexpr int16_t NULL_SAMPLE = static_cast<int16_t>(0x8000);

int isNAN(float x);
int isDoubleNAN(double x);
double makeDoublePINF();
double makeDoubleNINF();

uint32_t flotsam(float x);
// The double's pattern as its high and low 32-bit words.
void doubleGuts(double x, uint32_t* high, uint32_t* low);
float hexToFloat(uint32_t pattern);
double hexToDouble(uint32_t high, uint32_t low);

// Copies n samples from src to dst; a run of nulls between two valid samples becomes
// their linear interpolation, leading and trailing runs take the nearest valid
// sample. A record without valid samples stays all null (16-bit) or becomes all 0.0
// (float).
void copyDataAndReplaceNulls(const int16_t* src, int16_t* dst, int32_t n);
void copyDataAndReplaceNullsFloat(const float* src, float* dst, int32_t n);
// dst[0] .. dst[count - 1] = a + (b - a) / count * k (16-bit: truncated toward zero),
// dst[count] = b. A negative count writes nothing.
void replaceNulls(int16_t* dst, int16_t a, int16_t b, int16_t count);
void replaceNullsFloat(float* dst, float a, float b, int16_t count);
