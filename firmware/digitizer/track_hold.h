// Track/hold connections: which channel each demultiplexer digitizes, by
// interleave mode and the channels switched on; the phase set-up loads the mode's
// phase, gain and balance DACs and the converters' HF trims from the calibration
// constants.
#pragma once
#include <cstdint>

int32_t getConnection(int32_t chanMask, int32_t ilvMode);
int32_t setConnection(int32_t chanMask, int32_t ilvMode);
void setTrackHoldMode(int32_t connection);
void setTrackHoldConnections(int32_t connection);
void setTrackHoldPhase(int32_t connection);
int32_t returnConnectionMode();
void returnDigOrder(int32_t chanMask, int32_t connA, int32_t connB, int32_t ids[4][4]);
void genDigMapping(int32_t connection, int32_t channel, int32_t ids[4]);
void setupConnectorHwSupervisor();
// The HF trim set of a connection mode: 0 for the four-way address interleave
// (modes 7-10), 1 for every other.
int32_t hfTrimMap(int32_t connection);
