// Conversions of a slot id to and from a slot kind with its number, the parameter
// database's waveform codes and the waveform index that per-waveform tables of the
// display and of save and recall are indexed by. Pure functions; a value outside
// the slot table is a failed assertion, never an error value.
#pragma once
#include <cstdint>

#include "waveform/wfm_slot_id.h"

// Kind and number of a slot (channel, math and reference numbered from 1,
// measurements from 0); ids above 23 assert.
void slotIdToIdAndNumber(WfmSlotIdType slot, WfmSlotType* type, int32_t* number);
// The slot of a kind and number; the number is ignored for the measurement-less
// kinds none, histogram and last. Kinds without slots assert.
WfmSlotIdType slotIdFromIdAndNumber(WfmSlotType type, int32_t number);
// The slot of a channel, math, reference or histogram code; any other code asserts.
WfmSlotIdType slotIdFromDbWfmEnum(uint32_t code);
// The code of slots 1-12 and 22; any other slot asserts.
uint32_t slotIdToDbWfmEnum(WfmSlotIdType slot);
// Channels 0-3, math 4-7, references 8-11, measurements 1-8 at 12-19, the
// immediate measurement at 21, the histogram at 20; none and the last slot -1.
int32_t slotIdToWaveformIndex(WfmSlotIdType slot);
