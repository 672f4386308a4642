// The ids of every signal between the state-machine processes, the firmware code
// around them and the slot manager. Ids are plain 32-bit numbers shared by all of
// them; two signals never share one. Parameters follow the 20-byte record header in
// the order given ("int" a 32-bit integer, pid a process id, slotId a WfmSlotIdType,
// time stamp a TimestampStructType; none: a bare 20-byte record).
// Ids 4 (declared on the routes from executors to their net manager, never sent),
// 55, 105, 106, 109 and 116 are taken by no signal.
#pragma once
#include <cstdint>

namespace sig {

// ---- Start-up phases: start-up (through the signal bridge) -> sysInitializationProc
// -> each net manager; none.
constexpr int32_t systemInit = 12;
constexpr int32_t systemHookup = 13;
constexpr int32_t systemStartup = 14;
constexpr int32_t phaseComplete = 15;   // net manager -> sysInitializationProc, four per phase

// ---- Settings into a block's net manager, from the setting mapper through the bridge.
constexpr int32_t changeNotify = 9;      // none; once per batch
constexpr int32_t dataElementSent = 10;  // dataId int, size int, data address; the first of
                                         // a batch is id 0, 8 bytes: the transaction id
constexpr int32_t endOfData = 11;        // none

// ---- Net managers and their executors.
constexpr int32_t die = 1;                 // none; net manager -> executor
constexpr int32_t stopped = 2;             // none; executor -> net manager, just before it ends
constexpr int32_t executorDie = 3;         // none; a math executor to itself
constexpr int32_t executorBorn = 5;        // osTaskId int; executor -> its creator
constexpr int32_t updated = 6;             // none; executor -> net manager
constexpr int32_t updateSettings = 7;      // changes RtlDataIdChangedType
constexpr int32_t setMathTarget = 119;     // rtlData, initCodeBlocks, codeBlocks,
                                           // termCodeBlocks (addresses)
constexpr int32_t setMathEnvironment = 120;   // environmentId 16-bit, environment address
constexpr int32_t startExecution = 121;       // none
constexpr int32_t setTransactionId = 122;     // transactionId, unsigned 64-bit
constexpr int32_t upMapSetup = 123;           // upMapRequests address (mapper item 700)
constexpr int32_t targetAck = 124;            // none
constexpr int32_t envAck = 125;               // none
constexpr int32_t startAck = 126;             // none
constexpr int32_t ackTransactionId = 127;     // none
constexpr int32_t executorFinished = 131;     // slotId; immediate math executor -> net manager
constexpr int32_t upMapAck = 132;             // none

// ---- Activity coordinator.
constexpr int32_t registerWithActCoor = 40;   // netMgrId int; net manager -> coordinator
constexpr int32_t actNet = 41;                // request int; coordinator -> net manager
constexpr int32_t netAct = 42;                // request int, netMgrs NetMgrList
// Net manager numbers (netMgrId, NetMgrList cells).
constexpr int32_t NETMGR_ACQ = 0;
constexpr int32_t NETMGR_DSY = 1;
constexpr int32_t NETMGR_MATH = 2;
constexpr int32_t NETMGR_UTIL = 3;
// Request words of 41 and 42.
constexpr int32_t DIAG_START = 0;
constexpr int32_t DIAG_READY = 1;
constexpr int32_t DIAG_DONE = 2;

// ---- Execution timer; listId int unless said otherwise.
constexpr int32_t execTimerTick = 43;           // executionTimer -> registered executor
constexpr int32_t execTimerRegister = 44;       // executor -> executionTimer
constexpr int32_t execTimerUnregister = 45;     // executor -> executionTimer
constexpr int32_t execTimerAck = 46;            // executor -> executionTimer
constexpr int32_t execTimerUnregistered = 47;   // none; executionTimer -> executor
// The timer's lists (listId).
constexpr int32_t EXEC_TIMER_FAST_LIST = 1000;
constexpr int32_t EXEC_TIMER_SLOW_LIST = 2000;

// ---- From firmware code to executors through the signal bridge; none.
constexpr int32_t ReqStaticWfms = 48;         // display executor
constexpr int32_t ReqLiveWfms = 49;           // display executor
constexpr int32_t dsyDIMDone = 50;            // display executor
constexpr int32_t dsyReadyForDIMStart = 51;   // display executor
constexpr int32_t zvhDsyAbort = 52;           // display executor
constexpr int32_t zvhAcqAborted = 53;         // display executor (no state takes it)
constexpr int32_t dsy_modeChange = 54;        // display executor
constexpr int32_t acqPause = 56;              // acquisition executors
constexpr int32_t acqHwShutDown = 57;         // acquisition executors
constexpr int32_t acqRun = 58;                // acquisition executors
constexpr int32_t PtAvail = 59;               // roll executor
constexpr int32_t zvhAcqAbort = 60;           // fast-raster acquisition executor
constexpr int32_t zvhDsyAborted = 61;         // fast-raster acquisition executor
constexpr int32_t inputAvailable = 62;        // acquisition executors; counted by the bridge
constexpr int32_t MathMeasDoTimedOps = 118;   // math executors

// ---- Slot-manager requests: executors -> Slot_Control.
constexpr int32_t CancelSetRead = 17;             // readReqId int, slots SlotReqList
constexpr int32_t CancelWrite = 18;               // slotId
constexpr int32_t CancelAllSetReads = 19;         // none
constexpr int32_t CreateSlot = 20;                // slotId, waveform header,
                                                  // options CreateSlotOptionsType
constexpr int32_t DeleteSlot = 21;                // slotId
constexpr int32_t KillSlots = 22;                 // none
constexpr int32_t ReadDone = 24;                  // slotId, readReqId int (stops Slot_Control)
constexpr int32_t ReadDoneList = 25;              // readReqId int, slots SlotReqList
constexpr int32_t Read = 27;                      // readReqId int, slots SlotReqList,
                                                  // time stamp, timeout int
constexpr int32_t RegisterReadAllBuffers = 28;    // slots SlotReqList
constexpr int32_t UnregisterReadAllBuffers = 29;  // slots SlotReqList
constexpr int32_t Write = 33;                     // slotId, time stamp, writeReqId int
constexpr int32_t WriteList = 34;                 // slots SlotReqList, time stamp
constexpr int32_t WriteDone = 36;                 // slotId
constexpr int32_t WriteDoneList = 37;             // slots SlotReqList
constexpr int32_t UpdateTimestamp = 39;           // slotId, time stamp

// ---- Slot-manager replies, into the requesting executor's queue.
constexpr int32_t AllSetReadsCancelled = 16;   // none; Slot_Control
constexpr int32_t SetReadCancelled = 23;       // readReqId int; Slot_Control
constexpr int32_t ReadGrant = 26;              // readReqId int, time stamp,
                                               // data SlotDataList; Buffer_Set
constexpr int32_t SlotCreated = 30;            // slotId; Slot_Control
constexpr int32_t SlotDeleted = 31;            // slotId; Slot_Control
constexpr int32_t SlotsKilled = 32;            // none; Slot_Control
constexpr int32_t WriteCancelled = 35;         // slotId; RTL_Slot
constexpr int32_t WriteGrant = 38;             // waveform header, slotId; RTL_Slot

// ---- Inside the slot manager.
constexpr int32_t CancelSet = 65;                  // requestIndex int
constexpr int32_t deleteSlotProcess = 66;          // requester pid
constexpr int32_t KillSlot = 67;                   // requester pid, requestIndex int
constexpr int32_t WriteSlot = 68;                  // requester pid, time stamp, writeReqId int,
                                                   // memoryRetry int
constexpr int32_t CancelWriteSlot = 69;            // requester pid
constexpr int32_t WriteSlotDone = 70;              // requester pid
constexpr int32_t CancelReadSlot = 71;             // requester pid, requestIndex int,
                                                   // readReqId int
constexpr int32_t cancelAllReadsSlot = 72;         // requester pid, requestIndex int
constexpr int32_t CancelReadSetSlot = 73;          // requester pid, requestIndex int,
                                                   // readReqId int
constexpr int32_t ReadSlot = 74;                   // time stamp, timeout int, set pid,
                                                   // readReqId int, requester pid
constexpr int32_t ReadSlotDone = 75;               // requester pid, readReqId int
constexpr int32_t SlotReadGrant = 76;              // slotId, waveform header, time stamp
constexpr int32_t SlotReadGrantCancel = 77;        // time stamp, requester pid, readReqId int
constexpr int32_t SlotReadCancel = 78;             // slotId
constexpr int32_t writeMemoryPending = 79;         // slotId, writer pid, time stamp,
                                                   // writeReqId int
constexpr int32_t timestampMemoryPending = 80;     // slotId, requester pid, time stamp
constexpr int32_t writePendingCleared = 81;        // slotId
constexpr int32_t BufferReleased = 82;             // none
constexpr int32_t slotProcessStarted = 83;         // slotId, writer pid, waveform header
constexpr int32_t slotProcessDeleted = 84;         // slotId, writer pid
constexpr int32_t SlotKilled = 85;                 // slotId, requester pid, requestIndex int
constexpr int32_t ReadSlotCancelled = 86;          // slotId, requester pid, requestIndex int,
                                                   // readReqId int
constexpr int32_t pendingReadReturned = 87;        // slotId, requester pid, set pid,
                                                   // readReqId int, time stamp, timeout int
constexpr int32_t SetCancelled = 88;               // readReqId int, requester pid,
                                                   // requestIndex int
constexpr int32_t registerReadAllBuffersSlot = 89;     // requester pid
constexpr int32_t unregisterReadAllBuffersSlot = 90;   // requester pid
constexpr int32_t StaticSlot = 91;                 // slotId
constexpr int32_t UpdateTimestampSlot = 92;        // requester pid, time stamp
// Calls and replies of the procedures Slot_Control exports to its slot and set
// processes; the caller waits for the reply.
constexpr int32_t isConsistentSetActiveCall = 93;    // set pid, active (result slot)
constexpr int32_t isConsistentSetActiveReply = 94;   // active boolean
constexpr int32_t deleteSlotPidsCall = 95;           // slotId
constexpr int32_t deleteSlotPidsReply = 96;          // none
constexpr int32_t removeConsistentSetCall = 97;      // requester pid, readReqId int, set pid,
                                                     // slots SlotReqList
constexpr int32_t removeConsistentSetReply = 98;     // none
constexpr int32_t checkSlotPidCall = 99;             // slotId, slotPid (result slot)
constexpr int32_t checkSlotPidReply = 100;           // slotPid

// ---- Timers: owner, duration in ticks.
constexpr int32_t periodTimer = 64;            // executionTimer, 5
constexpr int32_t memoryRetryTimer = 101;      // Slot_Control, 10
constexpr int32_t killTimer = 104;             // net managers' kill procedures, 50 then 100
constexpr int32_t simAcqTimer = 107;           // simulatedAcqsExecutor, 1
constexpr int32_t previewTimer = 108;          // acquisition executors, 5 stopped, 33 running
constexpr int32_t bregsTimer = 110;            // roll executor; nothing arms it
constexpr int32_t rollCancelWriteTimer = 111;  // roll executor, 6000
constexpr int32_t immedReadTimeout = 130;      // immediate math executor, 3200

// ---- Markers a process sends to itself, ordering its work behind what is queued.
constexpr int32_t wakeUpStopped = 8;           // acquisition executor
constexpr int32_t execSetupDone = 63;          // every executor, end of its start transition
constexpr int32_t readGrantQFlushEnd = 102;    // Buffer_Set
constexpr int32_t remainingReadsFlush = 103;   // RTL_Slot while deleting
constexpr int32_t srWfmChangesReady = 113;     // save/recall executor
constexpr int32_t dsyPrepped = 114;            // display executor
constexpr int32_t dsyNextCycle = 115;          // display executor
constexpr int32_t dsyAbortFlushEnd = 117;      // display executor, fast-raster abort
constexpr int32_t timerFlushMarker = 128;      // math executor
constexpr int32_t awaitFirstRead = 129;        // math executor
constexpr int32_t executeWithoutRead = 133;    // static math executor

// ---- Utility block.
constexpr int32_t diagsFinished = 112;   // none; diagnostic executor -> utility net manager

// ---- The run time's own.
constexpr int32_t envStart = 0;               // the environment's start record (dropped)
constexpr int32_t timerSet = 31992;           // set a timer
constexpr int32_t timerRemoveAll = 31993;     // remove all timers of a stopping process
constexpr int32_t timerStillPending = 31994;  // reply: the timer was still pending
constexpr int32_t timerReset = 31995;         // reset a timer (request and reply)
constexpr int32_t timerActive = 31996;        // is a timer active (request and reply)
constexpr int32_t timerListHead = 31997;      // head of the timer task's list, never sent
constexpr int32_t processStart = 32000;       // start of every new instance, its instance record

}  // namespace sig
