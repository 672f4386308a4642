// The peer process of the cross-process tests: "kpeer <mode>" plays the other
// program. It signals the named event "PeerReady" once it holds what its mode makes,
// and reports through its exit code.
#include <cstring>

#include "base/errors.h"
#include "base/last_error.h"
#include "kernel/event.h"
#include "kernel/mapping.h"
#include "kernel/mutex.h"
#include "kernel/thread.h"
#include "kernel/time.h"
#include "kernel/wait.h"

namespace {

void ready()
{
    HANDLE h = CreateEventA(nullptr, TRUE, FALSE, "PeerReady");
    SetEvent(h);
}

// Sets the unnamed stop event once the test sets "PeerStop".
DWORD stopWatcher(LPVOID stop)
{
    HANDLE peerStop = CreateEventA(nullptr, TRUE, FALSE, "PeerStop");
    WaitForSingleObject(peerStop, INFINITE);
    SetEvent(stop);
    return 0;
}

int events()
{
    HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE histo = CreateEventA(nullptr, FALSE, FALSE, "HistoWrite");
    CreateThread(nullptr, 0, stopWatcher, stop, 0, nullptr);
    ready();
    HANDLE hs[] = {stop, histo};
    DWORD r = WaitForMultipleObjects(2, hs, FALSE, INFINITE);
    return r <= WAIT_OBJECT_0 + 1 ? 10 + static_cast<int>(r) : 99;
}

int closeAck()
{
    HANDLE h = OpenEventA(SYNCHRONIZE, FALSE, "SvI_SI_CloseAck");
    if (h == nullptr)
        return 2;
    return WaitForSingleObject(h, 0) == WAIT_OBJECT_0 ? 0 : 1;
}

int mutexHolder()
{
    HANDLE m = CreateMutexA(nullptr, TRUE, "SV_ISCOPE_MUTEX");
    if (m == nullptr || GetLastError() == ERROR_ALREADY_EXISTS)
        return 3;
    ready();
    Sleep(INFINITE);
    return 0;
}

int mapping()
{
    HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1048576,
                                  "SvISIMapFile");
    if (h == nullptr)
        return 4;
    auto* p = static_cast<unsigned char*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (p == nullptr)
        return 5;
    p[0] = 0x5A;
    p[1048575] = 0xA5;
    ready();
    HANDLE peerStop = CreateEventA(nullptr, TRUE, FALSE, "PeerStop");
    WaitForSingleObject(peerStop, INFINITE);
    // What the test wrote back.
    return p[1] == 0x77 ? 0 : 6;
}

int year()
{
    SYSTEMTIME st{};
    GetSystemTime(&st);
    return st.wYear - 2000;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 100;
    const char* mode = argv[1];
    if (std::strcmp(mode, "events") == 0)
        return events();
    if (std::strcmp(mode, "closeack") == 0)
        return closeAck();
    if (std::strcmp(mode, "mutex") == 0)
        return mutexHolder();
    if (std::strcmp(mode, "mapping") == 0)
        return mapping();
    if (std::strcmp(mode, "year") == 0)
        return year();
    if (std::strcmp(mode, "sleep") == 0) {
        ready();
        Sleep(INFINITE);
    }
    return 100;
}
