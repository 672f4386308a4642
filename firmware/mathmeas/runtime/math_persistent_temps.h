// The persistent temporaries of a program in an executor. The least form keeps
// their headers (null-terminated when fewer than ten) and counts start-up passes.
#pragma once
#include <cstdint>

class WfmFacade;

struct MathMeasPersistentTemps {
    int32_t initPasses = 0;
    WfmFacade* ppwfHeaders[10] = {};
};
