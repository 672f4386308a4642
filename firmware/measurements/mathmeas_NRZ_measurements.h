// The library of an NRZ eye accumulated as a pixel map: the eye crossing level
// from the column of least vertical spread, the crossing times with their
// spread, the bit interval, period and jitter, and the measurements derived
// from them (crossing percent, duty-cycle distortion, OMA, rise, fall, duty).
#pragma once
#include <cstdint>

#include "measurements/meas_library.h"

class PixmapNRZ_Measurements : public Pixmap_Measurements {
public:
    PixmapNRZ_Measurements(Conversions_Strategy* conversion, MathMeas_Environment* environment,
                           MathMeas_Environment_Manager* manager, PART_ID partition);
    ~PixmapNRZ_Measurements() override;

    // The pixel-map set with the NRZ names; the names doDKmeas prepares.
    static MeasurementSet measurementSet;
    static MeasurementSet DKmeasurementSet;

    // The DK names run the shared edge pass first.
    double calcMeasurement(MathMeas_MeasName name, Qual* qual, Measurements* second) override;
    int32_t getSignalType() override { return 1; }
    double meas_mref(Qual* qual) override;
    double meas_mcross1(Qual* qual) override;
    double meas_mcross2(Qual* qual) override;
    double meas_mcross3(Qual* qual) override;
    double meas_rise(Qual* qual) override;
    double meas_fall(Qual* qual) override;
    double meas_period(Qual* qual) override;
    double meas_pduty(Qual* qual) override;
    double meas_nduty(Qual* qual) override;
    double meas_crossPercent(Qual* qual) override;
    double meas_cycleDistortion(Qual* qual) override;
    double meas_jitter(Qual* qual) override;
    double meas_bitInterval(Qual* qual) override;
    double meas_oma(Qual* qual) override;
    double meas_vecp(Measurements* second, Qual* qual) override;
    void doHistogramStuff(unsigned char force) override;
    // The two levels split by the histogram's own mean, with their peaks'
    // surroundings and the ratio of their sample counts.
    void doHistogramStuff(Statware_Histogram& histogram) override;
    using Pixmap_Measurements::doHistogramStuff;
    const MeasurementSet& getMeasurementSet() const override;
    // The NRZ eye has no sampled surrogate.
    Measurements* getpmeasVectorSurrogate(unsigned char) override { return nullptr; }
    // The crossing times, their spreads and the first crossing's window.
    void doEdgeCharacterization() override;

    // The eye crossing level over gate columns start..end: the hit-weighted
    // level of the column of least spread; qualifier 1, 7 or 14 (NaN).
    Qual findEyeCross(int32_t start, int32_t end, double& mean, double& sigma);
    // Re-places the crossing windows when a crossing touched a window edge.
    void findEyeCrossings(Statware_Histogram& h, int32_t& start, int32_t& mid, int32_t& end, int32_t& p1,
                          bool& edge1, int32_t& p2, bool& edge2);
    void hmlCrossings(HML_DATA& data, double mid);
    using Pixmap_Measurements::hmlCrossings;
    // The edge columns of the DK names; answers the new bNrzState.
    unsigned char doDKmeas();
    double meas_Iduty(MathMeas_MeasName name, Qual* qual);

private:
    // Rise (true) or fall on the eye's edge columns.
    double edgeTime(bool rising, Qual* qual);
};
