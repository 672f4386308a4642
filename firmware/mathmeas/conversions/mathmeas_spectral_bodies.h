// The code bodies of the spectral math functions (magnitude, phase, real and
// imaginary part). The start-up pass creates the body's spectral application
// object over the scratch waveform's storage; every acquisition refreshes its
// settings cache, checks the compiled assumptions and transforms each frame of
// the source into the destination, or fills the destination with nulls when
// the spectrum cannot be computed; the exit pass deletes the object.
#pragma once
#include <cstdint>

#include "mathmeas/conversions/spectral_app.h"
#include "mathmeas/runtime/mathmeas_code.h"

class GenericResourceAdaptor;

constexpr uint32_t MATHMEAS_SPECTRAL_CAPABILITIES =
    NONTHREADED_CODE | INITIALIZE_ON_STARTUP_CODE | TERMINATE_ON_EXIT_CODE;   // 0x1280

// Operands, pushed in this order: source, destination, scratch waveform,
// compiled sample interval, compiled output length.
class MathMeasSpectral : public MathMeasTokenCodeBody {
public:
    MathMeasSpectral(uint32_t capabilities, SpectralApp* app) : MathMeasTokenCodeBody(capabilities), pApp(app) {}
    MathMeasTokenCodeBody* clone() override = 0;
    size_t howbig() override = 0;
    SnipletContext& scTerminateOnExit(SnipletContext& context) override;

    SpectralApp* appGet() const { return pApp; }

protected:
    // Pops the operands and prepares the application object of funcType.
    SnipletContext& startUp(SnipletContext& context, int32_t funcType);
    // Pops the operands, runs one acquisition and pushes the destination.
    SnipletContext& perAcquisition(SnipletContext& context, bool phase);

    SpectralApp* pApp;   // owned; null until the start-up pass
};

#define MATHMEAS_SPECTRAL_BODY_CLASS(Name, FuncType, Phase)                                                   \
    class Name : public MathMeasSpectral {                                                                     \
    public:                                                                                                    \
        explicit Name(uint32_t capabilities, SpectralApp* app = nullptr) : MathMeasSpectral(capabilities, app) \
        {                                                                                                      \
        }                                                                                                      \
        MathMeasTokenCodeBody* clone() override { return new Name(ulCapabilityList, pApp); }                   \
        size_t howbig() override { return sizeof(Name); }                                                      \
        SnipletContext& scInitializeOnStartup(SnipletContext& context) override                                \
        {                                                                                                      \
            return startUp(context, FuncType);                                                                 \
        }                                                                                                      \
        SnipletContext& scNonThreaded(SnipletContext& context) override                                        \
        {                                                                                                      \
            return perAcquisition(context, Phase);                                                             \
        }                                                                                                      \
    }

MATHMEAS_SPECTRAL_BODY_CLASS(MathMeasSpectralMag, SPECTRAL_FUNC_MAG, false);
MATHMEAS_SPECTRAL_BODY_CLASS(MathMeasSpectralPhase, SPECTRAL_FUNC_PHASE, true);
MATHMEAS_SPECTRAL_BODY_CLASS(MathMeasSpectralReal, SPECTRAL_FUNC_REAL, false);
MATHMEAS_SPECTRAL_BODY_CLASS(MathMeasSpectralImag, SPECTRAL_FUNC_IMAG, false);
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

// One acquisition of a magnitude, real or imaginary function (math_spectralMag)
// or of a phase function (math_spectralPhase), over every frame of the context.
void math_spectralMag(SpectralApp* app, GenericResourceAdaptor* source, GenericResourceAdaptor* destination,
                      double sampleInterval, double outputLength, SnipletContext& context);
void math_spectralPhase(SpectralApp* app, GenericResourceAdaptor* source, GenericResourceAdaptor* destination,
                        double sampleInterval, double outputLength, SnipletContext& context);
// Frame k of the adaptor's waveform, pre-charge, record and post-charge, set to
// the float null.
void math_spectralNullWfmBuffer(GenericResourceAdaptor* adaptor, uint32_t frame);
// Frame k's pre- and post-charge points set to the record's first and last
// sample; returns the number of post-charge points.
uint32_t math_spectralFillPreAndPostCharge(GenericResourceAdaptor* adaptor, uint32_t frame);
