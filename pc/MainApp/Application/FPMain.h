// The link to the front-panel board: discovery, the reader and parser threads
// with their 64-byte ring, knob and key messages to the main frame, and the LED
// and command writes.
#pragma once

#include <atomic>

#include "base/types.h"
#include "mfc/gdi.h"

class CFrontPanelDevice;

// The 64 LEDs: LED n is bit 0x80 >> (n % 8) of byte n / 8 on the wire, bytes 0-3
// being word0 and 4-7 word1, each little-endian.
class CLedBits {
public:
    explicit CLedBits(CFrontPanelDevice* device) : m_device(device) {}
    bool Test(int n) const;
    // Change one bit, write all LEDs; the bit's old state.
    bool Set(int n);
    bool Clear(int n);
    void Reset();
    // The LED command, when the command handle is open.
    bool Write();
    DWORD word0 = 0;
    DWORD word1 = 0;

private:
    BYTE* byteOf(int n);
    CFrontPanelDevice* m_device;
};

class CFrontPanelDevice {
public:
    CFrontPanelDevice();
    virtual void Stop();
    virtual ~CFrontPanelDevice();

    // The two handles the application owns (0: not open) and where the packets go.
    void Attach(HANDLE* commandHandle, HANDLE* readHandle) { m_command = commandHandle, m_read = readHandle; }
    void SetPostTarget(HWND frame, UINT knobMessage, UINT eventMessage);
    HANDLE CommandHandle() const { return m_command ? *m_command : nullptr; }

    BOOL Start();
    bool Write(const void* bytes, DWORD length);
    bool PutBytes(int length, const BYTE* bytes);
    bool GetByte(BYTE& byte);

    CLedBits leds{this};
    // While non-zero no knob or key is posted.
    std::atomic<LONG> suppressPosting{0};
    // Set once the view has finished its initial update.
    std::atomic<LONG> userInterfaceReady{0};

    static int HexByte(const BYTE* digits);
    static int HexSignedByte(const BYTE* digits);

private:
    static DWORD WINAPI readerThread(LPVOID self);
    static DWORD WINAPI parserThread(LPVOID self);
    void ReaderLoop();
    void ParserLoop();
    void post(UINT message, WPARAM wParam, LPARAM lParam);

    HANDLE* m_command = nullptr;
    HANDLE* m_read = nullptr;
    HWND m_frame = nullptr;
    UINT m_knobMessage = 0;
    UINT m_eventMessage = 0;

    HANDLE m_parser = nullptr;
    HANDLE m_reader = nullptr;
    HANDLE m_ringLock;
    HANDLE m_writeLock;
    BYTE m_ring[64] = {};
    LONG m_count = 0;
    LONG m_writeIndex = 0;
    LONG m_readIndex = 0;
    HANDLE m_dataAvailable;
    HANDLE m_parserStop;
    HANDLE m_readerStop;
    HANDLE m_parserStopped = nullptr;
    HANDLE m_readerStopped = nullptr;
    std::atomic<LONG> m_parserRunning{0};
    std::atomic<LONG> m_readerRunning{0};
};

// The device interface's member, opened for reading and writing; -1 with error set on failure.
HANDLE OpenFrontPanelDevice(const GUID& interfaceGuid, DWORD member, DWORD& error, DWORD flags);
extern const GUID kFrontPanelInterface;

// The application's device (null until it exists).
extern CFrontPanelDevice* g_frontPanel;

// The LED updaters, then the init command ("Offde").
void SendFrontPanelInit();

// The program-wide size factor of the sized bold font; the view sets it.
extern double g_sizedFontScale;
extern "C" {
void GetSizedBoldLogFont(LOGFONT* font, double points, CDC* dc);
void GetSizedBoldCFont(CFont& font, double points, CDC* dc);
}
