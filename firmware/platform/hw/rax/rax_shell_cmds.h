// Kernel-shell commands that read, list and write registers by name
// ("device[instance]/register[member]", omitted parts meaning all). A leading "."
// selects the hidden registers only; without it they are left out.
#pragma once
#include <cstdint>

#include "platform/hw/rax_symbol.h"
#include "platform/hw/rax_types.h"

// Prints every matching register with its value and whether its commit is pending;
// with useDriver the register's driver is read instead of the layer.
void raxDbgRead(const char* text, int useDriver);
// Prints the value names (or the range of numbers) each matching register takes.
void raxDbgSettings(const char* text);
// Writes the value to every match, by name through each register's value names or
// as a number. With a list the commits are deferred to it; the caller consumes it.
void raxDbgWrite(const char* text, RaxNamedValue value, RaxDeferredList* list);
