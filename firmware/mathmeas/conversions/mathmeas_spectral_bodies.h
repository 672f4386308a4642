// The spectral function bodies as the libraries name them. Only their
// prototypes and capability lists are here; their passes keep the interface's
// defaults until the spectral application fills them.
#pragma once
#include <cstdint>

#include "mathmeas/runtime/mathmeas_code.h"

constexpr uint32_t MATHMEAS_SPECTRAL_CAPABILITIES =
    NONTHREADED_CODE | INITIALIZE_ON_STARTUP_CODE | TERMINATE_ON_EXIT_CODE;   // 0x1280

#define MATHMEAS_SPECTRAL_BODY_CLASS(Name)                                                         \
    class Name : public MathMeasTokenCodeBody {                                                    \
    public:                                                                                        \
        explicit Name(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}              \
        MathMeasTokenCodeBody* clone() override { return new Name(ulCapabilityList); }            \
        size_t howbig() override { return sizeof(Name); }                                          \
    }

MATHMEAS_SPECTRAL_BODY_CLASS(MathMeasSpectralPhase);
MATHMEAS_SPECTRAL_BODY_CLASS(MathMeasSpectralMag);
MATHMEAS_SPECTRAL_BODY_CLASS(MathMeasSpectralReal);
MATHMEAS_SPECTRAL_BODY_CLASS(MathMeasSpectralImag);
#undef MATHMEAS_SPECTRAL_BODY_CLASS

extern MathMeasTokenCodeBody* ptcbMathMeasSpectralPhase;
extern MathMeasTokenCodeBody* ptcbMathMeasSpectralMag;
extern MathMeasTokenCodeBody* ptcbMathMeasSpectralReal;
extern MathMeasTokenCodeBody* ptcbMathMeasSpectralImag;

MathMeasTokenCodeBody* MathMeasCreateSpectralPhaseCB();
MathMeasTokenCodeBody* MathMeasCreateSpectralMagCB();
MathMeasTokenCodeBody* MathMeasCreateSpectralRealCB();
MathMeasTokenCodeBody* MathMeasCreateSpectralImagCB();
// Phase, magnitude, real, imaginary; returns the last.
MathMeasTokenCodeBody* MathMeasCreateSpectralCB();
