// The equivalent-time mover: every acquisition of an "ACQet" cycle is placed into
// one of etRatio interleaved phase positions (bins) of the slot's record according
// to where the trigger fell between two samples; the record fills over many cycles.
// Per bin it counts the acquisitions collected, and a sequence completes when the
// completion score reaches etSeqCompleteCount. It also hosts the diagnostic
// time-interpolator histogram that replaces the record while it is switched on.
//
// Runs in the acquisition executor's task, reached through moveAcqToSlot; the state
// below is touched only there (and from the kernel shell), so no lock guards it.
#pragma once
#include <cstdint>

class WfmFacade;
struct WfmETBins;

constexpr int ET_MAX_BINS = 100;
constexpr int ET_USE_FRAME_WORDS = 313;   // one bit per frame 0 to 9999
constexpr int32_t ET_TRACKED_FRAMES = 9999;

struct EtStats {
    uint16_t completed;      // +1 when a bin is first hit, +1 when it reaches etMaxCount + 1
    uint16_t touched;        // bins hit at least once
    double firstFraction;    // phase of the sequence's first accepted frame
    uint32_t binCount[ET_MAX_BINS];
};

// The frame-acceptance bitmap: the first channel of a cycle decides, the others follow.
struct EtUseFrame {
    uint32_t mask;
    int32_t word;
    uint32_t bits[ET_USE_FRAME_WORDS];
};

extern EtStats etStats[4];
extern uint32_t etMaxCount;            // acquisitions per bin - 1
extern int16_t etSeqCompleteCount;     // score that ends a sequence
extern int16_t etEnvComplete[4];
extern int16_t etChanReset[4];
extern int16_t etChannelsReset;
extern int16_t etTotalChanInSet;
extern int16_t etChannelInSet;
extern int16_t autoETbinWag;           // bin walk of auto-triggered acquisitions
extern int32_t zizIRAccumFrames[4];    // database frames carried modulo etRatio
extern EtUseFrame etUseFrame;
// Developer switches: 0 off, 2 bins by trigger fraction, other values by raw
// interpolator count; the increment of one hit (256 at load).
extern int32_t generateTIhistogram;
extern int32_t tiIncrement;

// Moves the cycle's acquisitions of channel (0-3) into the slot waveform.
void moveETacqToSlot(int32_t channel, WfmFacade* waveform);
// The reset pass: request 1 starts it, the first channel seen again ends it.
void moveETreset(int32_t channel, int16_t* record);
// The slot's new-bins array with etRatio bins, cleared.
WfmETBins* resetNewETbins(WfmFacade* waveform);
// Advances etChannelInSet, back to 1 beyond etTotalChanInSet.
void etChanInSet();
// Chooses and counts the bin of frame (position in (0, etRatio]); -1 rejects it.
int32_t useETtriggerBin(int32_t channel, uint32_t* curveState, WfmETBins* newBins, int32_t frame,
                        double position);
// Write one acquisition (count words of the open transfer) into its bin.
void moveSampleDataFromOneTrigger(int16_t* record, int32_t bin, int32_t count);
void moveAverageDataFromOneTrigger(int32_t channel, int16_t* record, int32_t bin, int32_t count);
void moveEnvelopeDataFromOneTrigger(int32_t channel, int16_t* record, int32_t bin, int32_t count);
// 1 (and the channel's statistics restart) when its envelope sequence completed.
int32_t envelopeEtCountDone(int32_t channel);

// Shell: switches the histogram (mode as generateTIhistogram) and restarts it.
void doTIhistogram(int32_t mode);
// Zeroes the histogram bins [first, last) and restarts the accumulation.
void moveTIreset(uint16_t* first, uint16_t* last);
// Adds the cycle's interpolator counts of the frames to the slot's histogram.
void moveTIacqToSlot(int32_t channel, WfmFacade* waveform);
