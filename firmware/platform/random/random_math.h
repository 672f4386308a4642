// Double-precision maths for the random library. Its routines keep float state
// but work some steps out in double; taking and returning double here keeps
// those steps in double, never in the float overloads.
#pragma once
#include <cmath>

namespace randomlib {

inline double dlog(double x) { return std::log(x); }
inline double dexp(double x) { return std::exp(x); }
inline double dsqrt(double x) { return std::sqrt(x); }
inline double dpow(double x, double y) { return std::pow(x, y); }
inline double dfabs(double x) { return std::fabs(x); }

}  // namespace randomlib
