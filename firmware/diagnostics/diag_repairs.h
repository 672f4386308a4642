// Repair functions the diagnostics call after a test or calibration disturbed a
// subsystem's state: each subsystem registers its own at install.
#pragma once
#include <cstdint>

using DiagnosticRepairFn = void (*)();

// Registers fn once (a second registration of the same function is ignored).
void registerDiagnosticRepair(DiagnosticRepairFn fn, const char* name);
// Runs every registered repair in registration order; returns how many ran.
int32_t runDiagnosticRepairs();
// Whether fn is registered (tests, the shell).
bool isDiagnosticRepair(DiagnosticRepairFn fn);
