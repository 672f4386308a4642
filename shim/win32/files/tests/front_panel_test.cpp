// The front panel through SetupAPI and a test peer: discovery only while the peer
// publishes, overlapped 9-byte reads on a reader thread as the main program runs
// them, the control codes the peer sees, and TerminateThread of the reader.
#include <cstdlib>
#include <cstring>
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
#include "files/setupapi.h"
#include "kernel/event.h"
#include "kernel/handle.h"
#include "kernel/thread.h"
#include "kernel/wait.h"
#include "peer_process.h"

namespace fs = std::filesystem;

namespace {

const GUID kFrontPanel = {0xA1AFAD26, 0x62A0, 0x11D2, {0x95, 0xFE, 0x00, 0x60, 0x08, 0xB0, 0xE3, 0x0A}};

// Discovery and open as the main program does it: -1 with error on failure.
HANDLE openFrontPanelDevice(DWORD member, DWORD& error, DWORD flags)
{
    error = ERROR_INVALID_PARAMETER;
    HDEVINFO set = SetupDiGetClassDevs(&kFrontPanel, nullptr, nullptr, DIGCF_DEVICEINTERFACE | DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return INVALID_HANDLE_VALUE;
    }
    HANDLE device = INVALID_HANDLE_VALUE;
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    DWORD needed = 0;
    if (!SetupDiEnumDeviceInterfaces(set, nullptr, &kFrontPanel, member, &data)) {
        error = GetLastError();
    } else if (!SetupDiGetDeviceInterfaceDetail(set, &data, nullptr, 0, &needed, nullptr) &&
               GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        auto* detail = static_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA>(std::malloc(needed));
        detail->cbSize = 5;
        if (SetupDiGetDeviceInterfaceDetail(set, &data, detail, needed, nullptr, nullptr)) {
            error = 0;
            device = CreateFile(detail->DevicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, flags, nullptr);
            if (device == INVALID_HANDLE_VALUE)
                error = GetLastError();
        } else {
            error = GetLastError();
        }
        std::free(detail);
    }
    SetupDiDestroyDeviceInfoList(set);
    return device;
}

// The reader thread: 9-byte overlapped reads, each chunk handed to the test.
struct Reader {
    HANDLE readHandle = nullptr;
    HANDLE stop = nullptr;
    HANDLE chunkArrived = nullptr;   // automatic reset, set per chunk
    std::vector<std::string> chunks;
    std::string error;
};

DWORD WINAPI readerLoop(LPVOID arg)
{
    auto* r = static_cast<Reader*>(arg);
    HANDLE readEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    for (;;) {
        OVERLAPPED ov{};
        ov.hEvent = readEvent;
        ResetEvent(readEvent);
        char bytes[9];
        DWORD n = 0;
        if (ReadFile(r->readHandle, bytes, sizeof bytes, &n, &ov)) {
            if (!GetOverlappedResult(r->readHandle, &ov, &n, TRUE))
                r->error = "GOR Error1:" + std::to_string(GetLastError());
        } else if (GetLastError() == ERROR_IO_PENDING) {
            HANDLE both[2] = {readEvent, r->stop};
            if (WaitForMultipleObjects(2, both, FALSE, INFINITE) != WAIT_OBJECT_0)
                break;
            if (!GetOverlappedResult(r->readHandle, &ov, &n, FALSE))
                r->error = "GOR pending:" + std::to_string(GetLastError());
        } else {
            r->error = "Error";
            break;
        }
        r->chunks.emplace_back(bytes, n);
        SetEvent(r->chunkArrived);
    }
    CloseHandle(readEvent);
    return 0;
}

class Win32FrontPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("MVL_TEST_TMP");
        runtime = fs::path(tmp ? tmp : fs::temp_directory_path().c_str()) /
                  ("front_panel_test." + std::to_string(getpid()));
        fs::remove_all(runtime);
        fs::create_directories(runtime);
        setenv("MVL_WIN32_RUNTIME", runtime.c_str(), 1);
    }
    void TearDown() override
    {
        peer.kill();
        fs::remove_all(runtime);
    }
    std::vector<std::string> controls()
    {
        std::vector<std::string> lines;
        std::ifstream in(runtime / "devices/{A1AFAD26-62A0-11D2-95FE-006008B0E30A}/0/control");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    fs::path runtime;
    PeerProcess peer;
};

TEST_F(Win32FrontPanel, FoundOnlyWhilePublished)
{
    DWORD error = 0;
    EXPECT_EQ(INVALID_HANDLE_VALUE, openFrontPanelDevice(0, error, FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_ITEMS), error);

    ASSERT_TRUE(peer.start(PANEL_PEER, {runtime.string()}));
    HANDLE h = openFrontPanelDevice(0, error, FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h) << error;
    EXPECT_EQ(0u, error);
    EXPECT_EQ(INVALID_HANDLE_VALUE, openFrontPanelDevice(1, error, FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_ITEMS), error) << "one instance";
    CloseHandle(h);

    // Killed, the peer leaves its folder behind; the interface is gone all the same.
    peer.kill();
    ASSERT_TRUE(fs::exists(runtime / "devices/{A1AFAD26-62A0-11D2-95FE-006008B0E30A}/0"));
    EXPECT_EQ(INVALID_HANDLE_VALUE, openFrontPanelDevice(0, error, FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_ITEMS), error);
}

TEST_F(Win32FrontPanel, DetailAsksForItsSizeAndTakesTheSizeFieldOfFive)
{
    ASSERT_TRUE(peer.start(PANEL_PEER, {runtime.string()}));
    HDEVINFO set = SetupDiGetClassDevs(&kFrontPanel, nullptr, nullptr, DIGCF_DEVICEINTERFACE | DIGCF_PRESENT);
    ASSERT_NE(INVALID_HANDLE_VALUE, set);
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &kFrontPanel, 0, &data));
    EXPECT_EQ(0, std::memcmp(&kFrontPanel, &data.InterfaceClassGuid, sizeof(GUID)));
    DWORD needed = 0;
    EXPECT_FALSE(SetupDiGetDeviceInterfaceDetail(set, &data, nullptr, 0, &needed, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    std::vector<char> buffer(needed);
    auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA>(buffer.data());
    detail->cbSize = 5;
    EXPECT_FALSE(SetupDiGetDeviceInterfaceDetail(set, &data, detail, needed - 1, nullptr, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    detail->cbSize = 1;
    EXPECT_FALSE(SetupDiGetDeviceInterfaceDetail(set, &data, detail, needed, nullptr, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_USER_BUFFER), GetLastError());
    detail->cbSize = 5;
    ASSERT_TRUE(SetupDiGetDeviceInterfaceDetail(set, &data, detail, needed, nullptr, nullptr));
    EXPECT_EQ(needed, 4 + std::strlen(detail->DevicePath) + 1);
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    EXPECT_FALSE(SetupDiDestroyDeviceInfoList(set));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
}

TEST_F(Win32FrontPanel, ReaderGetsPacketsAsSentAndEndsWhenTerminated)
{
    ASSERT_TRUE(peer.start(PANEL_PEER, {runtime.string()}));
    DWORD error = 0;
    HANDLE command = openFrontPanelDevice(0, error, FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(INVALID_HANDLE_VALUE, command) << error;
    HANDLE readHandle = openFrontPanelDevice(0, error, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED);
    ASSERT_NE(INVALID_HANDLE_VALUE, readHandle) << error;

    // Start: control value 0, then 1, each in a 512-byte buffer.
    for (DWORD value : {0u, 1u}) {
        std::vector<unsigned char> in(512, 0xEE), out(512);
        std::memcpy(in.data(), &value, sizeof value);
        DWORD returned = 0;
        EXPECT_TRUE(DeviceIoControl(command, 0x222004, in.data(), 512, out.data(), 512, &returned, nullptr));
    }
    EXPECT_EQ((std::vector<std::string>{"0x00222004 0", "0x00222004 1"}), controls());

    Reader reader;
    reader.readHandle = readHandle;
    reader.stop = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    reader.chunkArrived = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, readerLoop, &reader, 0, nullptr);
    ASSERT_NE(nullptr, thread);

    // Each 'n' on the command handle makes the peer send its next packet.
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(command, "n", 1, &written, nullptr));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(reader.chunkArrived, 60000));
    ASSERT_TRUE(WriteFile(command, "n", 1, &written, nullptr));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(reader.chunkArrived, 60000));
    EXPECT_EQ((std::vector<std::string>{"A0F01", "K3E"}), reader.chunks);
    EXPECT_EQ("", reader.error);

    // The reader is (or soon will be) in its wait for the next read; ending it
    // forcibly frees it there.
    ASSERT_TRUE(TerminateThread(thread, 5));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 5000));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(5u, code);
    CloseHandle(thread);
    CloseHandle(readHandle);
    CloseHandle(command);
    CloseHandle(reader.stop);
    CloseHandle(reader.chunkArrived);
}

TEST_F(Win32FrontPanel, ClosingTheHandleAbortsAPendingRead)
{
    ASSERT_TRUE(peer.start(PANEL_PEER, {runtime.string()}));
    DWORD error = 0;
    HANDLE readHandle = openFrontPanelDevice(0, error, FILE_FLAG_OVERLAPPED);
    ASSERT_NE(INVALID_HANDLE_VALUE, readHandle) << error;
    OVERLAPPED ov{};
    ov.hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    char bytes[9];
    DWORD n = 0;
    ASSERT_FALSE(ReadFile(readHandle, bytes, sizeof bytes, &n, &ov));
    ASSERT_EQ(static_cast<DWORD>(ERROR_IO_PENDING), GetLastError());
    EXPECT_FALSE(GetOverlappedResult(readHandle, &ov, &n, FALSE));
    EXPECT_EQ(static_cast<DWORD>(ERROR_IO_INCOMPLETE), GetLastError());

    ASSERT_TRUE(CloseHandle(readHandle));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ov.hEvent, 60000));
    EXPECT_FALSE(GetOverlappedResult(readHandle, &ov, &n, TRUE));
    EXPECT_EQ(static_cast<DWORD>(ERROR_OPERATION_ABORTED), GetLastError());
    EXPECT_EQ(0u, n);
    CloseHandle(ov.hEvent);
}

}  // namespace
