// Interface pointers handed between threads of one process. An agile object goes
// as itself; another goes as a proxy over a socket pair, whose lending end is
// watched by the marshalling apartment, so that calls run there as calls from
// another process do.
#include <atomic>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

#include "com/objbase.h"
#include "kernel/thread.h"
#include "remote_internal.h"

namespace win32::com {
namespace {

class HandoverStream final : public IStream {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IStream) {
            *ppv = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    ~HandoverStream()
    {
        if (agile) agile->Release();
        if (fd >= 0) ::close(fd);
        if (owner) owner->close("");
    }

    IUnknown* agile = nullptr;            // the object itself
    int fd = -1;                          // or the receiving end of the pair
    uint32_t object = 0;                  // and the number it was lent under
    IID iid{};
    std::shared_ptr<Connection> owner;    // the lending end, until the handover

private:
    std::atomic<ULONG> refs_{1};
};

}  // namespace
}  // namespace win32::com

using namespace win32::com;

HRESULT CoMarshalInterThreadInterfaceInStream(REFIID riid, LPUNKNOWN pUnk, LPSTREAM* ppStm)
{
    if (!ppStm) return E_INVALIDARG;
    *ppStm = nullptr;
    if (!pUnk) return E_INVALIDARG;
    IUnknown* agile = nullptr;
    if (pUnk->QueryInterface(IID_IAgileObject, reinterpret_cast<void**>(&agile)) == S_OK) {
        agile->Release();
        IUnknown* itf = nullptr;
        if (HRESULT hr = pUnk->QueryInterface(riid, reinterpret_cast<void**>(&itf)); FAILED(hr)) return hr;
        auto* s = new HandoverStream;
        s->agile = itf;
        s->iid = riid;
        *ppStm = s;
        return S_OK;
    }
    if (!canCross(riid)) return E_NOINTERFACE;
    IUnknown* itf = nullptr;
    if (HRESULT hr = pUnk->QueryInterface(riid, reinterpret_cast<void**>(&itf)); FAILED(hr)) return hr;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        itf->Release();
        return E_OUTOFMEMORY;
    }
    auto owner = std::make_shared<Connection>(pair[0], GetCurrentThreadId(), "thread");
    owner->start();
    auto* s = new HandoverStream;
    s->object = owner->lend(itf, riid);
    itf->Release();   // the connection holds its own reference
    s->fd = pair[1];
    s->iid = riid;
    s->owner = owner;
    *ppStm = s;
    return S_OK;
}

HRESULT CoGetInterfaceAndReleaseStream(LPSTREAM pStm, REFIID iid, LPVOID* ppv)
{
    if (!ppv) return E_INVALIDARG;
    *ppv = nullptr;
    auto* s = dynamic_cast<HandoverStream*>(pStm);
    if (!s) return E_INVALIDARG;
    HRESULT hr;
    if (s->agile) {
        hr = s->agile->QueryInterface(iid, ppv);
    } else if (s->fd < 0) {
        hr = E_UNEXPECTED;   // handed over already
    } else {
        auto c = std::make_shared<Connection>(s->fd, GetCurrentThreadId(), "thread");
        s->fd = -1;
        s->owner.reset();   // the connection lives on while its socket is watched
        c->start();
        IUnknown* p = nullptr;
        hr = makeProxy(c, s->object, s->iid, reinterpret_cast<void**>(&p));
        if (SUCCEEDED(hr)) {
            hr = p->QueryInterface(iid, ppv);
            p->Release();
        }
    }
    pStm->Release();
    return hr;
}
