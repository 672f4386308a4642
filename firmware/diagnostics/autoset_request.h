// The autoset request the autoset map layer hands the acquisition block (item
// 0x430000): which channels are displayed and which one the main edge trigger
// reads. The layer's word is its own change word, so the block sees each request
// once.
#pragma once
#include <cstdint>

constexpr int32_t AUTOSET_REQUEST_ITEM = 0x430000;

struct AutosetRequest {
    uint16_t channelMask;   // bit n: channel n (0-3) displayed
    uint8_t trigChannel;    // channel 0-3 of the main edge source; 0 when it is no channel
    uint8_t channelCount;
};
static_assert(sizeof(AutosetRequest) == 4, "one 32-bit word");

// The block's side: the receiver of the item and its consumer function (priority
// 4), which keeps each request until the real-time autoset takes it.
void rtlAutosetHookup();

// The last request received and how many arrived.
struct AutosetRequestReceived {
    AutosetRequest request;
    uint32_t deliveries;
};
AutosetRequestReceived autosetRequestReceived();
