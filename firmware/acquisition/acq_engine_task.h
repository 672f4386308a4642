// The engine task of segmented acquisitions: one start acquires a series of frames
// one after another on the board (each frame armed by releasing the acquisition init
// line, completed by the PAI's acquisition-done interrupt) and posts inputAvailable
// when the series is complete. Internal to the acquisition engine (acq_engine.cpp).
#pragma once
#include <cstdint>

namespace acqengine {

// Starts a series of `frames` frames (at least 1). While the frames of the last
// series have been reported and not yet taken by takeFrames, the start waits for
// that input to be served: it starts nothing and returns false.
bool startSeries(int32_t frames);
// True while a series is being acquired.
bool acquiring();
// True when the engine is done or idle (not acquiring).
bool done();
// Stop request 1 (stop now: nothing to report) or 2 (segmented stop: the frames
// completed so far are reported after acqHwShutDown). False when the engine was not
// acquiring: nothing was asked then, and the caller reports the shutdown itself;
// a stop now then also forgets frames reported but not yet taken.
bool requestStop(int request);
// The frames of the reported series, once (0 afterwards).
int32_t takeFrames();
// Frames of the series under way or last completed.
int32_t framesAcquired();

}  // namespace acqengine
