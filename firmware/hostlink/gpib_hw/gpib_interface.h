// The GPIB port's interface chip as the firmware touches it directly: its PCI
// device and interrupt set-up at start-up (gpibHwInitC, called by the start-up
// script before the GPIB system starts) and its self-test in loop-back (wrap)
// mode, entry 78 of the diagnostics function table.
#pragma once
#include <cstdint>

struct TestParams_s;

constexpr uint32_t kGpibRegisterBase = 0x80300100;

void gpibHwInitC();

// Byte accesses to the chip's register at offset.
void writeGpibReg(uint32_t offset, uint8_t value);
uint8_t readGpibReg(uint32_t offset);

// Wrap mode on (register 0x15 saved in miscRegSaved) and back.
void gpibSetWrapBit();
void gpibRestoreWrapBit();
// The chip's diagnostic reset sequence.
void gpibDiagReset();

// A failed check of the test: the result becomes 'F', the first failure of a run
// goes into the result text, and with verbose on every failure is printed.
void logGpibFailure(char* result, uint16_t offset, uint16_t expected, uint16_t actual);        // exact
void logGpibFailureSet(char* result, uint16_t offset, uint16_t expected, uint16_t actual);     // bits set
void logGpibFailureClear(char* result, uint16_t offset, uint16_t expected, uint16_t actual);   // bits clear

// Takes the port off the bus, checks the chip's registers in wrap mode and puts
// the port back as gpibMgr_mode says: 'P' or 'F' with the first failure in result.
// Byte 3 of params (verbose) prints the steps and every failure.
int32_t testGpib(TestParams_s* params, char* result);

extern uint32_t miscRegSaved;
