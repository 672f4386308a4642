// What a port holds when nothing usable is attached: no code yet, or the
// interrupt line high. It couples the channel off.
#pragma once
#include "vertical/attached_accessory.h"

class NoAccessory : public AttachedAccessory {
public:
    using AttachedAccessory::AttachedAccessory;
    bool attach() override;
    void detach() override {}
    bool isNoAccessory() const override { return true; }
    void updateHardware() override {}
    const char* name() const override { return "NoAccessory"; }
    bool areValidPathsOutdated() const override { return validPathsOutdated != 0; }
    void pathChanged() override;

private:
    int32_t validPathsOutdated = 0;
};
