// The per-channel logic comparators (allocation rule 2). In the logic classes each
// comparator chip outputs one channel: channels 1 and 3 on the main event's chips,
// 2 and 4 on the delayed event's, so every channel keeps a threshold of its own.
#pragma once
#include <cstdint>

#include "trigger/trigger_level.h"

// Made by the trigger factory at hookup, over the channels' trigger information.
void trigMakeLogicComparators(const ChannelTriggerInfo* channels);
// The channel's logic comparator; null for a source that is not a channel or
// before the factory made them.
CvxComparator* trigLogicComparator(uint32_t source);
// Whether the comparator is one of the logic comparators.
bool trigIsLogicComparator(const CvxComparator* comparator);
