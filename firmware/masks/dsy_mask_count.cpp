#include "masks/dsy_mask_count.h"

#include <atomic>
#include <cstring>

#include "display/driver/dsy_mask_hits.h"
#include "display/markers/dsy_markers.h"
#include "display/records/dsy_zoom_records.h"
#include "display/settings/dsy_exec_settings.h"
#include "display/traces/dsy_trevanish_readout.h"
#include "mapper/up_data/up_data_sender.h"
#include "masks/mask_display.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

MaskDataSlot maskData[kMaskCountSegments];
DsyMaskCount autofitMaskCount;

namespace {

constexpr uint32_t ON = 0x00268004u;
constexpr uint32_t maskCount_hitsOnTheSource = 0x01858058u;
constexpr uint32_t maskCount_hitsPerSegmentOnTheSource = 0x01860058u;

DsyMaskCount* displayCounter = nullptr;

bool isPixmapKind(WfmDataType kind) { return kind == WFMDATA_PIXMAP || kind == WFMDATA_ZIZIR; }

}  // namespace

DsyMaskCount::DsyMaskCount() = default;

DsyMaskCount::~DsyMaskCount()
{
    delete strategy;
}

uint64_t DsyMaskCount::getSegmentHits(int32_t index) const
{
    return index >= 0 && index < kMaskCountSegments ? segmentHits[index] : 0;
}

Conversions_Strategy* DsyMaskCount::Mask_Select_Conversion_Strategy(WfmFacade* wfm)
{
    if (wfm == nullptr)
        return nullptr;
    switch (wfmGetWaveformDataType(wfm, 0)) {
    case WFMDATA_VECTOR: return Conversions_Strategy::Select_Conversion_Strategy(wfm, 0, 0);
    case WFMDATA_PIXMAP:
    case WFMDATA_ZIZIR: return Pixmap_Conversions_Strategy::Select_Conversion_Strategy(wfm, 0, 0);
    case WFMDATA_SCALAR_MEAS:
    case WFMDATA_SCALAR_CONST: return nullptr;
    default: SYS_ASSERT(0);
    }
}

void DsyMaskCount::initConversionStrategy(WfmFacade* wfm)
{
    delete strategy;
    strategy = nullptr;
    strategy = Mask_Select_Conversion_Strategy(wfm);
}

MaskProxy* DsyMaskCount::getMaskInfo(int32_t segment, void** limits)
{
    SYS_ASSERT(segment >= 0 && segment < kMaskCountSegments);
    MaskDataSlot& slot = maskData[segment];
    if (limits != nullptr)
        *limits = slot.limits;
    return slot.proxy.indexCountGet() > 0 ? &slot.proxy : nullptr;
}

void DsyMaskCount::resetCounts()
{
    totalHits = 0;
    std::memset(segmentHits, 0, sizeof segmentHits);
}

void DsyMaskCount::saveCounts()
{
    savedTotal = totalHits;
    std::memcpy(savedSegmentHits, segmentHits, sizeof segmentHits);
}

void DsyMaskCount::restoreCounts()
{
    totalHits = savedTotal;
    std::memcpy(segmentHits, savedSegmentHits, sizeof segmentHits);
}

void DsyMaskCount::reset_savedCounts()
{
    savedTotal = 0;
    std::memset(savedSegmentHits, 0, sizeof savedSegmentHits);
}

void DsyMaskCount::upMapHitCounts()
{
    MapperUpDataSender* sender = UpMapperQueues[UPQ_IMMEDIATE];
    if (sender == nullptr)
        return;
    sender->lock(1);
    sender->sendLongLong(maskCount_hitsOnTheSource, static_cast<int64_t>(totalHits));
    for (int32_t i = 0; i < kMaskCountSegments; ++i)
        sender->sendLongLongAt(maskCount_hitsPerSegmentOnTheSource, i, static_cast<int64_t>(segmentHits[i]));
    sender->sendEot();
    sender->unlock(1);
}

void DsyMaskCount::initMathMaskEnvelope(MaskDisplay* mask, unsigned short segment, MaskEnvelope* env,
                                        MaskProxy* proxy)
{
    auto touched = [&](int32_t c) {
        const segmentLine* line = dsyGetSegmentLine(mask, segment, static_cast<unsigned short>(c));
        return line != nullptr && line->top != -1;
    };
    int32_t first = 0;
    for (int32_t c = 0; c < kMaskColumns; ++c)
        if (touched(c)) {
            first = c;
            break;
        }
    int32_t last = 0;
    for (int32_t c = kMaskColumns - 1; c >= 1; --c)
        if (touched(c)) {
            last = c;
            break;
        }
    for (int32_t c = first; c <= last; ++c) {
        const segmentLine* line = dsyGetSegmentLine(mask, segment, static_cast<unsigned short>(c));
        const int32_t top = line != nullptr ? line->top : -1;
        const int32_t bottom = line != nullptr ? line->bottom : -1;
        env->column[c].bottom = static_cast<float>(rows - 1 - bottom);
        env->column[c].top = static_cast<float>(rows - 1 - top);
    }
    proxy->startIndexSet(first);
    proxy->indexCountSet(last - first + 1);
}

void DsyMaskCount::initMathMaskDefn(MaskDisplay* mask)
{
    if (strategy == nullptr)
        return;
    rows = dsyExecZGD()->state == ON ? 2 * lUpperYLocation : 400;
    rowBand = rows / 8;
    for (int32_t s = 0; s < kMaskCountSegments; ++s) {
        MaskDataSlot& slot = maskData[s];
        const auto segment = static_cast<unsigned short>(s);
        if (dsyGetSegmentVertexCount(mask, segment) < 1) {
            // An empty slot spans no column and counts nothing.
            slot.proxy.startIndexSet(0);
            slot.proxy.indexCountSet(0);
            continue;
        }
        MaskEnvelope env;
        std::memset(&env, 0, sizeof env);
        initMathMaskEnvelope(mask, segment, &env, &slot.proxy);
        int32_t nbytes = 0;
        strategy->dsyMaskConvert(slot.limits, slot.proxy, &env, nbytes, rows, rowBand);
        if (nbytes > LCL_BUF_SIZE)
            __assert("Assertion failed: nbytes <= (Long)LCL_BUF_SIZE\n");
    }
    newMask = false;
}

bool DsyMaskCount::maskcount(WfmFacade* wfm, uint32_t countingState)
{
    bool result = false;
    if (wfm == nullptr)
        return false;
    const WfmDataType kind = wfmGetWaveformDataType(wfm, 0);
    double offset = 0.0, scale = 0.0;
    if (kind == WFMDATA_VECTOR) {
        offset = wfmGetExplicitDimensionUserViewOffset(wfm, 0, 0);
        scale = wfmGetExplicitDimensionUserViewScale(wfm, 0, 0);
    } else if (isPixmapKind(kind)) {
        offset = wfmGetImplicitDimensionUserViewOffset(wfm, 1, 0);
        scale = wfmGetImplicitDimensionUserViewScale(wfm, 1, 0);
        // An accumulating map holds everything since its clearing: count it whole
        // on top of what was saved before that clearing.
        if (wfm->isWfmSetStatic() != 0 || wfm->isWfmSetLivePersistent())
            restoreCounts();
    } else if (kind == WFMDATA_SCALAR_MEAS || kind == WFMDATA_SCALAR_CONST) {
        // A scalar never is a mask source; it is not worth stopping the display for.
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true))
            SYS_logMsg("dsyMaskCount: a record of kind %d is not counted\n", static_cast<int>(kind));
        return false;
    } else {
        SYS_ASSERT(0);
    }
    const WfmSlotIdType slot = wfmGetSlotID(wfm);
    const auto length = static_cast<int32_t>(wfmGetRecordLength(wfm));
    const auto set = static_cast<int32_t>(wfm->getWaveformSetType());
    const bool changed = slot != sourceSlot || kind != dataType || length != recordLength || offset != viewOffset ||
                         scale != viewScale || set != setType;
    MaskDisplay* mask = ptrMask;
    if (changed || strategy == nullptr) {
        initConversionStrategy(wfm);
        sourceSlot = slot;
        dataType = kind;
        recordLength = length;
        setType = set;
        viewOffset = offset;
        viewScale = scale;
        if (!newMask) {
            initMathMaskDefn(mask);
            if (!autofitJustChangedPos()) {
                resetCounts();
                result = true;
            }
        }
    }
    if (strategy == nullptr)
        return result;
    const uint16_t frame = dsyTrevanishNumber(wfm);
    strategy->setwfmcntWfmIndex(frame);
    strategy->refresh(wfm);
    strategy->setRecordAccessInfo(0, frame);
    if (newMask) {
        initMathMaskDefn(mask);
        if (!autofitJustChangedPos()) {
            resetCounts();
            result = true;
        }
    }
    for (int32_t index = 0; index < kMaskCountSegments; ++index) {
        void* limits = nullptr;
        MaskProxy* proxy = getMaskInfo(index, &limits);
        uint64_t hits = 0;
        if (proxy != nullptr)
            hits = static_cast<uint64_t>(strategy->maskCount(*proxy, limits, rows, rowBand,
                                                             dsyHighlightUpperGratMaskHits, highlightHits ? 1 : 0));
        segmentHits[index] += hits;
        totalHits += hits;
    }
    if (countingState == ON && upMapEnabled)
        upMapHitCounts();
    return result;
}

DsyMaskCount* dsyMaskCounter() { return displayCounter; }

DsyMaskCount* dsyMaskCountCreate()
{
    if (displayCounter == nullptr) {
        displayCounter = new DsyMaskCount();
        pdmcMaskCount = displayCounter;
    }
    return displayCounter;
}

// The entries act on the display's counter; before it exists they do nothing.
bool dsyMaskCount(WfmFacade* wfm)
{
    return displayCounter != nullptr && displayCounter->maskcount(wfm, dsyMaskCountingState());
}
void dsyMaskCountReset()
{
    if (displayCounter != nullptr)
        displayCounter->resetCounts();
}
void dsyMaskCountUpMapHitCounts()
{
    if (displayCounter != nullptr)
        displayCounter->upMapHitCounts();
}
void dsyMaskCountUpMapHitCountsON()
{
    if (displayCounter != nullptr)
        displayCounter->hitCountUpMapON();
}
void dsyMaskCountUpMapHitCountsOFF()
{
    if (displayCounter != nullptr)
        displayCounter->hitCountUpMapOFF();
}
uint64_t dsyMaskCountTotalHits() { return displayCounter != nullptr ? displayCounter->getTotalHits() : 0; }
uint64_t dsyMaskCountSegmentHits(int32_t index)
{
    return displayCounter != nullptr ? displayCounter->getSegmentHits(index) : 0;
}
void dsyMaskCountSetNewMask()
{
    if (displayCounter != nullptr)
        displayCounter->setNewMask();
}
void dsyMaskCountClearNewMask()
{
    if (displayCounter != nullptr)
        displayCounter->clearNewMask();
}
void dsyMaskCountHighlightHitsOn()
{
    if (displayCounter != nullptr)
        displayCounter->highlightHitsOn();
}
void dsyMaskCountHighlightHitsOff()
{
    if (displayCounter != nullptr)
        displayCounter->highlightHitsOff();
}
uint8_t dsyMaskCountHighlightHitsState()
{
    return displayCounter != nullptr && displayCounter->highlightHitsState() ? 1 : 0;
}

SHELL_FUNC(dsyMaskCountTotalHits);
