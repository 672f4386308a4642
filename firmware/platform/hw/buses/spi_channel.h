// The SPI channel to the acquisition co-processor's serial programming interface,
// bit-banged on single-bit GTL registers, and the co-processor's reset line.
// A transaction holds the SPI mutex (recursive) from its start to its end.
#pragma once
#include <cstdint>

#include "platform/crit_section.h"
#include "platform/hw/rax_types.h"

struct SpiChannelSpec {
    const char* name;
    const RaxRegister* clock;
    const RaxRegister* select;
    uint8_t clockInversion;   // XORed into the clock level
    uint8_t selectLevel;      // written to the select register for the transaction
};

extern const SpiChannelSpec AcqProcSlave;   // channel 0

const SpiChannelSpec* spiGetChannelspec(int channel);   // null for any channel but 0
void spiStartTransactionWith(int channel);
void spiEndTransaction();
// Exchanges one byte, most significant bit first, sampling before each rising edge.
uint8_t spiShiftExchange(uint8_t byte);
void spiPutClock(int level);
int spiGetMISO();
void spiPutMOSI(int bit);
void spiOpen();
void spiClose();
CritSection* spiMutex();   // created on first use
// Holds the co-processor in reset (on non-zero) or lets it run; needs no transaction.
void putAVRReset(int on);
