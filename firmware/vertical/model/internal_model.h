// The channel's own front end as accessory elements, so that the table builder
// treats it like the accessories in front of it: one route per channel with a
// switch for every selectable stage.
#pragma once
#include <cstdint>

#include "vertical/kv_element.h"

// Tags of the front end's own elements; never found in a memory.
constexpr int32_t kvTagSquawkAC50 = 0x10005;
constexpr int32_t kvTagShortVarigainRange = 0x10006;

// AC coupling behind the 50 Ohm termination: drives hardware only to tell the
// database (signalPathMgr_ac50 := AC50on), which warns about it.
class SquawkAC50 : public KvElement {
public:
    MvlConnectTags getTag() const override { return static_cast<MvlConnectTags>(kvTagSquawkAC50); }
    void updatePathBehavior(PathBehavior& pb) override;
    bool outputsToHardware() const override { return true; }
    void updateHardware() override;
};

// The last step-gain setting leaves the varigain a short range.
class ShortVarigainRange : public KvElement {
public:
    MvlConnectTags getTag() const override { return static_cast<MvlConnectTags>(kvTagShortVarigainRange); }
    void updatePathBehavior(PathBehavior& pb) override;
};

// The channel's route (built for all four channels on the first call; the
// inventory's acquisition bandwidth must be known by then) and the number of its
// elements that drive hardware. The route and its elements live as long as the
// firmware.
const KvERoute* getInternalModel(int channel, int* count);
