// The slot process (task "Slot"): one per waveform slot. It owns the slot's headers
// and curve buffers (from the waveform memory), grants the writer the header to
// write and the consistent sets the current one to read, and keeps writes back
// while readers hold the buffer (single-buffer mode) or registered consumers have
// not had it. Created by slot control with (slotId, waveform header, writer,
// CreateSlotOptionsType); it answers slotProcessStarted.
#pragma once
#include "sdt.h"

extern const xInstanceSet rtlSlotSet;
