// Moving acquired records into the channels' waveform slots: the dispatch by
// acquisition type, the real-time mover (frames, merges for averaging, envelope
// and the waveform database, hi-res scaling, per-frame offsets and stamps) and the
// per-channel accumulation state it shares with the interpolating movers. Runs in
// the acquisition executor's task only.
#pragma once
#include <cstdint>

class WfmFacade;
struct AcqTrigPosRecord;

constexpr int MOVE_CHANNELS = 4;

// Per-channel statistics of the last move.
struct AcqStats {
    float trigTimeOffset[MOVE_CHANNELS];   // trigger-to-first-sample offset, samples
    uint64_t acqCount;                     // acquisitions since the last reset pass
};
extern AcqStats acqStats;

// Accumulation state.
extern uint32_t rtTrigCnt[MOVE_CHANNELS];   // acquisitions in the record since its restart
extern uint32_t rtTrigMax;                  // acquisitions per completed record
extern int16_t rtChanReset[MOVE_CHANNELS];  // 1: the channel took part in the reset pass
extern int16_t rtChannelsReset;
extern int16_t rtTotalChanInSet;            // channels moved per cycle
extern int16_t rtChannelInSet;              // place (1 ..) of the channel being moved
extern uint32_t zizIRSampleCnt[MOVE_CHANNELS];

// Developer switches: trace levels of the mover and of segmented/database moves.
extern int32_t moveAcqDebug;
extern int32_t moveAcqFFDebug;

void moveAcqToSlot(int32_t channel, WfmFacade* wfm);
void moveRTacqToSlot(int32_t channel, WfmFacade* wfm);
void moveRTreset(int32_t channel);
void countTriggersProcessed(int32_t channel);
// One transfer piece straight into target.
void moveSamplingData(int16_t* target);
// Merge the open transfer (count words) into the record.
void moveEnvelopingData(int16_t* record, int32_t count, int32_t channel);
void moveAveragingData(int16_t* record, int32_t count, int32_t channel);
int32_t envelopeCountDone(int32_t channel);
int32_t averageCountDone(int32_t channel);
int32_t zizIRCountDone(int32_t channel);
uint32_t getRtTrigCounts(int32_t channel);
// Start address of frame's record (interleave ratio applied); *fraction gets the
// trigger-to-first-sample offset.
int32_t getDmaStartAddress(int32_t channel, AcqTrigPosRecord* record, int32_t frame, int32_t ilvRatio,
                           double* fraction, double extraSkew);
// Zeroes the record proper (from the curve data offset, record-length samples).
void initializeShortIntWfmData(WfmFacade* wfm);
