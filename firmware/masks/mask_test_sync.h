// The mask test engine's side of the display block's mask test record: the
// working record it tests with, and the resets that the record asks for (hit-count
// mode turned on, a new hit-count reset stamp). dsySyncMaskTestMode, the display
// executor's entry, is declared with the other sync functions (display/dsy_sync.h).
#pragma once
#include <cstdint>

#include "display/records/mask_test_mode_record.h"

constexpr int MASK_TEST_SEGMENTS = 16;

struct MaskTestEngineState {
    MaskTestModeRecord working;   // the last record received
    uint64_t resetStamp;          // the stamp last acted on
    uint32_t testRepetition;      // tests run since the last reset
    uint32_t wfmsTested;          // test data reported up
    uint32_t failedTests;
    uint32_t hitCounts[MASK_TEST_SEGMENTS];
    uint32_t totalHits;
    uint32_t hitDisplayClears;    // times the hit display was cleared
    uint32_t countUpmaps;         // times the counts were sent up
};

// The engine's state; used in the display executor's task only.
MaskTestEngineState& maskTestEngineState();

// Resets the engine took from a new reset stamp (shell).
extern volatile int32_t maskTestStampResets;
