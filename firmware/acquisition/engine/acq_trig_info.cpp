// Trigger-position records of the engine's frames: the per-frame engine keeps them
// in its element store; the one-splat engine leaves them in acquisition memory and
// fetches them through a cache window of up to 1000 elements per demultiplexer.
#include <cstdio>
#include <mutex>

#include "acquisition/acq_dma.h"
#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine_core.h"
#include "digitizer/demux_numbering.h"
#include "platform/sys_log.h"
#include "shellSym.h"

namespace {

// Unless stale is set, elements[i] holds frame first + i, and last - first + 1 is between 1 and
// 1000.
struct CacheWindow {
    int32_t stale;
    int32_t first;
    int32_t last;
    AcqEngTrigPosElement elements[ACQ_ENG_CACHE_WINDOW];
};

struct FrameInfoCache {
    int32_t total;   // frames per demultiplexer of the last cycle
    CacheWindow windows[5];
};
// One window is 3 * 4 + 1000 * 20 = 20012 bytes; five of them and the total make 100064.
static_assert(sizeof(FrameInfoCache) == 100064);

FrameInfoCache* frameInfo()
{
    // Created at first use and never freed. All windows start stale, so the zeroed elements are
    // not taken for frames.
    static FrameInfoCache* cache = [] {
        auto* c = new FrameInfoCache();
        for (CacheWindow& w : c->windows)
            w.stale = 1;
        return c;
    }();
    return cache;
}

// The movers of several channels may ask at once; a reload must not be seen half done.
std::mutex& cacheLock()
{
    // Allocated and never destroyed, so the lock outlives every static object that might still use
    // it.
    static std::mutex& lock = *new std::mutex();
    return lock;
}

AcqTrigPosRecord scratch{};

}  // namespace

// The new total and the stale marks are set under one lock, so a reader cannot combine the old
// total with a new window.
void finishedAcq(int32_t count)
{
    std::lock_guard<std::mutex> hold(cacheLock());
    FrameInfoCache* cache = frameInfo();
    cache->total = framesInEachDemux(count);
    for (CacheWindow& w : cache->windows)
        w.stale = 1;
}

// The index is used unchecked and must be 0 to 4.
void acqEngCacheWindow(int32_t index, int32_t* first, int32_t* last, int32_t* stale)
{
    std::lock_guard<std::mutex> hold(cacheLock());
    const CacheWindow& w = frameInfo()->windows[index];
    *first = w.first;
    *last = w.last;
    *stale = w.stale;
}

// Returns a copy, because another caller may reload the window as soon as the lock is released.
AcqEngTrigPosElement trigPosInfo(int32_t index, int32_t frame)
{
    if (index < 0 || index > 4)
        return AcqEngTrigPosElement{};
    std::lock_guard<std::mutex> hold(cacheLock());
    FrameInfoCache* cache = frameInfo();
    CacheWindow& w = cache->windows[index];
    // A reload starts at the requested frame and reaches forward, so rising frame numbers reload
    // once per 1000 while falling ones may reload each time. With a total of 2000, asking for
    // frame 1500 loads 500 elements, 1500 to 1999.
    if (w.stale != 0 || frame < w.first || frame > w.last) {
        int32_t count = ACQ_ENG_CACHE_WINDOW;
        if (frame + ACQ_ENG_CACHE_WINDOW > cache->total)
            count = cache->total - frame;
        if (count < 1)
            count = 1;   // a frame beyond the last cycle's: its element as it stands
        w.first = frame;
        w.last = frame + count - 1;
        // The pointer is in bytes and the transfer in 16-bit words, ten per element: byte address
        // 40000 and frame 3 give 20000 + 30 = 20030.
        const int32_t wordAddress = frame * 10 + acqEngPointerToTrigPosArray[index][0] / 2;
        acqDmaABlock(w.elements[0].w, xlateIndexToDigId(index), wordAddress, count * 10, 1, 0,
                     aepseudo_acq_dma != 0 ? 1 : 0);
        w.stale = 0;
    }
    return w.elements[frame - w.first];
}

void acqEngVerifyTrigInfo(int32_t index, int32_t frame, const AcqTrigPosRecord* record)
{
    // Joins the two address halves and divides by 32 to match the units of frameStart and
    // frameStop: 0x0001 and 0x0040 give 65600 / 32 = 2050. A mismatch is only logged; the record
    // stays as it is.
    const uint32_t ag = (static_cast<uint32_t>(record->acqAddrHigh) << 16 | record->acqAddrLow) / 32;
    if (ag < record->frameStart || ag > record->frameStop)
        SYS_logMsg("acqEngVerifyTrigInfo: bad AG! demux = %d; frameIndex = %ld; ag = %lx\n", index,
                   static_cast<long>(frame), static_cast<unsigned long>(ag));
}

void acqEngGetTrigPosInfo(int32_t frame, AcqTrigPosRecord* record)
{
    const int32_t d = digHasTrigInfo(frame);
    const int32_t k = digFrameNumber(frame);
    const bool splat = use_acq_engine == 2;
    AcqEngTrigPosElement e{};
    // The one-splat engine looks up by demultiplexer and the frame's number within it, the
    // per-frame store by the overall frame number. Outside the store's range the element stays all
    // zero.
    if (splat)
        e = trigPosInfo(d, k);
    else if (frame >= 0 && frame < ACQ_ENG_MAX_FRAMES)
        e = acqeng::frameArray()[frame];
    const int32_t size = d >= 1 && d <= 4 ? acqEngFrameSize[d] : 0;
    // With 1024-byte frames, frame 3 of a demultiplexer starts 3072 bytes past the base, 96 units
    // of 32, and its stop is 127 units past it.
    record->frameStart = static_cast<uint32_t>((ACQ_ENG_FRAMES_START + k * size) / 32);
    record->frameStop = static_cast<uint32_t>((ACQ_ENG_FRAMES_START + k * size + size - 32) / 32);
    record->acqAddrHigh = e.w[0];
    record->acqAddrLow = e.w[1];
    record->dcntr0 = e.w[2];
    record->dcntr1 = e.w[3];
    record->dstate = e.w[4];
    // Word 5 is split into bytes: 0x12A5 gives reserved 0x12 and btlBits 0xA5.
    record->reserved = static_cast<uint8_t>(e.w[5] >> 8);
    record->btlBits = static_cast<uint8_t>(e.w[5]);
    record->tiCountHigh = static_cast<uint8_t>(e.w[6] >> 8);
    record->tiCountLow = static_cast<uint8_t>(e.w[6]);
    for (int n = 0; n < 3; ++n)
        record->timeStamp[n] = e.w[7 + n];
    if (splat)
        acqEngVerifyTrigInfo(d, k, record);
}

void acqEngDumpTPosLowInfo(int32_t frame)
{
    acqEngGetTrigPosInfo(frame, &scratch);
    printf("frame %d: start 0x%x stop 0x%x ag 0x%x%04x dcntr 0x%x 0x%x dstate 0x%x btl 0x%x ti 0x%x%02x\n", frame,
           scratch.frameStart, scratch.frameStop, scratch.acqAddrHigh, scratch.acqAddrLow, scratch.dcntr0,
           scratch.dcntr1, scratch.dstate, scratch.btlBits, scratch.tiCountHigh, scratch.tiCountLow);
}

SHELL_FUNC(acqEngDumpTPosLowInfo);
