// Look-up tables as object trees: each table offers settings (a trait, the hardware
// setting that serves it, the table of the next constraint under that choice), the
// gain table is cut into segments of one best hardware setting each, and a tree is
// written out in the compact form of vclut.h.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/containers/thingie.h"

class TraitList;
class VertLUT;
class VertScaleTrait;
class VertTrait;

// One offered choice.
class VertSetting : public EqualityTestable {
public:
    VertSetting(VertTrait* trait, int32_t setting, VertLUT* table)
        : trait_(trait), setting_(setting), table_(table) {}
    VertSetting(VertTrait* trait, VertLUT* table) : VertSetting(trait, -1, table) {}

    int classID() const override;
    void* self() override { return this; }
    void* asPointerTo(int kind) override;
    // Same trait, same hardware setting, same nested table.
    bool testEquality(const EqualityTestable& other) const override;
    bool operator==(const VertSetting& other) const { return this == &other; }

    VertTrait* trait() const { return trait_; }
    int32_t setting() const { return setting_; }
    VertLUT* constrainedTable() const { return table_; }

    // Writes this setting into the entry at word `entry` of the block; the nested
    // table lies at offsets[its index].
    void outputContent(uint32_t entry, uint32_t* block, const uint32_t* offsets) const;

private:
    VertTrait* trait_;   // in a TraitList
    int32_t setting_;    // -1: none
    VertLUT* table_;     // not owned
};

// Which of two settings serves gain g better.
VertSetting* betterVertSettingOf(VertSetting* a, VertSetting* b, float g);

class VertLUT : public EqualityTestable {
public:
    struct PointOfInterest {
        float gain;
        int32_t settingIndex;
        int32_t lowerEnd;   // 1: the lowest gain of the setting's range
    };

    VertLUT() = default;
    VertLUT(const VertLUT&) = delete;
    VertLUT& operator=(const VertLUT&) = delete;

    int classID() const override;
    void* self() override { return this; }
    void* asPointerTo(int kind) override;
    // The same number of settings, pairwise equal in list order.
    bool testEquality(const EqualityTestable& other) const override;

    // Takes the setting unless an equal one is present (then it is destroyed);
    // answers the setting the table holds.
    VertSetting* addSetting(std::unique_ptr<VertSetting> s);
    // A copy of the scale trait into the list (an equal trait reused) as a setting.
    VertSetting* addGainTraitSetting(TraitList& traits, const VertScaleTrait& scale, int32_t setting,
                                     VertLUT* table);
    // Rebuilds the settings as gain segments no higher than limit.
    void selectGainRangeSegments(float limit, TraitList& traits);

    size_t size() const { return settings_.size(); }
    // List order: the most recently added first.
    VertSetting* setting(size_t i) const { return settings_[i].get(); }
    VertSetting* firstSetting() const { return settings_.empty() ? nullptr : settings_.front().get(); }
    void setIndex(uint32_t i) { index_ = i; }
    uint32_t index() const { return index_; }

    // Writes the table at word offsets[index()] of a block of big-endian words.
    void outputContent(uint32_t* block, const uint32_t* offsets) const;

    // The points the segmentation walks, ascending by gain.
    static std::vector<PointOfInterest> pointsOfInterest(const std::vector<std::unique_ptr<VertSetting>>& settings);

private:
    void storeBestGainSetting(const std::vector<VertSetting*>& active, TraitList& traits, int32_t* best, float g);

    std::vector<std::unique_ptr<VertSetting>> settings_;   // list order
    uint32_t index_ = 0;
};
