// The self-calibration of one channel comparator against the calibration voltage
// reference: trip levels found with the comparator's own level DAC give the gain of
// each of its channels, its hysteresis constants and its offsets for each coupling
// and for the negative slope. Made on the comparator's stack for one run; a failed
// step skips the rest and tells the trigger calibrator, which then reloads the
// trigger constants instead of saving them.
#pragma once
#include <cstdint>

#include "trigger/comp_calibrator.h"

class CvxComparator;

class CvxCompCalibrator : public AbstractCompCalibrator {
public:
    // sources: the comparator's source list, ended by 0xFFFFFFFF.
    CvxCompCalibrator(CvxComparator* comparator, const uint32_t* sources);
    ~CvxCompCalibrator() override = default;

    // Set-up, the whole calibration for a channel comparator (nothing for line and
    // aux), then the reference back at 0 divisions and the set-up programmed again.
    void calibrate() override;
    int32_t trigId() override;

    void calibrateLineOrAux() {}
    // First source, positive slope, DC coupling.
    void setup();
    void restore();
    // The calibrator's own failure (logged when debugging), passed on to the
    // trigger calibrator.
    void fail();
    using AbstractCompCalibrator::fail;
    bool passing() const { return passingFlag != 0; }

    void calibrateAll();
    void calibrateGain();
    // Fractions of full scale per division, from trip levels at +7 and -7 divisions.
    float calEdgeTypeTrigGain();
    // The trip level of the source, coupling and slope under calibration, as a
    // fraction of full scale minus 0.5: four passes of 11, 5, 5 and 5 steps.
    float getEdgeTypeCalLevel();
    void calibrateHysteresis();
    void calibrateOffsets();
    void calibrateNegOffset();
    void calibrateOffset(int32_t coupling);
    // The reference at that many divisions; the volts it delivers, kept.
    float setCvrToDivs(float divisions);
    void updateTrigConfig();

    // Hysteresis measurement of the first source (channels 1 and 3 only) and its four
    // constants; 1 when all were stored unclipped, 0 otherwise (nothing a failure).
    int32_t trigHystCal();
    bool ownPassing() const { return passingFlag != 0; }

private:
    CvxComparator* comparator;
    const uint32_t* sources;
    uint8_t passingFlag = 1;
    float lastReference = 0.0f;
};
