// The probe monitor: the task "Probe Mgr" that watches the four probe ports. It
// takes probe codes and interrupt-line reports from the acquisition co-processor,
// has the channel contexts replace or keep their accessories, rebuilds a channel's
// tables when its accessory's usable routes change, publishes probe type, serial
// number and units, keeps each channel's persistent accessory settings ("Gain1 X10,
// ...") and carries out the probe calibration-constant commands. Its locks guard
// the accessories against the other tasks that read or change them.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/tasks/crit_section.h"
#include "platform/tasks/spawnable.h"
#include "semLib.h"
#include "vxWorks.h"

struct AccessoryPort;

constexpr int PROBE_PORTS = 4;
constexpr UINT8 PROBECODE_NONE = 51;   // no code received yet
constexpr int PROBE_SETTINGS_CHARS = 128;

class ProbeMonitor : public Spawnable {
public:
    static constexpr int kPriority = 128;
    static constexpr int kStackSize = 8080;
    static constexpr int kSettingsRoom = PROBE_SETTINGS_CHARS - 1;

    // Creates the ports and installs receiveNewProbecode for report kind 9.
    explicit ProbeMonitor(const char* name = "Probe Mgr");
    ~ProbeMonitor() override;

    void run() override;
    // Registers the settings and command items with their consumers.
    void hookup();

    // A code arrived for a port (co-processor receiver task). Codes 0-2 mean the
    // identify button is held and wake nobody; 11 after 12 is a service request.
    void detectProbecode(int port, int code);
    // An interrupt word arrived (bit port + 4: the port's line is high).
    void detectInterrupt(UINT32 word);
    // Asks for a rebuild of the channel's tables (0-3); several requests between
    // two passes give one rebuild.
    void pushNewLUT(int channel);
    void lookForChanges() { semGive(changeSemaphore_); }

    // One pass over the ports and the table rebuilds it asked for (the task body's
    // work after each wake-up, steps also run by the tests in their own task).
    void servicePorts();
    // Handles 0x400180 (recalled settings) and 0x400200 (calibration-constant commands).
    void consumeProbeEnumerations();
    // The recall itself: the attached accessories' enumerations take the recalled
    // values, every other entry is kept and published again.
    void recallSettings();
    void consumeProbeWelcome();

    void accessConfiguration() { semTake(configurationLock_, WAIT_FOREVER); }
    void closeConfiguration() { semGive(configurationLock_); }
    // Takes the configuration lock once the channel's tables follow what is attached:
    // no rebuild of them asked for or under way (a rebuild replaces the channel's probe
    // description and has its set-up applied again). Between looks the lock is given
    // back for the task's pass and rebuild, so the task itself never calls it.
    void accessSettledConfiguration(int channel);
    // Looks of accessSettledConfiguration that found a rebuild due and gave the lock
    // back (tests: a caller held by a rebuild, not merely not yet run).
    uint32_t unsettledLooks() const { return unsettledLooks_; }
    void reportProbeProblem(int channel, uint32_t problem);

    // Persistent settings of a channel: "key value,key value"; the oldest first.
    char* findPersistentKey(int channel, const char* key);
    // The text from the key's value on (the value ends at the next comma), or null.
    const char* getPersistentSetting(int channel, const char* key);
    // Stores the entry and has the task publish the channel's settings.
    void addPersistentSetting(int channel, const char* key, const char* value);
    const char* persistentSettings(int channel) const { return persistent_[channel]; }

    // The probe bus and the accessories of a chain need no selecting here.
    void takeControlOfMvlConnect() {}
    void releaseControlOfMvlConnect() {}
    void setPrimaryCascadeToLocal() {}
    void setPrimaryCascadeToRemote() {}
    void selectStage0Accessory(int channel);
    void selectEndAccessory(int channel);
    void initProbeCatalog() {}

    UINT8 probecodeAt(int port) const { return probecode_[port]; }
    UINT8 interruptAt(int port) const { return interruptState_[port]; }
    AccessoryPort* port(int i) const { return ports_[i]; }
    bool idle() const { return idle_ != 0; }
    bool idButtonAt(int port) const { return idButton_[port]; }
    bool serviceRequestAt(int port) const { return serviceRequest_[port]; }
    int pendingInterruptsAt(int port) const { return pendingInterrupts_[port]; }
    SEM_ID changeSemaphore() const { return changeSemaphore_; }
    // Held (recursively, per task) while vertical tables or paths are computed from
    // the accessories, so that they are not replaced meanwhile.
    CritSection& probeCharacteristics() { return probeCharacteristics_; }

    // Diagnostics: passes over the ports, table rebuilds per channel, and what the
    // mapper delivered (copies as delivered, with their counts).
    uint32_t passes() const { return passes_; }
    uint32_t lutInstalls(int channel) const { return lutInstalls_[channel]; }
    // A table rebuild was asked for the channel and its pass has not run yet.
    bool lutRequestPending(int channel) const { return lutRequested_[channel] != lutInstalled_[channel]; }
    const char* recalledSettings(int channel) const { return recalled_[channel]; }
    uint32_t settingsDeliveries() const { return settingsDeliveries_; }
    int32_t deliveredCommands() const { return deliveredCommands_; }
    uint32_t commandDeliveries() const { return commandDeliveries_; }

    // Adds "key value" to a comma-separated settings string of room characters,
    // replacing the key's entry and dropping the oldest entries to make space.
    // An entry that cannot fit at all is refused (false, string unchanged).
    static bool addKeyValTo(char* string, const char* key, const char* value, int room);

private:
    bool accessoryPathsChanged(int port);
    void updateDatabaseValues(int port);
    void publishSettings();

    UINT8 idButton_[PROBE_PORTS] = {};
    UINT8 serviceRequest_[PROBE_PORTS] = {};
    char recalled_[PROBE_PORTS][PROBE_SETTINGS_CHARS] = {};
    char persistent_[PROBE_PORTS][PROBE_SETTINGS_CHARS] = {};
    char missingKey_[PROBE_PORTS][PROBE_SETTINGS_CHARS] = {};
    int settingsToSend_ = 0;
    int32_t calConstantCommands_ = 0;
    UINT8 probecode_[PROBE_PORTS];
    UINT8 interruptState_[PROBE_PORTS] = {};
    UINT8 lastCode_[PROBE_PORTS];
    UINT8 lastInterrupt_[PROBE_PORTS];
    AccessoryPort* ports_[PROBE_PORTS] = {};
    std::atomic<UINT8> lutRequested_[PROBE_PORTS];
    std::atomic<UINT8> lutInstalled_[PROBE_PORTS];
    std::atomic<bool> rebuilding_[PROBE_PORTS] = {};
    std::atomic<uint32_t> unsettledLooks_{0};
    int firstNamesReport_[PROBE_PORTS];
    SEM_ID changeSemaphore_ = nullptr;
    CritSection probeCharacteristics_;
    SEM_ID configurationLock_ = nullptr;
    SEM_ID settingsLock_ = nullptr;
    SEM_ID interruptLock_ = nullptr;
    int pendingInterrupts_[PROBE_PORTS] = {};
    int reportsEnabled_ = 0;
    volatile int idle_ = 0;
    bool taskStarted_ = false;
    uint32_t passes_ = 0;
    uint32_t lutInstalls_[PROBE_PORTS] = {};
    uint32_t settingsDeliveries_ = 0;
    int32_t deliveredCommands_ = 0;
    uint32_t commandDeliveries_ = 0;
};

extern ProbeMonitor* theProbeMonitor;

// Creates the monitor when there is none and hooks it up (acquisition block hookup).
void probeMonitorHookup();
// Handler of report kind 9: byte 0 the port (8: an interrupt word), byte 1 the code
// (or the word).
void receiveNewProbecode(UINT8* message);
// The co-processor's interrupt status word, when the monitor exists.
void reportMvlConnectInterrupts(UINT32 word);

// Enter and leave the probe-characteristics section; the monitor must exist.
void monopolizeProbeCharacteristics();
void relinquishProbeCharacteristics();
void accessProbeData();
void closeProbeData();

// Returns once the user interface has said it is up (realDateTime_newWinGMTtime
// not 0 in the check-point database, polled every 60 ticks); only the first call
// waits.
void waitForUIReady();
