// Enumerators the mask tests write and compare, shared by their helper headers.
#pragma once
#include <cstdint>

namespace masktest {

constexpr uint32_t kOn = 0x00268004u, kOff = 0x00264004u;

}  // namespace masktest
