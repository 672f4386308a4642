#include "gpib_io_control.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dbioLib.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "platform/sys_task.h"
#include "shellSym.h"

GpibIoDriver* ioDriver = nullptr;
DriverEvent* gpibIoShutDownEvent = nullptr;

namespace {

constexpr int kIoTaskPriority = 132;
constexpr int kIoTaskStackSize = 49152;
constexpr size_t kStreamBufferSize = 65536;

FILE* openStream(const char* device, bool forWriting, char* buffer)
{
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
    return stream;
}

void closeStream(FILE*& stream)
{
    if (stream != nullptr)
        std::fclose(stream);
    stream = nullptr;
}

}  // namespace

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
            return -1;
        }

        auto* statusHandler = new StatusHandlerSrun;
        gpibIoShutDownEvent = new DriverEvent;
        SYS_ASSERT(gpibIoShutDownEvent != NULL);
        // Before the driver, whose reader records into it from its first frame.
        virtualGpibHistoryRecorder = new historyRecorder;
        SYS_ASSERT(virtualGpibHistoryRecorder != NULL);
        ioDriver = new GpibIoDriver(nullptr, statusHandler, input, output, control,
                                    gpibIoShutDownEvent);
        SYS_ASSERT(ioDriver != NULL);

        // The wait stays registered with the event until the event is gone: the
        // driver signals it again on its stop.
        auto* untilShutdown = new DriverEventWait(gpibIoShutDownEvent);
        untilShutdown->Wait();

        GpibIoDriver* driver = ioDriver;
        ioDriver = nullptr;
        driver->stop();
        closeStream(input);
        closeStream(output);
        closeStream(control);
        delete driver;
        delete statusHandler;
        delete gpibIoShutDownEvent;
        gpibIoShutDownEvent = nullptr;
        delete untilShutdown;
        historyRecorder* recorder = virtualGpibHistoryRecorder;
        virtualGpibHistoryRecorder = nullptr;
        delete recorder;
        GpibFree(inBuffer);
        GpibFree(outBuffer);
    }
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

void gpibPrintVirtualHistory(int n)
{
    if (ioDriver != nullptr && virtualGpibHistoryRecorder != nullptr)
        virtualGpibHistoryRecorder->print(n);
}

SHELL_FUNC(gpibIoInit);
SHELL_FUNC(gpibIoTask);
SHELL_FUNC(gpibPrintVirtualHistory);
SHELL_VAR(ioDriver);
