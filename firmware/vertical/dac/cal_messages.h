// Calibration messages are stored in the event log with one-byte phrase codes
// 0x80-0xAA; the decoder expands them.
#pragma once

class CharBuf;
struct EveLogEvent;

constexpr int CAL_PHRASE_QTY = 43;
extern const char* const calPhrases[CAL_PHRASE_QTY];

// A leading tab empties the buffer first. Returns 0.
int calMsgDecoder(const EveLogEvent* entry, CharBuf* buffer);
