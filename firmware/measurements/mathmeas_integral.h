// What the integrals of a record integrate: its value or its square.
#pragma once
#include <cstdint>

enum IntegrandCode : int32_t {
    INTEGRAND_VALUE = 0,
    INTEGRAND_SQUARE = 1,
};
