// _bstr_t and _com_error.
#include "com/comdef.h"

#include <cstdio>

#include "base/errors.h"

_bstr_t::Data::~Data()
{
    SysFreeString(wide);
}

_bstr_t::_bstr_t(const char* s)
{
    if (!s) return;
    data_ = std::make_shared<Data>();
    data_->wide = win32::bstrFromAnsi(s);
}

_bstr_t::_bstr_t(const OLECHAR* s)
{
    if (!s) return;
    data_ = std::make_shared<Data>();
    data_->wide = SysAllocString(s);
}

_bstr_t::_bstr_t(BSTR s, bool fCopy)
{
    if (!s) return;
    data_ = std::make_shared<Data>();
    data_->wide = fCopy ? SysAllocStringLen(s, SysStringLen(s)) : s;
}

const OLECHAR* _bstr_t::w() const
{
    return data_ ? data_->wide : nullptr;
}

_bstr_t::operator const char*() const
{
    if (!data_) return nullptr;
    if (!data_->narrowMade) {
        data_->narrow = win32::ansiFromBstr(data_->wide);
        data_->narrowMade = true;
    }
    return data_->narrow.c_str();
}

BSTR _bstr_t::copy() const
{
    return data_ ? SysAllocStringLen(data_->wide, SysStringLen(data_->wide)) : nullptr;
}

unsigned _bstr_t::length() const
{
    return data_ ? SysStringLen(data_->wide) : 0;
}

bool _bstr_t::operator==(const _bstr_t& o) const
{
    return win32::bstrView(GetBSTR()) == win32::bstrView(o.GetBSTR());
}

_bstr_t& _bstr_t::operator+=(const _bstr_t& o)
{
    std::u16string joined(win32::bstrView(GetBSTR()));
    joined += win32::bstrView(o.GetBSTR());
    auto d = std::make_shared<Data>();
    d->wide = SysAllocStringLen(joined.data(), static_cast<UINT>(joined.size()));
    data_ = d;
    return *this;
}

_com_error::_com_error(HRESULT hr, IErrorInfo* perrinfo, bool fAddRef) : hr_(hr), info_(perrinfo)
{
    if (info_ && fAddRef) info_->AddRef();
}

_com_error::_com_error(const _com_error& o) : hr_(o.hr_), info_(o.info_)
{
    if (info_) info_->AddRef();
}

_com_error& _com_error::operator=(const _com_error& o)
{
    if (this != &o) {
        if (o.info_) o.info_->AddRef();
        if (info_) info_->Release();
        hr_ = o.hr_;
        info_ = o.info_;
    }
    return *this;
}

_com_error::~_com_error()
{
    if (info_) info_->Release();
}

_bstr_t _com_error::Description() const
{
    BSTR s = nullptr;
    if (info_) info_->GetDescription(&s);
    return _bstr_t(s, false);
}

_bstr_t _com_error::Source() const
{
    BSTR s = nullptr;
    if (info_) info_->GetSource(&s);
    return _bstr_t(s, false);
}

::GUID _com_error::GUID() const
{
    ::GUID g{};
    if (info_) info_->GetGUID(&g);
    return g;
}

IErrorInfo* _com_error::ErrorInfo() const
{
    if (info_) info_->AddRef();
    return info_;
}

const char* _com_error::ErrorMessage() const
{
    const char* text = win32::hresultText(hr_);
    if (text) return text;
    static thread_local char buf[48];
    std::snprintf(buf, sizeof buf, "Unknown error 0x%08X", static_cast<unsigned>(hr_));
    return buf;
}

void _com_issue_error(HRESULT hr)
{
    throw _com_error(hr);
}

void _com_issue_errorex(HRESULT hr, IUnknown* punk, REFIID riid)
{
    IErrorInfo* info = nullptr;
    ISupportErrorInfo* support = nullptr;
    if (punk && SUCCEEDED(punk->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)))) {
        if (support->InterfaceSupportsErrorInfo(riid) == S_OK && GetErrorInfo(0, &info) != S_OK) info = nullptr;
        support->Release();
    }
    throw _com_error(hr, info, false);
}
