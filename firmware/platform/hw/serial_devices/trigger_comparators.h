// The trigger comparators: settings loaded in two pairs (channels 1/3, then 2/4)
// through GTL word 200, and their outputs read back through the same port. Loads and
// reads are serialised by the comparator lock, so a read never interleaves a load.
#pragma once
#include <cstdint>

#include "platform/hw/rax_types.h"

// Pattern of each comparator setting (0-23) and of each high-speed selection.
extern const uint8_t dtcPatternTable[24];
extern const uint8_t hstPatterns[4];

void initDTC();
void programDTCs(const RaxRegister* reg, int instance);
// Reader driver of ComparatorOutput.
int32_t readDTCcomparators(const RaxRegister* reg, int instance, int member);

void loadDTC(uint32_t setting, bool odd);
void outputHST();
int dtcRead(int selection);
