// The run time's own layout of code-block lists, shared by its files.
#pragma once
#include "mathmeas/runtime/math_runtime.h"
#include "mathmeas/runtime/mathmeas_rtl_code.h"

// One block per code block of the program, in block order.
struct MathMeasCodeBlockList {
    MathMeasCodeBlockSet* first = nullptr;
    int32_t count = 0;
};
struct MathMeasCodeBlockPool {
    int32_t out = 0;
};

// The calling task's code-block list (a task variable), null when it has none.
MathMeasCodeBlockList* mathTaskCodeBlocks();
void mathSetTaskCodeBlocks(MathMeasCodeBlockList* list);
