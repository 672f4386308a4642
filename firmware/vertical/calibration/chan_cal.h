// The channel calibrations of the signal path compensation: part 1 (balance:
// offsets, imbalances, DAC scalings) and part 2 (gain: attenuator, varigain,
// bandwidth and step gains), one thread per channel under the thread server, the
// stage calibrations they are made of, and the no-write sanity walk through the gain
// ranges that rejects a channel whose varigain or balance DAC would leave full scale.
#pragma once
#include <cstdint>

#include "vertical/thread_server.h"

struct VertStage;
struct DACHANDLE;

class ChanCalPart1 : public VertMultiThread {
public:
    explicit ChanCalPart1(uint32_t channel);
    ~ChanCalPart1() override;
    void calibrate() override;
};

class ChanCalPart2 : public VertMultiThread {
public:
    explicit ChanCalPart2(uint32_t channel);
    ~ChanCalPart2() override;
    // A request beyond 1 V is split between the CVR and the offset DACs set to the
    // reference codes the attenuator gain calibration measured.
    float applyGainMeasuringCVR(float volts) override;
    void calibrate() override;
};

// Factories for ThreadServer::doCalProcedureOnThreads.
VertMultiThread* makeChanBalancer(uint32_t channel);
VertMultiThread* makeGainCalibrater(uint32_t channel);

// The stage calibrations, each run by a task on its own channel.
void stepgainBalanceCal(VertCalTask* task, VertStage* stage, const DACHANDLE* dac, float offTarget, float refGain);
void stepgainCal(VertCalTask* task, VertStage* stage, float voltsPerDiv);
void varigainCal(VertCalTask* task, VertStage* varigainStage, float voltsPerDiv, float offTarget);
void attenBalanceCal(VertCalTask* task, VertStage* stage, const DACHANDLE* dac, float s, float stepImbalance,
                     float offTarget);
void attenGainCal(VertCalTask* task, VertStage* stage, const DACHANDLE* coarseDac, const DACHANDLE* fineDac,
                  float level, float s);

// Sanity results: per channel, records of {mV per division, gain tap, balance tap},
// ended by a record of zeros.
struct VertRangeStress {
    float mVperDiv;
    float gainTap;
    float balanceTap;
};
constexpr int VERT_RANGE_STRESS_RECORDS = 25;
extern VertRangeStress* vertRangeStresses[4];
extern const float probeBudgets[2];
constexpr float SANITY_TAP_LIMIT = 1.0f;

// The no-write sanity walk of channels 4 to 1 (the vertical agent's checkSanity):
// the mask of channels that failed.
uint32_t checkChannelSanity();
// Marks the channel failed; the first error of a channel goes to the event log,
// every one to the synchronous log.
void reportSanityError(const char* text, int32_t channel);
// A tap beyond the limit (|tap| > 1.0; exactly 1.0 passes).
inline bool sanityTapFails(float tap) { return tap > SANITY_TAP_LIMIT || tap < -SANITY_TAP_LIMIT; }
