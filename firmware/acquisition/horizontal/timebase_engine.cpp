/*
 * Fills the gaps in tSetup, then passes its values to the acquisition engine one setting at a
 * time, with the preparation last. The horizontal-mode entry stores the frame count first and
 * changes two settings afterwards for segmented acquisition.
 */
#include "acquisition/timebase_engine.h"

#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine_core.h"
#include "acquisition/acq_setup_records.h"

namespace {

// Until the timebase computes the acquisition queue, a record is 500 16-bit samples
// in a queue of whole 32-byte blocks.
constexpr int32_t kLeastRecordPoints = 500;
// Rounds up to a whole block: 1000 bytes plus 31 is 1031, which gives 32 blocks or 1024 bytes.
constexpr int32_t kLeastQueueBytes = (kLeastRecordPoints * 2 + 31) / 32 * 32;

}  // namespace

void updateTimebaseAcqEngine()
{
    if (tSetup.acqRecordPoints == 0)
        tSetup.acqRecordPoints = kLeastRecordPoints;
    if (tSetup.sampleQueueLength <= 0)
        tSetup.sampleQueueLength = kLeastQueueBytes;
    if (tSetup.curFrameCount <= 0)
        tSetup.curFrameCount = 1;
    acqEngDefineBankCount(1);
    acqEngSetActiveBank(0);
    acqEngSetMaxTotalFrameCount(15, ACQ_ENG_MAX_FRAMES);
    acqEngSetControllingDemux(tSetup.trigDemuxId[0], tSetup.curFrameCount);
    acqEngAcceptMetaStableAcqs(15, tSetup.siVal > 4.9e-9f ? 1 : 0);
    acqEngSelectTI(tSetup.tiSelect);
    acqEngSetTimeout(ACQ_ENG_ON, 50, 3);
    acqEngSetFrameSize(15, tSetup.sampleQueueLength);
    acqEngSetCurTotalFrameCount(15, tSetup.curFrameCount);
    acqEngPrepareForStart(15);
}

void horizModeUpdateAcqEngine(bool segmented, int32_t frameCount)
{
    tSetup.curFrameCount = segmented && frameCount > 0 ? frameCount : 1;
    updateTimebaseAcqEngine();
    // Must follow the common set-up, which has just written both of these settings.
    if (segmented) {
        acqEngAcceptMetaStableAcqs(15, 1);
        acqEngSetTimeout(ACQ_ENG_OFF, 0, 0);
    }
}

