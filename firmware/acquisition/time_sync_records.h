// The time-synchronisation items of the acquisition block: the offset of the
// processor's clock against GMT and the time zone, as the time-synchronisation
// map layer sends them.
#pragma once
#include <cstdint>

constexpr int32_t TIME_SYNC_OFFSET_ITEM = 0x450000;   // int32_t, seconds to add to the clock for GMT
constexpr int32_t TIME_SYNC_ZONE_ITEM = 0x450001;     // int16_t, minutes to add to local time for GMT
