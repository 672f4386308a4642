// The init-50 exchange between a requester in another task (mask autoset, through
// the trigger facade) and the acquisition executor's task that runs the search.
// The requester writes the request words and clears the ready flag before it asks;
// the executor stores the range, then the ready flag, each with release, before it
// clears the request; the requester reads with acquire, so a ready flag it sees is
// never older than the range. Enumerators ON / OFF, 0 at load.
#pragma once
#include <atomic>
#include <cstdint>

extern std::atomic<uint32_t> triggerIPCmaskRequest;
extern std::atomic<uint32_t> triggerIPCchangeLevels;
extern std::atomic<uint32_t> triggerLevelMinMaxReady;
// The lowest and highest level (volts) at which the signal still triggered.
extern std::atomic<float> triggerIPClevelMin;
extern std::atomic<float> triggerIPClevelMax;
