// What the movers report to the digitizer side: the frames a segmented acquisition
// actually acquired, and records for the effective-bits measurement.
#pragma once
#include <cstdint>

// Up-maps frames as the acquired segmented-frame count when it differs from the
// last value sent (one transaction on the immediate up-data queue).
void upMapAcqFrames(int32_t frames);
// The count last sent; -1 at start, so the first count always goes up.
extern int32_t trevanishAcqFrames;

// Runs of the effective-bits measurement still wanted; 0 (at load) keeps it off, 2
// while a residual display is requested (ebits_acq.h).
extern int32_t ebitsDebug;
// Analyses a moved record of `points` samples taken by `pipes` pipes, the record's
// first sample at acquisition position `start`, sample interval samplePeriodPs; a
// requested residual display replaces the analysed samples in place.
void ebitsOfNormalAcq(int32_t channel, int16_t* record, int32_t points, int32_t pipes, int32_t start,
                      int32_t samplePeriodPs);
