// The timebase: turns the horizontal records into the digitizer, track/hold and
// acquisition-engine set-up (acqSetup/tSetup), sizes the acquisition queue, keeps
// the waveform header's horizontal fields and starts and stops acquisitions.
#pragma once
#include <cstdint>

// Holds the state that links one horizontal update to the next: the methods store their results
// here and in the shared acqSetup and tSetup. There is no lock on the fields, so callers must not
// run updates at the same time.
class Timebase {
public:
    Timebase();
    virtual ~Timebase();
    void updateAcqType(uint32_t type);
    void updateBytesPerPoint(uint32_t mode, int16_t ilv, int16_t si);
    void setTrevanishRollingBrusk(uint32_t type, uint32_t mode, uint16_t ilv, uint16_t maxIlv);
    void updateSampleInterval(uint32_t mode, int16_t si, int16_t ilv, int16_t et, float ratio);
    void updateHwAcqMode(uint32_t mode, int16_t si, int16_t ilv);
    void restoreLocalHdr(uint32_t newMode);
    void updateInterleaveConnection(int16_t si, int16_t ilv, const uint32_t on[4]);
    void setupTrigDig(int16_t ilv);
    void setupDigAcquisitionPosition(int16_t ilv);
    void updateAdditionalQueSize(int32_t burden);
    void updateAcqAvgEnvCounts(uint32_t avg, uint32_t env, uint32_t wdb, uint32_t samples);
    // Also keeps its result for returnCalculatedFrameCount.
    int32_t calcFramesPossibleInTimePeriod(int32_t max, double scale, double period);
    void updateWaveformUnits(const char* units, int32_t density, double firstSample, double offset, double si,
                             double scale);
    void updateTrigPosition(const double deskew[4], double tp, double h, double s, int32_t N, int16_t pre,
                            int16_t post, int16_t R, int32_t F, double d);
    // Has a side effect: it renews frameSizeRatio, so a trial call changes later frame limits.
    int32_t recordQueSize(int32_t N, int16_t pre, int16_t post, int16_t et, int16_t R, int16_t bpp);
    double findMaxNegUserSkewIntSamples(double s, const double deskew[4]);
    double findMaxPosUserSkewIntSamples(double s, const double deskew[4]);
    void updateAcqQueueSize(int32_t bytes, int32_t maxFrames);
    void updateAcqWfmHeader();
    void updateAcqStartStop(uint32_t runStop, uint32_t stopAfter);
    void resetAcqDataAccumulation(int32_t flag);
    void handlePendingDataReset();
    int32_t resetAcqZizIR();
    void updateTimebaseAcqEngine();
    void resetLowLevelHardware();
    void startup();
    void resetAll();
    int16_t getBitResolution() const;
    int32_t getHwRecordPoints() const;
    uint32_t getTheTimebaseStopState() const;
    double getRealTriggerOffset() const;
    int32_t returnCalculatedFrameCount() const;
    int32_t returnRtEtframeSizeRatio() const;

    // Read access for the shell and the tests.
    uint32_t getAcqType() const { return acqType; }
    int32_t getResetPending() const { return resetPending; }
    int16_t getTrigRecordSpace() const { return trigRecordSpace; }
    int32_t getAvailableMemory() const { return availableMemory; }
    uint32_t getHwMode() const { return hwMode; }
    int16_t getBytesPerPoint() const { return bytesPerPoint; }
    uint16_t getChannelMask() const { return channelMask; }
    int32_t getHeaderUpdatePending() const { return headerUpdatePending; }
    int32_t getMaxQueueFrames() const { return maxQueueFrames; }
    uint32_t getLastAcqMode() const { return lastAcqMode; }
    int32_t getFramesPerAcq() const { return framesPerAcq; }
    int32_t getAdditionalQueSize() const { return additionalQueSize; }
    double getHorizontalReference() const { return horizRef; }
    double getTrigPositionTime() const { return trigPosTime; }
    double getSampleInterval() const { return sampleInterval; }
    double getScale() const { return scale; }
    double getUserViewOffset() const { return userViewOffset; }
    int32_t getPointDensity() const { return pointDensity; }
    const char* getUnits() const { return units; }

private:
    uint32_t acqType;
    // 0 until the first updateAcqStartStop, which is neither running nor stopped.
    uint32_t runStopState = 0;
    // 1 while a data reset waits for the next run.
    int32_t resetPending = 0;
    int32_t calculatedFrameCount = 0;
    double firstSampleTime = 0.0;
    double userViewOffset = 0.0;
    double sampleInterval = 0.0;
    double scale = 0.0;
    // Always terminated; at most 8 characters are filled.
    char units[20] = {};
    // Replaced by updateAcqWfmHeader in waveform-database mode, so it need not be the value last
    // passed in.
    int32_t pointDensity = 0;
    double horizRef = 0.0;
    double trigPosTime = 0.0;
    // Bytes left for acquisition after the engine's reserve; 0 means that startup has not run.
    int32_t availableMemory = 0;
    // Points added to each digitizer's frame for the trigger record.
    int16_t trigRecordSpace = 0;
    uint32_t hwMode = 0;
    int32_t hwRecordPoints = 0;
    // Frames of the current size that take the place of one full-size frame, at least 1.
    int32_t frameSizeRatio = 1;
    // Record points, shared among the interleaved digitizers by recordQueSize.
    int32_t additionalQueSize = 0;
    int16_t bitResolution = 8;
    int16_t bytesPerPoint = 1;
    // One bit per active channel, never 0.
    uint16_t channelMask = 1;
    // Starts at 1 so that the first updateAcqWfmHeader marks the active channels.
    int32_t headerUpdatePending = 1;
    // The upper limit for framesPerAcq in updateAcqAvgEnvCounts, at least 1.
    int32_t maxQueueFrames = 1;
    // The user's mode, not the hardware's, which is hwMode. The initial 0 matches no mode, so the
    // first update counts as a change.
    uint32_t lastAcqMode = 0;
    // This and the two precharge and postcharge fields serve twice: updateTrigPosition compares
    // them to detect a change, and updateAcqWfmHeader sizes the waveform from them.
    int32_t lastRecordLength = 0;
    int16_t lastPreCharge = 0;
    int16_t lastPostCharge = 0;
    // Written by both updateTrigPosition and updateAcqAvgEnvCounts; the later call wins, and
    // updateAcqQueueSize copies it to tSetup.
    int32_t framesPerAcq = 1;
    int16_t lastInterpFlag = 0;
};
extern Timebase& TheTimebase;

int32_t returnAcquireRunStopState();
void changeClockReference(uint32_t ref);
// Co-processor report kind 12 (clock reference): byte 0 is 0 when the external
// reference is lost.
void pllChanged(unsigned char* message);
// Interleave ratio 1, 2, 4, 8: skew of the interleaved digitizers (seconds), and of
// decimated interleaving (sample intervals).
extern const double ilvSkews[4];
// Multiplied by the sample interval and applied only when the decimation is above 99.
extern const double deciIlvSkews[4];
// Debugging aid: sends horzCmdr_mainRecLength := length as one transaction.
void downMapRecordLength(int32_t length);
// The first byte of the last clock-reference report.
extern uint8_t debugExtRef;
extern int32_t extraDemuxOffsetDbg;
extern int32_t EnableTrevanishRollingBrusk;
