// The save/recall state that the utility block's save/recall executor keeps with
// the waveform data model: copies of the block's save/recall records, the read and
// write requests and grants per slot and reference, the active references, the
// slot-id conversions of waveform codes, the data movement into a reference's
// granted record, and the up-map entries through which the save/recall code
// receives the records it works on (in the transaction manager's task).
#pragma once
#include <cstdint>
#include <cstddef>

#include "waveform/wfm_slot_id.h"

class WfmFacade;
struct Struct_SaveWfmData;
struct Struct_srWriteDoneData;
struct Struct_srDeleteRef;
struct Struct_refUpdateData;

constexpr int SR_WFM_SLOTS = 23;
constexpr int SR_WFM_REFS = 4;

// ---- Records ----
// Clears the request and grant lists, their counters and the copied records.
void saveRecallWfmExecInitialize();
// Copies the utility block's data of one save/recall id (0x200000-0x200003,
// 0x300000-0x300003); id 0: nothing; other ids are logged.
void saveRecallWfmExecProcessChange(int32_t dataId);
// Does nothing; returns its argument.
intptr_t saveRecallWfmExecProcessInput(intptr_t x = 0);
// The copies (all zero until an id was copied).
const Struct_SaveWfmData& srWfmModeRecord();
uint32_t srWfmReadDoneMode();
const Struct_srWriteDoneData& srWfmWriteDoneRecord();
const Struct_srDeleteRef& srWfmDeletionRecord();
const Struct_refUpdateData& srWfmRefUpdateRecord(int32_t ref);
// The current request (null until 0x200000 was copied), the last reference update
// and the last record copied.
extern const Struct_SaveWfmData* saveRecallMode;
extern const Struct_refUpdateData* updateRefRtlPtr;
extern const void* saveRecallRtlStructurePtr;
// The utility block's current settings transaction.
uint64_t srWfmGetTransactionId();

// ---- Slot ids of waveform codes ----
// Channel, math, reference or histogram code; WFMnone gives 0; warns and gives 1
// for any other.
WfmSlotIdType srWfmConvertSlotID(uint32_t code);
// Zero-based index within the code's type (reference 1 gives 0); -1 when unknown.
int32_t srWfmCnvrtDbWfmEnumToZeroIndexByType(uint32_t code);
// Channels 0-3, math 4-7, references 8-11, the histogram 20; any other code is
// logged and fails an assertion.
int32_t srWfmConvertDbWfmEnumToZeroBasedIndex(uint32_t code);
// Debug hook of the executor's progress texts: does nothing, returns the text.
const char* saveWfmDbgSDT(const char* text);

// ---- Reference slots and the bookkeeping ----
// Lists by waveform index (26 entries) and by reference (4): the slot id of a
// pending request or held grant, 0 when none.
constexpr int SR_WFM_INDEXES = 26;
extern int32_t saveRecallCurrentReadRequestList[SR_WFM_INDEXES];
extern int32_t saveRecallCurrentReadGrantList[SR_WFM_INDEXES];
extern int16_t saveRecallCurrentReadGrantCnt;
extern int32_t saveRecallCurrentWriteRequestList[SR_WFM_REFS];
extern int32_t saveRecallCurrentWriteGrantList[SR_WFM_REFS];
extern WfmFacade* saveRecallCurrentWriteGrantWfmPtr[SR_WFM_REFS];
extern int16_t saveRecallCurrentWriteGrantCnt;
extern int32_t srWfmSdtActiveRefList[SR_WFM_REFS];

int32_t isRefActive(int32_t ref);
void makeRefActive(int32_t ref);
void makeRefInactive(int32_t ref);
intptr_t srWfmPrintActiveRefList(intptr_t x = 0);
// 1 when reference ref (0-3) has a read request or grant or a write request or grant.
int32_t srWfmSlotHasReadOrWrite(int32_t ref);
// Slots without a waveform index (0, 23 and above) are logged and left out.
void srWfmStoreReadRequestId(WfmSlotIdType slot);
void srWfmStoreReadGrantId(WfmSlotIdType slot);
void srWfmClearReadGrantId(WfmSlotIdType slot);
intptr_t srWfmClearAllReadRequests(intptr_t x = 0);
intptr_t srWfmInitReadGrantStorage(intptr_t x = 0);
// Reference slots only (asserts otherwise).
void srWfmStoreWriteRequestId(WfmSlotIdType slot);
void srWfmStoreWriteGrantId(WfmSlotIdType slot, WfmFacade* granted);
void srWfmClearWriteGrantId(WfmSlotIdType slot);
void srWfmInitWriteGrantStorage();
// Nulls the set granted for writing to reference ref; its curve 0 state flags all 2.
void srWfmProcessWriteCancel(int32_t ref);

// ---- Waveform data ----
// Reports a previewed pixel map (error 80: its save would be empty); returns the source.
WfmFacade* srWfmIsSourceBogus(WfmFacade* source);
// Copies the source's curve data into the reference's granted record, never past
// the reference's end of storage: a source longer than that is refused (logged, 1).
int32_t srWfmMoveDataToRef(const WfmFacade* source, WfmFacade* ref);
// Applies the update record of the id's reference (0x300000 + n) to the record.
void processRefSlot(WfmFacade* record, int32_t dataId);
// 1 when the current deletion data and the copied deletion record agree that no
// reference is to be deleted; else logs a warning and gives 0.
int32_t isDelRefMappingEmpty();

// ---- Time-stamp queries and up-maps ----
void tsQueryOneSrcQuery(WfmFacade* waveform, uint32_t kind, int32_t start, int32_t stop, int32_t selFrame,
                        int32_t refFrame);
void tsQueryTwoSrcQuery(WfmFacade* first, WfmFacade* second, uint32_t kind, int32_t selFrame, int32_t refFrame);
void tsQueryUpmapPtr(WfmFacade* waveform);
void srWfmUpMapCrvQuery(int32_t index, WfmFacade* source);
// Hands the source's points to the save code (by handle) with the write signal;
// released by srWfmUpMapModeOff.
void srWfmUpMapSaveWfm(int32_t index, WfmFacade* source);
void srWfmUpMapRecallWfm(WfmFacade* ref1, WfmFacade* ref2, WfmFacade* ref3, WfmFacade* ref4);
void srWfmCrvSetUpMapDestPtr(WfmFacade* waveform);
// The mode back to OFF.
void srWfmUpMapModeOff();
void srWfmUpMapDeletionComplete(int32_t ref, int16_t complete = 1);
// Reference ref back to undefined.
void srWfmResetRefDbParams(int32_t ref);
void tsQueryUpmapTsQueryValues(int32_t gmt, double fraction);
// The set a handle-valued database word names (saveRecallWfm_dataPtr,
// trevanish_tsQueryPtrResult): the handle up-mapped last, else null.
WfmFacade* srWfmUpMappedSet(int32_t handle);

// What the up-map entries and queries received (tests, the shell).
struct SrWfmUpMapLog {
    int32_t crvQueries;
    WfmFacade* crvQuerySource;
    int32_t saves;
    WfmFacade* saveSource;
    int32_t recalls;
    WfmFacade* recalled[SR_WFM_REFS];
    int32_t crvSets;
    WfmFacade* crvSetDest;
    int32_t modeOffs;
    int32_t deletionsComplete;
    int32_t lastDeletedRef;
    int32_t oneSrcQueries;
    int32_t twoSrcQueries;
    int32_t tsPtrUpMaps;
    WfmFacade* tsFirst;
    WfmFacade* tsSecond;
    uint32_t tsKind;
    int32_t tsOperands[4];
};
extern SrWfmUpMapLog srWfmUpMaps;
// Saves handed to the save code since start-up.
extern int32_t srWfmUpMapSaves;
