// The event device's reader thread: 64 KiB reads into the ring while it has room
// for a whole read, and one WM_USER on the hidden window at a time (the token).
// The channel stops it through a private event (readerStop_), since closing the
// handle does not end a read already queued here.
#include "async_socket_proxy.h"

#include "base/errors.h"
#include "base/last_error.h"
#include "controls/dialog.h"
#include "files/device.h"
#include "files/file.h"
#include "kernel/event.h"
#include "kernel/handle.h"
#include "kernel/system.h"
#include "kernel/thread.h"
#include "kernel/wait.h"

namespace {

const char kShutdownEvent[] = "MkMESSAGE_SCOPE_SHUTTING_DOWN";
constexpr DWORD kFullPollMs = 500;

// One asynchronous read: the record its completion routine fills.
struct PendingRead {
    OVERLAPPED ov;   // first: the routine gets its address
    DWORD bytes;
    DWORD error;
    bool done;
};

void CALLBACK readDone(DWORD error, DWORD bytes, LPOVERLAPPED ov)
{
    auto* read = reinterpret_cast<PendingRead*>(ov);
    read->bytes = bytes;
    read->error = error;
    read->done = true;
}

}  // namespace

BOOL AsyncSocketProxy::startReader()
{
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version)) {
        MessageBoxA(nullptr, "GetVersionEX failed, Can not determine OS version ", nullptr, MB_OK);
        version.dwPlatformId = 0xFFFFFFFF;
    }
    LPTHREAD_START_ROUTINE routine = nullptr;
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT)
        routine = ntReader;
    else if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
        routine = win95Reader;
    if (routine == nullptr) {
        MessageBoxA(nullptr, "Platform ID not recognized, could not identify OS", nullptr, MB_OK);
        return FALSE;
    }
    readerStop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    reader_ = CreateThread(nullptr, 0, routine, this, 0, nullptr);
    if (reader_ == nullptr)
        return FALSE;
    SetThreadPriority(reader_, THREAD_PRIORITY_ABOVE_NORMAL);
    return TRUE;
}

void AsyncSocketProxy::stopReader()
{
    if (reader_ != nullptr) {
        SetEvent(readerStop_);
        WaitForSingleObject(reader_, INFINITE);
        CloseHandle(reader_);
        reader_ = nullptr;
    }
    if (readerStop_ != nullptr) {
        CloseHandle(readerStop_);
        readerStop_ = nullptr;
    }
}

bool AsyncSocketProxy::readerStopping(DWORD ms)
{
    return WaitForSingleObject(readerStop_, ms) == WAIT_OBJECT_0;
}

DWORD AsyncSocketProxy::ntReader(LPVOID arg)
{
    auto* channel = static_cast<AsyncSocketProxy*>(arg);
    auto* buffer = new BYTE[kReadSize];
    HANDLE shutdown = CreateEventA(nullptr, TRUE, FALSE, kShutdownEvent);
    if (shutdown != nullptr && GetLastError() != ERROR_ALREADY_EXISTS)
        ResetEvent(shutdown);
    if (shutdown == nullptr)
        shutdown = OpenEventA(EVENT_ALL_ACCESS, FALSE, kShutdownEvent);
    // Without it the reader still ends with its channel.
    if (shutdown == nullptr)
        MessageBoxA(nullptr, "Could not open Morvantel Async Thread Kill Event", nullptr, MB_OK);
    DWORD exitCode = 1;
    while (HANDLE device = channel->device_.load()) {
        if (channel->ring_->FreeSpace() < kReadSize + 1) {
            if (channel->readerStopping(kFullPollMs))
                break;
        } else {
            PendingRead read{};
            if (!ReadFileEx(device, buffer, kReadSize, &read.ov, readDone)) {
                // A device that refuses reads is polled, not spun on.
                if (channel->readerStopping(kFullPollMs))
                    break;
                continue;
            }
            HANDLE waits[2] = {channel->readerStop_, shutdown};
            DWORD count = shutdown != nullptr ? 2 : 1;
            DWORD w;
            do
                w = WaitForMultipleObjectsEx(count, waits, FALSE, INFINITE, TRUE);
            while (w == WAIT_IO_COMPLETION && !read.done);
            if (w == WAIT_OBJECT_0 + 1) {
                exitCode = 0;   // the program shuts down
                break;
            }
            if (w != WAIT_IO_COMPLETION)
                break;   // the channel stops its reader (or the wait failed)
            channel->ring_->Put(buffer, read.bytes);
            if (read.error != 0 && read.bytes == 0 && channel->readerStopping(kFullPollMs))
                break;
        }
        channel->postRingNotice();
    }
    delete[] buffer;
    if (shutdown != nullptr)
        CloseHandle(shutdown);
    return exitCode;
}

DWORD AsyncSocketProxy::win95Reader(LPVOID arg)
{
    auto* channel = static_cast<AsyncSocketProxy*>(arg);
    auto* buffer = new BYTE[kReadSize];
    // Bounded reads, so that the loop sees its channel stop.
    if (HANDLE device = channel->device_.load()) {
        DWORD timeout = kFullPollMs * 1000;
        DWORD returned = 0;
        DeviceIoControl(device, IOCTL_MVL_SET_READ_TIMEOUT, &timeout, sizeof timeout, nullptr, 0, &returned, nullptr);
    }
    while (HANDLE device = channel->device_.load()) {
        if (channel->readerStopping(0))
            break;
        if (channel->ring_->FreeSpace() < kReadSize + 1) {
            if (channel->readerStopping(kFullPollMs))
                break;
        } else {
            DWORD n = 0;
            if (ReadFile(device, buffer, kReadSize, &n, nullptr))
                channel->ring_->Put(buffer, n);
            else if (GetLastError() != ERROR_SEM_TIMEOUT && channel->readerStopping(kFullPollMs))
                break;
        }
        channel->postRingNotice();
    }
    delete[] buffer;
    return 1;
}
