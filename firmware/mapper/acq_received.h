// What the acquisition block last received of an item, and how many passes brought it.
#pragma once
#include <cstdint>

template <typename T>
struct AcqReceived {
    T value;
    uint32_t deliveries;
};
