// Trigger counters: holdoff (BTL HOBT), pre-trigger (GTL PRECNTR), the long counters
// that time or count the delayed event, and the delayed event's mode bits. Times are
// in seconds; holdoff, pre-trigger and delay-by-time counts are TI-clock periods.
#pragma once
#include <cstdint>

namespace trigcode {
constexpr int32_t TRIGdelayByTime = 0x00300004;
constexpr int32_t TRIGdelayByEvents = 0x002F8004;
constexpr int32_t TRIGafterTime = 0x0072C004;
constexpr int32_t TRIGholdoffByTime = 0x0032C004;
constexpr int32_t HOLDOFF_BY_EVENTS = 1127;     // main holdoff counts events (MTABE)
constexpr int32_t USAGE_DELAY_SETUP = 55;       // the delayed-trigger set-up's usage
constexpr int32_t USAGE_CALIBRATION = 670;      // trigger calibrator and level search
}  // namespace trigcode

constexpr double TRIG_TI_CLOCK_PERIOD = 3.2e-9;
constexpr double TRIG_MIN_DELAY = 16e-9;   // the delayed event's pipeline

// A row counts nibble + 48 bits of bytes (least significant first).
struct LongCounterSet {
    uint32_t load;   // 1: to be written; cleared once written
    uint16_t enable[6];
    uint16_t nibble[6];
    uint16_t bytes[6][6];
};

struct PreTriggerSet {
    uint32_t load;
    uint16_t bytes[6];
};

void setHoldoffTime(double seconds);
void setMinimumHoldoff();
void restoreHoldoff(double seconds);
void loadHoldoffCounter();
void forceHOLoad();
void selectTrigHoldoffType(int32_t code);

void setTimeForPreTrigger(double seconds, double period);
void preTriggerHwAction(PreTriggerSet* set);
void ReadPretrigger(uint32_t* low, uint32_t* high);
void WritePretrigger(uint32_t low, uint32_t high);

void setDelayTime(double seconds);
void setDelayEventCount(double count);
// Rows: 0 delay by time, 1 delay by events, 4 and 5 spare; first = 6 x row.
void setupLongCounterUsing(int32_t row, int32_t first, double value);
void breakIntoLongs(int32_t* high, int32_t* low, double value, double unit);
void setGtlAndBtlLongCounterBits(int32_t high, int32_t low, uint16_t* nibble, uint16_t* bytes);
void loadLongCountersHwAction(LongCounterSet* set);

void selectDelayTrigType(int32_t type, int32_t ignored);
void selectDelayTrigTypeUsage(int32_t type, int32_t usage);
void selectDelayTrigUsage(int32_t usage);
void selectDelayTriggerSetup(int32_t events, int32_t type, double seconds);
void mainTriggerOnly();
void turnOnDelayTrigger();
