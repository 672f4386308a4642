// A level-1 probe: known by its probe code alone, which names its model and
// gain in level1Probes.
#pragma once
#include "vertical/attached_accessory.h"

struct Level1Probe {
    const char* name;
    float gain;   // output / input: a 10X probe has 0.1
};
// Indexed by the probe code 0..15.
constexpr int LEVEL1_PROBE_CODES = 16;
extern const Level1Probe level1Probes[LEVEL1_PROBE_CODES];

class MvlprobeAccessory : public AttachedAccessory {
public:
    using AttachedAccessory::AttachedAccessory;
    // Codes outside the table are refused as unsupportable.
    bool attach() override;
    void detach() override {}
    bool isMvlprobe1Accessory() const override { return true; }
    void updateHardware() override {}
    const char* name() const override { return "MvlprobeAccessory"; }
    int getTermPreference() const override;
    float inputR() const override;
    bool areValidPathsOutdated() const override { return validPathsOutdated != 0; }
    void pathChanged() override;
    int handleLegalChange(bool interruptChanged) override;

    float gain() const { return probeGain; }
    float dynamicRange() const { return range; }

private:
    float probeGain = 1.0f;
    float range = 0.0f;
    int32_t validPathsOutdated = 0;
};
