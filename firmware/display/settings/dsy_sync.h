// The display's settings syncs: the display executor calls one per changed item
// of a fetch, then dsySyncingDone. A sync function takes the item's identifier and
// the copy the net manager received, copies the record into the display's working
// record and records its call (dsy_draw.h).
#pragma once
#include <cstdint>

void dsySyncAcqMode(int32_t identifier, void* received);
void dsySyncGM(int32_t identifier, void* received);
void dsySyncTD(int32_t identifier, void* received);
void dsySyncTrigLevel(int32_t identifier, void* received);
void dsySyncCursorGen(int32_t identifier, void* received);
void dsySyncCursorPos(int32_t identifier, void* received);
void dsySyncSpectralGates(int32_t identifier, void* received);
void dsySyncHistoMode(int32_t identifier, void* received);
void dsySyncMaskParams(int32_t identifier, void* received);
void dsySyncMaskVertices(int32_t identifier, void* received);
void dsySyncAutosetStat(int32_t identifier, void* received);
void dsySyncMaskTestMode(int32_t identifier, void* received);
void dsySyncTraceVLimit(int32_t identifier, void* received);
void dsySyncZmGen(int32_t identifier, void* received);
void dsySyncZmWfm(int32_t identifier, void* received);
void dsySyncZmMulti(int32_t identifier, void* received);
void dsySyncAnnotation(int32_t identifier, void* received);
// After the last sync of a fetch.
void dsySyncingDone();

// The display's working record of an item of the catalogue (null outside it):
// what the last sync of the item copied, zeroed before the first.
void* dsyWorkingRecord(int32_t identifier);
// Copies the received record into the item's working record.
void dsyCopyToWorking(int32_t identifier, const void* received);

// Fetches the display executor has finished (dsySyncingDone calls).
extern volatile int32_t dsySyncingDoneCount;
