// The virtual GPIB channel's link devices ("\\.\DBIO005" commands and responses,
// "\\.\DBIO006" status) against linkpeer, which opens the board's stream pipes
// as the board does: framing byte for byte, the time-out of reads and writes,
// exclusive opens and a status frame reaching a blocked reader.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/errors.h"
#include "base/last_error.h"
#include "files/device.h"
#include "files/file.h"
#include "kernel/handle.h"
#include "kernel/thread.h"
#include "kernel/wait.h"
#include "peer_process.h"

namespace fs = std::filesystem;

namespace {

std::string frame(uint32_t type, uint32_t flags, uint32_t value, const std::string& data)
{
    uint32_t h[4] = {htonl(type), htonl(flags), htonl(value), htonl(static_cast<uint32_t>(data.size()))};
    return std::string(reinterpret_cast<const char*>(h), sizeof h) + data;
}

class Win32GpibLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("MVL_TEST_TMP");
        base = fs::path(tmp ? tmp : fs::temp_directory_path().c_str()) /
               ("gpib_link_test." + std::to_string(getpid()));
        fs::remove_all(base);
        fs::create_directories(base / "root");
        fs::create_directories(base / "runtime");
        setenv("MVL_DATA_ROOT", (base / "root").c_str(), 1);
        setenv("MVL_WIN32_RUNTIME", (base / "runtime").c_str(), 1);
    }
    void TearDown() override
    {
        for (HANDLE h : {status, commands})
            if (h != INVALID_HANDLE_VALUE)
                CloseHandle(h);
        peer.kill();
        fs::remove_all(base);
    }
    // Starts linkpeer on script and opens both devices as the control does.
    void connect(const std::string& script)
    {
        std::ofstream(base / "script") << script;
        ASSERT_TRUE(peer.start(LINKPEER, {(base / "root").string(), (base / "script").string(),
                                          (base / "record").string()}));
        commands = open("\\\\.\\DBIO005");
        ASSERT_NE(commands, INVALID_HANDLE_VALUE) << GetLastError();
        status = open("\\\\.\\DBIO006");
        ASSERT_NE(status, INVALID_HANDLE_VALUE) << GetLastError();
    }
    static HANDLE open(const char* name)
    {
        return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_NO_BUFFERING | FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    static void setTimeout(HANDLE h, DWORD us)
    {
        DWORD returned = 0;
        ASSERT_TRUE(DeviceIoControl(h, IOCTL_MVL_SET_READ_TIMEOUT, &us, sizeof us, nullptr, 0, &returned, nullptr));
    }
    static bool writeAll(HANDLE h, const std::string& bytes)
    {
        DWORD written = 0;
        return WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size();
    }
    static bool readAll(HANDLE h, std::string& out, size_t n)
    {
        out.assign(n, '\0');
        size_t done = 0;
        while (done < n) {
            DWORD got = 0;
            if (!ReadFile(h, out.data() + done, static_cast<DWORD>(n - done), &got, nullptr))
                return false;
            done += got;
        }
        return true;
    }
    // The record, once the peer ended at the end of the PC's input (called once the
    // peer has answered: a PC gone before the peer opened its output would leave
    // the peer waiting for the next, as the board does).
    std::vector<std::string> recordAtEnd()
    {
        CloseHandle(commands);
        commands = INVALID_HANDLE_VALUE;
        EXPECT_EQ(peer.waitExit(), 0);
        std::ifstream in(base / "record");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
    fs::path base;
    PeerProcess peer;
    HANDLE commands = INVALID_HANDLE_VALUE;
    HANDLE status = INVALID_HANDLE_VALUE;
};

TEST_F(Win32GpibLink, CommandFramesArriveWholeAndResponsesComeBack)
{
    connect("on 9 data 2 ACME,MVL\\n\n");
    // "*IDN?" with its line feed and END: a 16-byte header and 6 data bytes.
    std::string idn = frame(1, 2, 0, "*IDN?\n");
    ASSERT_EQ(idn.size(), 22u);
    ASSERT_TRUE(writeAll(commands, idn));
    ASSERT_TRUE(writeAll(commands, frame(9, 3, 0, "")));
    std::string head, data;
    ASSERT_TRUE(readAll(commands, head, 16));
    EXPECT_EQ(head, frame(1, 2, 0, std::string(9, 'x')).substr(0, 16));
    ASSERT_TRUE(readAll(commands, data, 9));
    EXPECT_EQ(data, "ACME,MVL\n");
    // Had the first frame carried a byte more, the second's header would be off.
    std::vector<std::string> lines = recordAtEnd();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "frame 1 2 0 6 2a49444e3f0a");
    EXPECT_EQ(lines[1], "frame 9 3 0 0 ");
}

TEST_F(Win32GpibLink, ReadsAndWritesThatOutlastTheTimeOutFailWith121)
{
    connect("hold\n");
    setTimeout(commands, 500000);
    struct Case {
        const char* what;
        bool write;
    } cases[] = {{"read without data", false}, {"write the peer does not take", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes(c.write ? 1 << 20 : 64, '\0');
        DWORD done = 0;
        auto start = std::chrono::steady_clock::now();
        BOOL ok = c.write ? WriteFile(commands, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr)
                          : ReadFile(commands, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(ok);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SEM_TIMEOUT));
        EXPECT_LT(done, bytes.size());
        EXPECT_GE(took, std::chrono::milliseconds(500));
        EXPECT_LT(took, std::chrono::seconds(5));
    }
}

TEST_F(Win32GpibLink, ASecondExclusiveOpenIsASharingViolation)
{
    connect("on 3 data 2 cleared\n");
    for (const char* name : {"\\\\.\\DBIO005", "\\\\.\\DBIO006"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(open(name), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    // The refused open took nothing from the first: its frames still pass.
    ASSERT_TRUE(writeAll(commands, frame(3, 3, 0, "")));
    std::string answer;
    ASSERT_TRUE(readAll(commands, answer, 16 + 7));
    EXPECT_EQ(answer, frame(1, 2, 0, "cleared"));
    std::vector<std::string> lines = recordAtEnd();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "frame 3 3 0 0 ");
}

TEST_F(Win32GpibLink, NoBoardNoDevice)
{
    for (const char* name : {"\\\\.\\DBIO005", "\\\\.\\DBIO006"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(open(name), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
}

// Whether the thread is asleep in its read's poll (x86-64: poll 7, ppoll 271).
bool blockedInPoll(pid_t tid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", static_cast<int>(tid));
    FILE* f = std::fopen(path, "r");
    if (f == nullptr)
        return false;
    long nr = -1;
    int got = std::fscanf(f, "%ld", &nr);
    std::fclose(f);
    return got == 1 && (nr == 7 || nr == 271);
}

struct StatusRead {
    HANDLE device = nullptr;
    std::atomic<pid_t> tid{0};
    std::string bytes;
    BOOL ok = FALSE;
    DWORD got = 0;
};

DWORD WINAPI readStatus(LPVOID p)
{
    auto* r = static_cast<StatusRead*>(p);
    r->bytes.assign(16, '\0');
    r->tid = gettid();
    r->ok = ReadFile(r->device, r->bytes.data(), 16, &r->got, nullptr);
    return 0;
}

TEST_F(Win32GpibLink, AStatusFrameReachesABlockedReaderWhole)
{
    connect("on 2 status 7 64\non 2 status 8 64\n");
    StatusRead r;
    r.device = status;
    HANDLE reader = CreateThread(nullptr, 0, readStatus, &r, 0, nullptr);
    ASSERT_NE(reader, nullptr);
    while (r.tid.load() == 0 || !blockedInPoll(r.tid.load()))
        std::this_thread::yield();
    ASSERT_TRUE(writeAll(commands, frame(2, 3, 0, "")));
    ASSERT_EQ(WaitForSingleObject(reader, INFINITE), WAIT_OBJECT_0);
    CloseHandle(reader);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.got, 16u);
    EXPECT_EQ(r.bytes, frame(7, 0, 64, ""));
    std::string second;
    ASSERT_TRUE(readAll(status, second, 16));
    EXPECT_EQ(second, frame(8, 0, 64, ""));
}

}  // namespace
