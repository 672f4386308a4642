// IUnknown and the conventions of every interface: pure virtual members in their
// declared slot order, no virtual destructor, so that slot N of the table is the
// N-th member and a call is the compiler's own member call.
#pragma once

#include <type_traits>

#include "base/errors.h"
#include "base/types.h"
#include "com/guid.h"

#define STDMETHODCALLTYPE
#define STDAPI extern "C" HRESULT
#define STDAPI_(type) extern "C" type
#define STDMETHODIMP HRESULT
#define STDMETHODIMP_(type) type
#define STDMETHOD(method) virtual HRESULT method
#define STDMETHOD_(type, method) virtual type method
#define PURE = 0
#define interface struct
#define MAKE_HRESULT(sev, fac, code) \
    (static_cast<HRESULT>((static_cast<DWORD>(sev) << 31) | (static_cast<DWORD>(fac) << 16) | static_cast<DWORD>(code)))
#define FACILITY_ITF 4
#define FACILITY_DISPATCH 2
#define FACILITY_WIN32 7
#define SEVERITY_ERROR 1

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};
using LPUNKNOWN = IUnknown*;

// The interface id of an interface type, for the smart pointers and IID_PPV_ARGS:
// every interface header specialises it (the IDL compiler writes it).
namespace win32 {
template <class T>
struct InterfaceId;
template <>
struct InterfaceId<IUnknown> {
    static constexpr const IID& value = IID_IUnknown;
};
}  // namespace win32
#define __uuidof(T) (::win32::InterfaceId<std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<T>>>>::value)
// Used at global scope, after the interface.
#define WIN32_DECLARE_IID(T, iid)         \
    namespace win32 {                     \
    template <>                           \
    struct InterfaceId<T> {               \
        static constexpr const IID& value = iid; \
    };                                    \
    }

// Memory shared between caller and callee (out arguments): malloc underneath.
LPVOID CoTaskMemAlloc(SIZE_T cb);
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
void CoTaskMemFree(LPVOID pv);
