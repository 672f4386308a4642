// The calibration-constant integrity tests of the diagnostics function table:
// each puts a blank into its result first, answers 'P' or 'F' with its fail
// text in the result, and prints its progress when the argument block's fourth
// byte is set.
#pragma once
#include <cstdint>

#include "diagnostics/diag_func_table.h"

// Entry 79: the service bank is a valid saved calibration and its CVR, HF and
// trigger statuses say passed.
int32_t testFactCalcons(TestParams_s* params, char* result);
// Entry 80: the compensation banks 9-16 are valid and saved under the present
// service calibration.
int32_t testSpcCalcons(TestParams_s* params, char* result);
// Entry 81: the second factory bank is an option this instrument does not have; the
// test says so on the console and passes without looking at any bank.
int32_t testFactCalconsBk2(TestParams_s* params, char* result);
