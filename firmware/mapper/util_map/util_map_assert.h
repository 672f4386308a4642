// "Assertion failed: 0" with a place chosen at run time (a field's own line).
#pragma once
#include <cstdio>

#include "platform/sys_assert.h"

[[noreturn]] inline void assertFailedAt(const char* place)
{
    static char text[160];   // the task stops here: one message at a time
    std::snprintf(text, sizeof text, "Assertion failed: 0, file %s\n", place);
    __assert(text);
}
