// Track/hold connections: which channel each demultiplexer digitizes, by
// interleave mode and the channels switched on.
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
