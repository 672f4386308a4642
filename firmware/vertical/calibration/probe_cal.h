// The probe calibration: with the probe tip on the compensation output, each of
// the channel's probe records gets its imbalance, gain and offset scaling measured
// against the calibration voltage reference, and a passing calibration is filed.
#pragma once
#include <cstdint>

#include "platform/numeric/line_fit.h"
#include "vertical/calibration/vert_cal_task.h"

struct ProbeConfigBehavior;
struct ProbeDesc;

// Tolerances of a record's results.
constexpr float PROBE_MAX_IMBALANCE = 0.05f;           // volts
constexpr float PROBE_GAIN_TOLERANCE_PCT = 3.0f;
constexpr float PROBE_OFFSET_NOMINAL = 1.7f;
constexpr float PROBE_OFFSET_TOLERANCE_PCT = 10.0f;

// The stimulus nearest below v (in magnitude) whose mantissa is 1, for magnitudes
// above 0.1 that start with 1; a current probe counts in half volts.
float probeBestResolutionStimulus(float volts, bool measuresAmps);
// The CVR amplitude the probe can take: 1.6 for a current probe, else at most
// 10 V and 0.12 x its input resistance (at least 50 Ohm).
float probeClipCVRamplitude(float volts, bool measuresAmps, float inputR);

class ProbeCal : public VertSingleThread {
public:
    explicit ProbeCal(uint32_t channel);
    void run() override;

    // The CVR as the probe sees it: a current probe gets twice the request and
    // reports half the delivery.
    float setCVR(float volts);
    float bestResolutionStimulus(float volts) const { return probeBestResolutionStimulus(volts, amps); }
    float clipCVRamplitude(float volts) const { return probeClipCVRamplitude(volts, amps, inputR); }
    // The clipped amplitude with the sign of the request (0 counts as positive).
    float clipCVRrequest(float volts) const;

    // Result checks against the tolerances: a value within them is stored in the
    // record (and logged with debug switch 2), else a calibration error.
    void vetteImbalance(float imbalance);
    void vetteGain(float slope);
    void vetteOffsetScaling(float scaling);

    // The steps of one calibration, each on the record being calibrated.
    void discoverTerminationPreference();
    void calibrateProbePath(bool useCVR);
    void characterizeImbalance();
    void characterizeGain();
    void balanceCVRSignal(float volts);   // one point of the gain line
    void characterizeOffsetScaleByNulling();
    void characterizeOffsetScaleWithoutCVR();
    // Asks the database for the channel's volts per division; the scale it took.
    float setChannelVPerDiv(float voltsPerDiv);

    // What the port measures (set by run from the accessory; tests set it).
    bool amps = false;
    float inputR = 1.0e6f;
    ProbeDesc* description = nullptr;
    ProbeConfigBehavior* record = nullptr;
    int32_t polarity = 0;          // the probe's response to a positive level, 0 until checked
    float zeroLevel = 0.0f;        // divisions with the CVR at 0 V through the calibration path
    float balanceReference = 0.0f;
    float stepSensitivity = 0.0f;
    float attenGain = 1.0f;
    LineFit fit;

private:
    void calibrateRecords();
};

Spawnable* createProbecalSequence(uint32_t channel);
