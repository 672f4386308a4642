// A service dump of what the movers last wrote into a channel's slot: one frame of
// the record, sample codes as stored, for reading an acquisition from the shell.
#include "acquisition/acq_record_show.h"

#include <cstdint>
#include <cstdio>

#include "acquisition/acq_engine.h"
#include "acquisition/acq_setup_records.h"
#include "shellSym.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

int acqShowRecord(int channel, int frame)
{
    if (channel < 0 || channel >= ACQ_CHANNELS || frame < 0) {
        std::printf("acqShowRecord: no channel %d frame %d\n", channel, frame);
        return -1;
    }
    const WfmFacade* wfm = currentChanWfmHdrPtr[channel];
    const int32_t points = tSetup.acqRecordPoints;
    if (!wfm || points <= 0) {
        std::printf("acqShowRecord: channel %d has no record\n", channel);
        return -1;
    }
    // A segmented set keeps each frame in its own curve.
    const auto f = static_cast<uint32_t>(frame);
    const bool inSet = f < wfm->getNumberOfWaveformBuffers(0);
    const auto* start = inSet ? static_cast<const char*>(wfm->getBegOfCurveStorage(f, 0)) : nullptr;
    const auto* end = inSet ? static_cast<const char*>(wfm->getEndOfCurveStorage(f, 0)) : nullptr;
    if (!start || !end || 2u * static_cast<uint64_t>(points) > static_cast<uint64_t>(end - start)) {
        std::printf("acqShowRecord: channel %d has no frame %d\n", channel, frame);
        return -1;
    }
    const auto* samples = reinterpret_cast<const int16_t*>(start);
    std::printf("record of channel %d frame %d: %d points, %d of them pre-charge\n", channel, frame,
                static_cast<int>(points), static_cast<int>(tSetup.preChargePoints));
    for (int32_t k = 0; k < points; ++k)
        std::printf("%d%c", samples[k], (k % 16 == 15 || k + 1 == points) ? '\n' : ' ');
    return points;
}

int acqRecordCounter(int channel)
{
    if (channel < 0 || channel >= ACQ_CHANNELS || !currentChanWfmHdrPtr[channel])
        return -1;
    return static_cast<int>(wfmGetAcquisitionCounter(currentChanWfmHdrPtr[channel]) & 0x7FFFFFFF);
}

SHELL_FUNC(acqShowRecord);
SHELL_FUNC(acqRecordCounter);
