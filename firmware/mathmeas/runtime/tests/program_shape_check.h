// Tests: a compiled program carries the target, sources and modes the least
// compile gives the text it was made from.
#pragma once
#include <gtest/gtest.h>

#include "mathmeas/runtime/math_rtl_data.h"

inline ::testing::AssertionResult hasShapeOf(const MathMeas_RTL_Data* program, const char* text)
{
    if (program == nullptr)
        return ::testing::AssertionFailure() << "no program";
    auto* p = const_cast<MathMeas_RTL_Data*>(program);
    const MathMeasProgramShape shape = mathMeasShapeOfText(text);
    if (p->MathMeas_FetchTarget() != static_cast<WfmSlotIdType>(shape.target))
        return ::testing::AssertionFailure() << "target " << p->MathMeas_FetchTarget() << ", " << text << " gives "
                                             << shape.target;
    if (p->MathMeas_FetchNumberOfSources() != shape.sourceCount)
        return ::testing::AssertionFailure() << p->MathMeas_FetchNumberOfSources() << " sources, " << text
                                             << " gives " << shape.sourceCount;
    for (uint16_t k = 0; k < shape.sourceCount; ++k)
        if (p->MathMeas_FetchSources(k) != static_cast<WfmSlotIdType>(shape.sources[k]))
            return ::testing::AssertionFailure() << "source " << k << " is " << p->MathMeas_FetchSources(k);
    if (p->MathMeas_isImmediateMode() != shape.immediate)
        return ::testing::AssertionFailure() << "immediate mode differs from " << text;
    return ::testing::AssertionSuccess();
}
