// A probe port as the accessories see it. Here the port records what would go
// over the IIC link instead of sending it: the co-processor messages are not
// built yet.
#pragma once
#include <cstdint>
#include <vector>

struct AccessoryPort {
    explicit AccessoryPort(int index = 0) : index(index) {}

    // One IIC write: the device and its data bytes.
    struct Write {
        uint8_t device;
        std::vector<uint8_t> bytes;
        bool operator==(const Write&) const = default;
    };

    // Return 1 as a sent write does.
    int iicWriteByte(uint8_t device, uint8_t b);
    int iicWrite2Bytes(uint8_t device, uint8_t b0, uint8_t b1);
    void turnPowerOn() { powered = 1; }
    void turnPowerOff() { powered = 0; }

    int index;                    // channel 0..3
    int powered = 0;
    int namesDirty = 1;
    std::vector<Write> writes;    // every write, in order
};

namespace ProbeIIC {
// Set while an automated test drives the ports: invalidations print nothing and
// cascade elements do not register.
extern bool automatedTestInProgress;
}
