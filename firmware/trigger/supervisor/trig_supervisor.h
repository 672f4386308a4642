// The trigger hardware supervisor: plain functions that own the trigger registers
// (BTL, GTL, DTC, EXTL, trigger DACs). Everything above changes trigger hardware
// only through these functions and those of the source and counter modules.
// No operation checks its arguments or reports an error.
#pragma once
#include <cstdint>

struct RaxRegister;

// Trigger event identifiers and the edge class.
constexpr int32_t TRIG_EVENT_MAIN = 45;
constexpr int32_t TRIG_EVENT_DELAYED = 46;
constexpr int32_t TRIG_CLASS_EDGE = 47;

// A BTL change set, built by the caller on its stack: one mask and value per
// writable BTL word 0 to 23.
constexpr int BTL_WRITABLE_WORDS = 24;
struct BtlData {
    uint32_t changed;
    uint16_t mask[BTL_WRITABLE_WORDS];
    uint16_t value[BTL_WRITABLE_WORDS];
};

void clearBtlData(BtlData* set);
// Ors `mask` into the word's mask and merges `value` under it (value not masked).
void setBtlBits(int word, uint16_t mask, uint16_t value, BtlData* set);
// Read-modify-writes each word with a non-zero mask, ascending, under the
// supervisor lock; empties the set.
void btlChangesHwAction(BtlData* set);

// The programmed DTC routing state; a request field of 0 leaves the stored one.
struct DtcStateInfo {
    uint32_t mainSource;
    uint32_t mainCoupling;
    uint32_t delayedSource;
    uint32_t delayedCoupling;
    uint32_t triggerClass;
    uint32_t logicClass;
};
extern DtcStateInfo dtcStateInfo;

intptr_t initializeDtcState(intptr_t passThrough);
void clearDtcStateInfo(DtcStateInfo* request);
void loadStateInfo(DtcStateInfo* request);
DtcStateInfo* setDtcPtr();

// Read-modify-write of GTL FORCETRIGSHADOW, the software copy of BTL word 8
// (MTRIGCTRL) the GTL uses when it forces a trigger itself. Used types: 3 new
// MSRC bits 0-2, 12 the whole word, 14 clear the force bit; others as the table.
void shadowUpdate(int32_t type, uint32_t value);
// Writes one field of BTL word 8 and then shadowUpdate(shadowType, shadowValue),
// as one sequence under the supervisor lock.
void writeBtlWord8Field(const RaxRegister* field, int32_t value, int32_t shadowType,
                        uint32_t shadowValue);

// Clock periods in seconds: BTL 0.8 ns, TI = 4 x BTL, GFT = 4 x TI.
void updateValueForClockVariable(double* btlPeriod, double* tiPeriod, double* gftPeriod);

// Power-on programming of the trigger hardware.
void initBtl();
void initGtl();
void initDTCs();
void clearDravoc();
void setupTrigSupervisor(intptr_t ignored = 0);

// Serial-device strobes and forced trigger.
void strobeDTCs();
void programDtcForLogicTrigger();
void forceTrigger();
void forcedTrigger();

// The high byte of x mirrored into bits 8-15; everything else 0.
uint32_t flipBits(uint32_t x);
void wasteTime();

// Console dumps.
void printBtl(intptr_t first, intptr_t end);
void printAllBtl();
void trigDbgBtlBits();
void trigDbgBtl();
