#include "digitizer/dig_self_cal.h"

#include <atomic>

#include "shellSym.h"

int32_t DigInterleaveCalOscInternal = 1;

namespace {
std::atomic<int32_t> interleaveResult{0};
std::atomic<uint32_t> interleaveRuns{0};
std::atomic<int32_t> lastOscillator{-1};
}  // namespace

int32_t interleaveCal(int32_t oscillator)
{
    ++interleaveRuns;
    lastOscillator.store(oscillator);
    return interleaveResult.load();
}

void digSetSelfCalResults(int32_t unused, int32_t interleave)
{
    (void)unused;
    interleaveResult.store(interleave);
}

uint32_t digInterleaveCalRuns() { return interleaveRuns.load(); }
int32_t digLastInterleaveOscillator() { return lastOscillator.load(); }

SHELL_FUNC(digSetSelfCalResults);
