// Demultiplexers are named by id (one bit each: 1, 2, 4, 8; masks combine them) or by
// index 1 to 4; these translate and give the loop bounds over a mask.
#pragma once
#include <cstdint>

// Selection bit of each demultiplexer by index; entry 0 is the all-demux mask 15.
extern const int32_t demuxBits[5];

// 1 for id 1, 2 for 2, 3 for 4 ... 16 for 0x8000; 0 for anything else.
int32_t xlateDigIdToIndex(int32_t id);
// The register instance (1 to 4) of a single demultiplexer's id; 0 (all) for any other.
int32_t demuxInstanceOf(int32_t id);
// The inverse: index 1 to 16 to its id; 15 (all four demultiplexers) for anything else.
int32_t xlateIndexToDigId(int32_t index);
// First and last index (1 to 4) whose id bit is in the mask; 1 for an empty mask.
int32_t getBeginLoop(int32_t mask);
int32_t getEndLoop(int32_t mask);
