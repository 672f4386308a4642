// The status a compile step is handed. Least form: the error flag only, which
// the keyword elements and the units strategies never set.
#pragma once
#include <cstdint>

class MathMeasStatus {
public:
    uint8_t ucError = 0;   // 1: an error is pending
};
