// The channel's two transports behind one interface. Listeners may delete the
// channel from inside a notification (a failed connect does), so every call
// out to them is followed by a check before any member is touched again.
#include "async_socket_proxy.h"

#include <cassert>

#include "base/errors.h"
#include "base/last_error.h"
#include "files/device.h"
#include "files/file.h"
#include "kernel/event.h"
#include "kernel/handle.h"
#include "kernel/wait.h"
#include "mfc/exceptions.h"
#include "mfc/socket.h"
#include "mfc/sync.h"
#include "mfc/wnd.h"
#include "winsock/events.h"

void ChannelListener::OnClosed(AsyncSocketProxy*, int32_t) {}
void ChannelListener::OnConnected(AsyncSocketProxy*, int32_t) {}
void ChannelListener::OnReceived(AsyncSocketProxy*, int32_t, uint32_t, uint32_t) {}
void ChannelListener::OnSent(AsyncSocketProxy*, int32_t) {}

namespace {

// Indexed by port minus kDevicePortBase, so the order matters: port 102 takes entry 2, DBIO010.
// The list must keep kDeviceCount entries, as missing ones would become null names.
const char* const kDeviceNames[AsyncSocketProxy::kDeviceCount] = {
    "\\\\.\\DBIO008", "\\\\.\\DBIO009", "\\\\.\\DBIO010", "\\\\.\\DBIO011",
    "\\\\.\\DBIO012", "\\\\.\\DBIO013", "\\\\.\\DBIO014", "\\\\.\\DBIO015",
};

// One above WM_USER, which is already the ring's notice on the same window.
constexpr UINT kDestroySink = WM_USER + 1;

}  // namespace

// Passes the socket's notifications on to its channel. A listener may delete the channel, and with
// it this socket, during the call, so no override touches a member after its notify call returns.
class AsyncSocketProxy::Socket : public CAsyncSocket {
public:
    explicit Socket(AsyncSocketProxy* owner) : owner_(owner) {}
    void OnReceive(int error) override { owner_->notifyReceived(error, 0, 0xFFFFFFFF); }
    void OnSend(int error) override { owner_->notifySent(error); }
    void OnConnect(int error) override { owner_->notifyConnected(error); }
    void OnClose(int error) override { owner_->notifyClosed(error); }

private:
    AsyncSocketProxy* owner_;
};

// The hidden window. It outlives a channel deleted from inside its own handler:
// it then destroys itself once the handler has returned.
class AsyncSocketProxy::NotifySink : public CWnd {
public:
    explicit NotifySink(AsyncSocketProxy* owner) : owner_(owner) {}

    // The channel lets go of its window.
    void release()
    {
        // Cleared first: ring notices still in the queue are then ignored, and PostNcDestroy knows
        // that the object must delete itself.
        owner_ = nullptr;
        // The window is still running its own handler. OnRingNotice sees the cleared owner when
        // the listeners return and posts the message that destroys the window.
        if (inNotice_)
            return;
        // Destroying the window ends in PostNcDestroy, which deletes the object. The direct delete
        // covers a window that was never made or could not be destroyed.
        if (m_hWnd == nullptr || !DestroyWindow())
            delete this;
    }

protected:
    LRESULT OnRingNotice(WPARAM, LPARAM lParam)
    {
        // The message carries the channel's address, which is only compared here and not followed,
        // so a notice for another channel does nothing.
        if (owner_ == nullptr || reinterpret_cast<AsyncSocketProxy*>(lParam) != owner_)
            return 0;
        inNotice_ = true;
        owner_->onRingNotify();
        inNotice_ = false;
        // Posted instead of destroyed here, so that the handler has left the object before it goes
        // away.
        if (owner_ == nullptr)
            PostMessage(kDestroySink);
        return 0;
    }
    LRESULT OnDestroySink(WPARAM, LPARAM)
    {
        if (owner_ == nullptr)
            DestroyWindow();
        return 0;
    }
    void PostNcDestroy() override
    {
        // While the channel still owns the window it holds a pointer to this object and will call
        // release(), so the object has to outlive its window.
        if (owner_ == nullptr)
            delete this;
    }
    DECLARE_MESSAGE_MAP()

private:
    AsyncSocketProxy* owner_;
    bool inNotice_ = false;
};

BEGIN_MESSAGE_MAP(AsyncSocketProxy::NotifySink, CWnd)
    ON_MESSAGE(WM_USER, OnRingNotice)
    ON_MESSAGE(kDestroySink, OnDestroySink)
END_MESSAGE_MAP()

AsyncSocketProxy::AsyncSocketProxy(BOOL deviceMode, ChannelListener* listener) : deviceMode_(deviceMode)
{
    window_ = new NotifySink(this);
    if (!window_->CreateEx(0, AfxRegisterWndClass(0), "Async Socket Notification Sink", 0, 0, 0, 0, 0, nullptr,
                           nullptr)) {
        // The destructor does not run when a constructor throws, so the window object is released
        // by hand. Nothing else has been allocated at this point.
        window_->release();
        AfxThrowResourceException();
    }
    // An auto-reset event used as a token: signalled means that no ring notice is under way, and
    // whoever takes it may post one. It starts out signalled so that the first notice can go out.
    token_ = new CEvent(FALSE, FALSE);
    token_->SetEvent();
    tokenLock_ = new CSingleLock(token_);
    ring_ = new RingBuffer;
    if (listener != nullptr)
        listeners_.push_back(listener);
}

AsyncSocketProxy::~AsyncSocketProxy()
{
    // Points at a flag on the stack of the innermost tell() still running, which reads it as soon
    // as the listener returns.
    if (deleted_ != nullptr)
        *deleted_ = true;
    // The reader uses the device, the ring and the token, so it has to end before they are closed
    // or freed.
    stopReader();
    delete socket_;
    if (HANDLE h = device_.exchange(nullptr))
        CloseHandle(h);
    window_->release();
    delete ring_;
    delete tokenLock_;
    delete token_;
}

// Each running call keeps its own deleted flag and links to the one outside it. If a listener
// calls Send from OnReceived and the channel is deleted in OnSent, the inner call passes the flag
// outwards and both loops stop without touching a member.
template <class Call>
bool AsyncSocketProxy::tell(Call call)
{
    bool deleted = false;
    bool* outer = deleted_;
    deleted_ = &deleted;
    // A local copy, so that the loop does not depend on a member that a listener may destroy or
    // change.
    std::vector<ChannelListener*> listeners = listeners_;
    for (ChannelListener* l : listeners) {
        call(l);
        if (deleted) {
            if (outer != nullptr)
                *outer = true;
            return false;
        }
    }
    deleted_ = outer;
    return true;
}

bool AsyncSocketProxy::notifyConnected(int32_t error)
{
    return tell([&](ChannelListener* l) { l->OnConnected(this, error); });
}

bool AsyncSocketProxy::notifyClosed(int32_t error)
{
    return tell([&](ChannelListener* l) { l->OnClosed(this, error); });
}

bool AsyncSocketProxy::notifyReceived(int32_t error, uint32_t held, uint32_t capacity)
{
    return tell([&](ChannelListener* l) { l->OnReceived(this, error, held, capacity); });
}

bool AsyncSocketProxy::notifySent(int32_t error)
{
    return tell([&](ChannelListener* l) { l->OnSent(this, error); });
}

HWND AsyncSocketProxy::NotifyWindow() const
{
    return window_->GetSafeHwnd();
}

LPCSTR AsyncSocketProxy::DeviceName(UINT port)
{
    // Checked before the subtraction, which is unsigned: port 99 would wrap to a huge index. 107
    // is the last valid port.
    if (port < kDevicePortBase || port >= kDevicePortBase + kDeviceCount)
        return nullptr;
    return kDeviceNames[port - kDevicePortBase];
}

BOOL AsyncSocketProxy::Create()
{
    if (deviceMode_)
        return 1;
    if (socket_ == nullptr)
        socket_ = new Socket(this);
    return socket_->Create(0, SOCK_STREAM, FD_ALL_EVENTS, nullptr);
}

BOOL AsyncSocketProxy::Connect(LPCSTR address, UINT port, BOOL synchronous)
{
    // Stored before the device opens, because Receive uses it to choose between reading the device
    // directly and reading the ring.
    synchronous_ = synchronous;
    if (!deviceMode_)
        return socket_ != nullptr ? socket_->Connect(address, port) : FALSE;
    LPCSTR name = DeviceName(port);
    if (name == nullptr || device_.load() != nullptr)
        return 0;
    // Share mode 0 opens the device for this channel alone.
    HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_NO_BUFFERING | FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    // Stored before the listeners hear of the connection, so that OnConnected can already call
    // Send.
    device_.store(h);
    // A synchronous channel has no reader and no OnConnected; its caller reads directly, and the
    // time-out of 500000 microseconds, half a second, limits that wait.
    if (synchronous) {
        DWORD timeout = kDeviceReadTimeoutUs;
        DWORD returned = 0;
        DeviceIoControl(h, IOCTL_MVL_SET_READ_TIMEOUT, &timeout, sizeof timeout, nullptr, 0, &returned, nullptr);
        return 1;
    }
    // Told before the reader starts, so that OnConnected comes before the first OnReceived.
    if (!notifyConnected(0))
        return 1;   // a listener deleted the channel
    startReader();
    return 1;
}

int AsyncSocketProxy::Send(const void* bytes, int length, int nFlags)
{
    if (!deviceMode_ && socket_ != nullptr)
        return socket_->Send(bytes, length, nFlags);
    HANDLE h = device_.load();
    if (deviceMode_ && h != nullptr) {
        assert(nFlags == 0);
        DWORD written = 0;
        // A negative length is refused here because the cast would turn it into a huge byte count.
        if (length < 0 || !WriteFile(h, bytes, static_cast<DWORD>(length), &written, nullptr))
            return -1;
        notifySent(0);   // the result needs nothing of the channel
        return static_cast<int>(written);
    }
    SetLastError(WSANOTINITIALISED);
    return 0;
}

int AsyncSocketProxy::Receive(void* buffer, int capacity)
{
    if (!deviceMode_ && socket_ != nullptr)
        return socket_->Receive(buffer, capacity);
    HANDLE h = device_.load();
    if (deviceMode_ && h != nullptr) {
        if (capacity <= 0)
            return -1;
        if (synchronous_) {
            // The device's read time-out bounds the wait; a time-out is no bytes.
            DWORD n = 0;
            if (!ReadFile(h, buffer, static_cast<DWORD>(capacity), &n, nullptr) || n == 0)
                return -1;
            return static_cast<int>(n);
        }
        uint32_t n = ring_->Get(buffer, static_cast<uint32_t>(capacity));
        // This running total shows onRingNotify whether the listeners took anything.
        ringTaken_ += n;
        // An empty ring gives -1 and not 0, since 0 from a socket means that the peer closed.
        return n > 0 ? static_cast<int>(n) : -1;
    }
    SetLastError(WSANOTINITIALISED);
    return 0;
}

void AsyncSocketProxy::Close()
{
    // The reader stops first, so that it never reads a closed handle.
    stopReader();
    // The exchange leaves null behind, so the destructor does not close the handle again and
    // Connect may open a device once more.
    if (HANDLE h = device_.exchange(nullptr))
        CloseHandle(h);
    // Comes last, because a listener may delete the channel here.
    notifyClosed(0);
}

void AsyncSocketProxy::onRingNotify()
{
    // Goes on while listeners make progress. With 100 bytes held, a listener that takes 60 is
    // called again for the remaining 40; if it then takes none, the loop ends. When a listener
    // deletes the channel, the token is gone too and must not be handed back.
    while (!ring_->IsEmpty()) {
        uint64_t before = ringTaken_;
        if (!tell([&](ChannelListener* l) { l->OnReceived(this, 0, ring_->Held(), ring_->Capacity()); }))
            return;
        // Listeners that took nothing would keep this thread here for ever; the
        // reader posts again once it read more.
        if (ringTaken_ == before) {
            handBackToken(false);
            return;
        }
    }
    handBackToken(true);
}

void AsyncSocketProxy::handBackToken(bool drained)
{
    // The token goes back before the ring is looked at again. Checking first would leave a gap in
    // which the reader adds bytes, fails to take the token and posts nothing. If the reader takes
    // it first, the wait fails and the reader's own notice serves. A failed post returns the
    // token, or later notices would stay blocked.
    token_->SetEvent();
    // Bytes the reader put in after the ring was seen empty, while it could not
    // take the token, would wait for its next read: post for them now.
    if (drained && !ring_->IsEmpty() && WaitForSingleObject(token_->m_hObject, 0) == WAIT_OBJECT_0 &&
        !::PostMessageA(window_->GetSafeHwnd(), WM_USER, 1, reinterpret_cast<LPARAM>(this)))
        token_->SetEvent();
}

void AsyncSocketProxy::postRingNotice()
{
    // Lock(0) does not wait: a token already taken means a notice is under way, and that one will
    // find the new bytes.
    if (ring_->IsEmpty() || !tokenLock_->Lock(0))
        return;
    // Unlocking an event does not signal it, so the token stays taken until handBackToken. The
    // call only resets the lock object for its next Lock.
    tokenLock_->Unlock();
    if (!::PostMessageA(window_->GetSafeHwnd(), WM_USER, 1, reinterpret_cast<LPARAM>(this)))
        token_->SetEvent();
}
