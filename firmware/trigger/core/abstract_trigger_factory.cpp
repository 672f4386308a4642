/*
 * Builds the trigger objects, connects them to their data and activates them, in the order
 * makeTriggerSystems(), hookup(), startup(). The virtual make functions supply the hardware's
 * parts, while the code here fixes how they are joined. Objects receive the addresses of the
 * factory's own records, and receiveDataInto() has later values written into those same records,
 * so the factory must outlive everything it builds.
 */
#include "trigger/abstract_trigger_factory.h"

#include "mapper/rtl_mapper_helper.h"
#include "platform/sys_assert.h"
#include "trigger/cvx_comparator_warehouse.h"
#include "trigger/cvx_trigger_calibrator.h"
#include "trigger/trigger_sequencers.h"
#include "trigger/trigger_system.h"

TriggerFactory* triggerFactory = nullptr;

void TriggerFactory::makeTriggerSystems()
{
    // The system is whole before the calibrator and the warehouse exist.
    makeTriggerSystem();
    makeTriggerHelpers();
}

void TriggerFactory::makeTriggerSystem()
{
    // Kept in a local until complete: the make functions called below run before triggerSystem is
    // assigned, so they cannot reach the new system through that pointer.
    auto* system = new TriggerSystem();
    system->attachToStatus(&statusStart);
    system->attachToDelayedState(&delayedState);
    system->setQualifier(makeQualifier());
    const int16_t n = numberOfEvents();
    system->setNumberOfEvents(n);
    for (int16_t i = 0; i < n; ++i)
        system->setTriggerEvent(i, makeTriggerEventOn(i));
    triggerSystem = system;
}

TriggerQualifier* TriggerFactory::makeQualifier()
{
    auto* qualifier = new TriggerQualifier();
    qualifier->attachToInfo(&triggerQualifier);
    qualifier->attachToMainTimePerDiv(&mainTimePerDiv);
    qualifier->attachToAcqMode(&horizAcqMode);
    qualifier->attachToAcqType(&acqMgrAcqType);
    // Last: the implementor may read the qualifier's records once attached.
    qualifier->attachToImplementor(makeQualifierImplementor());
    return qualifier;
}

TriggerEvent* TriggerFactory::makeTriggerEventOn(int16_t index)
{
    auto* event = new TriggerEvent();
    // An index above 1 gets none of these records, but still its sequencer, id and type.
    if (index == 0) {
        event->attachToInit50(&mainTriggerInit50);
        event->attachToInit50Internal(&internalInit50);
        event->attachToInit50InternalChange(&internalInit50Change);
        event->attachToTriggerForced(&mainTriggerForced);
    } else if (index == 1) {
        event->attachToInit50(&delayedTriggerInit50);
        event->attachToTriggerForced(&delayedTriggerForced);
    }
    // Must come before setType, which passes the type on to the sequencer.
    event->setSequencer(makeSequencerOn(index));
    event->setSequenceId(index);
    // Tells the type its owner and the sequencer its type.
    event->setType(makeTriggerTypeOn(index));
    return event;
}

// An override has to call this version or publish a calibrator itself, since the comparator
// calibration asserts on a null triggerCalibrator.
void TriggerFactory::makeTriggerHelpers() { triggerCalibrator = new CvxTriggerCalibrator; }

void TriggerFactory::hookup()
{
    makeDataReceivers();
    SYS_ASSERT(triggerSystem != nullptr);
    triggerSystem->hookup();
    SYS_ASSERT(trigComparatorWarehouse != nullptr);
    trigComparatorWarehouse->hookup();
}

void TriggerFactory::startup()
{
    SYS_ASSERT(triggerSystem != nullptr);
    triggerSystem->activate();
}

// The record is written long after this call returns, so it must stay alive and hold at least size
// bytes.
void TriggerFactory::receiveDataInto(uint32_t identifier, void* record, uint32_t size, RtlResetLevels level)
{
    rtlMapperHelper->receiveDataInto(identifier, record, size, level);
}
