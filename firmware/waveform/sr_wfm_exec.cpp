#include "waveform/sr_wfm_exec.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "mapper/cpp_net_mgr.h"
#include "mapper/immediate_q_access.h"
#include "mapper/up_data_sender.h"
#include "mapper/util_map.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "waveform/ref_wfm_header.h"
#include "waveform/sr_wfm_slots.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_access.h"

int32_t srWfmWriteRequestList[SR_WFM_REFS] = {};
WfmFacade* srWfmWriteGrantList[SR_WFM_REFS] = {};
int32_t srWfmReadRequestList[SR_WFM_SLOTS] = {};
int32_t srWfmReadGrantList[SR_WFM_SLOTS] = {};
SrWfmUpMapLog srWfmUpMaps = {};
int32_t srWfmUpMapSaves = 0;

namespace {

constexpr int32_t kModeId = 0x200000;
constexpr int32_t kReadDoneId = 0x200001;
constexpr int32_t kWriteDoneId = 0x200002;
constexpr int32_t kDeleteId = 0x200003;
constexpr int32_t kRefUpdateId = 0x300000;
constexpr int32_t kFirstRefSlot = 9;
constexpr int32_t kHistogramSlot = 22;

constexpr uint32_t saveRecallWfm_mode = 0x00E68070;
constexpr uint32_t saveRecallWfm_writeWfmToIO = 0x00EB4070;
constexpr uint32_t saveRecallWfm_dataPtr = 0x00F38054;
constexpr uint32_t saveRecallWfm_sendWriteDone = 0x01514070;
constexpr uint32_t WFMwriteNone = 0x00B94004;
constexpr uint32_t WFMwriteDone = 0x00B90004;
constexpr uint32_t OFF = 0x00264004;
constexpr uint32_t DBMStrue = 0x008B4004;
constexpr uint32_t WFMnone = 0x00B80004;
constexpr uint32_t MEAShistogram = 0x004F0004;
// Codes by slot id 1-12.
constexpr uint32_t kSlotCodes[12] = {0x00448004, 0x0044C004, 0x00450004, 0x00454004, 0x00484004, 0x00488004,
                                     0x0048C004, 0x006AC004, 0x004A0004, 0x004A4004, 0x004A8004, 0x004AC004};

bool refActive[SR_WFM_REFS] = {};
Struct_SaveWfmData modeRecord{};
Struct_srReadDoneData readDoneRecord{};
Struct_srWriteDoneData writeDoneRecord{};
Struct_srDeleteRef deleteRecord{};
Struct_refUpdateData refUpdateRecord[SR_WFM_REFS] = {};
// The set handed to the save code, released when the mode returns to OFF.
int32_t saveHandle = 0;

// 0 when the code is none of the served waveforms.
WfmSlotIdType slotOfCode(uint32_t code)
{
    for (int32_t k = 0; k < 12; ++k)
        if (kSlotCodes[k] == code)
            return k + 1;
    return code == MEAShistogram ? kHistogramSlot : 0;
}

uint32_t codeOfSlot(WfmSlotIdType slot)
{
    if (slot >= 1 && slot <= 12)
        return kSlotCodes[slot - 1];
    return slot == kHistogramSlot ? MEAShistogram : 0;
}

int32_t refIndexOfSlot(WfmSlotIdType slot)
{
    SYS_ASSERT(slot >= kFirstRefSlot && slot < kFirstRefSlot + SR_WFM_REFS);
    return slot - kFirstRefSlot;
}

bool validSlot(WfmSlotIdType slot) { return slot > 0 && slot < SR_WFM_SLOTS; }

template <class Record>
void copyItem(int32_t id, Record* into)
{
    std::memcpy(into, TheUtilRtlDataList.openDataForRead(id), sizeof(Record));
}

// The points of a record: those the save/recall code gave it, else its first curve.
std::vector<int16_t> pointsOf(const WfmFacade* set)
{
    if (!set->getSrPoints().empty())
        return set->getSrPoints();
    std::vector<int16_t> points;
    if (set->waveformCount() > 0) {
        const WfmFacade::WaveformRecord& w = set->waveformRecord(0);
        if (w.curveBuffer != nullptr && w.holdsData) {
            points.resize(w.curveBytes / sizeof(int16_t));
            std::memcpy(points.data(), w.curveBuffer, points.size() * sizeof(int16_t));
        }
    }
    return points;
}

}  // namespace

void saveRecallWfmExecInitialize()
{
    std::fill(std::begin(srWfmWriteRequestList), std::end(srWfmWriteRequestList), 0);
    std::fill(std::begin(srWfmWriteGrantList), std::end(srWfmWriteGrantList), nullptr);
    std::fill(std::begin(srWfmReadRequestList), std::end(srWfmReadRequestList), 0);
    std::fill(std::begin(srWfmReadGrantList), std::end(srWfmReadGrantList), 0);
    modeRecord = Struct_SaveWfmData{};
    readDoneRecord = Struct_srReadDoneData{};
    writeDoneRecord = Struct_srWriteDoneData{};
    deleteRecord = Struct_srDeleteRef{};
    for (Struct_refUpdateData& r : refUpdateRecord)
        r = Struct_refUpdateData{};
}

void saveRecallWfmExecProcessChange(int32_t dataId)
{
    switch (dataId) {
    case kModeId:
        copyItem(dataId, &modeRecord);
        break;
    case kReadDoneId:
        copyItem(dataId, &readDoneRecord);
        break;
    case kWriteDoneId:
        copyItem(dataId, &writeDoneRecord);
        break;
    case kDeleteId:
        copyItem(dataId, &deleteRecord);
        break;
    default:
        if (dataId >= kRefUpdateId && dataId < kRefUpdateId + SR_WFM_REFS)
            copyItem(dataId, &refUpdateRecord[dataId - kRefUpdateId]);
        break;
    }
}

void saveRecallWfmExecProcessInput() {}

const Struct_SaveWfmData& srWfmModeRecord() { return modeRecord; }
uint32_t srWfmReadDoneMode() { return readDoneRecord.mode; }
const Struct_srWriteDoneData& srWfmWriteDoneRecord() { return writeDoneRecord; }
const Struct_srDeleteRef& srWfmDeletionRecord() { return deleteRecord; }
const Struct_refUpdateData& srWfmRefUpdateRecord(int32_t ref)
{
    SYS_ASSERT(ref >= 0 && ref < SR_WFM_REFS);
    return refUpdateRecord[ref];
}

uint64_t srWfmGetTransactionId() { return TheUtilRtlDataList.getTransactionId(); }

WfmSlotIdType srWfmConvertSlotID(uint32_t code)
{
    const WfmSlotIdType slot = slotOfCode(code);
    if (slot != 0)
        return slot;
    SYS_logMsg("srWfmConvertSlotID: unrecognised waveform 0x%x, slot 1 taken\n", code);
    return 1;
}

int32_t srWfmCnvrtDbWfmEnumToZeroIndexByType(uint32_t code)
{
    const WfmSlotIdType slot = slotOfCode(code);
    if (slot == kHistogramSlot)
        return 0;
    return slot == 0 ? -1 : (slot - 1) % 4;
}

int32_t isRefActive(int32_t ref) { return ref >= 0 && ref < SR_WFM_REFS && refActive[ref] ? 1 : 0; }

void makeRefActive(int32_t ref)
{
    SYS_ASSERT(ref >= 0 && ref < SR_WFM_REFS);
    refActive[ref] = true;
}

void makeRefInactive(int32_t ref)
{
    SYS_ASSERT(ref >= 0 && ref < SR_WFM_REFS);
    refActive[ref] = false;
}

int32_t srWfmSlotHasReadOrWrite(int32_t ref)
{
    SYS_ASSERT(ref >= 0 && ref < SR_WFM_REFS);
    const int32_t slot = kFirstRefSlot + ref;
    return srWfmReadRequestList[slot] || srWfmReadGrantList[slot] || srWfmWriteRequestList[ref] ||
                   srWfmWriteGrantList[ref]
               ? 1
               : 0;
}

void srWfmStoreReadRequestId(WfmSlotIdType slot)
{
    SYS_ASSERT(validSlot(slot));
    srWfmReadRequestList[slot] = 1;
}

void srWfmStoreReadGrantId(WfmSlotIdType slot)
{
    SYS_ASSERT(validSlot(slot));
    srWfmReadRequestList[slot] = 0;
    srWfmReadGrantList[slot] = 1;
}

void srWfmClearReadGrantId(WfmSlotIdType slot)
{
    SYS_ASSERT(validSlot(slot));
    srWfmReadGrantList[slot] = 0;
}

void srWfmClearAllReadRequests() { std::fill(std::begin(srWfmReadRequestList), std::end(srWfmReadRequestList), 0); }

void srWfmStoreWriteRequestId(WfmSlotIdType slot) { srWfmWriteRequestList[refIndexOfSlot(slot)] = 1; }

void srWfmStoreWriteGrantId(WfmSlotIdType slot, WfmFacade* granted)
{
    const int32_t ref = refIndexOfSlot(slot);
    srWfmWriteRequestList[ref] = 0;
    srWfmWriteGrantList[ref] = granted;
}

void srWfmClearWriteGrantId(WfmSlotIdType slot) { srWfmWriteGrantList[refIndexOfSlot(slot)] = nullptr; }

void srWfmProcessWriteCancel(int32_t ref)
{
    SYS_ASSERT(ref >= 0 && ref < SR_WFM_REFS);
    if (WfmFacade* record = srWfmWriteGrantList[ref])
        record->markAllCurvesEmpty();
}

// No record of this data model is a fast-raster pixel map: every source can be saved.
WfmFacade* srWfmIsSourceBogus(WfmFacade* source) { return source; }

void srWfmMoveDataToRef(const WfmFacade* source, WfmFacade* ref)
{
    SYS_ASSERT(source != nullptr && ref != nullptr);
    const int n = std::min(source->waveformCount(), ref->waveformCount());
    for (int k = 0; k < n; ++k) {
        const WfmFacade::WaveformRecord& from = source->waveformRecord(k);
        const WfmFacade::WaveformRecord& to = ref->waveformRecord(k);
        if (from.curveBuffer != nullptr && to.curveBuffer != nullptr) {
            std::memcpy(to.curveBuffer, from.curveBuffer, std::min(from.curveBytes, to.curveBytes));
            ref->setHoldsData(k, from.holdsData);
        }
    }
    ref->setSrHeader(source->getSrHeader());
    ref->setSrPoints(pointsOf(source));
    ref->setUserView(source->userView());
    ref->setScaling(source->scaling());
    ref->setExplicitDimensionReferencePoint(source->getExplicitDimensionReferencePoint());
}

void srWfmBuildExpectedCrvSetHdr(WfmFacade** header)
{
    auto* set = new WfmFacade();
    RefWfmHeader h = srWfmPlaceholderHeader();
    h.recordLength = std::max(srWfmIncomingCurvePoints(), 0);
    set->setSrHeader(h);
    set->addWaveform(2, static_cast<uint32_t>(h.recordLength) * sizeof(int16_t));
    *header = set;
}

void processRefSlot(WfmFacade* record, int32_t dataId)
{
    SYS_ASSERT(record != nullptr && dataId >= kRefUpdateId && dataId < kRefUpdateId + SR_WFM_REFS);
    const Struct_refUpdateData& update = refUpdateRecord[dataId - kRefUpdateId];
    WfmFacade::UserView view = record->userView();
    view.vertPosition = update.vertPosition;
    view.vertScale = update.vertScale;
    view.horizPosition = update.horzPosition;
    record->setUserView(view);
    record->setExplicitDimensionReferencePoint(update.vertPosition);
}

int32_t isDelRefMappingEmpty()
{
    const auto* current = static_cast<const Struct_srDeleteRef*>(TheUtilRtlDataList.openDataForRead(kDeleteId));
    for (int32_t r = 0; r < SR_WFM_REFS; ++r)
        if (current->ref[r] != WFMnone || deleteRecord.ref[r] != WFMnone) {
            SYS_logMsg("isDelRefMappingEmpty: reference %d is to be deleted\n", r + 1);
            return 0;
        }
    return 1;
}

void tsQueryOneSrcQuery(WfmFacade* waveform, uint32_t kind, int32_t start, int32_t stop, int32_t selFrame,
                        int32_t refFrame)
{
    ++srWfmUpMaps.oneSrcQueries;
    srWfmUpMaps.tsFirst = waveform;
    srWfmUpMaps.tsSecond = nullptr;
    srWfmUpMaps.tsKind = kind;
    const int32_t operands[4] = {start, stop, selFrame, refFrame};
    std::copy(std::begin(operands), std::end(operands), srWfmUpMaps.tsOperands);
}

void tsQueryTwoSrcQuery(WfmFacade* first, WfmFacade* second, uint32_t kind, int32_t selFrame, int32_t refFrame)
{
    ++srWfmUpMaps.twoSrcQueries;
    srWfmUpMaps.tsFirst = first;
    srWfmUpMaps.tsSecond = second;
    srWfmUpMaps.tsKind = kind;
    const int32_t operands[4] = {selFrame, refFrame, 0, 0};
    std::copy(std::begin(operands), std::end(operands), srWfmUpMaps.tsOperands);
}

void tsQueryUpmapPtr(WfmFacade* waveform)
{
    ++srWfmUpMaps.tsPtrUpMaps;
    srWfmUpMaps.tsFirst = waveform;
}

void srWfmUpMapCrvQuery(int32_t, WfmFacade* source)
{
    ++srWfmUpMaps.crvQueries;
    srWfmUpMaps.crvQuerySource = source;
}

void srWfmUpMapSaveWfm(int32_t, WfmFacade* source)
{
    ++srWfmUpMaps.saves;
    ++srWfmUpMapSaves;
    srWfmUpMaps.saveSource = source;
    const WfmSlotIdType slot = wfmGetSlotID(source);
    auto* copy = new WfmFacade(WFMDATA_VECTOR, 1);
    RefWfmHeader header = source->getSrPoints().empty() ? srWfmPlaceholderHeader() : source->getSrHeader();
    std::vector<int16_t> points = pointsOf(source);
    header.recordLength = static_cast<int32_t>(points.size());
    copy->setSrHeader(header);
    copy->setSrSource(codeOfSlot(slot));
    copy->setSrSlot(slot);
    copy->setSrPoints(std::move(points));
    wfmHdrDelete(saveHandle);
    saveHandle = wfmHandleRegister(copy);
    openImmediateQ();
    upQueueLongAt(UPQ_IMMEDIATE, saveRecallWfm_dataPtr, slot, saveHandle);
    upQueueLong(UPQ_IMMEDIATE, saveRecallWfm_writeWfmToIO, static_cast<int32_t>(DBMStrue));
    closeImmediateQ();
}

void srWfmUpMapRecallWfm(WfmFacade* ref1, WfmFacade* ref2, WfmFacade* ref3, WfmFacade* ref4)
{
    ++srWfmUpMaps.recalls;
    WfmFacade* refs[SR_WFM_REFS] = {ref1, ref2, ref3, ref4};
    std::copy(std::begin(refs), std::end(refs), srWfmUpMaps.recalled);
    // The recall has already read each file into its reference: the writes are
    // complete as soon as the records are handed up.
    openImmediateQ();
    for (int32_t r = 0; r < SR_WFM_REFS; ++r)
        if (refs[r] != nullptr)
            upQueueLongAt(UPQ_IMMEDIATE, saveRecallWfm_sendWriteDone, r, static_cast<int32_t>(WFMwriteDone));
    closeImmediateQ();
}

void srWfmCrvSetUpMapDestPtr(WfmFacade* waveform)
{
    ++srWfmUpMaps.crvSets;
    srWfmUpMaps.crvSetDest = waveform;
}

void srWfmUpMapModeOff()
{
    ++srWfmUpMaps.modeOffs;
    openImmediateQ();
    upQueueLong(UPQ_IMMEDIATE, saveRecallWfm_mode, static_cast<int32_t>(OFF));
    // Ready for the next completion, which must change the word to be seen.
    for (int32_t r = 0; r < SR_WFM_REFS; ++r)
        upQueueLongAt(UPQ_IMMEDIATE, saveRecallWfm_sendWriteDone, r, static_cast<int32_t>(WFMwriteNone));
    closeImmediateQ();
    // The save code has used the set by now: its read is done.
    wfmHdrDelete(saveHandle);
    saveHandle = 0;
}

void srWfmUpMapDeletionComplete(int32_t ref, int16_t)
{
    ++srWfmUpMaps.deletionsComplete;
    srWfmUpMaps.lastDeletedRef = ref;
}

SHELL_VAR(srWfmUpMapSaves);
