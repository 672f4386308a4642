// The per-channel logic comparators (allocation rule 2): the warehouse's channel
// comparators, one a channel (alpha, beta, gamma, delta for channels 1-4), so every
// channel keeps a threshold of its own.
#pragma once
#include <cstdint>

class CvxComparator;

// The channel's logic comparator; null for a source that is not a channel or
// before the factory made the warehouse.
CvxComparator* trigLogicComparator(uint32_t source);
