// The autoset request the autoset map layer hands the acquisition block (item
// 0x430000): which channels are displayed and which one the main edge trigger
// reads. The layer's word is its own change word, so the block sees each request
// once.
#pragma once
#include <cstdint>

constexpr int32_t AUTOSET_REQUEST_ITEM = 0x430000;

struct AutosetRequest {
    uint16_t channelMask;   // bit n: channel n (0-3) displayed
    uint8_t trigChannel;    // channel 0-3 of the main edge source, or AUTOSET_NO_CHANNEL
    uint8_t channelCount;
};
static_assert(sizeof(AutosetRequest) == 4, "one 32-bit word");
// The main edge source is no channel (auxiliary input, line, ...).
constexpr uint8_t AUTOSET_NO_CHANNEL = 0xFF;

// The block's side: the receiver of the item and its consumer function (priority
// 4), which keeps each request and starts the real-time autoset on it.
void rtlAutosetHookup();
// The real-time autoset's start; its module registers it when it loads (it sits
// above diagnostics). Without one the requests are only kept.
using AutosetStarter = void (*)();
void autosetSetStarter(AutosetStarter starter);

// The last request received and how many arrived.
struct AutosetRequestReceived {
    AutosetRequest request;
    uint32_t deliveries;
};
AutosetRequestReceived autosetRequestReceived();
