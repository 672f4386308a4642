#include "waveform/wfm_facade.h"

#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "waveform/wfm_records.h"
#include "waveform/wfm_set.h"

int WFM_FACADE_DEBUG = 0;

namespace {

bool tracing() { return WFM_FACADE_DEBUG != 0; }

// The 16-bit view of a range cell is its high half: the first two bytes of the
// big-endian cell the board and the reference file see.
uint32_t withHigh16(uint32_t cell, short v)
{
    return (cell & 0x0000FFFFu) | (static_cast<uint32_t>(static_cast<uint16_t>(v)) << 16);
}
short high16(uint32_t cell) { return static_cast<short>(static_cast<uint16_t>(cell >> 16)); }

// The single-precision NaN with all 32 bits set, widened.
double allOnesNaN() { return static_cast<double>(std::bit_cast<float>(0xFFFFFFFFu)); }

}  // namespace

// ---------------------------------------------------------------- construction

WfmFacade::WfmFacade() : waveformSetPtr(new WfmSet())
{
    if (tracing())
        SYS_syncLogMsg("WfmFacade default const returning %lx.\n", reinterpret_cast<_Vx_usr_arg_t>(this));
}

WfmFacade::WfmFacade(WfmSetType setType) : waveformSetPtr(new WfmSet(setType))
{
    if (tracing())
        SYS_syncLogMsg("WfmFacade set type const returning %lx.\n", reinterpret_cast<_Vx_usr_arg_t>(this));
}

WfmFacade::WfmFacade(WfmDataType dataType, unsigned short count) : waveformSetPtr(new WfmSet(dataType, count))
{
    if (tracing())
        SYS_syncLogMsg("WfmFacade 2 param const returning %lx.\n", reinterpret_cast<_Vx_usr_arg_t>(this));
}

WfmFacade::WfmFacade(WfmSetType setType, uint32_t count) : waveformSetPtr(new WfmSet(setType, count))
{
    if (tracing())
        SYS_syncLogMsg("WfmFacade mixed const returning %lx.\n", reinterpret_cast<_Vx_usr_arg_t>(this));
}

WfmFacade::WfmFacade(uint32_t frames) : waveformSetPtr(new WfmSet(frames))
{
    if (tracing())
        SYS_syncLogMsg("WfmFacade trevanish const returning %lx.\n", reinterpret_cast<_Vx_usr_arg_t>(this));
}

WfmFacade::WfmFacade(const WfmFacade& src) : waveformSetPtr(new WfmSet(*src.waveformSetPtr)), kept(src.kept)
{
    if (tracing())
        SYS_syncLogMsg("WfmFacade cp const returning %lx.\n", reinterpret_cast<_Vx_usr_arg_t>(this));
}

WfmFacade& WfmFacade::operator=(const WfmFacade& src)
{
    if (tracing())
        SYS_syncLogMsg("Running WfmFacade assignment operator.\n");
    if (this == &src)
        return *this;
    WfmSet* copy = new WfmSet(*src.waveformSetPtr);
    delete waveformSetPtr;
    waveformSetPtr = copy;
    kept = src.kept;
    return *this;
}

WfmFacade::~WfmFacade()
{
    if (tracing())
        SYS_syncLogMsg("WfmFacade destructor being run...\n");
    delete waveformSetPtr;
}

void WfmFacade::replaceSet(WfmSet* set)
{
    delete waveformSetPtr;
    waveformSetPtr = set;
}

WfmSet* WfmFacade::takeSet(WfmSet* replacement)
{
    WfmSet* old = waveformSetPtr;
    waveformSetPtr = replacement;
    return old;
}

// ---------------------------------------------------------------- selection

ScopeData* WfmFacade::record(uint32_t w) const
{
    const WfmSet* s = waveformSetPtr;
    if (s->setType == WFMSET_MIXED && w >= s->wfmCnt)
        __assert("Assertion failed: waveform index < wfmCnt, file ../src/WFM_Facade, record selection\n");
    ScopeData* r = s->wfmListPtrGet(w);
    if (r == nullptr)
        __assert("Assertion failed: record(w) != NULL, file ../src/WFM_Facade, record selection\n");
    return r;
}

VList* WfmFacade::vectorRecord(uint32_t w) const
{
    auto* v = dynamic_cast<VList*>(record(w));
    if (v == nullptr)
        __assert("Assertion failed: record(w) is a vector record, file ../src/WFM_Facade, record selection\n");
    return v;
}

PixMap* WfmFacade::pixMapRecord(uint32_t w) const
{
    auto* p = dynamic_cast<PixMap*>(record(w));
    if (p == nullptr)
        __assert("Assertion failed: record(w) is a pixmap record, file ../src/WFM_Facade, record selection\n");
    return p;
}

Measurement* WfmFacade::measurementRecord(uint32_t w) const
{
    auto* m = dynamic_cast<Measurement*>(record(w));
    if (m == nullptr)
        __assert("Assertion failed: record(w) is a measurement record, file ../src/WFM_Facade, record selection\n");
    return m;
}

ManifestConstant* WfmFacade::constantRecord(uint32_t w) const
{
    auto* c = dynamic_cast<ManifestConstant*>(record(w));
    if (c == nullptr)
        __assert("Assertion failed: record(w) is a constant record, file ../src/WFM_Facade, record selection\n");
    return c;
}

Scalar* WfmFacade::scalarRecord(uint32_t w) const
{
    auto* s = dynamic_cast<Scalar*>(record(w));
    if (s == nullptr)
        __assert("Assertion failed: record(w) is a scalar record, file ../src/WFM_Facade, record selection\n");
    return s;
}

ImplicitDimension* WfmFacade::implicitDim(unsigned short d, uint32_t w) const
{
    ImplicitDimension* dim = record(w)->implicitDimGet(d);
    if (dim == nullptr)
        __assert("Assertion failed: implicitDimension[d] != NULL, file ../src/WFM_Facade, part selection\n");
    return dim;
}

ExplicitDimension* WfmFacade::explicitDim(unsigned short d, uint32_t w) const
{
    ExplicitDimension* dim = record(w)->expDimPtrGet(d);
    if (dim == nullptr)
        __assert("Assertion failed: explicitDimension[d] != NULL, file ../src/WFM_Facade, part selection\n");
    return dim;
}

::UserView* WfmFacade::implicitView(unsigned short d, uint32_t w) const
{
    ::UserView* view = implicitDim(d, w)->userViewGet();
    if (view == nullptr)
        __assert("Assertion failed: userViewPtr != NULL, file ../src/WFM_Facade, part selection\n");
    return view;
}

::UserView* WfmFacade::explicitView(unsigned short d, uint32_t w) const
{
    ::UserView* view = explicitDim(d, w)->userViewGet();
    if (view == nullptr)
        __assert("Assertion failed: userViewPtr != NULL, file ../src/WFM_Facade, part selection\n");
    return view;
}

Curve* WfmFacade::curve(uint32_t c, uint32_t w) const
{
    Curve* cv = record(w)->curvePtrGet(c);
    if (cv == nullptr)
        __assert("Assertion failed: curve[c] != NULL, file ../src/WFM_Facade, part selection\n");
    return cv;
}

WfmUpdateSpec* WfmFacade::updateSpec(uint32_t u, uint32_t w) const
{
    WfmUpdateSpec* update = record(w)->specPtrGet(u);
    if (update == nullptr)
        __assert("Assertion failed: updateSpec[u] != NULL, file ../src/WFM_Facade, part selection\n");
    return update;
}

Base* WfmFacade::base(uint32_t w, unsigned short b) const
{
    Base* bs = record(w)->basePtrGet(b);
    if (bs == nullptr)
        __assert("Assertion failed: base[b] != NULL, file ../src/WFM_Facade, part selection\n");
    return bs;
}

Gate* WfmFacade::gate(unsigned short g, uint32_t w) const
{
    if (g >= Measurement::kGates)
        __assert("Assertion failed: gate index < 2, file ../src/WFM_Facade, part selection\n");
    return &measurementRecord(w)->gate[g];
}

// ---------------------------------------------------------------- set level

uint32_t WfmFacade::getNumberOfWaveformsInSet() const { return waveformSetPtr->wfmCnt; }
WfmSetType WfmFacade::getWaveformSetType() const { return waveformSetPtr->setType; }
void WfmFacade::setAcquisitionCounter(uint64_t value) { waveformSetPtr->acquisitionCounter = value; }
uint64_t WfmFacade::getAcquisitionCounter() const { return waveformSetPtr->acquisitionCounter; }
void WfmFacade::setTransactionStamp(uint64_t value) { waveformSetPtr->transactionStamp = value; }
uint64_t WfmFacade::getTransactionStamp() const { return waveformSetPtr->transactionStamp; }
void WfmFacade::setWfmSetSlotID(WfmSlotIdType id) { waveformSetPtr->slotID = id; }
WfmSlotIdType WfmFacade::getWfmSetSlotID() const { return waveformSetPtr->slotID; }
void WfmFacade::setWaveformSourceSlot(WfmSlotIdType id) { waveformSetPtr->sourceSlot = id; }
WfmSlotIdType WfmFacade::getWaveformSourceSlot() const { return waveformSetPtr->sourceSlot; }
uint32_t WfmFacade::isWfmSetStatic() const { return waveformSetPtr->isStatic; }
void WfmFacade::makeWfmSetStatic() { waveformSetPtr->isStatic = 1; }
void WfmFacade::makeWfmSetLive() { waveformSetPtr->isStatic = 0; }

void WfmFacade::makeWfmSetLivePersistent()
{
    waveformSetPtr->isStatic = 0;
    waveformSetPtr->isPersistent = 1;
}

void WfmFacade::makeWfmSetNonPersistent() { waveformSetPtr->isPersistent = 0; }

bool WfmFacade::isWfmSetLivePersistent() const
{
    return waveformSetPtr->isStatic == 0 && waveformSetPtr->isPersistent != 0;
}

void WfmFacade::createSingleWfmList(WfmDataType dataType) { waveformSetPtr->wfmListCreate(dataType); }

void WfmFacade::dataDump() const { waveformSetPtr->dataDump(); }

// ---------------------------------------------------------------- record level

WfmDataType WfmFacade::getWaveformDataType(uint32_t w) const { return record(w)->typeGet(); }
void WfmFacade::setGeneralPurposeCounter(uint64_t v, uint32_t w) { record(w)->genPurposeCounter = v; }
uint64_t WfmFacade::getGeneralPurposeCounter(uint32_t w) const { return record(w)->genPurposeCounter; }
void WfmFacade::incrementGenPurposeCounter(uint32_t w) { ++record(w)->genPurposeCounter; }
unsigned short WfmFacade::getImplicitDimensionCnt(uint32_t w) const { return record(w)->impDimRefCnt; }
uint32_t WfmFacade::getWfmUpdateSpecCnt(uint32_t w) const { return record(w)->updateSpecCnt; }
unsigned short WfmFacade::getExplicitDimensionCount(uint32_t w) const { return record(w)->expDimRefCnt; }
void WfmFacade::setBitRate(double v, uint32_t w) { record(w)->bitRate = v; }
double WfmFacade::getBitRate(uint32_t w) const { return record(w)->bitRate; }
void WfmFacade::setStartBit(double v, uint32_t w) { record(w)->startBit = v; }
double WfmFacade::getStartBit(uint32_t w) const { return record(w)->startBit; }
void WfmFacade::setSubFrameNum(uint32_t v, uint32_t w) { record(w)->subFrameNum = v; }
uint32_t WfmFacade::getSubFrameNum(uint32_t w) const { return record(w)->subFrameNum; }
void WfmFacade::setAccumulatedWfmCnt(uint32_t v, uint32_t w) { record(w)->accumulatedWfmCnt = v; }
uint32_t WfmFacade::getAccumulatedWfmCnt(uint32_t w) const { return record(w)->accumulatedWfmCnt; }
void WfmFacade::setTargetAccumulationCnt(uint32_t v, uint32_t w) { record(w)->tgtAccumulationCnt = v; }
uint32_t WfmFacade::getTargetAccumulationCnt(uint32_t w) const { return record(w)->tgtAccumulationCnt; }
void WfmFacade::setTdrStepAmplitude(double v, uint32_t w) { record(w)->tdrStepAmplitude = v; }
double WfmFacade::getTdrStepAmplitude(uint32_t w) const { return record(w)->tdrStepAmplitude; }
void WfmFacade::setTdrBaselineReference(double v, uint32_t w) { record(w)->tdrBaselineReference = v; }
double WfmFacade::getTdrBaselineReference(uint32_t w) const { return record(w)->tdrBaselineReference; }
void WfmFacade::setMeasuredInputResistance(double v, uint32_t w) { record(w)->measuredInputResistance = v; }
double WfmFacade::getMeasuredInputResistance(uint32_t w) const { return record(w)->measuredInputResistance; }
void WfmFacade::setReferenceLineImpedence(double v, uint32_t w) { record(w)->referenceLineImpedance = v; }
double WfmFacade::getReferenceLineImpedance(uint32_t w) const { return record(w)->referenceLineImpedance; }
void WfmFacade::setTdrError(int32_t v, uint32_t w) { record(w)->tdrError = v; }
int32_t WfmFacade::getTdrError(uint32_t w) const { return record(w)->tdrError; }
void WfmFacade::setTdrRelOpenStep(double v, uint32_t w) { record(w)->tdrRelOpenStep = v; }
double WfmFacade::getTdrRelOpenStep(uint32_t w) const { return record(w)->tdrRelOpenStep; }
void WfmFacade::setTdrRefImpedanceProbe(double v, uint32_t w) { record(w)->tdrRefImpedanceProbe = v; }
double WfmFacade::getTdrRefImpedanceProbe(uint32_t w) const { return record(w)->tdrRefImpedanceProbe; }

double WfmFacade::getExpansionElement(short i, uint32_t w) const
{
    if (!(i >= 0 && static_cast<unsigned>(i) < WFM_CURRENT_EXPANSION_SIZE))
        __assert("Assertion failed: index < WFM_CURRENT_EXPANSION_SIZE, file ../src/WFM_Facade, expansion\n");
    return record(w)->expansion[i];
}

WfmETBins& WfmFacade::getETBinsFilled(uint32_t w) { return record(w)->etBins; }

WfmETBins& WfmFacade::createETBinsArray(uint32_t n, uint32_t w)
{
    WfmETBins& bins = record(w)->etBins;
    delete[] bins.binsFilled;
    bins.binsFilled = n != 0 ? new (std::nothrow) uint8_t[n] : nullptr;
    if (bins.binsFilled != nullptr)
        std::memset(bins.binsFilled, 0, n);
    // Without an array there are no bins to walk.
    bins.numBins = bins.binsFilled != nullptr ? n : 0;
    return bins;
}

void WfmFacade::removeETBinsArray(uint32_t w)
{
    WfmETBins& bins = record(w)->etBins;
    delete[] bins.binsFilled;
    bins.binsFilled = nullptr;
    bins.numBins = 0;
}

void WfmFacade::initializeEtBins(uint32_t n, uint32_t w)
{
    WfmETBins& bins = record(w)->etBins;
    bins.numBins = n;
    if (n == 0)
        return;
    delete[] bins.binsFilled;
    bins.binsFilled = new (std::nothrow) uint8_t[n];
    if (bins.binsFilled == nullptr)
        bins.numBins = 0;
}

// ---------------------------------------------------------------- vector records

void WfmFacade::setExplicitDimensionCount(unsigned short n, uint32_t w) { vectorRecord(w)->expDimCntSet(n); }
void WfmFacade::deleteExplicitDimensionList(uint32_t w) { vectorRecord(w)->expDimListDelete(); }
void WfmFacade::deleteCurveList(uint32_t w) { vectorRecord(w)->curveListDelete(); }
void WfmFacade::setNumberOfTrevanishs(uint32_t v, uint32_t w) { vectorRecord(w)->numFrames = v; }
uint32_t WfmFacade::getNumberOfTrevanishs(uint32_t w) const { return vectorRecord(w)->numFrames; }
void WfmFacade::setNumberOfAcquiredTrevanishs(uint32_t v, uint32_t w) { vectorRecord(w)->numAcquiredTrevanishs = v; }
uint32_t WfmFacade::getNumberOfAcquiredTrevanishs(uint32_t w) const { return vectorRecord(w)->numAcquiredTrevanishs; }

uint32_t WfmFacade::getNumberOfWaveformBuffers(uint32_t w) const
{
    switch (record(0)->typeGet()) {
    case WFMDATA_SCALAR_MEAS:
    case WFMDATA_SCALAR_CONST: return 0;
    case WFMDATA_VECTOR: {
        // In a mixed set whose records differ in kind, another kind counts as its own.
        const ScopeData* r = record(w);
        if (const auto* v = dynamic_cast<const VList*>(r))
            return v->curveRefCnt;
        return dynamic_cast<const PixMap*>(r) ? 1 : 0;
    }
    case WFMDATA_PIXMAP:
    case WFMDATA_ZIZIR: return 1;
    default:
        __assert("Assertion failed: dataType != WFMDATA_INVALID, file ../src/WFM_Facade, getNumberOfWaveformBuffers\n");
    }
}

// ---------------------------------------------------------------- pixmap records

void WfmFacade::setPixMapDisplayFormat(DisplayFormat v, uint32_t w) { pixMapRecord(w)->displayFormat = v; }
DisplayFormat WfmFacade::getPixMapDisplayFormat(uint32_t w) const { return pixMapRecord(w)->displayFormat; }
void WfmFacade::setPixMapMaxValue(uint64_t v, uint32_t w) { pixMapRecord(w)->maxValue = v; }
uint64_t WfmFacade::getPixMapMaxValue(uint32_t w) const { return pixMapRecord(w)->maxValue; }
void WfmFacade::incrementPixMapMaxValue(uint32_t w) { ++pixMapRecord(w)->maxValue; }

// ---------------------------------------------------------------- measurement, constant, scalar (record 0)

void WfmFacade::setMeasurementValue(double v) { measurementRecord(0)->value = v; }
double WfmFacade::getMeasurementValue() const { return measurementRecord(0)->value; }
double* WfmFacade::getMeasurementAddress() { return &measurementRecord(0)->value; }
void WfmFacade::setMeasurementValidity(Qual v) { measurementRecord(0)->validity = v; }
Qual WfmFacade::getMeasurementValidity() const { return measurementRecord(0)->validity; }
void WfmFacade::setMeasurementStatsCount(uint32_t v) { measurementRecord(0)->count = v; }
uint32_t WfmFacade::getMeasurementStatsCount() const { return measurementRecord(0)->count; }
void WfmFacade::setMeasurementStatsMinimum(double v) { measurementRecord(0)->min = v; }
double WfmFacade::getMeasurementStatsMinimum() const { return measurementRecord(0)->min; }
void WfmFacade::setMeasurementStatsMaximum(double v) { measurementRecord(0)->max = v; }
double WfmFacade::getMeasurementStatsMaximum() const { return measurementRecord(0)->max; }
void WfmFacade::setMeasurementStatsStandardDeviation(double v) { measurementRecord(0)->stdDev = v; }
double WfmFacade::getMeasurementStatsStandardDeviation() const { return measurementRecord(0)->stdDev; }
void WfmFacade::setMeasurementStatsMean(double v) { measurementRecord(0)->mean = v; }
double WfmFacade::getMeasurementStatsMean() const { return measurementRecord(0)->mean; }
void WfmFacade::setMeasurementStatisticsMode(uint32_t v) { measurementRecord(0)->statsMode = v; }
uint32_t WfmFacade::getMeasurementStatisticsMode() const { return measurementRecord(0)->statsMode; }
void WfmFacade::setMeasurementStatisticsWeight(uint32_t v) { measurementRecord(0)->statsWeight = v; }
uint32_t WfmFacade::getMeasurementStatisticsWeight() const { return measurementRecord(0)->statsWeight; }
void WfmFacade::setManifestConstantValue(double v) { constantRecord(0)->value = v; }
double WfmFacade::getManifestConstantValue() const { return constantRecord(0)->value; }
double* WfmFacade::getManifestConstantAddress() { return &constantRecord(0)->value; }
void WfmFacade::setScalarUnits(const char* units) { scalarRecord(0)->unitsSet(units); }
void WfmFacade::getScalarUnits(char* out) const { scalarRecord(0)->unitsGet(out); }

// ---------------------------------------------------------------- bases

void WfmFacade::setSweepMode(SweepMode v, uint32_t w, unsigned short b) { base(w, b)->sweep = v; }
SweepMode WfmFacade::getSweepMode(uint32_t w, unsigned short b) const { return base(w, b)->sweep; }
void WfmFacade::setBaseType(BaseType v, uint32_t w, unsigned short b) { base(w, b)->type = v; }
BaseType WfmFacade::getBaseType(uint32_t w, unsigned short b) const { return base(w, b)->type; }
void WfmFacade::setRealPointSpacing(uint32_t v, uint32_t w, unsigned short b) { base(w, b)->spacing = v; }
uint32_t WfmFacade::getRealPointSpacing(uint32_t w, unsigned short b) const { return base(w, b)->spacing; }

// ---------------------------------------------------------------- curves

void WfmFacade::setBegOfCurveStorage(void* p, uint32_t c, uint32_t w) { curve(c, w)->begOfStorage = p; }
void* WfmFacade::getBegOfCurveStorage(uint32_t c, uint32_t w) const { return curve(c, w)->begOfStorage; }
void WfmFacade::setEndOfCurveStorage(void* p, uint32_t c, uint32_t w) { curve(c, w)->endOfStorage = p; }
void* WfmFacade::getEndOfCurveStorage(uint32_t c, uint32_t w) const { return curve(c, w)->endOfStorage; }
void WfmFacade::setMemoryMappingTablePtr(void* p, uint32_t c, uint32_t w) { curve(c, w)->memoryMappingTablePtr = p; }
void* WfmFacade::getMemoryMappingTablePtr(uint32_t c, uint32_t w) const { return curve(c, w)->memoryMappingTablePtr; }

void WfmFacade::setCurveState(WfmCurveStateFlags v, uint32_t c, uint32_t w)
{
    Curve* cv = curve(c, w);
    cv->stateFlags = v;
    cv->curveStateSet = 1;
}

WfmCurveStateFlags WfmFacade::getCurveState(uint32_t c, uint32_t w) const { return curve(c, w)->stateFlags; }
bool WfmFacade::hasCurveStateBeenSet(uint32_t c, uint32_t w) const { return curve(c, w)->curveStateSet != 0; }
void WfmFacade::curveStateHasBeenCharacterized(uint32_t c, uint32_t w) { curve(c, w)->curveStateSet = 0; }
void WfmFacade::setCurveCheckSumType(CurveCheckType v, uint32_t c, uint32_t w) { curve(c, w)->checkSumType = v; }
CurveCheckType WfmFacade::getCurveCheckSumType(uint32_t c, uint32_t w) const { return curve(c, w)->checkSumType; }
void WfmFacade::setCurveCheckSumValue(short v, uint32_t c, uint32_t w) { curve(c, w)->checkSumValue = v; }
short WfmFacade::getCurveCheckSumValue(uint32_t c, uint32_t w) const { return curve(c, w)->checkSumValue; }
void WfmFacade::setCurvePreChargeOffsetInBytes(uint32_t v, uint32_t c, uint32_t w) { curve(c, w)->preChargeStart = v; }
uint32_t WfmFacade::getCurvePreChargeOffsetInBytes(uint32_t c, uint32_t w) const { return curve(c, w)->preChargeStart; }
void WfmFacade::setCurveDataOffsetInBytes(uint32_t v, uint32_t c, uint32_t w) { curve(c, w)->dataStart = v; }
uint32_t WfmFacade::getCurveDataOffsetInBytes(uint32_t c, uint32_t w) const { return curve(c, w)->dataStart; }
void WfmFacade::setPostChargeStartOffsetInBytes(uint32_t v, uint32_t c, uint32_t w) { curve(c, w)->postChargeStart = v; }
uint32_t WfmFacade::getPostChargeStartOffsetInBytes(uint32_t c, uint32_t w) const { return curve(c, w)->postChargeStart; }

void WfmFacade::setPostChargeStopOffsetInBytes(uint32_t v, uint32_t extra, uint32_t c, uint32_t w)
{
    Curve* cv = curve(c, w);
    cv->postChargeStop = v;
    cv->endOfCurveBuffer = v + extra;
}

uint32_t WfmFacade::getPostChargeStopOffsetInBytes(uint32_t c, uint32_t w) const { return curve(c, w)->postChargeStop; }
void WfmFacade::setEndOfCurveBufferOffsetInBytes(uint32_t v, uint32_t c, uint32_t w) { curve(c, w)->endOfCurveBuffer = v; }
uint32_t WfmFacade::getEndOfCurveBufferOffsetInBytes(uint32_t c, uint32_t w) const { return curve(c, w)->endOfCurveBuffer; }

// ---------------------------------------------------------------- update records

void WfmFacade::setRealPointOffset(uint32_t v, uint32_t u, uint32_t w) { updateSpec(u, w)->offset = v; }
uint32_t WfmFacade::getRealPointOffset(uint32_t u, uint32_t w) const { return updateSpec(u, w)->offset; }
void WfmFacade::setTTOffset(double v, uint32_t u, uint32_t w) { updateSpec(u, w)->ttOffset = v; }
double WfmFacade::getTTOffset(uint32_t u, uint32_t w) const { return updateSpec(u, w)->ttOffset; }
void WfmFacade::setTriggerTimeStamp(WfmTriggerTimeStamp v, uint32_t u, uint32_t w) { updateSpec(u, w)->triggerTimeStamp = v; }
WfmTriggerTimeStamp WfmFacade::getTriggerTimeStamp(uint32_t u, uint32_t w) const { return updateSpec(u, w)->triggerTimeStamp; }

bool WfmFacade::stampIndexValid(uint32_t u) const { return u < record(0)->updateSpecCnt; }

void WfmFacade::setTimeStampGmtSeconds(int32_t v, uint32_t u, uint32_t w)
{
    if (stampIndexValid(u))
        updateSpec(u, w)->triggerTimeStamp.gmtSec = v;
}

int32_t WfmFacade::getTimeStampGmtSeconds(uint32_t u, uint32_t w) const
{
    return stampIndexValid(u) ? updateSpec(u, w)->triggerTimeStamp.gmtSec : 0;
}

void WfmFacade::setTimeStampFractionalSeconds(double v, uint32_t u, uint32_t w)
{
    if (stampIndexValid(u))
        updateSpec(u, w)->triggerTimeStamp.fracSec = v;
}

double WfmFacade::getTimeStampFractionalSeconds(uint32_t u, uint32_t w) const
{
    return stampIndexValid(u) ? updateSpec(u, w)->triggerTimeStamp.fracSec : allOnesNaN();
}

// ---------------------------------------------------------------- implicit dimensions

void WfmFacade::setImplicitDimensionType(DimensionType v, unsigned short d, uint32_t w) { implicitDim(d, w)->type = v; }
DimensionType WfmFacade::getImplicitDimensionType(unsigned short d, uint32_t w) const { return implicitDim(d, w)->type; }
void WfmFacade::setImplicitDimensionScale(double v, unsigned short d, uint32_t w) { implicitDim(d, w)->dimScale = v; }
double WfmFacade::getImplicitDimensionScale(unsigned short d, uint32_t w) const { return implicitDim(d, w)->dimScale; }
void WfmFacade::setImplicitDimensionOffset(double v, unsigned short d, uint32_t w) { implicitDim(d, w)->offset = v; }
double WfmFacade::getImplicitDimensionOffset(unsigned short d, uint32_t w) const { return implicitDim(d, w)->offset; }
void WfmFacade::setImplicitDimensionSize(uint32_t v, unsigned short d, uint32_t w) { implicitDim(d, w)->size = v; }
uint32_t WfmFacade::getImplicitDimensionSize(unsigned short d, uint32_t w) const { return implicitDim(d, w)->size; }
void WfmFacade::setImplicitDimensionUnits(const char* v, unsigned short d, uint32_t w) { implicitDim(d, w)->unitsSet(v); }
void WfmFacade::getImplicitDimensionUnits(char* out, unsigned short d, uint32_t w) const { implicitDim(d, w)->unitsGet(out); }
void WfmFacade::setImplicitDimensionMinExtent(double v, unsigned short d, uint32_t w) { implicitDim(d, w)->min = v; }
double WfmFacade::getImplicitDimensionMinExtent(unsigned short d, uint32_t w) const { return implicitDim(d, w)->min; }
void WfmFacade::setImplicitDimensionMaxExtent(double v, unsigned short d, uint32_t w) { implicitDim(d, w)->max = v; }
double WfmFacade::getImplicitDimensionMaxExtent(unsigned short d, uint32_t w) const { return implicitDim(d, w)->max; }
void WfmFacade::setImplicitDimensionResolution(double v, unsigned short d, uint32_t w) { implicitDim(d, w)->resolution = v; }
double WfmFacade::getImplicitDimensionResolution(unsigned short d, uint32_t w) const { return implicitDim(d, w)->resolution; }
void WfmFacade::setImplicitDimensionReferencePoint(double v, unsigned short d, uint32_t w) { implicitDim(d, w)->refPnt = v; }
double WfmFacade::getImplicitDimensionReferencePoint(unsigned short d, uint32_t w) const { return implicitDim(d, w)->refPnt; }
void WfmFacade::setDataSpacing(uint32_t v, unsigned short d, uint32_t w) { implicitDim(d, w)->spacing = v; }
uint32_t WfmFacade::getDataSpacing(unsigned short d, uint32_t w) const { return implicitDim(d, w)->spacing; }
void WfmFacade::setHorizontalReference(double v, unsigned short d, uint32_t w) { implicitDim(d, w)->hRef = v; }
double WfmFacade::getHorizontalReference(unsigned short d, uint32_t w) const { return implicitDim(d, w)->hRef; }
void WfmFacade::setTriggerDelay(double v, unsigned short d, uint32_t w) { implicitDim(d, w)->trigDelay = v; }
double WfmFacade::getTriggerDelay(unsigned short d, uint32_t w) const { return implicitDim(d, w)->trigDelay; }
void WfmFacade::setImplicitDimensionUserViewScale(double v, unsigned short d, uint32_t w) { implicitView(d, w)->userScale = v; }
double WfmFacade::getImplicitDimensionUserViewScale(unsigned short d, uint32_t w) const { return implicitView(d, w)->userScale; }

void WfmFacade::setImplicitDimensionUserViewUnits(const char* v, unsigned short d, uint32_t w)
{
    ::UserView* view = implicitView(d, w);
    if (!(std::strlen(v) < MAX_UNITS_LENGTH))
        __assert("Assertion failed: strlen(val) < MAX_UNITS_LENGTH, file ../src/WFM_Facade, user view units\n");
    view->units.fill(0);
    std::memcpy(view->units.data(), v, std::strlen(v));
}

void WfmFacade::getImplicitDimensionUserViewUnits(char* out, unsigned short d, uint32_t w) const
{
    std::memcpy(out, implicitView(d, w)->units.data(), MAX_UNITS_LENGTH);
}

void WfmFacade::setImplicitDimensionUserViewOffset(double v, unsigned short d, uint32_t w) { implicitView(d, w)->userOffset = v; }
double WfmFacade::getImplicitDimensionUserViewOffset(unsigned short d, uint32_t w) const { return implicitView(d, w)->userOffset; }
void WfmFacade::setImpDimUserViewPointDensity(uint32_t v, unsigned short d, uint32_t w) { implicitView(d, w)->pointDensity = v; }
uint32_t WfmFacade::getImplicitDimensionUserViewPointDensity(unsigned short d, uint32_t w) const { return implicitView(d, w)->pointDensity; }
void WfmFacade::setImplicitDimensionUserViewDsyFocusPoint(double v, unsigned short d, uint32_t w) { implicitView(d, w)->dsyFocusPoint = v; }
double WfmFacade::getImplicitDimensionUserViewDsyFocusPoint(unsigned short d, uint32_t w) const { return implicitView(d, w)->dsyFocusPoint; }

// ---------------------------------------------------------------- explicit dimensions

void WfmFacade::setExplicitDimensionType(DimensionType v, unsigned short d, uint32_t w) { explicitDim(d, w)->type = v; }
DimensionType WfmFacade::getExplicitDimensionType(unsigned short d, uint32_t w) const { return explicitDim(d, w)->type; }
void WfmFacade::setExplicitDimensionScale(double v, unsigned short d, uint32_t w) { explicitDim(d, w)->dimScale = v; }
double WfmFacade::getExplicitDimensionScale(unsigned short d, uint32_t w) const { return explicitDim(d, w)->dimScale; }
void WfmFacade::setExplicitDimensionOffset(double v, unsigned short d, uint32_t w) { explicitDim(d, w)->offset = v; }
double WfmFacade::getExplicitDimensionOffset(unsigned short d, uint32_t w) const { return explicitDim(d, w)->offset; }
void WfmFacade::setExplicitDimensionPosition(double v, unsigned short d, uint32_t w) { explicitDim(d, w)->offset = v; }
double WfmFacade::getExplicitDimensionPosition(unsigned short d, uint32_t w) const { return explicitDim(d, w)->offset; }
void WfmFacade::setExplicitDimensionSize(uint32_t v, unsigned short d, uint32_t w) { explicitDim(d, w)->size = v; }
uint32_t WfmFacade::getExplicitDimensionSize(unsigned short d, uint32_t w) const { return explicitDim(d, w)->size; }
void WfmFacade::setExplicitDimensionUnits(const char* v, unsigned short d, uint32_t w) { explicitDim(d, w)->unitsSet(v); }
void WfmFacade::getExplicitDimensionUnits(char* out, unsigned short d, uint32_t w) const { explicitDim(d, w)->unitsGet(out); }
void WfmFacade::setExplicitDimensionMinExtent(double v, unsigned short d, uint32_t w) { explicitDim(d, w)->min = v; }

void WfmFacade::setExplicitDimensionMinExtent(unsigned long long v, unsigned short d, uint32_t w)
{
    explicitDim(d, w)->min = static_cast<double>(v);
}

double WfmFacade::wfmExplicitDimensionMinExtentGet(unsigned short d, uint32_t w) const { return explicitDim(d, w)->min; }
void WfmFacade::setExplicitDimensionMaxExtent(double v, unsigned short d, uint32_t w) { explicitDim(d, w)->max = v; }

void WfmFacade::setExplicitDimensionMaxExtent(unsigned long long v, unsigned short d, uint32_t w)
{
    explicitDim(d, w)->max = static_cast<double>(v);
}

double WfmFacade::wfmExplicitDimensionMaxExtentGet(unsigned short d, uint32_t w) const { return explicitDim(d, w)->max; }
void WfmFacade::setExplicitDimensionResolution(double v, unsigned short d, uint32_t w) { explicitDim(d, w)->resolution = v; }
double WfmFacade::getExplicitDimensionResolution(unsigned short d, uint32_t w) const { return explicitDim(d, w)->resolution; }
void WfmFacade::setExplicitDimensionReferencePoint(double v, unsigned short d, uint32_t w) { explicitDim(d, w)->refPnt = v; }
double WfmFacade::getExplicitDimensionReferencePoint(unsigned short d, uint32_t w) const { return explicitDim(d, w)->refPnt; }
ExpFormatType WfmFacade::getExplicitDimensionFormat(unsigned short d, uint32_t w) const { return explicitDim(d, w)->format; }
void WfmFacade::setExplicitDimensionStorageType(ExpStorageType v, unsigned short d, uint32_t w) { explicitDim(d, w)->storageType = v; }
ExpStorageType WfmFacade::getExplicitDimensionStorageType(unsigned short d, uint32_t w) const { return explicitDim(d, w)->storageType; }

// Range cells.
uint32_t& WfmFacade::rangeCell(RangeCell which, unsigned short d, uint32_t w) const
{
    ExplicitDimension* dim = explicitDim(d, w);
    switch (which) {
    case RangeCell::NValue: return dim->nValue;
    case RangeCell::OverRange: return dim->overRange;
    case RangeCell::UnderRange: return dim->underRange;
    case RangeCell::HighRange: return dim->highRange;
    case RangeCell::LowRange: break;
    }
    return dim->lowRange;
}

void WfmFacade::setCell16(RangeCell which, short v, unsigned short d, uint32_t w)
{
    uint32_t& cell = rangeCell(which, d, w);
    cell = withHigh16(cell, v);
}
void WfmFacade::setCell32(RangeCell which, int32_t v, unsigned short d, uint32_t w) { rangeCell(which, d, w) = static_cast<uint32_t>(v); }
void WfmFacade::setCellFP(RangeCell which, float v, unsigned short d, uint32_t w) { rangeCell(which, d, w) = std::bit_cast<uint32_t>(v); }
short WfmFacade::getCell16(RangeCell which, unsigned short d, uint32_t w) const { return high16(rangeCell(which, d, w)); }
int32_t WfmFacade::getCell32(RangeCell which, unsigned short d, uint32_t w) const { return static_cast<int32_t>(rangeCell(which, d, w)); }
float WfmFacade::getCellFP(RangeCell which, unsigned short d, uint32_t w) const { return std::bit_cast<float>(rangeCell(which, d, w)); }

void WfmFacade::setNValueINT16(short v, unsigned short d, uint32_t w) { setCell16(RangeCell::NValue, v, d, w); }
void WfmFacade::setNValueINT32(int32_t v, unsigned short d, uint32_t w) { setCell32(RangeCell::NValue, v, d, w); }
void WfmFacade::setNValueFP32(float v, unsigned short d, uint32_t w) { setCellFP(RangeCell::NValue, v, d, w); }
short WfmFacade::getNValueINT16(unsigned short d, uint32_t w) const { return getCell16(RangeCell::NValue, d, w); }
int32_t WfmFacade::getNValueINT32(unsigned short d, uint32_t w) const { return getCell32(RangeCell::NValue, d, w); }
float WfmFacade::getNValueFP32(unsigned short d, uint32_t w) const { return getCellFP(RangeCell::NValue, d, w); }
void WfmFacade::setOverRangeINT16(short v, unsigned short d, uint32_t w) { setCell16(RangeCell::OverRange, v, d, w); }
void WfmFacade::setOverRangeINT32(int32_t v, unsigned short d, uint32_t w) { setCell32(RangeCell::OverRange, v, d, w); }
void WfmFacade::setOverRangeFP32(float v, unsigned short d, uint32_t w) { setCellFP(RangeCell::OverRange, v, d, w); }
short WfmFacade::getOverRangeINT16(unsigned short d, uint32_t w) const { return getCell16(RangeCell::OverRange, d, w); }
int32_t WfmFacade::getOverRangeINT32(unsigned short d, uint32_t w) const { return getCell32(RangeCell::OverRange, d, w); }
float WfmFacade::getOverRangeFP32(unsigned short d, uint32_t w) const { return getCellFP(RangeCell::OverRange, d, w); }
void WfmFacade::setUnderRangeINT16(short v, unsigned short d, uint32_t w) { setCell16(RangeCell::UnderRange, v, d, w); }
void WfmFacade::setUnderRangeINT32(int32_t v, unsigned short d, uint32_t w) { setCell32(RangeCell::UnderRange, v, d, w); }
void WfmFacade::setUnderRangeFP32(float v, unsigned short d, uint32_t w) { setCellFP(RangeCell::UnderRange, v, d, w); }
short WfmFacade::getUnderRangeINT16(unsigned short d, uint32_t w) const { return getCell16(RangeCell::UnderRange, d, w); }
int32_t WfmFacade::getUnderRangeINT32(unsigned short d, uint32_t w) const { return getCell32(RangeCell::UnderRange, d, w); }
float WfmFacade::getUnderRangeFP32(unsigned short d, uint32_t w) const { return getCellFP(RangeCell::UnderRange, d, w); }
void WfmFacade::setHighRangeINT16(short v, unsigned short d, uint32_t w) { setCell16(RangeCell::HighRange, v, d, w); }
void WfmFacade::setHighRangeINT32(int32_t v, unsigned short d, uint32_t w) { setCell32(RangeCell::HighRange, v, d, w); }
void WfmFacade::setHighRangeFP32(float v, unsigned short d, uint32_t w) { setCellFP(RangeCell::HighRange, v, d, w); }
short WfmFacade::getHighRangeINT16(unsigned short d, uint32_t w) const { return getCell16(RangeCell::HighRange, d, w); }
int32_t WfmFacade::getHighRangeINT32(unsigned short d, uint32_t w) const { return getCell32(RangeCell::HighRange, d, w); }
float WfmFacade::getHighRangeFP32(unsigned short d, uint32_t w) const { return getCellFP(RangeCell::HighRange, d, w); }
void WfmFacade::setLowRangeINT16(short v, unsigned short d, uint32_t w) { setCell16(RangeCell::LowRange, v, d, w); }
void WfmFacade::setLowRangeINT32(int32_t v, unsigned short d, uint32_t w) { setCell32(RangeCell::LowRange, v, d, w); }
void WfmFacade::setLowRangeFP32(float v, unsigned short d, uint32_t w) { setCellFP(RangeCell::LowRange, v, d, w); }
short WfmFacade::getLowRangeINT16(unsigned short d, uint32_t w) const { return getCell16(RangeCell::LowRange, d, w); }
int32_t WfmFacade::getLowRangeINT32(unsigned short d, uint32_t w) const { return getCell32(RangeCell::LowRange, d, w); }
float WfmFacade::getLowRangeFP32(unsigned short d, uint32_t w) const { return getCellFP(RangeCell::LowRange, d, w); }

void WfmFacade::setExplicitDimensionUserViewScale(double v, unsigned short d, uint32_t w) { explicitView(d, w)->userScale = v; }
double WfmFacade::getExplicitDimensionUserViewScale(unsigned short d, uint32_t w) const { return explicitView(d, w)->userScale; }

void WfmFacade::setExplicitDimensionUserViewUnits(const char* v, unsigned short d, uint32_t w)
{
    ::UserView* view = explicitView(d, w);
    if (!(std::strlen(v) < MAX_UNITS_LENGTH))
        __assert("Assertion failed: strlen(val) < MAX_UNITS_LENGTH, file ../src/WFM_Facade, user view units\n");
    view->units.fill(0);
    std::memcpy(view->units.data(), v, std::strlen(v));
}

void WfmFacade::getExplicitDimensionUserViewUnits(char* out, unsigned short d, uint32_t w) const
{
    std::memcpy(out, explicitView(d, w)->units.data(), MAX_UNITS_LENGTH);
}

void WfmFacade::setExplicitDimensionUserViewOffset(double v, unsigned short d, uint32_t w) { explicitView(d, w)->userOffset = v; }
double WfmFacade::getExplicitDimensionUserViewOffset(unsigned short d, uint32_t w) const { return explicitView(d, w)->userOffset; }
void WfmFacade::setExplicitDimensionUserViewPointDensity(uint32_t v, unsigned short d, uint32_t w) { explicitView(d, w)->pointDensity = v; }
uint32_t WfmFacade::getExplicitDimensionUserViewPointDensity(unsigned short d, uint32_t w) const { return explicitView(d, w)->pointDensity; }

// ---------------------------------------------------------------- gates

void WfmFacade::setGateStartValue(double v, unsigned short g, uint32_t w) { gate(g, w)->start = v; }
double WfmFacade::getGateStartValue(unsigned short g, uint32_t w) const { return gate(g, w)->start; }
void WfmFacade::setGateStopValue(double v, unsigned short g, uint32_t w) { gate(g, w)->stop = v; }
double WfmFacade::getGateStopValue(unsigned short g, uint32_t w) const { return gate(g, w)->stop; }
void WfmFacade::setGateSkewValue(float v, unsigned short g, uint32_t w) { gate(g, w)->skew = v; }
float WfmFacade::getGateSkewValue(unsigned short g, uint32_t w) const { return gate(g, w)->skew; }

static void checkMeasIndex(uint32_t n)
{
    if (!(n < static_cast<uint32_t>(MEAS_INDEX_COUNT)))
        __assert("Assertion failed: n < MEAS_INDEX_COUNT, file ../src/WFM_Facade, measurement index\n");
}

void WfmFacade::setNthMeasurementValue(uint32_t n, double v, unsigned short g, uint32_t w)
{
    checkMeasIndex(n);
    gate(g, w)->measEnv.measValue[n] = v;
}

double WfmFacade::getNthMeasurement(uint32_t n, unsigned short g, uint32_t w) const
{
    checkMeasIndex(n);
    return gate(g, w)->measEnv.measValue[n];
}

void WfmFacade::setNthValidityValue(uint32_t n, Qual v, unsigned short g, uint32_t w)
{
    checkMeasIndex(n);
    gate(g, w)->measEnv.measQual[n] = v;
}

Qual WfmFacade::getNthValidityValue(uint32_t n, unsigned short g, uint32_t w) const
{
    checkMeasIndex(n);
    return gate(g, w)->measEnv.measQual[n];
}

void WfmFacade::setNthMeasurementAndValidityValue(uint32_t n, double v, Qual q, unsigned short g, uint32_t w)
{
    checkMeasIndex(n);
    Gate* gt = gate(g, w);
    gt->measEnv.measValue[n] = v;
    gt->measEnv.measQual[n] = q;
}

void WfmFacade::clearAllValidityValues(unsigned short g, uint32_t w)
{
    Gate* gt = gate(g, w);
    for (Qual& q : gt->measEnv.measQual) q = 0;
}
