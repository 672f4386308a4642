// Per-channel probe descriptions: the probe's behaviour records (one per bank) and
// which bank is current. The probe stage reads the current record.
#pragma once
#include <cstdint>

struct ProbeConfigBehavior {
    float gain;
    float imbalance;             // volts
    float nominalGain;
    float offsetScale;           // volts per full scale of the probe offset DAC; 0: no offset
    float offsetGainCorrection;
    float offsetZero;            // DAC units
    float nominalImbalance;
    float offsetDacUpper;        // normalised
    float offsetDacLower;
    float maxValidInput;         // volts
    float minValidInput;
    float upperBandwidth;        // Hz
};
static_assert(sizeof(ProbeConfigBehavior) == 48);

constexpr uint8_t PROBE_BANKS_IN_USE = 0x08;

struct ProbeDesc {
    ProbeConfigBehavior* behaviors;   // one per bank; allocated with new[] unless default
    uint8_t currentBank;
    uint8_t bankCount;
    uint8_t flags;                    // upper nibble: termination preference
    uint8_t spare;
};

extern const ProbeConfigBehavior DefaultProbeInfo;
extern ProbeDesc* probeDescriptions[4];
extern ProbeConfigBehavior* selectedProbeBehavior[4];

// A null description installs the static default; a replaced one (not the default)
// is freed with its behaviours.
void installProbeDescription(ProbeDesc* description, int channel);
void selectProbeCalValueBank(int channel, int bank);
bool isDefaultProbeDescription(const ProbeDesc* description);
