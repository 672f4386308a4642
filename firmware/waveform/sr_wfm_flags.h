// Process-wide flags of the waveform save/recall constraints, read by the
// save/recall map layer (both in "tmgr") and by the shell.
#pragma once
#include <atomic>
#include <cstdint>

// A copy of RecallInProgress taken when the mode returns to OFF and after the last
// notice of every mode-constraint call that runs through its notices.
extern std::atomic<uint8_t> srWfmInRecallSetup;
// Set by a save, a curve set or an activation; never cleared: from then on every
// return of the mode to OFF requests a static redraw.
extern std::atomic<uint8_t> srWfmForceStaticRedraw;
