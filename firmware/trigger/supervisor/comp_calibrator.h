// Comparator hysteresis calibration: the comparator's extremes measured at two
// hysteresis codes give the window's change per code, from which the code for the
// wanted hysteresis follows.
#pragma once
#include <cstdint>

// Hysteresis characterisation of one comparator.
struct hystCharStruct {
    double gain;     // hysteresis codes per count (1/4096 of full scale) of window
    double offset;   // hysteresis code at which the window is 0
    double levGain;  // half the difference of the extremes' shift per code
    double refDac;   // the code trigHystCal chose
};

class AbstractCompCalibrator {
public:
    AbstractCompCalibrator() = default;
    virtual void calibrate() = 0;
    virtual ~AbstractCompCalibrator() = default;
    // flag as findMinMaxPeak: the extreme as a fraction.
    virtual double findPeak(int32_t flag);
    // Mean of four peaks in counts of 1/4096; a spread of 16 counts or more fails.
    virtual double findAveragePeak(int32_t flag);
    virtual int32_t trigId() { return 45; }
    // Clears passing for the rest of the object's life; the text (a literal: the log
    // task prints it later) goes to the log.
    virtual void fail(const char* text);

    // 1 when the record was filled, 0 when a search failed or the window did not move.
    int32_t getMeas(hystCharStruct* record, int16_t index);
    bool isPassing() const { return passing != 0; }

    int32_t slope = 0;
    int32_t source = 0;
    int32_t coupling = 0;

protected:
    int32_t passing = 1;
};
