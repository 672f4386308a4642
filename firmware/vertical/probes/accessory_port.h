// A probe port: the connector a probe or a chain of accessories hangs on. It
// reads the accessory memory and writes the accessory's IIC devices through the
// acquisition co-processor, and keeps the names of the chain for the monitor.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Developer switch: non-zero hushes the probe log lines automated runs would flood.
extern int32_t regressionHush;

// IIC device address of the accessory memory.
constexpr uint8_t PROBE_ROM_DEVICE = 0xA0;

struct AccessoryPort {
    explicit AccessoryPort(int index = 0) : index(index) {}

    // One IIC write sent: the device and its data bytes.
    struct Write {
        uint8_t device;
        std::vector<uint8_t> bytes;
        bool operator==(const Write&) const = default;
    };

    // Only a record: the co-processor drives the accessory supply.
    void turnPowerOn() { powered = 1; }
    void turnPowerOff() { powered = 0; }
    // The probe monitor's applied interrupt state of this port is high.
    bool interruptIsHigh() const;
    // The probe monitor's stored code of this port (51 without a monitor).
    int probeCode() const;

    // count bytes of the device from offset 0; nonzero on success.
    int readBytes(uint8_t* buffer, int count, int device = PROBE_ROM_DEVICE) const;
    // The first byte of the memory, read until two consecutive reads agree;
    // 0 when a read fails or the byte never settles.
    int readByte1() const;
    // The IIC operations of this port (ProbeIIC): writes answer 1 when sent,
    // reads the byte or -1.
    int iicWriteByte(uint8_t device, uint8_t b);
    int iicWrite2Bytes(uint8_t device, uint8_t b0, uint8_t b1);
    int iicReadByte(uint8_t device) const;
    int iicReadRomByte(uint8_t device, uint8_t offset) const;

    const char* endUnits() const { return endUnitText.c_str(); }
    void setEndUnits(const char* units) { endUnitText = units; }
    bool measuresAmps() const;
    bool measuresVolts() const;
    void clearAccessoryNames();
    // Appends to the model and serial-number chains, "=>" between entries.
    void addAccessoryNameAndNumber(const char* model, const char* serial);

    int index;   // channel 0..3, the port number of every co-processor message
    int powered = 0;
    std::string models;
    std::string serialNumbers;
    std::string endUnitText;
    int namesDirty = 1;
    std::vector<Write> writes;   // every write sent, in order, answered or not
};

// The IIC messages to the co-processor. port: channel 0..3; device: an 8-bit
// IIC address whose low bit is dropped.
namespace ProbeIIC {
// Set while an automated test drives the ports: invalidations print nothing and
// cascade elements do not register.
extern bool automatedTestInProgress;
// Most data bytes one write carries.
constexpr int kMaxWriteBytes = 17;

// The byte, or -1 when the query fails.
int readByte(int port, uint8_t device);
int readRomByte(int port, uint8_t device, uint8_t offset);
// 1 when the co-processor acknowledged the write without data; 0 when the data
// exceed 17 bytes, data came back or the query failed.
int writeBytes(int port, uint8_t device, int count, const uint8_t* data);
int writeByte(int port, uint8_t device, uint8_t b);
int write2Bytes(int port, uint8_t device, uint8_t b0, uint8_t b1);
}  // namespace ProbeIIC
