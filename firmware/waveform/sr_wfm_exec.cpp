/*
 * Keeps the save/recall executor's state and carries its results to the parameter system. Incoming
 * change records are copied into private structures by saveRecallWfmExecProcessChange, and the
 * other functions work from those copies, so a change has to be processed before a function that
 * uses its record is called. Read and write requests and grants are tracked in lists that hold
 * slot ids, with 0 for a free entry. Results leave through the immediate queue as parameter
 * values, and waveform sets travel there as handles. A save hands over a private copy of the set
 * and its samples, which srWfmUpMapModeOff releases once the operation is over.
 */
#include "waveform/sr_wfm_exec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "acquisition/horizontal/time_stamp.h"
#include "diagnostics/error_reporter.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/immediate_q_access.h"
#include "mapper/up_data_sender.h"
#include "mapper/util_map.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "waveform/ref_wfm_header.h"
#include "waveform/sr_wfm_slots.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_slot_interface.h"

// Indexed by waveform index, unlike the write lists below, which are indexed by reference 0-3. An
// entry holds the slot id itself, and 0 means no request.
int32_t saveRecallCurrentReadRequestList[SR_WFM_INDEXES] = {};
int32_t saveRecallCurrentReadGrantList[SR_WFM_INDEXES] = {};
// Goes up with each stored grant and down with each cleared one, so stores and clears have to be
// paired for it to match the list.
int16_t saveRecallCurrentReadGrantCnt = 0;
int32_t saveRecallCurrentWriteRequestList[SR_WFM_REFS] = {};
int32_t saveRecallCurrentWriteGrantList[SR_WFM_REFS] = {};
// The sets granted for writing, in step with the grant list. They are borrowed: clearing an entry
// drops the pointer and deletes nothing.
WfmFacade* saveRecallCurrentWriteGrantWfmPtr[SR_WFM_REFS] = {};
int16_t saveRecallCurrentWriteGrantCnt = 0;
// 1 for an active reference. saveRecallWfmExecInitialize leaves this list alone, so the flags
// outlast a reinitialization.
int32_t srWfmSdtActiveRefList[SR_WFM_REFS] = {};
// Null until the first mode change after initialization, then the address of the private copy,
// whose contents the next mode change overwrites.
const Struct_SaveWfmData* saveRecallMode = nullptr;
const Struct_refUpdateData* updateRefRtlPtr = nullptr;
// The private copy filled last, whichever kind of record it was; the reader has to know the type.
const void* saveRecallRtlStructurePtr = nullptr;
SrWfmUpMapLog srWfmUpMaps = {};
int32_t srWfmUpMapSaves = 0;

namespace {

constexpr int32_t kModeId = 0x200000;
constexpr int32_t kReadDoneId = 0x200001;
constexpr int32_t kWriteDoneId = 0x200002;
constexpr int32_t kDeleteId = 0x200003;
// First of a run of ids, one per reference: 0x300002 is the update of reference index 2.
constexpr int32_t kRefUpdateId = 0x300000;
// Reference slots start at 9, while the waveform index of the first reference is 8
// (kFirstRefIndex). Mixing up the two puts an entry one place off.
constexpr int32_t kFirstRefSlot = 9;
constexpr int32_t kHistogramSlot = 22;
constexpr int32_t kFirstRefIndex = 8;

constexpr uint32_t saveRecallWfm_mode = 0x00E68070;
constexpr uint32_t saveRecallWfm_modeWrapper = 0x01828070;
constexpr uint32_t saveRecallWfm_source = 0x00E6C0F0;
constexpr uint32_t saveRecallWfm_writeWfmToIO = 0x00EB4070;
constexpr uint32_t saveRecallWfm_writeWfmToGPIB = 0x01E6C070;
constexpr uint32_t saveRecallWfm_readWfmFromIO = 0x014C4070;
constexpr uint32_t saveRecallWfm_dataPtr = 0x00F38054;
constexpr uint32_t saveRecallWfm_sendWriteDone = 0x01514070;
constexpr uint32_t saveRecallWfm_deletionList = 0x014E4070;
constexpr uint32_t refMgr_defined = 0x00B80070;
constexpr uint32_t refMgr_ffCount = 0x00D7C054;
constexpr uint32_t trevanish_tsQueryResultsDone = 0x0145C070;
constexpr uint32_t trevanish_tsQueryPtrResult = 0x003B8054;
constexpr uint32_t trevanish_tsQueryGmtResult = 0x001BC054;
constexpr uint32_t trevanish_tsQueryFracResult = 0x001B8060;
constexpr uint32_t WFMwriteNone = 0x00B94004;
constexpr uint32_t WFMundefined = 0x00774004;
constexpr uint32_t OFF = 0x00264004;
constexpr uint32_t WFMcurveQuery = 0x00944004;
constexpr uint32_t DBMStrue = 0x008B4004;
constexpr uint32_t DBMSfalse = 0x008B0004;
constexpr uint32_t WFMnone = 0x00B80004;
constexpr uint32_t WFMfile = 0x0091C004;
constexpr uint32_t MEAShistogram = 0x004F0004;
constexpr uint32_t TREVANISHTSbetween = 0x00B68004;
constexpr uint32_t TREVANISHTSdelta = 0x00B6C004;
constexpr uint32_t TREVANISHTSframe = 0x00B70004;
constexpr uint32_t TREVANISHTSref = 0x00B78004;
constexpr uint32_t TREVANISHTSselected = 0x00B7C004;
constexpr uint32_t kErrPreviewedSave = 80;
// Codes by slot id 1-12.
constexpr uint32_t kSlotCodes[12] = {0x00448004, 0x0044C004, 0x00450004, 0x00454004, 0x00484004, 0x00488004,
                                     0x0048C004, 0x006AC004, 0x004A0004, 0x004A4004, 0x004A8004, 0x004AC004};

// Private copies of the change records. Readers see the values of the last processed change even
// if the shared item has moved on since.
Struct_SaveWfmData modeRecord{};
Struct_srReadDoneData readDoneRecord{};
Struct_srWriteDoneData writeDoneRecord{};
Struct_srDeleteRef deleteRecord{};
Struct_refUpdateData refUpdateRecord[SR_WFM_REFS] = {};
const Struct_srReadDoneData* readDonePtr = nullptr;
const Struct_srWriteDoneData* writeDonePtr = nullptr;
const Struct_srDeleteRef* deletePtr = nullptr;
// The set handed to the save code, released when the mode returns to OFF.
int32_t saveHandle = 0;
// Backs the curve pointers of the set behind saveHandle, so it must not be resized or cleared
// while that set is still being read.
std::vector<char> saveSamples;

// 0 when the code is none of the served waveforms.
WfmSlotIdType slotOfCode(uint32_t code)
{
    // The table position plus one is the slot id, so the order of kSlotCodes matters: its first
    // entry is slot 1 and its ninth is slot 9, the first reference.
    for (int32_t k = 0; k < 12; ++k)
        if (kSlotCodes[k] == code)
            return k + 1;
    return code == MEAShistogram ? kHistogramSlot : 0;
}

// The inverse of slotOfCode; 0 is returned for a slot that has no code in the table and is not the
// histogram's.
uint32_t codeOfSlot(WfmSlotIdType slot)
{
    if (slot >= 1 && slot <= 12)
        return kSlotCodes[slot - 1];
    return slot == kHistogramSlot ? MEAShistogram : 0;
}

// Reference slots only: slot 11 gives 2. Any other slot trips the assertion, whereas listIndex
// logs a bad slot and returns -1.
int32_t refIndexOfSlot(WfmSlotIdType slot)
{
    SYS_ASSERT(slot >= kFirstRefSlot && slot < kFirstRefSlot + SR_WFM_REFS);
    return slot - kFirstRefSlot;
}

// The waveform index of a slot, or -1 (logged) for the slots without one (0, 23
// and ids past the table), which must never index the lists.
int32_t listIndex(WfmSlotIdType slot, const char* who)
{
    const int32_t index = slot > 0 && slot < WFM_SLOT_ID_LAST ? slotIdToWaveformIndex(slot) : -1;
    if (index < 0 || index >= SR_WFM_INDEXES) {
        SYS_logMsg("%s: slot %d has no waveform index\n", reinterpret_cast<_Vx_usr_arg_t>(who), slot);
        return -1;
    }
    return index;
}

// The record type comes from the destination alone, so the caller must pair each id with the
// matching structure; a wrong pair would copy the wrong number of bytes. Being a raw byte copy, it
// also needs records that can be copied with memcpy.
template <class Record>
const Record* copyItem(int32_t id, Record* into)
{
    std::memcpy(into, TheUtilRtlDataList.openDataForRead(id), sizeof(Record));
    saveRecallRtlStructurePtr = into;
    return into;
}

// The points of a record: those the save/recall code gave it, else its first curve.
std::vector<int16_t> pointsOf(const WfmFacade* set)
{
    // Points given by the save/recall code win over the curve buffer. The result is empty when
    // there is neither such a list nor a first curve that holds data.
    if (!set->getSrPoints().empty())
        return set->getSrPoints();
    std::vector<int16_t> points;
    if (set->waveformCount() > 0) {
        const WfmFacade::WaveformRecord& w = set->waveformRecord(0);
        if (w.curveBuffer != nullptr && w.holdsData) {
            // Whole 16-bit points only: a buffer of 1001 bytes gives 500 points and the last byte
            // is left out.
            points.resize(w.curveBytes / sizeof(int16_t));
            std::memcpy(points.data(), w.curveBuffer, points.size() * sizeof(int16_t));
        }
    }
    return points;
}

// Gives 0 for no set. These handles stand for sets that belong to someone else, so this code does
// not pass them to wfmHdrDelete; that is kept for the copy made by a save.
int32_t handleOf(WfmFacade* set) { return set == nullptr ? 0 : wfmHandleBorrow(set); }

bool isVectorOrPixmap(const WfmFacade* set)
{
    // Null and empty sets are sorted out first, because the data type is asked of record 0, which
    // has to exist.
    if (set == nullptr || set->getNumberOfWaveformsInSet() == 0)
        return false;
    const WfmDataType kind = set->getWaveformDataType(0);
    return kind == WFMDATA_VECTOR || kind == WFMDATA_PIXMAP || kind == WFMDATA_ZIZIR;
}

// Gives the stamp of one frame of record 0. A set without frames yields 0 seconds and a NaN
// fraction, which a caller can tell from a real stamp.
TimeStamp frameStamp(WfmFacade* set, int32_t frame)
{
    // A set without a record has no frames: no stamp to give.
    if (set->getNumberOfWaveformsInSet() == 0 || set->getWaveformSetType() == WFMSET_INVALID)
        return TimeStamp{0, std::nan("")};
    return TimeStamp{set->getTimeStampGmtSeconds(static_cast<uint32_t>(frame), 0),
                     set->getTimeStampFractionalSeconds(static_cast<uint32_t>(frame), 0)};
}

}  // namespace

// Empties the request and grant lists, the private records and the pointers to them. The counts of
// srWfmUpMaps, the active references and the set held for a running save are not touched.
void saveRecallWfmExecInitialize()
{
    saveWfmDbgSDT("saveRecallWfmExecInitialize: init executor fields.\n");
    saveRecallCurrentReadGrantCnt = 0;
    saveRecallCurrentWriteGrantCnt = 0;
    std::fill(std::begin(saveRecallCurrentWriteRequestList), std::end(saveRecallCurrentWriteRequestList), 0);
    std::fill(std::begin(saveRecallCurrentWriteGrantList), std::end(saveRecallCurrentWriteGrantList), 0);
    std::fill(std::begin(saveRecallCurrentWriteGrantWfmPtr), std::end(saveRecallCurrentWriteGrantWfmPtr), nullptr);
    std::fill(std::begin(saveRecallCurrentReadRequestList), std::end(saveRecallCurrentReadRequestList), 0);
    std::fill(std::begin(saveRecallCurrentReadGrantList), std::end(saveRecallCurrentReadGrantList), 0);
    modeRecord = Struct_SaveWfmData{};
    readDoneRecord = Struct_srReadDoneData{};
    writeDoneRecord = Struct_srWriteDoneData{};
    deleteRecord = Struct_srDeleteRef{};
    for (Struct_refUpdateData& r : refUpdateRecord)
        r = Struct_refUpdateData{};
    // Null again means that no change of that kind has been processed since the initialization.
    saveRecallMode = nullptr;
    readDonePtr = nullptr;
    writeDonePtr = nullptr;
    deletePtr = nullptr;
    updateRefRtlPtr = nullptr;
    saveRecallRtlStructurePtr = nullptr;
}

// Copies the changed item into its private record and moves the matching pointer to it. Id 0 is
// accepted and ignored; an unknown id is logged and changes nothing.
void saveRecallWfmExecProcessChange(int32_t dataId)
{
    switch (dataId) {
    case 0:
        break;
    case kModeId:
        saveRecallMode = copyItem(dataId, &modeRecord);
        break;
    case kReadDoneId:
        readDonePtr = copyItem(dataId, &readDoneRecord);
        break;
    case kWriteDoneId:
        writeDonePtr = copyItem(dataId, &writeDoneRecord);
        break;
    case kDeleteId:
        deletePtr = copyItem(dataId, &deleteRecord);
        break;
    default:
        // The distance from the first id selects the record: 0x300003 fills refUpdateRecord[3].
        // updateRefRtlPtr then points at the reference changed last.
        if (dataId >= kRefUpdateId && dataId < kRefUpdateId + SR_WFM_REFS)
            updateRefRtlPtr = copyItem(dataId, &refUpdateRecord[dataId - kRefUpdateId]);
        else
            SYS_logMsg("***WARNING: dataID %d not recognized in saveRecallWfmExecProcessChange\n", dataId);
        break;
    }
}

intptr_t saveRecallWfmExecProcessInput(intptr_t x) { return x; }

// Returns a reference to the private copy, not a snapshot: the next mode change alters what the
// caller is holding.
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

// Hands the text back and prints nothing, so a call that ignores the result has no visible effect.
// Messages meant for the log go through SYS_logMsg.
const char* saveWfmDbgSDT(const char* text) { return text; }

// WFMnone gives 0, while an unknown code gives 1 after a warning, the same value as the first code
// of the table. The result alone therefore does not tell an unknown code from slot 1.
WfmSlotIdType srWfmConvertSlotID(uint32_t code)
{
    if (code == WFMnone)
        return 0;
    const WfmSlotIdType slot = slotOfCode(code);
    if (slot != 0)
        return slot;
    SYS_logMsg("***WARNING: srWfmConvertSlotID: unknown db enum value\n");
    return 1;
}

// Gives the position within a group of four: slots 1-4, 5-8 and 9-12 each map to 0-3, so slot 10
// gives 1. The histogram and codes outside the table give -1.
int32_t srWfmCnvrtDbWfmEnumToZeroIndexByType(uint32_t code)
{
    const WfmSlotIdType slot = slotOfCode(code);
    if (slot == 0 || slot == kHistogramSlot) {
        if (code != WFMfile)
            saveWfmDbgSDT("***WARNING: srWfmCnvrtDbWfmEnumToZeroIndexByType: unknown db enum value\n");
        return -1;
    }
    return (slot - 1) % 4;
}

// Table codes give their slot less one, 0 to 11. The histogram is the exception: its slot is 22
// but its index is 20, so the subtraction must not be used for it.
int32_t srWfmConvertDbWfmEnumToZeroBasedIndex(uint32_t code)
{
    const WfmSlotIdType slot = slotOfCode(code);
    if (slot == kHistogramSlot)
        return 20;
    if (slot != 0)
        return slot - 1;
    if (code == WFMfile)
        SYS_logMsg("### ERROR: dbEnumValue is WFMfile!!!\n");
    SYS_logMsg("### ERROR: dbEnumValue not recognized (%ld)\n", static_cast<long>(code));
    // The condition is false whenever this line is reached; -1 is what the caller gets if the
    // assertion lets execution go on.
    SYS_ASSERT(slot != 0);
    return -1;
}

// An index out of range simply counts as inactive, while makeRefActive and makeRefInactive assert
// on it.
int32_t isRefActive(int32_t ref) { return ref >= 0 && ref < SR_WFM_REFS ? srWfmSdtActiveRefList[ref] : 0; }

void makeRefActive(int32_t ref)
{
    SYS_ASSERT(ref >= 0 && ref < SR_WFM_REFS);
    srWfmSdtActiveRefList[ref] = 1;
    srWfmPrintActiveRefList();
}

void makeRefInactive(int32_t ref)
{
    SYS_ASSERT(ref >= 0 && ref < SR_WFM_REFS);
    srWfmSdtActiveRefList[ref] = 0;
    srWfmPrintActiveRefList();
}

// Returns its argument and prints nothing; the calls after a change of the list have no effect on
// it.
intptr_t srWfmPrintActiveRefList(intptr_t x) { return x; }

// Tells whether a reference is busy in any way: requested or granted, for reading or for writing.
int32_t srWfmSlotHasReadOrWrite(int32_t ref)
{
    SYS_ASSERT(ref >= 0 && ref < SR_WFM_REFS);
    // The read lists need the waveform index and the write lists the plain reference: reference 2
    // is looked up at 10 in the first two and at 2 in the others.
    const int32_t index = kFirstRefIndex + ref;
    return saveRecallCurrentReadRequestList[index] || saveRecallCurrentReadGrantList[index] ||
                   saveRecallCurrentWriteRequestList[ref] || saveRecallCurrentWriteGrantList[ref]
               ? 1
               : 0;
}

// A slot without a waveform index is logged by listIndex and otherwise ignored. Storing the same
// request twice leaves one entry.
void srWfmStoreReadRequestId(WfmSlotIdType slot)
{
    const int32_t index = listIndex(slot, "srWfmStoreReadRequestId");
    if (index >= 0)
        saveRecallCurrentReadRequestList[index] = slot;
}

// Turns a request into a grant: the slot id moves from one list to the other and the count rises.
// The count goes up per call, not per distinct slot, so a slot must be cleared before it is
// granted again.
void srWfmStoreReadGrantId(WfmSlotIdType slot)
{
    const int32_t index = listIndex(slot, "srWfmStoreReadGrantId");
    if (index < 0)
        return;
    saveRecallCurrentReadGrantList[index] = slot;
    saveRecallCurrentReadRequestList[index] = 0;
    ++saveRecallCurrentReadGrantCnt;
}

void srWfmClearReadGrantId(WfmSlotIdType slot)
{
    const int32_t index = listIndex(slot, "srWfmClearReadGrantId");
    if (index < 0)
        return;
    // The list entry is cleared whether or not it was set, and the count stops at 0 so that
    // surplus clears cannot make it negative.
    saveRecallCurrentReadGrantList[index] = 0;
    if (saveRecallCurrentReadGrantCnt > 0)
        --saveRecallCurrentReadGrantCnt;
}

intptr_t srWfmClearAllReadRequests(intptr_t x)
{
    std::fill(std::begin(saveRecallCurrentReadRequestList), std::end(saveRecallCurrentReadRequestList), 0);
    return x;
}

// Clears grants and their count but leaves pending read requests, which srWfmClearAllReadRequests
// handles. The argument is passed back unchanged.
intptr_t srWfmInitReadGrantStorage(intptr_t x)
{
    std::fill(std::begin(saveRecallCurrentReadGrantList), std::end(saveRecallCurrentReadGrantList), 0);
    saveRecallCurrentReadGrantCnt = 0;
    return x;
}

// Accepts reference slots only, since refIndexOfSlot asserts on the rest: slot 9 is stored at
// index 0.
void srWfmStoreWriteRequestId(WfmSlotIdType slot) { saveRecallCurrentWriteRequestList[refIndexOfSlot(slot)] = slot; }

// Keeps the granted set beside the slot id, because srWfmProcessWriteCancel later finds the set
// through the reference index alone. The pending request ends here.
void srWfmStoreWriteGrantId(WfmSlotIdType slot, WfmFacade* granted)
{
    const int32_t ref = refIndexOfSlot(slot);
    saveRecallCurrentWriteGrantList[ref] = slot;
    saveRecallCurrentWriteGrantWfmPtr[ref] = granted;
    ++saveRecallCurrentWriteGrantCnt;
    saveRecallCurrentWriteRequestList[ref] = 0;
}

// Forgets the granted set without changing its contents. A write that is to be cancelled has to go
// through srWfmProcessWriteCancel first, while the pointer is still there.
void srWfmClearWriteGrantId(WfmSlotIdType slot)
{
    const int32_t ref = refIndexOfSlot(slot);
    saveRecallCurrentWriteGrantList[ref] = 0;
    saveRecallCurrentWriteGrantWfmPtr[ref] = nullptr;
    if (saveRecallCurrentWriteGrantCnt > 0)
        --saveRecallCurrentWriteGrantCnt;
}

// Unlike its read counterpart, this also drops the pending requests and not just the grants.
void srWfmInitWriteGrantStorage()
{
    saveWfmDbgSDT("srWfmInitWriteGrantStorage: Init write grant storage.\n");
    std::fill(std::begin(saveRecallCurrentWriteRequestList), std::end(saveRecallCurrentWriteRequestList), 0);
    std::fill(std::begin(saveRecallCurrentWriteGrantList), std::end(saveRecallCurrentWriteGrantList), 0);
    std::fill(std::begin(saveRecallCurrentWriteGrantWfmPtr), std::end(saveRecallCurrentWriteGrantWfmPtr), nullptr);
    saveRecallCurrentWriteGrantCnt = 0;
}

// Empties the set granted for a write that will not finish, so that no partly written curve is
// left looking valid. A reference without a granted set is left alone. The grant itself stays in
// the lists until srWfmClearWriteGrantId is called.
void srWfmProcessWriteCancel(int32_t ref)
{
    SYS_ASSERT(ref >= 0 && ref < SR_WFM_REFS);
    WfmFacade* set = saveRecallCurrentWriteGrantWfmPtr[ref];
    if (set == nullptr)
        return;
    set->markAllCurvesEmpty();
    // Other kinds of data are done once their curves are marked empty; the null fill below applies
    // to vectors and pixel maps.
    if (!isVectorOrPixmap(set))
        return;
    // A curve the write filled (a reloaded file, a received curve) can still carry
    // the null mark from before it, which would make the null fill skip it.
    for (uint32_t c = 0; c < set->getNumberOfWaveformBuffers(0); ++c)
        set->setCurveState(WfmCurveStateFlags(2, 2, 2, 2), c, 0);
    // Has to follow the loop, which resets the state of every curve in record 0 so that the fill
    // does not skip them. Curve 0 is then given the same flags once more after the fill.
    set->initializeWaveformToNULL();
    set->setCurveState(WfmCurveStateFlags(2, 2, 2, 2), 0, 0);
}

// Returns its argument on every path and rejects nothing. Its one effect is an error report when
// the first curve of a pixel map has state field 2 equal to 1 and an error reporter exists.
WfmFacade* srWfmIsSourceBogus(WfmFacade* source)
{
    if (source == nullptr || source->getNumberOfWaveformsInSet() == 0 ||
        source->getWaveformDataType(0) != WFMDATA_PIXMAP)
        return source;
    if (source->getCurveState(0, 0).field(2) == 1 && ErrorReporterPtr != nullptr)
        ErrorReporterPtr->addError(kErrPreviewedSave);
    return source;
}

// Copies samples, curve states and the save/recall view from one set into another that already has
// its storage. Returns 0 when done and 1 when the samples do not fit. In that case nothing in the
// reference has changed, because the size is checked before the first write.
int32_t srWfmMoveDataToRef(const WfmFacade* source, WfmFacade* ref)
{
    SYS_ASSERT(source != nullptr && ref != nullptr);
    const WfmSetType type = source->getWaveformSetType();
    // For the other set types the raw storage and the curve states are not copied, but the
    // save/recall header, points, view and scaling below still are.
    if (type == 0 || type == 1) {
        // Whole curve storage, as laid out in the source; it must fit the
        // reference's storage, which holds fewer points when its slot is smaller.
        const uint32_t bytes = wfmGetSizeOfCurveBufferToAllocateInBytes(source);
        auto* to = static_cast<char*>(ref->getCurveBufferStartPtr());
        auto* end = static_cast<char*>(ref->getCurveBufferEndPtr());
        const void* from = source->getCurveBufferStartPtr();
        // A source without samples is no error: the copy is skipped and the rest of the data still
        // moves.
        if (bytes > 0 && from != nullptr) {
            // The pointers are checked before the subtraction so that the difference is a real,
            // non-negative size. A source of 2000 bytes against a reference of 1000 stops here.
            if (to == nullptr || end == nullptr || end < to || static_cast<uint64_t>(end - to) < bytes) {
                SYS_logMsg("srWfmMoveDataToRef: %u bytes do not fit the reference's %ld bytes; nothing moved\n",
                           bytes, to != nullptr && end != nullptr ? static_cast<long>(end - to) : 0L);
                return 1;
            }
            std::memmove(to, from, bytes);
            // The curves' states go with their samples: a reference's new buffer
            // starts out null.
            const uint32_t curves = std::min(source->getNumberOfWaveformBuffers(0), ref->getNumberOfWaveformBuffers(0));
            for (uint32_t c = 0; c < curves; ++c)
                ref->setCurveState(source->getCurveState(c, 0), c, 0);
        }
    }
    // The save/recall code's own view of the set travels with the data.
    const int n = std::min(source->waveformCount(), ref->waveformCount());
    // Runs over the records both sets have, as the smaller count bounds the index on either side.
    for (int k = 0; k < n; ++k)
        ref->setHoldsData(k, source->waveformRecord(k).holdsData);
    ref->setSrHeader(source->getSrHeader());
    // The points come through pointsOf, so a source without a list of its own passes on those of
    // its first curve.
    ref->setSrPoints(pointsOf(source));
    ref->setUserView(source->userView());
    ref->setScaling(source->scaling());
    return 0;
}

// Applies the position and scale of a reference's last update record to its set. It reads the
// private copy, so saveRecallWfmExecProcessChange must have handled the same id beforehand.
void processRefSlot(WfmFacade* record, int32_t dataId)
{
    SYS_ASSERT(record != nullptr && dataId >= kRefUpdateId && dataId < kRefUpdateId + SR_WFM_REFS);
    const Struct_refUpdateData& update = refUpdateRecord[dataId - kRefUpdateId];
    WfmFacade::UserView view = record->userView();
    view.vertPosition = update.vertPosition;
    view.vertScale = update.vertScale;
    view.horizPosition = update.horzPosition;
    // The user view is stored before the checks below, so it is updated even for a set that has no
    // records or when the scale is 0.
    record->setUserView(view);
    // Besides sets without usable data, a scale of 0 ends the work here because the offsets below
    // divide by it.
    if (record->getNumberOfWaveformsInSet() == 0 || record->getWaveformDataType(0) == WFMDATA_INVALID ||
        update.vertScale == 0.0)
        return;
    const WfmDataType kind = record->getWaveformDataType(0);
    if (kind != WFMDATA_VECTOR && kind != WFMDATA_PIXMAP && kind != WFMDATA_ZIZIR)
        return;
    // Decides which dimension is the vertical one. With 64-bit unsigned samples and more than one
    // implicit dimension it is implicit dimension 1; otherwise it is explicit dimension 0, which
    // holds the sample values.
    if (record->getExplicitDimensionCount(0) > 0 &&
        record->getExplicitDimensionFormat(0, 0) == EXPLICIT_UINT64 && record->getImplicitDimensionCnt(0) > 1) {
        record->setImplicitDimensionUserViewScale(update.vertScale, 1, 0);
        // The reference point is turned into screen units by the scale and taken off the position:
        // position 3, reference point 10 and scale 5 give 3 - 10 / 5 = 1. The explicit branch uses
        // the same formula.
        record->setImplicitDimensionUserViewOffset(
            update.vertPosition - record->getImplicitDimensionReferencePoint(1, 0) / update.vertScale, 1, 0);
    } else if (record->getExplicitDimensionCount(0) > 0) {
        record->setExplicitDimensionUserViewScale(update.vertScale, 0, 0);
        record->setExplicitDimensionUserViewOffset(
            update.vertPosition - record->getExplicitDimensionReferencePoint(0, 0) / update.vertScale, 0, 0);
    }
    // Horizontal position goes to implicit dimension 0 in both layouts, so this step stands
    // outside the choice above.
    if (record->getImplicitDimensionCnt(0) > 0)
        record->setImplicitDimensionUserViewDsyFocusPoint(update.horzPosition, 0, 0);
}

// Compares the shared deletion item with the private copy and returns 0 if a reference is named
// now that was WFMnone in the copy. It has to run before the change is processed: once the copy is
// refreshed both sides are equal and the answer is 1.
int32_t isDelRefMappingEmpty()
{
    const auto* current = static_cast<const Struct_srDeleteRef*>(TheUtilRtlDataList.openDataForRead(kDeleteId));
    for (int32_t r = 0; r < SR_WFM_REFS; ++r)
        if (current->ref[r] != WFMnone && deleteRecord.ref[r] == WFMnone) {
            SYS_logMsg("WARNING: DeleteRef mapping %d not empty as expected!\n", r);
            return 0;
        }
    return 1;
}

// Queues the done flag and both parts of the stamp within one lock and ends them with a single
// eotImmediate, so that they go out as one group.
void tsQueryUpmapTsQueryValues(int32_t gmt, double fraction)
{
    upQueueLock(UPQ_IMMEDIATE);
    upQueueLong(UPQ_IMMEDIATE, trevanish_tsQueryResultsDone, static_cast<int32_t>(DBMStrue));
    upQueueLong(UPQ_IMMEDIATE, trevanish_tsQueryGmtResult, gmt);
    upQueueDouble(UPQ_IMMEDIATE, trevanish_tsQueryFracResult, fraction);
    eotImmediate();
    upQueueUnlock(UPQ_IMMEDIATE);
}

// Answers a time-stamp query on a single set: the stamp of one frame, chosen by the kind, or the
// difference between the start and stop frames. The request is recorded in srWfmUpMaps before
// anything is checked, so a failing one can be seen there too.
void tsQueryOneSrcQuery(WfmFacade* waveform, uint32_t kind, int32_t start, int32_t stop, int32_t selFrame,
                        int32_t refFrame)
{
    ++srWfmUpMaps.oneSrcQueries;
    srWfmUpMaps.tsFirst = waveform;
    srWfmUpMaps.tsSecond = nullptr;
    srWfmUpMaps.tsKind = kind;
    // The order here is start, stop, selected, reference; the two-source query stores selected and
    // reference first and fills up with zeros.
    const int32_t operands[4] = {start, stop, selFrame, refFrame};
    std::copy(std::begin(operands), std::end(operands), srWfmUpMaps.tsOperands);
    SYS_ASSERT(waveform != nullptr);
    TimeStamp result{};
    switch (kind) {
    case TREVANISHTSframe: result = frameStamp(waveform, start); break;
    case TREVANISHTSselected: result = frameStamp(waveform, selFrame); break;
    case TREVANISHTSref: result = frameStamp(waveform, refFrame); break;
    case TREVANISHTSbetween: {
        const TimeStamp a = frameStamp(waveform, start);
        const TimeStamp b = frameStamp(waveform, stop);
        calcTimeStampDelta(&a, &b, &result);
        break;
    }
    // An unknown kind returns without queuing a result, so the done flag is not sent for it.
    default: SYS_ASSERT(kind == TREVANISHTSframe); return;
    }
    tsQueryUpmapTsQueryValues(result.gmtSec, result.fracSec);
}

// Answers the difference between a frame of one set and a frame of another. The selected frame
// belongs to the first set and the reference frame to the second, so swapping the sets also swaps
// the operands of the subtraction.
void tsQueryTwoSrcQuery(WfmFacade* first, WfmFacade* second, uint32_t kind, int32_t selFrame, int32_t refFrame)
{
    ++srWfmUpMaps.twoSrcQueries;
    srWfmUpMaps.tsFirst = first;
    srWfmUpMaps.tsSecond = second;
    srWfmUpMaps.tsKind = kind;
    const int32_t operands[4] = {selFrame, refFrame, 0, 0};
    std::copy(std::begin(operands), std::end(operands), srWfmUpMaps.tsOperands);
    SYS_ASSERT(kind == TREVANISHTSdelta);
    // Tested again after the assertion, so that no result goes out for another kind even if the
    // assertion lets execution continue.
    if (kind != TREVANISHTSdelta)
        return;
    SYS_ASSERT(first != nullptr && second != nullptr);
    const TimeStamp a = frameStamp(first, selFrame);
    const TimeStamp b = frameStamp(second, refFrame);
    TimeStamp result{};
    calcTimeStampDelta(&a, &b, &result);
    tsQueryUpmapTsQueryValues(result.gmtSec, result.fracSec);
}

// Answers with a handle to the set instead of a computed stamp; a null set is sent as 0, together
// with the same done flag.
void tsQueryUpmapPtr(WfmFacade* waveform)
{
    ++srWfmUpMaps.tsPtrUpMaps;
    srWfmUpMaps.tsFirst = waveform;
    upQueueLock(UPQ_IMMEDIATE);
    upQueueLong(UPQ_IMMEDIATE, trevanish_tsQueryResultsDone, static_cast<int32_t>(DBMStrue));
    upQueueLong(UPQ_IMMEDIATE, trevanish_tsQueryPtrResult, handleOf(waveform));
    eotImmediate();
    upQueueUnlock(UPQ_IMMEDIATE);
}

// Offers a set to the curve query at data pointer index 0 and starts the output. The histogram
// goes out through the IO parameter, other sources through the GPIB one. The first argument is
// ignored.
void srWfmUpMapCrvQuery(int32_t, WfmFacade* source)
{
    ++srWfmUpMaps.crvQueries;
    srWfmUpMaps.crvQuerySource = source;
    const bool histogram =
        dbCheckPoint != nullptr && dbCheckPoint->getEnum(saveRecallWfm_source, dbErrorSilent, 0) == MEAShistogram;
    // The present value is read so that the opposite one can be sent below: DBMStrue is followed
    // by DBMSfalse and the reverse, which makes each query a change of the parameter. Without a
    // database the value counts as false and DBMStrue is sent.
    const bool toGpib = dbCheckPoint != nullptr &&
                        dbCheckPoint->getEnum(saveRecallWfm_writeWfmToGPIB, dbErrorSilent, DBMSfalse) == DBMStrue;
    upQueueLock(UPQ_IMMEDIATE);
    if (histogram)
        upQueueLong(UPQ_IMMEDIATE, saveRecallWfm_writeWfmToIO, static_cast<int32_t>(DBMStrue));
    else
        upQueueLong(UPQ_IMMEDIATE, saveRecallWfm_writeWfmToGPIB, static_cast<int32_t>(toGpib ? DBMSfalse : DBMStrue));
    upQueueLongAt(UPQ_IMMEDIATE, saveRecallWfm_dataPtr, 0, handleOf(source));
    eotImmediate();
    upQueueUnlock(UPQ_IMMEDIATE);
}

// Prepares a private copy of the source and its samples, publishes its handle and starts the save.
// The source must not be null. The copy stays alive after the return and is released by
// srWfmUpMapModeOff or by the next save.
void srWfmUpMapSaveWfm(int32_t, WfmFacade* source)
{
    ++srWfmUpMaps.saves;
    ++srWfmUpMapSaves;
    srWfmUpMaps.saveSource = source;
    const WfmSlotIdType slot = wfmGetSlotID(source);
    // The save code reads a copy: the slot's set goes back to the slot manager
    // before the save code runs in the settings task.
    auto* copy = new WfmFacade(*source);
    // Its samples too: copied into a buffer kept until the mode returns to OFF.
    saveSamples.clear();
    const auto* start = static_cast<const char*>(source->getCurveBufferStartPtr());
    const auto* end = static_cast<const char*>(source->getCurveBufferEndPtr());
    // A source without curve storage is still saved, with its points as the only data.
    if (start != nullptr && end != nullptr && end > start) {
        saveSamples.assign(start, end);
        copy->setCurveStorage(saveSamples.data(), static_cast<unsigned>(saveSamples.size()));
    }
    // A source without save/recall points gets the placeholder header, as its own header would
    // describe no record.
    RefWfmHeader header = source->getSrPoints().empty() ? srWfmPlaceholderHeader() : source->getSrHeader();
    std::vector<int16_t> points = pointsOf(source);
    // The length follows the points actually found: the placeholder says 500, but a curve of 1000
    // points makes it 1000. It is taken here because the points are moved away further down.
    header.recordLength = static_cast<int32_t>(points.size());
    copy->setSrHeader(header);
    copy->setSrSource(codeOfSlot(slot));
    copy->setSrSlot(slot);
    copy->setSrPoints(std::move(points));
    // Releases the copy of an earlier save that was not ended by a mode change, before its handle
    // is overwritten.
    wfmHdrDelete(saveHandle);
    saveHandle = wfmHandleRegister(copy);
    const uint32_t destination = modeRecord.destinations[0];
    // Only the first destination is looked at. The test holds when it is a reference slot, 9 to
    // 12, and the set is of the WFMSET_TREVANISH type.
    const bool trevanishToRef = source->getWaveformSetType() == WFMSET_TREVANISH && destination != WFMfile &&
                                slotOfCode(destination) >= kFirstRefSlot &&
                                slotOfCode(destination) < kFirstRefSlot + SR_WFM_REFS;
    openImmediateQ();
    upQueueLongAt(UPQ_IMMEDIATE, saveRecallWfm_dataPtr, 0, saveHandle);
    // The handle is at index 0 for each save and is repeated at the slot's own id when that id
    // fits the array.
    if (slot > 0 && slot < SR_WFM_INDEXES)
        upQueueLongAt(UPQ_IMMEDIATE, saveRecallWfm_dataPtr, slot, saveHandle);
    // The reference needs the number of acquired frames beside the data. Its array index counts
    // from the first reference, so a destination in slot 10 writes element 1.
    if (trevanishToRef)
        upQueueLongAt(UPQ_IMMEDIATE, refMgr_ffCount, slotOfCode(destination) - kFirstRefSlot,
                      static_cast<int32_t>(source->getNumberOfAcquiredTrevanishs(0)));
    // Queued last, so the handle and the count are ahead of the flag that starts the write.
    upQueueLong(UPQ_IMMEDIATE, saveRecallWfm_writeWfmToIO, static_cast<int32_t>(DBMStrue));
    closeImmediateQ();
}

// Starts the recall and passes the four reference sets at data pointer indexes 8 to 11. A null set
// is sent as 0, which also overwrites a handle left there by an earlier recall.
void srWfmUpMapRecallWfm(WfmFacade* ref1, WfmFacade* ref2, WfmFacade* ref3, WfmFacade* ref4)
{
    ++srWfmUpMaps.recalls;
    WfmFacade* refs[SR_WFM_REFS] = {ref1, ref2, ref3, ref4};
    std::copy(std::begin(refs), std::end(refs), srWfmUpMaps.recalled);
    openImmediateQ();
    upQueueLong(UPQ_IMMEDIATE, saveRecallWfm_readWfmFromIO, static_cast<int32_t>(DBMStrue));
    for (int32_t r = 0; r < SR_WFM_REFS; ++r)
        upQueueLongAt(UPQ_IMMEDIATE, saveRecallWfm_dataPtr, kFirstRefIndex + r, handleOf(refs[r]));
    // Each write ends with what the recall code's checked reading of the file finds.
    closeImmediateQ();
}

// Gives an incoming curve its destination at data pointer index 0 and then starts the read. The
// set is only borrowed and must outlive the transfer.
void srWfmCrvSetUpMapDestPtr(WfmFacade* waveform)
{
    ++srWfmUpMaps.crvSets;
    srWfmUpMaps.crvSetDest = waveform;
    upQueueLock(UPQ_IMMEDIATE);
    upQueueLongAt(UPQ_IMMEDIATE, saveRecallWfm_dataPtr, 0, handleOf(waveform));
    upQueueLong(UPQ_IMMEDIATE, saveRecallWfm_readWfmFromIO, static_cast<int32_t>(DBMStrue));
    eotImmediate();
    upQueueUnlock(UPQ_IMMEDIATE);
}

// Ends the current operation, resets the write-done words and releases the copy made for a save.
// It is also the place where that copy's samples are dropped, so it must not run while the save
// code is still reading them.
void srWfmUpMapModeOff()
{
    ++srWfmUpMaps.modeOffs;
    openImmediateQ();
    // A curve query ends through its wrapper, which goes on to the query's next
    // source or ends the query; any other operation ends with the mode.
    const bool curveQuery = dbCheckPoint != nullptr &&
                            dbCheckPoint->getEnum(saveRecallWfm_modeWrapper, dbErrorSilent, 0) == WFMcurveQuery;
    // Just one of the two parameters is set to OFF. Without a database the query cannot be
    // recognized and the mode itself is switched off.
    if (curveQuery)
        upQueueLong(UPQ_IMMEDIATE, saveRecallWfm_modeWrapper, static_cast<int32_t>(OFF));
    else
        upQueueLong(UPQ_IMMEDIATE, saveRecallWfm_mode, static_cast<int32_t>(OFF));
    // Ready for the next completion, which must change the word to be seen.
    for (int32_t r = 0; r < SR_WFM_REFS; ++r)
        upQueueLongAt(UPQ_IMMEDIATE, saveRecallWfm_sendWriteDone, r, static_cast<int32_t>(WFMwriteNone));
    closeImmediateQ();
    // The save code has used the set by now: its read is done.
    wfmHdrDelete(saveHandle);
    // Zeroed so that the next save does not pass the released handle to wfmHdrDelete a second
    // time.
    saveHandle = 0;
    // Comes after the deletion because the copy's curve pointers lead into this buffer.
    saveSamples.clear();
}

// Clears the reference's entry in the deletion list to show that its deletion is done. The index
// is recorded before the range check, and the second argument is ignored.
void srWfmUpMapDeletionComplete(int32_t ref, int16_t)
{
    ++srWfmUpMaps.deletionsComplete;
    srWfmUpMaps.lastDeletedRef = ref;
    SYS_ASSERT(ref >= 0 && ref < SR_WFM_REFS);
    upQueueLock(UPQ_IMMEDIATE);
    upQueueLongAt(UPQ_IMMEDIATE, saveRecallWfm_deletionList, ref, static_cast<int32_t>(DBMSfalse));
    eotImmediate();
    upQueueUnlock(UPQ_IMMEDIATE);
}

// Marks the reference as undefined and leaves its other parameters, such as those of the header,
// as they are.
void srWfmResetRefDbParams(int32_t ref)
{
    SYS_ASSERT(ref >= 0 && ref < SR_WFM_REFS);
    upQueueLock(UPQ_IMMEDIATE);
    upQueueLongAt(UPQ_IMMEDIATE, refMgr_defined, ref, static_cast<int32_t>(WFMundefined));
    eotImmediate();
    upQueueUnlock(UPQ_IMMEDIATE);
}

// Turns a handle sent through the data pointer parameter back into its set, for the code that
// receives the parameter change.
WfmFacade* srWfmUpMappedSet(int32_t handle) { return wfmHandleLookup(handle); }

// Published so that the shell can follow the number of saves; it rises together with
// srWfmUpMaps.saves.
SHELL_VAR(srWfmUpMapSaves);
SHELL_FUNC(srWfmSlotHasReadOrWrite);
SHELL_FUNC(srWfmClearAllReadRequests);
SHELL_FUNC(srWfmInitReadGrantStorage);
SHELL_FUNC(srWfmInitWriteGrantStorage);
SHELL_FUNC(isRefActive);
SHELL_FUNC(srWfmConvertSlotID);
SHELL_FUNC(srWfmCnvrtDbWfmEnumToZeroIndexByType);
SHELL_FUNC(srWfmUpMapModeOff);
SHELL_FUNC(srWfmResetRefDbParams);
