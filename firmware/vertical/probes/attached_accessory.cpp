#include "vertical/attached_accessory.h"

#include <cstdio>

#include "vertical/accessory_port.h"
#include "vertical/kv_element_kinds.h"

AttachedAccessory::AttachedAccessory(AccessoryPort* p, int s) : accessoryPort(p), stage(s)
{
    elements.reserve(64);
}

AttachedAccessory::~AttachedAccessory()
{
    if (accessoryPort != nullptr)
        accessoryPort->namesDirty = 1;
    delete inputAccessory;
    destroyElementList();
}

bool AttachedAccessory::attach()
{
    if (accessoryPort != nullptr)
        accessoryPort->turnPowerOn();
    initialize();
    if (accessoryPort != nullptr)
        accessoryPort->namesDirty = 1;
    return true;
}

void AttachedAccessory::detach()
{
    if (accessoryPort != nullptr)
        accessoryPort->namesDirty = 1;
}

void AttachedAccessory::updateHardware()
{
    if (accessoryPort == nullptr)
        return;
    if (isValid())
        accessoryPort->turnPowerOn();
    else
        accessoryPort->turnPowerOff();
}

void AttachedAccessory::outputCmd(uint8_t, uint8_t, uint8_t) {}

void AttachedAccessory::IOControl(uint8_t, uint8_t, uint8_t) {}

void AttachedAccessory::addTypeAndSerialNumber(const char* model, const char* serialNumber)
{
    modelName = model;
    serial = serialNumber;
}

void AttachedAccessory::applyTransducer(const char* units) { unitText = units; }

void AttachedAccessory::setInputResistance(float ohms) { inputResistance = ohms; }

void AttachedAccessory::setInputLimits(float max, float min)
{
    maxSafe = max;
    minSafe = min;
}

void AttachedAccessory::addCurrentDraw(double plus5, double minus5, double plus15, double minus15)
{
    static const char* const reasons[4] = {
        "not enough +5V current available",
        "not enough -5V current available",
        "not enough +15V current available",
        "not enough -15V current available",
    };
    const double draws[4] = {plus5, minus5, plus15, minus15};
    for (int s = 0; s < 4; ++s)
        currentBudget[s] -= draws[s];
    for (int s = 0; s < 4; ++s)
        if (currentBudget[s] < 0.0)
            invalidate(reasons[s]);
}

void AttachedAccessory::initialize()
{
    for (int s = 0; s < 4; ++s)
        currentBudget[s] = kInitialBudget[s];
}

bool AttachedAccessory::invalidate(const char* reason)
{
    if (valid) {
        if (!ProbeIIC::automatedTestInProgress)
            std::printf("Channel %d %s invalidated because %s\n", channelIndex() + 1, name(), reason);
        valid = 0;
    }
    return valid != 0;
}

void AttachedAccessory::addAccessoryElement(KvElement* element)
{
    elements.push_back(element);
    element->setAccessory(this);
}

void AttachedAccessory::setupAccessoryAttributes()
{
    for (KvElement* e : elements)
        e->applyAccessoryAttributes();
}

void AttachedAccessory::destroyElementList()
{
    for (KvElement* e : elements)
        delete e;
    elements.clear();
}

int AttachedAccessory::channelIndex() const
{
    return accessoryPort == nullptr ? -1 : accessoryPort->index;
}

void AttachedAccessory::setInputAccessory(AttachedAccessory* in)
{
    if (in == inputAccessory)
        return;
    delete inputAccessory;
    inputAccessory = in;
}

int AttachedAccessory::mvlConnectProtocolLevel() const
{
    return cascade == nullptr ? 3 : cascade->mvlConnectLevel();
}
