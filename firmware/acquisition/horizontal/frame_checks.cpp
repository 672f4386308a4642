/*
 * Runs the registered aborters over the frames of a finished cycle and remembers the rejected
 * ones. prepareToMove empties the shared set, refills it and returns the count of good frames;
 * frameFailed then answers from that set until the next run clears it.
 */
#include "acquisition/frame_checks.h"

#include <algorithm>

#include "acquisition/acq_dma.h"
#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine_core.h"
#include "acquisition/acq_trig_aborter.h"

// Unsigned arithmetic lets the product wrap, so a negative or large frame still gives an index
// from 0 to 63. Frame 1 lands in bucket 3, frame 22 in bucket 2.
int BadFrameSet::bucketOf(int32_t frame)
{
    return static_cast<int>((static_cast<uint32_t>(frame) * 1000003u) % BUCKETS);
}

void BadFrameSet::insert(int32_t frame)
{
    // Skipping duplicates keeps size() equal to the number of distinct frames.
    if (!contains(frame))
        buckets[bucketOf(frame)].push_back(frame);
}

bool BadFrameSet::contains(int32_t frame) const
{
    const std::vector<int32_t>& b = buckets[bucketOf(frame)];
    return std::find(b.begin(), b.end(), frame) != b.end();
}

void BadFrameSet::clear()
{
    for (std::vector<int32_t>& b : buckets)
        b.clear();
}

int32_t BadFrameSet::size() const
{
    size_t n = 0;
    for (const std::vector<int32_t>& b : buckets)
        n += b.size();
    return static_cast<int32_t>(n);
}

std::vector<IAcqAborter*>& getMoveCheckers()
{
    static auto* list = new std::vector<IAcqAborter*>;   // kept for the life of the system
    return *list;
}

BadFrameSet& getBadFrames()
{
    static auto* set = new BadFrameSet;
    return *set;
}

void addAcqAborter(IAcqAborter* aborter) { getMoveCheckers().push_back(aborter); }

void removeAcqAborter(IAcqAborter* aborter)
{
    std::vector<IAcqAborter*>& list = getMoveCheckers();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((**it).operator==(*aborter)) {
            // The search must end here, because the erase invalidates the iterator.
            list.erase(it);
            return;
        }
    }
}

int32_t prepareToMove()
{
    BadFrameSet& bad = getBadFrames();
    bad.clear();
    // The aborters read acquisition memory word by word, not by DMA.
    const int32_t savedPseudo = pseudo_acq_dma;
    pseudo_acq_dma = 1;
    int32_t frames = 1;
    if (use_acq_engine != 0) {
        // Also hands back the frames a segmented stop kept: the engine's next start
        // waits for that.
        acqEngTakeKeptFrames();
        frames = acqEngGetAcquiredFrameCount(0);
    }
    int32_t good = frames;
    const std::vector<IAcqAborter*> aborters = getMoveCheckers();   // an aborter may leave the list meanwhile
    for (int32_t f = 0; f < frames; ++f) {
        for (IAcqAborter* aborter : aborters) {
            // A frame already rejected is not shown to the later aborters, so good drops by at
            // most one per frame.
            if (bad.contains(f))
                break;
            if (aborter->framePasses(f) != 1) {
                bad.insert(f);
                --good;
            }
        }
    }
    pseudo_acq_dma = savedPseudo;
    return good;
}

int32_t frameFailed(int32_t frame) { return getBadFrames().contains(frame) ? 1 : 0; }
