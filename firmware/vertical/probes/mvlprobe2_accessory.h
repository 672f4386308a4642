// A level-2 probe: code 12 and a short data record in its memory (scale, offset
// scale, input resistance, dynamic range, units, model and serial number).
#pragma once
#include <string>

#include "vertical/attached_accessory.h"

class Mvlprobe2Accessory : public AttachedAccessory {
public:
    // Flags of the record.
    static constexpr uint8_t kOneSidedRange = 0x20;
    static constexpr uint8_t kInputRValid = 0x40;
    static constexpr uint8_t kOffsetInjector = 0x80;

    using AttachedAccessory::AttachedAccessory;
    bool attach() override;
    void detach() override {}
    void updateHardware() override {}
    const char* name() const override { return "Mvlprobe2Accessory"; }
    const char* calModel() const override { return calibrationModel.c_str(); }
    bool areValidPathsOutdated() const override { return validPathsOutdated != 0; }
    void pathChanged() override;
    int handleLegalChange(bool interruptChanged) override;

    float scale() const { return scaleFactor; }
    float offsetScale() const { return offsetScaleFactor; }
    float dynamicRange() const { return range; }
    uint8_t flags() const { return recordFlags; }
    uint8_t checksumByte() const { return memoryChecksum; }

private:
    std::string calibrationModel = "1X";
    uint8_t memoryChecksum = 0;
    int32_t validPathsOutdated = 0;
    float scaleFactor = 1.0f;
    float offsetScaleFactor = 0.0f;
    float range = 0.0f;
    uint8_t recordFlags = 0;
};
