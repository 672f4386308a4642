// The probe code's way to the co-processor: probe ROM reads, probe bus writes and the
// probe interrupt bits.
#pragma once
#include "vxWorks.h"

class IAcqProcDriver {
public:
    virtual bool readProbeROM(int port, UINT8* buffer, int count, int deviceAddress) = 0;
    virtual bool extractProbeInterruptFrom(int port, UINT32 bits) = 0;
    virtual void requestProbeCode(int port) = 0;
    virtual bool writeBytes(int port, int deviceAddress, int count, const UINT8* data) = 0;
    virtual ~IAcqProcDriver() {}
};

class AcqProcDriver : public virtual IAcqProcDriver {
public:
    // Reads count bytes of the port's serial ROM in chunks of at most 128; true for
    // count <= 0, false when a chunk fails.
    bool readProbeROM(int port, UINT8* buffer, int count, int deviceAddress) override;
    // Bit port + 4 of the co-processor's interrupt word.
    bool extractProbeInterruptFrom(int port, UINT32 bits) override;
    void requestProbeCode(int port) override;
    // Writes up to 17 bytes to a probe bus device; true when the co-processor
    // acknowledged them, false for more than 17 bytes (nothing is sent) or a failure.
    bool writeBytes(int port, int deviceAddress, int count, const UINT8* data) override;
};

extern AcqProcDriver* acqProcDriver;
void makeAcqProcObject();
