// The trigger-bar record (item 0x100004): bar style, trigger sources and levels
// of the main and delayed trigger, and the trigger-position references. Levels and
// references are in the parameters' units.
#pragma once
#include <cstdint>

#include "display/records/dsy_items.h"

constexpr int DSY_TRIG_MAIN_ELEMENTS = 4;

struct DsyTrigLevelRecord {
    uint32_t trigBarStyle;                          // enumerator
    uint32_t mainSource[DSY_TRIG_MAIN_ELEMENTS];    // enumerators
    uint32_t delaySource;                           // enumerator
    float mainLevel[DSY_TRIG_MAIN_ELEMENTS];
    float delayLevel;
    uint32_t mainDelayMode;                         // enumerator
    double mainHRef;
    double mainDelayHRef;
};
static_assert(sizeof(DsyTrigLevelRecord) == dsyItemSize(DSY_TRIG_LEVEL_ITEM), "the catalogue's size");

extern DsyTrigLevelRecord* DsyTrigLevelRTLPtr;
