// The calibrator of one leased trigger comparator: measures its hysteresis window
// on the calibrated source and stores the hysteresis constants the comparator
// keeps in the calibration-constant store.
#pragma once
#include <cstdint>

#include "trigger/comp_calibrator.h"

class CvxComparator;

class CvxCompCalibrator : public AbstractCompCalibrator {
public:
    // source: the setting naming the channel to calibrate (read at each run).
    CvxCompCalibrator(CvxComparator* comparator, const uint32_t* source);
    ~CvxCompCalibrator() override = default;

    void calibrate() override;
    int32_t trigId() override;

    // Slope positive, the source from the setting, DC coupling.
    void setup();
    // Set-up, the trigger programmed for it, then the hysteresis calibration.
    void calibrateHysteresis();
    // 1 when the calibration ran and the comparator took all four constants; 0 for
    // a source without its own hysteresis DAC (channels 2 and 4 share those of 1 and
    // 3) or a failed measurement, the constants then unchanged.
    int32_t trigHystCal();
    bool ownPassing() const { return passingByte != 0; }

private:
    void updateTrigConfig();

    CvxComparator* comparator;
    const uint32_t* sourceSetting;
    uint8_t passingByte = 1;
};
