// What the display learns of resets of the acquired data: a reset done (the
// persistence is cleared and the cursors and the mask-test hit counts follow) and
// resets that wait for the run state.
#pragma once
#include <cstdint>

// The acquisition data were reset; the argument is not used.
void dsyAcqReset(int32_t flag);
// A reset waits for the run state.
void dsyAcqResetPending();

// For the shell and the tests: resets told, resets now waiting, and whether a
// persistence clear is armed.
int32_t dsyAcqResetCount();
int32_t dsyAcqResetsPending();
bool dsyPersistenceClearArmed();
