// Names of register values: a register's mnemonics text lists the names of the
// values 0, 1, 2 ... separated by commas ("OFF,AC,DC,CAL").
#pragma once
#include <cstdint>

#include "platform/hw/rax_types.h"

// Start of the name of value, running to the next comma; null when the list is
// empty, shorter, or the item is empty.
const char* raxMnemonicOfRegister(const RaxRegister* reg, int32_t value);
// Length of a mnemonic up to its comma or the end of the list.
int raxMnemonicLength(const char* mnemonic);
