#include "waveform/sr_wfm_flags.h"

std::atomic<uint8_t> srWfmInRecallSetup{0};
std::atomic<uint8_t> srWfmForceStaticRedraw{0};
