// The walk over the pieces of an open acquisition-memory transfer that both
// interpolating movers share. A kernel call over k real samples reads lookBack
// samples before the first and lookAhead after the last; the samples around each
// seam go through a bridge buffer, so every real sample from lookBack on is
// interpolated exactly once.
//
// Every call but the transfer's last covers a whole number of cycles of D inputs:
// the decimating kernels count their phase from the call's first sample, so the
// phase stays continuous across pieces and bridges whatever their lengths, and each
// call writes exactly (k / D) x L points.
#pragma once
#include <cstdint>

struct AcqChunkPlan {
    int32_t lookBack;         // precharge
    int32_t lookAhead;        // samples after a call's last real one that it reads
    int32_t cycle;            // D
    int32_t pointsPerCycle;   // L
    float ratio;              // L / D
    bool copyLeadIn;          // the first lookBack samples go to the output unfiltered
};

// One kernel call: window starts lookBack samples before the first of k real
// samples; it writes `points` output points at out.
using AcqChunkRun = void (*)(void* context, int16_t* window, int16_t* out, int32_t k, int32_t points);

// Moves up to pntsToProcess words of the open transfer through run, starting at out.
// bridge must hold 4 x lookBack + 2 x lookAhead + 2 x cycle samples. Returns the
// number of kernel calls (0 when nothing was interpolated).
int32_t acqMoveChunks(int16_t* out, int32_t pntsToProcess, const AcqChunkPlan& plan, int16_t* bridge,
                      int32_t bridgeSamples, AcqChunkRun run, void* context);

// Points that a call over k real samples writes.
int32_t acqChunkPoints(const AcqChunkPlan& plan, int32_t k);
