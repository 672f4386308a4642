/*
 * Keeps mode objects under their acquisition type and forwards the horizontal consumer calls to
 * the current one. addSubtype has to run first, because the forwarding methods use current without
 * a check. A type change arrives in mainHorizAcquireType, and updateAcquireType turns it into a
 * switch of current. The records defined here are globals that the modes share.
 */
#include "acquisition/horiz_selector.h"

#include "acquisition/acq_engine.h"
#include "acquisition/horiz_modes.h"
#include "platform/log/sys_assert.h"

HorizSelector* HorizSystem = nullptr;

// Channels off until the first acquisition state arrives.
HorizAcqState mainTimeBase(0, {ACQ_CHANNEL_OFF, ACQ_CHANNEL_OFF, ACQ_CHANNEL_OFF, ACQ_CHANNEL_OFF}, 0, 0, 0, 0, 0,
                           0.0, 0, 0, 0, 0, 0, 0, 0.0f, 0, 0, 0, 0);
uint32_t mainHorizAcquireType = 0;
HorizUserUnits mainHorizUserUnits{};
HorizTrigPos mainHorizTrigPos{};
HorizAverages mainHorizAverages{};
HorizRunStop mainHorizRunStop{};
HorizOrr mainHorizORR{};

double zvhXYSkew[HORIZ_CHANNELS] = {0.0, 0.0, 0.0, 0.0};
int32_t zvhDebug = 0;

HorizSelector::HorizSelector() = default;

HorizSelector::~HorizSelector()
{
    // The selector lives until power-off.
    SYS_ASSERT(0);
}

void HorizSelector::addSubtype(uint32_t acqType, AbstractHorizInterface* mode)
{
    // Slots 0 to 6 exist, so a count of 6 still passes and an eighth registration is caught before
    // it writes past the arrays.
    SYS_ASSERT(maxDispatchList < MAX_ACQ_TYPES_LIST -1);
    if (maxDispatchList == 0) {
        mainHorizAcquireType = acqType;
        current = mode;
    }
    acqTypes[maxDispatchList] = acqType;
    modes[maxDispatchList] = mode;
    ++maxDispatchList;
}

AbstractHorizInterface* HorizSelector::getSubtype(uint32_t acqType)
{
    AbstractHorizInterface* found = nullptr;
    // The scan stops at the first match, so of two modes registered under one type the earlier one
    // wins.
    for (int32_t i = 0; i < maxDispatchList && found == nullptr; ++i)
        if (acqTypes[i] == acqType)
            found = modes[i];
    SYS_ASSERT(found != nullptr);
    return found;
}

void HorizSelector::updateAcquireType()
{
    // The outgoing mode is deactivated while mainHorizAcquireType already holds the new type.
    if (current != nullptr)
        deactivate();
    current = getSubtype(mainHorizAcquireType);
    activate();
}

void HorizSelector::setAcqEngineId(int32_t id) { acqEngineId = id; }

int32_t HorizSelector::getAcqEngineId()
{
    SYS_ASSERT(acqEngineId != 0);
    return acqEngineId;
}

void HorizSelector::activate() { current->activate(); }
void HorizSelector::deactivate() { current->deactivate(); }
void HorizSelector::updateStartStop() { current->updateStartStop(); }
void HorizSelector::updateState() { current->updateState(); }
void HorizSelector::updateTrigPos() { current->updateTrigPos(); }
void HorizSelector::updateAverages() { current->updateAverages(); }
void HorizSelector::updateUserUnits() { current->updateUserUnits(); }
void HorizSelector::updateAcqEngine() { current->updateAcqEngine(); }

void HorizSelector::updateZvhDsyInfo()
{
    // Looked up by type, so the call reaches this mode even when another is current. A virtual
    // base allows no static_cast down to the mode, hence dynamic_cast.
    auto* zvh = dynamic_cast<ZvhHorizType*>(getSubtype(ACQ_TYPE_ZVH));
    SYS_ASSERT(zvh != nullptr);
    zvh->updateZvhDsyInfo();
}

void HorizSelector::updateORR()
{
    auto* rt = dynamic_cast<RtHorizType*>(getSubtype(ACQ_TYPE_RT));
    SYS_ASSERT(rt != nullptr);
    rt->updateORR();
}
