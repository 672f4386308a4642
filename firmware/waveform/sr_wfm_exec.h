// The save/recall state that the utility block's save/recall executor keeps with
// the waveform data model: copies of the block's save/recall records, the read and
// write requests and grants per slot and reference, the active references, the
// slot-id conversions of waveform codes, the data movement into a reference's
// granted record, and the up-map entries through which the save/recall code
// receives the records it works on (in the transaction manager's task).
#pragma once
#include <cstdint>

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
// 0x300000-0x300003); other ids: nothing.
void saveRecallWfmExecProcessChange(int32_t dataId);
// Empty.
void saveRecallWfmExecProcessInput();
// The copies (all zero until an id was copied).
const Struct_SaveWfmData& srWfmModeRecord();
uint32_t srWfmReadDoneMode();
const Struct_srWriteDoneData& srWfmWriteDoneRecord();
const Struct_srDeleteRef& srWfmDeletionRecord();
const Struct_refUpdateData& srWfmRefUpdateRecord(int32_t ref);
// The utility block's current settings transaction.
uint64_t srWfmGetTransactionId();

// ---- Slot ids of waveform codes ----
// Channel, math, reference or histogram code; warns and gives 1 for any other.
WfmSlotIdType srWfmConvertSlotID(uint32_t code);
// Zero-based index within the code's type (reference 1 gives 0); -1 when unknown.
int32_t srWfmCnvrtDbWfmEnumToZeroIndexByType(uint32_t code);

// ---- Reference slots and the bookkeeping ----
int32_t isRefActive(int32_t ref);
void makeRefActive(int32_t ref);
void makeRefInactive(int32_t ref);
int32_t srWfmSlotHasReadOrWrite(int32_t ref);
void srWfmStoreReadRequestId(WfmSlotIdType slot);
void srWfmStoreReadGrantId(WfmSlotIdType slot);
void srWfmClearReadGrantId(WfmSlotIdType slot);
void srWfmClearAllReadRequests();
// Reference slots only (asserts otherwise).
void srWfmStoreWriteRequestId(WfmSlotIdType slot);
void srWfmStoreWriteGrantId(WfmSlotIdType slot, WfmFacade* granted);
void srWfmClearWriteGrantId(WfmSlotIdType slot);
// Per reference (nonzero: present); the executor reads them directly.
extern int32_t srWfmWriteRequestList[SR_WFM_REFS];
extern WfmFacade* srWfmWriteGrantList[SR_WFM_REFS];
// Per slot (nonzero: present).
extern int32_t srWfmReadRequestList[SR_WFM_SLOTS];
extern int32_t srWfmReadGrantList[SR_WFM_SLOTS];
// Marks the granted record of reference ref's cancelled write: its data is not used.
void srWfmProcessWriteCancel(int32_t ref);

// ---- Waveform data ----
// Reports a source that cannot be saved; returns the source.
WfmFacade* srWfmIsSourceBogus(WfmFacade* source);
// Copies the source's curve data into the reference's granted record.
void srWfmMoveDataToRef(const WfmFacade* source, WfmFacade* ref);
// A new header for a remote curve set, from the received curve (owned by the
// caller, deleted with wfmHdrDelete).
void srWfmBuildExpectedCrvSetHdr(WfmFacade** header);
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
void srWfmUpMapDeletionComplete(int32_t ref, int16_t complete);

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
