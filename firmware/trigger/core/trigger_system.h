// The root of the trigger graph and its two events. The system owns the qualifier
// and the events, computes the trigger status the user sees, chains the events'
// skews and time-interpolator selectors, and measures a signal's period for
// autoset. An event (45 main, 46 delayed) owns a sequencer and a trigger type and
// runs two protocols with the parameter database: init-50 (search the level, or
// only the signal's extremes for a mask client) and the forced trigger.
#pragma once
#include <atomic>
#include <cstdint>

#include "mapper/rtl_model.h"
#include "trigger/trigger_records.h"
#include "trigger/trigger_type.h"

class AbstractTriggerSequencer;
class TriggerQualifier;

// Priority of the init-50 command: after the pass's deactivations (1), leases (3),
// activations (4) and updates (5).
constexpr SchedPriority TRIGGER_INIT50_PRIORITY = 7;
// A refresh asked for from another task runs with the model reactions, so the
// leases it drops are taken again (3) in the same pass.
constexpr SchedPriority TRIGGER_REFRESH_PRIORITY = 0;

class TriggerEvent : public RtlModel {
public:
    TriggerEvent() = default;
    // An event whose type simply follows it (a null sequencer).
    TriggerEvent(int32_t sequenceId, ITriggerType* type);

    void attachToInit50(const AnEnumInfo* record);
    void attachToInit50Internal(const AnEnumInfo* record) { init50Internal = record; }
    void attachToInit50InternalChange(const AnEnumInfo* record) { init50InternalChange = record; }
    void attachToTriggerForced(const AnEnumInfo* record) { triggerForced = record; }
    void setSequencer(AbstractTriggerSequencer* sequencerArg) { sequencer = sequencerArg; }
    void setSequenceId(int32_t id) { sequence = id; }
    int32_t getSequenceId() const { return sequence; }
    // The sequencer must be set first: it learns the type too.
    void setType(ITriggerType* typeArg);
    ITriggerType* getType() const { return type; }
    AbstractTriggerSequencer* getSequencer() const { return sequencer; }

    // The sequencer's answers given the previous event's.
    double timeSkew(double incoming);
    int32_t timeInterpolator(int32_t incoming);
    double timeSkew() { return timeSkew(0.0); }
    int32_t timeInterpolator() { return timeInterpolator(0); }

    void hookup() override;
    // The init-50 command (priority 7): the type searches its levels, which go up
    // with DONE in one immediate transaction.
    void doInit50Now();

protected:
    void doDataChanged() override;
    void doEarlyActivate() override;
    void doEarlyDeactivate() override;

private:
    uint32_t init50Parameter() const;
    uint32_t forcedParameter() const;

    const AnEnumInfo* init50 = nullptr;
    const AnEnumInfo* init50Internal = nullptr;
    const AnEnumInfo* init50InternalChange = nullptr;
    const AnEnumInfo* triggerForced = nullptr;
    int32_t sequence = 0;
    ITriggerType* type = nullptr;
    AbstractTriggerSequencer* sequencer = nullptr;
    uint8_t init50Done = 0;
    uint8_t forcedPending = 0;
    CommandCaller<TriggerEvent>* init50Command = nullptr;
};

class TriggerSystem : public RtlModel {
public:
    void setNumberOfEvents(int16_t n);
    void setTriggerEvent(int16_t i, TriggerEvent* event);
    TriggerEvent* getTriggerEvent(int16_t i) const;
    void setQualifier(TriggerQualifier* qualifierArg) { qualifier = qualifierArg; }
    TriggerQualifier* getQualifier() const { return qualifier; }
    void attachToStatus(const AnEnumInfo* record) { status = record; }
    // The delayed trigger's state (ON / OFF) the status table reads.
    void attachToDelayedState(const AnEnumInfo* record) { delayedState = record; }

    void hookup() override;
    // A status-start change needs nothing further.
    void dataChanged() override { doDataChanged(); }
    // Deactivates and reactivates an active system; 0.
    int32_t refreshSystem();

    // Event 0's answer handed to event 1 as its incoming value.
    double timeSkew();
    int32_t timeInterpolator();

    // The status shown for the acquisition state, queued on the slow up-queue under
    // its lock and remembered. Stopped it is TRIGsave and the trigger logic is left
    // alone; otherwise it comes from the latches, cleared after reading.
    uint32_t triggerSystemStatus(uint32_t acqState);
    uint32_t getLastStatus() const;
    // The period (seconds, 0 without triggers) with the delayed trigger on for the
    // measurement; the delayed state is restored and the system refreshed, by the
    // pass that answers the closing handshake. Called from the autoset task.
    double measurePeriod(uint32_t source);
    // TRIGauto when the qualifier's mode is auto, else TRIGnormal.
    uint32_t findMode() const;
    float getHoldoff() const;

protected:
    void doDataChanged() override {}
    void doEarlyActivate() override;
    void doEarlyDeactivate() override;

private:
    // The running status from the trigger logic's latches and the auto latch; the
    // latches are cleared unless the next look still needs them.
    uint32_t statusFromLatches(int32_t autoLatch);

    const AnEnumInfo* status = nullptr;
    const AnEnumInfo* delayedState = nullptr;
    TriggerQualifier* qualifier = nullptr;
    // Runs refresh in the acquisition executor's pass (TRIGGER_REFRESH_PRIORITY).
    CommandCaller<RtlModel>* refreshCommand = nullptr;
    TriggerEvent** events = nullptr;
    int16_t numberOfEvents = 0;
};

// The running system (made by the trigger factory); null before.
extern TriggerSystem* triggerSystem;
// The last status computed; TRIGarmed until the first.
extern std::atomic<uint32_t> lastTriggerStatusValue;

// Enumerators of the trigger status and of the two protocols.
namespace trigstatus {
constexpr uint32_t TRIGarmed = 0x00AA0004u;
constexpr uint32_t TRIGready = 0x00AAC004u;
constexpr uint32_t TRIGtriggered = 0x00AB0004u;
constexpr uint32_t TRIGpartial = 0x00C34004u;
constexpr uint32_t TRIGauto = 0x002DC004u;
constexpr uint32_t TRIGsave = 0x00C38004u;
constexpr uint32_t TRIGnormal = 0x00350004u;
constexpr uint32_t TRIGstep1 = 0x01548004u;
constexpr uint32_t ACQstopped = 0x006C8004u;
constexpr uint32_t ON = 0x00268004u;
constexpr uint32_t OFF = 0x00264004u;
// Parameters.
constexpr uint32_t trigMgr_status = 0x01298070u;
constexpr uint32_t trigMgr_delayedState = 0x01370070u;
constexpr uint32_t trigMgr_mainTriggerInit50 = 0x00DD00F0u;
constexpr uint32_t trigMgr_internalInit50 = 0x01AF8070u;
constexpr uint32_t trigMgr_delayedTriggerInit50 = 0x00D5C0F0u;
constexpr uint32_t trigMgr_mainTriggerForced = 0x00DCC070u;
constexpr uint32_t trigMgr_delayedTriggerForced = 0x00D58070u;
constexpr uint32_t acqMgr_zvhState = 0x01118070u;
}  // namespace trigstatus
