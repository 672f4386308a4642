// The trigger self-calibration: takes the trigger system off the hardware, puts the
// trigger logic into a quiet set-up, lets the comparator warehouse calibrate every
// comparator, keeps the new calibration constants (bank 17 saved) when every step
// passed and reloads the saved ones otherwise, and puts the trigger system back.
// It also lends the comparator calibrations its reference scale.
#pragma once
#include <cstdint>

class ITriggerCalibrator {
public:
    // Runs the calibration with the reference at scale volts a division; true when
    // every comparator passed.
    virtual bool selfCalibrate(float scale) = 0;
    // Sets the calibration voltage reference to divisions x scale; answers the volts
    // it delivers.
    virtual float setCvrToDivs(float divisions) = 0;
    virtual float getCvrScale() = 0;
    virtual bool passing() = 0;
    // A comparator step failed: the bank is restored instead of saved.
    virtual void fail() = 0;
    virtual ~ITriggerCalibrator() = default;
};

class CvxTriggerCalibrator : public ITriggerCalibrator {
public:
    bool selfCalibrate(float scale) override;
    float setCvrToDivs(float divisions) override;
    float getCvrScale() override { return cvrScale; }
    bool passing() override { return passingFlag != 0; }
    void fail() override { passingFlag = 0; }

    // The three phases of selfCalibrate.
    void setup();
    bool calibrate();
    void restore();

protected:
    float cvrScale = 0.0f;

private:
    uint8_t passingFlag = 0;
};

// Made at start-up by the trigger factory.
extern ITriggerCalibrator* triggerCalibrator;
