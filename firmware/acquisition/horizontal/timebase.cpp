#include "acquisition/timebase.h"

Timebase TheTimebase;
int32_t extraDemuxOffsetDbg = 0;

Timebase::Timebase() = default;
Timebase::~Timebase() = default;
void Timebase::updateAcqType(uint32_t) {}
void Timebase::updateBytesPerPoint(uint32_t, int16_t, int16_t) {}
void Timebase::setTrevanishRollingBrusk(uint32_t, uint32_t, uint16_t, uint16_t) {}
void Timebase::updateSampleInterval(uint32_t, int16_t, int16_t, int16_t, float) {}
void Timebase::updateHwAcqMode(uint32_t, int16_t, int16_t) {}
void Timebase::restoreLocalHdr(uint32_t) {}
void Timebase::updateInterleaveConnection(int16_t, int16_t, const uint32_t[4]) {}
void Timebase::setupTrigDig(int16_t) {}
void Timebase::setupDigAcquisitionPosition(int16_t) {}
void Timebase::updateAdditionalQueSize(int32_t) {}
void Timebase::updateAcqAvgEnvCounts(uint32_t, uint32_t, uint32_t, uint32_t) {}
int32_t Timebase::calcFramesPossibleInTimePeriod(int32_t max, double, double) { return max; }
void Timebase::updateWaveformUnits(const char*, int32_t, double, double, double, double) {}
void Timebase::updateTrigPosition(const double[4], double, double, double, int32_t, int16_t, int16_t, int16_t,
                                  int32_t, double)
{
}
int32_t Timebase::recordQueSize(int32_t, int16_t, int16_t, int16_t, int16_t, int16_t) { return 0; }
double Timebase::findMaxNegUserSkewIntSamples(double, const double[4]) { return 0.0; }
double Timebase::findMaxPosUserSkewIntSamples(double, const double[4]) { return 0.0; }
void Timebase::updateAcqQueueSize(int32_t, int32_t) {}
void Timebase::updateAcqWfmHeader() {}
void Timebase::updateAcqStartStop(uint32_t, uint32_t) {}
void Timebase::resetAcqDataAccumulation(int32_t) {}
void Timebase::handlePendingDataReset() {}
int32_t Timebase::resetAcqZizIR() { return 0; }
void Timebase::updateTimebaseAcqEngine() {}
void Timebase::resetLowLevelHardware() {}
void Timebase::startup() {}
void Timebase::resetAll() {}
int16_t Timebase::getBitResolution() const { return 8; }
int32_t Timebase::getHwRecordPoints() const { return 0; }
uint32_t Timebase::getTheTimebaseStopState() const { return 0; }
double Timebase::getRealTriggerOffset() const { return 0.0; }
int32_t Timebase::returnCalculatedFrameCount() const { return 1; }
int32_t Timebase::returnRtEtframeSizeRatio() const { return 1; }

int32_t returnAcquireRunStopState() { return 0; }
void changeClockReference(uint32_t) {}
void pllChanged(unsigned char*) {}
void downMapRecordLength(int32_t) {}
