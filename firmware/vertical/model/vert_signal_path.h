// A channel's signal path: the shared stage list, the channel's mutable state and
// the refresh machinery that recomputes derived quantities (refresh subsets) and
// writes the hardware with one deferred-write list per pass.
#pragma once
#include <cstdint>

#include "vertical/vert_stage.h"

// Path state flags.
constexpr uint8_t PATH_FORCE = 0x80;          // every value counts as changed
constexpr uint8_t PATH_DC_COUPLED = 0x40;
constexpr uint8_t PATH_CAL_COUPLED = 0x20;
constexpr uint8_t PATH_NOMINAL_GAIN = 0x10;

// Refresh subsets (bits of the dirty mask).
constexpr uint32_t REFRESH_COUPLING = 0x01;
constexpr uint32_t REFRESH_GAIN = 0x02;
constexpr uint32_t REFRESH_BALANCE = 0x04;
constexpr uint32_t REFRESH_OFFSET_SCALING = 0x08;
constexpr uint32_t REFRESH_POSITION_SCALING = 0x10;
constexpr uint32_t REFRESH_APPLY_OFFSET = 0x20;
constexpr uint32_t REFRESH_INPUT_BIAS = 0x40;
constexpr uint32_t REFRESH_HF_ADJUST = 0x80;
constexpr uint32_t REFRESH_ALL = 0xff;
constexpr int REFRESH_SUBSETS = 8;

struct VertPathState {
    uint8_t flags;
    uint8_t reserved;
    int16_t gainRange;       // 0 to 11
    float offset;            // volts
    float voltsPerDiv;
    uint32_t dirty;
};

using VertRefresher = void (*)(int channel, RaxDeferredList* deferList);

struct VertCCLocation {
    float* values;
    int32_t count;           // negated on the last entry
};

struct VertSignalPath {
    VertStage* const* stages;
    VertPathState* state;
    const VertPathState* initialStates;   // operating, then compensation
    uint32_t stateSize;
    const VertCCLocation* ccLocations;
    const VertRefresher* refreshers;
};

extern const VertPathState initialStates[2];
extern const VertRefresher TovarnCalvixRefreshers[REFRESH_SUBSETS];
extern VertSignalPath Paths[CHANNELMAX];
extern VertSignalPath* vertSignalPaths;   // Paths once installPaths has run
extern float vertSPCsanityBalanceTap;

void installPaths();
VertSignalPath* pathOfChannel(int channel);
VertPathState* pathStateOf(int channel);
VertStage* findStage(int channel, int kind);

void setStage(VertStage* stage, int channel, int setting, RaxDeferredList* deferList);
void setStageKind(int kind, int channel, int setting, RaxDeferredList* deferList);
int getStageSetting(const VertStage* stage, int channel);

float nominalGainOfStage(const VertStage* stage, int channel);
float gainOfStage(const VertStage* stage, int channel);
float imbalanceOfStage(const VertStage* stage, int channel);
// The row of a stage record's floats for a channel-record stage.
float* stageRecordOf(const VertStage* stage, int channel);

void refreshPathSubset(int channel, uint32_t mask, RaxDeferredList* deferList);
void refreshPath(int channel, RaxDeferredList* deferList);
void refreshPaths(int channelMask);

// The refreshers of this module.
void refreshCoupling(int channel, RaxDeferredList* deferList);
void refreshBalance(int channel, RaxDeferredList* deferList);
void applyHFAdjustValue(int channel, RaxDeferredList* deferList);

void balancePath(int channel, int force, RaxDeferredList* deferList);
// direction 0 forward, -1 backward.
float reflectStageImbalance(const VertStage* stage, int channel, int direction, float value);
float vertComputeBalanceSetting(const VertStage* balancer, int channel);
void setBalancer(VertStage* balancer, int channel, RaxDeferredList* deferList);

// Returns the internal volts per division at the default settings.
float initPathForSPC(int channel, RaxDeferredList* deferList);
void initializeSignalPaths();
// Copies the operating initial state over the channel's state, as a finished
// compensation does.
void loadOperatingState(int channel);
void resetChannelCalconstants(int channel);
void vertInvalidateChannelCache(int channel);
void vertInvalidateChannelCaches();
