// Whatever hangs on a probe port: the base of the accessory classes. Only what
// accessory elements call is here so far; the chain, the attributes and the
// identification grow on it.
#pragma once
#include <cstdint>

struct AccessoryPort;

class AttachedAccessory {
public:
    // stage: 0 on the port, one more for each accessory cascaded behind it.
    AttachedAccessory(AccessoryPort* port, int stage);
    virtual ~AttachedAccessory();
    AttachedAccessory(const AttachedAccessory&) = delete;
    AttachedAccessory& operator=(const AttachedAccessory&) = delete;

    // Sets the masked bits of an I/O expander's output register of the
    // accessory; accessories without a description have no expander.
    virtual void IOControl(uint8_t device, uint8_t mask, uint8_t value);

    // Called before a hardware driver writes to the accessory; selecting an
    // accessory of a chain needs no action on this instrument.
    void accessThisAccessory() {}

    AccessoryPort* port() const { return accessoryPort; }
    int cascadeStage() const { return stage; }

private:
    AccessoryPort* accessoryPort;
    int stage;
};
