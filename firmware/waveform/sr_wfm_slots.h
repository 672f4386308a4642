// Waveform sets that the save/recall code keeps by handle: a 32-bit handle names
// a set wherever a parameter or a record word carries it (a host pointer never
// fits there).
#pragma once
#include <cstdint>

#include "waveform/ref_wfm_header.h"

class WfmFacade;

// Takes ownership of a set and names it; handles are never 0 and never reused.
int32_t wfmHandleRegister(WfmFacade* waveform);
// The set of a handle, or null for 0 and unknown handles.
WfmFacade* wfmHandleLookup(int32_t handle);
// Forgets a handle and deletes its set; 0 and unknown handles are ignored.
void wfmHdrDelete(int32_t handle);
// Names a set that stays its owner's (a slot's set handed up through a 32-bit
// database word); the same set keeps its handle. wfmHdrDelete forgets it without
// deleting the set.
int32_t wfmHandleBorrow(WfmFacade* waveform);
// The number of sets held (tests, leak checks).
int32_t wfmHandleCount();

// The expected header object of a reference slot (9-12) from a header read from
// its file: a new set registered by handle. 0, or 1 when no handle is left.
int32_t srWfmCreateExpectedHdrFromFile(int32_t* handle, const RefWfmHeader& header, int32_t slot);
