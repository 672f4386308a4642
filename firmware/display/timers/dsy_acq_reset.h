// Acquisition resets told to the display: a reset done (the persistence planes are
// cleared over the next frames, the cursors and the mask-test hit counts follow)
// and resets announced that wait for the run state. The acquisition tasks call the
// two entries; the display executor reads what they leave at its next frame.
//
// Locking: the reset state (dsyAcqResetOccurred, dsySkidIsOver,
// ldsyResetPendingCount, dsyCursorUpdateNeeded, dsyAcqReset_clearedMaskCounts) is
// written by several tasks, so every read-modify-write of it, in whichever task,
// holds the reset lock: no task sees half of another's update.
#pragma once
#include <cstdint>

// The acquisition data were reset; the argument is not used.
void dsyAcqReset(int32_t flag);
// A reset was announced that waits for the run state.
void dsyAcqResetPending();

// Set when a reset has cleared the mask counts, or had none to clear.
extern volatile uint8_t dsyAcqReset_clearedMaskCounts;

// The reset lock (not recursive).
void dsyResetStateLock();
void dsyResetStateUnlock();
// Under the lock: arms the persistence clear of a reset (dsyAcqResetOccurred :=
// dsyZVHPersistClears, the skid started), with pendingOne ldsyResetPendingCount := 1.
void dsyArmPersistenceClear(bool pendingOne);
// Under the lock: the cursors are redrawn from the work list (countdown 2).
void dsyRequestCursorUpdate();
