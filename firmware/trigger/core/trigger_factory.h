// The trigger system's wiring: the setting records of the edge path as data
// items, the main and delayed edge models with their level models and hardware
// implementors, the main event's type selector, the two events and the comparator
// warehouse. Built at the acquisition block's hookup; lives until power-off.
#pragma once
#include <cstdint>

#include "trigger/trigger_level.h"

class EdgeTypeModel;
class TriggerTypeSelector;

class CvxTriggerFactory {
public:
    CvxTriggerFactory();
    // Records as data items, then the events' trees and the warehouse hooked up.
    void hookup();
    // Switches both events' types on (their first programming runs in the next pass).
    void startup();
    // Whether an item is received into one of the factory's records.
    static bool ownsItem(int32_t identifier);
    // The record an item of the factory is received into, else null.
    void* recordOf(int32_t identifier);

    TriggerEvent* mainEvent = nullptr;
    TriggerEvent* delayedEvent = nullptr;
    TriggerTypeSelector* mainSelector = nullptr;
    EdgeTypeModel* mainEdgeModel = nullptr;
    EdgeTypeModel* delayEdgeModel = nullptr;

    // The records (never owned by the models).
    AnEnumInfo mainTriggerType{};
    TriggerEdgeInfo mainEdge{};
    AnEnumInfo mainEdgeSource{};
    AFloatInfo mainTriggerLevel{};
    TriggerEdgeInfo delayEdge{};
    AnEnumInfo delayEdgeSource{};
    AFloatInfo delayTriggerLevel{};
    AnEnumInfo mainTriggerInit50{};
    AnEnumInfo delayedTriggerInit50{};
    ChannelTriggerInfo channelInfo[4]{};
};

// The factory of the running firmware (made by the trigger facade's hookup); null before.
extern CvxTriggerFactory* trigFactory;

// The trigger hardware's power-on programming. Until it has run, the implementors
// and comparators program nothing (a block started without the trigger hardware).
void initializeTriggerHW();
extern bool trigHardwareReady;
