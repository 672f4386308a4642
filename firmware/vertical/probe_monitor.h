// The probe monitor as the co-processor's probe-code reports reach it: the last code
// of each probe port, the identify buttons and service requests, and the semaphore
// that wakes the monitor's work on every change.
#pragma once
#include <cstdint>

#include "platform/tasks/crit_section.h"
#include "semLib.h"
#include "vxWorks.h"

constexpr int PROBE_PORTS = 4;
constexpr UINT8 PROBECODE_NONE = 51;   // no code received yet

class ProbeMonitor {
public:
    // Installs receiveNewProbecode for co-processor report kind 9.
    ProbeMonitor();
    ProbeMonitor(const ProbeMonitor&) = delete;
    ProbeMonitor& operator=(const ProbeMonitor&) = delete;

    // A code arrived for a port (in the co-processor receiver's task). Codes 0-2 mean
    // the identify button is held; 11 after 12 is a service request.
    void detectProbecode(int port, int code);
    // Asks for a rebuild of the channel's look-up tables (0-3); the look-up-table
    // task rebuilds them through the vertical agent. Never waits.
    void pushNewLUT(int channel);
    // The probe bus and the accessories of a chain need no selecting on this
    // instrument: the hooks do nothing.
    void takeControlOfMvlConnect() {}
    void releaseControlOfMvlConnect() {}
    void setPrimaryCascadeToLocal() {}
    void setPrimaryCascadeToRemote() {}
    void selectStage0Accessory(int channel);
    void selectEndAccessory(int channel);
    void initProbeCatalog() {}
    UINT8 probecodeAt(int port) const { return probecode_[port]; }
    UINT8 interruptAt(int port) const { return interruptState_[port]; }
    void reportProbeProblem(int channel, uint32_t problem);
    bool idButtonAt(int port) const { return idButton_[port]; }
    bool serviceRequestAt(int port) const { return serviceRequest_[port]; }
    SEM_ID changeSemaphore() const { return changeSemaphore_; }
    // Held (recursively, per task) while vertical tables or paths are computed from
    // the probes' characteristics, so that probe records are not swapped meanwhile.
    CritSection& probeCharacteristics() { return probeCharacteristics_; }

private:
    UINT8 probecode_[PROBE_PORTS];
    UINT8 idButton_[PROBE_PORTS] = {};
    UINT8 interruptState_[PROBE_PORTS] = {};
    UINT8 serviceRequest_[PROBE_PORTS] = {};
    SEM_ID changeSemaphore_;
    CritSection probeCharacteristics_;
};

extern ProbeMonitor* theProbeMonitor;

// Handler of report kind 9: byte 0 the port, byte 1 the code.
void receiveNewProbecode(UINT8* message);

// Enter and leave the probe-characteristics section; the monitor must exist.
void monopolizeProbeCharacteristics();
void relinquishProbeCharacteristics();
void accessProbeData();
void closeProbeData();

// Returns once the user interface has said it is up (realDateTime_newWinGMTtime
// not 0 in the check-point database, polled every 60 ticks); only the first call
// waits.
void waitForUIReady();
