#include "async_socket_proxy.h"

void ChannelListener::OnClosed(AsyncSocketProxy*, int32_t) {}
void ChannelListener::OnConnected(AsyncSocketProxy*, int32_t) {}
void ChannelListener::OnReceived(AsyncSocketProxy*, int32_t, uint32_t, uint32_t) {}
void ChannelListener::OnSent(AsyncSocketProxy*, int32_t) {}

// Not written yet: every operation fails.
AsyncSocketProxy::AsyncSocketProxy(BOOL deviceMode, ChannelListener* listener) : deviceMode_(deviceMode)
{
    ring_ = new RingBuffer;
    if (listener)
        listeners_.push_back(listener);
}
AsyncSocketProxy::~AsyncSocketProxy()
{
    delete ring_;
}
BOOL AsyncSocketProxy::Create() { return FALSE; }
BOOL AsyncSocketProxy::Connect(LPCSTR, UINT, BOOL) { return FALSE; }
int AsyncSocketProxy::Send(const void*, int, int) { return -1; }
int AsyncSocketProxy::Receive(void*, int) { return -1; }
void AsyncSocketProxy::Close() {}
LPCSTR AsyncSocketProxy::DeviceName(UINT) { return nullptr; }
HWND AsyncSocketProxy::NotifyWindow() const { return nullptr; }
