// The diagnostic test interface of the calibration and diagnostics manager: the test
// parameter block, the function table the manager runs its tests through, and the
// register tests of the demultiplexer device.
#pragma once
#include <cstdint>

// Key characters of a test (subsystem, area, test), then a flag byte: non-zero asks
// the test to log its failure text (and, where a test says so, its progress).
struct TestParams_s {
    char subsystem;
    char area;
    char test;
    char verbose;
    int32_t reserved;
};

// A test gets the parameters and a result text the caller cleared, and answers 'P'
// (pass) or 'F' (fail) with the failure text left in the result text.
using CalDiagFunc = int32_t (*)(TestParams_s* params, char* result);

struct CalDiagEntry {
    int32_t index;
    CalDiagFunc function;   // null: no test at this index yet
};

constexpr int32_t kCalDiagEntries = 80;
extern CalDiagEntry CalDiagFuncTable[kCalDiagEntries];

// The module that owns a test puts it at its index (0 to 79); false outside.
bool calDiagSetEntry(int32_t index, CalDiagFunc function);
// Runs entry index with a cleared result text of `resultSize` bytes; 'F' with
// "no test at index %d" when the entry is empty or outside the table.
int32_t calDiagRun(int32_t index, TestParams_s* params, char* result, int32_t resultSize);

// Size of the result text the manager hands a test.
constexpr int32_t kCalDiagResultBytes = 256;

// Pattern test (0x0000, 0xFFFF, 0xAAAA, 0x5555 within each field's width) and
// walking-bit test of the demux device's plain writable registers on each of the
// four demuxes; each register gets back its value. Each clears the result text
// first; 'F' with the register, demux, value written and value read on the first
// difference.
int32_t testRegDEMUX(TestParams_s* params, char* result);
int32_t testRegWalkDEMUX(TestParams_s* params, char* result);
