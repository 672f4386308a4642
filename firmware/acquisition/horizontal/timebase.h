// The timebase: turns the horizontal records into the digitizer, track/hold and
// acquisition-engine set-up (acqSetup/tSetup), sizes the acquisition queue, keeps
// the waveform header's horizontal fields and starts and stops acquisitions.
#pragma once
#include <cstdint>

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
    int32_t calcFramesPossibleInTimePeriod(int32_t max, double scale, double period);
    void updateWaveformUnits(const char* units, int32_t density, double firstSample, double offset, double si,
                             double scale);
    void updateTrigPosition(const double deskew[4], double tp, double h, double s, int32_t N, int16_t pre,
                            int16_t post, int16_t R, int32_t F, double d);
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
};
extern Timebase TheTimebase;

int32_t returnAcquireRunStopState();
void changeClockReference(uint32_t ref);
// Co-processor report kind 12 (clock reference): byte 0 is 0 when the external
// reference is lost.
void pllChanged(unsigned char* message);
void downMapRecordLength(int32_t length);
extern int32_t extraDemuxOffsetDbg;
extern int32_t EnableTrevanishRollingBrusk;
