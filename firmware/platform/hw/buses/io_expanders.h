// The I/O expanders on the IIC bus at 0x38 + register address (0x3A and 0x3B).
#pragma once
#include "platform/hw/rax_types.h"

// initialize: every port line high before the initial values are merged in.
void raxSetIICShadows();
// Writes the register's port byte; the diagnostic scratch register is never sent.
void updatePCF8754A(const RaxRegister* reg, int instance);
// The port byte as the expander reads it, or -1.
int readFromPCF8754A(const RaxRegister* reg);
