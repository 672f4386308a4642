#include "platform/hw/trigger_comparators.h"

#include "platform/hw/acquisition_type.h"
#include "platform/hw/bus_access.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_bits.h"
#include "platform/hw/serial_loader.h"
#include "platform/sys_assert.h"
#include "semLib.h"

const uint8_t dtcPatternTable[24] = {
    0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30,   // output off
    0x80, 0xA0, 0x88, 0xA8, 0x90, 0xB0, 0x90, 0xB0,   // input 1
    0x84, 0xA4, 0x8C, 0xAC, 0x94, 0xB4, 0x94, 0xB4,   // input 2
};
const uint8_t hstPatterns[4] = {0x0A, 0x09, 0x06, 0x05};

namespace {

constexpr uint32_t kComparatorPort = GTL_BUS_BASE + 4 * 200;
constexpr uint32_t kStrobeWord = GTL_BUS_BASE + 4 * 192;
constexpr int kComparatorStrobeBit = 0;

SEM_ID comparatorLock = nullptr;
int32_t lastSelection = -1;

uint32_t slot(unsigned n) { return raxLoadSlot(DTC.map[0].shadows, n, 1); }

void lock()
{
    SYS_ASSERT(comparatorLock);
    semTake(comparatorLock, WAIT_FOREVER);
}

}  // namespace

void initDTC()
{
    if (!comparatorLock)
        comparatorLock = semCCreate(SEM_Q_FIFO, 1);
    SYS_ASSERT(comparatorLock);
    setHWBit(kStrobeWord, kComparatorStrobeBit);
}

void loadDTC(uint32_t setting, bool odd)
{
    SYS_ASSERT(setting < sizeof(dtcPatternTable));
    uint32_t pattern = dtcPatternTable[setting];
    if (odd)
        pattern = (pattern | 0x02) ^ 0x04;
    byteLeftShiftRegLoader(kComparatorPort, pattern);
}

void outputHST()
{
    if (acquisitionType == 2)
        byteLeftShiftRegLoader(kComparatorPort, hstPatterns[slot(4) & 3]);
}

void programDTCs(const RaxRegister* reg, int instance)
{
    (void)reg, (void)instance;
    lock();
    for (unsigned k = 0; k < 2; ++k) {
        outputHST();
        loadDTC(slot(k + 2), k != 0);
        loadDTC(slot(k), k != 0);
        pulseHWBitLowHigh(kStrobeWord, kComparatorStrobeBit);
    }
    lastSelection = -1;
    semGive(comparatorLock);
}

int dtcRead(int selection)
{
    clrHWBit(kStrobeWord, kComparatorStrobeBit);
    shiftLeftToHW(kComparatorPort, 0, 1);
    setHWBit(kStrobeWord, kComparatorStrobeBit);
    outputHST();
    int b0 = static_cast<int>(readFromPCI(kComparatorPort) & 1);
    uint32_t select = (static_cast<uint32_t>(selection) & 2) | 1;
    byteLeftShiftRegLoader(kComparatorPort, select);
    int b1 = static_cast<int>(readFromPCI(kComparatorPort) & 1);
    byteLeftShiftRegLoader(kComparatorPort, select);
    return (selection & 1) ? b0 : b1;
}

int32_t readDTCcomparators(const RaxRegister* reg, int instance, int member)
{
    (void)reg;
    lock();
    if (lastSelection != member || instance != 0) {
        dtcRead(member);   // selects the comparator; its answer is stale
        lastSelection = member;
    }
    int32_t value = dtcRead(member);
    semGive(comparatorLock);
    return value;
}
