#pragma once
#include <cstdint>

// Character position of the last math syntax error, as the compiler
// reported it; the error system's pseudo parameter reads it.
extern int32_t mathmeas_mathSyntaxErrorIndex;
