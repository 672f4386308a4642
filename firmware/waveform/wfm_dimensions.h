// The axes of a waveform record: a dimension with its displayed view, the
// implicit (horizontal) kind whose positions follow from scale and offset, and
// the explicit (vertical) kind whose values are stored sample by sample.
#pragma once
#include <cstdint>

#include "waveform/wfm_curve_state.h"
#include "waveform/wfm_record_types.h"

// The displayed view of a dimension.
class UserView {
public:
    UserView();
    UserView(const UserView& src);
    UserView& operator=(const UserView& src);
    ~UserView();
    void dataDump() const;

    double userScale = 0.0;
    Units units{};
    double userOffset = 0.0;
    double dsyFocusPoint = 50.0;
    uint32_t pointDensity = 0;
};

class Dimension {
public:
    Dimension();
    // The copy has its own view, copied from the source's when it has one.
    Dimension(const Dimension& src);
    // Views: both sides, the target's takes the source's values; only the source,
    // the target gets a copy; only the target, the target's is released.
    Dimension& operator=(const Dimension& src);
    virtual ~Dimension();
    virtual void dataDump(const char* prefix) const;

    // val must be shorter than MAX_UNITS_LENGTH, else an assertion and nothing copied.
    void unitsSet(const char* val);
    // dest holds at least MAX_UNITS_LENGTH characters.
    void unitsGet(char* dest) const;
    // The dimension owns view from now on (and releases its earlier one).
    void userViewSet(UserView* view);
    UserView* userViewGet() const { return userViewPtr; }

    DimensionType typeGet() const { return type; }
    void typeSet(DimensionType t) { type = t; }
    double scaleGet() const { return dimScale; }
    void scaleSet(double v) { dimScale = v; }
    double offsetGet() const { return offset; }
    void offsetSet(double v) { offset = v; }
    uint32_t sizeGet() const { return size; }
    void sizeSet(uint32_t v) { size = v; }
    double minExtentGet() const { return min; }
    void minExtentSet(double v) { min = v; }
    double maxExtentGet() const { return max; }
    void maxExtentSet(double v) { max = v; }
    double resolutionGet() const { return resolution; }
    void resolutionSet(double v) { resolution = v; }
    double refPntGet() const { return refPnt; }
    void refPntSet(double v) { refPnt = v; }

    DimensionType type = DIMENSION_IMPLICIT;
    double dimScale = 0.0;
    double offset = 0.0;
    uint32_t size = 0;
    Units units{};
    double min = 0.0;
    double max = 0.0;
    double resolution = 0.0;
    double refPnt = 0.0;
    UserView* userViewPtr = nullptr;
};

class ImplicitDimension : public Dimension {
public:
    ImplicitDimension();
    ImplicitDimension(const ImplicitDimension& src) = default;
    ImplicitDimension& operator=(const ImplicitDimension& src) = default;
    ~ImplicitDimension() override;
    void dataDump() const;
    using Dimension::dataDump;

    uint32_t spacing = 0;
    double hRef = 50.0;
    double trigDelay = 0.0;
};

class ExplicitDimension : public Dimension {
public:
    ExplicitDimension();
    ExplicitDimension(const ExplicitDimension& src) = default;
    ExplicitDimension& operator=(const ExplicitDimension& src) = default;
    ~ExplicitDimension() override;
    void dataDump() const;
    using Dimension::dataDump;

    ExpFormatType format = EXPLICIT_INT16;
    ExpStorageType storageType = EXPLICIT_SAMPLE;
    // One value of the sample format each: a 16-bit value in the first two bytes
    // for EXPLICIT_INT16, the whole cell for the 32-bit formats; the 64-bit formats
    // have none.
    uint32_t nValue = 0;
    uint32_t overRange = 0;
    uint32_t underRange = 0;
    uint32_t highRange = 0;
    uint32_t lowRange = 0;
};
