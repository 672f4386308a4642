// Internal faults of the math run time, named by the module that found them.
#pragma once
#include "platform/log/sys_assert.h"

#define MATHMEAS_ASSERT(module, expr)                                                     \
    ((expr) ? static_cast<void>(0)                                                        \
            : __assert("Assertion failed: " #expr ", file " module ", line "            \
                       SYS_ASSERT_STR(__LINE__) "\n"))
