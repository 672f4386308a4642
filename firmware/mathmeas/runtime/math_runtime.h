// What the math block's state machines use of the math run time: the net
// manager's view of the block's copy of the mapper data, the code-block lists,
// the executors' environment managers, program copies, temporaries and target
// headers, and the execution of a program through its environment manager.
#pragma once
#include <cstdint>

#include "mathmeas/runtime/mathmeas_rtl_records.h"

class MathMeas_RTL_Data;
class WfmFacade;
struct MathMeas_Environment;

// ---- Assertions and switches ----
// Returns value when it is not 0; with 0 the firmware's assertion fails (a
// protocol violation of a math state machine).
int32_t mathmeas_Assert(int32_t value);
// Kill with time-out: 1 at load, never written by the firmware.
extern int16_t MathMeas_KillWithTimeout;
int16_t fetchKillWithTimeOut();

// ---- The net manager's view of the block's mapper data ----
// The transaction identifier of the last transmission of the block's list.
uint64_t getMathTransactionId();
// 1 when program item id (100-103, 200-208, 300) is to run; 0 otherwise.
int16_t fetchExecutorState(int32_t id);
// The program the item hands over in the transaction being processed: the one it
// delivered, or for an item that is to run without a new one the target's program;
// null when there is none. Asserts for an id outside the program items.
MathMeas_RTL_Data* fetchTopologicalExprChangeMapperData(int32_t id);
// The received environment record of id (800-803, 900-903, 1000-1008); any other
// id is logged and asserted.
void* fetchNonTopologicalExprChangeMapperData(int32_t id);
MathMeas_RTL_KillRequests* fetchKillRequestChangeMapperData();
int32_t fetchKillRequestCount(const MathMeas_RTL_KillRequests* record);
uint32_t fetchKillRequest(const MathMeas_RTL_KillRequests* record, int32_t i);
// The target index of kill request i, or -1 when its slot is no math, measurement
// or histogram slot (the record is a client-writable parameter).
int32_t fetchKillRequestIndex(const MathMeas_RTL_KillRequests* record, int32_t i);
MathMeas_RTL_UpMapRequests* fetchUpMapRequestChangeMapperData();
// 16 bits; a type other than 1 (fast) or 2 (slow) asserts.
int32_t fetchUpMapRequestCount(const MathMeas_RTL_UpMapRequests* record, int32_t type);
uint32_t fetchUpMapRequest(const MathMeas_RTL_UpMapRequests* record, int32_t type, int32_t i);
// Slots 5-8 give 0-3, 13-21 give 4-12, 22 gives 13; any other slot asserts.
int32_t fetchTargetIndexForSlotId(uint32_t slotId);
int32_t fetchTargetIndex(const MathMeas_RTL_Data* program);
int32_t fetchCodeBlockCount(const MathMeas_RTL_Data* program);
int16_t fetchExecutorMode(const MathMeas_RTL_Data* program);
// 1 when the program has no source or its target waveform set is static; asserts
// on a null program.
int16_t fetchStaticExecutorMode(const MathMeas_RTL_Data* program);
// The net manager no longer holds the program for an executor: it is destroyed
// once the target has moved on to a newer program (or never ran it); a target's
// current program stays for its next activation. Asserts on null.
void deleteRTLData(MathMeas_RTL_Data* program);
// The net manager hands the program to an executor: it stays valid until
// deleteRTLData, whatever is delivered for the target meanwhile.
void mathProgramGivenToExecutor(MathMeas_RTL_Data* program);

// ---- Code-block lists ----
class MathMeasCodeBlockSet;
struct MathMeasCodeBlockList;
struct MathMeasCodeBlockPool;
MathMeasCodeBlockPool* setupFreeCodeBlockList();
MathMeasCodeBlockList* fetchInitCodeBlockList(const MathMeas_RTL_Data* program, MathMeasCodeBlockPool* pool);
MathMeasCodeBlockList* fetchCodeBlockList(const MathMeas_RTL_Data* program, MathMeasCodeBlockPool* pool);
MathMeasCodeBlockList* fetchTermCodeBlockList(const MathMeas_RTL_Data* program, MathMeasCodeBlockPool* pool);
// A null list is allowed.
void deleteCodeBlockList(MathMeasCodeBlockPool* pool, MathMeasCodeBlockList* list);
// Lists handed out and not yet returned (tests).
int32_t mathCodeBlockListsOut(const MathMeasCodeBlockPool* pool);
int32_t mathCodeBlockSetCount(const MathMeasCodeBlockList* list);
const MathMeasCodeBlockSet* mathCodeBlockSet(const MathMeasCodeBlockList* list, int32_t i);

// ---- Environment managers of the executors ----
struct MathMeasEnvMgr;
MathMeasEnvMgr* createEnvMgr();
void deleteEnvMgr(MathMeasEnvMgr* envMgr);
// The executor's process id, by address (for MathMeasDoTimedOps).
void setSDLProcessId(MathMeasEnvMgr* envMgr, uint32_t* pidAddress);
uint32_t* mathEnvMgrProcessId(const MathMeasEnvMgr* envMgr);
class MathMeas_Environment_Manager;
MathMeas_Environment_Manager& mathEnvMgrManager(MathMeasEnvMgr* envMgr);
// What the manager's programs read: its base environment.
const MathMeas_Environment& mathEnvMgrEnvironment(const MathMeasEnvMgr* envMgr);
// Copies one environment record in by id; another id is logged and asserted.
void setupEnvironments(MathMeasEnvMgr* envMgr, int32_t environmentId, const void* environment);
void setEnvironmentTransactionId(MathMeasEnvMgr* envMgr, uint64_t transactionId);
// The pause word of the manager's base environment, which allowedToRun reads.
void setPauseTheExecutor(MathMeasEnvMgr* envMgr, int32_t pause);
// The manager createEnvMgr made last, null once it is deleted (tests).
MathMeasEnvMgr* mathNewestEnvMgr();
// 1 while the environment's pause word is 0.
int16_t allowedToRun(const MathMeasEnvMgr* envMgr);
// 1 when the global environment asks for null waveforms (its run flag is 0).
int16_t produceNullWaveforms(const MathMeasEnvMgr* envMgr);
// 1 when the execution interval is not 0.0.
int16_t isTimerControlled(const void* ignored, const MathMeasEnvMgr* envMgr);
// The interval x's class: 2 when x >= 0.3, 1 when x >= 0.1, 3 when x < 0, else 0.
int16_t mathmeasTimerInterval(const MathMeasEnvMgr* envMgr);
// An immediate or snapshot read was not granted in time: the time-out routine
// the program registered in the manager's environment publishes the time-out
// result (none registered: nothing) from the manager's base environment, to
// which the manager is reset; the time-outs are counted.
void mathmeas_TimeoutOfImmedOrSnap(MathMeasEnvMgr* envMgr);
// Time-outs of immediate or snapshot reads so far, in every task (tests).
int32_t mathTimeoutCount();

// ---- Programs in an executor ----
class MathMeasPersistentTemps;
// Generates the code of every code block into codeBlocks and makes it the calling
// task's list (asserts when the list is short); returns null, the execution stack.
void* mathmeas_Execution_Init(const MathMeas_RTL_Data* rtlData, MathMeasCodeBlockList* initCodeBlocks,
                              MathMeasCodeBlockList* codeBlocks, MathMeasCodeBlockList* termCodeBlocks);
MathMeas_RTL_Data* mathmeas_Cache_MapperData(const MathMeas_RTL_Data* rtlData);
void deleteCache_MapperData(MathMeas_RTL_Data* copy);
uint32_t fetchTarget(const MathMeas_RTL_Data* rtlData);
uint16_t fetchNumberOfSources(const MathMeas_RTL_Data* rtlData);
uint32_t fetchSource(const MathMeas_RTL_Data* rtlData, int32_t i);
uint16_t fetchReadMode(const MathMeas_RTL_Data* rtlData);
uint16_t fetchBufferConsumptionMode(const MathMeas_RTL_Data* rtlData);
// Takes the program's persistent temporaries over with their waveform memory
// (waiting for it while none is free); the runs of a set without all of its
// memory give a null target.
MathMeasPersistentTemps* createPersistentTemps(const MathMeas_RTL_Data* rtlData);
void deletePersistentTemps(MathMeasPersistentTemps* temps);
// A copy of the program's target header (a program without one: a 16-bit record
// of its record length); the caller owns it.
WfmFacade* createTargetHeader(const MathMeas_RTL_Data* rtlData);
void deleteTargetHeader(WfmFacade* header);
// Source k (1..count) is slot sourceSlotIds[k] with the waveform handle
// sourceWfms[k] of a read grant. A null code-block list is the task's list.
// The start-up pass (5).
int32_t mathmeas_Acq_Init_Execution(int32_t count, uint32_t targetSlot, const int32_t* sourceSlotIds,
                                    const uint32_t* sourceWfms, WfmFacade* header, MathMeasEnvMgr* envMgr,
                                    void* executionStack, MathMeasCodeBlockList* initCodeBlocks,
                                    const MathMeas_RTL_Data* rtlData, MathMeasPersistentTemps* temps);
// One run (pass 0) into targetWfm. The first run gives the program's temporaries
// their waveform memory (a segmented one becomes a duplicate of its header
// first); memory still short after 120 s, or persistent temporaries without
// theirs, give a null target and a later run tries again.
int32_t mathmeas_Execution(int32_t count, uint32_t targetSlot, const int32_t* sourceSlotIds,
                           const uint32_t* sourceWfms, WfmFacade* targetWfm, MathMeasEnvMgr* envMgr,
                           void* executionStack, MathMeasCodeBlockList* codeBlocks, const MathMeas_RTL_Data* rtlData,
                           MathMeasPersistentTemps* temps, int16_t* tempBuffersAllocated);
// The exit pass (8), then the code of every block thrown away; the task has no
// list afterwards.
void mathmeas_Acq_Term_Execution(WfmFacade* header, MathMeasEnvMgr* envMgr, void* executionStack,
                                 MathMeasCodeBlockList* termCodeBlocks, const MathMeas_RTL_Data* rtlData,
                                 MathMeasPersistentTemps* temps);
// Waveform memory of size bytes into *out, retried every 3 ticks while none is
// free, for at most 120 s; then *out is null and the result -1.
int32_t wfmMemAlloc_Retry(int32_t ignored, uint32_t size, void** out);
void mathmeas_Display_Waveform(int32_t count, uint32_t targetSlot, const int32_t* sourceSlotIds, int32_t ignored,
                               WfmFacade* targetWfm, MathMeasEnvMgr* envMgr, const MathMeas_RTL_Data* rtlData);
void setNullWfm(WfmFacade* targetWfm);
void mathmeasAutoScaleMathWaveform(uint32_t targetSlot, WfmFacade* targetWfm, MathMeasEnvMgr* envMgr);
// Asserts that the stack is null: the context owns the stack it runs on.
void deleteExecutionStack(void* executionStack);

// ---- Results to the database ----
// The measurement result waveform of slot slotId (13-21), a handle in cells[1] of a
// read grant's data, published at the measurement's element under the queue's lock
// with the interruption signal held back: its value (9.9e37 when not a normal
// number) and error state; Fast on up-data queue 1, Slow on queue 2.
void mathmeasUpMapFast(uint32_t slotId, const uint32_t* cells);
void mathmeasUpMapSlow(uint32_t slotId, const uint32_t* cells);
// Executions of programs so far, in every task (tests, shell).
int32_t mathExecutionCount();
// The acquisition counter (low 31 bits) of math `math`'s (0-3) target after its
// last execution; -1 before any (shell).
int32_t mathAcqCounter(int32_t math);
// Target writes of the null-waveform mode so far, in every task (tests, shell).
int32_t mathNullDisplayCount();
