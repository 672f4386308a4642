#include "vertical/probe_monitor.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "mapper/acq_rtl_data.h"
#include "mapper/immediate_q_access.h"
#include "mapper/up_data_sender.h"
#include "vertical/vert_signal_path.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/dbms_ids.h"
#include "platform/hw/acq_proc_driver.h"
#include "platform/hw/acq_proc_link.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "taskLib.h"
#include "vertical/accessory_port.h"
#include "vertical/attached_accessory.h"
#include "vertical/cal_underway.h"
#include "vertical/kv_enum.h"
#include "vertical/kv_enum_remote.h"
#include "vertical/vert_agent.h"
#include "vertical/vert_channel_context.h"
#include "vertical/vert_lut_source.h"

ProbeMonitor* theProbeMonitor = nullptr;

namespace {

constexpr uint32_t realDateTime_newWinGMTtime = 0x01274054;
constexpr uint32_t kRtlCheckpointWord = 0x10000;   // client RTL, check-point area
constexpr int kProbeCodeReport = 9;
constexpr int kInterruptWordPort = 8;   // kind-9 messages with this port carry the word
constexpr int kServiceRequestCode = 11;
constexpr int kServiceRequestArmed = 12;
constexpr UINT8 kNoInterruptYet = 99;
constexpr UINT8 kLutStart = 97;
constexpr int kMaxRecalledEnums = 129;
constexpr int kMaxUnitChars = 11;

constexpr int32_t PROBE_SETTINGS_ITEM = 0x400180;
constexpr int32_t PROBE_CC_COMMANDS_ITEM = 0x400200;
constexpr SchedPriority PROBE_CONSUMER_PRIORITY = 4;
constexpr int kInstallCC = 2;
constexpr int kEraseCC = 3;

constexpr uint32_t signalPathMgr_probeUnits = 0x015FC068;
constexpr uint32_t signalPathMgr_probeSerialNumber = 0x013E40E8;
constexpr uint32_t signalPathMgr_probeType = 0x013E8068;
constexpr uint32_t signalPathMgr_externalAtten = 0x0067405C;
constexpr uint32_t signalPathMgr_externalUnits = 0x013D0068;
constexpr uint32_t signalPathMgr_probeAttachProblem = 0x016380F0;
constexpr uint32_t signalPathMgr_probeCalDisposition = 0x013D8070;
constexpr uint32_t signalPathMgr_probeSettings = 0x01DAC068;
constexpr int32_t PROBEidle = 0x00B04004;

MapperUpDataSender& immediateQ() { return *UpMapperQueues[UPQ_IMMEDIATE]; }

SEM_ID makeLock()
{
    SEM_ID s = semBCreate(SEM_Q_PRIORITY, SEM_FULL);
    int semCreateResult = s != nullptr ? 0 : -1;
    SYS_ASSERT(0 == semCreateResult);
    return s;
}

void consumeProbeSettings()
{
    SYS_ASSERT(theProbeMonitor);
    theProbeMonitor->consumeProbeEnumerations();
}

void consumeProbeCalconstantCmds()
{
    SYS_ASSERT(theProbeMonitor);
    theProbeMonitor->consumeProbeWelcome();
}

}  // namespace

ProbeMonitor::ProbeMonitor(const char* name) : Spawnable(name, 1)
{
    changeSemaphore_ = semCCreate(SEM_Q_PRIORITY, 0);
    int semCreateResult = changeSemaphore_ != nullptr ? 0 : -1;
    SYS_ASSERT(0 == semCreateResult);
    configurationLock_ = makeLock();
    settingsLock_ = makeLock();
    interruptLock_ = makeLock();
    for (int port = PROBE_PORTS - 1; port >= 0; --port) {
        probecode_[port] = PROBECODE_NONE;
        lastCode_[port] = PROBECODE_NONE;
        lastInterrupt_[port] = kNoInterruptYet;
        lutRequested_[port] = kLutStart;
        lutInstalled_[port] = kLutStart;
        firstNamesReport_[port] = 1;
        ports_[port] = new AccessoryPort(port);
    }
    settingsToSend_ = 0;
    installAcqMsgHandler(kProbeCodeReport, receiveNewProbecode);
    idle_ = 0;
}

ProbeMonitor::~ProbeMonitor()
{
    int semDestructError = semDelete(changeSemaphore_) == OK ? 0 : -1;
    SYS_ASSERT(0 == semDestructError);
    semDelete(configurationLock_);
    semDelete(settingsLock_);
    semDelete(interruptLock_);
    for (AccessoryPort*& p : ports_) {
        delete p;
        p = nullptr;
    }
}

void ProbeMonitor::hookup()
{
    std::memset(recalled_, 0, sizeof recalled_);
    calConstantCommands_ = deliveredCommands_ = 0;
    settingsDeliveries_ = commandDeliveries_ = 0;
    TheAcqRtlDataList.addRtlData(*new AcqRtlData(RTL_RESET_ACQ, PROBE_CC_COMMANDS_ITEM, &calConstantCommands_,
                                                 sizeof calConstantCommands_));
    TheAcqConsFuncDataDispatcher.addConsFunc(PROBE_CONSUMER_PRIORITY, PROBE_CC_COMMANDS_ITEM,
                                             new ConsFuncObject(&consumeProbeCalconstantCmds));
    TheAcqRtlDataList.addRtlData(
        *new AcqRtlData(RTL_RESET_ACQ, PROBE_SETTINGS_ITEM, &recalled_[0][0], sizeof recalled_));
    TheAcqConsFuncDataDispatcher.addConsFunc(PROBE_CONSUMER_PRIORITY, PROBE_SETTINGS_ITEM,
                                             new ConsFuncObject(&consumeProbeSettings));
    // A block hooked up without the vertical install has no paths to initialise.
    if (vertSignalPaths != nullptr)
        initializeSignalPaths();
}

void ProbeMonitor::detectProbecode(int port, int code)
{
    UINT8 wasPressed = idButton_[port];
    UINT8 wasRequesting = serviceRequest_[port];
    if (code <= 2) {
        idButton_[port] = 1;
    } else {
        idButton_[port] = 0;
        serviceRequest_[port] = code == kServiceRequestCode && probecode_[port] == kServiceRequestArmed;
        probecode_[port] = static_cast<UINT8>(code);
        semGive(changeSemaphore_);
    }
    if (regressionHush)
        return;
    if (idButton_[port] != wasPressed)
        SYS_logMsg("Ch%d Probe ID button %s.\n", port + 1,
                   reinterpret_cast<_Vx_usr_arg_t>(idButton_[port] ? "asserted" : "released"));
    if (serviceRequest_[port] != wasRequesting)
        SYS_logMsg("Ch%d Probe SRQ %sasserted.\n", port + 1,
                   reinterpret_cast<_Vx_usr_arg_t>(serviceRequest_[port] ? "" : "de-"));
}

void ProbeMonitor::detectInterrupt(UINT32 word)
{
    semTake(interruptLock_, WAIT_FOREVER);
    for (int port = 0; port < PROBE_PORTS; ++port) {
        const int line = static_cast<int>((word >> (port + 4)) & 1);
        const int projected = interruptState_[port] ^ (pendingInterrupts_[port] & 1);
        if (projected != line)
            pendingInterrupts_[port] += pendingInterrupts_[port] > 2 ? -1 : 1;
    }
    semGive(interruptLock_);
    semGive(changeSemaphore_);
}

void ProbeMonitor::pushNewLUT(int channel)
{
    const int MAXACQWFM = PROBE_PORTS;
    SYS_ASSERT(MAXACQWFM > channel);
    ++lutRequested_[channel];
    semGive(changeSemaphore_);
}

void ProbeMonitor::run()
{
    std::memset(interruptState_, 0, sizeof interruptState_);
    reportsEnabled_ = 1;
    if (acqProcDriver != nullptr)
        controlAcqProcReports(0, 1);
    for (;;) {
        idle_ = 1;
        semTake(changeSemaphore_, WAIT_FOREVER);
        idle_ = 0;
        servicePorts();
    }
}

void ProbeMonitor::publishSettings()
{
    semTake(settingsLock_, WAIT_FOREVER);
    openImmediateQ();
    for (int channel = PROBE_PORTS - 1; channel >= 0; --channel)
        if (settingsToSend_ & (1 << channel))
            immediateQ().sendStringAt(signalPathMgr_probeSettings, channel, persistent_[channel]);
    closeImmediateQ();
    settingsToSend_ = 0;
    semGive(settingsLock_);
}

void ProbeMonitor::servicePorts()
{
    bool again;
    do {
        accessConfiguration();
        ++passes_;
        if (settingsToSend_ != 0)
            publishSettings();
        semTake(interruptLock_, WAIT_FOREVER);
        for (int port = 0; port < PROBE_PORTS; ++port)
            if (pendingInterrupts_[port] > 0) {
                interruptState_[port] = !interruptState_[port];
                --pendingInterrupts_[port];
            }
        semGive(interruptLock_);
        for (int port = PROBE_PORTS - 1; port >= 0; --port) {
            // A channel the vertical system has no context of has nothing to attach to.
            if (contexts[port] == nullptr)
                continue;
            if (probecode_[port] != lastCode_[port] || interruptState_[port] != lastInterrupt_[port]) {
                const bool interruptChanged = lastInterrupt_[port] != interruptState_[port];
                lastCode_[port] = probecode_[port];
                lastInterrupt_[port] = interruptState_[port];
                const int r = contexts[port]->accessoryChanged(ports_[port], interruptChanged);
                if (r == 1 && interruptChanged) {
                    probecode_[port] = PROBECODE_NONE;
                    lastCode_[port] = PROBECODE_NONE;
                    if (acqProcDriver != nullptr)
                        acqProcDriver->requestProbeCode(port);
                    continue;
                }
            }
            if (accessoryPathsChanged(port))
                ++lutRequested_[port];
        }
        closeConfiguration();
        semTake(interruptLock_, WAIT_FOREVER);
        again = false;
        for (int pending : pendingInterrupts_)
            again = again || pending > 0;
        semGive(interruptLock_);
    } while (again);
    for (int port = PROBE_PORTS - 1; port >= 0; --port) {
        if (lutInstalled_[port] == lutRequested_[port])
            continue;
        // Marked before the request counts as served, so that a waiting calibration
        // never finds the channel settled in between.
        rebuilding_[port] = true;
        lutInstalled_[port] = lutRequested_[port].load();
        ++lutInstalls_[port];
        updateDatabaseValues(port);
        if (theVertAgent != nullptr && contexts[port] != nullptr)
            theVertAgent->installChannelLUT(port);
        else
            vertQueueDefaultLut(port);
        rebuilding_[port] = false;
    }
}

void ProbeMonitor::accessSettledConfiguration(int channel)
{
    for (;;) {
        accessConfiguration();
        // Under the lock no pass starts, and so no rebuild either (the sender task
        // rebuilds what the start-up or a pass asked of it).
        if (!rebuilding_[channel] && !lutRequestPending(channel) && !vertLutRebuildAhead(channel))
            return;
        ++unsettledLooks_;
        closeConfiguration();
        taskDelay(1);
    }
}

bool ProbeMonitor::accessoryPathsChanged(int port)
{
    AccessoryPort* p = ports_[port];
    const bool namesDirty = p->namesDirty != 0;
    if (namesDirty) {
        p->clearAccessoryNames();
        if (firstNamesReport_[port]) {
            firstNamesReport_[port] = 0;
        } else {
            openImmediateQ();
            immediateQ().sendFloatAt(signalPathMgr_externalAtten, port, 1.0f);
            immediateQ().sendStringAt(signalPathMgr_externalUnits, port, "None");
            closeImmediateQ();
        }
    }
    AttachedAccessory* stage0 = contexts[port] != nullptr ? contexts[port]->getAccessory() : nullptr;
    bool result = stage0 == nullptr;
    if (stage0 == nullptr)
        return result;
    AttachedAccessory* end = stage0->endAccessory();
    p->setEndUnits(end->units().c_str());
    for (AttachedAccessory* a = end; a != nullptr; a = a->host()) {
        if (namesDirty)
            p->addAccessoryNameAndNumber(a->model().c_str(), a->serialNumber().c_str());
        if (a->areValidPathsOutdated()) {
            a->pathChanged();
            result = true;
        }
        if (!a->isValid())
            p->setEndUnits("X");
    }
    return result;
}

void ProbeMonitor::updateDatabaseValues(int port)
{
    if (contexts[port] == nullptr || contexts[port]->getAccessory() == nullptr)
        return;
    char units[kMaxUnitChars + 1] = {};
    std::strncpy(units, ports_[port]->endUnits(), kMaxUnitChars);
    openImmediateQ();
    immediateQ().sendStringAt(signalPathMgr_probeUnits, port, units);
    immediateQ().sendStringAt(signalPathMgr_probeSerialNumber, port, ports_[port]->serialNumbers.c_str());
    immediateQ().sendStringAt(signalPathMgr_probeType, port, ports_[port]->models.c_str());
    closeImmediateQ();
}

void ProbeMonitor::reportProbeProblem(int channel, uint32_t problem)
{
    waitForUIReady();
    openImmediateQ();
    immediateQ().sendLongAt(signalPathMgr_probeAttachProblem, channel, static_cast<int32_t>(problem));
    immediateQ().sendStringAt(signalPathMgr_probeType, channel, "Insane");
    immediateQ().sendStringAt(signalPathMgr_probeUnits, channel, "X");
    closeImmediateQ();
}

char* ProbeMonitor::findPersistentKey(int channel, const char* key)
{
    persistent_[channel][PROBE_SETTINGS_CHARS - 1] = '\0';
    return std::strstr(persistent_[channel], key);
}

const char* ProbeMonitor::getPersistentSetting(int channel, const char* key)
{
    const char* at = findPersistentKey(channel, key);
    if (at == nullptr)
        return nullptr;
    const char* value = at + std::strlen(key);
    if (value[0] != ' ' || value[1] == '\0' || value[1] == ',')
        return nullptr;
    return value + 1;
}

void ProbeMonitor::addPersistentSetting(int channel, const char* key, const char* value)
{
    if (addKeyValTo(persistent_[channel], key, value, kSettingsRoom))
        settingsToSend_ |= 1 << channel;
}

bool ProbeMonitor::addKeyValTo(char* string, const char* key, const char* value, int room)
{
    const int needed = static_cast<int>(std::strlen(key) + std::strlen(value)) + 2;
    const int maxAppend = room - needed;
    // Recalled set-up text can hold anything: an entry that can never fit is
    // dropped instead of stopping the task that delivers it.
    if (!(maxAppend > 0)) {
        // Printed before returning: the texts may not outlive the call.
        SYS_syncLogMsg("Probe setting '%s %s' is too long to keep.\n", reinterpret_cast<_Vx_usr_arg_t>(key),
                       reinterpret_cast<_Vx_usr_arg_t>(value));
        return false;
    }
    string[room] = '\0';
    if (char* at = std::strstr(string, key)) {
        if (char* comma = std::strchr(at, ',')) {
            std::memmove(at, comma + 1, std::strlen(comma + 1) + 1);
        } else {
            char* cut = at;
            while (cut > string && *cut != ',')
                --cut;
            *cut = '\0';
        }
    }
    while (static_cast<int>(std::strlen(string)) > maxAppend) {
        char* comma = std::strchr(string, ',');
        if (comma == nullptr)
            string[0] = '\0';
        else
            std::memmove(string, comma + 1, std::strlen(comma + 1) + 1);
    }
    const std::size_t length = std::strlen(string);
    std::snprintf(string + length, static_cast<std::size_t>(room) + 1 - length, "%s%s %s", length > 0 ? "," : "",
                  key, value);
    return true;
}

void ProbeMonitor::consumeProbeEnumerations()
{
    ++settingsDeliveries_;
    if (calIsUnderway() || VertChannelContext::ignoreSetups)
        return;
    if (!taskStarted_) {
        taskStarted_ = true;
        start(kPriority, kStackSize);
    }
    recallSettings();
}

void ProbeMonitor::recallSettings()
{
    for (int channel = PROBE_PORTS - 1; channel >= 0; --channel) {
        KvEnumeration* list[kMaxRecalledEnums];
        KvEnumRemote::listEnumerations(channel, list, kMaxRecalledEnums);
        persistent_[channel][0] = '\0';
        recalled_[channel][PROBE_SETTINGS_CHARS - 1] = '\0';
        const char* p = recalled_[channel];
        while (*p != '\0') {
            const char* blank = std::strchr(p, ' ');
            const char* keyEnd = blank != nullptr ? blank : p + std::strlen(p);
            char key[PROBE_SETTINGS_CHARS] = {};
            std::memcpy(key, p, static_cast<std::size_t>(keyEnd - p));
            const char* valueStart = blank != nullptr ? blank + 1 : keyEnd;
            const char* comma = std::strchr(valueStart, ',');
            const char* valueEnd = comma != nullptr ? comma : valueStart + std::strlen(valueStart);
            if (blank == nullptr || valueEnd == valueStart) {
                // The log task prints later: the key is kept where it lives on.
                std::memcpy(missingKey_[channel], key, sizeof key);
                SYS_logMsg("Missing value for recalled probe enum '%s'.\n",
                           reinterpret_cast<_Vx_usr_arg_t>(missingKey_[channel]));
                break;
            }
            char value[PROBE_SETTINGS_CHARS] = {};
            std::memcpy(value, valueStart, static_cast<std::size_t>(valueEnd - valueStart));
            KvEnumeration* named = nullptr;
            for (int i = 0; list[i] != nullptr && named == nullptr; ++i)
                if (list[i]->persistentKey() == key)
                    named = list[i];
            if (named != nullptr)
                named->setEnumPending(named->valueForName(value));
            else
                addPersistentSetting(channel, key, value);
            p = comma != nullptr ? comma + 1 : valueEnd;
        }
        for (int i = 0; list[i] != nullptr; ++i)
            list[i]->commit();
    }
    semGive(changeSemaphore_);
}

void ProbeMonitor::consumeProbeWelcome()
{
    deliveredCommands_ = calConstantCommands_;
    ++commandDeliveries_;
    for (int channel = 0; channel < PROBE_PORTS; ++channel) {
        const int command = calConstantCommands_ & 3;
        calConstantCommands_ = static_cast<int32_t>(static_cast<uint32_t>(calConstantCommands_) >> 2);
        if (command != kInstallCC && command != kEraseCC)
            continue;
        if (contexts[channel] != nullptr) {
            if (command == kInstallCC)
                contexts[channel]->allowInstallOfProbeCC();
            else
                contexts[channel]->probeCCErase();
        }
        pushNewLUT(channel);
        openImmediateQ();
        immediateQ().sendLongAt(signalPathMgr_probeCalDisposition, channel, PROBEidle);
        closeImmediateQ();
    }
}

void ProbeMonitor::selectStage0Accessory(int channel)
{
    VertChannelContext* context = contexts[channel];
    if (context != nullptr && context->accessory != nullptr)
        context->accessory->accessThisAccessory();
}

void ProbeMonitor::selectEndAccessory(int channel)
{
    VertChannelContext* context = contexts[channel];
    if (context != nullptr && context->accessory != nullptr)
        context->endAccessory()->accessThisAccessory();
}

void probeMonitorHookup()
{
    if (!theProbeMonitor)
        theProbeMonitor = new ProbeMonitor("Probe Mgr");
    theProbeMonitor->hookup();
}

void vertRequestFreshLUT(int32_t channel)
{
    if (theProbeMonitor != nullptr)
        theProbeMonitor->pushNewLUT(channel);
}

void waitForUIReady()
{
    static std::atomic<bool> ready{false};
    while (!ready.load()) {
        int32_t gmt = 0;
        if (DbmsInterfaceLibPtr != nullptr &&
            DbmsInterfaceLibPtr->dbmsGetCheckpointValue(kRtlCheckpointWord, realDateTime_newWinGMTtime, &gmt,
                                                         DBMS_SCALAR_ELEM) != 0)
            gmt = 0;
        if (gmt != 0)
            ready.store(true);
        else
            taskDelay(60);
    }
}

void receiveNewProbecode(UINT8* message)
{
    SYS_ASSERT(theProbeMonitor);
    if (message[0] == kInterruptWordPort)
        theProbeMonitor->detectInterrupt(message[1]);
    else
        theProbeMonitor->detectProbecode(message[0], message[1]);
}

void reportMvlConnectInterrupts(UINT32 word)
{
    if (theProbeMonitor != nullptr)
        theProbeMonitor->detectInterrupt(word);
}

void monopolizeProbeCharacteristics()
{
    SYS_ASSERT(theProbeMonitor);
    theProbeMonitor->probeCharacteristics().enter();
}

void relinquishProbeCharacteristics()
{
    SYS_ASSERT(theProbeMonitor);
    theProbeMonitor->probeCharacteristics().leave();
}

void accessProbeData() { monopolizeProbeCharacteristics(); }
void closeProbeData() { relinquishProbeCharacteristics(); }

// Shell: the monitor's view of the ports.
void showProbeMonitor()
{
    if (theProbeMonitor == nullptr) {
        std::printf("no probe monitor\n");
        return;
    }
    for (int port = 0; port < PROBE_PORTS; ++port) {
        const AccessoryPort* p = theProbeMonitor->port(port);
        std::printf("Ch%d code %d interrupt %d type \"%s\" serial \"%s\" units \"%s\" rebuilds %u settings \"%s\"\n",
                    port + 1, theProbeMonitor->probecodeAt(port), theProbeMonitor->interruptAt(port),
                    p->models.c_str(), p->serialNumbers.c_str(), p->endUnits(),
                    static_cast<unsigned>(theProbeMonitor->lutInstalls(port)),
                    theProbeMonitor->persistentSettings(port));
    }
    std::printf("passes %u, %s\n", static_cast<unsigned>(theProbeMonitor->passes()),
                theProbeMonitor->idle() ? "idle" : "busy");
    std::fflush(stdout);
}

SHELL_FUNC(vertRequestFreshLUT);
SHELL_FUNC(reportMvlConnectInterrupts);
SHELL_FUNC(showProbeMonitor);
