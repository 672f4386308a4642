#include "remote/commands/ts_query.h"

#include <mutex>

namespace {

std::mutex lock;   // sent from "tmgr", read by any task
TsQueryResponse last{};
uint32_t sent = 0;

}  // namespace

void sendTSQueryResults(uint32_t queryType, int32_t start, int32_t stop, uint32_t waveform, int32_t frame,
                        int32_t seconds, double fraction)
{
    std::lock_guard<std::mutex> hold(lock);
    last = TsQueryResponse{queryType, start, stop, waveform, frame, seconds, fraction};
    ++sent;
}

TsQueryResponse lastTSQueryResponse()
{
    std::lock_guard<std::mutex> hold(lock);
    return last;
}

uint32_t tsQueryResponsesSent()
{
    std::lock_guard<std::mutex> hold(lock);
    return sent;
}
