// The acquisition executor ("aAcqExecutor"), an Executor: it applies each batch of
// acquisition settings in its own task (the block's consumer functions run there),
// starts and stops the acquisition hardware, keeps one slot per switched-on channel
// (slot ids 1 to 4) and writes every acquisition into those slots with one WriteList
// and one stamp. The acquisition engine reaches it through the signal bridge
// (inputAvailable, acqPause, acqRun, acqHwShutDown).
//
// Virtual procedures, in the order of the type's table (the first ten the
// Executor's): dieProc, initialization, nextCycleSetUp, processChanges, processInput,
// setUpSteadyState, enterSteadyState, stopProc, timedOperations, stopSlotUse,
// startPreviewTimer, handleAcqRun, cancelPreviewTimer, handleHwShutDown,
// processPreview, handleAcqPause, startAcqHw, waitForAllWriteGrants, stopAcqHw,
// updateSlotTimeStamp, isBlockingAcqComplete, writeSlotData, releaseWriteGrants,
// writeSlotWaveformData, acqCancelWriteRequests, writeSlotHeaderInfo,
// getMappedChannelList, createChanSlot, unRegisterTimers, startNextCycle,
// registerTimers. The derived acquisition executors redefine some of them by name.
#pragma once
#include <cstdint>

#include "acquisition/acq_engine.h"
#include "executive/src/executor.h"
#include "sdt.h"

class WfmFacade;

struct AcqExecutorVars : ExecutorVars {
    bool paused;
    bool previewTimerActive;
    bool acqContinues;
    bool headerChanged;
    bool channelReconcilePending;
    bool firstChangeSet;
    bool slowTimerRegistered;
    int32_t heldGrantCount;
    // The transaction of the settings the consumer functions last applied: what the
    // acquisitions and previews are stamped with. The net manager's list may already
    // hold the id of a batch it is still handing on.
    uint64_t appliedTransactionId;
    CreateSlotOptionsType createSlotOptions;
    SDL_PId ownPid;
    int32_t previewDelayStopped;
    int32_t previewDelayRunning;
    uint32_t mappedChannels[ACQ_CHANNELS];
    int32_t slotCreated[ACQ_CHANNELS];
    int32_t writeRequested[ACQ_CHANNELS];
    int32_t grantedChannels[ACQ_CHANNELS];   // in the order the grants arrived
    WfmFacade* grantedWaveforms[ACQ_CHANNELS];
};

// Parameters of the virtual procedures that take any.
struct AcqTicksParams {
    int32_t ticks;
};
struct AcqGrantWaitParams {
    int32_t count;
    int32_t* result;   // 0 all granted, 1 not
};
struct AcqCountParams {
    int32_t count;
};
struct AcqSlotWriteParams {
    WfmFacade* waveform;
    int32_t slotId;
};
struct AcqChannelWriteParams {
    int32_t channel;
    WfmFacade* waveform;
};
struct AcqChannelParams {
    int32_t channel;
};

constexpr int32_t ACQ_PREVIEW_DELAY_STOPPED = 5;
constexpr int32_t ACQ_PREVIEW_DELAY_RUNNING = 33;

extern xProcessType acqExecutorType;
extern const xInstanceSet aAcqExecutorSet;

// The base variables and the executor's own to their initial values (a derived
// type's start transition calls it before its own).
void acqExecutorSetDefaults(xPrsNode* self);
// The slot id of a channel, and the channel of a slot id (-1: none).
int32_t acqChannelSlotId(int32_t channel);
int32_t acqChannelOfSlot(int32_t slotId);

// ---- The channel slots and the preview (acq_channel_slots.cpp) ----
// Not virtual: "changed" reports whether a slot was added, deleted or remade.
bool acqTurnOnChannels(xPrsNode* self);
bool acqUpdateActiveChannelsList(xPrsNode* self);
void acqSlotCreation(xPrsNode* self, int32_t channel);
void acqSlotDeletion(xPrsNode* self, int32_t channel);
int32_t acqCoordinatePreviewGrants(xPrsNode* self);
// The virtual procedures of the channel slots and the preview, for the type's table.
extern xProcedureType acqStartPreviewTimerProc;
extern xProcedureType acqCancelPreviewTimerProc;
extern xProcedureType acqProcessPreviewProc;
extern xProcedureType acqUpdateSlotTimeStampProc;
extern xProcedureType acqGetMappedChannelListProc;
extern xProcedureType acqCreateChanSlotProc;
// Helpers of both files.
AcqExecutorVars& acqVars(xPrsNode* self);
void acqCallWaitForAllWriteGrants(xPrsNode* self, int32_t count, int32_t* result);
// One WriteList, stamped with the executor's stamp, for the channels ON in
// activeChannelList (each marked writeRequested); sets headerChanged; the count.
int32_t acqRequestWriteGrants(xPrsNode* self);
