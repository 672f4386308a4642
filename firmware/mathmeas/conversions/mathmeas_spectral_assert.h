// Internal faults of the spectral functions, reported under one module name.
// The checked lines are fixed: the service log readers know them by number.
#pragma once
#include "platform/log/sys_assert.h"

#define SPECTRAL_ASSERT_AT(expr, line)                                                     \
    ((expr) ? static_cast<void>(0)                                                         \
            : __assert("Assertion failed: " #expr ", file mathmeas/mathmeas_spectral, line " #line "\n"))
#define SPECTRAL_ASSERT(expr)                                                              \
    ((expr) ? static_cast<void>(0)                                                         \
            : __assert("Assertion failed: " #expr ", file mathmeas/mathmeas_spectral, line "  \
                       SYS_ASSERT_STR(__LINE__) "\n"))
