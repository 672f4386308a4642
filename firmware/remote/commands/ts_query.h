// The remote answer to a time-stamp query of segmented acquisition. The response
// formatter of the remote command set is not here yet: the answer is kept, and
// counted, as it would be sent.
#pragma once
#include <cstdint>

struct TsQueryResponse {
    uint32_t queryType;     // TREVANISHTS... enumerator
    int32_t start;          // first and last frame asked for (stored from 0)
    int32_t stop;
    uint32_t waveform;      // WFM... enumerator of the source
    int32_t frame;          // frame the time belongs to
    int32_t seconds;        // whole seconds of the time stamp
    double fraction;        // fraction of a second
};

void sendTSQueryResults(uint32_t queryType, int32_t start, int32_t stop, uint32_t waveform, int32_t frame,
                        int32_t seconds, double fraction);

// The last answer sent, and how many were sent since load.
TsQueryResponse lastTSQueryResponse();
uint32_t tsQueryResponsesSent();
