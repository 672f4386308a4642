// The serial programming instructions of an AVR-family chip, sent through the open
// SPI transaction (the caller holds it), and the programming log.
#pragma once
#include <cstdint>

#include "platform/hw/avr_types.h"

// Above 0 the summary lines are logged, above 1 each instruction, above 2 each byte.
extern int AVRdebugLevel;

// Logs the message when AVRdebugLevel is at least level (level 0: always). The text
// is composed at once, so arguments such as a caller's file name need not outlive
// the call.
void avrLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Sleeps at least that many milliseconds (whole clock ticks).
void avrSleepMs(int milliseconds);

// Pulses the reset line off and on again and sends programming enable; 1 when the
// chip echoed it, else 0.
int initAVRforProgramming();
void programFuses(const AvrType* type);
uint8_t readFlashByte(uint32_t byteAddress);
uint8_t readEEPROMByte(uint32_t address);
void putFlashByte(uint8_t value, uint32_t byteAddress);
// Writes the byte and reads it back after the write time; true when they agree.
bool storeEEPROMByte(uint8_t value, uint32_t address);
// Sends one 4-byte instruction; the answer shifted out during its 4th byte.
uint8_t avrInstruction(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
