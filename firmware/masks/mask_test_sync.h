// The mask test engine's side of the display block's mask test record: the
// working record it tests with, and the resets that the record asks for (hit-count
// mode turned on, a new hit-count reset stamp).
#pragma once
#include <cstdint>

#include "display/records/mask_test_mode_record.h"

constexpr int MASK_TEST_SEGMENTS = 16;

struct MaskTestEngineState {
    MaskTestModeData working;   // the last record received
    uint64_t resetStamp;        // the stamp last acted on
    uint32_t testRepetition;    // tests run since the last reset
    uint32_t wfmsTested;        // test data reported up
    uint32_t failedTests;
    uint32_t hitCounts[MASK_TEST_SEGMENTS];
    uint32_t totalHits;
    uint32_t hitDisplayClears;  // times the hit display was cleared
    uint32_t countUpmaps;       // times the counts were sent up
};

// Display executor, one changed mask test record: copies it into the working
// record and resets what it asks for.
void dsySyncMaskTestMode(const MaskTestModeData& received);

// The engine's state, for the engine's own code and the shell (display executor's task).
MaskTestEngineState& maskTestEngineState();
