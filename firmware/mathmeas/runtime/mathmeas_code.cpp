/*
 * Holds the fallbacks for a body that overrides neither create nor the pass it is called for; both
 * simply assert.
 */
#include "mathmeas/runtime/mathmeas_code.h"

#include "mathmeas/runtime/mathmeas_assert.h"

MathMeasTokenCodeBody* MathMeasTokenCodeBody::create(uintptr_t)
{
    MATHMEAS_ASSERT("mathmeas/mathmeas_code", !"create of a body without parameters");
    return nullptr;
}

SnipletContext& MathMeasTokenCodeBody::scUniversal(SnipletContext& context)
{
    MATHMEAS_ASSERT("mathmeas/mathmeas_code", !"a pass the body does not announce");
    return context;
}
