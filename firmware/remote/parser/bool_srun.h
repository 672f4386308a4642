// The parser framework's boolean.
#pragma once
#include <cstdint>

enum BoolSrun : int32_t { FalseSrun = 0, TrueSrun = 1 };
