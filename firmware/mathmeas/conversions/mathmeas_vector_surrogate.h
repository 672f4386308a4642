// A 500-point float vector that stands in for a pixmap record, so that the
// vector measurements can run on one value per screen column; and the ordering
// of float min/max pairs that the edge finder relies on.
#pragma once
#include "mathmeas/conversions/mathmeas_typed_conversions.h"

template <int N>
class VectorSurrogate : public FpConversions_WithFancyPoints<float> {
public:
    VectorSurrogate(WfmFacade* w, unsigned char persistentFlag)
        : FpConversions_WithFancyPoints<float>(w, 0, 0), persistent(persistentFlag)
    {
    }

    bool isPersistent() override { return persistent != 0; }
    void* getBaseAdrs() const override { return baseAdrs; }
    // The values, whatever frame is asked for: the owner fills them after a refresh.
    void* getBaseAdrs(unsigned char, uint32_t) const override { return const_cast<float*>(values); }
    double getYScale() override { return 1.0; }
    double getYOffset() override { return 0.0; }
    int32_t getHorzSize() override { return N; }
    int32_t getRecordLength() override { return N; }
    uint64_t getAcquisitionCounter() override { return acquisitionCounter; }
    void setAcquisitionCounter(uint64_t counter) override { acquisitionCounter = counter; }
    double getXIndexAtTime(double t) override
    {
        double x = Conversions_Strategy::getXIndexAtTime(t);
        const uint32_t d = pointDensity();
        if (d != 1)
            x += (N - static_cast<double>(d)) / 2;
        return x;
    }
    double getTimeAtXIndex(double x) override
    {
        double t = Conversions_Strategy::getTimeAtXIndex(x);
        const uint32_t d = pointDensity();
        if (d != 1)
            t -= (N - static_cast<double>(d)) / 2 * getSampleInterval();
        return t;
    }

    uint64_t acquisitionCounter = 0;
    unsigned char persistent;
    float values[N] = {};

private:
    uint32_t pointDensity() const;
};

extern template class VectorSurrogate<500>;

// Puts every pair of a float min/max record into the order (larger, smaller)
// and makes a pair with a null member wholly null, in frames 0..frames-1.
void mathEnvReorder(WfmFacade* wfm, uint32_t frames);
