// The acquisition set-up and the timebase set-up: static records that the timebase
// fills from the horizontal settings and that the acquisition engine, the movers, the
// frame checks and the calibration acquisitions read. Both are written and read in
// the acquisition executor's task and in the engine's tasks; the timebase sets them
// up before it starts a cycle, so no lock guards them.
#pragma once
#include <cstdint>

struct AcqSetup {
    uint32_t acqType;            // ACQrt, ACQet, ACQzvh, ACQtrevanish or ACQroll
    uint32_t acqMode;            // mapped DIG... mode, before the hardware substitution
    int16_t singleSequence;      // 1: stop after ACQsingleSeq
    int16_t sequenceComplete;    // movers: a single sequence has its acquisitions
    int16_t wfmDBresetState;     // movers: waveform-database reset state
    int16_t accumResetRequest;   // 1: accumulated data must be restarted
    int32_t envelopeCount;
    int16_t averageCount;
    int16_t wfmDBcount;
    int32_t wfmDBsampleTarget;   // mask-test samples
};

constexpr int TSETUP_CHANNELS = 4;
constexpr int TSETUP_DEMUX_IDS = 4;       // digitizers of one channel, in acquisition order
constexpr int TSETUP_FRAME_GROUPS = 4;
constexpr int TSETUP_DEMUX_INDEXES = 5;   // digitizer index 1 to 4 (0 unused)

struct TimebaseSetup {
    uint32_t hwAcqMode;   // hardware acquisition mode actually used
    double preTTime;      // seconds from the first acquired point to the trigger
    double postTTime;     // seconds acquired after the trigger
    double chanSkew[TSETUP_CHANNELS];   // seconds
    double btlTimeBase;   // 64 ns
    double btlStep;       // 3.2 ns, also the interpolator's full-scale time
    uint16_t bytesPerPoint;
    int32_t sampleQueueLength;   // acquisition-memory bytes per frame
    int32_t acqRecordPoints;     // pre-charge + record length + post-charge; 0: nothing completes
    float siVal;                 // sample interval, seconds
    uint32_t decimation;
    int32_t chanDemuxIds[TSETUP_CHANNELS][TSETUP_DEMUX_IDS];   // 0 = none
    int16_t ilvRatio;
    int16_t deciIlvRatio;
    int16_t etRatio;
    int16_t tiSelect;     // 0 main interpolator, 1 delayed
    int32_t hiResScale;   // 0 outside DIGhiRes
    int32_t curFrameCount;
    int16_t interpOn;
    float fInterpRatio;
    int16_t frameDemuxCount;   // digitizer groups taking segmented frames in turn (0, 1: none)
    int16_t demuxFrameOrder[TSETUP_DEMUX_INDEXES];   // per digitizer index, its place
    int32_t frameChanDemuxIds[TSETUP_FRAME_GROUPS][TSETUP_CHANNELS][TSETUP_DEMUX_IDS];
    int32_t recLength;
    int16_t preChargePoints;
    int16_t postChargePoints;
    double viewSize;
    uint32_t persistence;
    int32_t trigDemuxId[TSETUP_FRAME_GROUPS];      // per frame group: the trigger digitizer
    int16_t trigDemuxIndex[TSETUP_FRAME_GROUPS];   // and its index
    int16_t chop;         // 2: the chopped fast raster format (two channels per demux)
};

extern AcqSetup acqSetup;
extern TimebaseSetup tSetup;
