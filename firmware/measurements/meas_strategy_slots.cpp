// What the measurement algorithms give the conversion strategies: the
// rounding of a double (the integration slots are in mathmeas_integral).
#include <cmath>

#include "mathmeas/conversions/mathmeas_conversions.h"

double FancyPoints::frint(double x)
{
    // Through memory, so that no constant argument is rounded at compile time.
    volatile double v = x;
    return std::nearbyint(v);
}
