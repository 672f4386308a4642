// One byte channel of the host link: a TCP socket to the board, or a link
// device. A device-mode event channel is read by a reader thread of its own into
// a ring buffer; a hidden window then tells the listeners on the thread that
// made the channel. Every other read and write happens on the calling thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "base/types.h"

class AsyncSocketProxy;
class CEvent;
class CSingleLock;
class CWnd;

// What a channel reports. Every operation does nothing unless overridden.
class ChannelListener {
public:
    virtual ~ChannelListener() = default;
    virtual void OnClosed(AsyncSocketProxy* channel, int32_t error);
    virtual void OnConnected(AsyncSocketProxy* channel, int32_t error);
    // held and capacity: the ring's bytes and size (a device-mode event channel),
    // or 0 and 0xFFFFFFFF (a socket).
    virtual void OnReceived(AsyncSocketProxy* channel, int32_t error, uint32_t held, uint32_t capacity);
    virtual void OnSent(AsyncSocketProxy* channel, int32_t error);
};

// Single producer, single consumer; one byte stays free, so write == read is
// empty and write one behind read is full.
class RingBuffer {
public:
    static constexpr uint32_t kCapacity = 4194304;

    explicit RingBuffer(uint32_t capacity = kCapacity);
    ~RingBuffer();
    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    // Copies as much as fits; the number copied.
    uint32_t Put(const void* bytes, uint32_t length);
    // Copies up to length held bytes; the number copied.
    uint32_t Get(void* buffer, uint32_t length);
    // capacity - held - 1
    uint32_t FreeSpace() const;
    uint32_t Held() const;
    uint32_t Capacity() const { return capacity_; }
    bool IsEmpty() const { return Held() == 0; }

private:
    uint32_t capacity_;
    std::atomic<uint32_t> write_{0};   // written by the producer only
    std::atomic<uint32_t> read_{0};    // written by the consumer only
    uint8_t* storage_;
};

class AsyncSocketProxy {
public:
    // The ports of the link's channels; in device mode the port names the
    // device's role (100 requests "\\.\DBIO008", 101 replies, 102 events, up to 107).
    static constexpr UINT kDevicePortBase = 100;
    static constexpr UINT kDeviceCount = 8;
    static constexpr DWORD kReadSize = 65536;   // one read of the reader thread
    static constexpr DWORD kDeviceReadTimeoutUs = 500000;
    static constexpr UINT kRingNotify = 0x0400;  // WM_USER

    // Throws the framework's resource exception when the hidden window cannot be made.
    AsyncSocketProxy(BOOL deviceMode, ChannelListener* listener);
    virtual ~AsyncSocketProxy();
    AsyncSocketProxy(const AsyncSocketProxy&) = delete;
    AsyncSocketProxy& operator=(const AsyncSocketProxy&) = delete;

    // Socket mode: a stream socket on any local port with every notification.
    // Device mode: nothing, 1.
    BOOL Create();
    // Socket mode: the platform's connect (normally FALSE with WSAEWOULDBLOCK, the
    // outcome later through OnConnected). Device mode: opens the port's device; 0
    // when it cannot be opened.
    BOOL Connect(LPCSTR address, UINT port, BOOL synchronous);
    // Bytes sent, -1 (a device) or the socket error value; 0 with last error
    // 10093 with neither socket nor device.
    int Send(const void* bytes, int length, int flags = 0);
    // Bytes read, -1 for none (or a failure); a socket gives 0 when its peer closed.
    // 0 with last error 10093 with neither socket nor device.
    int Receive(void* buffer, int capacity);
    // Closes the device (if any) and reports OnClosed(0).
    void Close();

    // The device's file name for a port ("\\.\DBIO008" for 100), null outside the table.
    static LPCSTR DeviceName(UINT port);

    BOOL IsDeviceMode() const { return deviceMode_; }
    BOOL IsSynchronous() const { return synchronous_; }
    HANDLE DeviceHandle() const { return device_.load(); }
    HWND NotifyWindow() const;
    RingBuffer& Ring() { return *ring_; }
    // The event device's reader thread (null without one); it ends with the
    // channel, or when the program signals "MkMESSAGE_SCOPE_SHUTTING_DOWN".
    HANDLE ReaderThread() const { return reader_; }

    class Socket;
    class NotifySink;

private:
    // Calls every listener; false when one of them deleted the channel (nothing
    // of it may be touched then).
    template <class Call>
    bool tell(Call call);
    bool notifyConnected(int32_t error);
    bool notifyClosed(int32_t error);
    bool notifyReceived(int32_t error, uint32_t held, uint32_t capacity);
    bool notifySent(int32_t error);
    // WM_USER on the hidden window: the ring's bytes to the listeners.
    void onRingNotify();
    void handBackToken(bool drained);
    BOOL startReader();
    void stopReader();
    static DWORD ntReader(LPVOID channel);
    static DWORD win95Reader(LPVOID channel);
    // Takes the token without waiting and posts the ring's notice.
    void postRingNotice();
    // Waits up to ms for the stop of the reader; true when it is stopping.
    bool readerStopping(DWORD ms);

    Socket* socket_ = nullptr;
    NotifySink* window_ = nullptr;
    CEvent* token_ = nullptr;
    CSingleLock* tokenLock_ = nullptr;
    std::atomic<HANDLE> device_{nullptr};
    const BOOL deviceMode_;
    BOOL synchronous_ = FALSE;
    RingBuffer* ring_ = nullptr;
    std::vector<ChannelListener*> listeners_;
    HANDLE reader_ = nullptr;       // the reader thread
    HANDLE readerStop_ = nullptr;   // manual reset: the channel ends its reader
    bool* deleted_ = nullptr;       // set by the destructor while listeners are told
    uint64_t ringTaken_ = 0;        // bytes Receive took out of the ring
};
