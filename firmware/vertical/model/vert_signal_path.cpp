#include "vertical/vert_signal_path.h"

const VertPathState initialStates[2] = {
    {0xc0, 0, 3, 0.0f, 0.1f, 0xff},
    {0xf0, 0, 4, 0.0f, 0.2f, 0xff},
};
VertSignalPath Paths[CHANNELMAX];
VertSignalPath* vertSignalPaths = nullptr;
float vertSPCsanityBalanceTap = 0.0f;

void installPaths() {}
VertSignalPath* pathOfChannel(int) { return nullptr; }
VertPathState* pathStateOf(int) { return nullptr; }
VertStage* findStage(int, int) { return nullptr; }
void setStage(VertStage*, int, int, RaxDeferredList*) {}
void setStageKind(int, int, int, RaxDeferredList*) {}
int getStageSetting(const VertStage*, int) { return 0; }
float nominalGainOfStage(const VertStage*, int) { return 1.0f; }
float gainOfStage(const VertStage*, int) { return 1.0f; }
float imbalanceOfStage(const VertStage*, int) { return 0.0f; }
float* stageRecordOf(const VertStage*, int) { return nullptr; }
void refreshPathSubset(int, uint32_t, RaxDeferredList*) {}
void refreshPath(int, RaxDeferredList*) {}
void refreshPaths(int) {}
void refreshCoupling(int, RaxDeferredList*) {}
void refreshBalance(int, RaxDeferredList*) {}
void applyHFAdjustValue(int, RaxDeferredList*) {}
void balancePath(int, int, RaxDeferredList*) {}
float reflectStageImbalance(const VertStage*, int, int, float value) { return value; }
float vertComputeBalanceSetting(const VertStage*, int) { return 0.0f; }
void setBalancer(VertStage*, int, RaxDeferredList*) {}
float initPathForSPC(int, RaxDeferredList*) { return 0.0f; }
void initializeSignalPaths() {}
void loadOperatingState(int) {}
void resetChannelCalconstants(int) {}
void vertInvalidateChannelCache(int) {}
void vertInvalidateChannelCaches() {}
