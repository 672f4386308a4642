// The real-time half of autoset: the "Autoset" task started by the autoset request
// the acquisition block receives. It locks acquisitions, finds a 1-2-5 scale and a
// centred offset for each displayed channel from peak-to-peak acquisitions, puts
// the trigger levels inside the trigger channel's signal, sets the time base from
// the measured trigger period and reports the autoset done; with a standard mask
// selected it hands the channel to the mask autoset instead. Every setting goes up
// through batches of the immediate queue, each waited for until it is applied.
#pragma once
#include <atomic>
#include <cstdint>

#include "diagnostics/autoset_request.h"
#include "platform/spawnable.h"

// What the task does to the instrument. The board's forms are the default; tests
// put a model of channels in their place.
struct AutosetPort {
    void (*openBatch)();
    void (*sendLong)(uint32_t id, int32_t value);
    void (*sendFloat)(uint32_t id, float value);
    void (*sendFloatAt)(uint32_t id, int32_t element, float value);
    void (*sendDouble)(uint32_t id, double value);
    void (*closeBatch)();
    // Sends the open batch and returns once it is applied.
    void (*waitApplied)();
    // acqPeakToPeak: absolute volts, status flags (4: no acquisition).
    int32_t (*peakToPeak)(int32_t channel, float* min, float* max);
    // The channel's acquired waveform: volts per sample code and offset in volts.
    double (*codeScale)(int32_t channel);
    double (*channelOffset)(int32_t channel);
    // The trigger system's period of a channel source, seconds (0 or less: none).
    double (*measurePeriod)(uint32_t source);
    // True once the acquisition engine has stopped (or is not in use).
    bool (*engineIdle)();
    void (*delayTicks)(int32_t ticks);
    uint32_t (*checkPointEnum)(uint32_t id);
    // The probe characteristics, held while the task reads its probes' limits;
    // false when there is nothing to hold (then no release follows).
    bool (*holdProbes)();
    void (*releaseProbes)();
    // The probe of a channel.
    bool (*offsettable)(int32_t channel);
    float (*minProbeOffset)(int32_t channel);
    float (*maxProbeOffset)(int32_t channel);
    // The mask autoset's part.
    uint8_t (*maskTimingField)(int32_t mask);
    void (*maskAutoset)(int32_t channel, uint32_t offsettableMask, const float* lowest, const float* highest);
    // Seconds since start, for the wait on the mask display.
    double (*seconds)();
};
extern AutosetPort autosetPort;
// The board's forms.
AutosetPort autosetBoardPort();

class Autoset : public Spawnable {
public:
    explicit Autoset(const AutosetRequest& request);
    ~Autoset() override;
    void run() override;

    // The period of the trigger channel's signal (0-3), seconds; stored.
    double getTriggerPeriod(int32_t channel);
    // A peak-to-peak acquisition of the channel into minimum and maximum, relative
    // to the channel's offset; retried while it fails, 10 tries in all.
    void acquireMinMax(int32_t channel, const char* caller);
    // Requests the scale and answers the scale now in effect.
    float setGainOfChannel(int32_t channel, float scale);
    // The smallest 1-2-5 scale not below value.
    static float nextHighest125Gain(float value);
    void lockAcquisitions();
    // Adds the unlock to the open batch.
    void unlockAcquisitions();

    // From construction to destruction of a task.
    static std::atomic<bool> isRunning;

    // Declaration order as the task keeps them.
    float minimum = 0.0f, maximum = 0.0f;       // volts relative to the offset
    float trigWindowLow = 0.0f, trigWindowHigh = 0.0f;   // absolute volts
    float scale[4] = {};                        // volts per division now set
    float lowestOffset[4] = {}, highestOffset[4] = {};
    int32_t acqStatus = 0;                      // 1 bottom, 2 top, 4 failed
    uint32_t offsettableMask = 0;
    double triggerPeriod = 0.0;
    double channelOffset = 0.0;

private:
    void normalAutoset();
    void maskAutosetRun();
    // Ends the run with acquisitions unlocked and the autoset reported done.
    void finish();
    AutosetRequest request_;
};

// The autoset request's consumer: starts an Autoset task (priority 105, 8080-byte
// stack) unless one still runs after 10 ticks, which drops the request.
void startAutoset();
// Autoset tasks ended since start (shell and tests).
uint32_t autosetRuns();
// Shell: what the last autoset without a mask set (scales, trigger window and
// levels, the period and the time per division sent).
int autosetShow();
