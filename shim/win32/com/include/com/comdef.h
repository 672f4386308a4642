// The compiler-support classes: _com_ptr_t (a counted interface pointer that
// queries on assignment from another interface), _bstr_t (a shared BSTR with code
// page 1252 conversions) and the _COM_SMARTPTR_TYPEDEF the IDL headers use.
#pragma once

#include <utility>

#include "com/dispatch.h"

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
