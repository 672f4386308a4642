// The fetchers take programs as const; the record's accessors are non-const
// virtuals (a derived record may compute them), so the fetchers reach them here.
#pragma once
#include "mathmeas/runtime/math_rtl_data.h"

inline MathMeas_RTL_Data* rtl(const MathMeas_RTL_Data* program) { return const_cast<MathMeas_RTL_Data*>(program); }
