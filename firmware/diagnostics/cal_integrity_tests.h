// The calibration-constant integrity tests of the diagnostics function table.
#pragma once
#include <cstdint>

#include "diagnostics/diag_func_table.h"

// Entry 81: the second factory bank is an option this instrument does not have; the
// test says so on the console and passes without looking at any bank.
int32_t testFactCalconsBk2(TestParams_s* params, char* result);
