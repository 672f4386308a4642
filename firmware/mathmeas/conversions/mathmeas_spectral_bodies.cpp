#include "mathmeas/conversions/mathmeas_spectral_bodies.h"

#include "shellSym.h"

MathMeasTokenCodeBody* ptcbMathMeasSpectralPhase = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasSpectralMag = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasSpectralReal = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasSpectralImag = nullptr;

MathMeasTokenCodeBody* MathMeasCreateSpectralPhaseCB() { return ptcbMathMeasSpectralPhase = new MathMeasSpectralPhase(MATHMEAS_SPECTRAL_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateSpectralMagCB() { return ptcbMathMeasSpectralMag = new MathMeasSpectralMag(MATHMEAS_SPECTRAL_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateSpectralRealCB() { return ptcbMathMeasSpectralReal = new MathMeasSpectralReal(MATHMEAS_SPECTRAL_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateSpectralImagCB() { return ptcbMathMeasSpectralImag = new MathMeasSpectralImag(MATHMEAS_SPECTRAL_CAPABILITIES); }

MathMeasTokenCodeBody* MathMeasCreateSpectralCB()
{
    MathMeasCreateSpectralPhaseCB();
    MathMeasCreateSpectralMagCB();
    MathMeasCreateSpectralRealCB();
    return MathMeasCreateSpectralImagCB();
}

SHELL_VAR(ptcbMathMeasSpectralPhase);
SHELL_VAR(ptcbMathMeasSpectralMag);
SHELL_VAR(ptcbMathMeasSpectralReal);
SHELL_VAR(ptcbMathMeasSpectralImag);
