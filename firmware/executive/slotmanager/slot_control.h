// Slot control: the one process that takes every slot-manager request. It keeps the
// table of slot ids 0 to 22 (the slot's process, its writer, the reads waiting for
// it, its read-all consumers, the write and time-stamp update held for waveform
// memory), creates a slot process per CreateSlot and a consistent-set process per
// Read, and passes the other requests on to the slot processes.
//
// A request that breaks the slot manager's rules stops it: the message is logged and
// an assertion fails. A slot id outside the table (above 22) is such a break too.
//
// Exported procedures, called with xRemoteCall (call word 5 the call's number, the
// parameters from word 6 as listed) and answered with the result in reply word 5:
//   93/94 isConsistentSetActive(set pid, result word) -> 1 when a read of readSets has it
//   95/96 deleteSlotPids(slot id)
//   97/98 removeConsistentSet(executor, readReqId, set pid, SlotReqList)
//   99/100 checkSlotPid(slot id, result word) -> the slot's process (null when none)
#pragma once
#include "sdt.h"

// The process set "Slot_Control".
extern const xInstanceSet slotControlSet;

// Process sets of the slot and consistent-set processes ("Slot", "Consistent_Set"):
// the slot process and the consistent set; the start-up hands them to slot control.
extern const xInstanceSet* slotMgrRtlSlotSet;
extern const xInstanceSet* slotMgrBufferSetSet;

// Creates a slot-control process that creates its slot and set processes from the
// given sets (a null set makes every such creation stop slot control) and publishes
// its queue as slotMgr_env_mq. The pid of the new process.
SDL_PId slotControlCreate(const xInstanceSet* slotSet, const xInstanceSet* bufferSet);

// Start-up entry: the one slot control of the board, with the registered sets. OK,
// or ERROR (logged) when it exists already.
int slotMgrStart();
