#include "mathmeas/compiler/mathmeas_libraries.h"

#include "mathmeas/runtime/bodies/mathmeas_math_bodies.h"
#include "shellSym.h"

void MathMeasCreateTheMathandMeasurementLibraries()
{
    // The template, measurement, averaging, integral, derivative, filter and
    // spectral factories take their places around this one as they come.
    MathMeasCreateMathTemplateCB();
}

SHELL_FUNC(MathMeasCreateTheMathandMeasurementLibraries);
