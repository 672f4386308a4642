// The link devices against a peer that opens them as the board's kernel does:
// the event channel's NT reader (ReadFileEx in alertable waits, ended by the
// shutdown event), a peer that is not there, and the read time-out.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

#include "files/device.h"
#include "files/file.h"
#include "kernel/event.h"
#include "kernel/handle.h"
#include "kernel/thread.h"
#include "kernel/wait.h"
#include "base/errors.h"
#include "base/last_error.h"
#include "peer_process.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD kReadSize = 65536;
constexpr size_t kTotal = 200 * 1024;

unsigned char patternByte(size_t k) { return static_cast<unsigned char>((k * 7 + k / 251) & 0xFF); }

class Win32LinkDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("MVL_TEST_TMP");
        base = fs::path(tmp ? tmp : fs::temp_directory_path().c_str()) /
               ("link_device_test." + std::to_string(getpid()));
        fs::remove_all(base);
        fs::create_directories(base / "root");
        fs::create_directories(base / "runtime");
        setenv("MVL_DATA_ROOT", (base / "root").c_str(), 1);
        setenv("MVL_WIN32_RUNTIME", (base / "runtime").c_str(), 1);
    }
    void TearDown() override
    {
        peer.kill();
        fs::remove_all(base);
    }
    bool startPeer(const char* device, size_t count)
    {
        return peer.start(DBIO_PEER, {(base / "root").string(), device, std::to_string(count)});
    }
    fs::path base;
    PeerProcess peer;
};

// The event channel's reader, as the instrument services server runs it.
struct EventChannel {
    HANDLE device = nullptr;
    HANDLE received = nullptr;     // set once `want` bytes arrived
    size_t want = 0;
    std::vector<unsigned char> bytes;
};

thread_local DWORD completedBytes = 0;

void CALLBACK readDone(DWORD /*error*/, DWORD bytes, LPOVERLAPPED /*ov*/) { completedBytes = bytes; }

DWORD WINAPI ntReader(LPVOID arg)
{
    auto* channel = static_cast<EventChannel*>(arg);
    auto* buffer = static_cast<unsigned char*>(std::malloc(kReadSize));
    HANDLE shutdown = CreateEventA(nullptr, TRUE, FALSE, "MkMESSAGE_SCOPE_SHUTTING_DOWN");
    if (GetLastError() != ERROR_ALREADY_EXISTS)
        ResetEvent(shutdown);
    while (channel->device != nullptr) {
        OVERLAPPED ov{};
        completedBytes = 0;
        if (!ReadFileEx(channel->device, buffer, kReadSize, &ov, readDone))
            break;
        DWORD w;
        do
            w = WaitForSingleObjectEx(shutdown, INFINITE, TRUE);
        while (w != WAIT_IO_COMPLETION && w != WAIT_OBJECT_0);
        if (w == WAIT_OBJECT_0) {
            std::free(buffer);
            CloseHandle(shutdown);
            return 0;
        }
        channel->bytes.insert(channel->bytes.end(), buffer, buffer + completedBytes);
        if (channel->bytes.size() >= channel->want)
            SetEvent(channel->received);
    }
    std::free(buffer);
    CloseHandle(shutdown);
    return 1;
}

TEST_F(Win32LinkDevice, NtReaderReceivesEveryByteInOrderAndEndsOnShutdown)
{
    // The user-interface program makes the shutdown event first.
    HANDLE shutdown = CreateEventA(nullptr, TRUE, FALSE, "MkMESSAGE_SCOPE_SHUTTING_DOWN");
    ASSERT_NE(nullptr, shutdown);
    ASSERT_TRUE(startPeer("/dbios/DBIO010", kTotal));

    EventChannel channel;
    channel.device = CreateFileA("\\\\.\\DBIO010", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_NO_BUFFERING | FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, channel.device) << GetLastError();
    channel.received = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    channel.want = kTotal;
    HANDLE reader = CreateThread(nullptr, 0, ntReader, &channel, 0, nullptr);
    ASSERT_NE(nullptr, reader);

    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(channel.received, 60000));
    ASSERT_EQ(kTotal, channel.bytes.size());
    for (size_t k = 0; k < kTotal; ++k)
        ASSERT_EQ(patternByte(k), channel.bytes[k]) << "byte " << k;

    // The reader waits in its next read; the shutdown event ends it.
    ASSERT_TRUE(SetEvent(shutdown));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(reader, 60000));
    DWORD code = 99;
    EXPECT_TRUE(GetExitCodeThread(reader, &code));
    EXPECT_EQ(0u, code);
    CloseHandle(reader);
    CloseHandle(channel.device);
    CloseHandle(channel.received);
    CloseHandle(shutdown);
}

TEST_F(Win32LinkDevice, NoPeerIsNoDevice)
{
    HANDLE h = CreateFileA("\\\\.\\DBIO009", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(INVALID_HANDLE_VALUE, h);
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());

    // The pipe a killed board leaves behind is no device either.
    ASSERT_TRUE(startPeer("/dbios/DBIO009", 0));
    h = CreateFileA("\\\\.\\dbio009", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, h) << "lower case names the same device";
    CloseHandle(h);
    peer.kill();
    ASSERT_TRUE(fs::exists(base / "root/dbios/DBIO009"));
    h = CreateFileA("\\\\.\\DBIO009", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(INVALID_HANDLE_VALUE, h);
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());

    // Through the drive map the pipe is no file (and opening it, with no writer
    // left, never waits).
    h = CreateFileA("C:\\dbios\\DBIO009", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(INVALID_HANDLE_VALUE, h);
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());

    h = CreateFileA("\\\\.\\DBIO0x9", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(INVALID_HANDLE_VALUE, h);
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

TEST_F(Win32LinkDevice, ReadTimeOutFailsWithSemTimeout)
{
    ASSERT_TRUE(startPeer("/dbios/DBIO009", 3));
    HANDLE h = CreateFileA("\\\\.\\DBIO009", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_NO_BUFFERING | FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    // What the peer sends comes as soon as it is there, however long the time-out
    // (the peer says "ready" before it writes, so a short one could run out on a
    // loaded machine before the bytes arrive).
    DWORD timeout = 60000000;
    ASSERT_TRUE(DeviceIoControl(h, 0x222048, &timeout, sizeof timeout, nullptr, 0, nullptr, nullptr));
    unsigned char buf[16];
    DWORD n = 0;
    ASSERT_TRUE(ReadFile(h, buf, 3, &n, nullptr));
    ASSERT_EQ(3u, n);
    EXPECT_EQ(patternByte(2), buf[2]);

    timeout = 500000;
    ASSERT_TRUE(DeviceIoControl(h, 0x222048, &timeout, sizeof timeout, nullptr, 0, nullptr, nullptr));
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(121u, GetLastError());
    EXPECT_EQ(0u, n);
    EXPECT_GE(waited, std::chrono::milliseconds(500));
    EXPECT_LT(waited, std::chrono::seconds(30)) << "bounded by the time-out, not waiting for ever";
    CloseHandle(h);
}

}  // namespace
