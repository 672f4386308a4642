// Digitizer and demultiplexer diagnostics: forced acquisitions from the demuxes'
// diagnostic data sources, the expected patterns, the data-path, data-format,
// interrupt and A/D interconnect tests, their runners in the diagnostics manager's
// function table (entries 62, 64-68 and 71), the shared diagnostic set-ups and the
// shell service routines. A test returns 'P' or 'F' and leaves its failure text in
// the caller's cleared result text.
#pragma once
#include <cstdint>

#include "diagnostics/diag_func_table.h"

extern int32_t digDiagDbgPrt;       // debug level: 1 pipe checks, 9 patterns and polls
extern int16_t dataPattern[1024];   // expected data of the running test
// The demux pseudo-random source's 511 codes in acquisition order.
struct PkDataRandomTable {
    int16_t v[511];
    constexpr int16_t operator[](int32_t i) const { return v[i]; }
};
extern const PkDataRandomTable pkDataRandom;
extern uint16_t D0DxBin[256];       // A/D code counters, filled from the shell

// Names and chip references.
const char* digToString(int32_t id);
int32_t xlateAcqAddr2ICnumber(int32_t id, int32_t address, int32_t bits);
// The A/D interconnect failure text of code 1 to 10, null for another.
const char* digA2DConnectMessage(int32_t code);

// Pattern generators (into dataPattern).
void expectedRampValueForSS(int32_t decimation);
void expectedRampValueForHiRes(int32_t factor, int32_t shift);
void expectedRampValueForPeakDetect(int32_t decimation);
void expectedRandomValueForPeakDetect(int32_t decimation);

// Diagnostic set-ups shared with the trigger, memory and fast raster diagnostics.
void setupADG439ForDiag(int32_t id);
void initDspForReadOrWrite();
void diagSetupVertHw();
void multPathInit();
int32_t digDiagDmaSetup(int32_t id, int32_t count, int32_t start);
void diagDelayLoop(int32_t milliseconds);
int32_t setupADG439ForFullDataRate(int32_t value);

// Forced acquisitions on register instance k (1-4).
void startForcedAcqRamp(int32_t k);
void stopForcedAcqRamp(int32_t k);
void startForcedAcqUp(int32_t k);
void stopForcedAcqUp(int32_t k);
void startForcedAcqDin(int32_t k);
void stopForcedAcqDin(int32_t k);

// Pipe checks.
int32_t verifyAPipe(int32_t k, int32_t expected);
int32_t verifyDPipe(int32_t k, int32_t expected);
int32_t doAcqAtDacValue(int32_t k, int32_t dacValue, int32_t expected);
void reportErr(int32_t id, int32_t code, char* result);

// Sample clock boost: SampleClockTweak := 20 x percent (and two ticks) when it differs.
void setSampleClockBoost(int32_t percent);
using DigDiagBody = int32_t (*)(int32_t id, TestParams_s* params, char* result);
int32_t digSpeedTester(TestParams_s* params, char* result, DigDiagBody test, const char* name);

// Test bodies.
int32_t digAcqSubSample(int32_t id, int32_t decimation, TestParams_s* params, char* result);
int32_t digAcqSubSampleDiag(int32_t id, TestParams_s* params, char* result);
int32_t digAcqHiRes(int32_t id, int32_t factor, TestParams_s* params, char* result);
int32_t digAcqHiResDiag(int32_t id, TestParams_s* params, char* result);
int32_t digAcqPeakDetectRamp(int32_t id, int32_t decimation, TestParams_s* params, char* result);
int32_t digAcqPeakDetectRandom(int32_t id, int32_t decimation, int32_t polls, TestParams_s* params, char* result);
int32_t digAcqPeakDetectDiag(int32_t id, TestParams_s* params, char* result);
int32_t digDataFormatDiag(int32_t id, TestParams_s* params, char* result);
int32_t digInterruptDiag(int32_t id, TestParams_s* params, char* result);
int32_t digA2DConnectsDiag(int32_t id, TestParams_s* params, char* result);

// Function-table entries.
int32_t digDataFormatConf(TestParams_s* params, char* result);
int32_t digA2DConnectsConf(TestParams_s* params, char* result);
int32_t digAtoDPropDelayDiag(TestParams_s* params, char* result);
int32_t digAcqSubSampleConf(TestParams_s* params, char* result);
int32_t digAcqPeakDetectConf(TestParams_s* params, char* result);
int32_t digAcqHiResConf(TestParams_s* params, char* result);
int32_t digInterruptConf(TestParams_s* params, char* result);
int32_t digRegisterConf(TestParams_s* params, char* result);

// Fast raster set-up: the first participating demux of C, D, A, B (4 when none).
int32_t firstDemux();
int32_t indexOfFirstDemux();

// Shell service routines.
int32_t digAcqSubSampleUP(int32_t id, TestParams_s* params, char* result);
int32_t digINT_REG(int32_t k, int32_t value);
void digEnablePipe(int32_t k, int32_t value);
int32_t readThenVerifyResults(const uint16_t* words, int32_t n);
int32_t compareRollRegToExpectedResults(int32_t k, int32_t expected);
int32_t verifyDPipe0(int32_t k, int32_t expected);
void signalPathSetup(int32_t channel);
int32_t swingCvrThenAcquire();
// Codes 0 to n - 1 (n at most 256) whose D0DxBin counter is 0; 'F' when any.
int32_t checkMissingCodes(int32_t n);
int32_t checkDemuxForDspDn(int32_t id);
int32_t doAcqAndPrintDiag(int32_t id);
int32_t readPostTrigCntr();
