#include "mathmeas/runtime/math_rtl_data.h"

MathMeas_RTL_Data::MathMeas_RTL_Data(const char* source) : source_(source != nullptr ? source : "") {}

MathMeas_RTL_Data::~MathMeas_RTL_Data() = default;
