// The error object and the thread's slot for it.
#include "com/errorinfo.h"

#include <atomic>

#include "base/errors.h"

namespace {

class ErrorObject final : public IErrorInfo, public ICreateErrorInfo {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IErrorInfo)
            *ppv = static_cast<IErrorInfo*>(this);
        else if (riid == IID_ICreateErrorInfo)
            *ppv = static_cast<ICreateErrorInfo*>(this);
        else
            return *ppv = nullptr, E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT GetGUID(GUID* p) override { return p ? (*p = guid_, S_OK) : E_INVALIDARG; }
    HRESULT GetSource(BSTR* p) override { return copyOut(source_, p); }
    HRESULT GetDescription(BSTR* p) override { return copyOut(description_, p); }
    HRESULT GetHelpFile(BSTR* p) override { return copyOut(helpFile_, p); }
    HRESULT GetHelpContext(DWORD* p) override { return p ? (*p = helpContext_, S_OK) : E_INVALIDARG; }
    HRESULT SetGUID(REFGUID g) override { return guid_ = g, S_OK; }
    HRESULT SetSource(LPOLESTR s) override { return copyIn(source_, s); }
    HRESULT SetDescription(LPOLESTR s) override { return copyIn(description_, s); }
    HRESULT SetHelpFile(LPOLESTR s) override { return copyIn(helpFile_, s); }
    HRESULT SetHelpContext(DWORD c) override { return helpContext_ = c, S_OK; }

private:
    ~ErrorObject()
    {
        SysFreeString(source_);
        SysFreeString(description_);
        SysFreeString(helpFile_);
    }
    static HRESULT copyOut(BSTR s, BSTR* out)
    {
        if (!out) return E_INVALIDARG;
        *out = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
        return S_OK;
    }
    static HRESULT copyIn(BSTR& slot, LPOLESTR s)
    {
        return SysReAllocString(&slot, s) || !s ? S_OK : E_OUTOFMEMORY;
    }

    std::atomic<ULONG> refs_{1};
    GUID guid_{};
    BSTR source_ = nullptr;
    BSTR description_ = nullptr;
    BSTR helpFile_ = nullptr;
    DWORD helpContext_ = 0;
};

// Released when the thread ends.
struct Slot {
    IErrorInfo* info = nullptr;
    ~Slot()
    {
        if (info) info->Release();
    }
};
thread_local Slot slot;

}  // namespace

HRESULT SetErrorInfo(ULONG, IErrorInfo* perrinfo)
{
    if (perrinfo) perrinfo->AddRef();
    if (slot.info) slot.info->Release();
    slot.info = perrinfo;
    return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** pperrinfo)
{
    if (!pperrinfo) return E_INVALIDARG;
    *pperrinfo = slot.info;
    slot.info = nullptr;
    return *pperrinfo ? S_OK : S_FALSE;
}

HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo)
{
    if (!pperrinfo) return E_INVALIDARG;
    *pperrinfo = new ErrorObject;
    return S_OK;
}
