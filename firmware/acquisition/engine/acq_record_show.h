// Service dump of a channel's record as the movers last wrote it into its slot.
#pragma once

// Prints frame `frame` of channel `channel`'s (0-3) record: a line "record of channel
// C frame F: N points, P of them pre-charge", then the N sample codes as stored, 16 to a line. Returns N,
// or -1 when the channel has no record or no such frame. Read it while the
// acquisition is stopped: a running one rewrites the slot.
int acqShowRecord(int channel, int frame);

// The acquisition counter (its low 31 bits) of channel `channel`'s (0-3) last record,
// or -1 when it has none: compared with the display's drawn sets by tests.
int acqRecordCounter(int channel);
