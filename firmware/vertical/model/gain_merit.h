// The figure of merit of the instrument's own gain settings: which attenuator and
// step-gain pair serves a volts-per-division best under the noisy-gain policy.
#pragma once
#include <cstdint>

// 0 normal, 1 noisy (more attenuation, less front-end gain).
extern int32_t noisyGainPolicy;

// Attenuation setting modulo 3 (1X, 10X, 100X), step setting modulo 6 (1 mV .. 50 mV).
uint8_t gainMerit(int32_t attenuationSetting, int32_t stepSetting);
