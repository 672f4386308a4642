#include "FPMain.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/errors.h"
#include "base/last_error.h"
#include "controls/dialog.h"
#include "files/device.h"
#include "files/file.h"
#include "files/setupapi.h"
#include "kernel/event.h"
#include "kernel/handle.h"
#include "kernel/mutex.h"
#include "kernel/thread.h"
#include "kernel/wait.h"
#include "ui_style.h"
#include "user/message.h"
#include "UpdateTargets.h"

const GUID kFrontPanelInterface = {0xA1AFAD26, 0x62A0, 0x11D2, {0x95, 0xFE, 0x00, 0x60, 0x08, 0xB0, 0xE3, 0x0A}};
double g_sizedFontScale = 0.0;
CFrontPanelDevice* g_frontPanel = nullptr;

namespace {

constexpr DWORD kLockTimeout = 1000;
constexpr int kRingSize = 64;
constexpr int kKeyPrint = 62;
constexpr DWORD kPrintWait = 200000;

bool isOpen(HANDLE h)
{
    return h != nullptr && h != INVALID_HANDLE_VALUE;
}

// The packet length its first byte announces; 0 for a byte of no listed kind.
size_t packetLength(BYTE first)
{
    switch (first) {
    case 'A':
    case 'o':
    case 'w': return 5;
    case 'K':
    case 'r':
    case 's':
    case 'u':
    case 'x': return 3;
    case 'v': return 6;
    default: return 0;
    }
}

int hexDigit(BYTE c)
{
    if (c <= '9')
        return c - '0';
    return (c >= 'a' ? c - 'a' : c - 'A') + 10;
}

}  // namespace

// ---- LEDs ----

BYTE* CLedBits::byteOf(int n)
{
    DWORD& word = n < 32 ? word0 : word1;
    return reinterpret_cast<BYTE*>(&word) + (n % 32) / 8;
}

bool CLedBits::Test(int n) const
{
    if (n < 0 || n > 63)
        return false;
    const DWORD word = n < 32 ? word0 : word1;
    const BYTE byte = static_cast<BYTE>(word >> (8 * ((n % 32) / 8)));
    return (byte & (0x80 >> (n % 8))) != 0;
}

bool CLedBits::Set(int n)
{
    if (n < 0 || n > 63)
        return false;
    const bool was = Test(n);
    *byteOf(n) |= static_cast<BYTE>(0x80 >> (n % 8));
    Write();
    return was;
}

bool CLedBits::Clear(int n)
{
    if (n < 0 || n > 63)
        return false;
    const bool was = Test(n);
    *byteOf(n) &= static_cast<BYTE>(~(0x80 >> (n % 8)));
    Write();
    return was;
}

void CLedBits::Reset()
{
    word0 = word1 = 0;
    Write();
}

bool CLedBits::Write()
{
    if (m_device->CommandHandle() == nullptr)
        return false;
    BYTE command[9] = {'L'};
    for (int k = 0; k < 4; ++k) {
        command[1 + k] = static_cast<BYTE>(word0 >> (8 * k));
        command[5 + k] = static_cast<BYTE>(word1 >> (8 * k));
    }
    return m_device->Write(command, sizeof command);
}

// ---- the device ----

CFrontPanelDevice::CFrontPanelDevice()
    : m_ringLock(CreateMutexA(nullptr, FALSE, nullptr)),
      m_writeLock(CreateMutexA(nullptr, FALSE, nullptr)),
      m_dataAvailable(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      m_parserStop(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      m_readerStop(CreateEventA(nullptr, TRUE, FALSE, nullptr))
{
}

CFrontPanelDevice::~CFrontPanelDevice()
{
    if (m_parserRunning || m_readerRunning)
        Stop();
    for (HANDLE h : {m_parser, m_reader, m_ringLock, m_writeLock, m_dataAvailable, m_parserStop, m_readerStop,
                     m_parserStopped, m_readerStopped})
        if (h)
            CloseHandle(h);
}

void CFrontPanelDevice::SetPostTarget(HWND frame, UINT knobMessage, UINT eventMessage)
{
    m_frame = frame;
    m_knobMessage = knobMessage;
    m_eventMessage = eventMessage;
}

int CFrontPanelDevice::HexByte(const BYTE* digits)
{
    return (hexDigit(digits[0]) << 4 | hexDigit(digits[1])) & 0xFF;
}

int CFrontPanelDevice::HexSignedByte(const BYTE* digits)
{
    return static_cast<signed char>(static_cast<BYTE>(HexByte(digits)));
}

BOOL CFrontPanelDevice::Start()
{
    if (!m_parserStopped)
        m_parserStopped = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!m_readerStopped)
        m_readerStopped = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(m_parserStopped);
    ResetEvent(m_readerStopped);
    for (DWORD value : {0u, 1u}) {
        BYTE in[512] = {};
        BYTE out[512] = {};
        std::memcpy(in, &value, sizeof value);
        DWORD returned = 0;
        DeviceIoControl(CommandHandle(), IOCTL_MVL_FRONT_PANEL_CONTROL, in, sizeof in, out, sizeof out, &returned,
                        nullptr);
    }
    m_parserRunning = 1;
    ResetEvent(m_parserStop);
    m_parser = CreateThread(nullptr, 0, parserThread, this, 0, nullptr);
    m_readerRunning = 1;
    ResetEvent(m_readerStop);
    m_reader = CreateThread(nullptr, 0, readerThread, this, 0, nullptr);
    return TRUE;
}

void CFrontPanelDevice::Stop()
{
    m_parserRunning = 0;
    m_readerRunning = 0;
    SetEvent(m_parserStop);
    SetEvent(m_readerStop);
    Sleep(200);
    leds.Reset();
    Sleep(200);
    if (m_reader) {
        if (WaitForSingleObject(m_readerStopped, 0) != WAIT_OBJECT_0)
            TerminateThread(m_reader, 0);
        WaitForSingleObject(m_reader, 5000);
        CloseHandle(m_reader);
        m_reader = nullptr;
    }
    // The parser posts through this object: it must be gone before the object is.
    if (m_parser) {
        WaitForSingleObject(m_parser, 5000);
        CloseHandle(m_parser);
        m_parser = nullptr;
    }
}

bool CFrontPanelDevice::Write(const void* bytes, DWORD length)
{
    if (WaitForSingleObject(m_writeLock, kLockTimeout) != WAIT_OBJECT_0)
        return false;
    bool ok = true;
    HANDLE h = CommandHandle();
    if (h != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        ok = WriteFile(h, bytes, length, &written, nullptr) && written == length;
    }
    ReleaseMutex(m_writeLock);
    return ok;
}

bool CFrontPanelDevice::PutBytes(int length, const BYTE* bytes)
{
    if (length < 0 || WaitForSingleObject(m_ringLock, kLockTimeout) != WAIT_OBJECT_0)
        return false;
    // At most 63 bytes held: a chunk that would reach 64 is dropped whole.
    if (m_count + length >= kRingSize) {
        ReleaseMutex(m_ringLock);
        return false;
    }
    for (int k = 0; k < length; ++k) {
        m_ring[m_writeIndex] = bytes[k];
        m_writeIndex = (m_writeIndex + 1) % kRingSize;
    }
    m_count += length;
    SetEvent(m_dataAvailable);
    ReleaseMutex(m_ringLock);
    return true;
}

bool CFrontPanelDevice::GetByte(BYTE& byte)
{
    byte = 0;
    if (WaitForSingleObject(m_ringLock, kLockTimeout) != WAIT_OBJECT_0)
        return false;
    if (m_count == 0) {
        ReleaseMutex(m_ringLock);
        return false;
    }
    byte = m_ring[m_readIndex];
    m_readIndex = (m_readIndex + 1) % kRingSize;
    if (--m_count == 0)
        ResetEvent(m_dataAvailable);
    ReleaseMutex(m_ringLock);
    return true;
}

DWORD WINAPI CFrontPanelDevice::readerThread(LPVOID self)
{
    static_cast<CFrontPanelDevice*>(self)->ReaderLoop();
    return 0;
}

DWORD WINAPI CFrontPanelDevice::parserThread(LPVOID self)
{
    static_cast<CFrontPanelDevice*>(self)->ParserLoop();
    return 0;
}

void CFrontPanelDevice::ReaderLoop()
{
    HANDLE readEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    while (m_readerRunning) {
        OVERLAPPED ov{};
        ov.hEvent = readEvent;
        ResetEvent(readEvent);
        HANDLE h = m_read ? *m_read : nullptr;
        if (!isOpen(h)) {
            // Nothing to read from: wait for the stop.
            WaitForSingleObject(m_readerStop, INFINITE);
            break;
        }
        BYTE bytes[9];
        DWORD n = 0;
        if (ReadFile(h, bytes, sizeof bytes, &n, &ov)) {
            if (!GetOverlappedResult(h, &ov, &n, TRUE)) {
                char text[32];
                std::snprintf(text, sizeof text, "GOR Error1:%lu", static_cast<unsigned long>(GetLastError()));
                MessageBoxA(nullptr, text, "", MB_OK);
                continue;
            }
        } else if (GetLastError() == ERROR_IO_PENDING) {
            HANDLE both[2] = {readEvent, m_readerStop};
            if (WaitForMultipleObjects(2, both, FALSE, INFINITE) != WAIT_OBJECT_0)
                break;
            if (!GetOverlappedResult(h, &ov, &n, FALSE))
                continue;
        } else {
            MessageBoxA(nullptr, "Error", "", MB_OK);
            break;
        }
        if (n > sizeof bytes)
            n = sizeof bytes;
        PutBytes(static_cast<int>(n), bytes);
    }
    CloseHandle(readEvent);
    SetEvent(m_readerStopped);
}

void CFrontPanelDevice::post(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (userInterfaceReady && suppressPosting == 0 && m_frame)
        PostMessageA(m_frame, message, wParam, lParam);
}

void CFrontPanelDevice::ParserLoop()
{
    BYTE packet[8];
    size_t held = 0;
    while (m_parserRunning) {
        HANDLE both[2] = {m_dataAvailable, m_parserStop};
        WaitForMultipleObjects(2, both, FALSE, INFINITE);
        BYTE byte;
        while (m_parserRunning && GetByte(byte)) {
            packet[held++] = byte;
            const size_t length = packetLength(packet[0]);
            if (length == 0) {
                held = 0;
                continue;
            }
            if (held < length)
                continue;
            held = 0;
            if (packet[0] == 'A') {
                const int knob = HexByte(packet + 1);
                const int count = HexSignedByte(packet + 3);
                post(m_knobMessage, static_cast<WPARAM>(static_cast<LPARAM>(-knob)), count);
            } else if (packet[0] == 'K') {
                const int key = HexByte(packet + 1);
                if (key == kKeyPrint && userInterfaceReady && suppressPosting == 0) {
                    // One print request at a time; a shutdown does not wait for it.
                    HANDLE printWait = CreateEventA(nullptr, TRUE, TRUE, "FPprintWait");
                    HANDLE waits[2] = {printWait, m_parserStop};
                    const DWORD w = WaitForMultipleObjects(2, waits, FALSE, kPrintWait);
                    if (printWait)
                        ResetEvent(printWait);
                    if (printWait)
                        CloseHandle(printWait);
                    if (w == WAIT_OBJECT_0 + 1)
                        break;
                }
                post(m_eventMessage, static_cast<WPARAM>(key), 0);
            }
        }
    }
    m_parserRunning = 0;
    SetEvent(m_parserStopped);
}

// ---- discovery ----

HANDLE OpenFrontPanelDevice(const GUID& interfaceGuid, DWORD member, DWORD& error, DWORD flags)
{
    error = ERROR_INVALID_PARAMETER;
    HDEVINFO set = SetupDiGetClassDevs(&interfaceGuid, nullptr, nullptr, DIGCF_DEVICEINTERFACE | DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return INVALID_HANDLE_VALUE;
    }
    HANDLE device = INVALID_HANDLE_VALUE;
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    DWORD needed = 0;
    if (SetupDiEnumDeviceInterfaces(set, nullptr, &interfaceGuid, member, &data)
        && !SetupDiGetDeviceInterfaceDetail(set, &data, nullptr, 0, &needed, nullptr)
        && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        auto* detail = static_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA>(std::malloc(needed));
        if (!detail) {
            error = ERROR_NOT_ENOUGH_MEMORY;
        } else {
            detail->cbSize = 5;
            if (SetupDiGetDeviceInterfaceDetail(set, &data, detail, needed, nullptr, nullptr)) {
                error = 0;
                device = CreateFile(detail->DevicePath, GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
                if (device == INVALID_HANDLE_VALUE)
                    error = GetLastError();
            }
            std::free(detail);
        }
    }
    SetupDiDestroyDeviceInfoList(set);
    return device;
}

void SendFrontPanelInit()
{
    if (!g_frontPanel)
        return;
    RefreshFrontPanelLeds();
    if (g_frontPanel->CommandHandle() != nullptr) {
        BYTE init[9] = {'O', 'f', 'f', 'd', 'e', 0, 0, 0, 0};
        g_frontPanel->Write(init, sizeof init);
    }
}

// ---- the sized bold font ----

extern "C" __attribute__((visibility("default"))) void GetSizedBoldLogFont(LOGFONT* font, double points, CDC* dc)
{
    std::memset(font, 0, sizeof *font);
    const int dpi = dc ? GetDeviceCaps(dc->GetSafeHdc(), LOGPIXELSY) : 96;
    font->lfHeight = -static_cast<LONG>(std::floor(dpi * g_sizedFontScale * points / 72.0 + 0.5));
    std::strncpy(font->lfFaceName, GetBoldFontName(), LF_FACESIZE - 1);
}

extern "C" __attribute__((visibility("default"))) void GetSizedBoldCFont(CFont& font, double points, CDC* dc)
{
    LOGFONT lf;
    GetSizedBoldLogFont(&lf, points, dc);
    font.CreateFontIndirect(&lf);
}
