// Frame checks: before the records of a cycle are moved, every registered frame
// aborter examines every frame; a frame that one rejects goes into the bad-frame
// set, which the movers skip. The list and the set live for the life of the system
// and are used only in the acquisition executor's task, so no lock guards them.
#pragma once
#include <cstdint>
#include <vector>

class IAcqAborter;

// Frame numbers (from 0 within the cycle) in 64 buckets; frame f hashes to
// (f x 1000003, unsigned 32-bit) mod 64.
class BadFrameSet {
public:
    static constexpr int BUCKETS = 64;
    static int bucketOf(int32_t frame);
    void insert(int32_t frame);
    bool contains(int32_t frame) const;
    void clear();
    int32_t size() const;

private:
    std::vector<int32_t> buckets[BUCKETS];
};

// The registered aborters in order; the list does not own them.
std::vector<IAcqAborter*>& getMoveCheckers();
BadFrameSet& getBadFrames();
void addAcqAborter(IAcqAborter* aborter);
// Takes out the first entry equal to the aborter; none, nothing happens.
void removeAcqAborter(IAcqAborter* aborter);
// Examines every frame of the finished cycle (one without an acquisition engine)
// by programmed reads; returns the number of good frames.
int32_t prepareToMove();
// 1 when the last prepareToMove rejected the frame, else 0.
int32_t frameFailed(int32_t frame);
