#include "masks/mask_test_sync.h"

#include <cstring>

#include "display/dsy_draw.h"
#include "display/dsy_sync.h"
#include "display/records/dsy_items.h"
#include "masks/dsy_mask_count.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

volatile int32_t maskTestStampResets = 0;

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

uint32_t dsyMaskCountingState()
{
    return engine.working.hitCountMode;
}

void dsySyncMaskTestMode(int32_t identifier, void* received)
{
    SYS_ASSERT(identifier == DSY_MASK_TEST_MODE_ITEM && received != nullptr);
    dsyRecordCall("dsySyncMaskTestMode", identifier);
    const auto& in = *static_cast<const MaskTestModeRecord*>(received);
    dsyMaskCountCreate();
    const bool countingTurnsOn = engine.working.hitCountMode != ON && in.hitCountMode == ON;
    engine.working = in;
    if (countingTurnsOn) {
        resetHitCounts(engine);
        clearHitDisplay(engine);
        upmapCounts(engine);
    }
    // Any new stamp is a reset request, whatever its value.
    const uint64_t stamp = maskTestResetStamp(in);
    if (stamp != engine.resetStamp) {
        engine.resetStamp = stamp;
        maskTestStampResets = maskTestStampResets + 1;
        engine.testRepetition = 0;
        engine.wfmsTested = 0;
        engine.failedTests = 0;
        resetHitCounts(engine);
        clearHitDisplay(engine);
        upmapCounts(engine);
    }
}

SHELL_VAR(maskTestStampResets);
