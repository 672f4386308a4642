// Sets of measurement names: what a measurement library class computes, and
// the names whose stored value is a sample index.
#pragma once
#include <cstdint>

#include "mathmeas/compiler/mathmeas_meas_names.h"

// 256 bits in eight words, name n at bit n % 32 of word n / 32; only 0-177 used.
class MeasurementSet {
public:
    MeasurementSet() = default;
    MeasurementSet(const MeasurementSet&) = default;
    MeasurementSet& operator=(const MeasurementSet&) = default;
    virtual ~MeasurementSet() = default;

    bool has(int32_t name) const;
    // Lists end at the first name above 177; a null list changes nothing.
    void add(const MathMeas_MeasName* list);
    void remove(const MathMeas_MeasName* list);
    void copy(const MeasurementSet& other);
    uint32_t word(int index) const { return words[index]; }
    // A class-wide set is built when its first word is not zero.
    bool built() const { return words[0] != 0; }

private:
    uint32_t words[8] = {};
};

// The name lists the class sets are made of, each ended by MEAS_NAMES_END.
extern const MathMeas_MeasName baseMeasurementList[];
extern const MathMeas_MeasName histogramMeasurementList[];
extern const MathMeas_MeasName noiseJitterMeasurementList[];
extern const MathMeas_MeasName eyeMeasurementList[];
extern const MathMeas_MeasName hardwareMeasurementList[];
extern const MathMeas_MeasName horzIndexMeasurementList[];

// The class sets of the plain, histogram and pixel-map libraries, filled into
// an empty set.
void fillBaseMeasurementSet(MeasurementSet& set);
void fillHistogramMeasurementSet(MeasurementSet& set);
void fillPixmapMeasurementSet(MeasurementSet& set);
// The signal-type classes: the plain vector set with the optical names (YT), or
// without the edge, cycle, top and base names an eye has no use for (NRZ, RZ);
// the pixel-map classes.
void fillVectorYTMeasurementSet(MeasurementSet& set);
void fillVectorEyeMeasurementSet(MeasurementSet& set);
void fillPixmapYTMeasurementSet(MeasurementSet& set);
void fillPixmapRZMeasurementSet(MeasurementSet& set);
