// Float comparisons that treat values a few units in the last place apart as equal.
#pragma once

// 0 when the raw patterns (as signed integers, a minus b) differ by -4 to +3;
// otherwise -1 when a < b and 1 when a >= b or the pair is unordered (a NaN).
int fuzzyFloatCompare(float a, float b);
int fuzzyDoubleCompare(double a, double b);
