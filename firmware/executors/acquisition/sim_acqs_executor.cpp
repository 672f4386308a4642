#include "executors/acquisition/sim_acqs_executor.h"

#include <algorithm>

#include "acquisition/acq_engine.h"
#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_requests.h"
#include "executors/acquisition/acq_net_mgr_process.h"
#include "mapper/cpp_net_mgr.h"
#include "platform/hw/vert_position.h"
#include "platform/test_signal/test_signal.h"
#include "waveform/wfm_access.h"

namespace {

constexpr WfmSlotIdType kSlot = 1;
constexpr int32_t kAcqStateId = 0x200000;
constexpr int32_t kVertPositionId = 0x400000;
constexpr int kPacingTicks = 1;
constexpr int32_t kWriteReqId = 0;

SimAcqExecutorVars& vars(xPrsNode* self) { return xVars<SimAcqExecutorVars>(self); }

const CreateSlotOptionsType& slotOptions()
{
    static const CreateSlotOptionsType options(1, 0, 0, 0);
    return options;
}

void createSlot(xPrsNode* self)
{
    sendCreateSlot(self->self, SDL_NULL, kSlot, acqLocalWfmHeader[0].header, &slotOptions());
}

void restartPacing(xPrsNode* self)
{
    xResetTimer(self, sig::simAcqTimer);
    xSetTimer(self, sig::simAcqTimer, kPacingTicks);
}

void returnFrom(xPrsNode*, xPrdNode* frame, xSignalNode) { xReturn(frame); }

// ---- initialization ----
void initializationStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    vars(self).execTimestamp.acquisitionCounter = 1;
    activeChannelList[0] = ACQ_CHANNEL_ON;
    for (int ch = 1; ch < ACQ_CHANNELS; ++ch)
        activeChannelList[ch] = ACQ_CHANNEL_OFF;
    // The templates exist once per system: the acquisition net manager's start-up
    // makes them as well.
    if (!acqWfmHeaderTemplatesExist())
        acqCreateDefaultWfmHeaderTemplates();
    setupTestSig();
    createSlot(self);
    xPrdNextState(frame, "waitForSlotCreation");
}

// ---- setUpSteadyState, nextCycleSetUp ----
void pacingStart(xPrsNode* self, xPrdNode*, xSignalNode) { restartPacing(self); }

// ---- processInput: one simulated acquisition ----
void processInputStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    SimAcqExecutorVars& v = vars(self);
    v.execTimestamp.transactionId = getAcqTransactionId();
    ++v.execTimestamp.acquisitionCounter;
    sendWrite(self->self, SDL_NULL, kSlot, &v.execTimestamp, kWriteReqId);
    xPrdNextState(frame, "waitForWriteGrant");
}

void processInputGrant(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    SimAcqExecutorVars& v = vars(self);
    auto* waveform = static_cast<WfmFacade*>(xWordToPointer(static_cast<uint32_t>(xGetWord(s, 5))));
    v.lastGrantedWaveform = waveform;
    const int16_t offset = getShortVertPos(waveform);
    WfmFacade* tmpl = acqLocalWfmHeader[0].header;
    wfmSetTransactionId(tmpl, v.execTimestamp.transactionId);
    wfmSetTransactionId(waveform, v.execTimestamp.transactionId);
    wfmSetAcquisitionCounter(tmpl, v.execTimestamp.acquisitionCounter);
    wfmSetAcquisitionCounter(waveform, v.execTimestamp.acquisitionCounter);
    writeGeneratedWfmData(waveform, offset);
    sendWriteDone(self->self, SDL_NULL, kSlot);
    xReturn(frame);
}

// ---- processChanges ----
struct ChangesLocals {
    ExecProcessChangesParams params;
    int32_t next;   // the next entry of the list to act on
};

// Acts on the list from entry `next`; a remake of slot 1 waits for the slot manager
// and goes on from the entry after it.
void actOnChanges(xPrsNode* self, xPrdNode* frame)
{
    SimAcqExecutorVars& v = vars(self);
    ChangesLocals& l = xLocals<ChangesLocals>(frame);
    const RtlDataIdChangedType& changes = l.params.changes;
    const int32_t count = std::min<int32_t>(changes.changeCount, static_cast<int32_t>(RtlDataIdArrayType::kCells));
    while (l.next < count) {
        const int32_t id = changes.dataId[static_cast<size_t>(l.next++)];
        if (id == kAcqStateId) {
            sendDeleteSlot(self->self, SDL_NULL, kSlot);
            xPrdNextState(frame, "waitForSlotDeletion");
            return;
        }
        // Before the first grant there is no waveform to carry the position.
        if (id == kVertPositionId && v.lastGrantedWaveform != nullptr)
            writeVertPos(v.lastGrantedWaveform, convertToShortVertPos(0));
    }
    xReturn(frame);
}

void processChangesStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    ChangesLocals& l = xLocals<ChangesLocals>(frame);
    l.params.stamp->transactionId = getAcqTransactionId();
    acqProcessChanges();
    l.next = 0;
    actOnChanges(self, frame);
}

void processChangesSlotDeleted(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    createSlot(self);
    xPrdNextState(frame, "waitForSlotCreation");
}

void processChangesSlotCreated(xPrsNode* self, xPrdNode* frame, xSignalNode) { actOnChanges(self, frame); }

xProcedureType initializationProc("initialization", 0, initializationStart);
xProcedureType setUpSteadyStateProc("setUpSteadyState", 0, pacingStart);
xProcedureType nextCycleSetUpProc("nextCycleSetUp", 0, pacingStart);
xProcedureType processInputProc("processInput", 0, processInputStart);
xProcedureType processChangesProc("processChanges", sizeof(ChangesLocals), processChangesStart);

// ---- Transitions ----
void simStart(xPrsNode* self, xSignalNode)
{
    executorSetDefaults(self);
    vars(self).lastGrantedWaveform = nullptr;
    executorInterruptionPoint(self);
    executorAwaitSetup(self);
}

void onSimAcqTimer(xPrsNode* self, xSignalNode)
{
    xCallVirtual(self, "processInput");
    xCallVirtual(self, "nextCycleSetUp");
}

}  // namespace

xProcessType simulatedAcqsExecutorType("simulatedAcqsExecutor", &executorType, sizeof(SimAcqExecutorVars));
const xInstanceSet aSimAcqExecutorSet("aSimAcqExecutor", &simulatedAcqsExecutorType);

namespace {

const bool declared = [] {
    simulatedAcqsExecutorType.start(simStart)
        .virtualProcedure("initialization", &initializationProc)
        .virtualProcedure("setUpSteadyState", &setUpSteadyStateProc)
        .virtualProcedure("nextCycleSetUp", &nextCycleSetUpProc)
        .virtualProcedure("processChanges", &processChangesProc)
        .virtualProcedure("processInput", &processInputProc);
    simulatedAcqsExecutorType.state("WaitForInfo").input(sig::simAcqTimer, onSimAcqTimer);

    initializationProc.state("waitForSlotCreation")
        .input(sig::SlotCreated, returnFrom)
        .save(sig::die)
        .save(sig::updateSettings)
        .save(sig::execTimerTick)
        .discardOthers();
    processInputProc.state("waitForWriteGrant")
        .input(sig::WriteGrant, processInputGrant)
        .save(sig::die)
        .save(sig::updateSettings)
        .save(sig::execTimerTick)
        .discardOthers();
    // A stop or a batch of changes arriving while slot 1 is made anew is kept for
    // the state that serves it: its sender waits for stopped or updated.
    for (const char* state : {"waitForSlotDeletion", "waitForSlotCreation"})
        processChangesProc.state(state)
            .save(sig::die)
            .save(sig::updateSettings)
            .save(sig::execTimerTick)
            .discardOthers();
    processChangesProc.state("waitForSlotDeletion").input(sig::SlotDeleted, processChangesSlotDeleted);
    processChangesProc.state("waitForSlotCreation").input(sig::SlotCreated, processChangesSlotCreated);

    xConnect(&aSimAcqExecutorSet, "M1", &aAcqNetMgrSet, {sig::executorBorn, sig::updated, sig::stopped});
    return true;
}();

}  // namespace
