// A math's reference point and trigger position by its base type.
#include <gtest/gtest.h>

#include "mathmeas/compiler/math_href.h"

// Runs four maths through one set of tables. A time math hands the given 40.0 and 1e-6 back
// unchanged; a spectral math gets reference 0 and the center less half the span, so math 1 gives
// 5e6 - 4e6 / 2 = 3e6.
TEST(MathHref, TimeKeepsTheAcquisitionsAndSpectralStartsAtTheSpansLowEdge)
{
    const uint32_t baseTypes[4] = {0x00AF0004 /*BASEtime*/, 0x00AF4004 /*BASEspectralMag*/,
                                   0x00AF8004 /*BASEspectralPhase*/, 0x00AF0004};
    const double centers[4] = {1e6, 5e6, 2e6, 0};
    const double spans[4] = {1e6, 4e6, 1e6, 0};
    struct Case {
        int32_t math;
        double reference, trigger;
    } cases[] = {{0, 40.0, 1e-6}, {1, 0.0, 3e6}, {2, 0.0, 1.5e6}, {3, 40.0, 1e-6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.math);
        // No case expects -1, so an output left unwritten fails its comparison.
        double reference = -1, trigger = -1;
        computeMath_Href_trigPos(c.math, 40.0, 1e-6, &reference, &trigger, baseTypes, centers, spans);
        EXPECT_DOUBLE_EQ(reference, c.reference);
        EXPECT_DOUBLE_EQ(trigger, c.trigger);
    }
}
