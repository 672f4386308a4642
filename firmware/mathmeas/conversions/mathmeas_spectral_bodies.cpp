/*
 * Takes a spectral function from its stacked operands to a finished destination record. Start-up
 * hands the scratch storage to math_prepForSpectralFunc, which sets pApp; each acquisition then
 * runs perAcquisitionRoutine on that same object. There the settings are refreshed first,
 * validated second, and only then does the analyzer transform a frame and a phase or magnitude
 * scaler write it out. Some status changes leave the destination untouched, while settings that
 * fail validation turn all its frames into nulls. The four prototypes created at the end start
 * without an application object.
 */
#include "mathmeas/conversions/mathmeas_spectral_bodies.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/conversions/mathmeas_spectral_assert.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "platform/numeric/fuzzy_compare.h"
#include "shellSym.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_record_types.h"

// Null until the matching MathMeasCreate function runs; each call of that function points the
// variable at a new body.
MathMeasTokenCodeBody* ptcbMathMeasSpectralPhase = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasSpectralMag = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasSpectralReal = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasSpectralImag = nullptr;

namespace {

// The float null: every reader of a float record classifies this NaN as null.
const float kNullFloat = std::bit_cast<float>(uint32_t{0xFFC00000u});

// Masks over getStatusChangeInfo. A changed source interval or position skips the acquisition
// unless a reset bit is also set: status 0x4 returns early, 0x2004 goes on.
constexpr uint32_t kSourceIntervalChanged = 0x1;
constexpr uint32_t kSourcePositionChanged = 0x4;
constexpr uint32_t kResetBits = 0x2000 | 0x100000;

// The adaptors are borrowed from the execution stack, not owned. The output length is a count
// carried as a double because it is popped with dPop.
struct Operands {
    GenericResourceAdaptor* source;
    GenericResourceAdaptor* destination;
    GenericResourceAdaptor* scratch;
    double sampleInterval;
    double outputLength;
};

// Pops in the reverse of the push order, so the sequence of these calls must mirror the compiled
// pushes. All five come off even where a pass ignores one, as startUp does with the output length;
// otherwise the stack would be left unbalanced.
Operands popOperands(SnipletContext& context)
{
    MathMeasStack* stack = context.pExecutionStack;
    Operands o{};
    o.outputLength = stack->dPop();
    o.sampleInterval = stack->dPop();
    o.scratch = stack->pgraPop();
    o.destination = stack->pgraPop();
    o.source = stack->pgraPop();
    return o;
}

// Folds a null adaptor into a null facade, so callers need one test for both cases.
WfmFacade* waveformOf(GenericResourceAdaptor* adaptor)
{
    return adaptor != nullptr ? adaptor->pwfWfmFacadeGet() : nullptr;
}

// Whether this acquisition can be transformed with what the cache holds.
bool acquisitionValid(SpectralApp* app, WfmFacade* source, WfmFacade* destination, double dt, double length)
{
    const SpectralDB& db = app->getParamDB();
    if (source->getAccumulatedWfmCnt(0) == 0)
        return false;
    // A gate may fill the FFT exactly: 1024 samples pass with a length of 1024, 1025 do not.
    if (db.getGateWidthInSamples() > db.getFftLength())
        return false;
    // The compiled interval must still match the source's. Comparing as floats keeps differences
    // that exist only in double precision from rejecting the record.
    if (fuzzyFloatCompare(static_cast<float>(dt), static_cast<float>(source->getImplicitDimensionScale(0, 0))) != 0)
        return false;
    if (fuzzyFloatCompare(static_cast<float>(length), static_cast<float>(destination->getRecordLength(0, 0))) != 0)
        return false;
    if (db.getGatePositionInSamples() < 0)
        return false;
    // The sum is formed in 64 bits so that a large position plus width cannot wrap past the test.
    // A gate ending at the record's end passes: 600 + 400 in a record of 1000.
    if (int64_t{db.getGatePositionInSamples()} + db.getGateWidthInSamples() > int64_t{source->getRecordLength(0, 0)})
        return false;
    // The work arrays were cut for one FFT length: another one waits for the
    // program to be prepared again.
    if (db.getFftLength() != app->getRealLength())
        return false;
    // No time base, no gate and no frequency axis.
    const double interval = db.getResolution();
    const double binWidth = db.getSampleRate() / db.getFftLength();
    // The conditions are written as negated "greater than" tests so that a NaN is rejected too,
    // since comparing it with zero is false. isfinite then removes infinity.
    if (!(interval > 0.0 && std::isfinite(interval)) || !(binWidth > 0.0 && std::isfinite(binWidth)) ||
        db.getGateWidthInSamples() < 0)
        return false;
    return true;
}

// Each frame is selected and overwritten, so no spectrum of an earlier acquisition stays visible
// after a rejected one.
void nullEveryFrame(GenericResourceAdaptor* destination, uint32_t frames)
{
    for (uint32_t k = 0; k < frames; ++k) {
        destination->setRecordAccessInfo(0, k);
        math_spectralNullWfmBuffer(destination, k);
    }
}

// Two kinds of early exit matter here. A missing waveform or a lone source change returns with the
// destination as it was; a missing application object or failed validation writes nulls. Frames
// are counted by the context, not by the source.
void perAcquisitionRoutine(SpectralApp* app, GenericResourceAdaptor* src, GenericResourceAdaptor* dst, double dt,
                           double length, SnipletContext& context, bool phase)
{
    const uint32_t frames = context.ulNumberOfFrames;
    WfmFacade* source = waveformOf(src);
    WfmFacade* destination = waveformOf(dst);
    if (source == nullptr || destination == nullptr)
        return;
    MathMeas_Environment* env = context.pCurrentEnvironment;
    SPECTRAL_ASSERT(env != nullptr);
    const uint32_t status = env->getStatusChangeInfo();
    if ((status & kResetBits) == 0 && (status & (kSourceIntervalChanged | kSourcePositionChanged)) != 0)
        return;
    // A work buffer refused at start-up leaves nothing to compute with.
    if (app == nullptr) {
        nullEveryFrame(dst, frames);
        return;
    }
    SpectralDB& db = app->getParamDB();
    // Must come before acquisitionValid, which reads gate, FFT length and resolution from this
    // cache.
    db.updateDB(src, dst, dt, length, env);
    if (!acquisitionValid(app, source, destination, dt, length)) {
        nullEveryFrame(dst, frames);
        return;
    }

    // The rebuild waits until validation has passed. A rejected acquisition returns above without
    // clearing the flag here, so the pending rebuild is not lost by this routine.
    if (db.getChangeFlag() == 1) {
        math_initSpectralApp(app);
        db.setChangeFlag(0);
    }
    if (source->getWaveformSetType() == WFMSET_TREVANISH)
        destination->setNumberOfAcquiredTrevanishs(frames, 0);
    if (phase)
        app->setPhaseWfm(dst);
    else
        app->setMagWfm(dst);
    app->setSourceWfm(src);

    // On a squared magnitude, a factor of 10 gives 20 log10 of the amplitude, while 5 gives 10
    // log10 of a quantity that is already a power. Only the exact unit "W" selects 5; "mW" keeps
    // 10. The phase path does not use the factor.
    float logFactor = 10.0f;
    if (!phase) {
        char units[MAX_UNITS_LENGTH + 1] = {};
        source->getExplicitDimensionUnits(units, 0, 0);
        if (std::strcmp(units, "W") == 0)
            logFactor = 5.0f;
    }
    FftZeroFillMixedRadix& analyzer = app->getSpectralAnalyzer();
    WindowSelector& selector = app->getWindowSelector();
    // Fetched after any rebuild by math_initSpectralApp and then shared by all frames, so one
    // frame must be scaled before the next is transformed.
    float* real = analyzer.getRealX();
    float* imag = analyzer.getImagX();
    for (uint32_t k = 0; k < frames; ++k) {
        dst->setRecordAccessInfo(0, k);
        src->setRecordAccessInfo(0, k);
        // The order is fixed: transform, then work out the output range, then scale, because both
        // scalers take their start index and length from that range.
        analyzer.execute(src, &selector, selector.getData(), selector.getLength());
        analyzer.computeOutputIndexAndLength();
        // The range follows the span and centre of this acquisition, the record
        // the compiled ones: a span widened since never writes past the record.
        const int32_t outputLength = static_cast<int32_t>(
            std::min<int64_t>(analyzer.getOutputLength(), destination->getRecordLength(0, 0)));
        if (phase) {
            const double percent = db.getWindowType() == SPECTRALmvlExponential ? 20.0 : 50.0;
            app->getPhaseScaler().execute(analyzer.getOutputIndex(), outputLength, db.getFftLength(),
                                          real, imag, dst, db.getInterpolationRatio(), percent,
                                          source->getTTOffset(0, 0));
        } else {
            // Magnitude, real and imaginary bodies all arrive here; they differ only in the
            // function type given at start-up.
            app->getMagnitudeScaler().execute(analyzer.getOutputIndex(), outputLength,
                                              db.getFftLength(), real, imag, dst, db.getInterpolationRatio(),
                                              analyzer.getMaximumFftLength(), logFactor);
        }
    }
    // Runs after the frame loop because the fill copies each record's first and last computed
    // samples. The flag is cleared only once all frames are done.
    if (db.getFirstAcq() == 1) {
        for (uint32_t k = 0; k < frames; ++k) {
            dst->setRecordAccessInfo(0, k);
            math_spectralFillPreAndPostCharge(dst, k);
        }
        db.setFirstAcq(0);
    }
}

}  // namespace

// ---- Bodies

SnipletContext& MathMeasSpectral::startUp(SnipletContext& context, int32_t funcType)
{
    // The buffer size covers the whole scratch curve, for example 16 + 1000 + 16 = 1032 floats.
    // Without a scratch waveform a null buffer and a size of 0 are passed on.
    const Operands o = popOperands(context);
    WfmFacade* scratch = waveformOf(o.scratch);
    float* buffer = nullptr;
    uint32_t floats = 0;
    if (scratch != nullptr) {
        buffer = static_cast<float*>(scratch->getBegOfCurveStorage(0, 0));
        floats = scratch->getNumPreChargePoints(0, 0) + scratch->getRecordLength(0, 0) +
                 scratch->getNumPostChargePoints(0, 0);
    }
    // A second start-up must not lose the first object.
    math_cleanupSpectral(&pApp);
    // pApp may still be null afterwards; perAcquisitionRoutine then answers with null records.
    math_prepForSpectralFunc(&pApp, context, funcType, buffer, floats, o.source, o.destination, o.sampleInterval);
    return context;
}

SnipletContext& MathMeasSpectral::perAcquisition(SnipletContext& context, bool phase)
{
    const Operands o = popOperands(context);
    if (phase)
        math_spectralPhase(pApp, o.source, o.destination, o.sampleInterval, o.outputLength, context);
    else
        math_spectralMag(pApp, o.source, o.destination, o.sampleInterval, o.outputLength, context);
    // Pushed on every path, including early returns and nulled output, so each acquisition
    // replaces five operands with one result.
    context.pExecutionStack->push(o.destination);
    return context;
}

SnipletContext& MathMeasSpectral::scTerminateOnExit(SnipletContext& context)
{
    math_cleanupSpectral(&pApp);
    return context;
}

// ---- Per acquisition

void math_spectralMag(SpectralApp* app, GenericResourceAdaptor* source, GenericResourceAdaptor* destination,
                      double sampleInterval, double outputLength, SnipletContext& context)
{
    perAcquisitionRoutine(app, source, destination, sampleInterval, outputLength, context, false);
}

void math_spectralPhase(SpectralApp* app, GenericResourceAdaptor* source, GenericResourceAdaptor* destination,
                        double sampleInterval, double outputLength, SnipletContext& context)
{
    perAcquisitionRoutine(app, source, destination, sampleInterval, outputLength, context, true);
}

void math_spectralNullWfmBuffer(GenericResourceAdaptor* adaptor, uint32_t frame)
{
    WfmFacade* w = waveformOf(adaptor);
    if (w == nullptr)
        return;
    auto* out = static_cast<float*>(w->getBegOfCurveStorage(frame, 0));
    if (out == nullptr)
        return;
    // The counts come from entry 0 and serve whichever frame is asked for, so all frames need the
    // same layout.
    const uint32_t n = w->getNumPreChargePoints(0, 0) + w->getRecordLength(0, 0) + w->getNumPostChargePoints(0, 0);
    for (uint32_t i = 0; i < n; ++i)
        out[i] = kNullFloat;
}

// The samples are read through the adaptor's cursor, while the frame number only chooses the
// storage written. The caller must therefore select the same frame with setRecordAccessInfo first,
// or the margins get another frame's values.
uint32_t math_spectralFillPreAndPostCharge(GenericResourceAdaptor* adaptor, uint32_t frame)
{
    WfmFacade* w = waveformOf(adaptor);
    auto* cursor = adaptor != nullptr ? static_cast<SamplePtr<double>*>(adaptor->pSamplePtrGet()) : nullptr;
    // An empty record has to leave here, because the last index below would become -1.
    if (w == nullptr || cursor == nullptr || w->getRecordLength(0, 0) == 0)
        return 0;
    auto* storage = static_cast<char*>(w->getBegOfCurveStorage(frame, 0));
    if (storage == nullptr)
        return 0;
    const auto first = static_cast<float>(cursor->getValueAt(0));
    const auto last = static_cast<float>(cursor->getValueAt(static_cast<int32_t>(w->getRecordLength(0, 0)) - 1));
    auto* pre = reinterpret_cast<float*>(storage);
    const uint32_t preCount = w->getNumPreChargePoints(0, 0);
    for (uint32_t i = 0; i < preCount; ++i)
        pre[i] = first;
    // The offset is in bytes, which is why storage is a char pointer. With 4 pre-charge and 1000
    // record floats stored back to back, it would be 4016.
    auto* post = reinterpret_cast<float*>(storage + w->getPostChargeStartOffsetInBytes(frame, 0));
    const uint32_t postCount = w->getNumPostChargePoints(0, 0);
    for (uint32_t i = 0; i < postCount; ++i)
        post[i] = last;
    return postCount;
}

// ---- Prototypes

MathMeasTokenCodeBody* MathMeasCreateSpectralPhaseCB()
{
    // The application object defaults to null; a body gets its own in startUp.
    return ptcbMathMeasSpectralPhase = new MathMeasSpectralPhase(MATHMEAS_SPECTRAL_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateSpectralMagCB()
{
    return ptcbMathMeasSpectralMag = new MathMeasSpectralMag(MATHMEAS_SPECTRAL_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateSpectralRealCB()
{
    return ptcbMathMeasSpectralReal = new MathMeasSpectralReal(MATHMEAS_SPECTRAL_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateSpectralImagCB()
{
    return ptcbMathMeasSpectralImag = new MathMeasSpectralImag(MATHMEAS_SPECTRAL_CAPABILITIES);
}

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
