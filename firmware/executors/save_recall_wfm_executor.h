// The utility block's waveform save/recall executor. After each delivery of the
// utility list it reads the save/recall records and does the data movement the
// mode asks for, answering the database through the immediate up-queue: a save
// hands over the source's points by handle (saveRecallWfm_dataPtr, by slot) with the
// write signal, then returns the mode to OFF, as the other finished operations do.
#pragma once
#include <cstdint>

// ids: the identifiers received in this delivery (element 0 first).
void saveRecallWfmExecutor(const int32_t* ids, int32_t count);

// Saves handled since start-up (the shell, tests).
extern int32_t srWfmExecutorSaves;
