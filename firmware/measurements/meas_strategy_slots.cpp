// What the measurement algorithms give the conversion strategies: the
// rounding of a double and the integration slots, which stop with an
// assertion until the integrals are measured.
#include <cmath>

#include "mathmeas/conversions/mathmeas_conversions.h"
#include "platform/sys_assert.h"

#define SLOTS_ASSERT(expr)                                                                      \
    ((expr) ? static_cast<void>(0)                                                              \
            : __assert("Assertion failed: " #expr ", file measurements/meas_strategy_slots, line " \
                       SYS_ASSERT_STR(__LINE__) "\n"))

double FancyPoints::frint(double x)
{
    // Through memory, so that no constant argument is rounded at compile time.
    volatile double v = x;
    return std::nearbyint(v);
}

void Conversions_Strategy::adjustEndpts(IntegrandCode, double, double, int32_t&, int32_t&, double&, double&, int32_t&)
{
    SLOTS_ASSERT(0);
}

void Conversions_Strategy::integrateX(int32_t, int32_t, int32_t, double&, int32_t&) { SLOTS_ASSERT(0); }

void Conversions_Strategy::integrateXSq(int32_t, int32_t, int32_t, double&, double&, int32_t&) { SLOTS_ASSERT(0); }

double Conversions_Strategy::sliver(int32_t, double, int32_t, IntegrandCode)
{
    SLOTS_ASSERT(0);
    return 0.0;
}
