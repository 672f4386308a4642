// The 50-ohm overload watcher ("HotNerve"): when the hardware reports that a
// channel's 50-ohm termination overheats (the interrupt has already switched
// the relays), asks the database for 1 MOhm and raises the channel's overload
// flag.
#pragma once
#include <cstdint>

#include "platform/spawnable.h"

class FiftyOhmNerve : public Spawnable {
public:
    FiftyOhmNerve();
    void run() override;
    // Publishes one mask of overheated channels (bit n = channel n).
    static void report(uint32_t mask);
};

// Start-up phase: creates the watcher and starts its task, once the attenuator is
// initialised (the boot initialises the devices first; blocks brought up without
// them have nothing to watch).
void rtlVertOverdriveStartup();
// Ends the watcher's task, waiting until it has left its loop (tests).
void rtlVertOverdriveStop();
