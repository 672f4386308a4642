// Kernel objects shared by two programs through the runtime folder.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>

#include "base/journal.h"
#include "base/last_error.h"
#include "kernel/event.h"
#include "kernel/mapping.h"
#include "kernel/mutex.h"
#include "kernel/thread.h"
#include "kernel/time.h"
#include "runtime_fixture.h"

using Win32Peers = Win32Runtime;

TEST_F(Win32Peers, NamedEventWakesTheOtherProgramWithItsIndex)
{
    HANDLE histo = CreateEventA(nullptr, FALSE, FALSE, "HistoWrite");
    HANDLE peerStop = CreateEventA(nullptr, TRUE, FALSE, "PeerStop");
    ASSERT_NE(histo, nullptr);

    // B waits on (its unnamed stop event, "HistoWrite"): index 1 for HistoWrite...
    PROCESS_INFORMATION b = startPeer("events");
    SetEvent(histo);
    EXPECT_EQ(finish(b), 11u);

    // ... and 0 when its own stop event is set.
    PROCESS_INFORMATION b2 = startPeer("events");
    SetEvent(peerStop);
    EXPECT_EQ(finish(b2), 10u);
    // The automatic event was taken by the first B, not left for anyone else.
    EXPECT_EQ(WaitForSingleObject(histo, 0), WAIT_TIMEOUT);

    // Created signalled here, read signalled there; reset, read clear.
    HANDLE ack = CreateEventA(nullptr, TRUE, TRUE, "SvI_SI_CloseAck");
    EXPECT_EQ(finish(start("kpeer.exe closeack")), 0u);
    ResetEvent(ack);
    EXPECT_EQ(finish(start("kpeer.exe closeack")), 1u);
    CloseHandle(ack);
    // Gone with its last handle: the peer cannot open it.
    EXPECT_EQ(finish(start("kpeer.exe closeack")), 2u);
    CloseHandle(histo);
    CloseHandle(peerStop);
}

TEST_F(Win32Peers, MutexOfAKilledOwnerIsAbandonedToTheWaiter)
{
    PROCESS_INFORMATION peer = startPeer("mutex");
    HANDLE m = CreateMutexA(nullptr, FALSE, "SV_ISCOPE_MUTEX");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(m, 50), WAIT_TIMEOUT);

    // Killed while this wait runs: the wait ends abandoned, and owns the mutex.
    struct Kill {
        DWORD pid;
    } kill{peer.dwProcessId};
    HANDLE killer = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            Sleep(100);
            return ::kill(static_cast<pid_t>(static_cast<Kill*>(p)->pid), SIGKILL);
        },
        &kill, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(m, INFINITE), WAIT_ABANDONED);
    WaitForSingleObject(killer, INFINITE);
    CloseHandle(killer);
    EXPECT_EQ(finish(peer), 128u + SIGKILL);

    // Owned now: recursive, then released for good.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    HANDLE again = CreateMutexA(nullptr, FALSE, "SV_ISCOPE_MUTEX");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0);  // abandoned only once
    ReleaseMutex(again);
    CloseHandle(again);
    CloseHandle(m);
}

TEST_F(Win32Peers, NamedMappingSharesItsBytes)
{
    SetLastError(0);
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "SvISIMapFile"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, "PeerStop");

    PROCESS_INFORMATION peer = startPeer("mapping");
    HANDLE h = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "SvISIMapFile");
    ASSERT_NE(h, nullptr);
    auto* p = static_cast<unsigned char*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 1048576));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0x5A);
    EXPECT_EQ(p[1048575], 0xA5);
    EXPECT_EQ(p[524288], 0);
    p[1] = 0x77;  // the peer checks it
    SetEvent(stop);
    EXPECT_EQ(finish(peer), 0u);
    // Beyond the mapping's end is refused.
    EXPECT_EQ(MapViewOfFile(h, FILE_MAP_READ, 0, 0, 1048577), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(UnmapViewOfFile(p));
    CloseHandle(h);
    CloseHandle(stop);
    // The last holder gone, the runtime folder keeps none of its bytes.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "objects" / "SvISIMapFile.map"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "objects" / "SvISIMapFile.obj"));
}

TEST_F(Win32Peers, SetSystemTimeMovesOnlyTheRuntimeClock)
{
    SYSTEMTIME st{2040, 3, 0, 15, 12, 30, 0, 0};
    ASSERT_TRUE(SetSystemTime(&st));
    SYSTEMTIME now{};
    GetSystemTime(&now);
    EXPECT_EQ(now.wYear, 2040);
    EXPECT_EQ(now.wMonth, 3);
    EXPECT_EQ(now.wDay, 15);
    // Another program of the runtime reads 2040 too; the host clock did not move.
    EXPECT_EQ(finish(start("kpeer.exe year")), 40u);
    std::time_t host = std::time(nullptr);
    std::tm t{};
    ::gmtime_r(&host, &t);
    EXPECT_LT(t.tm_year + 1900, 2040);

    auto entries = win32::readJournal();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().call, "SetSystemTime");
    EXPECT_EQ(entries.back().detail, "2040-03-15 12:30:00.000 UTC");
    SYSTEMTIME bad{2040, 4, 0, 31, 0, 0, 0, 0};
    EXPECT_FALSE(SetSystemTime(&bad));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}
