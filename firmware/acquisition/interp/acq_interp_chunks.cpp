#include "acquisition/acq_interp_chunks.h"

#include <algorithm>
#include <cmath>

#include "acquisition/acq_dma.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/hires_scale.h"
#include "platform/sys_log.h"

int32_t acqChunkPoints(const AcqChunkPlan& plan, int32_t k)
{
    if (plan.cycle > 0 && k % plan.cycle == 0)
        return k / plan.cycle * plan.pointsPerCycle;
    return static_cast<int32_t>(static_cast<float>(k) * plan.ratio);
}

namespace {

struct Walk {
    const AcqChunkPlan& plan;
    AcqChunkRun run;
    void* context;
    int16_t* out;
    int32_t calls = 0;

    void call(int16_t* window, int32_t k)
    {
        if (k <= 0)
            return;
        const int32_t points = acqChunkPoints(plan, k);
        run(context, window, out, k, points);
        out += points;
        ++calls;
    }
};

// Whole cycles of count samples, all of them on the transfer's last piece.
int32_t wholeCycles(int32_t count, int32_t cycle, bool last)
{
    if (count <= 0)
        return 0;
    return last ? count : count - count % cycle;
}

}  // namespace

int32_t acqMoveChunks(int16_t* out, int32_t pntsToProcess, const AcqChunkPlan& plan, int16_t* bridge,
                      int32_t bridgeSamples, AcqChunkRun run, void* context)
{
    if (acqDmaMode != ACQDMA_DOUBLE_BUFFERED) {
        SYS_logMsg("acqMoveChunks: the transfer is not in pieces (mode %d)\n", acqDmaMode);
        return 0;
    }
    const int32_t p = std::max(plan.lookBack, 0);
    const int32_t ahead = std::max(plan.lookAhead, 1);
    const int32_t cycle = std::max(plan.cycle, 1);
    Walk walk{plan, run, context, out};

    // bridge[0 .. carried) holds the samples of earlier pieces not yet interpolated,
    // preceded by their p samples of look-back; the stream's first real sample is
    // its sample p.
    int32_t carried = 0;
    bool first = true;
    int32_t remaining = pntsToProcess;
    while (remaining > 0) {
        uint16_t* raw = nullptr;
        const int32_t n = acqWfmDmaGet(&raw);
        if (n <= 0 || raw == nullptr)
            break;
        remaining -= n;
        const bool last = remaining <= 0;
        auto* piece = reinterpret_cast<int16_t*>(raw);
        if (tSetup.hiResScale != 0)
            scaleHiResWaveform(piece, n, tSetup.hiResScale);

        int32_t start = 0;   // the piece's first real sample still to interpolate
        if (first) {
            first = false;
            if (plan.copyLeadIn) {
                std::copy(piece, piece + std::min(p, n), walk.out);
                walk.out += p;
            }
            start = p;
        } else {
            // The bridge takes the carried samples and the head of this piece up to
            // the first real sample q >= p at which a whole cycle ends.
            const int32_t unprocessed = carried - p;   // may be negative after a tiny first piece
            const int32_t q = p + (cycle - ((unprocessed + p) % cycle + cycle) % cycle) % cycle;
            const int32_t need = q + ahead;
            const int32_t take = std::min(need, n);
            if (carried + take > bridgeSamples) {
                SYS_logMsg("acqMoveChunks: %d samples overrun the bridge\n", carried + take);
                break;
            }
            std::copy(piece, piece + take, bridge + carried);
            if (take < need && !last) {
                carried += take;   // a short piece: the bridge stays open
                continue;
            }
            const int32_t bridged = take < need ? carried + take - p - ahead : unprocessed + q;
            walk.call(bridge, bridged);
            if (take < need)
                break;   // the transfer ended inside the bridge
            start = q;
        }

        const int32_t k = wholeCycles(n - ahead - start, cycle, last);
        walk.call(piece + start - p, k);
        const int32_t from = std::max(start + k - p, 0);
        carried = n - from;
        if (carried > bridgeSamples) {
            SYS_logMsg("acqMoveChunks: %d samples overrun the bridge\n", carried);
            break;
        }
        std::copy(piece + from, piece + n, bridge);
    }
    return walk.calls;
}
