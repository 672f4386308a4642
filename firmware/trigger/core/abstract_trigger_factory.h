// The trigger graph's construction, independent of the trigger hardware: one
// trigger system with its qualifier and its events (each with a sequencer and a
// trigger type), then the trigger calibrator and the comparator warehouse; the
// hookup (receivers, then the system, then the warehouse) and the startup. What
// depends on the hardware is left to a derived factory. Everything built lives
// until power-off.
#pragma once
#include <cstdint>

#include "mapper/acq_rtl_data.h"
#include "trigger/trigger_records.h"

class AbstractTriggerSequencer;
class IQualifierImplementor;
class ITriggerCalibrator;
class ITriggerType;
class TriggerEvent;
class TriggerQualifier;

class TriggerFactory {
public:
    TriggerFactory() = default;
    TriggerFactory(const TriggerFactory&) = delete;
    TriggerFactory& operator=(const TriggerFactory&) = delete;

    // The trigger calibrator (published in triggerCalibrator). The warehouse needs
    // the hardware's channel records: a derived factory makes it here and publishes
    // it in trigComparatorWarehouse.
    virtual void makeTriggerHelpers();
    virtual ~TriggerFactory() = default;
    // Every trigger datum's receiver, through receiveDataInto.
    virtual void makeDataReceivers() = 0;
    virtual IQualifierImplementor* makeQualifierImplementor() = 0;
    virtual ITriggerType* makeTriggerTypeOn(int16_t index) = 0;
    virtual int16_t numberOfEvents() = 0;
    // Not called by the construction here (makeTriggerHelpers makes the calibrator).
    virtual ITriggerCalibrator* makeCalibrator() = 0;
    virtual AbstractTriggerSequencer* makeSequencerOn(int16_t index) = 0;
    // Event i with its protocol records (event 0 four, event 1 two), the sequencer
    // and type of index i and sequence id i.
    virtual TriggerEvent* makeTriggerEventOn(int16_t index);

    void initialize() {}
    // Once, before hookup: the system (published in triggerSystem), then the helpers.
    void makeTriggerSystems();
    void makeTriggerSystem();
    TriggerQualifier* makeQualifier();
    // Receivers first (subscribing looks the datum up among them), then the system's
    // subscriptions down the graph, then the warehouse.
    void hookup();
    // Activates the system; the hardware follows in the next settings pass.
    void startup();
    // Every value of the datum is copied into the record from now on.
    void receiveDataInto(uint32_t identifier, void* record, uint32_t size, RtlResetLevels level);

    // The records the system, the qualifier and the events read (their receivers
    // are the derived factory's to register).
    AnEnumInfo statusStart{};
    AnEnumInfo delayedState{};   // the status table reads it
    TrigQualifierRecord triggerQualifier{};
    TrigTimePerDivRecord mainTimePerDiv{};
    AnEnumInfo horizAcqMode{};
    AnEnumInfo acqMgrAcqType{};
    AnEnumInfo mainTriggerInit50{};
    AnEnumInfo internalInit50{};
    AnEnumInfo internalInit50Change{};
    AnEnumInfo mainTriggerForced{};
    AnEnumInfo delayedTriggerInit50{};
    AnEnumInfo delayedTriggerForced{};
};

// The factory in use (set by the trigger facade); null before.
extern TriggerFactory* triggerFactory;
