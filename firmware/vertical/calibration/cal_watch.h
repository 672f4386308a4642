// The calibration status monitor ("CalWatch"): publishes the calibration
// statuses, reads the board temperature every 5 seconds and, once warm, marks
// the internal calibration drifted while the temperature is more than 5 degrees
// C from where the last compensation started. It also takes the manufacturing
// test system's calibration results (item 0x420001) and the cold-start command
// (item 0x420003).
#pragma once
#include <atomic>
#include <cstdint>

#include "mapper/acq_received.h"
#include "platform/spawnable.h"

constexpr int16_t CAL_WATCH_WARMUP_PERIODS = 240;   // 20 minutes of 5 s
constexpr uint8_t CAL_WATCH_BAND_UNKNOWN = 3;

class CalStatusMonitor : public Spawnable {
public:
    CalStatusMonitor();
    void run() override;

    // What run() does once before its loop, and after each 5 s sleep.
    void publishStart();
    void period();

    void setSPCstatus(int32_t status);
    void getHot() { hotCountdown.store(0); }
    // The board temperature in whole degrees C, published when it changed.
    int32_t getTemperature();

    int16_t hot() const { return hotCountdown.load(); }
    uint8_t band() const { return bandFlag; }

private:
    std::atomic<int16_t> hotCountdown{CAL_WATCH_WARMUP_PERIODS};
    uint8_t bandFlag = CAL_WATCH_BAND_UNKNOWN;
};

extern CalStatusMonitor* theCSM;
extern int32_t currentDegreesC;   // last reading
extern int32_t calConStatus;      // result of the last store initialisation

// Hookup phase: the two items and their consumers; creates theCSM.
void calStatusMonitorHookup();
// Start-up phase: starts theCSM's task.
void calStatusMonitorStartup();
// Ends theCSM's task (waiting until it has left its loop) and forgets theCSM, so a
// block can be hooked up and started afresh (tests).
void calStatusMonitorStop();

void setSPCstatus(int32_t status);
void getHot();
int32_t getTemperature();   // whole degrees C, not published

// The consumers' work on a received word.
void storePelmResults(uint32_t word);
void performColdstart(uint32_t command);

// The two items as the block last received them.
AcqReceived<uint32_t> calStatusReceived();   // 0x420001
AcqReceived<uint32_t> coldstartReceived();   // 0x420003

// Tests: forgets theCSM (not deleted; never the running one) and the last
// published temperature.
void calWatchForget();
