#include "gpib_io_control.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <atomic>

#include "dbioLib.h"
#include "diagnostics/error_reporter.h"
#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/gpib_control_layer.h"
#include "hostlink/gpib/grammar_stubs.h"
#include "mapper/mapper_up_data.h"
#include "mapper/up_data/up_data_sender.h"
#include "remote/commands/gpib_cmd_groups.h"
#include "remote/parser/file_pseudo_driver_srun.h"
#include "paramdb/isdb_facade.h"
#include "paramdb/tmgr.h"
#include "paramdb/tmgr_input_queue.h"
#include "paramdb/tmgr_request_message.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "platform/sys_task.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/stream_driver_srun.h"
#include "remote/parser/stub_driver_srun.h"
#include "shellSym.h"
#include "taskVarLib.h"
#include "vxfs.h"
#include "remote/parser/status_handler_srun.h"

GpibIoDriver* ioDriver = nullptr;
DriverEvent* gpibIoShutDownEvent = nullptr;
int32_t gpibIoPasses = 0;

namespace {

constexpr int kIoTaskPriority = 132;
constexpr int kIoTaskStackSize = 49152;
constexpr int kPipeTaskStackSize = 49152;
constexpr size_t kStreamBufferSize = 65536;

// One command channel's place: its request state and error receiver outlive the
// channel and serve the next one.
struct ChannelSlot {
    GpibTVarsType* tvars = nullptr;
    bool receiverRegistered = false;
    bool taken = false;
    CPSrun* processor = nullptr;
    GenericDriverSrun* driver = nullptr;
};

std::mutex slotLock;   // the error receivers run in the transaction manager's task
ChannelSlot slots[kGpibChannelSlots];
int queuesMade = 0;

// A stream device of the board ("/dbios/GPIBPIPE"), or a file on one of its
// disks ("C:/vxBoot/in.txt": read, or written anew); nothing else.
FILE* openStream(const char* device, bool forWriting, char* buffer)
{
    if (device != nullptr && std::strncmp(device, "/dbios/", 7) != 0) {
        FILE* file = vxfsOnDisk(device) ? vxfsFopen(device, forWriting ? "wb" : "rb") : nullptr;
        if (file != nullptr && forWriting)
            setvbuf(file, nullptr, _IONBF, 0);
        return file;
    }
    int fd = dbioOpenStream(device, forWriting);
    if (fd < 0)
        return nullptr;
    FILE* stream = fdopen(fd, forWriting ? "w" : "r");
    if (stream == nullptr) {
        dbioClose(fd);
        return nullptr;
    }
    if (buffer != nullptr)
        setvbuf(stream, buffer, _IOFBF, kStreamBufferSize);
    else if (forWriting)
        setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

void closeStream(FILE*& stream)
{
    if (stream != nullptr)
        std::fclose(stream);
    stream = nullptr;
}

// A free terminal or pipe slot, taken; -1 when all are busy.
int takeTextSlot()
{
    std::lock_guard<std::mutex> hold(slotLock);
    for (int k = 1; k < kGpibChannelSlots; ++k) {
        if (!slots[k].taken) {
            slots[k].taken = true;
            return k;
        }
    }
    return -1;
}

void releaseSlot(int slot)
{
    std::lock_guard<std::mutex> hold(slotLock);
    slots[slot].taken = false;
    slots[slot].processor = nullptr;
    slots[slot].driver = nullptr;
}

}  // namespace

GpibTVarsType* gpibConnectTmgr(int slot)
{
    SYS_ASSERT(slot >= 0 && slot < kGpibChannelSlots);
    ChannelSlot& s = slots[slot];
    if (s.tvars == nullptr) {
        SYS_ASSERT(TmgrPtr != nullptr);
        auto* tv = new GpibTVarsType;
        int32_t retStatus = TmgrPtr->createInputQueue(kGpibClientChannel, kGpibBatchCapacity,
                                                      gpibEndOfTransactionInternal, tv, &tv->queue,
                                                      &tv->message, 1);
        SYS_ASSERT(retStatus == 0);
        tv->queue->setTransRequest(tv->message);
        tv->endOfTransaction = vx_sem_open(0);
        SYS_ASSERT(tv->endOfTransaction != nullptr);
        std::lock_guard<std::mutex> hold(slotLock);
        s.tvars = tv;
        ++queuesMade;
    }
    GpibTVarsType* tv = s.tvars;
    // What the previous channel may have left: nothing pending, its wait settled.
    tv->message->clearList(true);
    tv->idle = 1;
    tv->holdingSets = 0;
    tv->batching = 1;
    tv->owedEndOfTransaction = 0;
    tv->processor = nullptr;
    tv->driver = nullptr;
    STATUS added = taskVarAdd(0, &gpibTVars);
    SYS_ASSERT(added == OK);
    taskVarSet(0, &gpibTVars, reinterpret_cast<intptr_t>(tv));
    return tv;
}

void gpibDisconnectTmgr()
{
    GpibTVarsType* tv = gpibCurrentTVars();
    // An end of transaction still owed is taken now, so the slot starts clean.
    if (tv != nullptr && tv != &gpibPortTVars && tv->owedEndOfTransaction) {
        tv->owedEndOfTransaction = 0;
        vx_sem_wait(tv->endOfTransaction);
    }
    taskVarDelete(0, &gpibTVars);
}

void gpibEndOfTransactionInternal(void* context)
{
    SYS_ASSERT(context != nullptr);
    vx_sem_post(static_cast<GpibTVarsType*>(context)->endOfTransaction);
}

void gpibConnectErrSys(int slot)
{
    SYS_ASSERT(slot >= 0 && slot < kGpibChannelSlots);
    if (slots[slot].receiverRegistered)
        return;
    SYS_ASSERT(ErrorReporterPtr != nullptr);
    int32_t regStatus = ErrorReporterPtr->registerAsExternalReceiver(kGpibClientChannel, gpibIoErrorToReport,
                                                                     &slots[slot]);
    SYS_ASSERT(regStatus == 0);
    slots[slot].receiverRegistered = true;
}

void gpibIoErrorToReport(void* context, uint32_t, int32_t remoteErrorCode, int32_t, int32_t)
{
    if (remoteErrorCode == 0 || context == nullptr)
        return;
    auto* slot = static_cast<ChannelSlot*>(context);
    std::lock_guard<std::mutex> hold(slotLock);
    if (slot->processor == nullptr || slot->driver == nullptr)
        return;   // the channel is between two connections
    EEInfoSrun event;
    event.setErrorInfo(remoteErrorCode, nullptr, nullptr, FalseSrun);
    slot->processor->getStatusHandler()->addEvent(event, slot->driver);
}

void gpibSetChannel(int slot, CPSrun* processor, GenericDriverSrun* driver)
{
    SYS_ASSERT(slot >= 0 && slot < kGpibChannelSlots);
    std::lock_guard<std::mutex> hold(slotLock);
    slots[slot].processor = processor;
    slots[slot].driver = driver;
    if (slots[slot].tvars != nullptr) {
        slots[slot].tvars->processor = processor;
        slots[slot].tvars->driver = driver;
    }
}

int gpibChannelQueuesMade()
{
    std::lock_guard<std::mutex> hold(slotLock);
    return queuesMade;
}

int gpibIoTask(const char* ioDevice, const char* controlDevice)
{
    felmoraSetPriority(0, kIoTaskPriority);
    if (ioDevice == nullptr || ioDevice[0] == '\0') {
        GpibPrintf("gpibIoTask: must specify I/O channel.\n");
        return -1;
    }
    if (controlDevice == nullptr || controlDevice[0] == '\0')
        controlDevice = ioDevice;
    for (;;) {
        GpibTVarsType* tv = gpibConnectTmgr(0);
        gpibConnectErrSys(0);
        char* inBuffer = static_cast<char*>(GpibMalloc(kStreamBufferSize));
        char* outBuffer = static_cast<char*>(GpibMalloc(kStreamBufferSize));
        SYS_ASSERT(inBuffer != nullptr && outBuffer != nullptr);
        // Each open waits for the PC's end of that device.
        FILE* input = openStream(ioDevice, false, inBuffer);
        FILE* output = input ? openStream(ioDevice, true, outBuffer) : nullptr;
        FILE* control = output ? openStream(controlDevice, true, nullptr) : nullptr;
        if (control == nullptr) {
            GpibPrintf("gpibIoTask: cannot open the channel's devices %s, %s\n", ioDevice,
                       controlDevice);
            closeStream(input);
            closeStream(output);
            GpibFree(inBuffer);
            GpibFree(outBuffer);
            gpibDisconnectTmgr();
            return -1;
        }

        auto* cp = new CPSrun(gpibGetParseTable(), 0, nullptr, nullptr, 0, 0);
        SYS_ASSERT(cp != NULL);
        setCPpointer(1, cp);
        gpibIoShutDownEvent = new DriverEvent;
        SYS_ASSERT(gpibIoShutDownEvent != NULL);
        // Before the driver, whose reader records into it from its first frame.
        virtualGpibHistoryRecorder = new historyRecorder;
        SYS_ASSERT(virtualGpibHistoryRecorder != NULL);
        ioDriver = new GpibIoDriver(nullptr, cp->getStatusHandler(), input, output, control,
                                    gpibIoShutDownEvent);
        SYS_ASSERT(ioDriver != NULL);
        GpibIoDriver* driver = ioDriver;

        gpibInitShadowVars(cp, driver);
        tv->batching = dbDirty != nullptr &&
                       dbDirty->getEnum(kUtilityMgrBatchingEnabled, dbErrorLog, kDBMStrue) == kDBMStrue;
        gpibSetChannel(0, cp, driver);
        GpibParser* node = gpibRegisterParser(cp, driver);
        cp->startup(driver, 1);
        gpibUnregisterParser(node);
        gpibSetChannel(0, nullptr, nullptr);
        ++gpibIoPasses;

        ioDriver = nullptr;
        driver->stop();
        closeStream(input);
        closeStream(output);
        closeStream(control);
        delete driver;
        setCPpointer(1, nullptr);
        delete cp;
        delete gpibIoShutDownEvent;
        gpibIoShutDownEvent = nullptr;
        historyRecorder* recorder = virtualGpibHistoryRecorder;
        virtualGpibHistoryRecorder = nullptr;
        delete recorder;
        GpibFree(inBuffer);
        GpibFree(outBuffer);
        gpibDisconnectTmgr();
    }
}

int gpibTtyTask(const char* inputDevice, const char* outputDevice)
{
    const int slot = takeTextSlot();
    if (slot < 0) {
        GpibPrintf("gpibTtyTask: no free command channel for %s\n", inputDevice ? inputDevice : "");
        return -1;
    }
    gpibConnectTmgr(slot);
    gpibConnectErrSys(slot);
    FILE* gpibInputChannel = inputDevice != nullptr ? openStream(inputDevice, false, nullptr) : nullptr;
    FILE* gpibOutputChannel =
        gpibInputChannel != nullptr && outputDevice != nullptr ? openStream(outputDevice, true, nullptr) : nullptr;
    if (gpibOutputChannel == nullptr) {
        GpibPrintf("gpibTtyTask: cannot open the channel's devices %s, %s\n", inputDevice ? inputDevice : "",
                   outputDevice ? outputDevice : "");
        closeStream(gpibInputChannel);
        gpibDisconnectTmgr();
        releaseSlot(slot);
        return -1;
    }
    auto* cp = new CPSrun(gpibGetParseTable(), 0, nullptr, nullptr, 0, 0);
    SYS_ASSERT(cp != NULL);
    auto* primaryDriver = new StubDriverSrun;
    SYS_ASSERT(primaryDriver != NULL);
    auto* streamDriver =
        new StreamDriverSrun(primaryDriver, gpibInputChannel, gpibOutputChannel, TranslateControlsSrun, TrueSrun);
    SYS_ASSERT(streamDriver != NULL);

    gpibSetChannel(slot, cp, streamDriver);
    GpibParser* node = gpibRegisterParser(cp, streamDriver);
    cp->startup(streamDriver, 1);
    gpibUnregisterParser(node);
    gpibSetChannel(slot, nullptr, nullptr);

    delete streamDriver;
    delete primaryDriver;
    delete cp;
    closeStream(gpibInputChannel);
    closeStream(gpibOutputChannel);
    gpibDisconnectTmgr();
    releaseSlot(slot);
    return 0;
}

namespace {

_Vx_usr_arg_t gpibIoTaskEntry(_Vx_usr_arg_t io, _Vx_usr_arg_t control, _Vx_usr_arg_t,
                              _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                              _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    auto* ioDevice = reinterpret_cast<char*>(io);
    auto* controlDevice = reinterpret_cast<char*>(control);
    int result = gpibIoTask(ioDevice, controlDevice);
    std::free(ioDevice);
    std::free(controlDevice);
    return result;
}

_Vx_usr_arg_t gpibTtyTaskEntry(_Vx_usr_arg_t in, _Vx_usr_arg_t out, _Vx_usr_arg_t, _Vx_usr_arg_t,
                               _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                               _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    auto* inputDevice = reinterpret_cast<char*>(in);
    auto* outputDevice = reinterpret_cast<char*>(out);
    int result = gpibTtyTask(inputDevice, outputDevice);
    std::free(inputDevice);
    std::free(outputDevice);
    return result;
}

char* copyOf(const char* text)
{
    return text != nullptr ? strdup(text) : nullptr;
}

}  // namespace

TASK_ID gpibIoInit(const char* ioDevice, const char* controlDevice)
{
    // The shell's strings do not outlive the call; the task keeps its own.
    char* io = copyOf(ioDevice);
    char* control = copyOf(controlDevice);
    TASK_ID tid = SYS_taskSpawn("gpibIoTask", 0, kIoTaskStackSize, gpibIoTaskEntry,
                                reinterpret_cast<_Vx_usr_arg_t>(io),
                                reinterpret_cast<_Vx_usr_arg_t>(control));
    if (tid == -1) {
        std::free(io);
        std::free(control);
    }
    return tid;
}

TASK_ID gpibPipeInit(const char* inputDevice, const char* outputDevice)
{
    char* in = copyOf(inputDevice);
    char* out = copyOf(outputDevice);
    TASK_ID tid = SYS_taskSpawn("gpibPipeTask", 0, kPipeTaskStackSize, gpibTtyTaskEntry,
                                reinterpret_cast<_Vx_usr_arg_t>(in), reinterpret_cast<_Vx_usr_arg_t>(out));
    if (tid == -1) {
        std::free(in);
        std::free(out);
    }
    return tid;
}

TASK_ID gpibTtyInit(const char* device) { return gpibPipeInit(device, device); }

void gpibPrintVirtualHistory(int n)
{
    if (ioDriver != nullptr && virtualGpibHistoryRecorder != nullptr)
        virtualGpibHistoryRecorder->print(n);
}

// ---- command files

int32_t GpibMaskRecallAssert = 0;

namespace {

constexpr int kFileTaskPriority = 132;
constexpr int kFileTaskStackSize = 30000;
constexpr uint32_t mask_recallErrorString = 0x01CFC068u;

char gpibFileDrivStr[kGpibFilePathMax + 1];
// Set while the shared path buffer belongs to a command file.
std::atomic<bool> gpibFileBusy{false};

const char* textOr(const char* text) { return text != nullptr ? text : ""; }

_Vx_usr_arg_t gpibFileTaskEntry(_Vx_usr_arg_t path, _Vx_usr_arg_t statusParameter, _Vx_usr_arg_t statusValue,
                                _Vx_usr_arg_t errorParameter, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                                _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    return gpibFilePseudoParserTask(reinterpret_cast<const char*>(path), static_cast<uint32_t>(statusParameter),
                                    static_cast<uint32_t>(statusValue), static_cast<uint32_t>(errorParameter));
}

}  // namespace

int32_t gpibFilePseudoParser(const char* path, uint32_t statusParameter, uint32_t statusValue,
                             uint32_t errorParameter)
{
    if (path == nullptr || std::strlen(path) > kGpibFilePathMax) {
        GpibPrintf("gpibFilePseudoParser: command-file path longer than %d characters refused\n",
                   static_cast<int>(kGpibFilePathMax));
        return -1;
    }
    // Without the up-data queues (a bare store) nothing can run the file.
    if (UpMapperQueues[UPQ_IMMEDIATE] == nullptr || MapperUpReceiverImmediatePtr == nullptr)
        return -1;
    bool expected = false;
    if (!gpibFileBusy.compare_exchange_strong(expected, true)) {
        GpibPrintf("gpibFilePseudoParser: a command file is still running; %s refused\n", path);
        return -1;
    }
    std::snprintf(gpibFileDrivStr, sizeof gpibFileDrivStr, "%s", path);
    TASK_ID tid = SYS_taskSpawn("gpibFilePseudoParserTask", 0, kFileTaskStackSize, gpibFileTaskEntry,
                                reinterpret_cast<_Vx_usr_arg_t>(gpibFileDrivStr),
                                static_cast<_Vx_usr_arg_t>(statusParameter), static_cast<_Vx_usr_arg_t>(statusValue),
                                static_cast<_Vx_usr_arg_t>(errorParameter));
    if (tid == -1) {
        gpibFileBusy = false;
        return -1;
    }
    return 0;
}

int gpibFilePseudoParserTask(const char* path, uint32_t statusParameter, uint32_t statusValue,
                             uint32_t errorParameter)
{
    felmoraSetPriority(0, kFileTaskPriority);
    // The immediate up-queue is held for the whole run, so the mapper's immediate
    // results and the file's sets do not mix; the file's sets go through the
    // immediate receiver's queue and message, and its semaphore is the task's
    // end-of-transaction wait.
    upQueueLock(UPQ_IMMEDIATE);
    MapperUpReceiverSync* receiver = MapperUpReceiverImmediatePtr;
    SYS_ASSERT(receiver != nullptr);
    auto* tv = new GpibTVarsType;
    tv->queue = receiver->queue;
    tv->message = receiver->message;
    tv->endOfTransaction = receiver->semaphore();
    tv->idle = 1;
    tv->batching = 1;
    STATUS added = taskVarAdd(0, &gpibTVars);
    SYS_ASSERT(added == OK);
    taskVarSet(0, &gpibTVars, reinterpret_cast<intptr_t>(tv));
    SYS_ASSERT(vx_sem_wait(tv->endOfTransaction) == 0);

    auto* tmpTree = new ParseTreeSrun;
    gpibLoadPackage(tmpTree, gpibMaskRecallCmds);
    auto* tmpCp = new CPSrun(tmpTree, 0, nullptr, nullptr, 0, 0);
    SYS_ASSERT(tmpCp != NULL);
    auto* tmpDriver = new StubDriverSrun;
    SYS_ASSERT(tmpDriver);
    ParseStatusSrun status;
    // The driver reads only files on the instrument's disks; any other name is not found.
    auto* fileDriver = new FilePseudoDriverSrun(tmpDriver, path, status, NoTranslationSrun, FalseSrun);
    tv->processor = tmpCp;
    tv->driver = fileDriver;

    char failure[128] = "";
    bool failed = false;
    if (status.state() == ParseStatusSrun::ErrorSrun) {
        failed = true;
        GpibPrintf("\tGPIB FilePseudoDriver Error! %d, %s; %s; %s\n", static_cast<int>(status.errorCode()),
                   textOr(status.primaryString()), textOr(status.secondaryString()),
                   textOr(status.ternaryString()));
        std::snprintf(failure, sizeof failure, "\r\n%s", textOr(status.primaryString()));
    } else {
        tmpCp->startupUntilErrorEvent(fileDriver, status, 1);
        if (status.state() == ParseStatusSrun::ErrorSrun) {
            failed = true;
            status.buildTernaryString(fileDriver);
            GpibPrintf("\tGPIB Parser Error! %d, %s; %s; %s\n", static_cast<int>(status.errorCode()),
                       textOr(status.primaryString()), textOr(status.secondaryString()),
                       textOr(status.ternaryString()));
            // The error-string parameter holds 127 characters: a longer report is cut.
            const int wanted = std::snprintf(failure, sizeof failure, "\r\n%s; %s;\r\n%s",
                                             textOr(status.primaryString()), textOr(status.secondaryString()),
                                             textOr(status.ternaryString()));
            (void)wanted;
        }
    }
    if (failed && GpibMaskRecallAssert != 0)
        SYS_ASSERT(GpibMaskRecallAssert == 0);
    // Sets the file left in a batch go in before the results.
    if (tv->message->getCurrentListSize() > 0)
        gpibSendRequest();
    // The path is no longer read: the next command file may start.
    gpibFileBusy = false;

    vx_sem_post(tv->endOfTransaction);
    if (errorParameter != 0) {
        if (!failed) {
            upQueueShort(UPQ_IMMEDIATE, errorParameter, 0);
        } else {
            upQueueShort(UPQ_IMMEDIATE, errorParameter, static_cast<int16_t>(status.errorCode()));
            if (failure[0] != '\0')
                upQueueString(UPQ_IMMEDIATE, mask_recallErrorString, failure);
        }
        eotImmediate();
    }
    if (statusParameter != 0) {
        upQueueLong(UPQ_IMMEDIATE, statusParameter, static_cast<int32_t>(statusValue));
        eotImmediate();
    }
    upQueueUnlock(UPQ_IMMEDIATE);

    delete fileDriver;
    delete tmpCp;
    delete tmpDriver;
    delete tmpTree;
    taskVarDelete(0, &gpibTVars);
    delete tv;
    return 0;
}

SHELL_FUNC(gpibFilePseudoParser);
SHELL_VAR(GpibMaskRecallAssert);
SHELL_FUNC(gpibIoInit);
SHELL_FUNC(gpibIoTask);
SHELL_FUNC(gpibTtyInit);
SHELL_FUNC(gpibPipeInit);
SHELL_FUNC(gpibPrintVirtualHistory);
SHELL_FUNC(gpibChannelQueuesMade);
SHELL_VAR(ioDriver);
SHELL_VAR(gpibIoPasses);
