// What the movers report to the digitizer side: the frames a segmented acquisition
// actually acquired, and records for the effective-bits measurement.
#pragma once
#include <cstdint>

// Up-maps frames as the acquired segmented-frame count when it differs from the
// last value sent (one transaction on the immediate up-data queue).
void upMapAcqFrames(int32_t frames);
// The count last sent; -1 at start, so the first count always goes up.
extern int32_t trevanishAcqFrames;

// Runs of the effective-bits measurement still wanted; 0 (at load) keeps it off.
extern int32_t ebitsDebug;
// Hands a record to the effective-bits measurement while it runs.
void ebitsOfNormalAcq(int32_t channel, const int16_t* record, int32_t points, int32_t pointsPerSample,
                      int32_t samplePeriodPs, int32_t start);
