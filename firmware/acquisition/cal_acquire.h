// Acquisitions for the calibrations and autoset, outside the acquisition executor:
// one blocking acquisition with a time limit (forced if asked), a channel's raw
// record read straight from acquisition memory, the mean level of each of the eight
// A/D converters in divisions, a channel's peak-to-peak extremes in volts, and the
// maps between channels and A/D converters. Everything runs in the calling task.
//
// Records are handed back in storage of the calling task (or the caller's own
// buffer), never in the shared transfer buffers: another task's transfer may refill
// those as soon as the transfer lock is released.
#pragma once
#include <cstdint>

#include "taskLib.h"

constexpr int CAL_ATOD_COUNT = 8;
constexpr int CAL_AVG_REQUESTERS = 8;
constexpr int32_t CAL_TRANSFER_POINTS = 6000;   // records up to this size need no heap
constexpr double CAL_CODES_PER_DIVISION = 6400.0;

// Statuses of acqPeakToPeak (flags of acqComputePkPk, or no acquisition).
constexpr int32_t CAL_PKPK_UNDER = 1;
constexpr int32_t CAL_PKPK_OVER = 2;
constexpr int32_t CAL_PKPK_NO_ACQ = 4;

// Per digitizer index (0 none, 1 to 4): the A/D masks and numbers of its two converters.
extern const int32_t digAtoDCrossRef[5][2];
extern const int16_t digAtoDCrossRefIndex[5][2];

extern double meanDivs[CAL_ATOD_COUNT];
extern int32_t maxAvgCalAcquire;   // acquisitions averaged per pass (largest request, 1 without)
extern int16_t inputConfig[2];     // INPUTCONFIG of the first and the second pass
extern int32_t calAvgDebug;        // non-zero: the averaging requests are logged

struct CalAvgRequesters {
    int32_t count;                          // registered tasks
    TASK_ID taskIds[CAL_AVG_REQUESTERS];    // 0: free
    uint32_t averages[CAL_AVG_REQUESTERS];  // 1 in a free entry
};
extern CalAvgRequesters* calAvgRequesters;

// ---- Acquisitions ----
// 0 when the acquisition completed within timeLimitMs, -1 on a time-out.
int32_t calAcquire(int32_t force, int32_t timeLimitMs);
int32_t calAcqTrigger();
// Forced; a second attempt after a time-out, whose result it returns.
int32_t calAcqForceTrigger();
void setFedgeTriggerSrc();
void setNormalTriggerSrc();

// The last acquired record of chan (0 to 3): connection mode, start-address ratio,
// align 1 clears the start's low 8 bits. buffer holds tSetup.acqRecordPoints
// samples, or is null: the record then comes back in storage of the calling task
// (at most CAL_TRANSFER_POINTS samples), valid until that task's next call. Null
// for a channel without a digitizer.
int16_t* calGetWfmFromChan(int32_t chan, int32_t connection, int32_t ratio, int32_t align, int16_t* buffer);

// ---- Means ----
double getMeanDivs(const int16_t* samples, int32_t count);
int32_t calReadMeanValues(int32_t pass);
int32_t calAcqMeanValues();
// At most tries attempts of calAcqMeanValues, calling onFailure(context) after each
// failed one: 0 once one succeeds, -1 when all failed (a board that never completes
// must not hold a calibration for ever).
int32_t calAcqMeanValuesRetried(int32_t tries, void (*onFailure)(void* context), void* context);
double calGetMeanFromAtoD(int32_t mask);
void meanDivsReset();
void meanDivsAvg(int32_t count);

// ---- Channels and A/D converters ----
int32_t calGetAtoDforChan(int32_t chan);
int32_t calGetChanforAtoD(int32_t mask);

// ---- Peak to peak ----
int32_t acqPeakToPeak(int32_t chan, float* min, float* max);
int32_t acqComputePkPk(int32_t chan, const int16_t* samples, float* min, float* max);

// ---- Averaging requests (keyed by the calling task) ----
void calAcqSetAverages(int32_t minAverageRequest);
void calAcqClrAverages();

// ---- Shell reports ----
void testAcqPeakToPeak(int32_t chan);
void testCalAcqMeanValues();
