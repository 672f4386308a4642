// The compiler-support classes: _com_ptr_t (a counted interface pointer that
// queries on assignment from another interface), _bstr_t (a shared BSTR with code
// page 1252 conversions), _com_error (an HRESULT with its error object) and the
// _COM_SMARTPTR_TYPEDEF the IDL headers use.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "com/dispatch.h"
#include "com/errorinfo.h"

class _bstr_t {
public:
    _bstr_t() = default;
    // Narrow text is code page 1252.
    _bstr_t(const char* s);
    _bstr_t(const OLECHAR* s);
    // fCopy false adopts the BSTR.
    _bstr_t(BSTR s, bool fCopy);
    const OLECHAR* w() const;
    operator const OLECHAR*() const { return w(); }
    operator const char*() const;
    BSTR GetBSTR() const { return data_ ? data_->wide : nullptr; }
    BSTR copy() const;
    unsigned length() const;
    bool operator==(const _bstr_t& o) const;
    bool operator!=(const _bstr_t& o) const { return !(*this == o); }
    _bstr_t& operator+=(const _bstr_t& o);
    bool operator!() const { return length() == 0; }

private:
    struct Data {
        BSTR wide = nullptr;
        std::string narrow;
        bool narrowMade = false;
        ~Data();
    };
    std::shared_ptr<Data> data_;
};

// An HRESULT with the error object that came with it (owned).
class _com_error {
public:
    explicit _com_error(HRESULT hr, IErrorInfo* perrinfo = nullptr, bool fAddRef = false);
    _com_error(const _com_error& o);
    _com_error& operator=(const _com_error& o);
    ~_com_error();
    HRESULT Error() const { return hr_; }
    // Empty when there is no error object.
    _bstr_t Description() const;
    _bstr_t Source() const;
    ::GUID GUID() const;
    IErrorInfo* ErrorInfo() const;  // AddRef'd, or null
    // The system's text of the HRESULT (code page 1252).
    const char* ErrorMessage() const;

private:
    HRESULT hr_;
    IErrorInfo* info_ = nullptr;
};

// Throws _com_error; with the thread's error object when punk says (through
// ISupportErrorInfo) that riid sets it.
[[noreturn]] void _com_issue_error(HRESULT hr);
[[noreturn]] void _com_issue_errorex(HRESULT hr, IUnknown* punk, REFIID riid);

template <class I>
class _com_ptr_t {
public:
    using Interface = I;

    _com_ptr_t() = default;
    _com_ptr_t(std::nullptr_t) {}
    // Takes a reference of its own (fAddRef false: adopts the caller's).
    _com_ptr_t(I* p, bool fAddRef = true) : p_(p)
    {
        if (p_ && fAddRef) p_->AddRef();
    }
    _com_ptr_t(const _com_ptr_t& o) : p_(o.p_)
    {
        if (p_) p_->AddRef();
    }
    _com_ptr_t(_com_ptr_t&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    // Any other interface: queried for I (null when it does not have it).
    template <class Other, class = std::enable_if_t<!std::is_same_v<Other, I>>>
    _com_ptr_t(Other* p)
    {
        if (p) p->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&p_));
    }
    template <class Other, class = std::enable_if_t<!std::is_same_v<Other, I>>>
    _com_ptr_t(const _com_ptr_t<Other>& o) : _com_ptr_t(o.GetInterfacePtr())
    {
    }
    ~_com_ptr_t() { Release(); }

    _com_ptr_t& operator=(_com_ptr_t o) noexcept
    {
        std::swap(p_, o.p_);
        return *this;
    }
    _com_ptr_t& operator=(I* p)
    {
        return *this = _com_ptr_t(p);
    }
    _com_ptr_t& operator=(std::nullptr_t)
    {
        Release();
        return *this;
    }

    void Attach(I* p)
    {
        Release();
        p_ = p;
    }
    I* Detach() { return std::exchange(p_, nullptr); }
    void Release()
    {
        if (I* p = std::exchange(p_, nullptr)) p->Release();
    }
    void AddRef()
    {
        if (p_) p_->AddRef();
    }
    I* GetInterfacePtr() const { return p_; }
    I*& GetInterfacePtr() { return p_; }
    HRESULT QueryInterface(REFIID iid, void** pp) const
    {
        return p_ ? p_->QueryInterface(iid, pp) : E_POINTER;
    }
    template <class Q>
    HRESULT QueryInterface(REFIID iid, Q** pp) const
    {
        return QueryInterface(iid, reinterpret_cast<void**>(pp));
    }

    I* operator->() const { return p_; }
    I& operator*() const { return *p_; }
    operator I*() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator!() const { return p_ == nullptr; }
    // For out arguments: the pointer held so far is released first.
    I** operator&()
    {
        Release();
        return &p_;
    }
    bool operator==(const _com_ptr_t& o) const { return p_ == o.p_; }
    bool operator==(std::nullptr_t) const { return p_ == nullptr; }

private:
    I* p_ = nullptr;
};

#define _COM_SMARTPTR_TYPEDEF(Interface, iid) using Interface##Ptr = _com_ptr_t<Interface>

_COM_SMARTPTR_TYPEDEF(IUnknown, __uuidof(IUnknown));
_COM_SMARTPTR_TYPEDEF(IDispatch, __uuidof(IDispatch));
_COM_SMARTPTR_TYPEDEF(IErrorInfo, __uuidof(IErrorInfo));
_COM_SMARTPTR_TYPEDEF(ISupportErrorInfo, __uuidof(ISupportErrorInfo));
