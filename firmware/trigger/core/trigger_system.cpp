/*
 * Runs the trigger events through their database handshakes and turns the trigger logic's latches
 * into one status. A START request arrives as a data change, schedules the 50 % search, and is
 * answered with DONE; the change to DONE then refreshes the whole system. For skew and
 * interpolator the events form a chain, main first and delayed second. The last status is kept
 * between polls because one case depends on it. Qualifier and events must be in place before
 * activation.
 */
#include "trigger/trigger_system.h"

#include "acquisition/acq_engine_core.h"
#include "mapper/db_handshake.h"
#include "mapper/immediate_q_access.h"
#include "mapper/rtl_mapper_helper.h"
#include "mapper/up_data_sender.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "taskLib.h"
#include "trigger/comm_types.h"
#include "trigger/trig_status.h"
#include "trigger/trig_supervisor.h"
#include "trigger/trigger_factory.h"
#include "trigger/trigger_ipc.h"
#include "trigger/trigger_sequencers.h"
#include "trigger/trigger_status.h"

using namespace trigstatus;

TriggerSystem* triggerSystem = nullptr;
std::atomic<uint32_t> lastTriggerStatusValue{TRIGarmed};

namespace {

constexpr uint32_t DONE = 0x000B8004u;
constexpr uint32_t START = 0x002B4004u;
// Bits of the folded trigger-logic status word.
constexpr int32_t MAIN_TRIGGERED = 0x02;
constexpr int32_t DELAYED_TRIGGERED = 0x04;
constexpr int32_t READY = 0x20;
constexpr int INTERNAL_REQUEST_TICKS = 2;
constexpr int RECOVERED_CLOCK_TICKS = 25;

// A block started without the database knows no fast raster mode.
uint32_t checkPointEnum(uint32_t id, uint32_t dflt)
{
    return dbCheckPoint != nullptr ? dbCheckPoint->getEnum(id, dbErrorLog, dflt) : dflt;
}

// One immediate transaction of one value.
void postImmediate(uint32_t id, uint32_t value)
{
    openImmediateQ();
    upQueueLong(UPQ_IMMEDIATE, id, static_cast<int32_t>(value));
    closeImmediateQ();
}

// An unattached record reads as 0, which equals neither START nor DONE, so a missing optional
// request stays silent.
uint32_t valueOf(const AnEnumInfo* record) { return record != nullptr ? record->value : 0; }

}  // namespace

// ---- event

TriggerEvent::TriggerEvent(int32_t sequenceId, ITriggerType* typeArg)
{
    SYS_ASSERT(typeArg != nullptr);
    // The sequencer comes first because setType() asserts one and hands it the type.
    setSequencer(new NullTriggerSequencer());
    setSequenceId(sequenceId);
    setType(typeArg);
}

void TriggerEvent::attachToInit50(const AnEnumInfo* record)
{
    init50 = record;
    // Attaching also resets the mask client's handshake, so it must come before a client asks;
    // later it would wipe a request in progress.
    triggerLevelMinMaxReady.store(0, std::memory_order_release);
    triggerIPCchangeLevels.store(OFF, std::memory_order_release);
    triggerIPCmaskRequest.store(OFF, std::memory_order_release);
}

void TriggerEvent::setType(ITriggerType* typeArg)
{
    SYS_ASSERT(sequencer != nullptr);
    type = typeArg;
    type->setOwner(this);
    sequencer->setType(type);
}

double TriggerEvent::timeSkew(double incoming) { return sequencer->timeSkew(incoming, type); }

int32_t TriggerEvent::timeInterpolator(int32_t incoming) { return sequencer->timeInterpolator(incoming, type); }

void TriggerEvent::hookup()
{
    RtlModel::hookup();
    SYS_ASSERT(init50 != nullptr && type != nullptr && sequencer != nullptr);
    subscribeToData(const_cast<AnEnumInfo*>(init50));
    if (sequence == TRIG_SEQ_MAIN) {
        if (init50Internal != nullptr)
            subscribeToData(const_cast<AnEnumInfo*>(init50Internal));
        if (init50InternalChange != nullptr)
            subscribeToData(const_cast<AnEnumInfo*>(init50InternalChange));
    }
    if (triggerForced != nullptr)
        subscribeToData(const_cast<AnEnumInfo*>(triggerForced));
    init50Command = new CommandCaller<TriggerEvent>(this, &TriggerEvent::doInit50Now);
    rtlMapperHelper->addCallback(init50Command, TRIGGER_INIT50_PRIORITY);
    type->hookup();
    sequencer->hookup();
}

// The event switches only its sequencer; whether the type follows is the sequencer's decision.
void TriggerEvent::doEarlyActivate() { sequencer->activate(); }

void TriggerEvent::doEarlyDeactivate() { sequencer->deactivate(); }

uint32_t TriggerEvent::init50Parameter() const
{
    if (sequence == TRIG_SEQ_DELAYED)
        return trigMgr_delayedTriggerInit50;
    if (sequence != TRIG_SEQ_MAIN)
        __assert("Assertion failed: 0, file ../src/TriggerEvent, line 277\n");
    // The answer goes to whoever asked: while a mask request stands, that is the internal
    // parameter.
    return triggerIPCmaskRequest.load(std::memory_order_acquire) != OFF ? trigMgr_internalInit50
                                                                        : trigMgr_mainTriggerInit50;
}

uint32_t TriggerEvent::forcedParameter() const
{
    if (sequence == TRIG_SEQ_DELAYED)
        return trigMgr_delayedTriggerForced;
    if (sequence != TRIG_SEQ_MAIN)
        __assert("Assertion failed: 0, file ../src/TriggerEvent, line 325\n");
    return trigMgr_mainTriggerForced;
}

void TriggerEvent::doDataChanged()
{
    const uint32_t fastRaster = checkPointEnum(acqMgr_zvhState, OFF);
    const uint32_t request = valueOf(init50);
    if (request == START && fastRaster == ON) {
        // No level search in fast raster mode: leave it, then answer.
        postImmediate(acqMgr_zvhState, OFF);
        postImmediate(init50Parameter(), DONE);
        return;
    }
    // START schedules the search; doInit50Now() sets init50Done to 1 and posts DONE; the change to
    // DONE then lands in the else branch. Clearing the flag there keeps it to one refresh per
    // search.
    if (request == START || request == TRIGstep1) {
        rtlMapperHelper->schedule(init50Command);
    } else if (init50Done != 0) {
        // The search moved the hardware its own way: apply every setting again.
        init50Done = 0;
        if (triggerSystem != nullptr)
            triggerSystem->refreshSystem();
    }
    if (sequence == TRIG_SEQ_MAIN && valueOf(init50Internal) == START) {
        taskDelay(INTERNAL_REQUEST_TICKS);
        rtlMapperHelper->schedule(init50Command);
    }
    const uint32_t forced = valueOf(triggerForced);
    if (forced == START) {
        // The force waits for DONE to come back down.
        postImmediate(forcedParameter(), DONE);
        forcedPending = 1;
        return;
    }
    // forcedPending allows one force per START. The record still reads DONE when some other record
    // changes, and without the flag each such change would force again.
    if (forced == DONE && forcedPending != 0) {
        forcedPending = 0;
        setForceTrigFlag(1);
        forcedTrigger();
    }
}

void TriggerEvent::doInit50Now()
{
    // Taken before the mask request is cleared below: asked afterwards, init50Parameter() would
    // name the main parameter, not the internal one that was requested.
    const uint32_t parameter = init50Parameter();
    openImmediateQ();
    // The level models put their new levels on the immediate queue, so it has to be open around
    // the search.
    type->doInit50();
    init50Done = 1;
    upQueueLong(UPQ_IMMEDIATE, parameter, static_cast<int32_t>(DONE));
    // The level models read this flag during the search, so it may drop only after they are done.
    triggerIPCchangeLevels.store(OFF, std::memory_order_release);
    closeImmediateQ();
    if (triggerIPCmaskRequest.load(std::memory_order_acquire) == ON) {
        if (trigFactory != nullptr && trigFactory->commSourceType.value == commcode::TRIGrecovered)
            taskDelay(RECOVERED_CLOCK_TICKS);
        // The range was stored before; the requester reads it once it sees ready.
        triggerLevelMinMaxReady.store(1, std::memory_order_release);
        triggerIPCmaskRequest.store(OFF, std::memory_order_release);
    }
    postImmediate(parameter, DONE);
}

// ---- system

void TriggerSystem::setNumberOfEvents(int16_t n)
{
    SYS_ASSERT(n >= 0);
    // The slots start null. Each must be filled before hookup(), which dereferences them all, as
    // activation does.
    events = new TriggerEvent*[static_cast<size_t>(n)]();
    numberOfEvents = n;
}

void TriggerSystem::setTriggerEvent(int16_t i, TriggerEvent* event)
{
    SYS_ASSERT(0 <= i && i < numberOfEvents);
    events[i] = event;
}

TriggerEvent* TriggerSystem::getTriggerEvent(int16_t i) const
{
    // Null means an index out of range or a slot not yet filled; setTriggerEvent() asserts the
    // range instead.
    return 0 <= i && i < numberOfEvents ? events[i] : nullptr;
}

void TriggerSystem::hookup()
{
    RtlModel::hookup();
    refreshCommand = new CommandCaller<RtlModel>(this, &RtlModel::refresh);
    // measurePeriod() schedules this command to have the refresh run in the executor's pass;
    // refreshSystem() refreshes directly in its caller's task.
    rtlMapperHelper->addCallback(refreshCommand, TRIGGER_REFRESH_PRIORITY);
    if (qualifier != nullptr)
        qualifier->hookup();
    if (status != nullptr)
        subscribeIfData(const_cast<AnEnumInfo*>(status));
    for (int16_t i = 0; i < numberOfEvents; ++i)
        events[i]->hookup();
}

void TriggerSystem::doEarlyActivate()
{
    if (qualifier == nullptr)
        __assert("Assertion failed: qualifier, file ../src/TriggerSystem, line 110\n");
    qualifier->activate();
    for (int16_t i = 0; i < numberOfEvents; ++i)
        events[i]->activate();
}

void TriggerSystem::doEarlyDeactivate()
{
    if (qualifier != nullptr)
        qualifier->deactivate();
    for (int16_t i = 0; i < numberOfEvents; ++i)
        events[i]->deactivate();
}

int32_t TriggerSystem::refreshSystem()
{
    refresh();
    return 0;
}

double TriggerSystem::timeSkew()
{
    SYS_ASSERT(numberOfEvents >= 2);
    // The main event's answer becomes the delayed event's incoming value, and the delayed event's
    // answer is the system's. The 0.0 only starts the chain: a null sequencer ignores it.
    return events[1]->timeSkew(events[0]->timeSkew(0.0));
}

int32_t TriggerSystem::timeInterpolator()
{
    SYS_ASSERT(numberOfEvents >= 2);
    return events[1]->timeInterpolator(events[0]->timeInterpolator(0));
}

uint32_t TriggerSystem::findMode() const
{
    // A missing qualifier counts as normal mode.
    return qualifier != nullptr && qualifier->getSalvrick() == TRIGauto ? TRIGauto : TRIGnormal;
}

float TriggerSystem::getHoldoff() const { return qualifier != nullptr ? qualifier->getHoldoffTime() : 0.0f; }

uint32_t TriggerSystem::getLastStatus() const { return lastTriggerStatusValue.load(std::memory_order_acquire); }

uint32_t TriggerSystem::triggerSystemStatus(uint32_t acqState)
{
    MapperUpDataSender* queue = UpMapperQueues[UPQ_SLOW];
    queue->lock(1);
    const int32_t autoLatch = readTriggerSystemAutoTriggerLatch();
    uint32_t result = TRIGsave;
    // Stopped, no acquisition is armed: what the trigger logic latches now is not the
    // acquisition's (a diagnostic or the shell may be driving it), so it is neither
    // read nor cleared here; the next run clears it before it arms.
    if (acqState != ACQstopped)
        result = statusFromLatches(autoLatch);
    queue->sendLong(trigMgr_status, static_cast<int32_t>(result));
    queue->sendEot();
    queue->unlock(1);
    // Stored only now because statusFromLatches() needs the previous result. When stopped,
    // TRIGsave is stored, so the next run starts from neither triggered nor partial.
    lastTriggerStatusValue.store(result, std::memory_order_release);
    return result;
}

uint32_t TriggerSystem::statusFromLatches(int32_t autoLatch)
{
    // With no auto latch and the delayed event off, 0x20 gives ready, 0x22 triggered and 0x00
    // armed. With the delayed event in use, 0x22 gives partial, or auto in auto mode, and 0x26
    // gives triggered.
    const int32_t folded = triggerStatusFromGTL();
    const bool mainSeen = (folded & MAIN_TRIGGERED) != 0;
    const bool delayedSeen = (folded & DELAYED_TRIGGERED) != 0;
    const bool ready = (folded & READY) != 0;
    const bool delayedOff = valueOf(delayedState) == OFF;
    const uint32_t last = getLastStatus();
    const bool autoMode = findMode() == TRIGauto;

    uint32_t result;
    bool reset = true;
    if (autoLatch != 0) {
        result = autoMode ? TRIGauto : TRIGready;
    } else if (ready && !mainSeen && !delayedSeen) {
        result = TRIGready;
    } else if (mainSeen && (delayedOff || delayedSeen)) {
        result = TRIGtriggered;
    } else if (mainSeen) {
        // The delayed event may still come: keep the latch for the next look.
        result = autoMode ? TRIGauto : TRIGpartial;
        reset = false;
    } else if (!ready) {
        result = TRIGarmed;
    } else if (last != TRIGtriggered && last != TRIGpartial) {
        // Ready and the delayed bit are set here without the main one, as in 0x24. Unless the last
        // result was triggered or partial, this still counts as armed, and the latch stays for the
        // next look.
        result = TRIGarmed;
        reset = false;
    } else {
        // After triggered or partial, 0x24 completes the trigger if the delayed event is in use;
        // otherwise the last result is repeated.
        result = delayedOff ? last : TRIGtriggered;
    }
    if (reset)
        triggerStatusReset();
    return result;
}

double TriggerSystem::measurePeriod(uint32_t source)
{
    // Read before the state is forced on, so that a saved OFF goes to ON for the measurement and
    // back to OFF. Without a check point, OFF is what gets restored.
    const uint32_t saved = checkPointEnum(trigMgr_delayedState, OFF);
    openImmediateQ();
    UpMapperQueues[UPQ_IMMEDIATE]->sendLong(trigMgr_delayedState, static_cast<int32_t>(ON));
    // The delayed type is on only while the delayed state is ON, so that change has to pass the
    // handshake before the measurement starts.
    acqWaitForDBComplete();
    const double period = doPeriodMeas(static_cast<int32_t>(source));
    openImmediateQ();
    UpMapperQueues[UPQ_IMMEDIATE]->sendLong(trigMgr_delayedState, static_cast<int32_t>(saved));
    // Not refreshed from this task: the models and their comparator leases belong to
    // the executor's pass, and an init-50 of a pass already past its leases would
    // search on the comparators the refresh took back (it waits for this open queue,
    // so it runs right after). The handshake's pass refreshes, or an earlier one.
    rtlMapperHelper->schedule(refreshCommand);
    // A second handshake, so the caller gets the period only after the restored state has gone
    // through.
    acqWaitForDBComplete();
    return period;
}
