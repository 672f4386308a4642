// Combine rules of command packages: what happens when a second package defines
// a header that is already in the keyword tree.
#pragma once
#include <cstdint>

enum CRRSrun : int32_t {
    FIXED_CRR_SRUN = 0,        // may not be combined
    INHERIT_CRR_SRUN = 1,      // takes the rule of the package it meets
    OVERRIDE_CRR_SRUN = 2,     // the newest package answers
    SUPPLEMENT_CRR_SRUN = 3,   // every package's command action runs
    MULTIPLEX_CRR_SRUN = 4,    // the active instrument package answers
};
