#include "mathmeas/compiler/mathmeas_environment.h"

#include <algorithm>
#include <bit>

#include "memLib.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "measurements/meas_library.h"
#include "platform/numeric/fuzzy_compare.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_record_types.h"

#define ENV_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_environment", expr)

namespace {
// One pointer-sized word ahead of the object; blocks are 16-byte aligned, so the
// object stays 8-byte aligned.
constexpr size_t kAhead = sizeof(PART_ID);
constexpr uint32_t kClearBits = 0x1F0000;
}  // namespace

double mathEnvUnknown() { return std::bit_cast<double>(uint64_t{0xFFF8000000000000ull}); }

// ---- Mask boundaries ----

void MathMeas_MaskBoundaries::MathMeas_Environment_Struct_Assign(const MathMeas_RTL_MaskBoundaries& NewValue)
{
    ENV_ASSERT(NewValue.ulNumberOfElements <= MASKS_MAX_NUM_BOUNDARIES);
    value.ulNumberOfElements = NewValue.ulNumberOfElements;
    std::copy(NewValue.boundaries, NewValue.boundaries + NewValue.ulNumberOfElements, value.boundaries);
}

void MathMeas_MaskBoundaries::MathMeas_Environment_Struct_Init() { value = MathMeas_RTL_MaskBoundaries{}; }

// ---- Storage ----

void* MathMeas_Environment::operator new(size_t size, PART_ID partition)
{
    auto* block = static_cast<char*>(memPartAlloc(partition != nullptr ? partition : memSysPartId,
                                                  static_cast<unsigned>(size + kAhead)));
    ENV_ASSERT(block != nullptr);
    *reinterpret_cast<PART_ID*>(block) = partition;
    return block + kAhead;
}

void MathMeas_Environment::operator delete(void* object)
{
    if (object == nullptr)
        return;
    char* block = static_cast<char*>(object) - kAhead;
    const PART_ID partition = *reinterpret_cast<PART_ID*>(block);
    memPartFree(partition != nullptr ? partition : memSysPartId, block);
}

// ---- Construction ----

MathMeas_Environment::MathMeas_Environment()
{
    initPersistentContext();
    persistentContext.livePersistent = 0;
    clearTransactionTag = transactionStamp;
}

void MathMeas_Environment::copyFrom(const MathMeas_Environment& o)
{
    statusChangeInfo = o.statusChangeInfo;
    transactionStamp = o.transactionStamp;
    clearTransactionTag = o.clearTransactionTag;
    persistentContext = o.persistentContext;
    sdlProcessId = o.sdlProcessId;
    PauseTheExecutor = o.PauseTheExecutor;
    ProduceNullWaveforms = o.ProduceNullWaveforms;
    PersistNumRec = o.PersistNumRec;
    CrossSearchPolarity = o.CrossSearchPolarity;
    CrossSearchDirection = o.CrossSearchDirection;
    PreChargeSize = o.PreChargeSize;
    ReferenceMethod = o.ReferenceMethod;
    HLMethod = o.HLMethod;
    Gating = o.Gating;
    StartGate = o.StartGate;
    EndGate = o.EndGate;
    Skew = o.Skew;
    HRel = o.HRel;
    MRel = o.MRel;
    LRel = o.LRel;
    HighAbsolute = o.HighAbsolute;
    LowAbsolute = o.LowAbsolute;
    HAbs = o.HAbs;
    MAbs = o.MAbs;
    LAbs = o.LAbs;
    RefLevel = o.RefLevel;
    Hysteresis = o.Hysteresis;
    SignalType = o.SignalType;
    EyeMeasWindow = o.EyeMeasWindow;
    EyeMeasOffset = o.EyeMeasOffset;
    JitterLocation = o.JitterLocation;
    NoiseLocation = o.NoiseLocation;
    Statistics = o.Statistics;
    StatisticsWeight = o.StatisticsWeight;
    SelFrameLiveR = o.SelFrameLiveR;
    SelFrameRefR = o.SelFrameRefR;
    MeasIdxToIndicate = o.MeasIdxToIndicate;
    MeasImmedIndicate = o.MeasImmedIndicate;
    Tracking = o.Tracking;
    MinCounter = o.MinCounter;
    MaxCounter = o.MaxCounter;
    CalculateVertScaleOffset = o.CalculateVertScaleOffset;
    MathPosition = o.MathPosition;
    MathScale = o.MathScale;
    MathHorzScale = o.MathHorzScale;
    BoxTop = o.BoxTop;
    BoxBottom = o.BoxBottom;
    BoxLeft = o.BoxLeft;
    BoxRight = o.BoxRight;
    ExecutionInterval = o.ExecutionInterval;
    Average = o.Average;
    AverageCounter = o.AverageCounter;
    // A copy starts its own filter.
    FilterRisetime.MathMeas_SetValue(0.0);
    FilterMode.MathMeas_SetValue(0);
    SpecCenterFreq = o.SpecCenterFreq;
    SpecRefLevelOffset = o.SpecRefLevelOffset;
    SpecFreqSpan = o.SpecFreqSpan;
    SpecGatePosition = o.SpecGatePosition;
    SpecGateWidth = o.SpecGateWidth;
    SpecMagType = o.SpecMagType;
    SpecPhaseSuppress = o.SpecPhaseSuppress;
    SpecPhaseType = o.SpecPhaseType;
    SpecPhaseUnwrap = o.SpecPhaseUnwrap;
    SpecRefLevel = o.SpecRefLevel;
    SpecResBW = o.SpecResBW;
    SpecWindowType = o.SpecWindowType;
    SpecFftLength = o.SpecFftLength;
    SpecInterpolationRatio = o.SpecInterpolationRatio;
    SpectralSkip = o.SpectralSkip;
    SpecAutoscale = o.SpecAutoscale;
    for (int32_t i = 0; i < MATHMEAS_USER_CONSTANTS; ++i)
        UserConstant[i] = o.UserConstant[i];
    source2Cache = o.source2Cache;
}

void MathMeas_Environment::deepCopyShared(const MathMeas_Environment& o)
{
    for (uint16_t m = 0; m < MASKS_MAX_NUM_MASKS; ++m)
        if (o.maskBoundaries[m] != nullptr) {
            maskBoundaries[m] = new MathMeas_MaskBoundaries();
            maskBoundaries[m]->MathMeas_Environment_Struct_Assign(o.maskBoundaries[m]->get());
        }
    for (int32_t s = 0; s < 2; ++s)
        if (*o.qmlSource[s] != nullptr)
            qmlSlots[s] = new MathMeas_QualMeasList(**o.qmlSource[s]);
    statusChangeInfo |= 0x700;
}

MathMeas_Environment::MathMeas_Environment(const MathMeas_Environment& other)
{
    copyFrom(other);
    deepCopyShared(other);
}

MathMeas_Environment::MathMeas_Environment(const MathMeas_Environment& other, unsigned char alias)
{
    copyFrom(other);
    MeasIdxToIndicate.MathMeas_SetValue(0);
    MeasImmedIndicate.MathMeas_SetValue(0);
    aliasFlag = alias;
    if (alias == 0) {
        deepCopyShared(other);
        return;
    }
    // The lists and boundaries stay the other's.
    std::copy(other.maskBoundaries, other.maskBoundaries + MASKS_MAX_NUM_MASKS, maskBoundaries);
    qmlSource[0] = const_cast<MathMeas_QualMeasList**>(&other.qmlSlots[0]);
    qmlSource[1] = const_cast<MathMeas_QualMeasList**>(&other.qmlSlots[1]);
    for (int32_t i = 0; i < MATHMEAS_USER_CONSTANTS; ++i)
        UserConstant[i].MathMeas_SetValue(0.0);
}

MathMeas_Environment::~MathMeas_Environment()
{
    if (aliasFlag != 0)
        return;
    for (MathMeas_MaskBoundaries*& m : maskBoundaries) {
        delete m;
        m = nullptr;
    }
    for (MathMeas_QualMeasList*& q : qmlSlots) {
        delete q;
        q = nullptr;
    }
}

// ---- Sources and quality lists ----

void MathMeas_Environment::setSourceIndex(uint16_t index)
{
    if (isEnvAlias() && index == 1) {
        qmlSource[0] = qmlSource[1];
        return;
    }
    ENV_ASSERT(0);
}

void MathMeas_Environment::initMeasQuals(int32_t source)
{
    ENV_ASSERT(source == 0 || source == 1);
    if (source == 1 && qmlSource[1] == qmlSource[0])
        return;
    if (*qmlSource[source] != nullptr)
        (*qmlSource[source])->init();
}

void MathMeas_Environment::initMeasQuals()
{
    initMeasQuals(0);
    initMeasQuals(1);
}

MathMeas_QualMeasList& MathMeas_Environment::qmlSrcGet(uint16_t source)
{
    ENV_ASSERT(source < 2);
    if (*qmlSource[source] == nullptr)
        *qmlSource[source] = new MathMeas_QualMeasList();
    return **qmlSource[source];
}

void MathMeas_Environment::qmlSrcGet(MathMeas_QualMeasList& out, uint16_t source) const
{
    ENV_ASSERT(source < 2);
    if (*qmlSource[source] != nullptr)
        out = **qmlSource[source];
    else
        out.init();
}

void MathMeas_Environment::qmlSrcSet(const MathMeas_QualMeasList& list, uint16_t source)
{
    qmlSrcGet(source) = list;
}

// ---- Parameters ----

double MathMeas_Environment::getUserConstant(uint16_t index) const
{
    ENV_ASSERT(index < MATHMEAS_USER_CONSTANTS);
    return UserConstant[index].MathMeas_GetValue();
}

void MathMeas_Environment::setUserConstant(double value, uint16_t index)
{
    ENV_ASSERT(index < MATHMEAS_USER_CONSTANTS);
    UserConstant[index].MathMeas_SetValue(value);
}

HL_Method MathMeas_Environment::getLMethod() const
{
    const Tracking_Types t = getTracking();
    return t == MEAStrackBoth || t == MEAStrackLow ? getHLMethod() : HL_NOT_TRACKED;
}

HL_Method MathMeas_Environment::getHMethod() const
{
    const Tracking_Types t = getTracking();
    return t == MEAStrackBoth || t == MEAStrackHigh ? getHLMethod() : HL_NOT_TRACKED;
}

double MathMeas_Environment::getStartGate() const
{
    return getGating() == mathenv::ON ? StartGate.MathMeas_GetValue() : 0.0;
}

double MathMeas_Environment::getEndGate() const
{
    return getGating() == mathenv::ON ? EndGate.MathMeas_GetValue() : 1.0;
}

namespace {

// A gate fraction as a sample position of the record the strategy reads.
double gateToIndex(double f, Conversions_Strategy* conversion)
{
    ENV_ASSERT(conversion != nullptr);
    const double n = conversion->getHorzSize();
    if (f == 0.0 || f == 1.0)
        return f * n;
    const WfmFacade* w = conversion->getpmwWfmHeader();
    // The divisions the record spans at 50 points a division; the gates are
    // fractions of the ten the screen shows.
    double divisions = n / w->getImplicitDimensionUserViewPointDensity(0, 0) / 50.0;
    const WfmDataType type = w->getWaveformDataType(0);
    if (type != WFMDATA_PIXMAP && type != WFMDATA_ZIZIR && fuzzyDoubleCompare(divisions, 10.0) != 0) {
        if (divisions == 0.0)
            divisions = 10.0;
        f = std::clamp((f - 0.5) * 10.0 / divisions + 0.5, 0.0, 1.0);
    }
    const int32_t slot = w->getWfmSetSlotID();
    if (slot >= 9 && slot <= 12)
        f += (50.0 - w->getImplicitDimensionUserViewDsyFocusPoint(0, 0)) / 100.0;
    return f * n + 1.0;
}

}  // namespace

double MathMeas_Environment::getStartIndex(Conversions_Strategy* conversion) const
{
    return gateToIndex(getStartGate(), conversion);
}

double MathMeas_Environment::getEndIndex(Conversions_Strategy* conversion) const
{
    return gateToIndex(getEndGate(), conversion);
}

// ---- Mask boundaries ----

MathMeas_RTL_MaskBoundaries MathMeas_Environment::getMaskBoundary(uint16_t usMaskBoundIndex) const
{
    ENV_ASSERT(usMaskBoundIndex < MASKS_MAX_NUM_MASKS);
    if (usMaskBoundIndex >= MASKS_MAX_NUM_MASKS || maskBoundaries[usMaskBoundIndex] == nullptr)
        return MathMeas_RTL_MaskBoundaries{};
    return maskBoundaries[usMaskBoundIndex]->get();
}

void MathMeas_Environment::setMaskBoundary(const MathMeas_RTL_MaskBoundaries& list, uint16_t usMaskBoundIndex)
{
    ENV_ASSERT(usMaskBoundIndex < MASKS_MAX_NUM_MASKS);
    if (usMaskBoundIndex >= MASKS_MAX_NUM_MASKS)
        return;
    MathMeas_MaskBoundaries*& slot = maskBoundaries[usMaskBoundIndex];
    if (slot == nullptr) {
        if (list.ulNumberOfElements == 0)
            return;
        slot = new MathMeas_MaskBoundaries();
        slot->MathMeas_Environment_Struct_Init();
    }
    slot->MathMeas_Environment_Struct_Assign(list);
}

// ---- Change bookkeeping ----

uint32_t MathMeas_Environment::setStatusChangeInfo(uint32_t setBits, uint32_t clearBits)
{
    if (setBits & kClearBits)
        clearTransactionTag = transactionStamp;
    statusChangeInfo = (statusChangeInfo & ~clearBits) | setBits;
    return statusChangeInfo;
}

void MathMeas_Environment::initPersistentContext()
{
    const int32_t livePersistent = persistentContext.livePersistent;
    const double unknown = mathEnvUnknown();
    persistentContext = MathMeas_PersistentContext{-2,      -2,      unknown, unknown, unknown, unknown,
                                                   unknown, unknown, unknown, unknown, unknown, 0,
                                                   livePersistent, 0, 0, 0, nullptr};
}
