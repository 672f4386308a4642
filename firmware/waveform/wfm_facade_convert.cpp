// The composite operations of the waveform facade: curve-buffer layout, null
// fills, mixed-set places, special duplication and the set-kind conversions.
#include <cstring>
#include <new>

#include "measurements/meas_values.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_records.h"
#include "waveform/wfm_set.h"

namespace {

bool tracing() { return WFM_FACADE_DEBUG != 0; }

bool isPixMapKind(WfmDataType t) { return t == WFMDATA_PIXMAP || t == WFMDATA_ZIZIR; }

uint32_t checkedBytesPerSample(ExpFormatType format)
{
    const uint32_t b = WfmFacade::bytesPerSample(format);
    if (b == 0)
        __assert("Assertion failed: format <= EXPLICIT_FP64, file ../src/WFM_Facade, bytes per sample\n");
    return b;
}

// Writes element after element from begin up to end; a trailing piece smaller
// than one element is left alone, so nothing past end is written.
template <typename T>
void fillWhole(void* begin, void* end, T value)
{
    auto* p = static_cast<char*>(begin);
    auto* stop = static_cast<char*>(end);
    if (p == nullptr || stop == nullptr || stop <= p)
        return;
    while (static_cast<std::size_t>(stop - p) >= sizeof(T)) {
        std::memcpy(p, &value, sizeof(T));
        p += sizeof(T);
    }
}

// The names the copy step reads with; each is the same field on src and dst.
struct DimFields {
    double scale, offset, minExtent, maxExtent, resolution, refPoint;
    uint32_t size;
    char units[MAX_UNITS_LENGTH];
    double viewScale, viewOffset;
    char viewUnits[MAX_UNITS_LENGTH];
    uint32_t viewDensity;
};

}  // namespace

uint32_t WfmFacade::bytesPerSample(ExpFormatType format)
{
    switch (format) {
    case EXPLICIT_INT16: return 2;
    case EXPLICIT_INT32:
    case EXPLICIT_UINT32:
    case EXPLICIT_FP32: return 4;
    case EXPLICIT_UINT64:
    case EXPLICIT_FP64: return 8;
    default: return 0;
    }
}

// ---------------------------------------------------------------- layout

void WfmFacade::setWaveformSizeAndOffsets(ExpFormatType format, uint32_t pre, uint32_t points, uint32_t post,
                                          uint32_t extra, uint32_t start, uint32_t c, uint32_t w)
{
    const uint32_t b = checkedBytesPerSample(format);
    explicitDim(0, w)->format = format;
    Curve* cv = curve(c, w);
    cv->preChargeStart = start;
    implicitDim(0, w)->size = pre + points + post;
    cv->dataStart = start + pre * b;
    cv->postChargeStart = cv->dataStart + points * b;
    cv->postChargeStop = cv->postChargeStart + post * b;
    cv->endOfCurveBuffer = cv->postChargeStop + extra;
}

uint32_t WfmFacade::curveSampleBytes(uint32_t c, uint32_t w) const
{
    // The explicit dimension with the curve's own index; a pixmap has only one.
    const unsigned short d = dynamic_cast<const PixMap*>(record(w)) ? 0 : static_cast<unsigned short>(c);
    return checkedBytesPerSample(getExplicitDimensionFormat(d, w));
}

uint32_t WfmFacade::getRecordLength(uint32_t c, uint32_t w) const
{
    const Curve* cv = curve(c, w);
    return (cv->postChargeStart - cv->dataStart) / curveSampleBytes(c, w);
}

uint32_t WfmFacade::getNumPreChargePoints(uint32_t c, uint32_t w) const
{
    const Curve* cv = curve(c, w);
    return (cv->dataStart - cv->preChargeStart) / curveSampleBytes(c, w);
}

uint32_t WfmFacade::getNumPostChargePoints(uint32_t c, uint32_t w) const
{
    const Curve* cv = curve(c, w);
    return (cv->postChargeStop - cv->postChargeStart) / curveSampleBytes(c, w);
}

void WfmFacade::setExplicitDimensionFormat(ExpFormatType format, unsigned short d, uint32_t w)
{
    const Curve* model = curve(d, w);
    uint32_t offsets[5] = {model->preChargeStart, model->dataStart, model->postChargeStart, model->postChargeStop,
                           model->endOfCurveBuffer};
    ExplicitDimension* dim = explicitDim(d, w);
    const uint32_t oldB = checkedBytesPerSample(dim->format);
    const uint32_t newB = checkedBytesPerSample(format);
    dim->format = format;
    for (uint32_t& o : offsets) o = o / oldB * newB;
    const uint32_t curves = getNumberOfWaveformBuffers(0);
    for (uint32_t k = 0; k < curves; ++k) {
        Curve* cv = curve(k, w);
        cv->preChargeStart = offsets[0];
        cv->dataStart = offsets[1];
        cv->postChargeStart = offsets[2];
        cv->postChargeStop = offsets[3];
        cv->endOfCurveBuffer = offsets[4];
    }
}

void WfmFacade::setPixMapBufferSizeValues(ExpFormatType format, uint32_t rows, uint32_t columns, uint32_t w)
{
    setExplicitDimensionFormat(format, 0, w);
    implicitDim(0, w)->size = columns;
    implicitDim(1, w)->size = rows;
    const uint32_t b = checkedBytesPerSample(getExplicitDimensionFormat(0, 0));
    Curve* cv = curve(0, w);
    cv->preChargeStart = 0;
    cv->dataStart = 0;
    cv->postChargeStart = rows * columns * b;
    cv->postChargeStop = cv->postChargeStart;
    cv->endOfCurveBuffer = cv->postChargeStart;
}

// ---------------------------------------------------------------- null state and fills

bool WfmFacade::isCurveBufferNull(uint32_t c) const
{
    const WfmCurveStateFlags f = getCurveState(c, 0);
    return f.flagOver() == WFM_CURVEFLAG_NO && f.flagUnder() == WFM_CURVEFLAG_NO && f.flagValid() == WFM_CURVEFLAG_NO &&
           f.flagNulls() == WFM_CURVEFLAG_YES;
}

void WfmFacade::setCurveBufferStateToNull(uint32_t c)
{
    WfmCurveStateFlags f = getCurveState(c, 0);
    f.setFlagOver(WFM_CURVEFLAG_NO);
    f.setFlagUnder(WFM_CURVEFLAG_NO);
    f.setFlagValid(WFM_CURVEFLAG_NO);
    f.setFlagNulls(WFM_CURVEFLAG_YES);
    setCurveState(f, c, 0);
}

void WfmFacade::fillWithNullValue(uint32_t c, uint32_t w, bool absolute)
{
    const ExpFormatType format = getExplicitDimensionFormat(0, w);
    void* begin = getBegOfCurveStorage(c, w);
    void* end = getEndOfCurveStorage(c, w);
    const int32_t n32 = getNValueINT32(0, w);
    switch (format) {
    case EXPLICIT_INT16: fillWhole<int16_t>(begin, end, getNValueINT16(0, w)); break;
    case EXPLICIT_INT32: fillWhole<int32_t>(begin, end, n32); break;
    case EXPLICIT_UINT32:
        fillWhole<int32_t>(begin, end, absolute && n32 < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(n32)) : n32);
        break;
    case EXPLICIT_UINT64: {
        const int64_t wide = n32;
        fillWhole<int64_t>(begin, end, absolute && wide < 0 ? -wide : wide);
        break;
    }
    case EXPLICIT_FP32: fillWhole<float>(begin, end, getNValueFP32(0, w)); break;
    case EXPLICIT_FP64: fillWhole<double>(begin, end, static_cast<double>(getNValueFP32(0, w))); break;
    default: __assert("Assertion failed: format <= EXPLICIT_FP64, file ../src/WFM_Facade, buffer fill\n");
    }
}

void WfmFacade::initializeWaveformBufferToNull(uint32_t c, uint32_t w)
{
    if (c >= getNumberOfWaveformBuffers(0) || isCurveBufferNull(c))
        return;
    fillWithNullValue(c, w, false);
    setCurveBufferStateToNull(c);
}

void WfmFacade::initializeWaveformBuffer(short c, uint32_t w)
{
    fillWithNullValue(static_cast<uint32_t>(static_cast<uint16_t>(c)), w, true);
}

void WfmFacade::initializeAllWaveformBuffersToNull()
{
    const uint32_t count = getNumberOfWaveformsInSet();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t curves = getNumberOfWaveformBuffers(i);
        for (uint32_t k = 0; k < curves; ++k) initializeWaveformBufferToNull(k, i);
    }
    markAllCurvesEmpty();
}

void WfmFacade::initializeWaveformToNULL()
{
    switch (getWaveformDataType(0)) {
    case WFMDATA_SCALAR_MEAS:
        setMeasurementValue(dblNAN());
        clearAllValidityValues(0, 0);
        clearAllValidityValues(1, 0);
        break;
    case WFMDATA_SCALAR_CONST: setManifestConstantValue(dblNAN()); break;
    case WFMDATA_VECTOR:
    case WFMDATA_PIXMAP:
    case WFMDATA_ZIZIR: initializeAllWaveformBuffersToNull(); break;
    case WFMDATA_INVALID: break;
    default: __assert("Assertion failed: dataType <= WFMDATA_ZIZIR, file ../src/WFM_Facade, initializeWaveformToNULL\n");
    }
}

// ---------------------------------------------------------------- mixed sets

void WfmFacade::addWaveformToMixedWfmList(WfmDataType kind, uint32_t index, unsigned short expCount,
                                          unsigned short impCount)
{
    WfmSet* s = waveformSetPtr;
    if (s->setType != WFMSET_MIXED || s->wfmList.multiple == nullptr || index >= s->wfmCnt)
        __assert("Assertion failed: index < wfmCnt of a mixed set, file ../src/WFM_Facade, addWaveformToMixedWfmList\n");
    if (s->wfmListPtrGet(index) != nullptr)
        __assert("Assertion failed: waveformSetPtr->wfmList.multiple[index] == NULL, file ../src/WFM_Facade, "
                 "addWaveformToMixedWfmList\n");
    ScopeData* r = nullptr;
    switch (kind) {
    case WFMDATA_SCALAR_MEAS: r = new Measurement(); break;
    case WFMDATA_SCALAR_CONST: r = new ManifestConstant(); break;
    case WFMDATA_VECTOR: {
        auto* v = new VList(kind);
        v->setNumberOfUpdateSpecs(1);
        v->setNumberOfImplicitDimensions(impCount);
        v->expDimCntSet(expCount);
        v->setCurveRefCnt(expCount);
        r = v;
        break;
    }
    case WFMDATA_PIXMAP:
    case WFMDATA_ZIZIR: {
        PixMap* p = kind == WFMDATA_PIXMAP ? new PixMap() : new ZizIrPixMap();
        p->setNumberOfUpdateSpecs(1);
        p->setNumberOfImplicitDimensions(impCount);
        p->createExplicitDimension();
        r = p;
        break;
    }
    default:
        __assert("Assertion failed: dataType != WFMDATA_INVALID, file ../src/WFM_Facade, addWaveformToMixedWfmList\n");
    }
    r->typeSet(kind);
    s->wfmList.multiple[index] = r;
}

// ---------------------------------------------------------------- special duplication

void WfmFacade::copyDataForSpecialDuplication(const WfmFacade* src)
{
    if (tracing())
        SYS_syncLogMsg("*** Entering copyDataForSpecialDuplication.\n");

    // 1. Set level.
    setWfmSetSlotID(src->getWfmSetSlotID());
    setWaveformSourceSlot(src->getWaveformSourceSlot());
    setAcquisitionCounter(src->getAcquisitionCounter());
    setTransactionStamp(src->getTransactionStamp());
    if (src->isWfmSetStatic())
        makeWfmSetStatic();
    else
        makeWfmSetLive();

    // 2. Record 0.
    setGeneralPurposeCounter(src->getGeneralPurposeCounter(0), 0);
    setAccumulatedWfmCnt(src->getAccumulatedWfmCnt(0), 0);
    setTargetAccumulationCnt(src->getTargetAccumulationCnt(0), 0);
    initializeEtBins(0, 0);

    // 3. Base 0.
    setSweepMode(src->getSweepMode(0, 0), 0, 0);
    setBaseType(src->getBaseType(0, 0), 0, 0);
    setRealPointSpacing(src->getRealPointSpacing(0, 0), 0, 0);

    // 4. Implicit dimension 0 with its user view.
    char text[MAX_UNITS_LENGTH];
    setImplicitDimensionScale(src->getImplicitDimensionScale(0, 0), 0, 0);
    setImplicitDimensionOffset(src->getImplicitDimensionOffset(0, 0), 0, 0);
    setImplicitDimensionSize(src->getImplicitDimensionSize(0, 0), 0, 0);
    src->getImplicitDimensionUnits(text, 0, 0);
    setImplicitDimensionUnits(text, 0, 0);
    setImplicitDimensionMinExtent(src->getImplicitDimensionMinExtent(0, 0), 0, 0);
    setImplicitDimensionMaxExtent(src->getImplicitDimensionMaxExtent(0, 0), 0, 0);
    setImplicitDimensionResolution(src->getImplicitDimensionResolution(0, 0), 0, 0);
    setImplicitDimensionReferencePoint(src->getImplicitDimensionReferencePoint(0, 0), 0, 0);
    setDataSpacing(src->getDataSpacing(0, 0), 0, 0);
    setHorizontalReference(src->getHorizontalReference(0, 0), 0, 0);
    setTriggerDelay(src->getTriggerDelay(0, 0), 0, 0);
    setImplicitDimensionUserViewScale(src->getImplicitDimensionUserViewScale(0, 0), 0, 0);
    src->getImplicitDimensionUserViewUnits(text, 0, 0);
    setImplicitDimensionUserViewUnits(text, 0, 0);
    setImplicitDimensionUserViewOffset(src->getImplicitDimensionUserViewOffset(0, 0), 0, 0);
    setImpDimUserViewPointDensity(src->getImplicitDimensionUserViewPointDensity(0, 0), 0, 0);

    // 5. The vertical axis.
    const WfmDataType dstKind = getWaveformDataType(0);
    const WfmDataType srcKind = src->getWaveformDataType(0);
    bool copyExplicit = false;
    if (isPixMapKind(dstKind)) {
        if (!isPixMapKind(srcKind)) {
            // The source's vertical axis becomes the pixmap's row axis.
            setImplicitDimensionScale(src->getExplicitDimensionScale(0, 0), 1, 0);
            setImplicitDimensionOffset(src->getExplicitDimensionOffset(0, 0), 1, 0);
            setImplicitDimensionSize(src->getExplicitDimensionSize(0, 0), 1, 0);
            src->getExplicitDimensionUnits(text, 0, 0);
            setImplicitDimensionUnits(text, 1, 0);
            setImplicitDimensionMinExtent(src->wfmExplicitDimensionMinExtentGet(0, 0), 1, 0);
            setImplicitDimensionMaxExtent(src->wfmExplicitDimensionMaxExtentGet(0, 0), 1, 0);
            setImplicitDimensionResolution(src->getExplicitDimensionResolution(0, 0), 1, 0);
            setImplicitDimensionReferencePoint(src->getExplicitDimensionReferencePoint(0, 0), 1, 0);
            setImplicitDimensionUserViewScale(src->getExplicitDimensionUserViewScale(0, 0), 1, 0);
            src->getExplicitDimensionUserViewUnits(text, 0, 0);
            setImplicitDimensionUserViewUnits(text, 1, 0);
            setImplicitDimensionUserViewOffset(src->getExplicitDimensionUserViewOffset(0, 0), 1, 0);
            setImpDimUserViewPointDensity(src->getExplicitDimensionUserViewPointDensity(0, 0), 1, 0);
        } else {
            setImplicitDimensionScale(src->getImplicitDimensionScale(1, 0), 1, 0);
            setImplicitDimensionOffset(src->getImplicitDimensionOffset(1, 0), 1, 0);
            setImplicitDimensionSize(src->getImplicitDimensionSize(1, 0), 1, 0);
            src->getImplicitDimensionUnits(text, 1, 0);
            setImplicitDimensionUnits(text, 1, 0);
            setImplicitDimensionMinExtent(src->getImplicitDimensionMinExtent(1, 0), 1, 0);
            setImplicitDimensionMaxExtent(src->getImplicitDimensionMaxExtent(1, 0), 1, 0);
            setImplicitDimensionResolution(src->getImplicitDimensionResolution(1, 0), 1, 0);
            setImplicitDimensionReferencePoint(src->getImplicitDimensionReferencePoint(1, 0), 1, 0);
            setImplicitDimensionUserViewScale(src->getImplicitDimensionUserViewScale(1, 0), 1, 0);
            src->getImplicitDimensionUserViewUnits(text, 1, 0);
            setImplicitDimensionUserViewUnits(text, 1, 0);
            setImplicitDimensionUserViewOffset(src->getImplicitDimensionUserViewOffset(1, 0), 1, 0);
            setImpDimUserViewPointDensity(src->getImplicitDimensionUserViewPointDensity(1, 0), 1, 0);
            copyExplicit = true;
        }
    } else if (dstKind == WFMDATA_VECTOR && srcKind == WFMDATA_VECTOR) {
        setNumberOfAcquiredTrevanishs(src->getNumberOfAcquiredTrevanishs(0), 0);
        copyExplicit = true;
    }

    // 6. Explicit dimension 0 with its user view.
    if (copyExplicit) {
        setExplicitDimensionScale(src->getExplicitDimensionScale(0, 0), 0, 0);
        setExplicitDimensionOffset(src->getExplicitDimensionOffset(0, 0), 0, 0);
        setExplicitDimensionSize(src->getExplicitDimensionSize(0, 0), 0, 0);
        src->getExplicitDimensionUnits(text, 0, 0);
        setExplicitDimensionUnits(text, 0, 0);
        setExplicitDimensionMinExtent(src->wfmExplicitDimensionMinExtentGet(0, 0), 0, 0);
        setExplicitDimensionMaxExtent(src->wfmExplicitDimensionMaxExtentGet(0, 0), 0, 0);
        setExplicitDimensionResolution(src->getExplicitDimensionResolution(0, 0), 0, 0);
        setExplicitDimensionReferencePoint(src->getExplicitDimensionReferencePoint(0, 0), 0, 0);
        setExplicitDimensionFormat(src->getExplicitDimensionFormat(0, 0), 0, 0);
        setExplicitDimensionStorageType(src->getExplicitDimensionStorageType(0, 0), 0, 0);
        setNValueFP32(src->getNValueFP32(0, 0), 0, 0);
        setOverRangeINT32(src->getOverRangeINT32(0, 0), 0, 0);
        setUnderRangeINT32(src->getUnderRangeINT32(0, 0), 0, 0);
        setHighRangeINT32(src->getHighRangeINT32(0, 0), 0, 0);
        setLowRangeINT32(src->getLowRangeINT32(0, 0), 0, 0);
        setExplicitDimensionUserViewScale(src->getExplicitDimensionUserViewScale(0, 0), 0, 0);
        src->getExplicitDimensionUserViewUnits(text, 0, 0);
        setExplicitDimensionUserViewUnits(text, 0, 0);
        setExplicitDimensionUserViewOffset(src->getExplicitDimensionUserViewOffset(0, 0), 0, 0);
        setExplicitDimensionUserViewPointDensity(src->getExplicitDimensionUserViewPointDensity(0, 0), 0, 0);
    }

    // 7. Curve 0 and update record 0.
    setCurveState(src->getCurveState(0, 0), 0, 0);
    setCurveCheckSumType(src->getCurveCheckSumType(0, 0), 0, 0);
    setCurvePreChargeOffsetInBytes(src->getCurvePreChargeOffsetInBytes(0, 0), 0, 0);
    setCurveDataOffsetInBytes(src->getCurveDataOffsetInBytes(0, 0), 0, 0);
    setPostChargeStartOffsetInBytes(src->getPostChargeStartOffsetInBytes(0, 0), 0, 0);
    setPostChargeStopOffsetInBytes(src->getPostChargeStopOffsetInBytes(0, 0), 0, 0, 0);
    setEndOfCurveBufferOffsetInBytes(src->getEndOfCurveBufferOffsetInBytes(0, 0), 0, 0);
    setRealPointOffset(src->getRealPointOffset(0, 0), 0, 0);
    setTTOffset(src->getTTOffset(0, 0), 0, 0);
    setTimeStampFractionalSeconds(src->getTimeStampFractionalSeconds(0, 0), 0, 0);
    setTimeStampGmtSeconds(src->getTimeStampGmtSeconds(0, 0), 0, 0);

    // 8. Segmented to segmented: every frame takes frame 0's layout and its own stamp.
    if (getWaveformSetType() == WFMSET_TREVANISH && src->getWaveformSetType() == WFMSET_TREVANISH) {
        const uint32_t frames = getNumberOfWaveformBuffers(0);
        for (uint32_t k = 0; k < frames; ++k) {
            if (tracing())
                SYS_syncLogMsg("### COPY DATA: copying curve[%d] data of trevanish wfm.\n", k);
            setCurvePreChargeOffsetInBytes(src->getCurvePreChargeOffsetInBytes(0, 0), k, 0);
            setCurveDataOffsetInBytes(src->getCurveDataOffsetInBytes(0, 0), k, 0);
            setPostChargeStartOffsetInBytes(src->getPostChargeStartOffsetInBytes(0, 0), k, 0);
            setPostChargeStopOffsetInBytes(src->getPostChargeStopOffsetInBytes(0, 0), 0, k, 0);
            setEndOfCurveBufferOffsetInBytes(src->getEndOfCurveBufferOffsetInBytes(0, 0), k, 0);
            if (tracing())
                SYS_syncLogMsg("### COPY DATA: copying updateSpec[%d] data of trevanish wfm.\n", k);
            setRealPointOffset(src->getRealPointOffset(0, 0), k, 0);
            setTTOffset(src->getTTOffset(0, 0), k, 0);
            setTimeStampFractionalSeconds(src->getTimeStampFractionalSeconds(k, 0), k, 0);
            setTimeStampGmtSeconds(src->getTimeStampGmtSeconds(k, 0), k, 0);
        }
    } else if ((dstKind == WFMDATA_PIXMAP && srcKind == WFMDATA_PIXMAP) ||
               (dstKind == WFMDATA_ZIZIR && srcKind == WFMDATA_ZIZIR)) {
        // 9. Pixmap to pixmap of the same kind.
        setPixMapDisplayFormat(src->getPixMapDisplayFormat(0), 0);
        setPixMapMaxValue(src->getPixMapMaxValue(0), 0);
    }

    if (tracing())
        SYS_syncLogMsg("*** Exiting copyDataForSpecialDuplication.\n");
}

// ---------------------------------------------------------------- set-kind conversions

void WfmFacade::makeWaveformSetTypeTrevanish(uint32_t frames)
{
    WfmFacade old(WFMSET_INVALID);
    old.replaceSet(takeSet(new WfmSet(1u)));
    setNumberOfTrevanishs(frames, 0);
    copyDataForSpecialDuplication(&old);
    setNumberOfAcquiredTrevanishs(0, 0);
}

void WfmFacade::makeWaveformSetTypeYTvector()
{
    WfmFacade old(WFMSET_INVALID);
    old.replaceSet(takeSet(new WfmSet(WFMDATA_VECTOR, 1)));
    WfmSet* oldSet = old.waveformSetPtr;
    if (oldSet->setType == WFMSET_TREVANISH) {
        oldSet->setType = WFMSET_SINGLE;
    } else if (auto* p = dynamic_cast<PixMap*>(oldSet->wfmListPtrGet(0))) {
        // The pixmap's explicit dimension is not carried over: release it once.
        delete p->expDimPtr;
        p->expDimPtr = nullptr;
    }
    copyDataForSpecialDuplication(&old);
}

void WfmFacade::makeWaveformSetTypePixMap() { makeWaveformSetTypePixMapType(WFMDATA_PIXMAP); }

void WfmFacade::makeWaveformSetTypeZizIrPixMap() { makeWaveformSetTypePixMapType(WFMDATA_ZIZIR); }

void WfmFacade::makeWaveformSetTypePixMapType(WfmDataType kind)
{
    if (!(kind == WFMDATA_PIXMAP || kind == WFMDATA_ZIZIR))
        __assert("Assertion failed: dataType == WFMDATA_PIXMAP || dataType == WFMDATA_ZIZIR, file "
                 "../src/WFM_Facade, makeWaveformSetTypePixMapType\n");
    WfmFacade old(WFMSET_INVALID);
    old.replaceSet(takeSet(new WfmSet(kind, 2)));
    old.waveformSetPtr->setType = WFMSET_SINGLE;
    const WfmFacade* src = &old;
    copyDataForSpecialDuplication(src);

    setPixMapBufferSizeValues(EXPLICIT_UINT64, 200, 500, 1);
    setExplicitDimensionStorageType(EXPLICIT_COLUMN_ORDER, 0, 0);
    setPixMapDisplayFormat(DSY_FORMAT_YT, 0);
    setImplicitDimensionScale(src->getImplicitDimensionScale(0, 0) * src->getImplicitDimensionSize(0, 0) / 500.0, 0, 0);
    setImplicitDimensionOffset(src->getExplicitDimensionOffset(0, 0) + src->getExplicitDimensionScale(0, 0) * 6400.0 * 3.96,
                               1, 0);
    setExplicitDimensionScale(1.0, 0, 0);
    setExplicitDimensionOffset(0.0, 0, 0);
    setExplicitDimensionResolution(1.0, 0, 0);
    setExplicitDimensionReferencePoint(0.0, 0, 0);
    setExplicitDimensionUserViewScale(1.0, 0, 0);
    setExplicitDimensionUserViewPointDensity(1, 0, 0);
    setImplicitDimensionScale(src->getExplicitDimensionScale(0, 0) * -256.0, 1, 0);
    setImplicitDimensionUserViewScale(src->getExplicitDimensionUserViewScale(0, 0), 1, 0);
}
