/*
 * Keeps a cache of spectral settings, turns the gate from seconds into samples, and hands the
 * results to the FFT analyzer, the scalers and the window. math_prepForSpectralFunc cuts a
 * caller's scratch buffer into work arrays and builds the SpectralApp over them.
 * SpectralDB::updateDB then compares the cache with the environment and raises a change flag, and
 * math_initSpectralApp copies the cache into the working objects, so it has to follow updateDB to
 * see new values. The app borrows the scratch and the resource adaptors, and math_cleanupSpectral
 * deletes only the app.
 */
#include "mathmeas/conversions/spectral_app.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/conversions/mathmeas_spectral_assert.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "platform/log/sys_log.h"
#include "platform/numeric/fuzzy_compare.h"

namespace {

// Size of the header word in front of each heap SpectralDB. operator new and operator delete must
// use the same value, or the wrong address is given back to the partition.
constexpr size_t kSpectralDbAhead = sizeof(PART_ID);

// Exact, except that two NaNs are the same setting (a source offset not yet
// known is a NaN and must not count as a change on every acquisition).
bool sameSetting(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Stores value and raises changed only when it differs from the cache. The flag is never lowered
// here, so one call after another can share it and a single difference among them is enough.
template <typename T>
void refreshSetting(T& cached, T value, unsigned char& changed)
{
    // Floating-point settings need the NaN-aware comparison; with a plain == a NaN would differ
    // from itself and raise the flag on every call.
    if constexpr (std::is_floating_point_v<T>) {
        if (sameSetting(cached, value))
            return;
    } else if (cached == value) {
        return;
    }
    cached = value;
    changed = 1;
}

// trunc(x), or a negative position no record has when x is no number or
// beyond 32 bits.
int32_t spectralTruncToSamples(double x)
{
    // The test is negated so that a NaN, which fails both comparisons, also takes this branch.
    // Converting such a value to int32_t would be undefined behaviour.
    if (!(x > double(INT32_MIN) && x < double(INT32_MAX)))
        return INT32_MIN;
    // Rounds toward zero: 7.9 gives 7 and -7.9 gives -7. Callers add 0.5 first, which makes it
    // round to nearest for positive values.
    return static_cast<int32_t>(std::trunc(x));
}

}  // namespace

// ---- SpectralDB

void* SpectralDB::operator new(size_t size, PART_ID partition)
{
    // A pointer-sized word ahead keeps the object on the partition's alignment.
    static_assert(kSpectralDbAhead % 8 == 0);
    // One block holds the header word and the object behind it. The partition is stored as it was
    // passed, null included, and operator delete maps null to the system partition in the same
    // way.
    auto* block = static_cast<char*>(
        memPartAlloc(partition != nullptr ? partition : memSysPartId, static_cast<unsigned>(size + kSpectralDbAhead)));
    SPECTRAL_ASSERT(block != nullptr);
    *reinterpret_cast<PART_ID*>(block) = partition;
    return block + kSpectralDbAhead;
}

void SpectralDB::operator delete(void* object)
{
    // A null object has no header word ahead of it to read, so it is turned away first.
    if (object == nullptr)
        return;
    char* block = static_cast<char*>(object) - kSpectralDbAhead;
    // The partition has to be read before the block is freed, because it is stored inside that
    // block.
    const PART_ID partition = *reinterpret_cast<PART_ID*>(block);
    memPartFree(partition != nullptr ? partition : memSysPartId, block);
}

void SpectralDB::initializeDB()
{
    mCenterFreq = 0;
    mDuration = 0;
    mFreqSpan = 0;
    mGatePosition = 0;
    mGatePositionInSamples = 0;
    mGateWidth = 0;
    mGateWidthInSamples = 0;
    mMagType = 0;
    mNumberOfDisplayColumns = 0;
    mPhaseSuppress = 0;
    mPhaseType = 0;
    mPhaseUnwrap = 0;
    mRefLevel = 0;
    mRefLevelOffset = 0;
    mResBW = 0;
    mResolution = 0;
    mSrcXOffset = 0;
    mWindowType = 0;
    mFftLength = 0;
    mInterpolationRatio = 0;
    mSampleRate = 0;
    mOutputLength = 0;
    mFirstAcq = 0;
    mChangeFlag = 0;
    mFirstAcq = 1;
    // Starting with the flag raised makes the first updateDB compute the gate in samples even if
    // every setting happens to equal its cleared value.
    mChangeFlag = 1;
}

void SpectralDB::updateDB(GenericResourceAdaptor*, GenericResourceAdaptor*, double dt, double length,
                          MathMeas_Environment* env)
{
    // A reference to the member, so each refreshSetting call below writes the flag directly. A
    // flag still raised from an earlier pass stays raised, and the gate is then recomputed again.
    unsigned char& changed = mChangeFlag;
    refreshSetting(mCenterFreq, env->getSpecCenterFreq(), changed);
    refreshSetting(mRefLevelOffset, env->getSpecRefLevelOffset(), changed);
    refreshSetting(mFreqSpan, env->getSpecFreqSpan(), changed);
    refreshSetting(mGatePosition, env->getSpecGatePosition(), changed);
    refreshSetting(mMagType, env->getSpecMagType(), changed);

    refreshSetting(mPhaseSuppress, env->getSpecPhaseSuppress(), changed);
    refreshSetting(mPhaseType, env->getSpecPhaseType(), changed);
    refreshSetting(mPhaseUnwrap, env->getSpecPhaseUnwrap(), changed);
    refreshSetting(mRefLevel, env->getSpecRefLevel(), changed);
    refreshSetting(mResBW, env->getSpecResBW(), changed);
    refreshSetting(mWindowType, env->getSpecWindowType(), changed);
    refreshSetting(mFftLength, env->getSpecFftLength(), changed);
    refreshSetting(mInterpolationRatio, env->getSpecInterpolationRatio(), changed);

    // Handled apart from the other settings because the sample rate is derived from it: a dt of
    // 1e-9 s gives 1e9 samples per second, and the two must change together.
    if (!sameSetting(mResolution, dt)) {
        mResolution = dt;
        mSampleRate = 1.0 / dt;
        changed = 1;
    }
    refreshSetting(mGateWidth, env->getSpecGateWidth(), changed);
    refreshSetting(mSrcXOffset, env->getPersistentContext()->horzOffset, changed);

    if (fuzzyDoubleCompare(length, static_cast<double>(mOutputLength)) != 0) {
        // A length that is not positive, does not fit 32 bits or is NaN is stored as 0, since
        // converting it to uint32_t would be undefined. A fraction is cut off.
        mOutputLength = length > 0.0 && length < 4294967295.0 ? static_cast<uint32_t>(length) : 0;
        changed = 1;
    }
    mNumberOfDisplayColumns = 500.0;

    // Width 1e-6 s at 1e-9 s per sample gives 1000 samples. With the centre 5000 samples after the
    // source offset, the start is trunc(5000 + 0.5 - 500) = 4500. This runs after all the
    // refreshes because it mixes the width, position, offset and resolution.
    if (changed == 1) {
        // The gate position is the gate's centre; it starts half a width before.
        mGateWidthInSamples = spectralTruncToSamples(mGateWidth / mResolution + 0.5);
        // An unusable width makes the start unusable too, rather than a number computed from
        // INT32_MIN. A NaN source offset ends in the same marker through spectralTruncToSamples.
        mGatePositionInSamples =
            mGateWidthInSamples == INT32_MIN
                ? INT32_MIN
                : spectralTruncToSamples((mGatePosition - mSrcXOffset) / mResolution + 0.5 -
                                 static_cast<double>((int64_t{mGateWidthInSamples} + 1) / 2));
    }
}

// ---- SpectralApp

SpectralApp::SpectralApp(int32_t type, int32_t realLength, int32_t windowLength, float* real, float* imag,
                         float* windowData, float* basisReal, float* basisImag, GenericResourceAdaptor* source,
                         GenericResourceAdaptor* mag, GenericResourceAdaptor* phase)
    : analyzer("SpectralAnalyzer", nullptr, nullptr, nullptr, nullptr, 0, SPECTRAL_MAX_FFT_LENGTH, nullptr, 0)
{
    // The analyzer was constructed with null buffers and length 0; this call gives it the real
    // ones, so nothing may run on it before.
    initializeModelObjects(type, realLength, windowLength, real, imag, windowData, basisReal, basisImag, source, mag,
                           phase);
}

SpectralApp::~SpectralApp() = default;

void SpectralApp::initializeModelObjects(int32_t type, int32_t realLength, int32_t windowLength, float* real,
                                         float* imag, float* windowData, float* basisReal, float* basisImag,
                                         GenericResourceAdaptor* source, GenericResourceAdaptor* mag,
                                         GenericResourceAdaptor* phase)
{
    version.store("1.0");
    windowSelector.initialize(SPECTRALgaussian, windowData, windowLength);
    funcType = type;
    sourceWfm = source;
    magWfm = mag;
    phaseWfm = phase;
    analyzer.initialize("SpectralAnalyzer", real, imag, basisReal, basisImag, realLength, SPECTRAL_MAX_FFT_LENGTH);
    paramDB.initializeDB();
}

// ---- Preparation, settings pass, clean-up

void math_prepForSpectralFunc(SpectralApp** place, SnipletContext& context, int32_t funcType, float* scratch,
                              uint32_t scratchFloats, GenericResourceAdaptor* source,
                              GenericResourceAdaptor* destination, double sampleInterval)
{
    MathMeas_Environment* env = context.pCurrentEnvironment;
    SPECTRAL_ASSERT(env != nullptr && place != nullptr);
    // Rounds the gate to whole samples: 2e-7 s at 1e-9 s gives 200. A negative, huge or NaN
    // quotient becomes length 0 on the next line.
    const double window = env->getSpecGateWidth() / sampleInterval + 0.5;
    const int32_t windowLength = window >= 0.0 && window < double(INT32_MAX) ? static_cast<int32_t>(window) : 0;
    const int32_t k = env->getSpecFftLength();

    GenericResourceAdaptor* mag = nullptr;
    GenericResourceAdaptor* phase = nullptr;
    // Picks which scaler's output the destination receives and asks for autoscale where the result
    // is not in dB or in wrapped degrees. Autoscale is only ever switched on here, and it stays on
    // in the environment even if the length check below refuses the function.
    switch (funcType) {
    case SPECTRAL_FUNC_MAG:
        mag = destination;
        if (env->getSpecMagType() != SPECTRALdb)
            env->setSpecAutoscale(1);
        break;
    case SPECTRAL_FUNC_REAL:
    case SPECTRAL_FUNC_IMAG:
        mag = destination;
        env->setSpecAutoscale(1);
        break;
    case SPECTRAL_FUNC_PHASE:
        phase = destination;
        if (env->getSpecPhaseUnwrap() == spectralstate::ON || env->getSpecPhaseType() == SPECTRALradian ||
            env->getSpecPhaseType() == SPECTRALgroupDelay)
            env->setSpecAutoscale(1);
        break;
    default: SPECTRAL_ASSERT_AT(funcType >= SPECTRAL_FUNC_MAG && funcType <= SPECTRAL_FUNC_IMAG, 345); return;
    }

    // The five arrays must fit the scratch the compiler sized for this length.
    if (k <= 0 || k > SPECTRAL_MAX_FFT_LENGTH || scratch == nullptr ||
        uint64_t{scratchFloats} < uint64_t{SPECTRAL_WORK_ARRAYS} * static_cast<uint64_t>(k)) {
        SYS_logMsg("math_prepForSpectralFunc: FFT length %d does not fit a work buffer of %u floats\n", k,
                   scratchFloats);
        return;
    }
    // The arrays lie end to end, K floats each: for K = 1000 they start at 0, 1000, 2000, 3000 and
    // 4000. The app keeps these pointers without owning them, so the scratch must outlive it.
    float* real = scratch;
    float* imag = real + k;
    float* windowData = imag + k;
    float* basisReal = windowData + k;
    float* basisImag = basisReal + k;
    auto* app = new SpectralApp(funcType, k, windowLength, real, imag, windowData, basisReal, basisImag, source, mag,
                                phase);
    *place = app;

    // Real and imaginary results go through the magnitude scaler, so only the phase function
    // switches the phase scaler on.
    switch (funcType) {
    case SPECTRAL_FUNC_MAG:
    case SPECTRAL_FUNC_REAL:
    case SPECTRAL_FUNC_IMAG:
        app->getMagnitudeScaler().setMagState(spectralstate::ON);
        app->getPhaseScaler().setPhaseState(spectralstate::OFF);
        break;
    case SPECTRAL_FUNC_PHASE:
        app->getMagnitudeScaler().setMagState(spectralstate::OFF);
        app->getPhaseScaler().setPhaseState(spectralstate::ON);
        break;
    default: SPECTRAL_ASSERT_AT(funcType >= SPECTRAL_FUNC_MAG && funcType <= SPECTRAL_FUNC_IMAG, 389); break;
    }
    // The first settings pass then computes the window.
    app->getWindowSelector().setType(0);
}

// Copies values without recomputing the gate, so the cache must already be up to date. It does not
// look at the change flag or clear it; deciding when to call it is left to the caller.
void math_initSpectralApp(SpectralApp* app)
{
    SpectralDB& db = app->getParamDB();
    FftZeroFillMixedRadix& a = app->getSpectralAnalyzer();
    a.setSampleRate(db.getSampleRate());
    a.setGateWidth(db.getGateWidth());
    a.setGateWidthInSamples(db.getGateWidthInSamples());
    a.setSrcXOffset(db.getSrcXOffset());
    a.setGatePosition(db.getGatePosition());
    a.setGatePositionInSamples(db.getGatePositionInSamples());
    a.setCenterFreq(db.getCenterFreq());
    a.setFreqSpan(db.getFreqSpan());
    a.setResolutionBandwidth(db.getResBW());
    a.setFftLength(db.getFftLength());
    a.setInterpolationRatio(db.getInterpolationRatio());
    a.setNumberOfDisplayColumns(db.getNumberOfDisplayColumns());
    a.setOutputLength(static_cast<int32_t>(db.getOutputLength()));

    SpectralMagnitudeScaler& mag = app->getMagnitudeScaler();
    // Scale, offset and units go back to neutral first, so nothing from an earlier pass or another
    // magnitude type survives. The phase scaler is reset likewise below.
    mag.setMagScale(1.0);
    mag.setMagOffset(0.0);
    mag.setValueUnits("");
    switch (app->getFuncType()) {
    case SPECTRAL_FUNC_MAG:
        if (db.getMagType() == SPECTRALlinear)
            mag.setValueUnits("LINEAR");
        else if (db.getMagType() == SPECTRALdb || db.getMagType() == SPECTRALdbm)
            mag.setValueUnits("DB");
        else
            SPECTRAL_ASSERT_AT(db.getMagType() == SPECTRALlinear || db.getMagType() == SPECTRALdb, 463);
        break;
    case SPECTRAL_FUNC_PHASE: break;
    case SPECTRAL_FUNC_REAL: mag.setValueUnits("REAL"); break;
    case SPECTRAL_FUNC_IMAG: mag.setValueUnits("IMAG"); break;
    default: SPECTRAL_ASSERT_AT(app->getFuncType() >= SPECTRAL_FUNC_MAG && app->getFuncType() <= SPECTRAL_FUNC_IMAG, 477); break;
    }
    mag.setRefLevelOffset(db.getRefLevelOffset());

    SpectralPhaseScaler& phase = app->getPhaseScaler();
    phase.setValueUnits("");
    switch (app->getFuncType()) {
    case SPECTRAL_FUNC_PHASE:
        if (db.getPhaseType() == SPECTRALdegree)
            phase.setValueUnits("Degrees");
        else if (db.getPhaseType() == SPECTRALradian)
            phase.setValueUnits("Radians");
        else if (db.getPhaseType() == SPECTRALgroupDelay)
            phase.setValueUnits("Group Delay");
        else
            SPECTRAL_ASSERT_AT(db.getPhaseType() == SPECTRALdegree || db.getPhaseType() == SPECTRALradian, 507);
        break;
    case SPECTRAL_FUNC_MAG:
    case SPECTRAL_FUNC_REAL:
    case SPECTRAL_FUNC_IMAG: break;
    default: SPECTRAL_ASSERT_AT(app->getFuncType() >= SPECTRAL_FUNC_MAG && app->getFuncType() <= SPECTRAL_FUNC_IMAG, 512); break;
    }
    phase.setPhaseOffset(0.0);
    phase.setPhaseScale(1.0);
    phase.setPhaseSuppressThreshold(db.getPhaseSuppress());
    phase.setUnwrapState(db.getPhaseUnwrap());
    phase.setRefLevelOffset(db.getRefLevelOffset());
    // Bin spacing, for example 1e9 / 1000 = 1 MHz. It is read back from the analyzer, so the
    // setters above must have run; a length of 0 gives 0 instead of a division by zero.
    phase.setFrequencyInterval(a.getFftLength() != 0 ? a.getSampleRate() / a.getFftLength() : 0.0);

    WindowSelector& selector = app->getWindowSelector();
    const auto n = static_cast<int32_t>(a.getGateWidthInSamples());
    // The window is computed again only for a new length or type.
    if (n != selector.getLength() || db.getWindowType() != selector.getType()) {
        selector.setType(db.getWindowType());
        // The window array holds getRealLength() floats, so a longer gate must not be written into
        // it. The lower bound also rejects INT32_MIN, the marker for a width that could not be
        // converted.
        if (n >= 0 && n <= app->getRealLength())
            selector.execute(selector.getData(), n);
    }
}

void math_cleanupSpectral(SpectralApp** place)
{
    // Covers an app that was refused at start-up as well as a second clean-up, since *place is
    // cleared after the delete.
    if (place == nullptr || *place == nullptr)
        return;
    delete *place;
    *place = nullptr;
}
