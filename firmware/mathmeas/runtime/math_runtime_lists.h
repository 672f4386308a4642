// The run time's own layout of code-block lists, shared by its files.
#pragma once
#include <vector>

#include "mathmeas/runtime/math_runtime.h"

struct MathMeasCodeBlockList {
    std::vector<MathMeasCodeBlockSet> sets;
};
struct MathMeasCodeBlockPool {
    int32_t out = 0;
};

// The calling task's code-block list (a task variable), null when it has none.
MathMeasCodeBlockList* mathTaskCodeBlocks();
void mathSetTaskCodeBlocks(MathMeasCodeBlockList* list);
