// Sending a waveform's points to the remote (GPIB) output. Here the output is a
// record of what would be sent, kept for readers in the same process (tests, the
// shell's gpibShipShow).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class WfmFacade;

struct GpibShipment {
    uint32_t source;        // the set's source enumerator
    uint32_t encoding;      // WFMDATA… enumerator
    int32_t byteCount;
    int32_t recordLength;
    int32_t firstPoint;     // 1-based, clipped to the record
    int32_t lastPoint;
    bool withHeader;
    std::string text;       // the response as it would go out
};

// Sends points first..last (1-based) of a set with that record length; 0, or -1
// for a null set.
int32_t gpibShipData(const WfmFacade* waveform, uint32_t encoding, int32_t byteCount, int32_t recordLength,
                     int32_t firstPoint, int32_t lastPoint, int16_t withHeader);

// The source of the last transfer (0 before the first).
extern uint32_t lastWfm_source;

// What was sent since the last clear, oldest first.
std::vector<GpibShipment> gpibShipments();
void gpibShipClear();
