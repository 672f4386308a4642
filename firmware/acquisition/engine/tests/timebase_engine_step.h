// The timebase's engine set-up of one cycle as a horizontal mode runs it: the
// queue sized for the test's frame (room for the engine's most frames), the
// frame count, then updateTimebaseAcqEngine; a segmented cycle also accepts
// metastable acquisitions and runs without a time-out.
#pragma once
#include <cstdint>

#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine_core.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/timebase.h"

namespace acqtest {

inline void timebaseEngineStep(bool segmented, int32_t frames)
{
    if (tSetup.acqRecordPoints == 0)
        tSetup.acqRecordPoints = 500;
    if (tSetup.sampleQueueLength <= 0)
        tSetup.sampleQueueLength = (500 * 2 + 31) / 32 * 32;
    TheTimebase.updateAcqQueueSize(tSetup.sampleQueueLength, ACQ_ENG_MAX_FRAMES);
    tSetup.curFrameCount = segmented && frames > 0 ? frames : 1;
    TheTimebase.updateTimebaseAcqEngine();
    if (segmented) {
        acqEngAcceptMetaStableAcqs(15, 1);
        acqEngSetTimeout(ACQ_ENG_OFF, 0, 0);
    }
}

}  // namespace acqtest
