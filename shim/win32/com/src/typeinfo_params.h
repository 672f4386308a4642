// Parameter types of described methods as the platform's late-bound calls see
// them: ITypeInfo::Invoke calls a vtable through them, and the proxies of dual
// interfaces in another process take their calls through them.
#pragma once

#include <ffi.h>

#include <memory>

#include "com/typeinfo.h"

namespace win32::com {

// A parameter type with the user-defined types resolved.
struct PType {
    VARTYPE vt = VT_EMPTY;  // a scalar, VT_VARIANT, VT_UNKNOWN/VT_DISPATCH, VT_SAFEARRAY or VT_PTR
    IID iid = IID_IUnknown;  // of an interface pointer
    std::unique_ptr<PType> inner;  // of VT_PTR and VT_SAFEARRAY
    bool object = false;  // a user-defined interface: only its pointer is a value

    // The VARIANT type of a value of this type.
    VARTYPE variantType() const
    {
        if (vt == VT_SAFEARRAY) return static_cast<VARTYPE>(VT_ARRAY | (inner->vt == VT_PTR ? VARTYPE(VT_EMPTY) : inner->vt));
        return vt;
    }
};

// The type with user-defined types (enums, aliases, interfaces) followed.
HRESULT resolve(ITypeInfo* ti, const TYPEDESC& td, PType& out);
// The libffi type of a value of t (DECIMAL and VARIANT as 16-byte structs), or null.
void initStructTypes();
ffi_type* ffiTypeOf(const PType& t);

// The interface of the error object the last failing ITypeInfo::Invoke of this
// thread put into its EXCEPINFO (GUID_NULL without one), which has no place for it:
// the stub of a remote call sends it along.
extern thread_local GUID invokeErrorIid;

}  // namespace win32::com
