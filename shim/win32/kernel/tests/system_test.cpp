// Version, the journaled machine calls, memory, critical sections, libraries and
// in-process mappings and mutexes.
#include <gtest/gtest.h>

#include <cstring>

#include "base/journal.h"
#include "base/last_error.h"
#include "kernel/global_memory.h"
#include "kernel/mapping.h"
#include "kernel/module.h"
#include "kernel/mutex.h"
#include "kernel/sync.h"
#include "kernel/system.h"
#include "kernel/thread.h"
#include "runtime_fixture.h"

using Win32System = Win32Runtime;

// The size field tells the call which structure it was given, so it must be set first. A size of
// 12 fits neither form and is refused.
TEST_F(Win32System, VersionIsNt51)
{
    OSVERSIONINFOA vi{};
    vi.dwOSVersionInfoSize = sizeof vi;
    ASSERT_TRUE(GetVersionExA(&vi));
    EXPECT_EQ(vi.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(vi.dwMajorVersion, 5u);
    EXPECT_EQ(vi.dwMinorVersion, 1u);
    OSVERSIONINFOEXA ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExA(&ex));
    EXPECT_EQ(ex.wServicePackMajor, 2);
    vi.dwOSVersionInfoSize = 12;
    EXPECT_FALSE(GetVersionExA(&vi));
}

// The order of the calls matters, because the journal is checked by index below.
TEST_F(Win32System, MachineChangesAreJournaledNeverDone)
{
    // Forced restart, power-off with the shutdown privilege, a null access list:
    // each reports success, is journaled, and this test goes on running.
    EXPECT_TRUE(ExitWindowsEx(EWX_FORCE | EWX_REBOOT, 0));
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
    TOKEN_PRIVILEGES tp{};
    tp.PrivilegeCount = 1;
    ASSERT_TRUE(LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &tp.Privileges[0].Luid));
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr));
    // A TRUE return alone does not prove that the privilege was granted: the call also succeeds
    // when some were not assigned, and tells so through the last error.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(ExitWindowsEx(EWX_SHUTDOWN | EWX_POWEROFF, 0));
    EXPECT_EQ(SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    CloseHandle(token);
    // The token is closed, so this fails. It comes before the journal is read, so the count of
    // five also shows that a failed call leaves no entry.
    EXPECT_FALSE(AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr));

    auto j = win32::readJournal();
    // The privilege lookup leaves no entry either. This has to be an ASSERT, since the lines below
    // index up to 4.
    ASSERT_EQ(j.size(), 5u);
    EXPECT_EQ(j[0].call, "ExitWindowsEx");
    EXPECT_EQ(j[0].detail.substr(0, 15), "restart forced ");
    EXPECT_EQ(j[1].call, "OpenProcessToken");
    EXPECT_EQ(j[2].call, "AdjustTokenPrivileges");
    EXPECT_EQ(j[2].detail, "SeShutdownPrivilege enabled");
    EXPECT_EQ(j[3].detail.substr(0, 10), "power-off ");
    EXPECT_EQ(j[4].call, "SetSecurityInfo");
    EXPECT_NE(j[4].detail.find("null access list"), std::string::npos);
    for (const auto& e : j)
        EXPECT_EQ(e.pid, static_cast<long>(GetCurrentProcessId()));
}

TEST_F(Win32System, GlobalBlocksRefuseForeignHandles)
{
    HGLOBAL h = GlobalAlloc(GHND, 100);
    ASSERT_NE(h, nullptr);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[99], 0);  // zeroed
    EXPECT_EQ(GlobalSize(h), 100u);
    GlobalUnlock(h);
    // The block may move when it grows, so the returned handle replaces the old one.
    h = GlobalReAlloc(h, 200, GMEM_ZEROINIT);
    EXPECT_EQ(GlobalSize(h), 200u);
    // Byte 150 lies in the part added by the growth from 100 to 200, which must be zeroed too. The
    // handle is used here directly as the block's address.
    EXPECT_EQ(static_cast<unsigned char*>(h)[150], 0);
    EXPECT_EQ(GlobalFree(h), nullptr);
    int local = 0;
    // On failure the call hands back its argument, on success null. A stack address stands for a
    // handle that GlobalAlloc did not give out.
    EXPECT_EQ(GlobalFree(&local), static_cast<HGLOBAL>(&local));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GlobalSize(h), 0u);  // freed
}

namespace {

// The section cs guards plain, while atomic is changed outside it and relies on the interlocked
// calls alone.
struct Shared {
    CRITICAL_SECTION cs;
    long plain = 0;
    LONG atomic = 0;
};

DWORD bump(LPVOID p)
{
    auto* s = static_cast<Shared*>(p);
    for (int i = 0; i < 20000; ++i) {
        EnterCriticalSection(&s->cs);
        // The owner may enter again without blocking, but must leave once for each entry before
        // another thread gets in.
        EnterCriticalSection(&s->cs);  // recursive
        ++s->plain;
        LeaveCriticalSection(&s->cs);
        LeaveCriticalSection(&s->cs);
        InterlockedIncrement(&s->atomic);
    }
    return 0;
}

}  // namespace

TEST_F(Win32System, CriticalSectionsAndInterlockedCallsCountRight)
{
    Shared s;
    InitializeCriticalSection(&s.cs);
    HANDLE t[4];
    for (auto& h : t)
        h = CreateThread(nullptr, 0, bump, &s, 0, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(4, t, TRUE, INFINITE), WAIT_OBJECT_0);
    // Four threads of 20000 rounds each. A lost update in either counter would leave it below
    // 80000.
    EXPECT_EQ(s.plain, 80000);
    EXPECT_EQ(s.atomic, 80000);
    // Each call returns the value from before it. The first swaps 80000 for 1, the second finds 1
    // instead of 80000 and changes nothing, the add makes 6 and the last exchange returns that 6.
    EXPECT_EQ(InterlockedCompareExchange(&s.atomic, 1, 80000), 80000);
    EXPECT_EQ(InterlockedCompareExchange(&s.atomic, 2, 80000), 1);
    EXPECT_EQ(InterlockedExchangeAdd(&s.atomic, 5), 1);
    EXPECT_EQ(InterlockedExchange(&s.atomic, 0), 6);
    for (HANDLE h : t)
        CloseHandle(h);
    DeleteCriticalSection(&s.cs);
}

TEST_F(Win32System, LibrariesAreFoundInAnyLetterCase)
{
    // Both the folder and the letter case differ from the file that is found, libLoadProbe.so.
    HMODULE m = LoadLibraryA("C:\\Windows\\LOADPROBE.dll");
    ASSERT_NE(m, nullptr);
    using Fn = int (*)();
    auto fn = reinterpret_cast<Fn>(GetProcAddress(m, "ProbeAnswer"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), 1234);
    EXPECT_EQ(GetProcAddress(m, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(m, path, sizeof path);
    ASSERT_GT(n, 0u);
    EXPECT_NE(std::string(path, n).find("libLoadProbe.so"), std::string::npos);
    // Looking a module up by name adds no reference, so one FreeLibrary balances the load and a
    // second one fails.
    EXPECT_EQ(GetModuleHandleA("loadprobe.dll"), m);
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_FALSE(FreeLibrary(m));

    EXPECT_EQ(LoadLibraryA("SplashDLL.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    n = GetModuleFileNameA(nullptr, path, sizeof path);
    EXPECT_NE(std::string(path, n).find("win32kernel_system_test"), std::string::npos);
    char tiny[4];
    // The path does not fit, so the call returns the buffer size, 4, and stores three characters
    // and a terminator.
    EXPECT_EQ(GetModuleFileNameA(nullptr, tiny, sizeof tiny), 4u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(tiny[3], 0);
}

TEST_F(Win32System, ViewsOfOneMappingShareBytesAndOutliveItsHandle)
{
    HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8192, nullptr);
    ASSERT_NE(h, nullptr);
    auto* a = static_cast<char*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    // This view starts at offset 4096, so its byte 0 is byte 4096 of the first view, whose size of
    // 0 maps everything to the end.
    auto* b = static_cast<char*>(MapViewOfFile(h, FILE_MAP_READ, 0, 4096, 4096));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    CloseHandle(h);
    std::strcpy(a + 4096, "shared");
    EXPECT_STREQ(b, "shared");
    EXPECT_TRUE(UnmapViewOfFile(a));
    EXPECT_FALSE(UnmapViewOfFile(a));
    EXPECT_TRUE(UnmapViewOfFile(b));
    // A name that holds another kind of object is not a mapping.
    HANDLE ev = CreateEventA(nullptr, TRUE, FALSE, "Taken");
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 10, "Taken"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(ev);
}

// Runs with an unnamed and a named mutex, which must behave alike when their owner ends.
TEST_F(Win32System, MutexOfAnEndedThreadIsAbandoned)
{
    for (const char* name : {static_cast<const char*>(nullptr), "LocalAbandon"}) {
        HANDLE m = CreateMutexA(nullptr, FALSE, name);
        ASSERT_NE(m, nullptr);
        // The thread takes the mutex and returns without releasing it. Its exit code is the result
        // of its wait.
        HANDLE t = CreateThread(
            nullptr, 0,
            [](LPVOID mutex) -> DWORD { return WaitForSingleObject(mutex, INFINITE); }, m, 0,
            nullptr);
        WaitForSingleObject(t, INFINITE);
        // Starts at 1 because WAIT_OBJECT_0 is 0, so a query that stored nothing would be noticed.
        DWORD code = 1;
        GetExitCodeThread(t, &code);
        EXPECT_EQ(code, WAIT_OBJECT_0);
        SetLastError(0);
        EXPECT_FALSE(ReleaseMutex(m));  // not ours
        EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
        // An abandoned wait still grants ownership, which is why the release below succeeds. The
        // state is reported once, and the next wait is an ordinary one.
        EXPECT_EQ(WaitForSingleObject(m, INFINITE), WAIT_ABANDONED) << (name ? name : "unnamed");
        EXPECT_TRUE(ReleaseMutex(m));
        EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(m));
        CloseHandle(t);
        CloseHandle(m);
    }
}
