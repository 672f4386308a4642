// The A/D bias calibration: for each of a digitizer's 25 ranks, trims its gain
// (reference) and offset DACs and stores the codes in a2dGains and a2dBalances.
#pragma once
#include <cstdint>

#include "vertical/thread_server.h"

struct DACHANDLE;
extern const DACHANDLE A2DGain;     // "A/D Gain DAC", register DigReference
extern const DACHANDLE A2DOffset;   // "A/D Offset DAC", register DigOffset

constexpr int A2D_BIAS_RANKS = 25;
constexpr int A2D_BIAS_MAX_PASSES = 7;
constexpr int32_t A2D_BIAS_START_CODE = 0xC00;
constexpr int32_t A2D_BIAS_CONVERGED_CODES = 5;

class A2DBiaser : public VertMultiThread {
public:
    explicit A2DBiaser(uint32_t digitizer);
    ~A2DBiaser() override;
    void setPlumbing(uint32_t rank) override;
    void calibrate() override;
};

VertMultiThread* makeA2DBiaser(uint32_t digitizer);

// One A/D bias pass over the eight digitizers (part 1 or 2 of the compensation) on
// VertCalTask::threadServer, once the caller has prepared the channel calibration:
// the mask of failed channels.
uint32_t spcAdcBiasCal(int32_t part);
