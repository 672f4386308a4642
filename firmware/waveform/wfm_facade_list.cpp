// The waveform facade seen as a list of waveforms with one curve each, and its
// curve storage in the one block a slot lends it: the forms the slot, save/recall,
// math and display code use, kept over the waveform set.
#include <new>

#include "waveform/wfm_facade.h"
#include "waveform/wfm_records.h"
#include "waveform/wfm_set.h"

namespace {

bool keepsCurve(int32_t dataType)
{
    return dataType == WFMDATA_VECTOR || dataType == WFMDATA_PIXMAP || dataType == WFMDATA_ZIZIR;
}

// A new set takes over the set-level values of the one it replaces.
WfmSet* withSetFieldsOf(WfmSet* fresh, const WfmSet& old)
{
    fresh->slotID = old.slotID;
    fresh->sourceSlot = old.sourceSlot;
    fresh->acquisitionCounter = old.acquisitionCounter;
    fresh->transactionStamp = old.transactionStamp;
    fresh->isStatic = old.isStatic;
    fresh->isPersistent = old.isPersistent;
    return fresh;
}

}  // namespace

void WfmFacade::layOutWaveform(uint32_t w, uint32_t curveBytes)
{
    if (!keepsCurve(getWaveformDataType(w)))
        return;
    if (getWaveformDataType(w) == WFMDATA_VECTOR) {
        setWaveformSizeAndOffsets(EXPLICIT_INT16, 0, curveBytes / 2, 0, curveBytes % 2, 0, 0, w);
        return;
    }
    setCurvePreChargeOffsetInBytes(0, 0, w);
    setCurveDataOffsetInBytes(0, 0, w);
    setPostChargeStartOffsetInBytes(curveBytes, 0, w);
    setPostChargeStopOffsetInBytes(curveBytes, 0, 0, w);
}

void WfmFacade::createSingleWfmList(int32_t dataType, uint32_t curveBytes)
{
    replaceSet(withSetFieldsOf(new WfmSet(static_cast<WfmDataType>(dataType), 1), *waveformSetPtr));
    kept.holds.assign(1, false);
    layOutWaveform(0, curveBytes);
}

void WfmFacade::addWaveform(int32_t dataType, uint32_t curveBytes)
{
    const uint32_t count = getNumberOfWaveformsInSet();
    if (count == 0) {
        createSingleWfmList(dataType, curveBytes);
        return;
    }
    // One more record: the set becomes a mixed set holding the earlier records.
    auto* mixed = new WfmSet(WFMSET_MIXED, count + 1);
    for (uint32_t k = 0; k < count; ++k) {
        mixed->wfmList.multiple[k] = record(k);
        if (waveformSetPtr->setType == WFMSET_MIXED)
            waveformSetPtr->wfmList.multiple[k] = nullptr;
        else
            waveformSetPtr->wfmList.single = nullptr;
    }
    replaceSet(withSetFieldsOf(mixed, *waveformSetPtr));
    const auto kind = static_cast<WfmDataType>(dataType);
    const bool pixmap = kind == WFMDATA_PIXMAP || kind == WFMDATA_ZIZIR;
    addWaveformToMixedWfmList(kind, count, 1, pixmap ? 2 : 1);
    kept.holds.resize(count + 1, false);
    layOutWaveform(count, curveBytes);
}

int WfmFacade::waveformCount() const { return static_cast<int>(getNumberOfWaveformsInSet()); }

WfmFacade::WaveformRecord WfmFacade::waveformRecord(int k) const
{
    const auto w = static_cast<uint32_t>(k);
    WaveformRecord r;
    r.dataType = getWaveformDataType(w);
    if (keepsCurve(r.dataType)) {
        r.curveBytes = getEndOfCurveBufferOffsetInBytes(0, w);
        r.curveBuffer = getBegOfCurveStorage(0, w);
    }
    r.holdsData = w < kept.holds.size() && kept.holds[w];
    return r;
}

void WfmFacade::setHoldsData(int k, bool holds)
{
    const auto w = static_cast<uint32_t>(k);
    if (w >= kept.holds.size())
        kept.holds.resize(w + 1, false);
    kept.holds[w] = holds;
}

WfmFacade* WfmFacade::duplicateHeader() const
{
    auto* copy = new (std::nothrow) WfmFacade(*this);
    if (copy)
        copy->kept.holds.assign(copy->kept.holds.size(), false);
    return copy;
}

uint32_t WfmFacade::curveBytesTotal() const
{
    uint32_t total = 0;
    for (uint32_t w = 0; w < getNumberOfWaveformsInSet(); ++w) {
        if (!keepsCurve(getWaveformDataType(w)))
            continue;
        for (uint32_t c = 0; c < getNumberOfWaveformBuffers(w); ++c) total += getEndOfCurveBufferOffsetInBytes(c, w);
    }
    return total;
}

void WfmFacade::layOutCurveBuffers(void* block, uint32_t bytes)
{
    uint32_t used = 0;
    for (uint32_t w = 0; w < getNumberOfWaveformsInSet(); ++w) {
        if (!keepsCurve(getWaveformDataType(w)))
            continue;
        for (uint32_t c = 0; c < getNumberOfWaveformBuffers(w); ++c) {
            const uint32_t size = getEndOfCurveBufferOffsetInBytes(c, w);
            const bool fits = block != nullptr && size <= bytes - used;
            char* start = fits ? static_cast<char*>(block) + used : nullptr;
            setBegOfCurveStorage(start, c, w);
            setEndOfCurveStorage(fits ? start + size : nullptr, c, w);
            if (fits)
                used += size;
        }
    }
}

void WfmFacade::markAllCurvesEmpty() { kept.holds.assign(kept.holds.size(), false); }

bool WfmFacade::recordZeroKeepsCurve() const
{
    return getNumberOfWaveformsInSet() != 0 && waveformSetPtr->wfmListPtrGet(0) != nullptr &&
           keepsCurve(getWaveformDataType(0));
}

void* WfmFacade::getCurveBufferStartPtr() const { return recordZeroKeepsCurve() ? getBegOfCurveStorage(0, 0) : nullptr; }

void* WfmFacade::getCurveBufferEndPtr() const { return recordZeroKeepsCurve() ? getEndOfCurveStorage(0, 0) : nullptr; }

void WfmFacade::setCurveStorage(void* start, unsigned bytes)
{
    setBegOfCurveStorage(start, 0, 0);
    setEndOfCurveStorage(start ? static_cast<char*>(start) + bytes : nullptr, 0, 0);
}

uint32_t WfmFacade::getCurveBufferSizeInBytes() const
{
    return recordZeroKeepsCurve() ? getEndOfCurveBufferOffsetInBytes(0, 0) : 0;
}

void WfmFacade::setLivePersistent(bool persistent)
{
    if (persistent)
        makeWfmSetLivePersistent();
    else
        makeWfmSetNonPersistent();
}
