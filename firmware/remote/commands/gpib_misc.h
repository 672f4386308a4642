// The miscellaneous command group's instrument-wide state: the defined-device-
// trigger text and the identification text. Every channel task reads and writes
// them, so both are touched only under one lock, through the functions below.
#pragma once
#include <cstdint>

constexpr int kDdtCmdSize = 256;
// The defined-device-trigger text (*DDT writes it, *RST and :FACtory clear it);
// the last byte is always zero, so the text is at most 255 characters.
extern char GpibMisc_ddtCmd[kDdtCmdSize];

// The last *IDN? answer, rebuilt on every query.
constexpr int kGpibIdnSize = 400;
extern char gpibIdn[kGpibIdnSize];

// Replaces the trigger text with length bytes of text (below kDdtCmdSize) and
// zeros after them.
void gpibDdtStore(const char* text, int32_t length);
// Copies the trigger text into out (kDdtCmdSize bytes, zero-terminated); answers
// its length.
int32_t gpibDdtCopy(char* out);
// Zeros all of the trigger text.
void gpibDdtClear();

// Formats the identification from the model, serial and version texts into
// gpibIdn and copies it into out (kGpibIdnSize bytes); answers its length.
int32_t gpibIdnBuild(const char* model, const char* serial, const char* version, char* out);
