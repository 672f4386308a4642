// Acquisition memory and clock diagnostics: each demux's memory data lines, address
// lines and whole memory written at full speed from its pseudo-random source, the
// sample clock rate against its nominal value and the processor's time base, and the
// demux phase calibration run as a test. Table entries 61, 63, 69, 70 and 72.
#pragma once
#include <atomic>
#include <cstdint>

#include "diagnostics/diag_func_table.h"
#include "wdLib.h"

// The watchdog of the clock-rate test's timed run while it exists.
extern std::atomic<WDOG_ID> wdPLLId;
// Result of the phase calibration task; -10 while it is pending.
extern std::atomic<int32_t> diagHFReturnVal;
// Ticks the HF step test waits for its calibration task (shell-settable).
extern int32_t digHFWaitTicks;
// What the calibration task runs (doDigPhaseCal(0) unless a bench replaces it).
extern int32_t (*digHFCalibration)();
// Cleared from the shell to end digAcqMemDataWR's write loop.
extern std::atomic<int16_t> digDiagKeepGoing;
// Samples read by checkRampAmplitude; nothing in the firmware fills it.
extern int16_t acqBuffer[18000];

// Memory data lines.
int32_t digAcqMemDataDiag(int32_t id, TestParams_s* params, char* result);
int32_t acqDataConfTest(int32_t id, int32_t address, int32_t mask, TestParams_s* params, char* result);
int32_t acqDataConfCheck(int32_t id, int32_t address, int32_t expected, int32_t mask, TestParams_s* params,
                         char* result);

// Memory address lines. The walk visits, for h = 0, 0x100, 0x200, 0x400, ... while
// start + h < end (unsigned), the addresses start + h + l (l = 0, 2, 4, 8, ... 128),
// with data 0x0101, 0x0202, ... (16-bit wrap) across the whole walk.
int32_t digAcqMemAddrDiag(int32_t id, TestParams_s* params, char* result);
void acqAddrConfWrite(int32_t id, uint32_t start, uint32_t end);
int32_t acqAddrConfCheck(int32_t id, uint32_t start, uint32_t end, int32_t mask, TestParams_s* params,
                         char* result);
// Calls visit(address, data) for each step of the walk; the number of steps.
template <typename Visit>
int32_t acqAddrWalk(uint32_t start, uint32_t end, Visit visit)
{
    static constexpr uint32_t kLow[8] = {0, 2, 4, 8, 16, 32, 64, 128};
    uint16_t data = 0;
    int32_t steps = 0;
    for (uint32_t h = 0; start + h < end; h = h == 0 ? 0x100 : h << 1) {
        for (uint32_t l : kLow) {
            data = static_cast<uint16_t>(data + 0x0101);
            ++steps;
            if (!visit(start + h + l, data, l == 0))
                return steps;
        }
        if (h >= 0x80000000u)
            break;
    }
    return steps;
}

// Whole memory at full speed (through the clock-boost runner).
int32_t digSpeedMemDiag(int32_t id, TestParams_s* params, char* result);
int32_t digSpeedBlockMemTest(int32_t k, int32_t block, int32_t size, int32_t first, int32_t last,
                             TestParams_s* params, char* result);
// The 511 words the pseudo-random source left before the captured state (m, o: BREG
// elements 0 and 1), placed backwards from (32 x size + 15) mod 511.
void digExpectedBlockSequence(int32_t m, int32_t o, int32_t size, uint16_t (&words)[511]);

// Sample clock rate.
int32_t digPhaseLockLoopDiag(TestParams_s* params, char* result);
void timedFGO(intptr_t ticks);
// The verdict of the clock-rate test on the counts of a timed run of 25 ticks
// (counts) and the time tags spanning it (tagTicks).
int32_t digPllVerdict(uint64_t counts, int32_t tagTicks, TestParams_s* params, char* result);

// Phase calibration run as a test.
int32_t digHFStepConf(TestParams_s* params, char* result);
int32_t digHFDiag();

// Function-table entries.
int32_t digAcqMemDataConf(TestParams_s* params, char* result);
int32_t digAcqMemAddrConf(TestParams_s* params, char* result);
int32_t digSpeedMemConf(TestParams_s* params, char* result);

// Shell service routines.
void digDiagStompEALAcqMem(int32_t k, int32_t start, int32_t count);
int32_t digAcqMemDataWR(int32_t id, int32_t address, int32_t data);
int32_t checkRampAmplitude();
