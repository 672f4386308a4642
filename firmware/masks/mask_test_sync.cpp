#include "masks/mask_test_sync.h"

#include <cstring>

namespace {

constexpr uint32_t ON = 0x00268004;

MaskTestEngineState engine = {};

void resetHitCounts(MaskTestEngineState& s)
{
    std::memset(s.hitCounts, 0, sizeof s.hitCounts);
    s.totalHits = 0;
}

void clearHitDisplay(MaskTestEngineState& s)
{
    ++s.hitDisplayClears;
}

void upmapCounts(MaskTestEngineState& s)
{
    ++s.countUpmaps;
}

}  // namespace

MaskTestEngineState& maskTestEngineState()
{
    return engine;
}

void dsySyncMaskTestMode(const MaskTestModeData& received)
{
    const bool countingTurnsOn = engine.working.hitCountMode != ON && received.hitCountMode == ON;
    engine.working = received;
    if (countingTurnsOn) {
        resetHitCounts(engine);
        clearHitDisplay(engine);
        upmapCounts(engine);
    }
    // Any new stamp is a reset request, whatever its value.
    const uint64_t stamp = maskTestResetStamp(received);
    if (stamp != engine.resetStamp) {
        engine.resetStamp = stamp;
        engine.testRepetition = 0;
        engine.wfmsTested = 0;
        engine.failedTests = 0;
        resetHitCounts(engine);
        clearHitDisplay(engine);
        upmapCounts(engine);
    }
}
