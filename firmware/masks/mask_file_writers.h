// The remote-command lines of a user-mask file.
#pragma once
#include <cstdint>
#include <cstdio>

// "%s %s%s": header, the value as engineering text, terminator. The fprintf result.
int fWMaskNR3GPIB(FILE* file, const char* header, double value, const char* terminator);
// "%s %ld%s": header, the value in decimal, terminator.
int fWMaskNR1GPIB(FILE* file, const char* header, long value, const char* terminator);
// The engineering text of fWMaskNR3GPIB into buffer (32 bytes at least).
void maskRealText(double value, char* buffer, size_t size);
