// Register values by name: the inverse of raxMnemonicOfRegister, and the pair in
// which callers hand over or receive a value either by its name or as a number.
#pragma once
#include <cstdint>

#include "platform/hw/rax_types.h"

// A value given by name when name is not null, else by number.
struct RaxNamedValue {
    const char* name;
    int32_t value;
};

// The number of the register's value name equal to symbol, or -1 (also for a
// register without value names; an empty symbol names no value).
int32_t regSettingForSymbol(const RaxRegister* reg, const char* symbol);
