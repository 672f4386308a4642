#include "mathmeas/compiler/mathmeas_libraries.h"

#include "mathmeas/runtime/bodies/mathmeas_math_bodies.h"
#include "mathmeas/runtime/bodies/mathmeas_template_bodies.h"
#include "shellSym.h"

void MathMeasCreateTheMathandMeasurementLibraries()
{
    // The measurement, averaging, integral, derivative, filter and spectral
    // factories take their places after these as they come.
    MathMeasCreateTemplateCB();
    MathMeasCreateMathTemplateCB();
}

SHELL_FUNC(MathMeasCreateTheMathandMeasurementLibraries);
