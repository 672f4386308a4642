// Tests of the processor subsystem: walking one, cell and march tests of main memory
// (DRAM) and of the NVRAM (which the NVRAM test gives back as it found it), and the
// scan of PCI bus 0 against the chips the board must carry.
#pragma once
#include <cstdint>

#include "diagnostics/diag_func_table.h"

constexpr int32_t NUMBER_OF_MEM_TEST_PATTERNS = 6;
extern uint32_t testPattern[NUMBER_OF_MEM_TEST_PATTERNS];
extern int32_t DRAM_TEST_SKIP_BYTES;
extern uint32_t NVRAM_START_ADDR;
extern int32_t NVRAM_SIZE;
extern int32_t NVtest_skipSize;
extern int32_t DramTestDebugFlag;
// Largest block the DRAM test may take from the system pool (before the 0x80000 it
// leaves the rest of the system): other tasks keep their memory on this host.
extern int32_t DramTestMaxPoolBytes;
// How long the NVRAM test waits for the NVRAM's writers to finish (milliseconds).
extern int32_t NvramTestLockWaitMs;

struct DiagPciDevice {
    uint32_t address;   // configuration address; 0 ends the list
    uint16_t deviceId;
    uint16_t vendorId;
    const char* name;
};
extern const DiagPciDevice diagPciDevices[];
extern const uint32_t pciDevice_ignoreList[];

// Function table ids 74 to 77 and 82.
int32_t testDramWalkingOne(TestParams_s* params, char* text);
int32_t testDramCellTest(TestParams_s* params, char* text);
int32_t testDramMarchTest(TestParams_s* params, char* text);
int32_t testNvram(TestParams_s* params, char* text);
int32_t testScanPciBus(TestParams_s* params, char* text);

int32_t diagWalkingOne(volatile uint32_t* word, int32_t firstBit, int32_t debug, char* text);
int32_t memCellTest(volatile uint32_t* start, uint32_t size, uint32_t step, char* text);
int32_t memMarchTest(volatile uint32_t* start, uint32_t size, uint32_t step, char* text);
int32_t dramTest(int32_t kind, char* text);
// The block the DRAM tests use (null with size 0 when none could be had); free it
// with memPartFree(memSysPartId, ...).
void getDramMemToTest(char** block, uint32_t* size);

// Two 8-bit sums modulo 255 with end-around carry: s2 into first, s1 into second.
void csum_bytes(const uint8_t* data, uint32_t length, uint8_t* first, uint8_t* second);

bool pciTest_ignorePciDevice(uint32_t address);
void PciRead(uint32_t address, int32_t reg, uint32_t* value);
uint32_t scanPciDevice2(uint32_t address);
void scanPciDevice(uint32_t address);
