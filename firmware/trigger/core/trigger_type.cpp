/*
 * Carries switching and setting changes from a trigger type model to its hardware implementor, and
 * lets a selector decide which of several types is in charge. A model's reactions go through
 * `driven`, which is the bare implementor until hookup and the dispatched wrapper afterwards,
 * while skew and interpolator questions go straight to the implementor. The selector follows a
 * settings value through a pointer and switches the old subtype off before the new one on. The
 * skew helpers turn a trigger source into seconds for the implementors.
 */
#include "trigger/trigger_type.h"

#include "mapper/immediate_q_access.h"
#include "mapper/rtl_mapper_helper.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "mapper/int_objects.h"
#include "vertical/vert_time_skew.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_facade.h"
#include "trigger/trigger_system.h"

uint32_t AbstractTriggerType::getCoupling() { return trigenum::TRIGdc; }

uint32_t AbstractTriggerType::getSlope() { return trigenum::TRIGslopePositive; }

double AbstractTriggerType::timeSkew() { return implementor->timeSkew(); }

int32_t AbstractTriggerType::timeInterpolator() { return implementor->timeInterpolator(); }

// Belongs before hookup, which asserts on a null implementor. Called later, it would point
// `driven` past the wrapper, and the hardware steps would run at once instead of in their turn in
// the pass.
void AbstractTriggerType::setImplementor(ITriggerTypeImplementor* implementorArg)
{
    implementor = implementorArg;
    driven = implementorArg;
}

void AbstractTriggerType::hookup()
{
    RtlModel::hookup();
    SYS_ASSERT(implementor != nullptr);
    // Only `driven` moves to the wrapper. `implementor` stays on the bare object, because
    // reprogramHardware must reach it without queueing.
    auto* wrapper = new DispatchedTrigImpl(implementor);
    driven = wrapper;
    wrapper->hookup();
}

void AbstractTriggerType::reprogramHardware()
{
    // An inactive type must not program the hardware, since another type may be using it.
    if (isActive())
        implementor->update();
}

int32_t AbstractTriggerType::getSequenceId() const
{
    SYS_ASSERT(owner != nullptr);
    return owner->getSequenceId();
}

void AbstractTriggerType::doEarlyActivate()
{
    driven->activate();
    rtlMapperHelper->publishChange(TRIGGER_CHANGE_NOTICE);
}

void AbstractTriggerType::doEarlyDeactivate() { driven->deactivate(); }

void AbstractTriggerType::doDataChanged()
{
    driven->update();
    rtlMapperHelper->publishChange(TRIGGER_CHANGE_NOTICE);
}

IImplementor* TriggerTypeImplementor::asDispatched() { return new DispatchedTrigImpl(this); }

void DispatchedTrigImpl::doEarlyUpdate() { rtlMapperHelper->publishChange(TRIGGER_CHANGE_NOTICE); }

// ---- skews

namespace {

// Main and delayed event constants of channels 1-4, seconds.
constexpr double MAIN_CHANNEL_SKEW[4] = {0.0, 1.7e-11, -3e-11, 3.3e-11};
// Channel 1 is the zero reference in both tables. channelRow supplies the index, so the entries
// must stay in channel order.
constexpr double DELAYED_CHANNEL_SKEW[4] = {0.0, 2.1e-11, 1.3e-11, 6.9e-11};
constexpr double MAIN_AUX_SKEW = 5.75e-10;
constexpr double DELAYED_AUX_SKEW = 5.48e-10;

// Row 0-3 of a channel source, else -1.
int channelRow(uint32_t source)
{
    switch (source) {
    case trigenum::WFMch1: return 0;
    case trigenum::WFMch2: return 1;
    case trigenum::WFMch3: return 2;
    case trigenum::WFMch4: return 3;
    default: return -1;
    }
}

// Channel 2 on the main event gives 1.7e-11 - verticalTimeSkew(1), the auxiliary input gives
// 5.75e-10, and a source that is neither gives 0.0. The vertical part is read on each call, so an
// answer kept by a caller can go stale when the channel's path changes.
double skewOf(uint32_t source, const double channelSkew[4], double auxSkew)
{
    const int row = channelRow(source);
    if (row >= 0)
        return channelSkew[row] - verticalTimeSkew(row);
    return source == trigenum::AUXtrigSrc ? auxSkew : 0.0;
}

}  // namespace

double TriggerTypeImplementor::skewForSource(uint32_t source)
{
    return skewOf(source, MAIN_CHANNEL_SKEW, MAIN_AUX_SKEW);
}

double TriggerTypeImplementor::skewForDelaySource(uint32_t source)
{
    return skewOf(source, DELAYED_CHANNEL_SKEW, DELAYED_AUX_SKEW);
}

double TriggerTypeImplementor::skewForQuickSource(uint32_t source)
{
    // Zero constants leave just the negated vertical skew: channel 3 gives 0.0 -
    // verticalTimeSkew(2).
    static constexpr double none[4] = {0.0, 0.0, 0.0, 0.0};
    return skewOf(source, none, 0.0);
}

// ---- selector

namespace {

// Hashes the value behind the key pointer, not the address, so a lookup with a local long finds
// the shared cell of equal value.
unsigned intHash(const long& value) { return static_cast<unsigned>(value); }

constexpr int32_t DEFAULT_SELECTOR_BUCKETS = 5;

}  // namespace

TriggerTypeSelector::TriggerTypeSelector(int32_t bucketCount)
    : subsystems(intHash, static_cast<std::size_t>(bucketCount > 0 ? bucketCount : 1))
{
}

TriggerTypeSelector::TriggerTypeSelector(const uint32_t* selectionValue)
    : TriggerTypeSelector(DEFAULT_SELECTOR_BUCKETS)
{
    SYS_ASSERT(selectionValue != nullptr);
    selection = selectionValue;
}

TriggerTypeSelector::~TriggerTypeSelector()
{
    __assert("Assertion failed: 0, file ../src/TriggerTypeSelector, line 71\n");
}

void TriggerTypeSelector::attachToInfo(const AnEnumInfo* info)
{
    SYS_ASSERT(info != nullptr);
    // Keeps the address, not the value: later reads see the record's current content, hookup
    // subscribes on this same address, and the record must outlive the selector.
    selection = &info->value;
}

void TriggerTypeSelector::addSubsystem(uint32_t key, ITriggerType* subtype)
{
    SYS_ASSERT(subtype != nullptr && intObjects != nullptr);
    // The dictionary keeps the key's address, so the key must be a cell that outlives this call. A
    // stack long is enough for lookups alone.
    long* keyObj = intObjects->insert(static_cast<long>(key));
    if (subsystems.contains(keyObj))
        __assert("Assertion failed: !subsystems.contains(key), file ../src/TriggerTypeSelector, line 276\n");
    subsystems.insertKeyAndValue(keyObj, subtype);
    // This also replaces a selection already made, without switching anything off, so subtypes
    // must be added before the selector is activated.
    selectedType = subtype;
    selectedKey = keyObj;
}

void TriggerTypeSelector::addUnbuiltCode(uint32_t unbuiltCode) { unbuilt.push_back(unbuiltCode); }

ITriggerType* TriggerTypeSelector::subtypeOf(uint32_t key) const
{
    const long keyObj = static_cast<long>(key);
    return subsystems.findValue(&keyObj);
}

bool TriggerTypeSelector::isUnbuiltCode(uint32_t code) const
{
    for (uint32_t c : unbuilt)
        if (c == code)
            return true;
    return false;
}

uint32_t TriggerTypeSelector::getSelection() const
{
    return awaitingFirst || selectedKey == nullptr ? 0u : static_cast<uint32_t>(*selectedKey);
}

// Moves the selection only. The caller has to deactivate the old subtype beforehand and activate
// the new one afterwards.
void TriggerTypeSelector::refreshSelection()
{
    SYS_ASSERT(selection != nullptr);
    const long keyObj = static_cast<long>(*selection);
    if (!subsystems.contains(&keyObj)) {
        // A type the settings offer but the trigger system has no model for.
        for (uint32_t code : unbuilt)
            if (code == *selection) {
                SYS_logMsg("trigger type %#x has no model: none selected\n",
                           static_cast<_Vx_usr_arg_t>(code));
                selectedType = nullptr;
                selectedKey = nullptr;
                return;
            }
        __assert("Assertion failed: subsystems.contains(&keyObj), file ../src/TriggerTypeSelector, line 233\n");
    }
    // Takes the dictionary's own key cell, because the address of the local keyObj would dangle
    // after the return.
    selectedKey = subsystems.findKey(&keyObj);
    selectedType = subsystems.findValue(&keyObj);
}

void TriggerTypeSelector::hookup()
{
    SYS_ASSERT(selection != nullptr);
    auto* caller = new CommandCaller<TriggerTypeSelector>(this, &TriggerTypeSelector::dataChanged);
    // A selection no datum delivers (a constant) never changes: nothing keeps the caller.
    if (!rtlMapperHelper->subscribeIfData(const_cast<uint32_t*>(selection), caller, 0))
        delete caller;
    // Hooks up every subtype, not just the selected one, since a later selection may activate any
    // of them.
    subsystems.apply([](long*, ITriggerType* subtype) { subtype->hookup(); });
}

void TriggerTypeSelector::activate()
{
    if (active)
        return;
    // Set before the early return below, so that dataChanged, when the awaited value arrives,
    // finds the selector active and switches the subtype on.
    active = 1;
    if (awaitingFirst) {
        // A record that already holds a subtype's key (the factory's default pulse
        // class) counts as the first selection; otherwise the value is awaited.
        const long keyObj = static_cast<long>(*selection);
        if (!subsystems.contains(&keyObj))
            return;
        awaitingFirst = 0;
    }
    // Needed even when no change was delivered: with subtypes A then B added and the record
    // holding A's key, selectedType is still B here.
    refreshSelection();
    if (selectedType != nullptr)
        selectedType->activate();
}

void TriggerTypeSelector::deactivate()
{
    if (!active)
        return;
    active = 0;
    // While the first value is awaited, selectedType is just the last one added and was never
    // activated, so it must not be switched off.
    if (!awaitingFirst && selectedType != nullptr)
        selectedType->deactivate();
}

// The old subtype has to go off before refreshSelection overwrites the pointer to it. An inactive
// selector just moves its selection, and the next activate switches the subtype on.
void TriggerTypeSelector::dataChanged()
{
    if (awaitingFirst)
        awaitingFirst = 0;   // nothing was switched on yet
    else if (active && selectedType != nullptr)
        selectedType->deactivate();
    refreshSelection();
    if (active && selectedType != nullptr)
        selectedType->activate();
}

void TriggerTypeSelector::setOwner(TriggerEvent* owner)
{
    // Reaches only the subtypes present now. One added later has no owner, and its getSequenceId
    // would assert.
    subsystems.apply([owner](long*, ITriggerType* subtype) { subtype->setOwner(owner); });
}

double TriggerTypeSelector::timeSkew() { return selectedType != nullptr ? selectedType->timeSkew() : 0.0; }

int32_t TriggerTypeSelector::timeInterpolator()
{
    return selectedType != nullptr ? selectedType->timeInterpolator() : 0;
}

void TriggerTypeSelector::doInit50()
{
    if (selectedType != nullptr)
        selectedType->doInit50();
}
