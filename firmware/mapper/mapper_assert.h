// Assertions of the mapper whose texts other tools and logs know by heart: each
// carries its one prebuilt message, place included.
#pragma once
#include "platform/sys_assert.h"

#define MAPPER_ASSERT(expr, place)                                                        \
    ((expr) ? static_cast<void>(0)                                                        \
            : __assert("Assertion failed: " #expr ", file " place "\n"))

// The same with the expression's text given, where the code names it differently.
#define MAPPER_ASSERT_AS(expr, text, place)                                               \
    ((expr) ? static_cast<void>(0) : __assert("Assertion failed: " text ", file " place "\n"))
