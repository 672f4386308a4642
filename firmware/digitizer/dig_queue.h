// The acquisition queue's address-generator registers of the demultiplexers.
#pragma once
#include <cstdint>

// Writes start and stop (19 bits each: the low 16 to ...LSB, the high 3 to ...MSB)
// to the address-generator start and stop registers of every demultiplexer whose id
// bit (1, 2, 4, 8) is set in mask; 15 writes all four at once.
void digQueueStartStopRegisters(int32_t mask, uint32_t start, uint32_t stop);
