/*
 * Adds one to an exported counter when propagate is exactly 1, atomically so that concurrent calls
 * lose no count.
 */
#include "mathmeas/compiler/math_record_length.h"

#include <atomic>

#include "shellSym.h"

int32_t mathRecordLengthPropagations = 0;

void recordLengthChangePropogationInMath(void*, const void*, int32_t propagate, const void*)
{
    if (propagate == 1)
        std::atomic_ref<int32_t>(mathRecordLengthPropagations).fetch_add(1);
}

SHELL_VAR(mathRecordLengthPropagations);
