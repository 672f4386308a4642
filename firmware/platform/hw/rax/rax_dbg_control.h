// Tracing and break points set by register name from the shell.
#pragma once

#include "platform/hw/rax_names.h"
#include "platform/hw/rax_types.h"

// Sets the write and read modes (0 none, 1 log, 2 break on access, 3 also on the
// commit) of every matching register. A leading "+" also sets them on the fields of
// other registers that share the bits; then a leading "." selects hidden registers.
// The empty name with both modes 0 returns every access to the normal kinds.
void raxDbgControl(const char* text, int writeMode, int readMode);
// The cursor's member shares its bits with members of other registers of the device
// (overlays, diagnostic words): gives each of those the modes too.
void raxControlOverlappingRegs(const RCS* ctl, int writeMode, int readMode);
void raxOverlapControl(const RaxRegister* reg, int instance, int member, int writeMode,
                       int readMode);
