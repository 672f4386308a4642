// Elements the firmware makes for the instrument's own front end and for probe
// calibration records, so that the table builder treats them like accessory
// elements. They have no accessory. HWIdentity numbers every element that
// drives hardware, so that a table entry can name the elements to apply.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vertical/kv_element.h"

struct vertSelectableStage;

// What a stage setter declares on a route.
enum KvSS_purpose : int32_t {
    KvSS_none = 0,          // coupling and bandwidth setters
    KvSS_attenRange = 1,
    KvSS_preampRange = 2,
    KvSS_termination = 3,
};

// Selects one setting of a selectable stage of a channel.
class KvstageSetter : public KvElement {
public:
    KvstageSetter(int channel, vertSelectableStage& stage, int setting, KvSS_purpose purpose,
                  const char* label);
    MvlConnectTags getTag() const override { return kvTagStageSetter; }
    void updatePathBehavior(PathBehavior& pb) override;
    bool outputsToHardware() const override { return true; }
    void updateHardware() override;

    int getChannel() const { return channel; }
    vertSelectableStage& getStage() const { return selectedStage; }
    int getSetting() const { return setting; }
    KvSS_purpose getPurpose() const { return purpose; }
    const char* getLabel() const { return label.c_str(); }

private:
    int channel;
    vertSelectableStage& selectedStage;
    int setting;
    KvSS_purpose purpose;
    std::string label;
};

// Switches the channel's probe description to one probe calibration record.
class KvprobeModelChanger : public KvElement {
public:
    KvprobeModelChanger(int channel, int record);
    MvlConnectTags getTag() const override { return kvTagProbeModelChanger; }
    void updatePathBehavior(PathBehavior& pb) override;
    bool outputsToHardware() const override { return true; }
    void updateHardware() override;

    int getChannel() const { return channel; }
    int getRecord() const { return record; }

private:
    int channel;
    int record;
};

class KvopticalRefReceiver : public KvElement {
public:
    explicit KvopticalRefReceiver(bool present);
    MvlConnectTags getTag() const override { return kvTagOpticalRefReceiver; }
    void updatePathBehavior(PathBehavior& pb) override;

private:
    uint8_t present;
};

// An element's hardware identity is its position in the list.
class HWIdentity {
public:
    // The element's position; an element not yet listed is appended.
    int index(KvElement* element);
    // The element at the position, or null at or beyond the list's length.
    KvElement* element(int position) const;
    int length() const { return static_cast<int>(elements.size()); }
    void clear() { elements.clear(); }

private:
    std::vector<KvElement*> elements;
};
