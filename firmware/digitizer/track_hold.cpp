#include "digitizer/track_hold.h"

int32_t getConnection(int32_t, int32_t) { return 0; }
int32_t setConnection(int32_t, int32_t) { return 0; }
void setTrackHoldMode(int32_t) {}
void setTrackHoldConnections(int32_t) {}
void setTrackHoldPhase(int32_t) {}
int32_t returnConnectionMode() { return 0; }
void returnDigOrder(int32_t, int32_t, int32_t, int32_t ids[4][4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) ids[i][j] = 0;
}
void genDigMapping(int32_t, int32_t, int32_t ids[4]) { for (int i = 0; i < 4; ++i) ids[i] = 0; }
void setupConnectorHwSupervisor() {}
