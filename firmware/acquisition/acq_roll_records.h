// The roll records: per-channel address-generator bookkeeping, the count of new
// samples, the moves that append them to a slot's curve buffer and slide its record
// window, and the software FIFO the copy task fills from the B-register banks.
// The executor-facing entry points stay in acq_roll.h.
#pragma once
#include <atomic>
#include <cstdint>

class WfmFacade;

constexpr uint32_t acqQlen = 0x80000;         // samples in the acquisition ring
constexpr int32_t ACQMEM_WRITEWIDTH = 32;     // samples per address-generator block
constexpr int32_t ROLL_FIFO_SAMPLES = 8192;   // per channel: two buckets

// Settings (kept at their load values unless changed from the shell) and state.
extern uint32_t sampleInterval_fastRoll;
extern int32_t enableFifo;
extern int32_t fifoLen;
extern int32_t rollResolutionInSamples;
extern int32_t rollFactor;
extern int32_t copyBregsTaskPriority;
extern double cBregsTimerVal;
extern int32_t rollMemSizeInBytes;
extern int32_t bytesPerSample;
extern int32_t pageSizeInBytes;
extern int32_t preChargeSizeInBytes;
extern int32_t postChargeSizeInBytes;
extern int32_t trigPosOffsetInBytes;
extern int32_t rollFastSampling;
extern int32_t rollUnfillsInWfm;
extern int32_t rollDebug;
extern int32_t fifoDbg;
extern int32_t interruptDbg;

struct RollInfo {
    WfmFacade* wfmHdrPtr;
    int32_t didx;   // 0: channel not acquired
    uint32_t agStart;
    uint32_t agStop;
    uint32_t lastAg;
    uint32_t currentAg;
    int32_t lastOffset;
    int32_t lastAgAndOffset;
    uint32_t dmaStart;
    int32_t samplesToMove;
    int32_t minSamplesToMove;
    int32_t newRecord;
};

struct RollAcqInfo {
    int32_t lastAgAndOffset;
    int32_t currentOffset;
    int32_t newSamples;
};

// The hand-over words are shared by the copy task and the executor, possibly on
// different cores: atomic, with release on hand-over and acquire on take-over.
struct RollFifoInfo {
    std::atomic<int32_t> copiedToSlot;
    std::atomic<int32_t> minSamplesToMove;
    std::atomic<int32_t> rollResolutionInSamples;
    std::atomic<int32_t> totalSamplesMoved;
    std::atomic<int32_t> readStartIndex;
    std::atomic<int32_t> samplesInBucket;
    std::atomic<int32_t> writeStartIndex;
    std::atomic<int32_t> writeCurrentIndex;
};

extern RollInfo rollInfo[4];
extern RollAcqInfo rollAcqInfo[4];
extern RollFifoInfo rollFifoInfo;
extern uint16_t rollFifo[4][ROLL_FIFO_SAMPLES];

// Address generator of demultiplexer didx: block in bits 18-5, sample in 4-0.
uint32_t readAg(int32_t didx);
uint32_t readAgStart(int32_t didx);

// The FIFO path is taken when this is 1.
int32_t rollUsesFifo();
// Resolution of the FIFO hand-over for decimation factor d, record points and active
// channels; sets rollFactor and rollResolutionInSamples.
void computeRollResolution(uint32_t d, int32_t recordPoints, int32_t activeChannels);

// Set-up: the demultiplexers into roll (ring bounds, run-ignore, go strobe, B-register
// roll), the path and the FIFO resolution; then the channel records from tSetup.
void setupHWEnableRollMode();
void setUpRollRecords();

// Counting: from a reading v (the address generator) for one channel.
int32_t updateRollInfoStructForChannelReading(int32_t ch, uint32_t v);
int32_t updateRollInfoStructForChannel(int32_t ch);
int32_t updateRollInfoStructForAllChannels();
int32_t updateRollInfoStructForChannelWithFifo(int32_t ch);
int32_t updateRollInfoStructForAllChannelsWithFifo();

// Moves.
void setWfmDataToNulls(WfmFacade* slot);
void startRollRecord(int32_t ch, WfmFacade* slot);
void adjustRollInfo(int32_t ch, int32_t n);
void rollData(WfmFacade* slot, int32_t fromByte, int32_t count);
void updateCurveWfmHdr(WfmFacade* slot, int32_t bytes, int32_t notCopied);
int32_t moveAcqRoll(int32_t ch);
void updateInfoThenRoll(int32_t ch, int32_t notCopied);
void moveAcqThenRoll(int32_t ch);
void readDataInFifoToSlot(int32_t ch, int16_t* destination, int32_t n);
void dmaAcqMemData(int32_t didx, uint32_t start, int32_t n, int16_t* destination);
void moveDataInBregs(int32_t didx, int32_t n, uint16_t* destination, int32_t lastOffset);

// FIFO.
void initRollAcqInfo();
void initRollFifoInfo();
int32_t updateRollAcqInfoForChannelReading(int32_t ch, uint32_t v);
int32_t getMinSamplesForAllChannels();
void moveDataInBregsToFifo(int32_t n);
void writeBregsDataToFifo();
// The poll after the count n of new samples of every acquired channel is known;
// returns true when a bucket was handed over (ptAvail posted).
bool rollFifoTake(int32_t n);

// Point-available interrupts.
void enablePtAvailIntrFromDemux(int32_t didx);
void enablePtAvailIntrFromAllDemuxs();
void disablePtAvailIntrFromDemux(int32_t didx);
void disablePtAvailIntrFromAllDemuxs();
void ptAvailIntrHdlr();

// Shell diagnostics.
void dumpRollInfo();
void dumpRollFifoInfo();
