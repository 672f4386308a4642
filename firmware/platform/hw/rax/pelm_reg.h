// Register access by name for the remote command set's hardware read and write
// commands. The name is remote input: anything that does not name registers of the
// tables exactly is refused.
#pragma once
#include <cstdint>

#include "platform/hw/rax_symbol.h"

enum PelmRegStatus { PELM_REG_OK = 0, PELM_REG_BAD_NAME = 1, PELM_REG_BAD_SYMBOL = 2 };

// Reads one member of one instance; the name must give the instance and member
// wherever there are several. The result is the value's name with its length in
// value, or a null name and the value.
int pelmReadReg(const char* text, RaxNamedValue* result);
// Writes the setting (a value name of the register, or the number when the name is
// null) to every matching instance and member; with several, through one deferred
// list. Nothing is written when the name or the symbol is refused.
int pelmWriteReg(const char* text, RaxNamedValue setting);
