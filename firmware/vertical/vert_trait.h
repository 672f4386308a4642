// Traits: one constraint value of a signal path (an enumeration code, a bandwidth,
// a gain behaviour or a signal limit), and the ordered, owning lists that hold one
// trait per distinct value for the look-up tables to point into.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/containers/thingie.h"
#include "vertical/path_behavior.h"

// Class ids of the look-up-table objects.
constexpr int kVertTraitClassID = 2;
constexpr int kVertSettingClassID = 3;
constexpr int kVertLUTClassID = 4;

// A constraint's float value (upper bandwidth in Hz) and enumeration code.
struct VertNCF {
    float value;
};
struct VertNCI {
    int32_t code;
};

// Gain behaviour of one path; every float is a gain relative to 0.05 V/div.
class VertScaleTrait {
public:
    VertScaleTrait(float nominalScale, float topScale, float envelopeHigh, float envelopeLow, float safetyScale,
                   float trimRange, float referenceScale, const FigureOfMerit& merit);
    VertScaleTrait(const PathBehavior& behavior, float safetyScale);
    VertScaleTrait(const VertScaleTrait&) = default;

    float nominalScale;
    float topScale;        // in a stored gain trait: the segment boundary
    float envelopeHigh;    // highest gain every gain of the path supports
    float envelopeLow;     // lowest such gain before trimming
    float safetyScale;     // lowest gain the input safety limit allows; 0: none
    float trimRange;       // ratio by which the trim lowers the gain
    float referenceScale;  // gain the table's end is rounded at
    FigureOfMerit merit;
};

// Names of signal limits.
enum VertSigLimitName : int32_t {
    VERT_SIGLIM_MIN_OFFSET = 0,
    VERT_SIGLIM_MAX_OFFSET = 1,
    VERT_SIGLIM_OFFSET_RESOLUTION = 2,
    VERT_SIGLIM_MIN_INPUT = 3,
    VERT_SIGLIM_MAX_INPUT = 4,
    VERT_SIGLIM_REFERENCE_SCALE = 5,
};

struct VertSigLimitsTrait {
    VertSigLimitsTrait(int32_t n, float v, int32_t e) : name(n), value(v), extra(e) {}
    int32_t name;
    float value;
    int32_t extra;   // 1 when the probe can apply offset, else 0; -1 for the reference scale
};

// What a table entry holds for a trait: value bits and hardware setting.
struct VertUpmapData {
    uint32_t value;
    uint16_t setting;
};

class VertTrait : public EqualityTestable {
public:
    enum Kind : int32_t { kId = 0, kReal = 1, kScale = 2, kSigLimits = 3 };

    explicit VertTrait(VertNCF f);
    explicit VertTrait(VertNCI i);
    explicit VertTrait(const VertScaleTrait& s);       // owns a copy
    explicit VertTrait(const VertSigLimitsTrait& s);   // owns a copy
    VertTrait(const VertTrait& other);
    VertTrait& operator=(const VertTrait&) = delete;
    ~VertTrait() override;

    int classID() const override { return kVertTraitClassID; }
    void* self() override { return this; }
    void* asPointerTo(int kind) override { return kind == kVertTraitClassID ? this : nullptr; }
    bool testEquality(const EqualityTestable& other) const override;

    // Ordering of a trait list: -1 this first, 0 alike, 1 the other first (and
    // always 1 between different kinds).
    int compare(const VertTrait& other) const;
    void upmapData(VertUpmapData* out, int32_t setting) const;

    int32_t kind() const { return kind_; }
    int32_t id() const { return payload_.id; }
    float real() const { return payload_.real; }
    VertScaleTrait* scaleFactor() const { return payload_.scale; }
    VertSigLimitsTrait* sigLimits() const { return payload_.limits; }
    bool isFloat() const { return kind_ == kReal; }
    bool isScale() const { return kind_ == kScale; }
    bool isSigLimits() const { return kind_ == kSigLimits; }

private:
    int32_t kind_;
    union {
        int32_t id;
        float real;
        VertScaleTrait* scale;
        VertSigLimitsTrait* limits;
    } payload_;
};

// One trait per distinct value, sorted by compare; owns its traits.
class TraitList {
public:
    TraitList() = default;
    TraitList(const TraitList&) = delete;
    TraitList& operator=(const TraitList&) = delete;

    // The list's trait equal to t (t is then destroyed), or t inserted in order.
    VertTrait* insert(std::unique_ptr<VertTrait> t);
    // The list's trait equal to t, or null.
    VertTrait* find(const VertTrait& t) const;
    // Position of a trait of this list, or -1.
    int32_t indexOf(const VertTrait* t) const;
    size_t size() const { return traits_.size(); }
    VertTrait* operator[](size_t i) const { return traits_[i].get(); }
    void clear() { traits_.clear(); }

private:
    std::vector<std::unique_ptr<VertTrait>> traits_;
};
