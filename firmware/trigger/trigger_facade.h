// The trigger system as the acquisition block starts it: the facade is made at
// the block's init, hooks up its models and receivers, then starts. The models
// and receivers come with the trigger map layers; until then the phases are empty.
#pragma once

class TriggerFacade {
public:
    TriggerFacade() = default;
    void initializeHW() {}
    void hookup() {}
    void startup() {}
};

// Made by the acquisition block's init; null before.
extern TriggerFacade* trigger;

// The auxiliary trigger output receiver (item 0x380000) and its consumer function.
void rtlAuxTrigHookup();
